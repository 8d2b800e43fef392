#include "project/effects/Effect.h"

#include <gtest/gtest.h>

#include <set>

#include "project/effects/EffectCatalog.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

EffectParam NumberNamed(const wchar_t* name, double value) {
  EffectParamDescriptor d;
  d.name = name;
  d.defaultValue = value;
  return EffectParam(std::move(d));
}

Effect EffectWith(std::vector<EffectParam> params) {
  Effect e;
  e.type = EffectType::GaussianBlur;
  e.params = std::move(params);
  return e;
}

TEST(EffectTypeKey, EveryTypeRoundTripsThroughItsKey) {
  std::set<std::string_view> seen;
  for (std::int32_t t = 0; t < kEffectTypeCount; ++t) {
    const auto type = static_cast<EffectType>(t);
    const std::string_view key = EffectTypeKey(type);
    EXPECT_TRUE(seen.insert(key).second) << "duplicate key " << key;
    EffectType back = EffectType::Transform;
    ASSERT_TRUE(EffectTypeFromKey(key, back)) << key;
    EXPECT_EQ(back, type) << key;
  }
}

TEST(EffectTypeKey, OutOfRangeValuesWriteTransform) {
  EXPECT_EQ(EffectTypeKey(static_cast<EffectType>(177)), "transform");
  EXPECT_EQ(EffectTypeKey(static_cast<EffectType>(-1)), "transform");
  EXPECT_EQ(EffectTypeKey(EffectType::Captions), "captions");
  EXPECT_EQ(EffectTypeKey(EffectType::AnalogTv), "analogTv");
  EXPECT_EQ(EffectTypeKey(EffectType::BackdropDrift), "backdrop_drift");
}

TEST(EffectTypeKey, LegacyKeysReadAsTheirSuccessors) {
  struct Case {
    const char* key;
    std::int32_t type;
  };
  // Every retired creative key, in the order that fixes its mapping.
  const Case cases[] = {
      {"filmEmulation", 172},
      {"toonImpact", 19},
      {"inkPanic", 20},
      {"rubberReality", 21},
      {"boilingOutline", 19},
      {"comicDetonation", 20},
      {"meltedCrayon", 21},
      {"fireTrail", 19},
      {"emberSwarm", 20},
      {"infernoPortal", 21},
      {"pixelCombustion", 19},
      {"arcadeDamage", 22},
      {"comboFrenzy", 23},
      {"bossWarning", 24},
      {"powerUpAura", 22},
      {"lowHealthVision", 23},
      {"pixelMagnet", 24},
      {"voxelExplosion", 22},
      {"crtPossession", 23},
      {"dataCorruptionBloom", 24},
      {"glitchTentacles", 22},
      {"infiniteFeedbackTunnel", 25},
      {"plasmaStorm", 26},
      {"copperBarCrusher", 27},
      {"rasterWarp", 25},
      {"tunnelFlight", 26},
      {"metaballMutation", 27},
      {"fractalInfection", 25},
      {"kaleidoscopeReactor", 26},
      {"impossibleMosaic", 27},
      {"gravityFailure", 25},
      {"paperMonster", 28},
      {"stickerStampede", 29},
      {"googlyEverything", 30},
      {"slimeLens", 28},
      {"bubbleTrouble", 29},
      {"xRayFreakout", 30},
      {"dreamEater", 28},
      {"timeSmear", 29},
      {"reverseDebris", 30},
      {"beatBeast", 28},
  };
  for (const Case& c : cases) {
    EffectType out = EffectType::Transform;
    ASSERT_TRUE(EffectTypeFromKey(c.key, out)) << c.key;
    EXPECT_EQ(static_cast<std::int32_t>(out), c.type) << c.key;
  }
  EffectType analog = EffectType::Transform;
  ASSERT_TRUE(EffectTypeFromKey("filmEmulation", analog));
  EXPECT_EQ(EffectTypeKey(analog), "analogFinish");
  EXPECT_EQ(EffectName(analog), L"Analog Finish");
}

TEST(EffectTypeKey, UnknownKeyFailsAndLeavesOutputUntouched) {
  for (const char* key : {"", "Transform", "gaussianblur", "backdrop_drift ", "nope"}) {
    EffectType out = EffectType::Look;
    EXPECT_FALSE(EffectTypeFromKey(key, out)) << key;
    EXPECT_EQ(out, EffectType::Look) << key;
  }
}

TEST(EffectFamilies, RulesHoldAtTheRangeEdges) {
  EXPECT_EQ(DomainOf(EffectType::Gain), EffectDomain::Audio);
  EXPECT_EQ(DomainOf(EffectType::Denoise), EffectDomain::Audio);
  EXPECT_EQ(DomainOf(EffectType::BackdropDrift), EffectDomain::Vuzer);
  EXPECT_EQ(DomainOf(static_cast<EffectType>(500)), EffectDomain::Vuzer);

  EXPECT_EQ(ProgramUnitOf(EffectType::StepRate), ProgramUnit::FrameSelection);
  EXPECT_EQ(ProgramUnitOf(EffectType::FrameHold), ProgramUnit::FrameSelection);
  EXPECT_EQ(ProgramUnitOf(EffectType::SlowShutter), ProgramUnit::TemporalBlend);
  EXPECT_EQ(ProgramUnitOf(EffectType::Aperture), ProgramUnit::Placement);
  EXPECT_EQ(ProgramUnitOf(EffectType::Denoise), ProgramUnit::AudioEffects);
  EXPECT_EQ(ProgramUnitOf(EffectType::Look), ProgramUnit::VideoEffects);
  EXPECT_EQ(ProgramUnitSlug(static_cast<ProgramUnit>(9)), "video_effects");
  EXPECT_EQ(ProgramUnitSlug(ProgramUnit::FrameSelection), "frame_selection");

  EXPECT_EQ(OverlayEffectIndex(EffectType::SoftNoise), 7);
  EXPECT_EQ(OverlayEffectIndex(EffectType::PaperTexture), 8);
  EXPECT_EQ(OverlayEffectIndex(EffectType::ShadowPattern), 9);
  EXPECT_EQ(OverlayEffectIndex(EffectType::ParticleSystem), -1);
  EXPECT_EQ(CreativeEffectIndex(EffectType::XRayPulse), 11);
  EXPECT_EQ(CreativeEffectIndex(EffectType::Look), -1);
  EXPECT_EQ(TapeEffectIndex(EffectType::ToyCamera), 4);
  EXPECT_EQ(LensEffectIndex(EffectType::SwirlBokeh), -1);
  EXPECT_TRUE(IsBackdropEffect(EffectType::BackdropEscape));
  EXPECT_FALSE(IsBackdropEffect(EffectType::Cutout));
  EXPECT_FALSE(IsCreativeEffect(static_cast<EffectType>(-19)));

  int creative = 0;
  for (std::int32_t t = 0; t < kEffectTypeCount; ++t) creative += IsCreativeEffect(static_cast<EffectType>(t));
  EXPECT_EQ(creative, 12);

  EXPECT_TRUE(EffectHasMix(EffectType::AnalogTv));
  EXPECT_TRUE(EffectHasMix(EffectType::SwirlBokeh));
  EXPECT_FALSE(EffectHasMix(EffectType::Transform));
  EXPECT_FALSE(EffectHasMix(EffectType::Captions));
  EXPECT_TRUE(EffectHonorsPreviewView(EffectType::Cutout));
  EXPECT_FALSE(EffectHonorsPreviewView(EffectType::GaussianBlur));
}

TEST(EffectFind, AliasesReadAsCurrentNamesButNotTheReverse) {
  Effect radius = EffectWith({NumberNamed(L"Radius", 5)});
  ASSERT_NE(radius.Find(L"Blurriness"), nullptr);
  EXPECT_EQ(radius.Find(L"Blurriness")->Name(), L"Radius");
  EXPECT_EQ(radius.Evaluate(L"Blurriness", 0), 5.0);

  Effect legacy = EffectWith({NumberNamed(L"Blurriness", 5)});
  EXPECT_EQ(legacy.Find(L"Radius"), nullptr);
  EXPECT_EQ(legacy.Evaluate(L"Radius", 0), 0.0);
  EXPECT_NE(legacy.Find(L"Blurriness"), nullptr);

  Effect pairs = EffectWith({NumberNamed(L"Extend Edges", 1), NumberNamed(L"Despill", 2), NumberNamed(L"Softness", 3)});
  EXPECT_EQ(pairs.Evaluate(L"Repeat Edge Pixels", 0), 1.0);
  EXPECT_EQ(pairs.Evaluate(L"Spill Suppression", 0), 2.0);
  EXPECT_EQ(pairs.Evaluate(L"Edge Feather", 0), 3.0);
  EXPECT_EQ(pairs.Find(L"softness"), nullptr);  // case-sensitive
}

TEST(EffectFind, FirstMatchWinsWhetherByNameOrByAlias) {
  Effect twins = EffectWith({NumberNamed(L"Amount", 1), NumberNamed(L"Amount", 2)});
  EXPECT_EQ(twins.Find(L"Amount"), &twins.params[0]);

  // Both the alias and the canonical name are present: the earlier one is found.
  Effect both = EffectWith({NumberNamed(L"Radius", 1), NumberNamed(L"Blurriness", 2)});
  EXPECT_EQ(both.Find(L"Blurriness"), &both.params[0]);
  const Effect& constBoth = both;
  EXPECT_EQ(constBoth.Find(L"Radius"), &both.params[0]);
}

TEST(ResolveEffectCurve, NamesAndGradientPaths) {
  EffectParam fill;
  fill.WriteDescriptor().name = L"Fill";
  fill.WriteDescriptor().kind = EffectParamKind::Gradient;
  fill.gradient = MakeFlatGradient(1, 0, 0);
  fill.gradient.Write().colorStops[0].red.SetKey(10, 0.25, zk::Interpolation::Linear);
  EffectParam choice = NumberNamed(L"Mode", 1);
  choice.WriteDescriptor().kind = EffectParamKind::Choice;
  EffectParam text;
  text.WriteDescriptor().name = L"Label";
  text.WriteDescriptor().kind = EffectParamKind::Text;
  EffectParam slashed = NumberNamed(L"In/Out", 7);
  EffectParam reference = NumberNamed(L"Source", 3);
  reference.WriteDescriptor().kind = EffectParamKind::Reference;
  EffectParam animation = NumberNamed(L"Motion", 2);
  animation.WriteDescriptor().kind = EffectParamKind::Animation;
  Effect e = EffectWith({NumberNamed(L"Amount", 4), fill, choice, text, slashed, reference, animation});

  EXPECT_EQ(ResolveEffectCurve(e, L"Amount"), &e.params[0].value);
  EXPECT_EQ(ResolveEffectCurve(e, L"Mode"), &e.params[2].value);
  EXPECT_EQ(ResolveEffectCurve(e, L"Label"), nullptr);
  // Kinds without an animatable value have no curve, whatever their value field holds.
  EXPECT_EQ(ResolveEffectCurve(e, L"Source"), nullptr);
  EXPECT_EQ(ResolveEffectCurve(e, L"Motion"), nullptr);
  EXPECT_EQ(EvaluateEffectPath(e, L"Source", 0), 0.0);
  EXPECT_EQ(ResolveEffectCurve(e, L"Fill"), nullptr);  // a gradient has no value curve
  EXPECT_EQ(ResolveEffectCurve(e, L"Amount/More"), nullptr);
  EXPECT_EQ(ResolveEffectCurve(e, L"In/Out"), &e.params[4].value);
  EXPECT_EQ(ResolveEffectCurve(e, L"Missing/Angle"), nullptr);

  // A gradient curve resolved for writing lives in the parameter's own gradient.
  const Gradient& fillGradient = e.params[1].gradient.Write();
  EXPECT_EQ(ResolveEffectCurve(e, L"Fill/Color Stop 1/Red"), &fillGradient.colorStops[0].red);
  EXPECT_EQ(ResolveEffectCurve(e, L"Fill/Opacity Stop 4/Opacity"), &fillGradient.opacityStops[1].alpha);
  EXPECT_EQ(ResolveEffectCurve(e, L"Fill/Angle"), &fillGradient.angle);
  EXPECT_EQ(ResolveEffectCurve(e, L"Fill/Color Stop 9/Red"), nullptr);
  EXPECT_EQ(EvaluateEffectPath(e, L"Fill/Color Stop 1/Red", 10), 0.25);
  EXPECT_EQ(EvaluateEffectPath(e, L"Fill/Nothing", 10), 0.0);

  const Effect& ce = e;
  EXPECT_EQ(ResolveEffectCurve(ce, L"Fill/Center X"), &fillGradient.centerX);
}

TEST(InsertEffectAtProgramUnitEnd, KeepsTheStackGroupedByUnit) {
  auto stack = [] {
    std::vector<Effect> effects(3);
    effects[0].type = EffectType::GaussianBlur;
    effects[1].type = EffectType::Border;
    effects[2].type = EffectType::Gain;
    for (std::size_t i = 0; i < effects.size(); ++i) effects[i].id = i + 1;
    return effects;
  };
  struct Case {
    EffectType inserted;
    std::size_t position;
  };
  for (const Case& c : {Case{EffectType::StepRate, 0}, Case{EffectType::GaussianBlur, 1},
                        Case{EffectType::Compressor, 3}, Case{EffectType::Follow, 2}}) {
    std::vector<Effect> effects = stack();
    Effect added;
    added.id = 99;
    added.type = c.inserted;
    EXPECT_EQ(InsertEffectAtProgramUnitEnd(effects, added), c.position);
    ASSERT_EQ(effects.size(), 4u);
    EXPECT_EQ(effects[c.position].id, 99u);
  }
}

TEST(ControllingChoice, FlaggedChoiceWinsElseTheFirstChoice) {
  EffectParam a = NumberNamed(L"A", 1);
  a.WriteDescriptor().kind = EffectParamKind::Choice;
  a.WriteDescriptor().choices = {L"x", L"y"};
  EffectParam b = NumberNamed(L"B", 2);
  b.WriteDescriptor().kind = EffectParamKind::Choice;
  EffectParam shown = NumberNamed(L"Shown", 0);
  shown.WriteDescriptor().appliesToChoiceMask = 0b100;
  std::vector<EffectParam> list = {NumberNamed(L"N", 0), a, b, shown};
  EXPECT_EQ(ControllingChoice(list), &list[1]);
  EXPECT_FALSE(EffectParamApplies(list, list[3], 0));  // A = 1 selects bit 1
  list[2].WriteDescriptor().controlsChoiceMask = true;
  EXPECT_EQ(ControllingChoice(list), &list[2]);
  EXPECT_TRUE(EffectParamApplies(list, list[3], 0));  // B = 2 selects bit 2
  list[2].value.constant = 1.5;                       // halves round up to 2
  EXPECT_TRUE(EffectParamApplies(list, list[3], 0));
  list[2].value.constant = 2.5;
  EXPECT_FALSE(EffectParamApplies(list, list[3], 0));
  list[2].value.constant = 1.49;
  EXPECT_FALSE(EffectParamApplies(list, list[3], 0));
  list[2].value.constant = 64;
  list[3].WriteDescriptor().appliesToChoiceMask = ~std::uint64_t{0};
  EXPECT_FALSE(EffectParamApplies(list, list[3], 0));
  list[2].value.constant = -0.6;
  EXPECT_FALSE(EffectParamApplies(list, list[3], 0));
  EXPECT_TRUE(EffectParamApplies(list, list[0], 0));  // mask 0 always applies
}

TEST(ControllingChoice, EmptyChoiceListSelectsBitZeroOnlyAtZero) {
  EffectParam c;
  c.WriteDescriptor().name = L"Mode";
  c.WriteDescriptor().kind = EffectParamKind::Choice;
  EffectParam shown = NumberNamed(L"Shown", 0);
  shown.WriteDescriptor().appliesToChoiceMask = 1;
  std::vector<EffectParam> list = {c, shown};
  EXPECT_TRUE(EffectParamApplies(list, list[1], 0));
  list[0].value.constant = 0.7;
  EXPECT_FALSE(EffectParamApplies(list, list[1], 0));
}

TEST(EffectParamEquality, EqualDescriptorsNeedNotBeTheSameOne) {
  const EffectParam a = NumberNamed(L"Amount", 3);
  const EffectParam b = NumberNamed(L"Amount", 3);
  EXPECT_NE(&a.Descriptor(), &b.Descriptor());
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(MakeEffect(EffectType::Look, 1).params == MakeEffect(EffectType::Look, 2).params);
}

TEST(EffectParamEquality, EveryFieldTakesPart) {
  const EffectParam base = NumberNamed(L"Amount", 3);
  std::vector<std::pair<const char*, void (*)(EffectParam&)>> edits = {
      {"name", [](EffectParam& p) { p.WriteDescriptor().name = L"Other"; }},
      {"kind", [](EffectParam& p) { p.WriteDescriptor().kind = EffectParamKind::Choice; }},
      {"value", [](EffectParam& p) { p.value.SetKey(0, 3, zk::Interpolation::Linear); }},
      {"minimum", [](EffectParam& p) { p.WriteDescriptor().minimum = -1; }},
      {"maximum", [](EffectParam& p) { p.WriteDescriptor().maximum = 2; }},
      {"default", [](EffectParam& p) { p.WriteDescriptor().defaultValue = 4; }},
      {"mask", [](EffectParam& p) { p.WriteDescriptor().appliesToChoiceMask = 2; }},
      {"controls", [](EffectParam& p) { p.WriteDescriptor().controlsChoiceMask = true; }},
      {"step", [](EffectParam& p) { p.WriteDescriptor().step = 1; }},
      {"percent", [](EffectParam& p) { p.WriteDescriptor().percent = true; }},
      {"angle", [](EffectParam& p) { p.WriteDescriptor().angle = true; }},
      {"boolean", [](EffectParam& p) { p.WriteDescriptor().boolean = true; }},
      {"unit", [](EffectParam& p) { p.WriteDescriptor().unit = L"px"; }},
      {"log", [](EffectParam& p) { p.WriteDescriptor().logarithmic = true; }},
      {"hue", [](EffectParam& p) { p.WriteDescriptor().hue = true; }},
      {"choices", [](EffectParam& p) { p.WriteDescriptor().choices = {L"a"}; }},
      {"default gradient", [](EffectParam& p) { p.WriteDescriptor().defaultGradient.dither = false; }},
      {"default text", [](EffectParam& p) { p.WriteDescriptor().defaultText = L"t"; }},
      {"gradient", [](EffectParam& p) { p.gradient.Write().dither = false; }},
      {"reference", [](EffectParam& p) { p.reference = 5; }},
      {"scope", [](EffectParam& p) { p.referenceScope = 5; }},
      {"text", [](EffectParam& p) { p.text = L"t"; }},
  };
  EXPECT_TRUE(base == base);
  for (const auto& [field, edit] : edits) {
    EffectParam changed = base;
    edit(changed);
    EXPECT_FALSE(changed == base) << field;
  }
}

TEST(EffectParamRecord, DefaultsMatchTheRecordDefaults) {
  const EffectParam p;
  EXPECT_EQ(p.Kind(), EffectParamKind::Number);
  EXPECT_EQ(p.value.constant, 0.0);
  EXPECT_TRUE(p.value.keys.empty());
  EXPECT_EQ(p.Descriptor().maximum, 1.0);
  EXPECT_EQ(p.Descriptor().step, 0.01);
  EXPECT_EQ(p.gradient->space, zk::look::GradientSpace::Oklab);
  EXPECT_TRUE(p.gradient->dither);
  EXPECT_EQ(p.gradient->centerX.constant, 50.0);
  EXPECT_EQ(p.gradient->scale.constant, 100.0);
  EXPECT_TRUE(p.animation.empty());
}

}  // namespace
}  // namespace mt::project

namespace mt::project {
namespace {

TEST(ChoiceMaskBit, GenericAndVisualizationStyleRules) {
  struct Case {
    double value;
    std::uint64_t generic;
    std::uint64_t styles;
  };
  const Case cases[] = {
      {0, 1, 1},
      {2.5, 1u << 3, 1u << 3},
      {58, std::uint64_t{1} << 58, std::uint64_t{1} << 58},
      {59, std::uint64_t{1} << 59, std::uint64_t{1} << 63},
      {63, std::uint64_t{1} << 63, std::uint64_t{1} << 63},
      {64, 0, std::uint64_t{1} << 63},
      {70, 0, std::uint64_t{1} << 63},
      {71, 0, 0},
      {-0.6, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChoiceMaskBit(c.value, ChoiceMaskRule::Generic), c.generic) << c.value;
    EXPECT_EQ(ChoiceMaskBit(c.value, ChoiceMaskRule::VisualizationStyles), c.styles) << c.value;
  }
  EXPECT_EQ(ChoiceMaskRuleOf(EffectType::MusicVisualization), ChoiceMaskRule::VisualizationStyles);
  EXPECT_EQ(ChoiceMaskRuleOf(EffectType::ToneMap), ChoiceMaskRule::Generic);
}

TEST(ChoiceMaskBit, VisualizationEffectShowsLateStylesThroughBit63) {
  EffectParam style;
  style.WriteDescriptor().name = L"Style";
  style.WriteDescriptor().kind = EffectParamKind::Choice;
  style.WriteDescriptor().controlsChoiceMask = true;
  style.value.constant = 65;
  EffectParam late;
  late.WriteDescriptor().name = L"Late";
  late.WriteDescriptor().appliesToChoiceMask = std::uint64_t{1} << 63;
  Effect viz;
  viz.type = EffectType::MusicVisualization;
  viz.params = {style, late};
  EXPECT_TRUE(EffectParamApplies(viz, viz.params[1], 0));
  Effect other = viz;
  other.type = EffectType::Look;
  EXPECT_FALSE(EffectParamApplies(other, other.params[1], 0));
}

}  // namespace
}  // namespace mt::project
