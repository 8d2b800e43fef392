#include "project/exporting/CaptionFrameCeiling.h"

#include <algorithm>

namespace mt::project {

int64_t CaptionFrameCeiling(int64_t time, zk::Rational frameRate) noexcept {
  if (frameRate.num == 0 || frameRate.den == 0 ||
      zk::detail::MulDivRound(1, frameRate.den * zk::kTicksPerSecond, frameRate.num) <= 0) {
    return std::max<int64_t>(time, 0);
  }
  const int64_t start = zk::SnapToFrame(time, frameRate);
  if (start == time) return time;
  return zk::FrameToTicks(zk::TicksToFrame(time, frameRate) + 1, frameRate);
}

}  // namespace mt::project
