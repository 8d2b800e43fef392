#include "project/commands/timeline/SilenceRemoval.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestSequence;
using testing::ExpectCommandLawForEach;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::Spans;
using testing::SpansOf;

constexpr int64_t kSecond = zk::kTicksPerSecond;
constexpr int64_t S(int64_t seconds) {
  return seconds * kSecond;
}

AutoEditRange Silence(int64_t start, int64_t end) {
  return {start, end, AutoEditReason::Silence, L""};
}

TEST(SilenceRemoval, MergeJoinsTouchingRangesAndTheirTexts) {
  std::vector<AutoEditRange> ranges = {{S(5), S(6), AutoEditReason::Repeat, L"so"},
                                       {S(1), S(2), AutoEditReason::Filler, L"um"},
                                       {S(3), S(3), AutoEditReason::Silence, L""},
                                       {S(2), S(3), AutoEditReason::Filler, L"uh"},
                                       {S(2), S(2) + 1, AutoEditReason::Silence, L""}};
  MergeCandidates(ranges);
  const std::vector<AutoEditRange> expected = {{S(1), S(3), AutoEditReason::Filler, L"um, uh"},
                                               {S(5), S(6), AutoEditReason::Repeat, L"so"}};
  EXPECT_EQ(ranges, expected);
  EXPECT_STREQ(AutoEditReasonToken(AutoEditReason::Repeat), "repeat");
  EXPECT_STREQ(AutoEditReasonToken(static_cast<AutoEditReason>(9)), "silence");
}

// At 30 fps. V1: picture 0-10 s linked to A1's sound; A2: another clip 0-10 s that no
// selected clip lies on. V2: a clip linked to a clip on the locked track A3.
struct Fixture {
  Project project;
  uint64_t seq = 0, picture = 0, sound = 0, other = 0, lockedPartner = 0;
  uint64_t v1 = 0, a1 = 0, a2 = 0, a3 = 0;
};
Fixture MakeFixture() {
  Fixture f;
  SequenceBuilder b({30, 1});
  b.Video(L"V1").Clip(0, S(10)).Linked(5);
  f.picture = b.LastClipId();
  f.v1 = b.LastTrackId();
  b.Video(L"V2").Clip(0, S(10)).Linked(6);
  f.lockedPartner = b.LastClipId();
  b.Audio(L"A1").Clip(0, S(10)).Linked(5);
  f.sound = b.LastClipId();
  f.a1 = b.LastTrackId();
  b.Audio(L"A2").Clip(0, S(10));
  f.other = b.LastClipId();
  f.a2 = b.LastTrackId();
  b.Audio(L"A3").Clip(0, S(10)).Linked(6);
  b.TrackSettings().locked = true;
  f.a3 = b.LastTrackId();
  f.seq = AddTestSequence(f.project, b.Build());
  return f;
}

AutoEditSettings Only(bool silence, bool fillers, bool repeats, int64_t softenFrames = 0) {
  AutoEditSettings s;
  s.removeSilence = silence;
  s.removeFillers = fillers;
  s.removeRepeats = repeats;
  s.softenFrames = softenFrames;
  return s;
}

TEST(SilenceRemoval, CommandCutsAndClosesTheGapsOnTheSelectedTracks) {
  using Case = FixtureCommandCase<Fixture>;
  const std::vector<Case> cases = {
      {"two ranges leave three pieces and a sequence 2 s shorter",
       [](const Fixture& f) {
         return UmSilenceRemoval(f.seq, {f.picture}, Only(true, false, false),
                                 {Silence(S(5), S(6)), Silence(S(1), S(2))});
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& after) {
         const Spans pieces{{0, S(1)}, {S(1), S(3)}, {S(4), S(4)}};
         EXPECT_EQ(SpansOf(after, f.seq, f.v1), pieces);
         EXPECT_EQ(SpansOf(after, f.seq, f.a1), pieces) << "the linked sound is cut with it";
         EXPECT_EQ(SpansOf(after, f.seq, f.a2), (Spans{{0, S(10)}})) << "an unselected track does not move";
         EXPECT_TRUE(after.FindSequence(f.seq)->FindTrack(f.v1)->Transitions().empty());
       }},
      {"soften adds a centred dissolve at each cut on video only",
       [](const Fixture& f) {
         return UmSilenceRemoval(f.seq, {f.sound}, Only(true, false, false, 6),
                                 {Silence(S(1), S(2)), Silence(S(5), S(6))});
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& after) {
         const Sequence& s = *after.FindSequence(f.seq);
         const auto& video = s.FindTrack(f.v1)->Transitions();
         ASSERT_EQ(video.size(), 2u);
         EXPECT_EQ(video[0].cutPoint, S(1));
         EXPECT_EQ(video[1].cutPoint, S(4));
         for (const Transition& t : video) {
           EXPECT_EQ(t.type, TransitionType::crossDissolve);
           EXPECT_EQ(t.duration, S(6) / 30);
           EXPECT_EQ(t.alignment, TransitionAlignment::centered);
         }
         EXPECT_TRUE(s.FindTrack(f.a1)->Transitions().empty()) << "audio tracks get no dissolve";
       }},
      {"a clip wholly inside a range is removed",
       [](const Fixture& f) {
         return UmSilenceRemoval(f.seq, {f.other}, Only(false, true, false), {Silence(0, S(10))});
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& after) { EXPECT_TRUE(SpansOf(after, f.seq, f.a2).empty()); }},
      {"a partner on a locked track fails the edit",
       [](const Fixture& f) {
         return UmSilenceRemoval(f.seq, {f.lockedPartner}, Only(true, false, false), {Silence(S(1), S(2))});
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, [](const Fixture& f) { return TrackRef(f.a3); }},
      {"ranges that are all empty are nothing to do",
       [](const Fixture& f) {
         return UmSilenceRemoval(f.seq, {f.picture}, Only(true, false, false), {Silence(S(2), S(2))});
       },
       LawOutcome::NothingToDo},
      {"no ranges", [](const Fixture& f) { return UmSilenceRemoval(f.seq, {f.picture}, {}, {}); }, LawOutcome::Fails},
      {"no clips", [](const Fixture& f) { return UmSilenceRemoval(f.seq, {}, {}, {Silence(S(1), S(2))}); },
       LawOutcome::Fails},
  };
  ExpectCommandLawForEach(cases, &MakeFixture);
}

TEST(SilenceRemoval, SoftenKeepsATransitionAlreadyAtTheCut) {
  // V1: two clips meeting at 3 s. V2: a clip to 2 s ending in a dissolve, then a clip
  // from 3 s. Cutting [2 s, 3 s) makes both tracks meet at 2 s: V1 gets a new dissolve,
  // V2 keeps its own.
  SequenceBuilder b({30, 1});
  b.Video(L"V1").Clip(0, S(3));
  const uint64_t a = b.LastClipId();
  const uint64_t v1 = b.LastTrackId();
  b.Clip(S(3), S(7));
  b.Video(L"V2").Clip(0, S(2)).Transition(S(2), S(10) / 30, TransitionAlignment::endAtCut);
  const uint64_t c = b.LastClipId();
  const uint64_t existing = b.LastTransitionId();
  const uint64_t v2 = b.LastTrackId();
  b.Clip(S(3), S(7));
  Project project;
  const uint64_t seq = AddTestSequence(project, b.Build());
  testing::ExpectCommandLaw(
      project,
      [&](const Project&) {
        return UmSilenceRemoval(seq, {a, c}, Only(true, false, false, 6), {Silence(S(2), S(3))});
      },
      LawOutcome::Changes,
      [&](const Project& after) {
        const Sequence& s = *after.FindSequence(seq);
        ASSERT_EQ(s.FindTrack(v1)->Transitions().size(), 1u);
        EXPECT_EQ(s.FindTrack(v1)->Transitions()[0].duration, S(6) / 30);
        const auto& kept = s.FindTrack(v2)->Transitions();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].id, existing);
        EXPECT_EQ(kept[0].duration, S(10) / 30);
        EXPECT_EQ(SpansOf(s, v2), (Spans{{0, S(2)}, {S(2), S(7)}}));
      });
}

TEST(SilenceRemoval, LabelsNameTheRemoval) {
  const Fixture f = MakeFixture();
  struct Case {
    AutoEditSettings settings;
    const wchar_t* label;
  } cases[] = {
      {Only(true, false, false), L"Remove Silence"},        {Only(false, true, false), L"Remove Filler Words"},
      {Only(false, false, true), L"Remove Repeated Words"}, {Only(true, true, false), L"Um/Silence Removal"},
      {Only(false, false, false), L"Um/Silence Removal"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UmSilenceRemoval(f.seq, {f.picture}, c.settings, {Silence(S(1), S(2))})->Label(), c.label);
  }
}

}  // namespace
}  // namespace mt::project::commands
