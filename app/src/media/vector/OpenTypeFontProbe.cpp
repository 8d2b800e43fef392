#include "media/vector/OpenTypeFontProbe.h"

#include "framework/platform/RegularFile.h"
#include "project/graphics/assets/FontFileTables.h"

#include <algorithm>

namespace mt::media {
namespace {

uint32_t ReadU32(std::span<const std::byte> b, size_t at) noexcept {
  uint32_t value = 0;
  for (size_t k = 0; k < 4; ++k) value = (value << 8) | std::to_integer<uint32_t>(b[at + k]);
  return value;
}

OpenTypeFontProbe Failed(std::string message) {
  OpenTypeFontProbe probe;
  probe.error = std::move(message);
  return probe;
}

}  // namespace

OpenTypeFontProbe ProbeOpenTypeFontBytes(std::span<const std::byte> bytes) {
  if (bytes.empty()) return Failed("The font file is empty.");
  if (bytes.size() < 4) return Failed("The file is not a font Vedir Udedez can read.");
  const uint32_t signature = ReadU32(bytes, 0);
  constexpr uint32_t kTrueType = 0x00010000, kOtto = 0x4F54544F, kTrue = 0x74727565, kTtcf = 0x74746366;
  size_t faces = 1;
  if (signature == kTtcf) {
    if (bytes.size() < 12) return Failed("The font collection header is truncated.");
    const uint32_t count = ReadU32(bytes, 8);
    if (count > kMaxFontCollectionFaces)
      return Failed("The font collection names more faces than Vedir Udedez will read.");
    if (bytes.size() < 12 + size_t{4} * count) return Failed("The font collection header is truncated.");
    faces = count;
  } else if (signature != kTrueType && signature != kOtto && signature != kTrue) {
    return Failed("The file is not a font Vedir Udedez can read.");
  }
  OpenTypeFontProbe probe;
  for (size_t face = 0; face < faces; ++face) {
    std::wstring family = project::ReadFamilyNameOfFace(bytes, face);
    if (family.empty()) continue;
    if (std::find(probe.familyNames.begin(), probe.familyNames.end(), family) == probe.familyNames.end()) {
      probe.familyNames.push_back(std::move(family));
    }
  }
  if (probe.familyNames.empty()) probe.error = "The file is not a TrueType or OpenType font Vedir Udedez can read.";
  return probe;
}

OpenTypeFontProbe ProbeOpenTypeFont(const std::filesystem::path& path) {
  std::string bytes;
  zk::platform::FileReadFailure failure = zk::platform::FileReadFailure::None;
  if (!zk::platform::ReadRegularFile(path, kMaxFontFileBytes, &bytes, &failure)) {
    switch (failure) {
      case zk::platform::FileReadFailure::TooLarge:
        return Failed("The font file is larger than Vedir Udedez will read.");
      case zk::platform::FileReadFailure::Unreadable:
        return Failed("The font file could not be read.");
      default:
        return Failed("The font file could not be opened.");
    }
  }
  return ProbeOpenTypeFontBytes(std::as_bytes(std::span<const char>(bytes.data(), bytes.size())));
}

}  // namespace mt::media
