#include "project/MediaItem.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

#include "framework/core/Time.h"

namespace mt::project {
namespace {

constexpr int64_t kTicks = zk::kTicksPerSecond;
constexpr int64_t kLargestRateDenominator = 36310201;  // largest den with den * kTicks in 64 bits

}  // namespace

// Each binding below names every field, so a field added to the record fails to compile
// there until it is compared.

bool operator==(const MediaInterpretation& a, const MediaInterpretation& b) noexcept {
  auto exactFields = [](const MediaInterpretation& m) {
    const auto& [frameRate, pixelAspect, fieldOrder, alpha, rotation, audioChannels, audioStreamIndex] = m;
    return std::tie(fieldOrder, alpha, rotation, audioChannels, audioStreamIndex);
  };
  return zk::EqualRatio(a.frameRate, b.frameRate) && zk::EqualRatio(a.pixelAspect, b.pixelAspect) &&
         exactFields(a) == exactFields(b);
}

bool operator==(const MediaTrackedTarget& a, const MediaTrackedTarget& b) noexcept {
  auto exactFields = [](const MediaTrackedTarget& t) {
    const auto& [version, id, name, streamIndex, frameRate, rangeStart, frameCount, seedTime, seedX, seedY, seedWidth,
                 seedHeight, analyzedWidth, analyzedHeight, samples, identityHigh, identityLow] = t;
    return std::tie(version, id, name, streamIndex, rangeStart, frameCount, seedTime, seedX, seedY, seedWidth,
                    seedHeight, analyzedWidth, analyzedHeight, samples, identityHigh, identityLow);
  };
  return zk::EqualRatio(a.frameRate, b.frameRate) && exactFields(a) == exactFields(b);
}

bool operator==(const MediaStabilization& a, const MediaStabilization& b) noexcept {
  auto exactFields = [](const MediaStabilization& s) {
    const auto& [version, model, streamIndex, frameRate, frameCount, analyzedWidth, analyzedHeight, samples,
                 identityHigh, identityLow] = s;
    return std::tie(version, model, streamIndex, frameCount, analyzedWidth, analyzedHeight, samples, identityHigh,
                    identityLow);
  };
  return zk::EqualRatio(a.frameRate, b.frameRate) && exactFields(a) == exactFields(b);
}

int32_t MediaItem::EffectiveRotationDegrees() const noexcept {
  const int choice = static_cast<int>(interpretation.rotation);
  if (choice >= 1 && choice <= 4) return (choice - 1) * 90;
  int32_t r = rotationDegrees % 360;
  if (r < 0) r += 360;
  return r;
}

std::optional<MediaStabilization> MediaStabilizationFromLegacy(const MediaItem& item, const MediaStabilize& legacy) {
  const size_t n = legacy.ticks.size();
  if (!legacy.present || n < 2 || legacy.x.size() != n || legacy.y.size() != n) return std::nullopt;
  const int64_t first = legacy.ticks.front();
  const int64_t last = legacy.ticks.back();
  if (first >= last) return std::nullopt;
  const int64_t interval = static_cast<int64_t>((static_cast<__int128>(last) - first) / static_cast<__int128>(n - 1));
  if (interval < 1) return std::nullopt;

  zk::Rational rate{1, 1};
  const int64_t g = std::gcd(kTicks, interval);
  rate.num = kTicks / g;
  rate.den = interval / g;
  if (rate.den > kLargestRateDenominator) {
    const int64_t v = zk::detail::MulDivRound(kTicks, kLargestRateDenominator, interval);
    if (v < 1) {
      rate = zk::Rational{1, 1};
    } else {
      const int64_t r = std::gcd(v, kLargestRateDenominator);
      rate = zk::Rational{v / r, kLargestRateDenominator / r};
    }
  }
  const int64_t frameLength = zk::detail::MulDivRound(1, rate.den * kTicks, rate.num);
  if (frameLength < 1) return std::nullopt;

  const int32_t w = item.width > 0 ? item.width : 1920;
  const int32_t h = item.height > 0 ? item.height : 1080;

  int64_t leading = 0;
  if (first >= 1) {
    leading = (first + frameLength / 2) / frameLength;
    if (leading > static_cast<int64_t>(n)) leading = 0;
  }

  StabilizationSample empty;
  empty.flags = 255;
  auto samples = std::make_shared<std::vector<StabilizationSample>>();
  samples->reserve(static_cast<size_t>(leading) + n);
  samples->insert(samples->end(), static_cast<size_t>(leading) + 1, empty);
  for (size_t i = 0; i + 1 < n; ++i) {
    StabilizationSample s = empty;
    s.motionX = (legacy.x[i + 1] - legacy.x[i]) * static_cast<float>(w);
    s.motionY = (legacy.y[i + 1] - legacy.y[i]) * static_cast<float>(h);
    samples->push_back(s);
  }

  MediaStabilization result;
  result.version = 1;
  result.model = StabilizationModel::Translation;
  result.streamIndex = legacy.streamIndex;
  result.frameRate = rate;
  result.frameCount = static_cast<int64_t>(samples->size());
  result.analyzedWidth = w;
  result.analyzedHeight = h;
  result.samples = std::move(samples);
  result.identityHigh = item.identityHigh;
  result.identityLow = item.identityLow;
  return result;
}

MediaPictureSize MediaDisplaySize(const MediaItem& item) {
  const zk::Rational interpreted = item.interpretation.pixelAspect;
  const zk::Rational aspect = interpreted.num != 0 && interpreted.den != 0 ? interpreted : item.pixelAspect;
  double ratio = 1.0;
  if (aspect.num != 0 && aspect.den != 0) {
    ratio = std::clamp(static_cast<double>(aspect.num) / static_cast<double>(aspect.den), 0.1, 10.0);
  }
  const int32_t width = static_cast<int32_t>(std::max<double>(1.0, std::round(item.width * ratio)));
  int32_t rotation = ((item.rotationDegrees % 360) + 360) % 360;
  switch (item.interpretation.rotation) {
    case MediaRotation::None:
      rotation = 0;
      break;
    case MediaRotation::Clockwise90:
      rotation = 90;
      break;
    case MediaRotation::Clockwise180:
      rotation = 180;
      break;
    case MediaRotation::Clockwise270:
      rotation = 270;
      break;
    case MediaRotation::Source:
      break;
  }
  if (rotation == 90 || rotation == 270) return {item.height, width};
  return {width, item.height};
}

bool StabilizationIsStale(const MediaItem& item) noexcept {
  if (!item.stabilization) return false;
  const MediaStabilization& result = *item.stabilization;
  if (result.identityHigh == 0 && result.identityLow == 0) return false;
  if (item.identityHigh == 0 && item.identityLow == 0) return false;
  return result.identityHigh != item.identityHigh || result.identityLow != item.identityLow;
}

}  // namespace mt::project
