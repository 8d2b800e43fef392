#pragma once

// What a font file offers before it is installed for titles: the family names
// of a TrueType or OpenType font, or of every face of a collection (".ttc",
// ".otc"). The file is read whole (at most kMaxFontFileBytes) and only its
// table directories and "name" tables are looked at; nothing is rasterized.
//
// Failures come back in `error` as a whole sentence; any thread; no state.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace mt::media {

struct OpenTypeFontProbe {
  std::vector<std::wstring> familyNames;  // each once, in face order
  std::string error;                      // UTF-8; empty on success
};

// Files above this size are refused (exactly this size is read).
inline constexpr uint64_t kMaxFontFileBytes = 64u * 1024u * 1024u;
// A collection naming more faces than this is refused.
inline constexpr uint32_t kMaxFontCollectionFaces = 1024;

// Messages: "The font file could not be opened.", "The font file is larger than
// Vedir Udedez will read.", "The font file is empty.", "The font file could not
// be read.", "The file is not a font Vedir Udedez can read.", "The font
// collection names more faces than Vedir Udedez will read.", "The font
// collection header is truncated." and, when no face names a family, "The file
// is not a TrueType or OpenType font Vedir Udedez can read."
OpenTypeFontProbe ProbeOpenTypeFont(const std::filesystem::path& path);
// The same over bytes already read.
OpenTypeFontProbe ProbeOpenTypeFontBytes(std::span<const std::byte> bytes);

}  // namespace mt::media
