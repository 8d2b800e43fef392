#include "project/commands/timeline/BeatEdits.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::ExpectCommandLawForEach;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::SpansOf;

constexpr int64_t kSecond = zk::kTicksPerSecond;
constexpr int64_t S(double seconds) {
  return static_cast<int64_t>(seconds * 10) * kSecond / 10;
}

// At 10 fps. V1: a clip [0.5 s, 3 s) linked to A1's clip, and a clip [4 s, 5 s) linked
// to a clip on the locked track A3. A2: music [0, 10 s) of media 20, showing beats at
// 1 s and 2 s (and 4.5 s inside the locked unit).
struct CutFixture {
  Project project;
  uint64_t seq = 0, picture = 0, sound = 0, lockedPicture = 0, music = 0, lockedTrack = 0;
};
CutFixture MakeCutFixture() {
  CutFixture f;
  AddTestMedia(f.project, 20, "/media/music.wav");
  f.project.FindMedia(20)->beats = {.ticks = {S(1), S(2), S(4.5)}, .present = true};
  SequenceBuilder b({10, 1});
  b.Video(L"V1").Clip(S(0.5), S(2.5)).Linked(5);
  f.picture = b.LastClipId();
  b.Clip(S(4), S(1)).Linked(6);
  f.lockedPicture = b.LastClipId();
  b.Audio(L"A1").Clip(S(0.5), S(2.5)).Linked(5);
  f.sound = b.LastClipId();
  b.Audio(L"A2").Clip(0, S(10), 0, 20).With([](Clip& c) { c.MutableExtras().showBeats = true; });
  f.music = b.LastClipId();
  b.Audio(L"A3").Clip(S(4), S(1)).Linked(6);
  b.TrackSettings().locked = true;
  f.lockedTrack = b.LastTrackId();
  f.seq = AddTestSequence(f.project, b.Build());
  return f;
}

TEST(BeatEdits, CutPlanCountsAndStatuses) {
  CutFixture f = MakeCutFixture();
  const Sequence& s = *f.project.FindSequence(f.seq);
  const BeatEditPlan plan = PlanCutOnBeats(s, f.project, {f.picture});
  EXPECT_EQ(plan.status, BeatEditStatus::Ready);
  EXPECT_EQ(plan.beats, (std::vector<int64_t>{S(1), S(2), S(4.5)}));
  EXPECT_EQ(plan.targetClipIds, (std::vector<uint64_t>{f.picture, f.sound}));
  EXPECT_EQ(plan.cutCount, 4) << "two beats inside each clip of the pair";
  EXPECT_EQ(plan.clipsAffected, 2u);

  const BeatEditPlan locked = PlanCutOnBeats(s, f.project, {f.lockedPicture});
  EXPECT_EQ(locked.status, BeatEditStatus::Locked);
  EXPECT_EQ(locked.lockedClips, 2u);
  EXPECT_STREQ(BeatEditStatusToken(locked.status), "locked");

  EXPECT_EQ(PlanCutOnBeats(s, f.project, {}).status, BeatEditStatus::NoSelection);
  EXPECT_EQ(PlanCutOnBeats(s, f.project, {424242}).status, BeatEditStatus::NoSelection);

  // The music may cut itself: its own beats are used.
  EXPECT_EQ(PlanCutOnBeats(s, f.project, {f.music}).cutCount, 3);

  Project noBeats = f.project;
  noBeats.FindSequence(f.seq)->FindClip(f.music)->MutableExtras().showBeats = false;
  const BeatEditPlan none = PlanCutOnBeats(*noBeats.FindSequence(f.seq), noBeats, {f.picture});
  EXPECT_EQ(none.status, BeatEditStatus::NoBeatSource);
  EXPECT_STREQ(BeatEditStatusToken(none.status), "no_beat_source");

  Project unanalysed = f.project;
  unanalysed.FindMedia(20)->beats = {};
  EXPECT_EQ(PlanCutOnBeats(*unanalysed.FindSequence(f.seq), unanalysed, {f.picture}).status, BeatEditStatus::Analyzing);
}

TEST(BeatEdits, CutOnBeatsCommand) {
  using Case = FixtureCommandCase<CutFixture>;
  const std::vector<Case> cases = {
      {"three pieces of each clip of the pair, right pieces linked per beat",
       [](const CutFixture& f) { return CutOnBeats(f.seq, {f.picture}); }, LawOutcome::Changes,
       [](const CutFixture& f, const Project& after) {
         const Sequence& s = *after.FindSequence(f.seq);
         const testing::Spans pieces{{S(0.5), S(0.5)}, {S(1), S(1)}, {S(2), S(1)}, {S(4), S(1)}};
         EXPECT_EQ(SpansOf(s, s.FindTrackOfClip(f.picture)->Id()), pieces);
         const Track& v1 = *s.FindTrackOfClip(f.picture);
         const Track& a1 = *s.FindTrackOfClip(f.sound);
         for (int64_t beat : {S(1), S(2)}) {
           const uint64_t group = v1.ClipAt(beat)->linkGroupId;
           EXPECT_NE(group, 0u);
           EXPECT_NE(group, 5u);
           EXPECT_EQ(a1.ClipAt(beat)->linkGroupId, group) << "the pair's right pieces share one new group";
         }
         EXPECT_NE(v1.ClipAt(S(1))->linkGroupId, v1.ClipAt(S(2))->linkGroupId);
       }},
      {"a lone clip's right piece is unlinked", [](const CutFixture& f) { return CutOnBeats(f.seq, {f.music}); },
       LawOutcome::Changes,
       [](const CutFixture& f, const Project& after) {
         const Sequence& s = *after.FindSequence(f.seq);
         EXPECT_EQ(SpansOf(s, s.FindTrackOfClip(f.music)->Id()).size(), 4u);
       }},
      {"a locked unit is refused", [](const CutFixture& f) { return CutOnBeats(f.seq, {f.lockedPicture}); },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked},
      {"no clips given", [](const CutFixture& f) { return CutOnBeats(f.seq, {}); }, LawOutcome::Fails},
  };
  ExpectCommandLawForEach(cases, &MakeCutFixture);
}

// At 10 fps. V1: three one-second clips at 0.2 s, 3 s and 7 s. A1: music with beats
// every 0.5 s from 0 to 2.5 s.
struct DistributeFixture {
  Project project;
  uint64_t seq = 0, a = 0, b = 0, c = 0, music = 0;
};
DistributeFixture MakeDistributeFixture() {
  DistributeFixture f;
  AddTestMedia(f.project, 20, "/media/music.wav");
  f.project.FindMedia(20)->beats = {.ticks = {0, S(0.5), S(1), S(1.5), S(2), S(2.5)}, .present = true};
  SequenceBuilder b({10, 1});
  b.Video(L"V1").Clip(S(0.2), S(1));
  f.a = b.LastClipId();
  b.Clip(S(3), S(1));
  f.b = b.LastClipId();
  b.Clip(S(7), S(1));
  f.c = b.LastClipId();
  b.Audio(L"A1").Clip(0, S(10), 0, 20).With([](Clip& c) { c.MutableExtras().showBeats = true; });
  f.music = b.LastClipId();
  f.seq = AddTestSequence(f.project, b.Build());
  return f;
}

TEST(BeatEdits, DistributePlacesEachUnitOnTheNextBeatItFits) {
  const DistributeFixture f = MakeDistributeFixture();
  const BeatEditPlan plan = PlanDistributeToBeats(*f.project.FindSequence(f.seq), f.project, {f.a, f.b, f.c});
  EXPECT_EQ(plan.status, BeatEditStatus::Ready);
  const std::vector<BeatMove> moves{{f.a, plan.moves[0].trackId, S(0.2), S(0.5)},
                                    {f.b, plan.moves[0].trackId, S(3), S(1.5)},
                                    {f.c, plan.moves[0].trackId, S(7), S(2.5)}};
  EXPECT_EQ(plan.moves, moves) << "1.0 s would overlap the first clip";
  EXPECT_EQ(plan.clipsAffected, 3u);
  EXPECT_EQ(plan.unplacedClips, 0u);

  // The music distributes itself: it supplies no beats to its own move.
  EXPECT_EQ(PlanDistributeToBeats(*f.project.FindSequence(f.seq), f.project, {f.music}).status,
            BeatEditStatus::NoBeatSource);
}

TEST(BeatEdits, DistributeToBeatsCommand) {
  using Case = FixtureCommandCase<DistributeFixture>;
  const std::vector<Case> cases = {
      {"three clips onto half-second beats",
       [](const DistributeFixture& f) {
         return DistributeToBeats(f.seq, {f.c, f.a, f.b});
       },
       LawOutcome::Changes,
       [](const DistributeFixture& f, const Project& after) {
         const Sequence& s = *after.FindSequence(f.seq);
         EXPECT_EQ(SpansOf(s, s.FindTrackOfClip(f.a)->Id()),
                   (testing::Spans{{S(0.5), S(1)}, {S(1.5), S(1)}, {S(2.5), S(1)}}));
       }},
      {"the music supplies no beats to its own distribution",
       [](const DistributeFixture& f) { return DistributeToBeats(f.seq, {f.music}); }, LawOutcome::Fails},
  };
  ExpectCommandLawForEach(cases, &MakeDistributeFixture);

  // Already on its beat: the clip claims it without a move.
  DistributeFixture f = MakeDistributeFixture();
  f.project.FindSequence(f.seq)->FindTrackOfClip(f.a)->MoveTo(f.a, S(0.5));
  const BeatEditPlan onBeat = PlanDistributeToBeats(*f.project.FindSequence(f.seq), f.project, {f.a});
  EXPECT_EQ(onBeat.status, BeatEditStatus::NothingToDo);
  testing::ExpectCommandLaw(
      f.project, [&](const Project&) { return DistributeToBeats(f.seq, {f.a}); }, LawOutcome::NothingToDo);

  // Beats run out: the later units stay and count as unplaced.
  const BeatEditPlan out = PlanDistributeToBeats(*f.project.FindSequence(f.seq), f.project, {f.c});
  EXPECT_EQ(out.status, BeatEditStatus::NoBeatsInRange);
  testing::ExpectCommandLaw(
      f.project, [&](const Project&) { return DistributeToBeats(f.seq, {f.c}); }, LawOutcome::Fails);
}

}  // namespace
}  // namespace mt::project::commands
