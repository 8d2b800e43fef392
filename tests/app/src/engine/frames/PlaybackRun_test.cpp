#include "engine/frames/PlaybackRun.h"

#include <gtest/gtest.h>

namespace mt::engine {
namespace {

constexpr int64_t kF25 = 10160640000;
constexpr int64_t kF60 = 4233600000;
constexpr int64_t kF30 = 8467200000;

TEST(PlaybackPreparationTarget, AQuarterSecondBoundedByTheRunDepth) {
  struct Case {
    const char* name;
    double speed;
    uint64_t depth;
    int64_t start;
    int64_t duration;
    int64_t target;
  };
  const Case cases[] = {
      {"speed 1, depth 48", 1.0, 48, 0, 1000 * kF25, 7 * kF25},
      {"speed 4", 4.0, 48, 0, 1000 * kF25, 25 * kF25},
      {"depth 4", 1.0, 4, 0, 1000 * kF25, 4 * kF25},
      {"at the end", 1.0, 48, 100 * kF25, 100 * kF25, 101 * kF25},
      {"near the end", 1.0, 48, 98 * kF25, 100 * kF25, 100 * kF25},
      {"backward to 0", -1.0, 48, 3 * kF25, 1000 * kF25, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlaybackPreparationTarget(c.start, kF25, c.speed, c.depth, c.duration, false, 0, 0), c.target) << c.name;
}

TEST(NextPlaybackSample, LoopsEndsAndBackward) {
  const zk::Rational r30{30, 1};
  // A loop from 2 s to 4 s: the frame after 4 s - 1/30 s is 2 s.
  EXPECT_EQ(NextPlaybackSample(120 * kF30 - kF30, r30, 1.0, 0, true, 60 * kF30, 120 * kF30), 60 * kF30);
  EXPECT_EQ(NextPlaybackSample(5 * kF30, r30, 1.0, 6 * kF30, false, 0, 0), std::nullopt);
  EXPECT_EQ(NextPlaybackSample(0, r30, -1.0, 0, false, 0, 0), std::nullopt);  // backward reaching 0 ends
  EXPECT_EQ(NextPlaybackSample(kF30, r30, -1.0, 0, false, 0, 0), 0);
}

ProgramFramePlan OneClipPlan(int64_t time, int64_t sourceTime, zk::Rational mediaRate) {
  ProgramFramePlan plan;
  plan.time = time;
  plan.canvasWidth = plan.outputWidth = 1920;
  plan.canvasHeight = plan.outputHeight = 1080;
  ProgramVideoLayerPlan layer;
  layer.media.id = 1;
  layer.media.frameRate = mediaRate;
  layer.clip.timelineDuration = 1000 * kF60;
  layer.clip.motion.CenterIn(1920, 1080);
  layer.sourceTime = sourceTime;
  plan.layers.push_back(layer);
  return plan;
}

TEST(PlayerHoldSpanOf, AClipSlowerThanTheSequenceSkipsToItsNextFrame) {
  const int64_t f24 = 10584000000;
  // A 24 fps source frame at 0 .. f24 seen at sequence time 0 of a 60 fps sequence.
  const auto hold = PlayerHoldSpanOf(OneClipPlan(0, 0, {24, 1}), kF60);
  ASSERT_TRUE(hold);
  EXPECT_EQ(*hold, (PlayerHoldSpan{0, f24}));
  const auto next = NextPlaybackSampleAfterHold(0, *hold, {60, 1}, 1.0, 0, false, 0, 0);
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, 3 * kF60);  // the first 60 fps frame at or after 1/24 s
  ProgramFramePlan composite = OneClipPlan(0, 0, {24, 1});
  composite.layers.push_back(composite.layers[0]);
  EXPECT_FALSE(PlayerHoldSpanOf(composite, 0));
}

TEST(ApplyRequestPreviewToPlan, APlanKeepsItsOwnPreview) {
  ProgramFramePlan plan;
  std::optional<project::Effect> effect = project::Effect{};
  std::vector<uint64_t> clips{4};
  std::optional<project::TitleAnimation> animation;
  EXPECT_TRUE(ApplyRequestPreviewToPlan(effect, clips, animation, 0, plan));
  EXPECT_FALSE(effect);
  EXPECT_EQ(plan.previewEffectClipIds, std::vector<uint64_t>{4});
  effect = project::Effect{};
  clips = {5};
  EXPECT_FALSE(ApplyRequestPreviewToPlan(effect, clips, animation, 0, plan));
  EXPECT_FALSE(effect);
  EXPECT_TRUE(clips.empty());
  EXPECT_EQ(plan.previewEffectClipIds, std::vector<uint64_t>{4});
}

}  // namespace
}  // namespace mt::engine
