#include "project/exporting/ColorInfoJson.h"

#include <algorithm>

namespace mt::project {
namespace {

using zk::platform::Json;

// Reads one token member into a code; an unknown token leaves the code alone.
template <class E>
void ReadCode(const Json& object, const std::string& name, bool (*parse)(const char*, E&), uint8_t& code) {
  E value = static_cast<E>(code);
  if (parse(object[name].AsString("auto").c_str(), value)) code = static_cast<uint8_t>(value);
}

}  // namespace

uint64_t StoredColorBitDepth(const ColorInfo& info) {
  return info.bitDepth == 0 ? 8 : info.bitDepth;
}

void WriteColorInfo(Json& object, const std::string& prefix, const ColorInfo& info) {
  if (!object.IsObject()) object = Json::MakeObject();
  object.Set(prefix + "Matrix", Json(ColorMatrixToken(static_cast<ColorMatrix>(info.matrix))));
  object.Set(prefix + "Range", Json(ColorRangeToken(static_cast<ColorRange>(info.range))));
  object.Set(prefix + "Transfer", Json(ColorTransferToken(static_cast<ColorTransfer>(info.transfer))));
  object.Set(prefix + "Primaries", Json(ColorPrimariesToken(static_cast<ColorPrimaries>(info.primaries))));
  object.Set(prefix + "BitDepth", Json(StoredColorBitDepth(info)));
}

void ReadColorInfo(const Json& object, const std::string& prefix, ColorInfo& info) {
  ReadCode<ColorMatrix>(object, prefix + "Matrix", ParseColorMatrix, info.matrix);
  ReadCode<ColorRange>(object, prefix + "Range", ParseColorRange, info.range);
  ReadCode<ColorTransfer>(object, prefix + "Transfer", ParseColorTransfer, info.transfer);
  ReadCode<ColorPrimaries>(object, prefix + "Primaries", ParseColorPrimaries, info.primaries);
  const uint64_t depth = object[prefix + "BitDepth"].AsUint(StoredColorBitDepth(info));
  info.bitDepth = static_cast<uint8_t>(depth == 0 ? 1 : std::min<uint64_t>(depth, 16));
}

}  // namespace mt::project
