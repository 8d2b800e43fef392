#include "project/exporting/DeliveryLevels.h"

#include <span>

namespace mt::project {
namespace {

// One level: its number, the frame size limit, the processing rate limit and
// the bit rate limit (units of 1,000 bits a second). H.264 counts 16x16
// macroblocks; HEVC counts luma samples and gives the Main tier bit rate.
struct LevelLimits {
  int32_t level;
  double frameSize;
  double processingRate;
  double bitRate;
};

constexpr LevelLimits kH264[] = {
    {10, 99, 1'485, 64},
    {11, 396, 3'000, 192},
    {12, 396, 6'000, 384},
    {13, 396, 11'880, 768},
    {20, 396, 11'880, 2'000},
    {21, 792, 19'800, 4'000},
    {22, 1'620, 20'250, 4'000},
    {30, 1'620, 40'500, 10'000},
    {31, 3'600, 108'000, 14'000},
    {32, 5'120, 216'000, 20'000},
    {40, 8'192, 245'760, 20'000},
    {41, 8'192, 245'760, 50'000},
    {42, 8'704, 522'240, 50'000},
    {50, 22'080, 589'824, 135'000},
    {51, 36'864, 983'040, 240'000},
    {52, 36'864, 2'073'600, 240'000},
    {60, 139'264, 4'177'920, 240'000},
    {61, 139'264, 8'355'840, 480'000},
    {62, 139'264, 16'711'680, 800'000},
};

constexpr LevelLimits kHevc[] = {
    {30, 36'864, 552'960, 128},
    {60, 122'880, 3'686'400, 1'500},
    {63, 245'760, 7'372'800, 3'000},
    {90, 552'960, 16'588'800, 6'000},
    {93, 983'040, 33'177'600, 10'000},
    {120, 2'228'224, 66'846'720, 12'000},
    {123, 2'228'224, 133'693'440, 20'000},
    {150, 8'912'896, 267'386'880, 25'000},
    {153, 8'912'896, 534'773'760, 40'000},
    {156, 8'912'896, 1'069'547'520, 60'000},
    {180, 35'651'584, 1'069'547'520, 60'000},
    {183, 35'651'584, 2'139'095'040, 120'000},
    {186, 35'651'584, 4'278'190'080, 240'000},
};

std::span<const LevelLimits> TableOf(ExportVideoCodec codec) {
  if (codec == ExportVideoCodec::H264) return kH264;
  if (codec == ExportVideoCodec::Hevc) return kHevc;
  return {};
}

const LevelLimits* RowOf(ExportVideoCodec codec, int32_t level) {
  for (const LevelLimits& row : TableOf(codec)) {
    if (row.level == level) return &row;
  }
  return nullptr;
}

// Size and rate limits, then the bit rate when one is given. Compared in
// double: the products exceed 32 bits and the tables are exact in double.
bool Fits(ExportVideoCodec codec, const LevelLimits& row, int32_t width, int32_t height, zk::Rational rate,
          VideoProfile profile, int64_t bitRate) {
  double w = width;
  double h = height;
  if (codec == ExportVideoCodec::H264) {
    w = static_cast<double>((int64_t{width} + 15) / 16);
    h = static_cast<double>((int64_t{height} + 15) / 16);
  }
  if (w * h > row.frameSize || w * w > 8 * row.frameSize || h * h > 8 * row.frameSize) return false;
  if (w * h * static_cast<double>(rate.num) > row.processingRate * static_cast<double>(rate.den)) return false;
  if (bitRate > 0) {
    const double unit = codec == ExportVideoCodec::H264 && profile == VideoProfile::High ? 1'250.0 : 1'000.0;
    if (row.bitRate * unit < static_cast<double>(bitRate)) return false;
  }
  return true;
}

}  // namespace

bool VideoLevelSupported(ExportVideoCodec codec, int32_t level) {
  return level == 0 || RowOf(codec, level) != nullptr;
}

bool VideoLevelSupportsDelivery(ExportVideoCodec codec, int32_t level, int32_t width, int32_t height,
                                zk::Rational frameRate, VideoProfile profile, int64_t bitRate) {
  if (level == 0) return true;
  const LevelLimits* row = RowOf(codec, level);
  if (row == nullptr) return false;
  if (width <= 0 || height <= 0 || frameRate.num == 0) return true;
  if (frameRate.num < 0 || frameRate.den <= 0) return false;
  return Fits(codec, *row, width, height, frameRate, profile, bitRate);
}

int32_t MinimumVideoLevelForDelivery(ExportVideoCodec codec, int32_t width, int32_t height, zk::Rational frameRate,
                                     VideoProfile profile, int64_t bitRate) {
  if (width <= 0 || height <= 0 || frameRate.num == 0) return 0;
  if (codec != ExportVideoCodec::H264 && codec != ExportVideoCodec::Hevc) return 0;
  if (frameRate.num < 0 || frameRate.den <= 0) return -1;
  for (const LevelLimits& row : TableOf(codec)) {
    if (Fits(codec, row, width, height, frameRate, profile, bitRate)) return row.level;
  }
  return -1;
}

}  // namespace mt::project
