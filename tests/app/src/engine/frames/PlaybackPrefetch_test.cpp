#include "engine/frames/PlaybackPrefetch.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/SequenceBuilder.h"

namespace mt::engine {
namespace {

using project::testing::F;
using project::testing::SequenceBuilder;

constexpr int64_t kSecond = 254016000000;

TEST(PrefetchHorizon, GrowsWithSpeedAndCostWithinLimits) {
  EXPECT_EQ(PrefetchHorizon(0, 0, 1.0), 3 * kSecond / 2);
  EXPECT_EQ(PrefetchHorizon(0, 0, 4.0), 6 * kSecond);
  EXPECT_EQ(PrefetchHorizon(0, 0, 8.0), 8 * kSecond);
  EXPECT_EQ(PrefetchHorizon(0, 0, 0.0), 3 * kSecond / 2);
  EXPECT_EQ(PrefetchHorizon(1.0, 0, 1.0), 3 * kSecond);  // 3 x a 1 s open
  EXPECT_EQ(PrefetchHorizon(0.1, 2.0, 1.0), 6 * kSecond);
  EXPECT_EQ(PrefetchHorizon(-5.0, std::nan(""), 0.1), kSecond / 2);  // 0.15 s raised to the floor
}

struct Stage {
  project::Project project;
  uint64_t sequenceId = 0;
  std::vector<uint64_t> clips;
  const project::Sequence& Sequence() const { return *project.FindSequence(sequenceId); }
};

// V1 at 25 fps: clips of media 1 at [0, 1 s), media 2 at [1 s, 2 s), media 1
// again at [2 s, 4 s) continuing the first clip's source (a split).
Stage MakeStage() {
  Stage s;
  for (uint64_t id : {1u, 2u}) {
    project::MediaItem media;
    media.id = id;
    media.path = "/media/" + std::to_string(id) + ".mp4";
    media.width = 64;
    media.height = 48;
    media.videoStreams = 1;
    media.frameRate = {25, 1};
    media.duration = media.videoDuration = F(500);
    s.project.AddMedia(media, 0);
  }
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(25), 0, 1);
  s.clips.push_back(b.LastClipId());
  b.Clip(F(25), F(25), 0, 2);
  s.clips.push_back(b.LastClipId());
  b.Clip(F(50), F(50), F(25), 1);
  s.clips.push_back(b.LastClipId());
  project::Sequence sequence = b.Build();
  s.sequenceId = sequence.Id();
  s.project.AddSequence(sequence, 0);
  return s;
}

TEST(BuildProgramPrefetchTargets, CutsInsideTheWindowInOrder) {
  Stage s = MakeStage();
  // The cut at the playhead is not a target; the one at the window's end is.
  auto targets = BuildProgramPrefetchTargets(s.project, s.Sequence(), F(25), F(25), 1.0, false, 0, 0, false, false);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0].clipId, s.clips[2]);
  EXPECT_EQ(targets[0].time, F(50));
  EXPECT_EQ(targets[0].sourceTime, F(25));
  EXPECT_EQ(targets[0].clipEnd, F(100));
  EXPECT_EQ(targets[0].visibleClipIds, std::vector<uint64_t>{s.clips[2]});

  targets = BuildProgramPrefetchTargets(s.project, s.Sequence(), F(10), F(60), 1.0, false, 0, 0, false, false);
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].clipId, s.clips[1]);
  EXPECT_EQ(targets[1].clipId, s.clips[2]);

  // Backwards: clip ends from the latest down, each as the frame before the cut.
  targets = BuildProgramPrefetchTargets(s.project, s.Sequence(), F(60), F(40), -1.0, false, 0, 0, false, false);
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].time, F(50) - 1);
  EXPECT_EQ(targets[0].clipId, s.clips[1]);
  EXPECT_EQ(targets[1].time, F(25) - 1);
  EXPECT_EQ(targets[1].clipId, s.clips[0]);
}

TEST(BuildProgramPrefetchTargets, ALoopScansToItsEndThenFromItsStart) {
  Stage s = MakeStage();
  // Loop [0.4 s, 1.8 s), playhead at 1.2 s, window 1.5 s: (1.2, 1.8] then (0.4, 1.1].
  const auto targets =
      BuildProgramPrefetchTargets(s.project, s.Sequence(), F(30), F(38), 1.0, true, F(10), F(45), false, false);
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].time, F(10));  // the loop start itself
  EXPECT_EQ(targets[0].clipId, s.clips[0]);
  EXPECT_EQ(targets[1].time, F(25));
}

TEST(PrefetchCoverFor, ARunningDecoderReachesTheSplit) {
  Stage s = MakeStage();
  const auto targets =
      BuildProgramPrefetchTargets(s.project, s.Sequence(), F(30), F(25), 1.0, false, 0, 0, false, false);
  ASSERT_EQ(targets.size(), 1u);
  const int64_t walk = WalkLimit(F(1), false);
  // The first clip's decoder stands where the split continues: covered.
  PrefetchDecoderPosition first{s.clips[0], "/media/1.mp4", F(25), F(25), kNoTime};
  EXPECT_EQ(PrefetchCoverFor(targets[0], {first}, F(30), walk), 0);
  // One standing a second before it is too far to walk.
  PrefetchDecoderPosition far{s.clips[0], "/media/1.mp4", 0, F(25), kNoTime};
  EXPECT_EQ(PrefetchCoverFor(targets[0], {far}, F(30), walk), -1);
  // A decoder advancing with playback until its clip ends at 2 s will stand at
  // source 0.8 s: 0.2 s before the target, within the walk.
  PrefetchDecoderPosition moving{77, "/media/1.mp4", 0, F(50), F(30)};
  EXPECT_EQ(PrefetchCoverFor(targets[0], {moving}, F(30), walk), 0);
  // Still visible at the cut: never moved over.
  ProgramPrefetchTarget visible = targets[0];
  visible.visibleClipIds.push_back(s.clips[0]);
  EXPECT_EQ(PrefetchCoverFor(visible, {first}, F(30), walk), -1);
  // Another file never covers; its own decoder always does.
  PrefetchDecoderPosition other{5, "/media/2.mp4", F(25), F(25), kNoTime};
  PrefetchDecoderPosition own{s.clips[2], "/elsewhere.mp4", kNoTime, 0, kNoTime};
  EXPECT_EQ(PrefetchCoverFor(targets[0], {other}, F(30), walk), -1);
  EXPECT_EQ(PrefetchCoverFor(targets[0], {other, own}, F(30), walk), 1);
  const PrefetchDecoderPosition next = AdvancePrefetchPosition(moving, targets[0]);
  EXPECT_EQ(next.key, s.clips[2]);
  EXPECT_EQ(next.sourcePosition, F(25) + F(50));
  EXPECT_EQ(next.freeAt, F(100));
}

}  // namespace
}  // namespace mt::engine
