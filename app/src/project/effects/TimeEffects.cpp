#include "project/effects/TimeEffects.h"

#include <algorithm>
#include <cmath>

namespace mt::project {

std::int32_t SlowShutterFrameCount(std::int32_t shutterChoice, double framesPerSecond) {
  const double fps = framesPerSecond < 1.0 ? 30.0 : framesPerSecond;
  const std::int32_t choice = std::clamp(shutterChoice, 0, 5);
  const double n = std::round(fps * kSeconds[choice]);  // halves away from zero
  return static_cast<std::int32_t>(std::clamp(n, 1.0, static_cast<double>(kSlowShutterMaxFrames)));
}

std::int32_t CollectSlowShutterSampleTimes(std::int64_t time, std::int64_t frameDuration, std::int64_t lowest,
                                           std::int64_t highest, std::int32_t count, bool hold, std::int64_t* out,
                                           std::int32_t capacity) {
  if (out == nullptr || capacity < 1) return 0;
  const std::int64_t upper = std::max(lowest, highest);
  if (frameDuration < 1 || count < 2) {
    out[0] = std::clamp(time, lowest, upper);
    return 1;
  }
  const std::int32_t m = std::min({count, capacity, kSlowShutterMaxFrames});
  const std::int64_t first = hold ? ((time / frameDuration) / m) * m * frameDuration : time - frameDuration * (m - 1);
  std::int32_t written = 0;
  for (std::int32_t j = 0; j < m; ++j) {
    const std::int64_t sample = std::clamp(first + frameDuration * j, lowest, upper);
    if (std::find(out, out + written, sample) == out + written) out[written++] = sample;
  }
  return written;
}

std::int32_t StepRateHoldFrames(double sequenceFps, double rate) {
  const double r = rate < 1.0 ? 1.0 : rate;
  const double fps = sequenceFps < 1.0 ? 24.0 : sequenceFps;
  if (r >= fps) return 1;
  return static_cast<std::int32_t>(std::max(1.0, std::round(fps / r)));
}

std::int64_t StepRateHeldTime(std::int64_t time, std::int64_t frameDuration, std::int32_t holdFrames) {
  if (frameDuration < 1 || holdFrames < 2) return time;
  const auto t = static_cast<std::uint64_t>(std::max<std::int64_t>(time, 0));
  const auto d = static_cast<std::uint64_t>(frameDuration);
  const auto k = static_cast<std::uint64_t>(holdFrames);
  return static_cast<std::int64_t>(((t / d) / k) * k * d);
}

std::int64_t FrameHoldHeldTime(std::int64_t time, std::int64_t duration, bool forward, const zk::Curve& holds) {
  const std::int64_t last = std::max<std::int64_t>(duration, 1) - 1;
  if (holds.keys.empty()) return forward ? last : 0;
  const std::int64_t t = std::max<std::int64_t>(time, 0);
  std::int64_t chosen = 0;
  if (forward) {
    const auto it =
        std::find_if(holds.keys.begin(), holds.keys.end(), [t](const zk::Keyframe& key) { return key.time >= t; });
    if (it == holds.keys.end()) return last;
    chosen = it->time;
  } else {
    const auto it =
        std::find_if(holds.keys.rbegin(), holds.keys.rend(), [t](const zk::Keyframe& key) { return key.time <= t; });
    if (it == holds.keys.rend()) return 0;
    chosen = it->time;
  }
  return std::clamp<std::int64_t>(chosen, 0, last);
}

std::wstring TimecodeOverlayText(std::int64_t time, zk::Rational rate, std::int32_t mode) {
  if (rate.num == 0 || rate.den == 0) return L"00:00:00:00";
  if (mode == 1) return std::to_wstring(zk::TicksToFrame(time, rate));
  return zk::FormatTimeCode(zk::TicksToTimeCode(time, rate));
}

void TimecodeOverlayLayout(std::int32_t width, std::int32_t height, std::int32_t position, double textSize, float* x,
                           float* y, float* boxWidth, float* boxHeight, std::int32_t* column, std::int32_t* row) {
  const float w = static_cast<float>(std::max(width, 1));
  const float h = static_cast<float>(std::max(height, 1));
  const float size = static_cast<float>(std::clamp(textSize, 2.0, 20.0));
  const std::int32_t p = std::clamp(position, 0, 5);
  const std::int32_t col = p >= 3 ? p - 3 : p;
  const std::int32_t r = p < 3 ? 0 : 2;
  const float textHeight = h * size / 100.0f;
  const float inset = 0.35f * textHeight;
  const float bw = 7.4f * textHeight + 2.0f * inset;
  const float bh = 1.55f * textHeight + inset;
  const float margin = 0.025f * std::min(w, h);
  float bx = col == 0 ? margin : (col == 1 ? (w - bw) * 0.5f : w - bw - margin);
  float by = r == 0 ? margin : h - bh - margin;
  if (bx < 0.0f) bx = 0.0f;
  if (by < 0.0f) by = 0.0f;
  if (x != nullptr) *x = bx;
  if (y != nullptr) *y = by;
  if (boxWidth != nullptr) *boxWidth = bw;
  if (boxHeight != nullptr) *boxHeight = bh;
  if (column != nullptr) *column = col;
  if (row != nullptr) *row = r;
}

}  // namespace mt::project
