#include "project/MediaItem.h"

#include <gtest/gtest.h>

namespace mt::project {
namespace {

TEST(MediaItemTest, DefaultsMatchAnUnprobedFile) {
  const MediaItem item;
  EXPECT_EQ(item.codecProfile, -99);
  EXPECT_EQ(item.codecLevel, -99);
  EXPECT_EQ(item.animatedImageLoopCount, -1);
  EXPECT_EQ(item.pixelAspect, (zk::Rational{1, 1}));
  EXPECT_EQ(item.frameRate, (zk::Rational{0, 1}));
  EXPECT_EQ(item.fieldOrder, MediaFieldOrder::Progressive);
  EXPECT_EQ(item.alphaMode, MediaAlphaMode::Straight);
  EXPECT_EQ(item.posterFrame, kMediaPosterFrameUnset);
  EXPECT_EQ(item.color, (ColorInfo{0, 0, 0, 0, 8}));
  EXPECT_EQ(item.interpretation.audioStreamIndex, -1);
  EXPECT_FALSE(item.stabilization.has_value());
}

TEST(MediaItemTest, EffectiveRotation) {
  struct Case {
    MediaRotation choice;
    int32_t probed;
    int32_t expected;
  };
  const Case cases[] = {
      {MediaRotation::Clockwise180, 90, 180}, {MediaRotation::None, 270, 0},   {MediaRotation::Clockwise270, 0, 270},
      {MediaRotation::Source, -450, 270},     {MediaRotation::Source, 720, 0}, {MediaRotation::Source, -90, 270},
  };
  for (const auto& c : cases) {
    MediaItem item;
    item.interpretation.rotation = c.choice;
    item.rotationDegrees = c.probed;
    EXPECT_EQ(item.EffectiveRotationDegrees(), c.expected) << static_cast<int>(c.choice) << " " << c.probed;
  }
}

TEST(MediaItemTest, InterpretationComparesRatesAsRatios) {
  MediaInterpretation a, b;
  a.pixelAspect = {2, 2};
  b.pixelAspect = {1, 1};
  EXPECT_EQ(a, b);
  b.audioStreamIndex = 0;
  EXPECT_NE(a, b);
}

TEST(MediaItemTest, TrackedTargetsCompareSamplesByStorage) {
  auto samples = std::make_shared<const std::vector<TrackedTargetSample>>(1, TrackedTargetSample{0.5f, 0.5f, 1, 0});
  MediaTrackedTarget a;
  a.samples = samples;
  a.frameRate = {50, 2};
  MediaTrackedTarget b = a;
  b.frameRate = {25, 1};
  EXPECT_EQ(a, b);
  b.samples = std::make_shared<const std::vector<TrackedTargetSample>>(*samples);
  EXPECT_NE(a, b);
}

TEST(MediaItemTest, StabilizationFromLegacyBuildsFrameSamples) {
  MediaItem item;
  item.width = 1000;
  item.height = 500;
  item.identityHigh = 7;
  item.identityLow = 9;
  MediaStabilize legacy;
  legacy.present = true;
  legacy.ticks = {0, 10160640000, 20321280000};
  legacy.x = {0.0f, 0.1f, 0.2f};
  legacy.y = {0.0f, 0.0f, 0.0f};
  legacy.streamIndex = 2;

  const auto result = MediaStabilizationFromLegacy(item, legacy);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->frameRate, (zk::Rational{25, 1}));
  EXPECT_EQ(result->model, StabilizationModel::Translation);
  EXPECT_EQ(result->frameCount, 3);
  EXPECT_EQ(result->analyzedWidth, 1000);
  EXPECT_EQ(result->analyzedHeight, 500);
  EXPECT_EQ(result->streamIndex, 2);
  EXPECT_EQ(result->identityHigh, 7u);
  EXPECT_EQ(result->identityLow, 9u);
  ASSERT_TRUE(result->samples);
  ASSERT_EQ(result->samples->size(), 3u);
  EXPECT_EQ((*result->samples)[0].motionX, 0.0f);
  EXPECT_FLOAT_EQ((*result->samples)[1].motionX, 100.0f);
  EXPECT_FLOAT_EQ((*result->samples)[2].motionX, 100.0f);
  for (const auto& s : *result->samples) {
    EXPECT_EQ(s.flags, 255);
    EXPECT_EQ(s.motionA, 0.0f);
  }
}

TEST(MediaItemTest, StabilizationFromLegacyLeadingFramesAndDefaults) {
  // Starting two frames in adds two empty leading samples; an unknown size counts as 1920 x 1080.
  MediaItem item;
  MediaStabilize legacy;
  legacy.present = true;
  legacy.ticks = {20321280000, 30481920000};
  legacy.x = {0.0f, 0.0f};
  legacy.y = {0.0f, 0.5f};
  const auto result = MediaStabilizationFromLegacy(item, legacy);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->frameCount, 4);
  EXPECT_EQ(result->analyzedWidth, 1920);
  EXPECT_FLOAT_EQ((*result->samples)[3].motionY, 540.0f);
}

TEST(MediaItemTest, StabilizationFromLegacyRefusesUnusableData) {
  MediaStabilize good;
  good.present = true;
  good.ticks = {0, 100, 200};
  good.x = good.y = {0.0f, 0.0f, 0.0f};
  ASSERT_TRUE(MediaStabilizationFromLegacy(MediaItem{}, good).has_value());

  struct Case {
    const char* name;
    MediaStabilize legacy;
  };
  std::vector<Case> cases;
  cases.push_back({"absent", good});
  cases.back().legacy.present = false;
  cases.push_back({"one tick", good});
  cases.back().legacy.ticks = {0};
  cases.back().legacy.x = cases.back().legacy.y = {0.0f};
  cases.push_back({"count mismatch", good});
  cases.back().legacy.x = {0.0f};
  cases.push_back({"not increasing", good});
  cases.back().legacy.ticks = {200, 100, 200};
  cases.push_back({"interval below one tick", good});
  cases.back().legacy.ticks = {0, 1, 1};
  for (const auto& c : cases) EXPECT_FALSE(MediaStabilizationFromLegacy(MediaItem{}, c.legacy).has_value()) << c.name;
}

TEST(StabilizationIsStale, OnlyWhenBothIdentitiesAreKnownAndDiffer) {
  struct Case {
    const char* name;
    bool hasResult;
    uint64_t resultHigh, resultLow, itemHigh, itemLow;
    bool stale;
  };
  const Case cases[] = {
      {"no result", false, 1, 2, 3, 4, false},          {"same file", true, 1, 2, 1, 2, false},
      {"other low word", true, 1, 2, 1, 3, true},       {"other high word", true, 1, 2, 9, 2, true},
      {"result unidentified", true, 0, 0, 1, 2, false}, {"item unidentified", true, 1, 2, 0, 0, false},
      {"one word set is set", true, 0, 5, 0, 6, true},
  };
  for (const Case& c : cases) {
    MediaItem item;
    item.identityHigh = c.itemHigh;
    item.identityLow = c.itemLow;
    if (c.hasResult) {
      item.stabilization.emplace();
      item.stabilization->identityHigh = c.resultHigh;
      item.stabilization->identityLow = c.resultLow;
    }
    EXPECT_EQ(StabilizationIsStale(item), c.stale) << c.name;
  }
}

}  // namespace
}  // namespace mt::project
