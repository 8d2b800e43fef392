#include "project/exporting/ColorInfoJson.h"

#include "framework/core/EnumKeys.h"

#include <algorithm>

namespace mt::project {
namespace {

using zk::platform::Json;

// Written tokens first (in code order), then the spellings the reader also accepts.
constexpr zk::EnumKey<uint8_t> kMatrixTokens[] = {
    {0, "auto"}, {1, "rgb"},       {2, "bt601"}, {3, "bt709"}, {4, "bt2020"},
    {2, "601"},  {2, "smpte170m"}, {3, "709"},   {4, "2020"},  {4, "bt2020nc"},
};
constexpr zk::EnumKey<uint8_t> kRangeTokens[] = {
    {0, "auto"}, {1, "limited"}, {2, "full"}, {1, "tv"}, {1, "mpeg"}, {2, "pc"}, {2, "jpeg"},
};
constexpr zk::EnumKey<uint8_t> kTransferTokens[] = {
    {0, "auto"}, {1, "srgb"}, {2, "bt1886"}, {3, "gamma22"}, {4, "linear"},    {5, "pq"},
    {6, "hlg"},  {2, "1886"}, {2, "bt709"},  {3, "2.2"},     {5, "smpte2084"}, {6, "arib-std-b67"},
};
constexpr zk::EnumKey<uint8_t> kPrimariesTokens[] = {
    {0, "auto"},      {1, "bt601"}, {2, "bt709"}, {3, "bt2020"}, {4, "dcip3"}, {1, "601"},
    {1, "smpte170m"}, {2, "709"},   {2, "srgb"},  {3, "2020"},   {4, "p3"},    {4, "display-p3"},
};

}  // namespace

const char* ColorMatrixToken(uint8_t matrix) {
  return zk::KeyOf(kMatrixTokens, matrix, "auto");
}
const char* ColorRangeToken(uint8_t range) {
  return zk::KeyOf(kRangeTokens, range, "auto");
}
const char* ColorTransferToken(uint8_t transfer) {
  return zk::KeyOf(kTransferTokens, transfer, "auto");
}
const char* ColorPrimariesToken(uint8_t primaries) {
  return zk::KeyOf(kPrimariesTokens, primaries, "auto");
}
uint64_t StoredColorBitDepth(const ColorInfo& info) {
  return info.bitDepth == 0 ? 8 : info.bitDepth;
}

void WriteColorInfo(Json& object, const std::string& prefix, const ColorInfo& info) {
  if (!object.IsObject()) object = Json::MakeObject();
  object.Set(prefix + "Matrix", Json(ColorMatrixToken(info.matrix)));
  object.Set(prefix + "Range", Json(ColorRangeToken(info.range)));
  object.Set(prefix + "Transfer", Json(ColorTransferToken(info.transfer)));
  object.Set(prefix + "Primaries", Json(ColorPrimariesToken(info.primaries)));
  object.Set(prefix + "BitDepth", Json(StoredColorBitDepth(info)));
}

void ReadColorInfo(const Json& object, const std::string& prefix, ColorInfo& info) {
  zk::FromKey(kMatrixTokens, object[prefix + "Matrix"].AsString("auto"), &info.matrix);
  zk::FromKey(kRangeTokens, object[prefix + "Range"].AsString("auto"), &info.range);
  zk::FromKey(kTransferTokens, object[prefix + "Transfer"].AsString("auto"), &info.transfer);
  zk::FromKey(kPrimariesTokens, object[prefix + "Primaries"].AsString("auto"), &info.primaries);
  const uint64_t depth = object[prefix + "BitDepth"].AsUint(StoredColorBitDepth(info));
  info.bitDepth = static_cast<uint8_t>(depth == 0 ? 1 : std::min<uint64_t>(depth, 16));
}

}  // namespace mt::project
