#include "project/Snap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "framework/core/Time.h"
#include "project/Project.h"
#include "project/Sequence.h"
#include "support/SequenceBuilder.h"

namespace mt::project {
namespace {

using testing::F;
using testing::SequenceBuilder;

constexpr int64_t kSecond = zk::kTicksPerSecond;
constexpr int64_t S(int64_t seconds) {
  return seconds * kSecond;
}

SnapModel ModelOf(std::initializer_list<SnapCandidate> candidates) {
  SnapModel model;
  for (const SnapCandidate& c : candidates) model.Add(c.time, c.kinds);
  model.Finalize();
  return model;
}

TEST(SnapModel, FinalizeSortsAndMergesEqualTimes) {
  SnapModel model;
  model.Add(300, SnapKind::ClipEdges);
  model.Add(100, SnapKind::Markers);
  model.Add(300, SnapKind::Markers);
  model.Add(-1, SnapKind::Playhead);  // negative times never enter
  model.Add(100, SnapKind::Markers);
  model.Finalize();
  const std::vector<SnapCandidate> expected = {{100, SnapKind::Markers},
                                               {300, SnapKind::ClipEdges | SnapKind::Markers}};
  EXPECT_EQ(model.Candidates(), expected);
  EXPECT_EQ(static_cast<uint32_t>(model.Candidates()[1].kinds), 5u);
}

TEST(SnapModel, MergeTimesAddsOneKindAndIgnoresEmptyInput) {
  SnapModel model = ModelOf({{100, SnapKind::ClipEdges}});
  const std::vector<int64_t> none;
  model.MergeTimes(none, SnapKind::ShownBeats);
  const std::vector<int64_t> beats = {200, 100, -5, 200};
  model.MergeTimes(beats, SnapKind::None);  // kind 0 adds nothing
  EXPECT_EQ(model.Candidates().size(), 1u);
  model.MergeTimes(beats, SnapKind::ShownBeats);
  const std::vector<SnapCandidate> expected = {{100, SnapKind::ClipEdges | SnapKind::ShownBeats},
                                               {200, SnapKind::ShownBeats}};
  EXPECT_EQ(model.Candidates(), expected);
}

// Sequence: V1 clips [1s, 3s) and [3s, 5s); A1 clip [0, 2s); playhead 4s; markers at
// 2s (no duration), -10s lasting 20s, and 7s lasting 1s; work area 6s..8s.
struct BuiltSequence {
  Sequence sequence;
  uint64_t firstVideoClip = 0;
  uint64_t audioClip = 0;
};

BuiltSequence MakeSequence(int64_t workIn = S(6), int64_t workOut = S(8)) {
  SequenceBuilder b({1, 1});
  BuiltSequence out;
  b.Video(L"V1").Clip(S(1), S(2));
  out.firstVideoClip = b.LastClipId();
  b.Clip(S(3), S(2));
  b.Audio(L"A1").Clip(0, S(2));
  out.audioClip = b.LastClipId();
  b.Marker(S(2));
  out.sequence = b.Build();
  Marker early;
  early.time = -S(10);
  early.duration = S(20);
  out.sequence.MutableMarkers().push_back(early);
  Marker ranged;
  ranged.time = S(7);
  ranged.duration = S(1);
  out.sequence.MutableMarkers().push_back(ranged);
  out.sequence.Write().playhead = S(4);
  out.sequence.Write().workAreaIn = workIn;
  out.sequence.Write().workAreaOut = workOut;
  return out;
}

TEST(SnapModel, BuildCollectsTheRequestedKinds) {
  constexpr SnapKind kAll =
      SnapKind::ClipEdges | SnapKind::Playhead | SnapKind::Markers | SnapKind::PreviewRange | SnapKind::SequenceStart;
  const SnapKind edge = SnapKind::ClipEdges, mark = SnapKind::Markers;
  struct Case {
    const char* name;
    SnapKind kinds;
    std::vector<SnapCandidate> expected;
  };
  const Case cases[] = {
      {"everything, equal times merged",
       kAll,
       {{0, SnapKind::SequenceStart | edge},
        {S(1), edge},
        {S(2), edge | mark},
        {S(3), edge},
        {S(4), SnapKind::Playhead},
        {S(5), edge},
        {S(6), SnapKind::PreviewRange},
        {S(7), mark},
        {S(8), mark | SnapKind::PreviewRange},
        {S(10), mark}}},
      // The marker at -10 s contributes only its end at 10 s.
      {"markers only", SnapKind::Markers, {{S(2), mark}, {S(7), mark}, {S(8), mark}, {S(10), mark}}},
      {"nothing asked", SnapKind::None, {}},
      {"start only", SnapKind::SequenceStart, {{0, SnapKind::SequenceStart}}},
  };
  const BuiltSequence built = MakeSequence();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SnapModel model;
    model.Add(S(99), SnapKind::Playhead);  // Build replaces what was there
    model.Build(built.sequence, c.kinds, {});
    EXPECT_EQ(model.Candidates(), c.expected);
  }
}

TEST(SnapModel, BuildLeavesOutDraggedClipsAndAnEmptyPreviewRange) {
  const BuiltSequence built = MakeSequence(S(6), S(6));
  const std::vector<uint64_t> dragged = {built.firstVideoClip, built.audioClip};
  SnapModel model;
  model.Build(built.sequence, SnapKind::ClipEdges | SnapKind::PreviewRange, dragged);
  const std::vector<SnapCandidate> expected = {{S(3), SnapKind::ClipEdges}, {S(5), SnapKind::ClipEdges}};
  EXPECT_EQ(model.Candidates(), expected);
}

TEST(SnapModel, BuildSkipsANegativePlayheadAndReversedWorkArea) {
  BuiltSequence built = MakeSequence(S(8), S(6));
  built.sequence.Write().playhead = -1;
  SnapModel model;
  model.Build(built.sequence, SnapKind::Playhead | SnapKind::PreviewRange, {});
  EXPECT_TRUE(model.Candidates().empty());
}

TEST(SnapModel, SnapTimePicksTheNearestWithinTolerance) {
  const SnapModel model =
      ModelOf({{100, SnapKind::ClipEdges}, {106, SnapKind::Markers}, {200, SnapKind::Playhead | SnapKind::Markers}});
  struct Case {
    const char* name;
    int64_t time;
    int64_t tolerance;
    SnapMatch expected;
  };
  const Case cases[] = {
      {"equal distances: the earlier wins", 103, 5, {100, -3, true, 100, SnapKind::ClipEdges}},
      {"later is nearer", 104, 5, {106, 2, true, 106, SnapKind::Markers}},
      {"tolerance 0 never snaps", 100, 0, {100, 0, false, 0, SnapKind::None}},
      {"negative tolerance never snaps", 100, -4, {100, 0, false, 0, SnapKind::None}},
      {"exactly on a candidate", 200, 1, {200, 0, true, 200, SnapKind::Playhead | SnapKind::Markers}},
      {"tolerance is inclusive", 195, 5, {200, 5, true, 200, SnapKind::Playhead | SnapKind::Markers}},
      {"out of reach", 150, 5, {150, 0, false, 0, SnapKind::None}},
      {"only an earlier candidate", 204, 5, {200, -4, true, 200, SnapKind::Playhead | SnapKind::Markers}},
      {"only a later candidate", 97, 5, {100, 3, true, 100, SnapKind::ClipEdges}},
      {"earlier in reach, later out of reach", 109, 4, {106, -3, true, 106, SnapKind::Markers}},
      {"far negative time",
       std::numeric_limits<int64_t>::min(),
       std::numeric_limits<int64_t>::max(),
       {std::numeric_limits<int64_t>::min(), 0, false, 0, SnapKind::None}},
      {"far positive time, huge tolerance",
       std::numeric_limits<int64_t>::max(),
       std::numeric_limits<int64_t>::max(),
       {200, 200 - std::numeric_limits<int64_t>::max(), true, 200, SnapKind::Playhead | SnapKind::Markers}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SnapMatch m = model.SnapTime(c.time, c.tolerance);
    EXPECT_EQ(m.time, c.expected.time);
    EXPECT_EQ(m.delta, c.expected.delta);
    EXPECT_EQ(m.snapped, c.expected.snapped);
    EXPECT_EQ(m.candidateTime, c.expected.candidateTime);
    EXPECT_EQ(m.candidateKinds, c.expected.candidateKinds);
  }
  EXPECT_FALSE(SnapModel().SnapTime(100, 10).snapped);
}

TEST(SnapModel, SnapEdgesMovesTheGroupByTheClosestEdge) {
  // A clip starting near 1000 and lasting 500 is dragged; a marker sits at 1502.
  const SnapModel model = ModelOf({{990, SnapKind::ClipEdges}, {1502, SnapKind::Markers}});
  const std::vector<int64_t> startAndEnd = {0, 500};
  struct Case {
    const char* name;
    int64_t time;
    int64_t tolerance;
    bool snapped;
    int64_t delta;
    int64_t candidate;
  };
  const Case cases[] = {
      {"the end is nearer to the marker than the start to the clip edge", 1000, 20, true, 2, 1502},
      {"the start is nearer", 993, 20, true, -3, 990},
      // Start 996: the start is 6 from 990, the end (1496) 6 from 1502: the first edge wins.
      {"tie: the first edge listed wins", 996, 20, true, -6, 990},
      {"no edge in reach", 1200, 20, false, 0, 0},
      {"tolerance 0", 1000, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SnapMatch m = model.SnapEdges(startAndEnd, c.time, c.tolerance);
    EXPECT_EQ(m.snapped, c.snapped);
    EXPECT_EQ(m.delta, c.delta);
    EXPECT_EQ(m.time, c.time + c.delta);
    EXPECT_EQ(m.candidateTime, c.candidate);
  }
  EXPECT_FALSE(model.SnapEdges({}, 1000, 20).snapped);
}

// ---- Shown beats -------------------------------------------------------------------

constexpr uint64_t kSong = 7;

Project ProjectWithBeats(std::vector<int64_t> ticks, int32_t streamIndex = 0) {
  Project project;
  MediaItem song;
  song.id = kSong;
  song.path = "/media/song.wav";
  song.audioStreams = 1;
  song.sampleRate = 48000;
  song.duration = S(60);
  song.beats.ticks = std::move(ticks);
  song.beats.present = true;
  song.beats.streamIndex = streamIndex;
  EXPECT_NE(project.AddMedia(song, 0), nullptr);
  return project;
}

TEST(ShownBeats, BeatTimelineTimeFollowsSpeedAndDirection) {
  Clip clip;
  clip.kind = ClipKind::Audio;
  clip.sourceIn = S(10);
  clip.sourceOut = S(20);
  clip.timelineStart = S(100);
  clip.timelineDuration = S(10);
  EXPECT_EQ(BeatTimelineTime(clip, S(12)), S(102));
  clip.speed.reverse = true;
  // A reversed clip shows sourceOut - 1 first.
  EXPECT_EQ(BeatTimelineTime(clip, S(20) - 1), S(100));
  EXPECT_EQ(BeatTimelineTime(clip, S(12)), S(108) - 1);
  clip.speed.reverse = false;
  clip.speed.rate = {2, 1};
  clip.timelineDuration = S(5);
  EXPECT_EQ(BeatTimelineTime(clip, S(14)), S(102));
}

TEST(ShownBeats, OnlyAudioClipsShowingBeatsOfTheirStream) {
  const Project project = ProjectWithBeats({S(1), S(2), S(3), S(4), S(5), S(9)});
  SequenceBuilder b({1, 1});
  b.Video(L"V1").Clip(0, S(6), 0, kSong).With([](Clip& c) { c.MutableExtras().showBeats = true; });  // not audio
  b.Audio(L"A1").Clip(0, S(3), S(2), kSong).With([](Clip& c) { c.MutableExtras().showBeats = true; });
  b.Clip(S(10), S(4), 0, kSong);  // beats not shown
  b.Audio(L"A2").Clip(S(20), S(4), S(1), kSong).With([](Clip& c) { c.MutableExtras().showBeats = true; });
  const uint64_t second = b.LastClipId();
  b.Clip(S(30), S(4), 0, 99).With([](Clip& c) { c.MutableExtras().showBeats = true; });  // no such media
  const Sequence sequence = b.Build();

  std::vector<int64_t> out = {-1};  // appended to, not replaced
  AppendShownBeatTimes(sequence, project, {}, out);
  // A1 shows source [2s, 5s): beats 2, 3, 4 at 0, 1, 2 s; A2 shows [1s, 5s) at 20 s.
  EXPECT_EQ(out, (std::vector<int64_t>{-1, 0, S(1), S(2), S(20), S(21), S(22), S(23)}));

  out.clear();
  const std::vector<uint64_t> excluded = {second};
  AppendShownBeatTimes(sequence, project, excluded, out);
  EXPECT_EQ(out, (std::vector<int64_t>{0, S(1), S(2)}));

  const Project otherStream = ProjectWithBeats({S(2)}, 1);
  out.clear();
  AppendShownBeatTimes(sequence, otherStream, {}, out);
  EXPECT_TRUE(out.empty());
}

TEST(ShownBeats, InRangeKeepsBeatsInsideTheRangeInTimelineOrder) {
  const Project project = ProjectWithBeats({S(1), S(2), S(3), S(4), S(5), S(6), S(7), S(8)});
  SequenceBuilder b({1, 1});
  b.Audio(L"A1").Clip(0, S(10), 0, kSong).With([](Clip& c) { c.MutableExtras().showBeats = true; });
  b.Audio(L"A2").Clip(S(20), S(10), 0, kSong).With([](Clip& c) {
    c.MutableExtras().showBeats = true;
    c.speed.reverse = true;  // beat t shows at 20 s + 10 s - t - 1 tick
  });
  const Sequence sequence = b.Build();

  std::vector<int64_t> out;
  AppendShownBeatTimesInRange(sequence, project, {}, S(3), S(6), out);
  EXPECT_EQ(out, (std::vector<int64_t>{S(3), S(4), S(5)}));

  out.clear();
  AppendShownBeatTimesInRange(sequence, project, {}, S(23), S(27), out);
  // Beats 7 .. 3 lie at 23 s - 1 .. 27 s - 1; the one at 23 s - 1 is before the range.
  EXPECT_EQ(out, (std::vector<int64_t>{S(24) - 1, S(25) - 1, S(26) - 1, S(27) - 1}));

  out.clear();
  AppendShownBeatTimesInRange(sequence, project, {}, S(6), S(6), out);
  EXPECT_TRUE(out.empty());
  AppendShownBeatTimesInRange(sequence, project, {}, S(6), S(3), out);
  EXPECT_TRUE(out.empty());
}

TEST(ShownBeats, ReplaceTimeGridTestsTheFirstGapWithDuplicatesKept) {
  const Project project = ProjectWithBeats({S(1), S(2), S(3)});
  // Two clips on two tracks show the same beats at the same times.
  SequenceBuilder b({1, 1});
  b.Audio(L"A1").Clip(0, S(4), 0, kSong).With([](Clip& c) { c.MutableExtras().showBeats = true; });
  b.Audio(L"A2").Clip(0, S(4), 0, kSong).With([](Clip& c) { c.MutableExtras().showBeats = true; });
  const Sequence doubled = b.Build();

  std::vector<int64_t> out = {42};
  EXPECT_FALSE(ShownBeatsReplaceTimeGrid(doubled, project, 1000.0, 5.0, out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(ShownBeatsReplaceTimeGridInRange(doubled, project, 0, S(4), 1000.0, 5.0, out));
  EXPECT_EQ(out, (std::vector<int64_t>{S(1), S(2), S(3)}));
  // Without a spacing the whole sorted list is the answer, duplicates and all.
  EXPECT_TRUE(ShownBeatsReplaceTimeGrid(doubled, project, 1000.0, 0.0, out));
  EXPECT_EQ(out, (std::vector<int64_t>{S(1), S(1), S(2), S(2), S(3), S(3)}));
}

TEST(ShownBeats, ReplaceTimeGridNeedsBeatsFarEnoughApart) {
  // Gaps of 1 s, then 0.5 s.
  const Project project = ProjectWithBeats({S(1), S(2), S(2) + kSecond / 2});
  SequenceBuilder b({1, 1});
  b.Audio(L"A1").Clip(0, S(4), 0, kSong).With([](Clip& c) { c.MutableExtras().showBeats = true; });
  const Sequence sequence = b.Build();
  const double pixelsPerSecond = 10.0;
  const double ticksPerPixel = static_cast<double>(kSecond) / pixelsPerSecond;
  std::vector<int64_t> out;
  struct Case {
    const char* name;
    double minSpacing;
    bool whole;    // ShownBeatsReplaceTimeGrid
    bool inRange;  // ShownBeatsReplaceTimeGridInRange over [0, 4 s)
  };
  const Case cases[] = {
      {"both gaps wide enough", 5.0, true, true},
      {"only the first gap is tested by the whole form", 7.0, true, false},
      {"the first gap too narrow", 11.0, false, false},
      {"the first gap exactly at the spacing", 10.0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShownBeatsReplaceTimeGrid(sequence, project, ticksPerPixel, c.minSpacing, out), c.whole);
    EXPECT_EQ(out.empty(), !c.whole);
    EXPECT_EQ(ShownBeatsReplaceTimeGridInRange(sequence, project, 0, S(4), ticksPerPixel, c.minSpacing, out),
              c.inRange);
    EXPECT_EQ(out.empty(), !c.inRange);
  }
  SequenceBuilder none({1, 1});
  none.Audio(L"A1").Clip(0, S(4), 0, kSong);
  EXPECT_FALSE(ShownBeatsReplaceTimeGrid(none.Build(), project, ticksPerPixel, 5.0, out));
  EXPECT_FALSE(ShownBeatsReplaceTimeGridInRange(none.Build(), project, 0, S(4), ticksPerPixel, 5.0, out));
}

}  // namespace
}  // namespace mt::project
