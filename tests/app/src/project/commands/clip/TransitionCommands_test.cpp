#include "project/commands/clip/TransitionCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "project/commands/timeline/GraphicSoundCues.h"
#include "project/graphics/assets/GraphicSounds.h"
#include "support/BundledSoundFiles.h"
#include "support/CommandLaw.h"
#include "support/RefusalTesting.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::ExpectCommandLawForEach;
using testing::F;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::SequenceOf;
using A = TransitionAlignment;
using TT = TransitionType;

constexpr uint64_t kMedia = 10;  // 60 s, 1500 frames
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// V1 a|b|c cut at 100 (a 20-frame Wipe Left) and 200, linked to A1 a'|b'|c' (a 20-frame
// Linear Fade at 100). V2 d|e at 100..300 with no source beyond the cut at 200. V3 p|q|r
// with 5 frames of handle at both cuts (a 10-frame Dissolve at 200). V4 two titles, T1
// two transcript clips, both meeting at 100. Only V1 and V2 are targeted.
struct Fixture {
  Project project;
  uint64_t seq = 0, v1 = 0, v2 = 0, v3 = 0, v4 = 0, t1 = 0, a1 = 0;
  uint64_t wipe = 0, fade = 0, dissolve = 0;
};

Fixture MakeFixture() {
  Fixture f;
  AddTestMedia(f.project, kMedia, "/media/a.mov");
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(100), F(100), kMedia).Linked(1).Clip(F(100), F(100), F(300), kMedia).Linked(2);
  b.Clip(F(200), F(100), F(500), kMedia).Linked(3).Transition(F(100), F(20), A::centered, TT::wipeLeft);
  f.v1 = b.LastTrackId();
  f.wipe = b.LastTransitionId();
  b.Video(L"V2").Clip(F(100), F(100), F(1400), kMedia).Clip(F(200), F(100), 0, kMedia);
  f.v2 = b.LastTrackId();
  b.Video(L"V3").Clip(0, F(100), F(1395), kMedia).Clip(F(100), F(100), F(500), kMedia);
  b.Clip(F(200), F(100), F(5), kMedia).Transition(F(200), F(10));
  b.TrackSettings().targeted = false;
  f.v3 = b.LastTrackId();
  f.dissolve = b.LastTransitionId();
  b.Video(L"V4").Clip(0, F(100)).With([](Clip& c) { c.kind = ClipKind::Title; });
  b.Clip(F(100), F(100)).With([](Clip& c) { c.kind = ClipKind::Title; });
  b.TrackSettings().targeted = false;
  f.v4 = b.LastTrackId();
  b.Transcript(L"T1").Clip(0, F(100), 0, kMedia).Clip(F(100), F(100), F(100), kMedia);
  b.TrackSettings().targeted = false;
  f.t1 = b.LastTrackId();
  b.Audio(L"A1").Clip(0, F(100), F(100), kMedia).Linked(1).Clip(F(100), F(100), F(300), kMedia).Linked(2);
  b.Clip(F(200), F(100), F(500), kMedia).Linked(3).Transition(F(100), F(20), A::centered, TT::constantGain);
  b.TrackSettings().targeted = false;
  f.a1 = b.LastTrackId();
  f.fade = b.LastTransitionId();
  f.seq = AddTestSequence(f.project, b.Build());
  return f;
}

Fixture MakeSoundLockedFixture() {
  Fixture f = MakeFixture();
  f.project.FindSequence(f.seq)->FindTrack(f.a1)->Write().locked = true;
  return f;
}

const Track& TrackOf(const Project& p, const Fixture& f, uint64_t trackId) {
  return *SequenceOf(p, f.seq).FindTrack(trackId);
}

const Transition* At(const Project& p, const Fixture& f, uint64_t trackId, int64_t cut) {
  for (const Transition& t : TrackOf(p, f, trackId).Transitions()) {
    if (t.cutPoint == cut) return &t;
  }
  return nullptr;
}

const Transition& Get(const Project& p, const Fixture& f, uint64_t trackId, uint64_t id) {
  const Transition* t = TrackOf(p, f, trackId).FindTransition(id);
  if (t == nullptr) {
    ADD_FAILURE() << "transition " << id << " is missing";
    static const Transition none;
    return none;
  }
  return *t;
}

using Case = FixtureCommandCase<Fixture>;

TEST(AddTransition, PlacesOnTargetedTracksWithTheLinkedCrossfade) {
  const std::vector<Case> cases = {
      {"a Dissolve at a linked cut brings Equal Power on the sound, one second for duration 0",
       [](const Fixture& f) { return AddTransition(f.seq, f.v1, F(200) + 7, TT::crossDissolve, 0, A::endAtCut); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Transition* picture = At(p, f, f.v1, F(200));
         const Transition* sound = At(p, f, f.a1, F(200));
         ASSERT_NE(picture, nullptr);
         ASSERT_NE(sound, nullptr);
         EXPECT_EQ(picture->duration, zk::kTicksPerSecond);
         EXPECT_EQ(sound->type, TT::constantPower);
         EXPECT_EQ(sound->duration, picture->duration);
         EXPECT_EQ(sound->alignment, A::endAtCut);
         EXPECT_EQ(At(p, f, f.v2, F(200)), nullptr) << "only the named track";
       }},
      {"track 0: every targeted track, each with an id of its own",
       [](const Fixture& f) { return AddTransition(f.seq, 0, F(200), TT::crossDissolve, F(10), A::centered); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Transition* one = At(p, f, f.v1, F(200));
         const Transition* two = At(p, f, f.v2, F(200));
         ASSERT_NE(one, nullptr);
         ASSERT_NE(two, nullptr);
         EXPECT_NE(one->id, two->id);
         EXPECT_NE(At(p, f, f.a1, F(200)), nullptr);
       }},
      {"a frozen phase alone freezes there",
       [](const Fixture& f) {
         return AddTransition(f.seq, f.v1, F(200), TT::crossDissolve, F(10), A::centered, {}, {}, std::nullopt, 0.25);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Transition* t = At(p, f, f.v1, F(200));
         ASSERT_NE(t, nullptr);
         EXPECT_TRUE(t->freeze);
         EXPECT_EQ(t->freezePhase, 0.25);
         EXPECT_FALSE(At(p, f, f.a1, F(200))->freeze);
       }},
      {"freeze false with a phase remembers the phase unfrozen",
       [](const Fixture& f) {
         return AddTransition(f.seq, f.v1, F(200), TT::crossDissolve, F(10), A::centered, {}, {}, false, 0.25);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Transition* t = At(p, f, f.v1, F(200));
         ASSERT_NE(t, nullptr);
         EXPECT_FALSE(t->freeze);
         EXPECT_EQ(t->freezePhase, 0.25);
       }},
      {"a frozen phase that files could not hold",
       [](const Fixture& f) {
         return AddTransition(f.seq, f.v1, F(200), TT::crossDissolve, F(10), A::centered, {}, {}, true, kNaN);
       },
       LawOutcome::Fails, nullptr, RefusalCode::InvalidValue, [](const Fixture& f) { return TrackRef(f.v1); }},
      {"a sound that names no built-in sound fails although the transition fits",
       [](const Fixture& f) {
         return AddTransition(f.seq, f.v1, F(200), TT::crossDissolve, F(10), A::centered, {}, "no-such-sound");
       },
       LawOutcome::Fails},
      {"a transcript track passes the fit but refuses the transition",
       [](const Fixture& f) { return AddTransition(f.seq, f.t1, F(100), TT::crossDissolve, F(10), A::centered); },
       LawOutcome::Fails},
      {"an occupied cut",
       [](const Fixture& f) { return AddTransition(f.seq, f.v1, F(100), TT::dipToBlack, F(10), A::centered); },
       LawOutcome::Fails, nullptr, RefusalCode::TransitionDoesNotFit, [](const Fixture& f) { return TrackRef(f.v1); }},
  };
  ExpectCommandLawForEach(cases, &MakeFixture);
}

TEST(AddTransition, ALockedLinkedSoundTrackAddsNothingAtAll) {
  const std::vector<Case> cases = {
      {"the picture fits, the sound track is locked",
       [](const Fixture& f) { return AddTransition(f.seq, 0, F(200), TT::crossDissolve, F(10), A::centered); },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked},
  };
  ExpectCommandLawForEach(cases, &MakeSoundLockedFixture);
}

TEST(AddTransition, LabelsNameTheType) {
  EXPECT_EQ(AddTransition(1, 0, 0, TT::wipeRight, 0, A::centered)->Label(), L"Add Wipe Right");
  EXPECT_EQ(SetTransitionType(1, 2, 3, TT::cardFlip)->Label(), L"Set Transition Type: Card Flip");
  EXPECT_EQ(SetTransitionFreeze(1, 2, 3, false)->Label(), L"Unfreeze Transition");
  EXPECT_EQ(SetTransitionParameter(1, 2, 3, L"Gradient/Stop 1/Red", 1)->Label(), L"Set Gradient Red");
}

TEST(TransitionTiming, DurationAlignmentAndType) {
  const std::vector<Case> cases = {
      {"the current duration is nothing to do",
       [](const Fixture& f) { return SetTransitionDuration(f.seq, f.v1, f.wipe, F(20) + 5); }, LawOutcome::NothingToDo},
      {"shorter than one frame fails",
       [](const Fixture& f) { return SetTransitionDuration(f.seq, f.v1, f.wipe, F(1) - 1); }, LawOutcome::Fails},
      {"a duration that holds frames is set, snapped to the frame",
       [](const Fixture& f) { return SetTransitionDuration(f.seq, f.v3, f.dissolve, F(30) + 9); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_EQ(Get(p, f, f.v3, f.dissolve).duration, F(30)); }},
      {"longer than twice the clips fails",
       [](const Fixture& f) { return SetTransitionDuration(f.seq, f.v3, f.dissolve, F(201)); }, LawOutcome::Fails,
       nullptr, RefusalCode::TransitionDoesNotFit, [](const Fixture& f) { return TrackRef(f.v3); }},
      {"a centred 150 frames: 75 on each side",
       [](const Fixture& f) { return SetTransitionDuration(f.seq, f.v1, f.wipe, F(150)); }, LawOutcome::Changes},
      {"a crossfade starting at its cut",
       [](const Fixture& f) { return SetTransitionAlignment(f.seq, f.a1, f.fade, A::startAtCut); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_EQ(Get(p, f, f.a1, f.fade).alignment, A::startAtCut); }},
      {"the same alignment is nothing to do",
       [](const Fixture& f) { return SetTransitionAlignment(f.seq, f.v1, f.wipe, A::centered); },
       LawOutcome::NothingToDo},
      {"Equal Power does not go on a video track",
       [](const Fixture& f) { return SetTransitionType(f.seq, f.v1, f.wipe, TT::constantPower); }, LawOutcome::Fails},
      {"to Wipe Right: the parameters follow the new list, values kept",
       [](const Fixture& f) { return SetTransitionType(f.seq, f.v1, f.wipe, TT::wipeRight); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Transition& t = Get(p, f, f.v1, f.wipe);
         EXPECT_EQ(t.type, TT::wipeRight);
         ASSERT_EQ(t.params.size(), 4u);
         EXPECT_EQ(t.Find(L"Angle")->value.constant, 180.0) << "the stored value is kept";
         EXPECT_EQ(t.Find(L"Angle")->Descriptor().defaultValue, 0.0) << "the description is the new type's";
       }},
      {"a Dissolve to Box Turn takes the Box Turn list",
       [](const Fixture& f) { return SetTransitionType(f.seq, f.v3, f.dissolve, TT::boxTurn); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_EQ(Get(p, f, f.v3, f.dissolve).params.size(), 2u); }},
      {"the same plain type is nothing to do",
       [](const Fixture& f) { return SetTransitionType(f.seq, f.v1, f.wipe, TT::wipeLeft); }, LawOutcome::NothingToDo},
      {"a smart package the catalog lacks fails",
       [](const Fixture& f) { return SetTransitionType(f.seq, f.v1, f.wipe, TT::smartTransition, "noSuchPackage"); },
       LawOutcome::Fails},
      {"a transition that is not on the track", [](const Fixture& f) { return RemoveTransition(f.seq, f.v2, f.wipe); },
       LawOutcome::Fails, nullptr, RefusalCode::TransitionMissing, [](const Fixture& f) { return TrackRef(f.v2); }},
      {"delete", [](const Fixture& f) { return RemoveTransition(f.seq, f.v1, f.wipe); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_TRUE(TrackOf(p, f, f.v1).Transitions().empty()); }},
  };
  ExpectCommandLawForEach(cases, &MakeFixture);
}

TEST(TransitionTiming, StartingAtTheCutNeedsTheIncomingClip) {
  Fixture f = MakeFixture();
  // The 20-frame wipe made 150 frames long, centred: 75 frames on each side fit.
  ProjectCommandPtr longer = SetTransitionDuration(f.seq, f.v1, f.wipe, F(150));
  ASSERT_TRUE(longer->Apply(f.project));
  testing::ExpectCommandLaw(
      f.project, [&](const Project&) { return SetTransitionAlignment(f.seq, f.v1, f.wipe, A::startAtCut); },
      LawOutcome::Fails);
}

TEST(TransitionFreeze, PhasesAndSoundCrossfades) {
  const std::vector<Case> cases = {
      {"a Linear Fade never freezes", [](const Fixture& f) { return SetTransitionFreeze(f.seq, f.a1, f.fade, true); },
       LawOutcome::Fails},
      {"phase 1.5", [](const Fixture& f) { return SetTransitionFreeze(f.seq, f.v1, f.wipe, true, 1.5); },
       LawOutcome::Fails},
      {"phase NaN", [](const Fixture& f) { return SetTransitionFreeze(f.seq, f.v1, f.wipe, true, kNaN); },
       LawOutcome::Fails},
      {"phase 0", [](const Fixture& f) { return SetTransitionFreeze(f.seq, f.v1, f.wipe, true, 0.0); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_TRUE(Get(p, f, f.v1, f.wipe).freeze);
         EXPECT_EQ(Get(p, f, f.v1, f.wipe).freezePhase, 0.0);
       }},
      {"phase 1", [](const Fixture& f) { return SetTransitionFreeze(f.seq, f.v1, f.wipe, true, 1.0); },
       LawOutcome::Changes},
      {"unfreezing an unfrozen transition at its phase",
       [](const Fixture& f) { return SetTransitionFreeze(f.seq, f.v1, f.wipe, false); }, LawOutcome::NothingToDo},
      {"the frozen phase alone leaves the flag",
       [](const Fixture& f) { return SetTransitionFreezePhase(f.seq, f.v1, f.wipe, 0.75); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_FALSE(Get(p, f, f.v1, f.wipe).freeze);
         EXPECT_EQ(Get(p, f, f.v1, f.wipe).freezePhase, 0.75);
       }},
      {"the frozen phase of a crossfade",
       [](const Fixture& f) { return SetTransitionFreezePhase(f.seq, f.a1, f.fade, 0.75); }, LawOutcome::Fails},
  };
  ExpectCommandLawForEach(cases, &MakeFixture);
}

TEST(TransitionParameters, ClampingKeysAndReset) {
  const std::vector<Case> cases = {
      {"above the maximum stores the maximum",
       [](const Fixture& f) { return SetTransitionParameter(f.seq, f.v1, f.wipe, L"Softness", 250); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(Get(p, f, f.v1, f.wipe).Find(L"Softness")->value.constant, 100.0);
       }},
      {"NaN stores the maximum",
       [](const Fixture& f) { return SetTransitionParameter(f.seq, f.v1, f.wipe, L"Angle", kNaN); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(Get(p, f, f.v1, f.wipe).Find(L"Angle")->value.constant, 360.0);
       }},
      {"below the minimum stores the minimum",
       [](const Fixture& f) { return SetTransitionParameter(f.seq, f.v1, f.wipe, L"Border", -3); },
       LawOutcome::NothingToDo},
      {"a name the transition lacks",
       [](const Fixture& f) { return SetTransitionParameter(f.seq, f.v1, f.wipe, L"angle", 3); }, LawOutcome::Fails,
       nullptr, RefusalCode::ParameterMissing, [](const Fixture& f) { return TrackRef(f.v1); }},
      {"reset of default parameters is nothing to do",
       [](const Fixture& f) { return ResetTransitionParameters(f.seq, f.v1, f.wipe); }, LawOutcome::NothingToDo},
  };
  ExpectCommandLawForEach(cases, &MakeFixture);
}

TEST(TransitionParameters, KeyframesStayAndEditsOfOneParameterFold) {
  Fixture f = MakeFixture();
  Transition& wipe = *f.project.FindSequence(f.seq)->FindTrack(f.v1)->FindTransition(f.wipe);
  wipe.Find(L"Softness")->value.SetKey(0, 10, zk::Interpolation::Linear);
  wipe.Find(L"Softness")->value.SetKey(F(10), 20, zk::Interpolation::Linear);
  const zk::Curve keyed = wipe.Find(L"Softness")->value;

  ProjectCommandPtr first = SetTransitionParameter(f.seq, f.v1, f.wipe, L"Softness", 40);
  ProjectCommandPtr second = SetTransitionParameter(f.seq, f.v1, f.wipe, L"Softness", 50);
  ProjectCommandPtr other = SetTransitionParameter(f.seq, f.v1, f.wipe, L"Border", 5);
  ProjectCommandPtr phase = SetTransitionFreezePhase(f.seq, f.v1, f.wipe, 0.2);
  const Project start = f.project;
  ASSERT_TRUE(first->Apply(f.project));
  ASSERT_TRUE(second->Apply(f.project));
  EXPECT_TRUE(first->CoalesceWith(*second));
  EXPECT_FALSE(first->CoalesceWith(*other));
  EXPECT_FALSE(first->CoalesceWith(*phase));
  const zk::Curve& after = Get(f.project, f, f.v1, f.wipe).Find(L"Softness")->value;
  EXPECT_EQ(after.constant, 50.0);
  EXPECT_EQ(after, keyed) << "the keyframes are as they were";
  ASSERT_TRUE(first->Revert(f.project));
  EXPECT_EQ(Get(f.project, f, f.v1, f.wipe), Get(start, f, f.v1, f.wipe)) << "one undo step undoes both";
}

Fixture MakeLeftoverSoundFixture() {
  Fixture f = MakeFixture();
  Transition& wipe = *f.project.FindSequence(f.seq)->FindTrack(f.v1)->FindTransition(f.wipe);
  wipe.soundMediaId = kMedia;  // a media id left behind without a sound id
  return f;
}

TEST(SetTransitionSound, ClearingAndRefusals) {
  const std::vector<Case> cases = {
      {"no sound on a transition without one",
       [](const Fixture& f) { return SetTransitionSound(f.seq, f.v1, f.wipe, ""); }, LawOutcome::NothingToDo},
      {"a sound crossfade takes no sound", [](const Fixture& f) { return SetTransitionSound(f.seq, f.a1, f.fade, ""); },
       LawOutcome::Fails},
      {"an id that names no built-in sound",
       [](const Fixture& f) { return SetTransitionSound(f.seq, f.v1, f.wipe, "no-such-sound"); }, LawOutcome::Fails},
      {"a transition not on the track", [](const Fixture& f) { return SetTransitionSound(f.seq, f.v2, f.wipe, ""); },
       LawOutcome::Fails},
  };
  ExpectCommandLawForEach(cases, &MakeFixture);
  const std::vector<Case> leftover = {
      {"clearing also clears a leftover media id",
       [](const Fixture& f) { return SetTransitionSound(f.seq, f.v1, f.wipe, ""); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_EQ(Get(p, f, f.v1, f.wipe).soundMediaId, 0u); }},
  };
  ExpectCommandLawForEach(leftover, &MakeLeftoverSoundFixture);
}

TEST(MoveTransitionToCut, GivesUpHeldFramesWhereItCan) {
  const std::vector<Case> cases = {
      {"the same cut on the same track",
       [](const Fixture& f) { return MoveTransitionToCut(f.seq, f.v1, f.wipe, 0, F(100) + 3); },
       LawOutcome::NothingToDo},
      {"a negative time", [](const Fixture& f) { return MoveTransitionToCut(f.seq, f.v1, f.wipe, 0, -F(3)); },
       LawOutcome::Fails},
      {"onto a sound track", [](const Fixture& f) { return MoveTransitionToCut(f.seq, f.v1, f.wipe, f.a1, F(200)); },
       LawOutcome::Fails},
      {"to a cut of 10 real frames it arrives 10 frames long",
       [](const Fixture& f) { return MoveTransitionToCut(f.seq, f.v1, f.wipe, f.v3, F(100)); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_TRUE(TrackOf(p, f, f.v1).Transitions().empty());
         const Transition& moved = Get(p, f, f.v3, f.wipe);
         EXPECT_EQ(moved.cutPoint, F(100));
         EXPECT_EQ(moved.duration, F(10));
         EXPECT_EQ(moved.type, TT::wipeLeft);
         EXPECT_EQ(moved.params.size(), 4u);
       }},
      {"to a roomy cut it keeps its 20 frames",
       [](const Fixture& f) { return MoveTransitionToCut(f.seq, f.v1, f.wipe, f.v4, F(100)); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_EQ(Get(p, f, f.v4, f.wipe).duration, F(20)); }},
      {"along its own track", [](const Fixture& f) { return MoveTransitionToCut(f.seq, f.v1, f.wipe, 0, F(200)); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_EQ(Get(p, f, f.v1, f.wipe).cutPoint, F(200)); }},
  };
  ExpectCommandLawForEach(cases, &MakeFixture);
}

// The whoosh is installed, the fine tick is not.
const zk::test::BundledSoundFiles& Sounds() {
  static const bool installed = [] {
    zk::test::BundledSoundFiles::Shared().Install("whoosh-air");
    return true;
  }();
  (void)installed;
  return zk::test::BundledSoundFiles::Shared();
}

// The wipe plays the whoosh through its media item.
Fixture MakeWhooshFixture() {
  Sounds();
  Fixture f = MakeFixture();
  auto command = SetTransitionSound(f.seq, f.v1, f.wipe, "whoosh-air");
  EXPECT_TRUE(command->Apply(f.project));
  return f;
}

uint64_t WhooshMedia(const Project& p) {
  const MediaItem* item = p.FindMediaByPath(zk::test::BundledSoundFiles::PathOf("whoosh-air"));
  return item ? item->id : 0;
}

TEST(SetTransitionSound, FindsOrAddsTheSoundsMediaItem) {
  Sounds();
  const std::vector<Case> fresh = {
      {"a sound on a transition without one: its media item is added",
       [](const Fixture& f) { return SetTransitionSound(f.seq, f.v1, f.wipe, "whoosh-air"); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Transition& wipe = Get(p, f, f.v1, f.wipe);
         EXPECT_EQ(wipe.soundId, "whoosh-air");
         ASSERT_NE(WhooshMedia(p), 0u);
         EXPECT_EQ(wipe.soundMediaId, WhooshMedia(p));
         const MediaItem& item = *p.FindMedia(wipe.soundMediaId);
         EXPECT_EQ(item.bundledSoundId, "whoosh-air");
         EXPECT_EQ(item.audioStreams, 1);
         EXPECT_EQ(item.duration, BundledSoundLength(*FindBundledGraphicSound("whoosh-air")));
       }},
      {"a sound whose file is not installed",
       [](const Fixture& f) { return SetTransitionSound(f.seq, f.v1, f.wipe, "tick-fine"); }, LawOutcome::Fails,
       nullptr, RefusalCode::SoundUnavailable, [](const Fixture& f) { return TrackRef(f.v1); }},
      {"a sound on a sound crossfade",
       [](const Fixture& f) { return SetTransitionSound(f.seq, f.a1, f.fade, "whoosh-air"); }, LawOutcome::Fails},
  };
  ExpectCommandLawForEach(fresh, &MakeFixture);

  const std::vector<Case> playing = {
      {"the sound it has, its media online",
       [](const Fixture& f) { return SetTransitionSound(f.seq, f.v1, f.wipe, "whoosh-air"); }, LawOutcome::NothingToDo},
      {"no sound clears both ids", [](const Fixture& f) { return SetTransitionSound(f.seq, f.v1, f.wipe, ""); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(Get(p, f, f.v1, f.wipe).soundId, "");
         EXPECT_EQ(Get(p, f, f.v1, f.wipe).soundMediaId, 0u);
         EXPECT_NE(WhooshMedia(p), 0u) << "the sound's media item stays in the project";
       }},
  };
  ExpectCommandLawForEach(playing, &MakeWhooshFixture);

  const std::vector<Case> removed = {
      {"the same sound after its media item was removed: a new item",
       [](const Fixture& f) { return SetTransitionSound(f.seq, f.v1, f.wipe, "whoosh-air"); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const uint64_t media = Get(p, f, f.v1, f.wipe).soundMediaId;
         EXPECT_NE(media, Get(f.project, f, f.v1, f.wipe).soundMediaId);
         EXPECT_EQ(media, WhooshMedia(p));
       }},
  };
  ExpectCommandLawForEach<Fixture>(removed, [] {
    Fixture f = MakeWhooshFixture();
    EXPECT_TRUE(f.project.RemoveMedia(WhooshMedia(f.project)));
    return f;
  });

  // Offline, the item at the sound's path is found again: it is the one it has.
  const std::vector<Case> offline = {
      {"the same sound with its media offline",
       [](const Fixture& f) { return SetTransitionSound(f.seq, f.v1, f.wipe, "whoosh-air"); }, LawOutcome::NothingToDo},
  };
  ExpectCommandLawForEach<Fixture>(offline, [] {
    Fixture f = MakeWhooshFixture();
    f.project.FindMedia(WhooshMedia(f.project))->offline = true;
    return f;
  });
}

TEST(AddTransition, PlaysAnInstalledSoundThroughItsMediaItem) {
  Sounds();
  const std::vector<Case> cases = {
      {"an installed sound",
       [](const Fixture& f) {
         return AddTransition(f.seq, f.v1, F(200), TT::crossDissolve, F(10), A::centered, {}, "whoosh-air");
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Transition* t = At(p, f, f.v1, F(200));
         ASSERT_NE(t, nullptr);
         EXPECT_EQ(t->soundId, "whoosh-air");
         EXPECT_EQ(t->soundMediaId, WhooshMedia(p));
         EXPECT_NE(t->soundMediaId, 0u);
       }},
      {"a sound whose file is not installed",
       [](const Fixture& f) {
         return AddTransition(f.seq, f.v1, F(200), TT::crossDissolve, F(10), A::centered, {}, "tick-fine");
       },
       LawOutcome::Fails, nullptr, RefusalCode::SoundUnavailable, [](const Fixture& f) { return TrackRef(f.v1); }},
  };
  ExpectCommandLawForEach(cases, &MakeFixture);
}

}  // namespace
}  // namespace mt::project::commands
