#include "project/commands/timeline/MediaPlacements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "support/TestProject.h"

namespace mt::project::commands {
namespace {

constexpr int64_t kSecond = zk::kTicksPerSecond;

MediaItem Item(int32_t video, int32_t audio) {
  MediaItem item = testing::TestMedia(10, "/media/a.mov");
  item.name = L"clip";
  item.videoStreams = video;
  item.audioStreams = audio;
  return item;
}

TEST(MediaPlacementDuration, StillAndAnimatedImages) {
  MediaItem still = Item(1, 0);
  still.stillImage = true;
  MediaItem gif = Item(1, 0);
  gif.animatedImage = true;
  struct Case {
    const char* name;
    const MediaItem& item;
    int32_t loops;
    int64_t in, out, expected;
  } cases[] = {
      {"a still inside its duration lasts 5 s", still, -1, 0, kSecond, 5 * kSecond},
      {"a still past its duration keeps the range", still, -1, 0, 61 * kSecond, 61 * kSecond},
      {"gif looping forever", gif, 0, 0, kSecond, 5 * kSecond},
      {"gif once", gif, -1, 0, kSecond, kSecond},
      {"gif loop count 2 plays three times", gif, 2, 0, kSecond, 3 * kSecond},
      {"gif loop count 5000 plays 1000 times", gif, 5000, 0, kSecond, 1000 * kSecond},
      {"1000 plays of a huge range saturate", gif, 5000, 0, std::numeric_limits<int64_t>::max() / 10,
       std::numeric_limits<int64_t>::max()},
      {"reversed range", still, -1, kSecond, 0, 0},
      {"range whose length overflows", Item(1, 1), -1, std::numeric_limits<int64_t>::min(), 5, 0},
  };
  for (const Case& c : cases) {
    MediaItem item = c.item;
    item.animatedImageLoopCount = c.loops;
    EXPECT_EQ(MediaPlacementDuration(item, c.in, c.out), c.expected) << c.name;
  }
}

TEST(MakePlacements, StreamsVisualizationAndSound) {
  const MediaItem both = Item(1, 1);
  MediaItem three = Item(1, 3);
  MediaItem soundOnly = Item(0, 1);
  struct Case {
    const char* name;
    const MediaItem& item;
    int32_t stream;
    ClipKind streamKind;
    bool allAudio;
    std::optional<VisualizationStyle> style;
    std::vector<ClipKind> kinds;
    std::vector<std::wstring> names;
    std::vector<uint64_t> tracks;
  } cases[] = {
      {"picture then sound",
       both,
       -1,
       ClipKind::Vuzer,
       false,
       std::nullopt,
       {ClipKind::Vuzer, ClipKind::Audio},
       {L"clip", L"clip"},
       {1, 2}},
      {"audio stream 1 of three",
       three,
       1,
       ClipKind::Audio,
       false,
       std::nullopt,
       {ClipKind::Audio},
       {L"clip - Audio 2"},
       {2}},
      {"video stream 0 places picture only",
       three,
       0,
       ClipKind::Vuzer,
       false,
       std::nullopt,
       {ClipKind::Vuzer},
       {L"clip"},
       {1}},
      {"sound-only file with a style",
       soundOnly,
       -1,
       ClipKind::Vuzer,
       false,
       VisualizationStyle::Edge,
       {ClipKind::Visualization, ClipKind::Audio},
       {L"clip", L"clip"},
       {1, 2}},
      {"sound-only file without a style",
       soundOnly,
       -1,
       ClipKind::Vuzer,
       false,
       std::nullopt,
       {ClipKind::Audio},
       {L"clip"},
       {2}},
      {"all sound streams",
       three,
       -1,
       ClipKind::Vuzer,
       true,
       std::nullopt,
       {ClipKind::Vuzer, ClipKind::Audio, ClipKind::Audio, ClipKind::Audio},
       {L"clip", L"clip - Audio 1", L"clip - Audio 2", L"clip - Audio 3"},
       {1, 2, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<ClipPlacement> placements = MakePlacements(c.item, 0, 2 * kSecond, -kSecond, 1, 2, false, false,
                                                                 c.style, c.stream, c.streamKind, c.allAudio);
    ASSERT_EQ(placements.size(), c.kinds.size());
    for (size_t i = 0; i < placements.size(); ++i) {
      EXPECT_EQ(placements[i].clip.kind, c.kinds[i]);
      EXPECT_EQ(placements[i].clip.name, c.names[i]);
      EXPECT_EQ(placements[i].trackId, c.tracks[i]);
      EXPECT_EQ(placements[i].onNewTrack, c.tracks[i] == 0);
      EXPECT_EQ(placements[i].clip.timelineStart, 0) << "a negative start is placed at 0";
    }
    if (c.style) {
      ASSERT_EQ(placements[0].clip.effects.size(), 1u);
      const Effect& effect = placements[0].clip.effects[0];
      EXPECT_EQ(effect.type, EffectType::MusicVisualization);
      const EffectParam* style = effect.Find(L"Style");
      ASSERT_NE(style, nullptr);
      EXPECT_EQ(style->value.constant, 32.0);
      EXPECT_TRUE(style->value.keys.empty());
    }
  }
}

TEST(MakePlacements, StillImageClipTakesFiveSecondsOfSource) {
  MediaItem still = Item(1, 0);
  still.stillImage = true;
  const std::vector<ClipPlacement> placements =
      MakePlacements(still, kSecond, 2 * kSecond, 0, 1, 0, false, false, std::nullopt, -1, ClipKind::Vuzer, false);
  ASSERT_EQ(placements.size(), 1u);
  EXPECT_EQ(placements[0].clip.sourceIn, kSecond);
  EXPECT_EQ(placements[0].clip.sourceOut, 6 * kSecond);
  EXPECT_EQ(placements[0].clip.motion.scaleMode, ScaleMode::AspectFit);
  MediaItem gif = Item(1, 0);
  gif.animatedImage = true;
  gif.animatedImageLoopCount = 0;
  const std::vector<ClipPlacement> loop =
      MakePlacements(gif, 0, kSecond, 0, 1, 0, false, false, std::nullopt, -1, ClipKind::Vuzer, false);
  ASSERT_EQ(loop.size(), 1u);
  EXPECT_EQ(loop[0].clip.animatedImage.playCount, 0);
  EXPECT_EQ(loop[0].clip.animatedImage.cycleDuration, kSecond);
  EXPECT_TRUE(
      MakePlacements(gif, kSecond, kSecond, 0, 1, 0, false, false, std::nullopt, -1, ClipKind::Vuzer, false).empty());
}

// Automation hands MakePlacements any 64-bit range and start and any loop count: the
// result is a list of placements whose ticks are all exact, or nothing; no sum may
// overflow on the way (the sanitizers watch).
TEST(MakePlacements, ExtremeRangesStartsAndLoopCountsStayExactOrPlaceNothing) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  MediaItem movie = Item(1, 1);
  MediaItem still = Item(1, 0);
  still.stillImage = true;
  still.duration = kMax;
  MediaItem gif = Item(1, 0);
  gif.animatedImage = true;
  struct Case {
    const char* name;
    const MediaItem& item;
    int32_t loops;
    int64_t in, out, start;
    size_t count;       // placements
    int64_t duration;   // of each placement
    int64_t sourceOut;  // of the first
    int32_t playCount;  // of the first
  } cases[] = {
      {"start at the smallest tick is placed at 0", movie, -1, 0, kSecond, kMin, 2, kSecond, kSecond, 0},
      {"start at the largest tick is kept for the placement to refuse", movie, -1, 0, kSecond, kMax, 2, kSecond,
       kSecond, 0},
      {"range whose length overflows", movie, -1, kMin, kMax, 0, 0, 0, 0, 0},
      {"range of every non-negative tick", movie, -1, 0, kMax, 0, 2, kMax, kMax, 0},
      {"still whose five seconds would pass the largest tick", still, -1, kMax - 2, kMax - 1, 0, 0, 0, 0, 0},
      {"gif with the largest loop count plays 1000 times", gif, std::numeric_limits<int32_t>::max(), 0, kSecond, 0, 1,
       1000 * kSecond, 1000 * kSecond, 1000},
      {"gif with the smallest loop count plays once", gif, std::numeric_limits<int32_t>::min(), 0, kSecond, 0, 1,
       kSecond, kSecond, 1},
      {"gif whose 1000 plays saturate", gif, 5000, 0, kMax / 10, 0, 1, kMax, kMax, 1000},
      {"gif whose saturated plays cannot start at its source in", gif, 5000, 1, kMax / 10, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MediaItem item = c.item;
    item.animatedImageLoopCount = c.loops;
    const std::vector<ClipPlacement> placements =
        MakePlacements(item, c.in, c.out, c.start, 1, 2, false, false, std::nullopt, -1, ClipKind::Vuzer, false);
    ASSERT_EQ(placements.size(), c.count);
    for (const ClipPlacement& placement : placements) {
      EXPECT_EQ(placement.clip.timelineDuration, c.duration);
      EXPECT_EQ(placement.clip.timelineStart, std::max<int64_t>(c.start, 0));
    }
    if (c.count > 0) {
      EXPECT_EQ(placements[0].clip.sourceOut, c.sourceOut);
      EXPECT_EQ(placements[0].clip.animatedImage.playCount, c.playCount);
    }
  }
}

}  // namespace
}  // namespace mt::project::commands
