// Applying a look preset: one Look per clip at the end of the picture effects, the old
// Look's id and mask binding kept, and clips that cannot take a look passed over.

#include "project/commands/clip/LookPreset.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "framework/look/LookPresetCatalog.h"
#include "project/effects/LookEffect.h"
#include "project/effects/MakeEffect.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::F;
using testing::LawOutcome;
using T = EffectType;

// Two presets that set different values.
constexpr int32_t kFirst = 0;
constexpr int32_t kSecond = 12;

const zk::look::LookPreset& Preset(int32_t index) {
  return zk::look::LookPresetCatalog()[static_cast<size_t>(index)];
}

Effect PresetLook(int32_t index, uint64_t id) {
  return MakeLookPresetEffect(Preset(index), id);
}

// V1: plain (no effects) at F(0);
//     moved (Look 3000 of the first preset, masked by 9 inverted; blur 3001; Border 3002) at F(20);
//     twoLooks (Look 3010 bypassed with a key on Contrast, blur 3011, Look 3012) at F(40);
//     applied (blur 3021, Look 3020 of the first preset) at F(60);
//     bypassed (Look 3030 of the first preset, bypassed) at F(80)
// A1: sound at F(0).  V2 (locked): locked at F(0).
struct Fixture {
  Project project;
  uint64_t seq = 0, plain = 0, moved = 0, twoLooks = 0, applied = 0, bypassed = 0, sound = 0, locked = 0;
};

Fixture MakeFixture() {
  Fixture f;
  testing::AddTestMedia(f.project, 10, "/media/a.mov");
  testing::SequenceBuilder s;
  s.Video(L"V1").Clip(F(0), F(10), 0, 10);
  f.plain = s.LastClipId();
  s.Clip(F(20), F(10), 0, 10).With([](Clip& c) {
    Effect look = PresetLook(kFirst, 3000);
    look.maskId = 9;
    look.maskInverted = true;
    c.effects = {look, MakeEffect(T::GaussianBlur, 3001), MakeEffect(T::Border, 3002)};
  });
  f.moved = s.LastClipId();
  s.Clip(F(40), F(10), 0, 10).With([](Clip& c) {
    Effect bypassedLook = MakeEffect(T::Look, 3010);
    bypassedLook.enabled = false;
    bypassedLook.Find(L"Contrast")->value.SetKey(F(2), 40.0, zk::Interpolation::Linear);
    c.effects = {bypassedLook, MakeEffect(T::GaussianBlur, 3011), MakeEffect(T::Look, 3012)};
  });
  f.twoLooks = s.LastClipId();
  s.Clip(F(60), F(10), 0, 10).With([](Clip& c) {
    c.effects = {MakeEffect(T::GaussianBlur, 3021), PresetLook(kFirst, 3020)};
  });
  f.applied = s.LastClipId();
  s.Clip(F(80), F(10), 0, 10).With([](Clip& c) {
    Effect look = PresetLook(kFirst, 3030);
    look.enabled = false;
    c.effects = {look};
  });
  f.bypassed = s.LastClipId();
  s.Audio(L"A1").Clip(F(0), F(10), 0, 10);
  f.sound = s.LastClipId();
  s.Video(L"V2").Clip(F(0), F(10), 0, 10);
  f.locked = s.LastClipId();
  s.TrackSettings().locked = true;
  f.seq = testing::AddTestSequence(f.project, s.Build());
  f.project.NoteId(3030);
  return f;
}

const Clip& ClipIn(const Project& p, const Fixture& f, uint64_t clip) {
  return *testing::ClipOf(p, f.seq, clip);
}

std::vector<EffectType> Types(const Clip& clip) {
  std::vector<EffectType> types;
  for (const Effect& e : clip.effects) types.push_back(e.type);
  return types;
}

const Effect& OnlyLook(const Clip& clip) {
  static const Effect none;
  const Effect* found = nullptr;
  for (const Effect& e : clip.effects) {
    if (e.type != T::Look) continue;
    EXPECT_EQ(found, nullptr) << "a second Look on clip " << clip.id;
    found = &e;
  }
  EXPECT_NE(found, nullptr) << "no Look on clip " << clip.id;
  return found != nullptr ? *found : none;
}

using Case = testing::FixtureCommandCase<Fixture>;

ObjectRef SequenceNamed(const Fixture& f) {
  return SequenceRef(f.seq);
}

TEST(ApplyLookPreset, OneLookAtTheEndOfThePictureEffects) {
  ASSERT_NE(PresetLook(kFirst, 1).params, PresetLook(kSecond, 1).params) << "the two presets must differ";
  const std::vector<Case> cases = {
      {"a clip without a Look gets one with a fresh id and the preset's values",
       [](const Fixture& f) { return ApplyLookPreset(f.seq, {f.plain}, kFirst); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Effect& look = OnlyLook(ClipIn(p, f, f.plain));
         EXPECT_GT(look.id, 3030u);
         EXPECT_TRUE(look.enabled);
         EXPECT_EQ(look.params, PresetLook(kFirst, 0).params);
       }},
      {"the same preset again is nothing to do",
       [](const Fixture& f) { return ApplyLookPreset(f.seq, {f.applied}, kFirst); }, LawOutcome::NothingToDo, nullptr,
       RefusalCode::NothingToDo, SequenceNamed},
      {"another preset replaces the values and keeps the id",
       [](const Fixture& f) { return ApplyLookPreset(f.seq, {f.applied}, kSecond); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Clip& clip = ClipIn(p, f, f.applied);
         EXPECT_EQ(Types(clip), (std::vector<EffectType>{T::GaussianBlur, T::Look}));
         EXPECT_EQ(OnlyLook(clip).id, 3020u);
         EXPECT_EQ(OnlyLook(clip).params, PresetLook(kSecond, 0).params);
       }},
      {"a Look before a blur moves after it, before Border, keeping id and mask binding, though its values are the "
       "preset's",
       [](const Fixture& f) { return ApplyLookPreset(f.seq, {f.moved}, kFirst); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Clip& clip = ClipIn(p, f, f.moved);
         EXPECT_EQ(Types(clip), (std::vector<EffectType>{T::GaussianBlur, T::Look, T::Border}));
         const Effect& look = OnlyLook(clip);
         EXPECT_EQ(look.id, 3000u);
         EXPECT_EQ(look.maskId, 9u);
         EXPECT_TRUE(look.maskInverted);
       }},
      {"two Looks become one with the first one's id, enabled",
       [](const Fixture& f) { return ApplyLookPreset(f.seq, {f.twoLooks}, kSecond); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Clip& clip = ClipIn(p, f, f.twoLooks);
         EXPECT_EQ(Types(clip), (std::vector<EffectType>{T::GaussianBlur, T::Look}));
         EXPECT_EQ(OnlyLook(clip).id, 3010u);
         EXPECT_TRUE(OnlyLook(clip).enabled);
         EXPECT_TRUE(OnlyLook(clip).Find(L"Contrast")->value.keys.empty()) << "a preset leaves no keys";
       }},
      {"a bypassed Look with the preset's values is enabled again",
       [](const Fixture& f) { return ApplyLookPreset(f.seq, {f.bypassed}, kFirst); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_TRUE(OnlyLook(ClipIn(p, f, f.bypassed)).enabled); }},
      {"audio, locked and missing clips are passed over while the others change",
       [](const Fixture& f) {
         return ApplyLookPreset(f.seq, {f.sound, f.locked, 999, f.plain}, kFirst);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_TRUE(ClipIn(p, f, f.sound).effects.empty());
         EXPECT_TRUE(ClipIn(p, f, f.locked).effects.empty());
         EXPECT_EQ(Types(ClipIn(p, f, f.plain)), (std::vector<EffectType>{T::Look}));
       }},
      {"only audio and locked clips is nothing to do",
       [](const Fixture& f) {
         return ApplyLookPreset(f.seq, {f.sound, f.locked}, kFirst);
       },
       LawOutcome::NothingToDo, nullptr, RefusalCode::NothingToDo, SequenceNamed},
      {"a sequence that is gone fails",
       [](const Fixture& f) { return ApplyLookPreset(f.seq + 100, {f.plain}, kFirst); }, LawOutcome::Fails},
  };
  testing::ExpectCommandLawForEach(cases, &MakeFixture);
}

TEST(ApplyLookPreset, RefusesPresetsOutsideTheCatalogAndEmptySelections) {
  const Fixture f = MakeFixture();
  const auto catalogSize = static_cast<int32_t>(zk::look::LookPresetCatalog().size());
  struct Row {
    const char* name;
    std::vector<uint64_t> clips;
    int32_t index;
    RefusalCode code;
  };
  const std::vector<Row> rows = {
      {"index -1", {f.plain}, -1, RefusalCode::PresetMissing},
      {"index one past the catalog", {f.plain}, catalogSize, RefusalCode::PresetMissing},
      {"no clips", {}, kFirst, RefusalCode::NoClipsGiven},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::ExpectRefusal(
        testing::RefusalOfCall(f.project,
                               [&](Refusal* why) { return ApplyLookPreset(f.seq, row.clips, row.index, why); }),
        row.code);
  }
  EXPECT_NE(ApplyLookPreset(f.seq, {f.plain}, catalogSize - 1), nullptr) << "the last preset is in the catalog";
}

TEST(ApplyLookPreset, IsLabelledWithThePresetName) {
  const ProjectCommandPtr command = ApplyLookPreset(1, {2}, kSecond);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->Label(), L"Apply Look " + std::wstring(Preset(kSecond).name));
}

}  // namespace
}  // namespace mt::project::commands
