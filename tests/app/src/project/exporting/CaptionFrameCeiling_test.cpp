#include "project/exporting/CaptionSidecar.h"

#include <gtest/gtest.h>

namespace mt::project {
namespace {

TEST(CaptionFrameCeiling, RoundsUpToTheNextFrameBoundary) {
  const int64_t frame = zk::kTicksPerSecond / 25;
  const int64_t ntsc = zk::FrameToTicks(1, {30000, 1001});
  struct Case {
    const char* name;
    int64_t time;
    zk::Rational rate;
    int64_t expected;
  } cases[] = {
      {"on a boundary stays", 3 * frame, {25, 1}, 3 * frame},
      {"one tick past goes to the next", 3 * frame + 1, {25, 1}, 4 * frame},
      {"one tick before goes up to it", 3 * frame - 1, {25, 1}, 3 * frame},
      {"a frame of fractional ticks", 1, {30000, 1001}, ntsc},
      {"no rate leaves the time", 12345, {0, 1}, 12345},
      {"no rate never goes below 0", -5, {25, 0}, 0},
      {"a negative frame length leaves the time", 7, {-25, 1}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CaptionFrameCeiling(c.time, c.rate), c.expected);
  }
}

}  // namespace
}  // namespace mt::project
