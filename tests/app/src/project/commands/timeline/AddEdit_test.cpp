#include "project/commands/timeline/AddEdit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "project/TranscriptClips.h"
#include "project/commands/timeline/GraphicSoundCues.h"
#include "support/BundledSoundFiles.h"
#include "support/CommandLaw.h"
#include "support/GraphicFixtures.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::ClipOf;
using testing::EndOf;
using testing::ExpectCommandLaw;
using testing::F;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::SequenceOf;

constexpr uint64_t kMedia = 10;

// Every clip spans [0, 100) frames. V1 (targeted): v, link group 7, with one effect.
// V2 (not targeted): w, link group 8. V3 (not targeted): h [0, 200) at half speed from an
// odd in-point to the media's end (MakeHalfSpeedAtOddOffset). T1 (not targeted): a
// transcript with words at source frames 10 and 60. A1 (not targeted): a, link group 7.
// A2 (locked): b, link 8.
struct Fixture {
  Project project;
  uint64_t seq = 0;
  uint64_t v1 = 0, v2 = 0, v3 = 0, t1 = 0, a1 = 0, a2 = 0;
  uint64_t v = 0, w = 0, h = 0, t = 0, a = 0, b = 0;
};

TranscriptWord Word(int64_t start, const wchar_t* text) {
  TranscriptWord word;
  word.sourceStart = start;
  word.sourceEnd = start + F(5);
  word.text = text;
  return word;
}

Fixture MakeFixture() {
  Fixture f;
  AddTestMedia(f.project, kMedia, "/media/a.mov");
  SequenceBuilder s;
  s.Video(L"V1").Clip(0, F(100), 0, kMedia).Linked(7).With([](Clip& c) {
    Effect effect;
    effect.id = 1900;
    c.effects.push_back(effect);
  });
  f.v = s.LastClipId();
  f.v1 = s.LastTrackId();
  s.Video(L"V2").Clip(0, F(100), 0, kMedia).Linked(8);
  f.w = s.LastClipId();
  f.v2 = s.LastTrackId();
  s.TrackSettings().targeted = false;
  s.Video(L"V3").Clip(0, F(200), 0, kMedia).With(testing::MakeHalfSpeedAtOddOffset);
  f.h = s.LastClipId();
  f.v3 = s.LastTrackId();
  s.TrackSettings().targeted = false;
  s.Transcript(L"T1").Clip(0, F(100), 0, kMedia).With([](Clip& c) {
    c.MutableExtras().transcript.words = {Word(F(10), L"early"), Word(F(60), L"late")};
    c.MutableExtras().transcript.breakTicks = {F(20), F(50), F(70)};
  });
  f.t = s.LastClipId();
  f.t1 = s.LastTrackId();
  s.TrackSettings().targeted = false;
  s.Audio(L"A1").Clip(0, F(100), 0, kMedia).Linked(7);
  f.a = s.LastClipId();
  f.a1 = s.LastTrackId();
  s.TrackSettings().targeted = false;
  s.Audio(L"A2").Clip(0, F(100), 0, kMedia).Linked(8);
  f.b = s.LastClipId();
  f.a2 = s.LastTrackId();
  s.TrackSettings().locked = true;
  f.seq = AddTestSequence(f.project, s.Build());
  return f;
}

// The clip that starts at the cut on a track, or null.
const Clip* RightPiece(const Project& p, uint64_t seq, uint64_t trackId) {
  const Track* track = SequenceOf(p, seq).FindTrack(trackId);
  const Clip* clip = track ? track->ClipAt(F(50)) : nullptr;
  return clip != nullptr && clip->timelineStart == F(50) ? clip : nullptr;
}

using SplitCase = testing::FixtureCommandCase<Fixture>;

TEST(AddEdit, KeepsTheCommandLaw) {
  const std::vector<SplitCase> cases = {
      {"a time inside a frame cuts at the frame start; a lone right piece is unlinked",
       [](const Fixture& f) { return AddEdit(f.seq, F(50) + F(1) / 2, 0, false, false); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(EndOf(p, f.seq, f.v), F(50));
         const Clip* right = RightPiece(p, f.seq, f.v1);
         ASSERT_NE(right, nullptr);
         EXPECT_NE(right->id, f.v);
         EXPECT_EQ(right->linkGroupId, 0u);
         ASSERT_EQ(right->effects.size(), 1u);
         EXPECT_NE(right->effects[0].id, 1900u) << "the pieces share no effect id";
         EXPECT_EQ(ClipOf(p, f.seq, f.v)->linkGroupId, 7u);
         EXPECT_EQ(EndOf(p, f.seq, f.a), F(100)) << "the partner stays whole without follow links";
       }},
      {"follow links cuts the partner; the right pieces share one new group",
       [](const Fixture& f) { return AddEdit(f.seq, F(50), 0, false, true); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Clip* picture = RightPiece(p, f.seq, f.v1);
         const Clip* sound = RightPiece(p, f.seq, f.a1);
         ASSERT_NE(picture, nullptr);
         ASSERT_NE(sound, nullptr);
         EXPECT_NE(picture->linkGroupId, 0u);
         EXPECT_NE(picture->linkGroupId, 7u);
         EXPECT_EQ(picture->linkGroupId, sound->linkGroupId);
         EXPECT_EQ(ClipOf(p, f.seq, f.v)->linkGroupId, 7u) << "left pieces keep the old group";
         EXPECT_EQ(ClipOf(p, f.seq, f.a)->linkGroupId, 7u) << "left pieces keep the old group";
         for (const Track* track : SequenceOf(p, f.seq).AllTracks()) {
           for (const Track::ClipPtr& clip : track->Clips()) {
             if (clip->id == picture->id || clip->id == sound->id) continue;
             EXPECT_NE(clip->linkGroupId, picture->linkGroupId) << "clip " << clip->id << " shares the new group";
           }
         }
       }},
      {"all tracks cuts every unlocked track", [](const Fixture& f) { return AddEdit(f.seq, F(50), 0, true, false); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_NE(RightPiece(p, f.seq, f.v2), nullptr);
         EXPECT_NE(RightPiece(p, f.seq, f.a1), nullptr);
         EXPECT_EQ(RightPiece(p, f.seq, f.a2), nullptr) << "a locked track is passed over";
         const Clip* later = RightPiece(p, f.seq, f.t1);
         ASSERT_NE(later, nullptr);
         ASSERT_EQ(later->Extras().transcript.words.size(), 1u);
         EXPECT_EQ(later->Extras().transcript.words[0].text, L"late");
         EXPECT_EQ(later->Extras().transcript.breakTicks, (std::vector<int64_t>{F(70)}));
         const Clip* earlier = ClipOf(p, f.seq, f.t);
         ASSERT_EQ(earlier->Extras().transcript.words.size(), 1u);
         EXPECT_EQ(earlier->Extras().transcript.words[0].text, L"early");
         EXPECT_EQ(earlier->Extras().transcript.breakTicks, (std::vector<int64_t>{F(20)}))
             << "a break at the cut is dropped";
       }},
      {"a named track", [](const Fixture& f) { return AddEdit(f.seq, F(50), f.v2, false, false); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_NE(RightPiece(p, f.seq, f.v2), nullptr);
         EXPECT_EQ(RightPiece(p, f.seq, f.v1), nullptr);
       }},
      {"a linked partner on a locked track refuses the whole split",
       [](const Fixture& f) { return AddEdit(f.seq, F(50), f.v2, false, true); }, LawOutcome::Fails, nullptr,
       RefusalCode::LinkedClipLocked, [](const Fixture& f) { return TrackRef(f.a2); }},
      {"a clip starting at the edit time is not cut", [](const Fixture& f) { return AddEdit(f.seq, 0, 0, true, true); },
       LawOutcome::Fails, nullptr, RefusalCode::NoClipAtTime, [](const Fixture& f) { return SequenceRef(f.seq); }},
      {"named clips cut only those clips",
       [](const Fixture& f) {
         return AddEditOnClips(f.seq, F(50), {f.w, f.t}, false);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_NE(RightPiece(p, f.seq, f.v2), nullptr);
         EXPECT_NE(RightPiece(p, f.seq, f.t1), nullptr);
         EXPECT_EQ(RightPiece(p, f.seq, f.v1), nullptr);
       }},
      {"a named clip on a locked track refuses the split",
       [](const Fixture& f) {
         return AddEditOnClips(f.seq, F(50), {f.v, f.b}, false);
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, [](const Fixture& f) { return TrackRef(f.a2); }},
      {"a named clip not crossing the time fails",
       [](const Fixture& f) { return AddEditOnClips(f.seq, F(100), {f.v}, false); }, LawOutcome::Fails, nullptr,
       RefusalCode::NoClipAtTime, [](const Fixture& f) { return SequenceRef(f.seq); }},
      // The two sides of a split half-speed clip from an odd in-point share its source to
      // the tick: the left ends exactly where the right begins, and the right keeps the end.
      {"half speed: a split divides the source exactly",
       [](const Fixture& f) { return AddEditOnClips(f.seq, F(51), {f.h}, false); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Track* track = SequenceOf(p, f.seq).FindTrack(f.v3);
         ASSERT_NE(track, nullptr);
         ASSERT_EQ(track->ClipCount(), 2u);
         const Clip& left = *track->Clips()[0];
         const Clip& right = *track->Clips()[1];
         testing::ExpectSource(&left, testing::kOddInPoint, testing::kOddInPoint + F(51) / 2);
         testing::ExpectSource(&right, testing::kOddInPoint + F(51) / 2, testing::kTestMediaEnd);
         EXPECT_EQ(left.timelineDuration, F(51));
         EXPECT_EQ(right.timelineStart, F(51));
         EXPECT_EQ(right.timelineDuration, F(149));
       }},
      {"an empty list of named clips gives no command",
       [](const Fixture& f) { return AddEditOnClips(f.seq, F(50), {}, true); }, LawOutcome::Fails, nullptr},
  };
  testing::ExpectCommandLawForEach(cases, MakeFixture);
}

TEST(AddEdit, ResolvingReportsLockedPartnersWithoutCutting) {
  const Fixture f = MakeFixture();
  const Sequence& sequence = SequenceOf(f.project, f.seq);
  const AddEditTargeting linked = ResolveAddEditTargets(sequence, F(50) + 3, f.v2, false, true);
  EXPECT_EQ(linked.time, F(50));
  EXPECT_TRUE(linked.linkedPartnerLocked);
  ASSERT_EQ(linked.targets.size(), 2u);
  EXPECT_EQ(linked.targets[0].clipId, f.w);
  EXPECT_EQ(linked.targets[1].clipId, f.b);
  EXPECT_EQ(linked.targets[1].linkGroupId, 8u);

  const AddEditTargeting named = ResolveAddEditOnClips(sequence, F(50), {f.b, f.b, 4242}, false);
  EXPECT_TRUE(named.namedClipLocked);
  EXPECT_EQ(named.targets.size(), 1u) << "a clip is listed once; missing ids are skipped";
  EXPECT_EQ(AddEdit(f.seq, 0, 0, false, false)->Label(), L"Split");
  EXPECT_EQ(AddEditOnClips(f.seq, 0, {f.v}, false)->Label(), L"Split");
  Refusal why;
  EXPECT_EQ(AddEditOnClips(f.seq, F(50), {}, true, &why), nullptr);
  EXPECT_EQ(why.code, RefusalCode::NoClipsGiven);
}

// The halves may come in either order; the lists come from the first clip.
TEST(PartitionTranscriptAcrossSplit, DividesBySourceTimeInEitherOrder) {
  Clip whole;
  whole.kind = ClipKind::Transcript;
  whole.MutableExtras().transcript.words = {Word(F(9), L"before"), Word(F(10), L"at"), Word(F(11), L"after")};
  whole.MutableExtras().transcript.breakTicks = {F(5), F(10), F(15)};
  TranscriptCueStyleOverride early;
  early.sourceStart = F(9);
  TranscriptCueStyleOverride atCut;
  atCut.sourceStart = F(10);
  whole.MutableExtras().transcript.cueStyleOverrides = {early, atCut};

  for (bool laterFirst : {false, true}) {
    SCOPED_TRACE(laterFirst ? "later half first" : "earlier half first");
    Clip left = whole;
    left.sourceIn = 0;
    Clip right = whole;
    right.sourceIn = F(10);
    if (laterFirst) {
      PartitionTranscriptAcrossSplit(right, left);
    } else {
      PartitionTranscriptAcrossSplit(left, right);
    }
    ASSERT_EQ(left.Extras().transcript.words.size(), 1u);
    EXPECT_EQ(left.Extras().transcript.words[0].text, L"before");
    ASSERT_EQ(right.Extras().transcript.words.size(), 2u);
    EXPECT_EQ(right.Extras().transcript.words[0].text, L"at");
    EXPECT_EQ(left.Extras().transcript.breakTicks, (std::vector<int64_t>{F(5)}));
    EXPECT_EQ(right.Extras().transcript.breakTicks, (std::vector<int64_t>{F(15)}));
    ASSERT_EQ(left.Extras().transcript.cueStyleOverrides.size(), 1u);
    ASSERT_EQ(right.Extras().transcript.cueStyleOverrides.size(), 1u);
    EXPECT_EQ(right.Extras().transcript.cueStyleOverrides[0].sourceStart, F(10));
  }

  Clip picture;
  Clip other = whole;
  PartitionTranscriptAcrossSplit(picture, other);
  EXPECT_EQ(other.Extras().transcript, whole.Extras().transcript) << "only two transcript clips are divided";
}

// A graphic whose sound cue (a clip it hosts) is linked to it: the graphic is cut, the
// cue is laid out again from the captured layout instead of being cut in two, even when
// its own track is cut too. A cue on a locked track refuses the whole split (follow links
// is off, so the refusal comes from the cue, not from a locked partner).
TEST(AddEdit, LinkedSoundCuesOfAGraphicAreNotCut) {
  zk::test::BundledSoundFiles::Shared().Install("whoosh-air");
  for (bool cueLocked : {false, true}) {
    SCOPED_TRACE(cueLocked ? "cue on a locked track" : "cue on an unlocked track");
    Project project;
    GraphicDefinition definition = support::ValidGraphicDefinition(50);
    definition.defaultDuration = F(100);
    GraphicSoundCue whoosh;
    whoosh.id = "in";
    whoosh.name = L"In";
    whoosh.soundId = "whoosh-air";
    whoosh.eventTime = F(40);  // the whoosh lasts 0.7 s: it crosses the cut at F(50)
    definition.sounds = {whoosh};
    ASSERT_NE(project.AddGraphicDefinition(definition), nullptr);
    SequenceBuilder s;
    s.Video(L"V1").Clip(0, F(100), 0, kMedia).Linked(9).With([](Clip& c) {
      c.kind = ClipKind::Graphic;
      c.sourceId = 0;
      c.MutableExtras().graphic.definitionId = 50;
    });
    const uint64_t graphic = s.LastClipId();
    const uint64_t v1 = s.LastTrackId();
    s.Audio(L"A1");
    const uint64_t a1 = s.LastTrackId();
    s.TrackSettings().targeted = true;
    const uint64_t seq = AddTestSequence(project, s.Build());
    {
      Sequence& sequence = *project.FindSequence(seq);
      ASSERT_EQ(PlaceGraphicSoundCues(project, sequence, *sequence.FindClip(graphic), SoundMediaAccess::AddMissing),
                CuePlacement::Placed);
      sequence.FindTrack(a1)->Write().locked = cueLocked;
    }
    const Track& cues = *SequenceOf(project, seq).FindTrack(a1);
    ASSERT_EQ(cues.ClipCount(), 1u);
    const Clip laid = *cues.Clips().front();
    ASSERT_LT(laid.timelineStart, F(50));
    ASSERT_GT(ClipTimelineEnd(laid), F(50));
    ExpectCommandLaw(
        project, [&](const Project&) { return AddEdit(seq, F(50), 0, true, false); },
        cueLocked ? LawOutcome::Fails : LawOutcome::Changes,
        [&](const Project& p) {
          EXPECT_EQ(EndOf(p, seq, graphic), F(50));
          const Clip* right = SequenceOf(p, seq).FindTrack(v1)->ClipAt(F(50));
          ASSERT_NE(right, nullptr);
          EXPECT_NE(right->id, graphic);
          EXPECT_EQ(right->linkGroupId, 0u) << "the cue is not cut, so the right piece is alone";
          const Track& after = *SequenceOf(p, seq).FindTrack(a1);
          ASSERT_EQ(after.ClipCount(), 1u) << "the cue is not cut in two";
          const Clip& cue = *after.Clips().front();
          EXPECT_EQ(cue.Extras().graphicHostId, graphic);
          EXPECT_EQ(cue.timelineStart, laid.timelineStart);
          EXPECT_EQ(ClipTimelineEnd(cue), F(50)) << "the cue ends with its graphic, not at a cut of its own";
          EXPECT_EQ(cue.fadeOut, kCueCutFadeOut);
          EXPECT_EQ(cue.linkGroupId, 9u);
        });
  }
}

// Edit times an automation request may carry unchecked: no clip crosses them, so both
// commands fail without wrapping a tick while finding the frame start.
TEST(AddEdit, ExtremeTimesCutNothing) {
  const Fixture f = MakeFixture();
  for (int64_t time : {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min() + 1,
                       std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max() - 1}) {
    SCOPED_TRACE(time);
    EXPECT_TRUE(ResolveAddEditTargets(SequenceOf(f.project, f.seq), time, 0, true, true).targets.empty());
    ExpectCommandLaw(
        f.project, [&](const Project&) { return AddEdit(f.seq, time, 0, true, true); }, LawOutcome::Fails);
    ExpectCommandLaw(
        f.project,
        [&](const Project&) {
          return AddEditOnClips(f.seq, time, {f.v, f.a}, true);
        },
        LawOutcome::Fails);
  }
}

}  // namespace
}  // namespace mt::project::commands
