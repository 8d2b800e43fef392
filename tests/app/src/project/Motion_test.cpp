#include "project/Motion.h"

#include <gtest/gtest.h>

#include <vector>

namespace mt::project {
namespace {

std::vector<int64_t> SpatialTimes(const Motion& motion) {
  std::vector<int64_t> times;
  for (const SpatialPositionKey& key : motion.positionSpatial) times.push_back(key.time);
  return times;
}

Motion WithSpatialKeys(std::initializer_list<int64_t> times) {
  Motion motion;
  for (int64_t t : times) {
    motion.positionX.SetKey(t, 1.0, zk::Interpolation::Linear);
    SpatialPositionKey key;
    key.time = t;
    key.outTangentX = static_cast<double>(t);  // tags the key so moves can be followed
    motion.positionSpatial.push_back(key);
  }
  return motion;
}

TEST(Motion, PositionKeyTimesAreTheSortedUnionOfBothCurves) {
  Motion motion;
  motion.positionX.SetKey(30, 0, zk::Interpolation::Linear);
  motion.positionX.SetKey(10, 0, zk::Interpolation::Linear);
  motion.positionY.SetKey(10, 0, zk::Interpolation::Linear);
  motion.positionY.SetKey(20, 0, zk::Interpolation::Linear);
  EXPECT_EQ(motion.PositionKeyTimes(), (std::vector<int64_t>{10, 20, 30}));
}

TEST(Motion, ReconcileMovesSpatialKeysWithTheirPositionKeys) {
  // One key moved from 20 to 25: its spatial key follows with its tangents.
  Motion moved = WithSpatialKeys({10, 20, 30});
  const std::vector<int64_t> before = moved.PositionKeyTimes();
  moved.positionX.RemoveKeyAt(20);
  moved.positionX.SetKey(25, 1.0, zk::Interpolation::Linear);
  moved.ReconcilePositionSpatialKeys(before);
  EXPECT_EQ(SpatialTimes(moved), (std::vector<int64_t>{10, 25, 30}));
  EXPECT_EQ(moved.positionSpatial[1].outTangentX, 20.0);

  // Moved onto an existing spatial key's time (that position key was removed too):
  // pairs in order, the moved key replaces what sat there.
  Motion swapped = WithSpatialKeys({10, 20, 30});
  const std::vector<int64_t> swappedBefore = swapped.PositionKeyTimes();
  swapped.positionX.RemoveKeyAt(10);
  swapped.positionX.RemoveKeyAt(20);
  swapped.positionX.SetKey(5, 1.0, zk::Interpolation::Linear);
  swapped.positionX.SetKey(40, 1.0, zk::Interpolation::Linear);
  swapped.ReconcilePositionSpatialKeys(swappedBefore);
  EXPECT_EQ(SpatialTimes(swapped), (std::vector<int64_t>{5, 30, 40}));
  EXPECT_EQ(swapped.positionSpatial[0].outTangentX, 10.0);
  EXPECT_EQ(swapped.positionSpatial[2].outTangentX, 20.0);

  // A removed key without a partner drops its spatial key.
  Motion removed = WithSpatialKeys({10, 20, 30});
  const std::vector<int64_t> removedBefore = removed.PositionKeyTimes();
  removed.positionX.RemoveKeyAt(20);
  removed.ReconcilePositionSpatialKeys(removedBefore);
  EXPECT_EQ(SpatialTimes(removed), (std::vector<int64_t>{10, 30}));

  // Unequal counts: only the deletion acts; an added key gets no spatial key.
  Motion uneven = WithSpatialKeys({10, 20, 30});
  const std::vector<int64_t> unevenBefore = uneven.PositionKeyTimes();
  uneven.positionX.RemoveKeyAt(20);
  uneven.positionX.SetKey(50, 1.0, zk::Interpolation::Linear);
  uneven.positionX.SetKey(60, 1.0, zk::Interpolation::Linear);
  uneven.ReconcilePositionSpatialKeys(unevenBefore);
  EXPECT_EQ(SpatialTimes(uneven), (std::vector<int64_t>{10, 30}));
}

TEST(Motion, ScaleAndShiftSpatialKeys) {
  Motion motion = WithSpatialKeys({1, 2, 9});
  motion.ScalePositionSpatialKeys(zk::Rational{1, 3});
  EXPECT_EQ(SpatialTimes(motion), (std::vector<int64_t>{0, 1, 3}));  // 1/3 rounds down, 2/3 up
  motion.ScalePositionSpatialKeys(zk::Rational{1, 10});
  EXPECT_EQ(SpatialTimes(motion), (std::vector<int64_t>{0}));  // collisions keep the first
  motion.ScalePositionSpatialKeys(zk::Rational{0, 1});
  EXPECT_EQ(SpatialTimes(motion), (std::vector<int64_t>{0}));
  motion.ShiftPositionSpatialKeys(-7);
  EXPECT_EQ(SpatialTimes(motion), (std::vector<int64_t>{-7}));
}

TEST(Motion, IsDefaultForAFrame) {
  Motion motion;
  EXPECT_FALSE(motion.IsDefaultFor(1920, 1080));  // position and anchor are 0, not the centre
  motion.positionX.constant = 960;
  motion.positionY.constant = 540;
  motion.anchorX.constant = 960;
  motion.anchorY.constant = 540;
  EXPECT_TRUE(motion.IsDefaultFor(1920, 1080));
  EXPECT_FALSE(motion.IsDefaultFor(1280, 720));
  Motion keyed = motion;
  keyed.uv.tileU.SetKey(0, 1.0, zk::Interpolation::Linear);
  EXPECT_FALSE(keyed.IsDefaultFor(1920, 1080));
  Motion rotated = motion;
  rotated.rotation.constant = 90;
  EXPECT_FALSE(rotated.IsDefaultFor(1920, 1080));
  Motion odd;
  odd.positionX.constant = odd.anchorX.constant = 960.5;
  odd.positionY.constant = odd.anchorY.constant = 540;
  EXPECT_TRUE(odd.IsDefaultFor(1921, 1080));
}

}  // namespace
}  // namespace mt::project
