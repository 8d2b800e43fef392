// Feeds arbitrary bytes to the font file readers as a shipped font file would reach them
// and checks what must hold for any input: no read outside the bytes (the sanitizers
// watch), a chosen character map is a copy of bytes of the file, and glyph lookups over
// that copy answer for every kind of code point without failing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "project/graphics/assets/FontFileTables.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  size_t offset = 0;
  size_t length = 0;
  if (mt::project::FindSfntTable(bytes, "cmap", &offset, &length)) Check(offset <= size && length <= size - offset);
  (void)mt::project::ReadFamilyName(bytes);
  const mt::project::CharacterMap map = mt::project::ChooseCharacterMap(bytes);
  Check(map.bytes.size() <= size);
  for (const uint32_t c : {0u, 9u, 0x41u, 0xE9u, 0xFFFFu, 0x10000u, 0x1F600u, 0x10FFFFu}) {
    (void)mt::project::GlyphPresent(map.bytes, map.format, c);
    (void)mt::project::GlyphPresent(bytes, 4, c);
    (void)mt::project::GlyphPresent(bytes, 12, c);
  }
  return 0;
}
