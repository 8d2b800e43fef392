// The effect stack commands: program-unit order, the same effect found on every clip of a
// selection, and the refusals that leave every clip unchanged.

#include "project/commands/clip/EffectStack.h"

#include <gtest/gtest.h>

#include <functional>

#include "project/effects/MakeEffect.h"
#include "support/CommandLaw.h"
#include "support/RefusalTesting.h"
#include "support/TestProject.h"

namespace mt::project {
namespace {

using namespace commands;
using testing::F;
using testing::LawOutcome;

using T = EffectType;

// V1: full (Step Rate 2000, Slow Shutter 2001, blur 2002, Border 2003) at F(0);
//     a (blur 2010, blur 2011, sharpen 2012) at F(20); b (blur 2020, sharpen 2021, blur 2022) at F(40);
//     adjustment clip at F(60); captioned (2 Captions, 2 Music Visualization) at F(80)
// A1: sound (Gain 2040) at F(0).  V2 (locked): locked (blur 2050) at F(0).
struct Fixture {
  Project project;
  uint64_t seq = 0, full = 0, a = 0, b = 0, adjustment = 0, captioned = 0, sound = 0, locked = 0;
};

std::function<void(Clip&)> Effects(std::vector<std::pair<uint64_t, EffectType>> list) {
  return [list](Clip& clip) {
    for (auto [id, type] : list) clip.effects.push_back(MakeEffect(type, id));
  };
}

Fixture MakeFixture() {
  Fixture f;
  testing::AddTestMedia(f.project, 10, "/media/a.mov");
  testing::SequenceBuilder s;
  s.Video(L"V1")
      .Clip(F(0), F(10), 0, 10)
      .With(Effects({{2000, T::StepRate}, {2001, T::SlowShutter}, {2002, T::GaussianBlur}, {2003, T::Border}}));
  f.full = s.LastClipId();
  s.Clip(F(20), F(10), 0, 10).With(Effects({{2010, T::GaussianBlur}, {2011, T::GaussianBlur}, {2012, T::Sharpen}}));
  f.a = s.LastClipId();
  s.Clip(F(40), F(10), 0, 10).With(Effects({{2020, T::GaussianBlur}, {2021, T::Sharpen}, {2022, T::GaussianBlur}}));
  f.b = s.LastClipId();
  s.Clip(F(60), F(10), 0, 10).With([](Clip& c) {
    c.kind = ClipKind::Adjustment;
    c.sourceId = 0;
  });
  f.adjustment = s.LastClipId();
  s.Clip(F(80), F(10), 0, 10)
      .With(Effects(
          {{2030, T::Captions}, {2031, T::Captions}, {2032, T::MusicVisualization}, {2033, T::MusicVisualization}}));
  f.captioned = s.LastClipId();
  s.Audio(L"A1").Clip(F(0), F(10), 0, 10).With(Effects({{2040, T::Gain}}));
  f.sound = s.LastClipId();
  s.Video(L"V2").Clip(F(0), F(10), 0, 10).With(Effects({{2050, T::GaussianBlur}}));
  f.locked = s.LastClipId();
  s.TrackSettings().locked = true;
  f.seq = testing::AddTestSequence(f.project, s.Build());
  f.project.NoteId(2050);
  return f;
}

const Clip& ClipOf(const Project& p, uint64_t seq, uint64_t clip) {
  return *p.FindSequence(seq)->FindClip(clip);
}

std::vector<EffectType> Types(const Clip& clip) {
  std::vector<EffectType> types;
  for (const Effect& e : clip.effects) types.push_back(e.type);
  return types;
}

std::vector<uint64_t> Ids(const Clip& clip) {
  std::vector<uint64_t> ids;
  for (const Effect& e : clip.effects) ids.push_back(e.id);
  return ids;
}

using Factory = std::function<ProjectCommandPtr(const Fixture&)>;
using Check = std::function<void(const Fixture&, const Project&)>;

struct LawCase {
  const char* name;
  Factory make;
  LawOutcome outcome;
  Check check = {};
};

void RunLawCases(std::initializer_list<LawCase> cases) {
  for (const LawCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Fixture f = MakeFixture();
    testing::ExpectCommandLaw(
        f.project, [&](const Project&) { return c.make(f); }, c.outcome,
        [&](const Project& after) {
          if (c.check) c.check(f, after);
        });
  }
}

TEST(EffectStackTest, AddingKeepsProgramUnitOrder) {
  RunLawCases({
      {"a colour effect lands between the blur and Border",
       [](const Fixture& f) {
         return AddEffect(f.seq, {f.full, f.sound}, T::BrightnessContrast);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(
             Types(ClipOf(p, f.seq, f.full)),
             (std::vector<EffectType>{T::StepRate, T::SlowShutter, T::GaussianBlur, T::BrightnessContrast, T::Border}));
         EXPECT_EQ(Types(ClipOf(p, f.seq, f.sound)), (std::vector<EffectType>{T::Gain}));  // the wrong domain
       }},
      {"Frame Hold lands after Step Rate, before Slow Shutter",
       [](const Fixture& f) { return AddEffect(f.seq, {f.full}, T::FrameHold); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_EQ(Types(ClipOf(p, f.seq, f.full))[1], T::FrameHold); }},
      {"Gain on a picture clip fails", [](const Fixture& f) { return AddEffect(f.seq, {f.full}, T::Gain); },
       LawOutcome::Fails},
      {"a locked clip is skipped: nothing else, so it fails",
       [](const Fixture& f) { return AddEffect(f.seq, {f.locked}, T::Sharpen); }, LawOutcome::Fails},
      {"Captions on a selection holding an adjustment clip changes no clip",
       [](const Fixture& f) {
         return AddEffect(f.seq, {f.a, f.adjustment, f.b}, T::Captions);
       },
       LawOutcome::Fails},
      {"Captions past four caption-like effects fails for all",
       [](const Fixture& f) {
         return AddEffect(f.seq, {f.a, f.captioned}, T::Captions);
       },
       LawOutcome::Fails},
      {"Particle System gives no command", [](const Fixture& f) { return AddEffect(f.seq, {f.a}, T::ParticleSystem); },
       LawOutcome::Fails},
      {"a backdrop gives no command", [](const Fixture& f) { return AddEffect(f.seq, {f.a}, T::BackdropAurora); },
       LawOutcome::Fails},
      {"no clips", [](const Fixture& f) { return AddEffect(f.seq, {}, T::Sharpen); }, LawOutcome::Fails},
  });
}

TEST(EffectStackTest, PasteAndDuplicatePlaceCopies) {
  Effect source = MakeEffect(T::Sharpen, 77);
  source.enabled = false;
  source.maskId = 5;
  RunLawCases({
      {"a copy per clip with its own id and the source's flags",
       [source](const Fixture& f) {
         return PasteEffect(f.seq, source, {f.full, f.a, f.b}, 0, 0);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Effect& onA = ClipOf(p, f.seq, f.a).effects.back();
         const Effect& onB = ClipOf(p, f.seq, f.b).effects.back();
         EXPECT_NE(onA.id, onB.id);
         EXPECT_GT(onA.id, 2050u);
         EXPECT_FALSE(onA.enabled);
         EXPECT_EQ(onB.maskId, 5u);
         EXPECT_EQ(Types(ClipOf(p, f.seq, f.full))[3], T::Sharpen);  // before Border
       }},
      {"an anchor of another unit is ignored",
       [source](const Fixture& f) { return PasteEffect(f.seq, source, {f.full}, 2000, 0); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_EQ(Types(ClipOf(p, f.seq, f.full))[3], T::Sharpen); }},
      {"before an anchor of its unit",
       [source](const Fixture& f) { return PasteEffect(f.seq, source, {f.a}, 2011, 0); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_EQ(Types(ClipOf(p, f.seq, f.a))[1], T::Sharpen); }},
      {"both anchors give no command",
       [source](const Fixture& f) { return PasteEffect(f.seq, source, {f.a}, 2010, 2011); }, LawOutcome::Fails},
      {"duplicate the last effect of unit 2 stays before Border",
       [](const Fixture& f) { return DuplicateEffect(f.seq, f.full, 2002); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(Types(ClipOf(p, f.seq, f.full))[3], T::GaussianBlur);
         EXPECT_EQ(Types(ClipOf(p, f.seq, f.full))[4], T::Border);
       }},
      {"duplicate a fifth caption-like effect fails",
       [](const Fixture& f) { return DuplicateEffect(f.seq, f.captioned, 2030); }, LawOutcome::Fails},
      {"duplicate a missing effect fails", [](const Fixture& f) { return DuplicateEffect(f.seq, f.a, 999); },
       LawOutcome::Fails},
  });
}

TEST(EffectStackTest, SelectionsReachTheEffectOfTheSameTypeAndRank) {
  RunLawCases({
      {"bypassing A's second blur bypasses B's third effect",
       [](const Fixture& f) {
         return SetEffectEnabled(f.seq, {f.a, f.b}, 2011, false);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_FALSE(ClipOf(p, f.seq, f.b).FindEffect(2022)->enabled);
         EXPECT_TRUE(ClipOf(p, f.seq, f.b).FindEffect(2020)->enabled);
       }},
      {"removing A's sharpen removes B's second effect",
       [](const Fixture& f) {
         return RemoveEffect(f.seq, std::vector<uint64_t>{f.a, f.b}, 2012);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(Ids(ClipOf(p, f.seq, f.b)), (std::vector<uint64_t>{2020, 2022}));
       }},
      {"a locked clip is skipped, the others change",
       [](const Fixture& f) {
         return RemoveEffect(f.seq, std::vector<uint64_t>{f.locked, f.a}, 2050);
       },
       LawOutcome::Changes},
      {"the effect only on a locked clip fails",
       [](const Fixture& f) { return RemoveEffect(f.seq, std::vector<uint64_t>{f.locked}, 2050); }, LawOutcome::Fails},
      {"an effect no longer on any clip fails",
       [](const Fixture& f) {
         return SetEffectEnabled(f.seq, {f.a, f.b}, 999, false);
       },
       LawOutcome::Fails},
      {"already enabled: nothing to do",
       [](const Fixture& f) {
         return SetEffectEnabled(f.seq, {f.a, f.b}, 2010, true);
       },
       LawOutcome::NothingToDo},
      {"reset of defaults: nothing to do",
       [](const Fixture& f) {
         return ResetEffect(f.seq, {f.a, f.b}, 2010);
       },
       LawOutcome::NothingToDo},
      {"one clip: delete a missing effect fails", [](const Fixture& f) { return RemoveEffect(f.seq, f.a, 2020); },
       LawOutcome::Fails},
      {"one clip: disable", [](const Fixture& f) { return SetEffectEnabled(f.seq, f.a, 2010, false); },
       LawOutcome::Changes},
  });
}

TEST(EffectStackTest, ResetRestoresDefaultsKeepingIdentity) {
  Fixture f = MakeFixture();
  Clip* a = f.project.FindSequence(f.seq)->FindClip(f.a);
  a->effects[0].Find(L"Radius")->value = zk::ConstantCurve(40);
  a->effects[0].enabled = false;
  a->effects[0].maskId = 9;
  const Project start = f.project;
  testing::ExpectCommandLaw(
      start, [&](const Project&) { return ResetEffect(f.seq, {f.a}, 2010); }, LawOutcome::Changes,
      [&](const Project& p) {
        const Effect& e = *ClipOf(p, f.seq, f.a).FindEffect(2010);
        EXPECT_EQ(e.Evaluate(L"Radius", 0), 0);
        EXPECT_FALSE(e.enabled);
        EXPECT_EQ(e.maskId, 9u);
      });
}

TEST(EffectStackTest, MovesStayWithinTheirUnit) {
  RunLawCases({
      {"within unit 2", [](const Fixture& f) { return MoveEffect(f.seq, f.a, 2012, 0); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(Ids(ClipOf(p, f.seq, f.a)), (std::vector<uint64_t>{2012, 2010, 2011}));
       }},
      {"onto another unit fails", [](const Fixture& f) { return MoveEffect(f.seq, f.full, 2002, 3); },
       LawOutcome::Fails},
      {"to -1 fails", [](const Fixture& f) { return MoveEffect(f.seq, f.a, 2010, -1); }, LawOutcome::Fails},
      {"to the stack size fails", [](const Fixture& f) { return MoveEffect(f.seq, f.a, 2010, 3); }, LawOutcome::Fails},
      {"to its own index", [](const Fixture& f) { return MoveEffect(f.seq, f.a, 2011, 1); }, LawOutcome::NothingToDo},
      {"on a locked track fails", [](const Fixture& f) { return MoveEffect(f.seq, f.locked, 2050, 0); },
       LawOutcome::Fails},
  });
}

// A preset of the type with the values; the other fields as a new preset has them.
EffectPreset MakePreset(EffectType type, std::vector<EffectPresetValue> values = {}, std::wstring name = L"Test") {
  EffectPreset preset;
  preset.name = std::move(name);
  preset.type = type;
  preset.values = std::move(values);
  return preset;
}

TEST(EffectStackTest, PresetsStampOneEffectPerClip) {
  const EffectPreset strong = MakePreset(T::Sharpen, {{L"Amount", 1e300}}, L"Strong Sharpen");
  RunLawCases({
      {"each picture clip gets the preset's effect at the end of its unit, with its own id",
       [strong](const Fixture& f) {
         return ApplyEffectPreset(f.seq, strong, {f.full, f.a, f.sound, f.locked});
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Clip& full = ClipOf(p, f.seq, f.full);
         EXPECT_EQ(Types(full),
                   (std::vector<EffectType>{T::StepRate, T::SlowShutter, T::GaussianBlur, T::Sharpen, T::Border}));
         const Effect& onA = ClipOf(p, f.seq, f.a).effects.back();
         EXPECT_EQ(onA.type, T::Sharpen);
         EXPECT_NE(onA.id, full.effects[3].id);
         EXPECT_GT(onA.id, 2050u);
         EXPECT_EQ(onA.Find(L"Amount")->value, zk::ConstantCurve(400)) << "clamped to the maximum";
         EXPECT_EQ(Types(ClipOf(p, f.seq, f.sound)), (std::vector<EffectType>{T::Gain}));
         EXPECT_EQ(Ids(ClipOf(p, f.seq, f.locked)), (std::vector<uint64_t>{2050}));
       }},
      {"an audio preset on picture and locked clips only fails",
       [](const Fixture& f) {
         return ApplyEffectPreset(f.seq, MakePreset(T::Gain), {f.full, f.locked});
       },
       LawOutcome::Fails},
      {"a Captions preset on a selection holding an adjustment clip changes no clip",
       [](const Fixture& f) {
         return ApplyEffectPreset(f.seq, MakePreset(T::Captions), {f.a, f.adjustment});
       },
       LawOutcome::Fails},
  });

  const Fixture f = MakeFixture();
  struct Row {
    const char* name;
    std::function<ProjectCommandPtr(Refusal*)> make;
    RefusalCode code;
    ObjectRef object = {};
  };
  const std::vector<Row> rows = {
      {"no clips", [&](Refusal* why) { return ApplyEffectPreset(f.seq, strong, {}, why); }, RefusalCode::NoClipsGiven},
      {"a backdrop preset",
       [&](Refusal* why) { return ApplyEffectPreset(f.seq, MakePreset(T::BackdropAurora), {f.a}, why); },
       RefusalCode::EffectRefused},
      {"a Particle System preset",
       [&](Refusal* why) { return ApplyEffectPreset(f.seq, MakePreset(T::ParticleSystem), {f.a}, why); },
       RefusalCode::EffectRefused},
      {"the last clip that could not take it is named",
       [&](Refusal* why) {
         return ApplyEffectPreset(f.seq, strong, {f.sound, f.locked}, why);
       },
       RefusalCode::TrackLocked, ClipRef(f.locked)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::ExpectRefusal(testing::RefusalOfCall(f.project, row.make), row.code, row.object);
  }
  EXPECT_EQ(ApplyEffectPreset(f.seq, strong, {f.a})->Label(), L"Apply Strong Sharpen");
}

}  // namespace
}  // namespace mt::project
