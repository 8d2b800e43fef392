#include "project/Track.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "support/SequenceBuilder.h"

namespace mt::project {
namespace {

using testing::F;
constexpr zk::Rational k25{25, 1};

// A video track with clips of the given [start, duration) in frames, ids 1, 2, 3...,
// each showing its own stretch of media 1 starting at frame 100 * id.
Track MakeTrack(std::initializer_list<std::pair<int64_t, int64_t>> clips, TrackKind kind = TrackKind::Vuzer) {
  Track track(77, kind, L"T");
  uint64_t id = 1;
  for (const auto& [start, duration] : clips) {
    Clip clip;
    clip.id = id;
    clip.kind = kind == TrackKind::Audio ? ClipKind::Audio : ClipKind::Vuzer;
    clip.sourceId = 1;
    clip.sourceIn = F(100 * static_cast<int64_t>(id));
    clip.sourceOut = clip.sourceIn + F(duration);
    clip.timelineStart = F(start);
    clip.timelineDuration = F(duration);
    EXPECT_TRUE(track.Insert(clip));
    ++id;
  }
  return track;
}

std::vector<uint64_t> Ids(const Track& track) {
  std::vector<uint64_t> ids;
  for (const auto& clip : track.Clips()) ids.push_back(clip->id);
  return ids;
}

TEST(TrackCopyOnWrite, ConstReadsNeverCopyAndMutableFindDetachesOnlyThatClip) {
  Track original = MakeTrack({{0, 10}, {10, 10}, {20, 10}});
  Track copy = original;
  const Track& view = copy;
  EXPECT_EQ(view.FindClip(2), original.Clips()[1].get());
  EXPECT_NE(view.ClipAt(F(15)), nullptr);
  EXPECT_EQ(view.FindTransition(5), nullptr);
  EXPECT_EQ(copy.DataIdentity(), original.DataIdentity());
  EXPECT_EQ(&copy.Clips(), &original.Clips());

  Clip* clip = copy.FindClip(2);  // a read through the mutable form still detaches
  ASSERT_NE(clip, nullptr);
  EXPECT_NE(copy.DataIdentity(), original.DataIdentity());
  EXPECT_NE(&copy.Clips(), &original.Clips());
  EXPECT_NE(clip, original.Clips()[1].get());
  EXPECT_EQ(copy.Clips()[0].get(), original.Clips()[0].get());  // untouched clips stay shared
  EXPECT_EQ(copy.Clips()[2].get(), original.Clips()[2].get());
  EXPECT_EQ(&copy.Transitions(), &original.Transitions());

  clip->name = L"changed";
  EXPECT_EQ(original.FindClip(2)->name, L"");
  EXPECT_EQ(std::as_const(copy).FindClip(2)->name, L"changed");

  // Lane settings detach the record but share the containers.
  Track settings = original;
  settings.Write().muted = true;
  EXPECT_FALSE(original.Read().muted);
  EXPECT_EQ(&settings.Clips(), &original.Clips());
}

TEST(TrackCopyOnWrite, StaleIndexEntriesNeverReachTheWrongClipOrPastTheEnd) {
  Track track = MakeTrack({{0, 10}, {10, 10}});
  track.EnsureUniqueClipIndex();
  Track::ClipIndex& index = *track.Write().clipIndex;
  index[1] = 1;     // names the wrong clip
  index[2] = 1000;  // past the end
  index[3] = 0;     // an id the track does not hold

  Clip* first = track.FindClip(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->id, 1u);
  first->name = L"first";
  Clip* second = track.FindClip(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->id, 2u);
  EXPECT_EQ(std::as_const(track).FindClip(2)->name, L"");
  EXPECT_EQ(track.FindClip(3), nullptr);
  EXPECT_EQ(std::as_const(track).FindClip(3), nullptr);
  EXPECT_EQ(track.IndexOf(2), 1);
  EXPECT_EQ(track.IndexOf(3), -1);
  EXPECT_FALSE(track.CheckInvariants(k25));  // the stale map is still a broken track
  track.RebuildClipIndex();
  EXPECT_TRUE(track.CheckInvariants(k25));
}

TEST(TrackLookups, TimeQueries) {
  // Clips at [0,10) [10,20) [30,40), a gap at [20,30).
  const Track track = MakeTrack({{0, 10}, {10, 10}, {30, 10}});
  EXPECT_EQ(track.LowerBound(F(10)), 1u);
  EXPECT_EQ(track.LowerBound(F(11)), 2u);
  EXPECT_EQ(track.IndexAt(F(10)), 1);
  EXPECT_EQ(track.IndexAt(F(20)), -1);
  EXPECT_EQ(track.IndexAt(-1), -1);
  EXPECT_EQ(track.ClipRange(F(5), F(31)), (std::pair<size_t, size_t>{0, 3}));
  EXPECT_EQ(track.ClipRange(F(10), F(30)), (std::pair<size_t, size_t>{1, 2}));
  EXPECT_EQ(track.ClipRange(F(30), F(30)), (std::pair<size_t, size_t>{0, 0}));
  EXPECT_EQ(track.AdjacentEdge(F(5), true), F(10));
  EXPECT_EQ(track.AdjacentEdge(F(20), true), F(30));
  EXPECT_EQ(track.AdjacentEdge(F(40), true), std::nullopt);
  EXPECT_EQ(track.AdjacentEdge(F(25), false), F(20));
  EXPECT_EQ(track.AdjacentEdge(F(15), false), F(10));
  EXPECT_EQ(track.AdjacentEdge(0, false), std::nullopt);
  EXPECT_EQ(track.BoundedGapAt(F(25)), (std::pair<int64_t, int64_t>{F(20), F(30)}));
  EXPECT_EQ(track.BoundedGapAt(F(45)), std::nullopt);  // no clip after it
  EXPECT_EQ(track.BoundedGapAt(F(5)), std::nullopt);
  EXPECT_TRUE(track.IsRangeFree(F(20), F(10), 0));
  EXPECT_FALSE(track.IsRangeFree(F(20), F(10) + 1, 0));
  EXPECT_TRUE(track.IsRangeFree(F(12), F(5), 2));  // the ignored clip
  EXPECT_FALSE(track.IsRangeFree(F(20), 0, 0));
  EXPECT_EQ(track.ClipsFrom(F(10), true), (std::vector<uint64_t>{2, 3}));   // excludes the clip ending at 10
  EXPECT_EQ(track.ClipsFrom(F(10), false), (std::vector<uint64_t>{1, 2}));  // includes the clip starting at 10
  std::vector<int64_t> edges;
  track.CollectEdges(edges);
  EXPECT_EQ(edges, (std::vector<int64_t>{0, F(10), F(10), F(20), F(30), F(40)}));

  const Track gapAtZero = MakeTrack({{5, 5}});
  EXPECT_EQ(gapAtZero.BoundedGapAt(0), (std::pair<int64_t, int64_t>{0, F(5)}));
}

TEST(TrackLookups, CutAtFindsTheNearestEdgeEarlierOnATie) {
  const Track track = MakeTrack({{0, 10}, {10, 10}, {30, 10}});
  auto cut = track.CutAt(F(10), 0);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->time, F(10));
  EXPECT_EQ(cut->outgoingClipId, 1u);
  EXPECT_EQ(cut->incomingClipId, 2u);
  cut = track.CutAt(F(25), F(5));  // 20 and 30 are both 5 frames away
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->time, F(20));
  EXPECT_EQ(cut->outgoingClipId, 2u);
  EXPECT_EQ(cut->incomingClipId, 0u);
  cut = track.CutAt(F(28), F(5));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->time, F(30));
  EXPECT_EQ(track.CutAt(F(25), F(4)), std::nullopt);
  EXPECT_EQ(track.CutAt(F(25), -3), std::nullopt);
}

TEST(TrackEdits, InsertRefusesOverlapButAcceptsTouchingNeighbours) {
  struct Case {
    const char* name;
    int64_t start, duration;
    bool accepted;
  };
  const Case cases[] = {
      {"touching both neighbours", F(10), F(20), true},
      {"one tick into the previous clip", F(10) - 1, F(5), false},
      {"one tick into the next clip", F(25), F(5) + 1, false},
      {"zero length", F(15), 0, false},
      {"after everything", F(50), F(1), true},
  };
  for (const Case& c : cases) {
    Track track = MakeTrack({{0, 10}, {30, 10}});
    Clip clip;
    clip.id = 9;
    clip.sourceOut = c.duration;
    clip.timelineStart = c.start;
    clip.timelineDuration = c.duration;
    EXPECT_EQ(track.Insert(clip), c.accepted) << c.name;
    EXPECT_EQ(track.ClipCount(), c.accepted ? 3u : 2u) << c.name;
    if (c.accepted) {
      EXPECT_EQ(track.FindClip(9)->timelineStart, c.start) << c.name;
      EXPECT_TRUE(track.CheckInvariants(k25)) << c.name;
    }
  }
}

TEST(TrackEdits, InsertBatchIsAllOrNothing) {
  Track track = MakeTrack({{0, 10}});
  const Track before = track;
  std::vector<Clip> batch(2);
  batch[0].id = 5;
  batch[0].timelineStart = F(20);
  batch[0].timelineDuration = F(10);
  batch[1].id = 6;
  batch[1].timelineStart = F(25);  // overlaps the other new clip
  batch[1].timelineDuration = F(10);
  EXPECT_FALSE(track.InsertBatch(batch));
  EXPECT_EQ(track.DataIdentity(), before.DataIdentity());
  batch[1].timelineStart = F(10);
  EXPECT_TRUE(track.InsertBatch(batch));
  EXPECT_EQ(Ids(track), (std::vector<uint64_t>{1, 6, 5}));
  EXPECT_EQ(track.IndexOf(5), 2);
  EXPECT_TRUE(track.InsertBatch({}));
}

Clip NewClip(uint64_t id, int64_t start, int64_t duration) {
  Clip clip;
  clip.id = id;
  clip.sourceId = 2;
  clip.sourceIn = 0;
  clip.sourceOut = duration;
  clip.timelineStart = start;
  clip.timelineDuration = duration;
  return clip;
}

TEST(TrackEdits, OverwriteInsideAClipLeavesThreePieces) {
  Track track = MakeTrack({{0, 30}});
  track.Overwrite(NewClip(9, F(10), F(5)), 50, k25);
  ASSERT_EQ(Ids(track), (std::vector<uint64_t>{1, 9, 50}));
  const Clip& left = *track.Clips()[0];
  const Clip& right = *track.Clips()[2];
  EXPECT_EQ(left.timelineDuration, F(10));
  EXPECT_EQ(left.sourceIn, F(100));
  EXPECT_EQ(left.sourceOut, F(110));
  EXPECT_EQ(right.timelineStart, F(15));
  EXPECT_EQ(right.timelineDuration, F(15));
  EXPECT_EQ(right.sourceIn, F(115));
  EXPECT_EQ(right.sourceOut, F(130));
  EXPECT_TRUE(track.CheckInvariants(k25));
}

TEST(TrackEdits, OverwriteOverATailOrAWholeClip) {
  Track track = MakeTrack({{0, 10}, {10, 10}, {20, 10}});
  track.Overwrite(NewClip(9, F(5), F(20)), 50, k25);  // tail of 1, all of 2, head of 3
  ASSERT_EQ(Ids(track), (std::vector<uint64_t>{1, 9, 3}));
  EXPECT_EQ(track.FindClip(1)->timelineDuration, F(5));
  const Clip& third = *track.FindClip(3);
  EXPECT_EQ(third.timelineStart, F(25));
  EXPECT_EQ(third.sourceIn, F(305));  // keeps its id, loses its head
  EXPECT_TRUE(track.CheckInvariants(k25));
}

// A half-speed clip from an odd in-point whose source does not fill its last frame (100
// frames less a tick of source last 200 frames). Cutting it, by a split or by an
// overwrite inside it, leaves two clips that keep the clip's own ends and meet on the
// very tick of source where the cut fell, neither sharing nor skipping one.
TEST(TrackEdits, CutsOfAClipShortOfItsLastFrameMeetExactly) {
  const int64_t in = F(1400) + 1;
  const int64_t out = F(1500);
  struct Case {
    const char* name;
    std::function<void(Track&)> cut;
    int64_t rightStart;  // where the clip after the cut begins on the timeline
  } cases[] = {
      {"split at frame 51", [](Track& t) { EXPECT_EQ(t.SplitAt(F(51), 50, k25), 50u); }, F(51)},
      {"overwrite of frames 51 to 60", [](Track& t) { t.Overwrite(NewClip(9, F(51), F(9)), 50, k25); }, F(60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Track track(77, TrackKind::Vuzer, L"T");
    Clip clip;
    clip.id = 1;
    clip.sourceId = 1;
    clip.speed.rate = {1, 2};
    clip.sourceIn = in;
    clip.sourceOut = out;
    clip.timelineDuration = F(200);
    ASSERT_EQ(clip.DurationForSource(k25), F(200));
    ASSERT_TRUE(track.Insert(clip));
    c.cut(track);
    const Clip* left = track.FindClip(1);
    const Clip* right = track.FindClip(50);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->sourceIn, in);
    EXPECT_EQ(left->sourceOut, in + F(51) / 2);
    EXPECT_EQ(left->timelineDuration, F(51));
    EXPECT_EQ(right->sourceIn, in + c.rightStart / 2) << "the source the clip showed there";
    EXPECT_EQ(right->sourceOut, out);
    EXPECT_EQ(right->timelineStart, c.rightStart);
    EXPECT_EQ(right->timelineDuration, F(200) - c.rightStart);
    EXPECT_TRUE(track.CheckInvariants(k25));
  }
}

TEST(TrackEdits, SplitMovesTransitionsAfterTheCutToTheNewPiece) {
  Track track = MakeTrack({{0, 20}, {20, 10}});
  ASSERT_TRUE(track.AddTransition(F(20), TransitionType::crossDissolve, F(4), TransitionAlignment::centered, 40));
  EXPECT_EQ(track.SplitAt(0, 60, k25), 0u);      // a clip's start: nothing to split
  EXPECT_EQ(track.SplitAt(F(50), 60, k25), 0u);  // no clip there
  EXPECT_EQ(track.SplitAt(F(8), 60, k25), 60u);
  ASSERT_EQ(Ids(track), (std::vector<uint64_t>{1, 60, 2}));
  EXPECT_EQ(track.FindClip(1)->sourceOut, F(108));
  EXPECT_EQ(track.FindClip(60)->sourceIn, F(108));
  EXPECT_EQ(track.FindClip(60)->timelineDuration, F(12));
  EXPECT_EQ(track.FindTransition(40)->outgoingClipId, 60u);
  EXPECT_TRUE(track.CheckInvariants(k25));
}

TEST(TrackEdits, SplitCarriesFadesAndShiftsTheRightPiecesKeys) {
  Track track = MakeTrack({{0, 20}});
  Clip* clip = track.FindClip(1);
  clip->fadeIn = F(4);
  clip->fadeOut = F(6);
  clip->opacity.SetKey(F(15), 50.0, zk::Interpolation::Linear);
  ASSERT_EQ(track.SplitAt(F(2), 2, k25), 2u);
  const Clip& left = *track.FindClip(1);
  const Clip& right = *track.FindClip(2);
  EXPECT_EQ(left.fadeIn, F(4));
  EXPECT_EQ(left.fadeOut, 0);
  EXPECT_EQ(right.fadeIn, F(4));
  EXPECT_EQ(right.fadeInOffset, F(2));  // the right piece starts inside the fade-in
  EXPECT_EQ(right.fadeOut, F(6));
  EXPECT_EQ(left.opacity.keys[0].time, F(15));
  EXPECT_EQ(right.opacity.keys[0].time, F(13));
  EXPECT_DOUBLE_EQ(right.FadeGain(0), 0.5);
}

TEST(TrackEdits, InsertGapSplitsAndPushesLaterClipsAndCuts) {
  Track track = MakeTrack({{0, 10}, {10, 10}});
  ASSERT_TRUE(track.AddTransition(F(10), TransitionType::crossDissolve, F(2), TransitionAlignment::centered, 40));
  track.InsertGap(F(4), F(3), 50, k25);
  ASSERT_EQ(Ids(track), (std::vector<uint64_t>{1, 50, 2}));
  EXPECT_EQ(track.FindClip(50)->timelineStart, F(7));
  EXPECT_EQ(track.FindClip(2)->timelineStart, F(13));
  EXPECT_EQ(track.FindTransition(40)->cutPoint, F(13));
  EXPECT_EQ(track.FindTransition(40)->outgoingClipId, 50u);
}

TEST(TrackEdits, InsertAndRippleOpensExactlyItsRoom) {
  Track track = MakeTrack({{0, 10}, {10, 10}});
  track.InsertAndRipple(NewClip(9, F(10), F(5)), 50, k25);
  EXPECT_EQ(Ids(track), (std::vector<uint64_t>{1, 9, 2}));
  EXPECT_EQ(track.FindClip(2)->timelineStart, F(15));
  EXPECT_TRUE(track.CheckInvariants(k25));
}

TEST(TrackEdits, RemoveAndRippleClosesTheGap) {
  Track track = MakeTrack({{0, 10}, {10, 5}, {15, 5}});
  ASSERT_TRUE(track.AddTransition(F(15), TransitionType::crossDissolve, F(2), TransitionAlignment::centered, 40));
  EXPECT_TRUE(track.RemoveAndRipple(1));
  EXPECT_EQ(track.FindClip(2)->timelineStart, 0);
  EXPECT_EQ(track.FindClip(3)->timelineStart, F(5));
  EXPECT_EQ(track.FindTransition(40)->cutPoint, F(5));
  EXPECT_FALSE(track.RemoveAndRipple(1));
  EXPECT_FALSE(track.Remove(99));
  EXPECT_TRUE(track.CheckInvariants(k25));
}

TEST(TrackEdits, ShiftAndMove) {
  Track track = MakeTrack({{0, 10}, {10, 10}, {30, 10}});
  track.ShiftClips(F(10), F(5), 3, true);
  EXPECT_EQ(track.FindClip(2)->timelineStart, F(15));
  EXPECT_EQ(track.FindClip(3)->timelineStart, F(30));  // the clip left in place
  track.ShiftClips(F(15), F(1), 0, false);
  EXPECT_EQ(track.FindClip(2)->timelineStart, F(15));
  EXPECT_FALSE(track.MoveTo(1, F(26)));  // overlaps clip 3
  EXPECT_FALSE(track.MoveTo(1, -1));
  EXPECT_FALSE(track.MoveTo(1, F(40)));  // clip 3 moved to [31, 41) above
  EXPECT_TRUE(track.MoveTo(1, F(45)));
  EXPECT_EQ(Ids(track), (std::vector<uint64_t>{2, 3, 1}));
  EXPECT_EQ(track.IndexOf(1), 2);
}

TEST(TrackEdits, TrimsLeaveAtLeastOneFrame) {
  struct Case {
    const char* name;
    TrackKind kind;
    bool head;
    int64_t to;
    bool accepted;
  };
  const Case cases[] = {
      {"head to one frame before the end", TrackKind::Vuzer, true, F(19), true},
      {"head to the end", TrackKind::Vuzer, true, F(20), false},
      {"head on audio to one tick before the end", TrackKind::Audio, true, F(20) - 1, true},
      {"head before 0", TrackKind::Vuzer, true, -1, false},
      {"head into the previous clip", TrackKind::Vuzer, true, F(9), false},
      {"head moved right", TrackKind::Vuzer, true, F(12), true},
      {"tail to one frame after the start", TrackKind::Vuzer, false, F(11), true},
      {"tail to the start", TrackKind::Vuzer, false, F(10), false},
      {"tail into the next clip", TrackKind::Vuzer, false, F(31), false},
      {"tail on audio to one tick", TrackKind::Audio, false, F(10) + 1, true},
  };
  for (const Case& c : cases) {
    Track track = MakeTrack({{0, 10}, {15, 5}, {30, 5}}, c.kind);
    track.MoveTo(2, F(10));
    track.TrimTail(2, F(20), k25);  // clip 2 now covers [10, 20) with a head handle
    const bool ok = c.head ? track.TrimHead(2, c.to, k25) : track.TrimTail(2, c.to, k25);
    EXPECT_EQ(ok, c.accepted) << c.name;
    if (ok) {
      const Clip& clip = *track.FindClip(2);
      EXPECT_EQ(c.head ? clip.timelineStart : clip.timelineStart + clip.timelineDuration, c.to) << c.name;
      EXPECT_TRUE(track.CheckInvariants(k25)) << c.name;
    }
  }
}

TEST(TrackEdits, TrimHeadIntoAFadeKeepsItsSlope) {
  Track track = MakeTrack({{0, 20}});
  track.FindClip(1)->fadeIn = F(8);
  ASSERT_TRUE(track.TrimHead(1, F(2), k25));
  const Clip& clip = *track.FindClip(1);
  EXPECT_EQ(clip.fadeIn, F(8));
  EXPECT_EQ(clip.fadeInOffset, F(2));
  EXPECT_DOUBLE_EQ(clip.FadeGain(0), 0.25);
  ASSERT_TRUE(track.TrimHead(1, F(9), k25));  // past the whole fade
  EXPECT_EQ(track.FindClip(1)->fadeIn, 0);
  EXPECT_EQ(track.FindClip(1)->fadeInOffset, 0);
}

TEST(TrackEdits, RemoveSourceClipsKeepsTitlesAndReanchors) {
  Track track = MakeTrack({{0, 10}, {10, 10}});
  ASSERT_TRUE(track.AddTransition(F(10), TransitionType::crossDissolve, F(2), TransitionAlignment::centered, 40));
  Clip title = NewClip(9, F(20), F(5));
  title.kind = ClipKind::Title;
  title.sourceId = 1;
  ASSERT_TRUE(track.Insert(title));
  track.FindClip(2)->sourceId = 8;
  EXPECT_EQ(track.RemoveSourceClips(1), 1u);
  EXPECT_EQ(Ids(track), (std::vector<uint64_t>{2, 9}));
  EXPECT_TRUE(track.Transitions().empty());
  EXPECT_EQ(track.RemoveSourceClips(123), 0u);
}

TEST(TrackInvariants, RejectsBrokenClips) {
  struct Case {
    const char* name;
    void (*edit)(Clip&);
    InvariantRule broken;
  };
  const Case cases[] = {
      {"duration not whole frames",
       [](Clip& c) {
         c.timelineDuration += 1;
         c.sourceOut += 1;
       },
       InvariantRule::ClipDurationFromSource},
      {"empty source range", [](Clip& c) { c.sourceOut = c.sourceIn; }, InvariantRule::ClipSourceRange},
      {"negative fade", [](Clip& c) { c.fadeOut = -1; }, InvariantRule::ClipFades},
      {"overlapping fades",
       [](Clip& c) {
         c.fadeIn = F(6);
         c.fadeOut = F(6);
       },
       InvariantRule::ClipFades},
      {"zero rate",
       [](Clip& c) {
         c.speed.rate = {0, 1};
       },
       InvariantRule::ClipSpeed},
      {"duration out of step with the rate",
       [](Clip& c) {
         c.speed.rate = {2, 1};
       },
       InvariantRule::ClipDurationFromSource},
      {"a negative start", [](Clip& c) { c.timelineStart = -1; }, InvariantRule::ClipTimelineRange},
  };
  for (const Case& c : cases) {
    Track track = MakeTrack({{0, 10}});
    ASSERT_TRUE(track.CheckInvariants(k25));
    c.edit(*track.FindClip(1));
    EXPECT_FALSE(track.CheckInvariants(k25)) << c.name;
    EXPECT_STREQ(InvariantRuleName(track.BrokenInvariant(k25)), InvariantRuleName(c.broken)) << c.name;
  }
  Track unindexed = MakeTrack({{0, 10}});
  unindexed.EnsureUniqueClipIndex();
  unindexed.Write().clipIndex->clear();
  EXPECT_FALSE(unindexed.CheckInvariants(k25));
  EXPECT_EQ(unindexed.BrokenInvariant(k25), InvariantRule::TrackClipIndex);
  Track overlapping;
  overlapping.AppendClipForProjectIO(NewClip(1, 0, F(10)));
  overlapping.AppendClipForProjectIO(NewClip(2, F(5), F(10)));
  EXPECT_FALSE(overlapping.CheckInvariants(k25));
  EXPECT_EQ(overlapping.BrokenInvariant(k25), InvariantRule::TrackClipsOverlap);
  overlapping.FindClip(2)->timelineStart = F(10);
  EXPECT_TRUE(overlapping.CheckInvariants(k25));
  EXPECT_EQ(overlapping.BrokenInvariant(k25), InvariantRule::None);
  EXPECT_TRUE(Track().CheckInvariants(k25));
}

}  // namespace
}  // namespace mt::project

namespace mt::project {
namespace {

// Which parts of a track an edit detached from a snapshot taken before it, and which of
// the snapshot's clips it copied.
struct TrackParts {
  bool record = false;
  bool clips = false;
  bool index = false;
  bool transitions = false;
  std::vector<uint64_t> copiedClips = {};
  bool operator==(const TrackParts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TrackParts& p) {
  out << "record " << p.record << " clips " << p.clips << " index " << p.index << " transitions " << p.transitions
      << " copied {";
  for (uint64_t id : p.copiedClips) out << ' ' << id;
  return out << " }";
}

TrackParts DetachedFrom(const Track& live, const Track& snapshot) {
  TrackParts p;
  p.record = live.DataIdentity() != snapshot.DataIdentity();
  p.clips = live.Read().clips.get() != snapshot.Read().clips.get();
  p.index = live.Read().clipIndex.get() != snapshot.Read().clipIndex.get();
  p.transitions = live.Read().transitions.get() != snapshot.Read().transitions.get();
  for (const auto& before : snapshot.Clips()) {
    bool shared = false;
    for (const auto& now : live.Clips()) shared = shared || now == before;
    if (!shared) p.copiedClips.push_back(before->id);
  }
  return p;
}

TEST(TrackCopyOnWrite, EachEditDetachesOnlyWhatItChanges) {
  // Clips 1..3 at [0,10) [10,20) [30,40) frames; a transition at the cut at 10.
  Track base = MakeTrack({{0, 10}, {10, 10}, {30, 10}});
  ASSERT_TRUE(base.AddTransition(F(10), TransitionType::crossDissolve, F(2), TransitionAlignment::centered, 40));

  struct Case {
    const char* name;
    void (*edit)(Track&);
    TrackParts expected;
  };
  const Case cases[] = {
      {"const lookups",
       [](Track& t) {
         const Track& c = t;
         c.FindClip(2);
         c.ClipAt(F(15));
         c.FindTransition(40);
         c.TransitionAt(F(10));
         c.CutAt(F(10), 0);
         c.CanAddTransition(F(20), TransitionType::crossDissolve, F(2), TransitionAlignment::centered);
         (void)c.CheckInvariants(k25);
       },
       {}},
      {"lane settings", [](Track& t) { t.Write().muted = true; }, {.record = true}},
      {"mutable FindClip", [](Track& t) { t.FindClip(2); }, {.record = true, .clips = true, .copiedClips = {2}}},
      {"mutable ClipAt", [](Track& t) { t.ClipAt(F(35)); }, {.record = true, .clips = true, .copiedClips = {3}}},
      {"mutable FindTransition", [](Track& t) { t.FindTransition(40); }, {.record = true, .transitions = true}},
      {"AddTransition",
       [](Track& t) { t.AddTransition(F(40), TransitionType::crossDissolve, F(2), TransitionAlignment::endAtCut, 41); },
       {.record = true, .transitions = true}},
      {"RemoveTransition", [](Track& t) { t.RemoveTransition(40); }, {.record = true, .transitions = true}},
      {"Insert", [](Track& t) { t.Insert(NewClip(9, F(20), F(5))); }, {.record = true, .clips = true, .index = true}},
      {"Remove", [](Track& t) { t.Remove(3); }, {.record = true, .clips = true, .index = true, .copiedClips = {3}}},
      {"MoveTo",
       [](Track& t) { t.MoveTo(3, F(50)); },
       {.record = true, .clips = true, .index = true, .copiedClips = {3}}},
      {"TrimTail", [](Track& t) { t.TrimTail(3, F(35), k25); }, {.record = true, .clips = true, .copiedClips = {3}}},
      {"ShiftClips",
       [](Track& t) { t.ShiftClips(F(30), F(5), 0, true); },
       {.record = true, .clips = true, .copiedClips = {3}}},
      {"EnsureUniqueClipIndex", [](Track& t) { t.EnsureUniqueClipIndex(); }, {.record = true, .index = true}},
      {"SplitAt",
       [](Track& t) { t.SplitAt(F(35), 50, k25); },
       {.record = true, .clips = true, .index = true, .transitions = true, .copiedClips = {3}}},
  };
  for (const Case& c : cases) {
    Track live = base;
    const Track snapshot = live;
    c.edit(live);
    EXPECT_EQ(DetachedFrom(live, snapshot), c.expected) << c.name;
    // The snapshot reads as before.
    EXPECT_EQ(Ids(snapshot), (std::vector<uint64_t>{1, 2, 3})) << c.name;
    EXPECT_EQ(snapshot.FindClip(3)->timelineStart, F(30)) << c.name;
    EXPECT_EQ(snapshot.Transitions().size(), 1u) << c.name;
    EXPECT_FALSE(snapshot.Read().muted) << c.name;
  }
}

}  // namespace
}  // namespace mt::project
