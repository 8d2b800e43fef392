// Switching de-noising on and off: the Denoise effect each clip works on, profiles
// shared by identity, and a selection that fails whole when one clip cannot take it.

#include "project/commands/clip/ClipDenoise.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "project/effects/MakeEffect.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::F;
using testing::LawOutcome;
using T = EffectType;

// Two profiles with equal contents: only identity tells them apart, as the effect does.
const DenoiseProfilePtr kProfileA =
    std::make_shared<const zk::audio::DenoiseProfile>(zk::audio::DenoiseProfile{48000, {0.1f, 0.2f}});
const DenoiseProfilePtr kProfileB = std::make_shared<const zk::audio::DenoiseProfile>(*kProfileA);

// A1: bare (Gain 4000) at F(0); two (Denoise 4010 bypassed, Denoise 4011) at F(20);
//     on (Denoise 4020 with profile A) at F(40); off (Denoise 4030 bypassed) at F(60)
// V1: picture at F(0).  A2 (locked): locked at F(0).
struct Fixture {
  Project project;
  uint64_t seq = 0, bare = 0, two = 0, on = 0, off = 0, picture = 0, locked = 0;
};

Effect Denoise(uint64_t id, bool enabled, DenoiseProfilePtr profile = nullptr) {
  Effect effect = MakeEffect(T::Denoise, id);
  effect.enabled = enabled;
  effect.denoiseProfile = std::move(profile);
  return effect;
}

Fixture MakeFixture() {
  Fixture f;
  testing::AddTestMedia(f.project, 10, "/media/a.mov");
  testing::SequenceBuilder s;
  s.Audio(L"A1").Clip(F(0), F(10), 0, 10).With([](Clip& c) { c.effects = {MakeEffect(T::Gain, 4000)}; });
  f.bare = s.LastClipId();
  s.Clip(F(20), F(10), 0, 10).With([](Clip& c) { c.effects = {Denoise(4010, false), Denoise(4011, true)}; });
  f.two = s.LastClipId();
  s.Clip(F(40), F(10), 0, 10).With([](Clip& c) { c.effects = {Denoise(4020, true, kProfileA)}; });
  f.on = s.LastClipId();
  s.Clip(F(60), F(10), 0, 10).With([](Clip& c) { c.effects = {Denoise(4030, false)}; });
  f.off = s.LastClipId();
  s.Video(L"V1").Clip(F(0), F(10), 0, 10);
  f.picture = s.LastClipId();
  s.Audio(L"A2").Clip(F(0), F(10), 0, 10);
  f.locked = s.LastClipId();
  s.TrackSettings().locked = true;
  f.seq = testing::AddTestSequence(f.project, s.Build());
  f.project.NoteId(4030);
  return f;
}

const std::vector<Effect>& EffectsOf(const Project& p, const Fixture& f, uint64_t clip) {
  return testing::ClipOf(p, f.seq, clip)->effects;
}

using Case = testing::FixtureCommandCase<Fixture>;

ObjectRef SequenceNamed(const Fixture& f) {
  return SequenceRef(f.seq);
}

TEST(SetClipsDenoise, SwitchesOnOneDenoiseEffectPerClip) {
  const std::vector<Case> cases = {
      {"a clip without one gets a Denoise at the end of its audio effects",
       [](const Fixture& f) { return SetClipsDenoise(f.seq, {f.bare}, true); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const std::vector<Effect>& effects = EffectsOf(p, f, f.bare);
         ASSERT_EQ(effects.size(), 2u);
         EXPECT_EQ(effects[0].id, 4000u);
         EXPECT_EQ(effects[1].type, T::Denoise);
         EXPECT_TRUE(effects[1].enabled);
         EXPECT_GT(effects[1].id, 4030u);
       }},
      {"on again without profiles is nothing to do",
       [](const Fixture& f) {
         return SetClipsDenoise(f.seq, {f.on, f.two}, true);
       },
       LawOutcome::NothingToDo, nullptr, RefusalCode::NothingToDo, SequenceNamed},
      {"on again with the profile it holds is nothing to do",
       [](const Fixture& f) { return SetClipsDenoise(f.seq, {f.on}, true, {kProfileA}); }, LawOutcome::NothingToDo},
      {"an equal profile that is another object replaces only the profile",
       [](const Fixture& f) { return SetClipsDenoise(f.seq, {f.on}, true, {kProfileB}); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const std::vector<Effect>& effects = EffectsOf(p, f, f.on);
         ASSERT_EQ(effects.size(), 1u);
         EXPECT_EQ(effects[0].id, 4020u);
         EXPECT_EQ(effects[0].denoiseProfile, kProfileB);
       }},
      {"of two, the enabled second one takes the profile; the first stays bypassed",
       [](const Fixture& f) {
         return SetClipsDenoise(f.seq, {f.bare, f.two}, true, {kProfileA, kProfileB});
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const std::vector<Effect>& effects = EffectsOf(p, f, f.two);
         ASSERT_EQ(effects.size(), 2u);
         EXPECT_FALSE(effects[0].enabled);
         EXPECT_EQ(effects[0].denoiseProfile, nullptr);
         EXPECT_EQ(effects[1].denoiseProfile, kProfileB);
         EXPECT_EQ(EffectsOf(p, f, f.bare).back().denoiseProfile, kProfileA) << "profile i goes to clip i";
       }},
      {"a bypassed Denoise is enabled rather than joined by a second",
       [](const Fixture& f) { return SetClipsDenoise(f.seq, {f.off}, true); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const std::vector<Effect>& effects = EffectsOf(p, f, f.off);
         ASSERT_EQ(effects.size(), 1u);
         EXPECT_TRUE(effects[0].enabled);
       }},
  };
  testing::ExpectCommandLawForEach(cases, &MakeFixture);
}

TEST(SetClipsDenoise, SwitchesOffWithoutRemoving) {
  const std::vector<Case> cases = {
      {"every enabled Denoise is bypassed, none removed, profiles kept",
       [](const Fixture& f) {
         return SetClipsDenoise(f.seq, {f.two, f.on}, false, {kProfileB, kProfileB});
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         ASSERT_EQ(EffectsOf(p, f, f.two).size(), 2u);
         EXPECT_FALSE(EffectsOf(p, f, f.two)[1].enabled);
         EXPECT_FALSE(EffectsOf(p, f, f.on)[0].enabled);
         EXPECT_EQ(EffectsOf(p, f, f.on)[0].denoiseProfile, kProfileA);
       }},
      {"a clip without an enabled Denoise is nothing to do",
       [](const Fixture& f) {
         return SetClipsDenoise(f.seq, {f.bare, f.off}, false);
       },
       LawOutcome::NothingToDo, nullptr, RefusalCode::NothingToDo, SequenceNamed},
  };
  testing::ExpectCommandLawForEach(cases, &MakeFixture);
}

TEST(SetClipsDenoise, OneClipThatCannotTakeItFailsTheWholeSelection) {
  const std::vector<Case> cases = {
      {"a picture clip among audio clips",
       [](const Fixture& f) {
         return SetClipsDenoise(f.seq, {f.bare, f.picture}, true);
       },
       LawOutcome::Fails, nullptr, RefusalCode::EffectRefused, [](const Fixture& f) { return ClipRef(f.picture); }},
      {"a clip on a locked track",
       [](const Fixture& f) {
         return SetClipsDenoise(f.seq, {f.bare, f.locked}, false);
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, [](const Fixture& f) { return ClipRef(f.locked); }},
      {"a clip that is gone",
       [](const Fixture& f) {
         return SetClipsDenoise(f.seq, {f.bare, 999}, true);
       },
       LawOutcome::Fails, nullptr, RefusalCode::ClipMissing, [](const Fixture&) { return ClipRef(999); }},
  };
  testing::ExpectCommandLawForEach(cases, &MakeFixture);
}

TEST(SetClipsDenoise, RefusesEmptySelectionsAndProfilesThatDoNotPairWithTheClips) {
  const Fixture f = MakeFixture();
  struct Row {
    const char* name;
    std::vector<uint64_t> clips;
    std::vector<DenoiseProfilePtr> profiles;
    RefusalCode code;
  };
  const std::vector<Row> rows = {
      {"no clips", {}, {}, RefusalCode::NoClipsGiven},
      {"three clips, two profiles", {f.bare, f.two, f.on}, {kProfileA, kProfileB}, RefusalCode::Refused},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::ExpectRefusal(
        testing::RefusalOfCall(
            f.project, [&](Refusal* why) { return SetClipsDenoise(f.seq, row.clips, true, row.profiles, why); }),
        row.code);
  }
  EXPECT_NE(SetClipsDenoise(f.seq, {f.bare, f.two, f.on}, true, {}), nullptr) << "no profiles at all is accepted";
}

TEST(SetClipsDenoise, LabelsSayWhichWay) {
  EXPECT_EQ(SetClipsDenoise(1, {2}, true)->Label(), L"De-noise");
  EXPECT_EQ(SetClipsDenoise(1, {2}, false)->Label(), L"Bypass De-noise");
}

}  // namespace
}  // namespace mt::project::commands
