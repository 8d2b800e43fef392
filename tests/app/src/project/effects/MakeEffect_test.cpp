#include "project/effects/MakeEffect.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "framework/core/Unicode.h"
#include "project/effects/EffectCatalog.h"

namespace mt::project {
namespace {

std::string Describe(EffectType type, const EffectParam& p) {
  std::string name(p.Name().begin(), p.Name().end());
  return std::to_string(static_cast<int>(type)) + " " + std::string(EffectTypeKey(type)) + " \"" + name + "\"";
}

// The construction conventions, for every type; they tighten as the parameter
// tables of each family are filled in.
TEST(MakeEffect, EveryTypeKeepsTheConstructionConventions) {
  for (std::int32_t t = 0; t < kEffectTypeCount; ++t) {
    const auto type = static_cast<EffectType>(t);
    const Effect e = MakeEffect(type, 42);
    EXPECT_EQ(e.id, 42u);
    EXPECT_EQ(e.type, type);
    EXPECT_TRUE(e.enabled);
    EXPECT_EQ(e.maskId, 0u);
    EXPECT_FALSE(e.maskInverted);
    EXPECT_EQ(e.denoiseProfile, nullptr);

    const EffectParam* controlling = ControllingChoice(e.params);
    std::set<std::wstring> names;
    for (const EffectParam& p : e.params) {
      const std::string where = Describe(type, p);
      const EffectParamDescriptor& d = p.Descriptor();
      EXPECT_FALSE(p.Name().empty()) << where;
      EXPECT_TRUE(names.insert(p.Name()).second) << "duplicate name " << where;
      EXPECT_TRUE(p.value.keys.empty()) << where;
      EXPECT_EQ(p.value.constant, d.defaultValue) << where;
      EXPECT_GT(d.step, 0.0) << where;
      switch (p.Kind()) {
        case EffectParamKind::Choice: {
          const double top = d.choices.empty() ? 0.0 : static_cast<double>(d.choices.size() - 1);
          EXPECT_EQ(d.minimum, 0.0) << where;
          EXPECT_EQ(d.maximum, top) << where;
          EXPECT_EQ(d.step, 1.0) << where;
          EXPECT_GE(d.defaultValue, 0.0) << where;
          EXPECT_LE(d.defaultValue, top) << where;
          break;
        }
        case EffectParamKind::Gradient:
          EXPECT_EQ(p.value.constant, 0.0) << where;
          EXPECT_EQ(d.minimum, 0.0) << where;
          EXPECT_EQ(d.maximum, 1.0) << where;
          EXPECT_EQ(d.step, 0.01) << where;
          break;
        case EffectParamKind::Number:
          EXPECT_LE(d.minimum, d.maximum) << where;
          EXPECT_TRUE(d.choices.empty()) << "a Number with choices " << where;
          break;
        default:
          break;
      }
      if (d.appliesToChoiceMask != 0) {
        EXPECT_NE(controlling, nullptr) << "mask without a controlling choice " << where;
      }
    }
  }
}

TEST(MakeEffect, SameTypeGivesEqualListsWhateverTheId) {
  for (std::int32_t t = 0; t < kEffectTypeCount; ++t) {
    const auto type = static_cast<EffectType>(t);
    EXPECT_EQ(MakeEffect(type, 1).params, MakeEffect(type, 2).params) << t;
  }
}

TEST(MakeEffect, UnknownTypeGivesAnEnabledEffectWithoutParameters) {
  for (std::int32_t t : {177, 255, 100000, -1}) {
    const Effect e = MakeEffect(static_cast<EffectType>(t), 7);
    EXPECT_EQ(static_cast<std::int32_t>(e.type), t);
    EXPECT_EQ(e.id, 7u);
    EXPECT_TRUE(e.enabled);
    EXPECT_TRUE(e.params.empty());
    EXPECT_EQ(e.maskId, 0u);
  }
}

std::vector<std::wstring> Names(const Effect& e) {
  std::vector<std::wstring> names;
  for (const EffectParam& p : e.params) names.push_back(p.Name());
  return names;
}

TEST(MakeEffect, PostFxListsFrameTheirRowWithAmountAndMix) {
  EXPECT_EQ(Names(MakeEffect(EffectType::ColorInvert, 1)), (std::vector<std::wstring>{L"Amount", L"Mix"}));
  EXPECT_EQ(Names(MakeEffect(EffectType::Pixelate, 1)), (std::vector<std::wstring>{L"Amount", L"Size", L"Mix"}));
  EXPECT_EQ(Names(MakeEffect(EffectType::Bloom, 1)),
            (std::vector<std::wstring>{L"Amount", L"Radius", L"Threshold", L"Knee", L"Warmth", L"Mix"}));

  const Effect amountMix = MakeEffect(EffectType::Vignette, 1);
  for (const wchar_t* name : {L"Amount", L"Mix"}) {
    const EffectParam* p = amountMix.Find(name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Descriptor().defaultValue, 100.0);
    EXPECT_EQ(p->Descriptor().maximum, 100.0);
    EXPECT_EQ(p->Descriptor().step, 0.4);
    EXPECT_TRUE(p->Descriptor().percent);
  }
  EXPECT_FALSE(amountMix.Find(L"Center X")->Descriptor().percent);
}

TEST(MakeEffect, PostFxNamingRules) {
  const Effect tone = MakeEffect(EffectType::ToneMap, 1);
  const EffectParam* curve = tone.Find(L"Curve");
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->Kind(), EffectParamKind::Choice);
  EXPECT_EQ(curve->Descriptor().choices, (std::vector<std::wstring>{L"Reinhard", L"Filmic", L"Soft Clip"}));
  EXPECT_EQ(curve->Descriptor().defaultValue, 1.0);
  const EffectParam* white = tone.Find(L"White Point");
  ASSERT_NE(white, nullptr);
  EXPECT_EQ(white->Descriptor().appliesToChoiceMask, 5u);
  EXPECT_EQ(white->Descriptor().step, 0.1);
  EXPECT_FALSE(EffectParamApplies(tone.params, *white, 0));  // Filmic hides it
  Effect reinhard = tone;
  reinhard.Find(L"Curve")->value.constant = 0;
  EXPECT_TRUE(EffectParamApplies(reinhard.params, *reinhard.Find(L"White Point"), 0));

  struct Case {
    EffectType type;
    const wchar_t* name;
    double step;
    bool angle;
    bool hue;
  };
  const Case cases[] = {
      {EffectType::Duotone, L"Shadow Hue", 0.4, true, true},
      {EffectType::Duotone, L"Highlight Hue", 0.4, true, true},
      {EffectType::ColorIsolation, L"Hue", 0.4, true, true},
      {EffectType::ScreenShake, L"Rotation", 0.1, true, false},
      {EffectType::HeatDistortion, L"Direction", 0.4, true, false},
      {EffectType::Kaleidoscope, L"Segments", 1.0, false, false},
      {EffectType::LensDirt, L"Seed", 1.0, false, false},
      {EffectType::Posterize, L"Levels", 1.0, false, false},
      {EffectType::Letterbox, L"Aspect", 0.01, false, false},
      {EffectType::Bloom, L"Radius", 0.4, false, false},
      {EffectType::EdgeDetect, L"Width", 0.1, false, false},
  };
  for (const Case& c : cases) {
    const Effect e = MakeEffect(c.type, 1);
    const EffectParam* p = e.Find(c.name);
    ASSERT_NE(p, nullptr) << static_cast<int>(c.type);
    EXPECT_EQ(p->Descriptor().step, c.step) << static_cast<int>(c.type);
    EXPECT_EQ(p->Descriptor().angle, c.angle) << static_cast<int>(c.type);
    EXPECT_EQ(p->Descriptor().hue, c.hue) << static_cast<int>(c.type);
    EXPECT_FALSE(p->Descriptor().percent);
  }
  EXPECT_EQ(MakeEffect(EffectType::Letterbox, 1).Evaluate(L"Aspect", 0), 2.39);
}

// The Captions effect carries a whole caption style and its reading rules, starting at
// the Broadcast look: 71 parameters from its row, no keys, the anchor naming its third
// entry for what it is.
TEST(MakeEffect, CaptionsStartAtTheBroadcastLook) {
  const Effect captions = MakeEffect(EffectType::Captions, 1);
  ASSERT_EQ(captions.params.size(), 71u);
  EXPECT_EQ(captions.params[0].Name(), L"Source Track");
  EXPECT_EQ(captions.params[0].reference, 0u);
  EXPECT_EQ(captions.Find(L"Font")->text, L"Urbanist");
  EXPECT_EQ(captions.Evaluate(L"Background", 0), 1.0);
  EXPECT_EQ(captions.Evaluate(L"Vertical Alignment", 0), 2.0);
  EXPECT_NEAR(captions.Evaluate(L"Highlight Attack", 0), 83.333, 0.001);
  EXPECT_EQ(captions.Find(L"Anchor")->Descriptor().choices,
            (std::vector<std::wstring>{L"Bottom Center", L"Top Center", L"Lower Third", L"Custom"}));
  for (const EffectParam& p : captions.params) EXPECT_TRUE(p.value.keys.empty()) << zk::ToUtf8(p.Name());
}

}  // namespace
}  // namespace mt::project
