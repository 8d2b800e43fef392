// The particle presets: the catalog, the effects they make (values as
// constants, defaults untouched, gradients with their stop ids) and the
// reverse match, which must tell every preset apart and notice any edit.

#include "project/presets/ParticlePresets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

TEST(ParticlePresets, CatalogOrderAndTexts) {
  const std::vector<ParticlePreset>& presets = ParticlePresets();
  ASSERT_EQ(presets.size(), 28u);
  EXPECT_EQ(presets[0].name, L"Snow");
  EXPECT_EQ(presets[0].category, L"Weather");
  EXPECT_EQ(presets[0].keywords, L"winter flakes falling white");
  EXPECT_EQ(presets[13].name, L"Blizzard");
  EXPECT_EQ(presets[27].name, L"Stardust");
  EXPECT_EQ(presets[27].description, L"A slow field of distant points fading in and out");
  std::set<std::wstring> names;
  for (const ParticlePreset& p : presets) {
    EXPECT_TRUE(names.insert(p.name).second) << "names are unique";
    EXPECT_EQ(p.keywords.find(L"  "), std::wstring::npos);
  }
  EXPECT_EQ(&ParticlePresets(), &presets) << "built once";
}

TEST(MakeParticlePreset, SetsValuesAsConstantsAndKeepsDefaults) {
  const Effect snow = MakeParticlePreset(0, 77);
  EXPECT_EQ(snow.id, 77u);
  EXPECT_EQ(snow.type, EffectType::ParticleSystem);
  const EffectParam* particles = snow.Find(L"Particles");
  EXPECT_EQ(particles->value, zk::ConstantCurve(320));
  EXPECT_EQ(particles->Descriptor().defaultValue, 220);
  EXPECT_EQ(snow.Find(L"Emitter Y")->value, zk::ConstantCurve(-8));
  EXPECT_EQ(snow.Find(L"Rotation")->value, zk::ConstantCurve(0)) << "unlisted parameters keep their defaults";
  const Gradient& color = snow.Find(L"Color")->gradient;
  ASSERT_EQ(color.colorStops.size(), 2u);
  ASSERT_EQ(color.opacityStops.size(), 2u);
  EXPECT_EQ(GradientStopIds(color), (std::vector<std::uint64_t>{1, 2, 3, 4}));
  for (const auto& stop : color.colorStops) EXPECT_EQ(stop.midpoint, zk::ConstantCurve(50));
  EXPECT_EQ(color.colorStops[1].green, zk::ConstantCurve(0.93));
  EXPECT_EQ(color.space, zk::look::GradientSpace::Oklab);
  EXPECT_EQ(MakeParticlePreset(13, 77).Find(L"Color")->gradient, color) << "Blizzard shares Snow's gradient";

  const Effect emberEffect = MakeParticlePreset(2, 1);
  const Gradient& embers = emberEffect.Find(L"Color")->gradient;
  ASSERT_EQ(embers.colorStops.size(), 3u);
  EXPECT_EQ(GradientStopIds(embers), (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6}));
}

TEST(MakeParticlePreset, OverridesStayInsideTheirRanges) {
  for (std::size_t i = 0; i < ParticlePresets().size(); ++i) {
    const Effect effect = MakeParticlePreset(i, 1);
    for (const EffectParam& p : effect.params) {
      if (p.Kind() == EffectParamKind::Gradient) continue;
      EXPECT_GE(p.value.constant, p.Descriptor().minimum) << i << " " << std::string(p.Name().begin(), p.Name().end());
      EXPECT_LE(p.value.constant, p.Descriptor().maximum) << i << " " << std::string(p.Name().begin(), p.Name().end());
    }
  }
}

TEST(MakeParticlePreset, PastTheEndIsThePlainParticleSystem) {
  EXPECT_EQ(MakeParticlePreset(28, 5), MakeEffect(EffectType::ParticleSystem, 5));
  EXPECT_EQ(MakeParticlePreset(static_cast<std::size_t>(-1), 5), MakeEffect(EffectType::ParticleSystem, 5));
}

TEST(MatchingParticlePreset, EveryPresetRoundTrips) {
  for (std::size_t i = 0; i < ParticlePresets().size(); ++i) {
    EXPECT_EQ(MatchingParticlePreset(MakeParticlePreset(i, 900 + i)), static_cast<std::int32_t>(i));
  }
}

TEST(MatchingParticlePreset, AnyEditOrAnotherTypeGivesNone) {
  Effect changed = MakeParticlePreset(4, 1);
  changed.Find(L"Size")->value = zk::ConstantCurve(12.5);
  EXPECT_EQ(MatchingParticlePreset(changed), -1);

  Effect keyed = MakeParticlePreset(4, 1);
  keyed.Find(L"Size")->value.SetKey(0, 12, zk::Interpolation::Linear);  // the same value, as a key
  EXPECT_EQ(MatchingParticlePreset(keyed), -1);

  Effect recoloured = MakeParticlePreset(4, 1);
  recoloured.Find(L"Color")->gradient.Write().colorStops[0].red = zk::ConstantCurve(0.1);
  EXPECT_EQ(MatchingParticlePreset(recoloured), -1);

  Effect renamedBack = MakeParticlePreset(4, 1);
  renamedBack.Find(L"Size")->value = zk::ConstantCurve(11);
  renamedBack.Find(L"Size")->value = zk::ConstantCurve(12);
  EXPECT_EQ(MatchingParticlePreset(renamedBack), 4) << "back to the preset's value is the preset again";

  EXPECT_EQ(MatchingParticlePreset(MakeEffect(EffectType::ParticleSystem, 1)), -1);
  Effect other = MakeParticlePreset(0, 1);
  other.type = EffectType::Bokeh;
  EXPECT_EQ(MatchingParticlePreset(other), -1);
}

}  // namespace
}  // namespace mt::project
