#include "project/effects/SmartTransition.h"

#include <gtest/gtest.h>

namespace mt::project {
namespace {

TEST(SmartTransitionSeed, MixesKeyIdAndCut) {
  const std::uint64_t seed = MakeSmartTransitionSeed("dissolve", 7, 1000);
  EXPECT_EQ(seed, MakeSmartTransitionSeed("dissolve", 7, 1000));
  EXPECT_NE(seed, MakeSmartTransitionSeed("dissolve", 8, 1000));
  EXPECT_NE(seed, MakeSmartTransitionSeed("dissolve", 7, 1001));
  EXPECT_NE(seed, MakeSmartTransitionSeed("Dissolve", 7, 1000));
  // SplitMix64 of 0 and FNV-1a of "" are well-known values; the chain is
  // mix(cut ^ mix(fnv ^ mix(id))).
  auto mix = [](std::uint64_t x) {
    std::uint64_t z = x + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  EXPECT_EQ(mix(0), 0xE220A8397B1DCDAFull);
  const std::uint64_t fnvEmpty = 0xCBF29CE484222325ull;
  EXPECT_EQ(MakeSmartTransitionSeed("", 0, 0), mix(0 ^ mix(fnvEmpty ^ mix(0))));
  EXPECT_EQ(MakeSmartTransitionSeed("", 5, -1), mix(static_cast<std::uint64_t>(-1) ^ mix(fnvEmpty ^ mix(5))));
  // A known answer for a short id.
  EXPECT_EQ(MakeSmartTransitionSeed("abc", 1, 0), 0x7B5F2D8B31C00E7Dull);
}

TEST(SmartTransitionCatalog, LookupIsExact) {
  EXPECT_EQ(FindSmartTransition(""), nullptr);
  EXPECT_EQ(FindSmartTransition("builtinKinetic"), nullptr);
  EXPECT_TRUE(SmartTransitionParams("builtinKinetic").empty());
  EXPECT_EQ(&SmartTransitionCatalog(), &SmartTransitionCatalog());
  for (const TransitionPackage& package : SmartTransitionCatalog()) {
    EXPECT_EQ(FindSmartTransition(package.id), &package);
    EXPECT_EQ(SmartTransitionParams(package.id), package.params);
  }
}

TEST(RenderTransitionPackages, BuiltInsBesideTheCatalog) {
  EXPECT_EQ(FindRenderTransitionPackage("dissolve"), FindSmartTransition("dissolve"));
  EXPECT_EQ(FindRenderTransitionPackage(""), nullptr);
  EXPECT_EQ(FindRenderTransitionPackage("builtinspatial"), nullptr);
  const TransitionPackage* kinetic = FindRenderTransitionPackage("builtinKinetic");
  const TransitionPackage* spatial = FindRenderTransitionPackage("builtinSpatial");
  ASSERT_NE(kinetic, nullptr);
  ASSERT_NE(spatial, nullptr);
  EXPECT_EQ(FindRenderTransitionPackage("builtinKinetic"), kinetic);
  EXPECT_EQ(kinetic->name, L"Kinetic");
  EXPECT_EQ(spatial->category, L"3D");
  EXPECT_EQ(spatial->description, L"Two-input renderer for existing spatial transitions.");
  struct Row {
    const TransitionPackage* package;
    std::size_t index;
    const wchar_t* name;
    double minimum, maximum, defaultValue, step;
    bool percent, angle;
  };
  const Row rows[] = {
      {kinetic, 0, L"Intensity", 0, 200, 100, 0.4, true, false},
      {kinetic, 1, L"Variant", 0, 5, 0, 1, false, false},
      {kinetic, 2, L"Amount", 0, 300, 100, 0.4, true, false},
      {kinetic, 3, L"Direction", 0, 360, 0, 0.5, false, true},
      {kinetic, 4, L"Easing", 0, 5, 1, 1, false, false},
      {kinetic, 5, L"Motion Blur", 0, 100, 30, 0.4, true, false},
      {spatial, 1, L"Variant", 0, 2, 0, 1, false, false},
      {spatial, 5, L"Softness", 0, 200, 100, 0.4, true, false},
      {spatial, 7, L"Center Y", 0, 100, 50, 0.4, true, false},
  };
  EXPECT_EQ(kinetic->params.size(), 6u);
  EXPECT_EQ(spatial->params.size(), 8u);
  for (const Row& r : rows) {
    const EffectParamDescriptor& d = r.package->params[r.index].Descriptor();
    EXPECT_EQ(d.name, r.name);
    EXPECT_EQ(d.minimum, r.minimum) << r.index;
    EXPECT_EQ(d.maximum, r.maximum) << r.index;
    EXPECT_EQ(d.defaultValue, r.defaultValue) << r.index;
    EXPECT_EQ(d.step, r.step) << r.index;
    EXPECT_EQ(d.percent, r.percent) << r.index;
    EXPECT_EQ(d.angle, r.angle) << r.index;
    EXPECT_EQ(r.package->params[r.index].value.constant, r.defaultValue);
  }
  // The built-ins keep every package rule too.
  std::string error;
  EXPECT_TRUE(ValidateSmartTransitionPackages({*kinetic, *spatial}, &error)) << error;
}

TEST(LegacyTransitionMapping, MapsEachOlderType) {
  struct Case {
    TransitionType type;
    const char* package;  // null: no smart equivalent
    std::vector<float> values;
  };
  const Case cases[] = {
      {TransitionType::crossDissolve, "dissolve", {100, 0, 0, 0, 30}},
      {TransitionType::filmDissolve, "dissolve", {100, 2, 0, 0, 30}},
      {TransitionType::wipeLeft, "wipe", {100, 0, 180, 2, 0, 0}},
      {TransitionType::wipeRight, "wipe", {100, 0, 0, 2, 0, 0}},
      {TransitionType::kineticZoomOut, "builtinKinetic", {100, 1, 40, 0, 2, 25}},
      {TransitionType::kineticGlide, "builtinKinetic", {100, 5, 8, 90, 1, 0}},
      {TransitionType::boxTurn, "builtinSpatial", {100, 0, 100, 100, 100, 100, 50, 50}},
      {TransitionType::sphereReveal, "builtinSpatial", {100, 1, 100, 100, 100, 100, 50, 50}},
      {TransitionType::comicPanelFlip, "panelSpread", {100, 18, 50}},
      {TransitionType::dipToBlack, nullptr, {}},
      {TransitionType::dipToWhite, nullptr, {}},
      {TransitionType::constantPower, nullptr, {}},
      {TransitionType::constantGain, nullptr, {}},
      {TransitionType::smartTransition, nullptr, {}},
      {TransitionType::cartoonPunch, nullptr, {}},
      {static_cast<TransitionType>(99), nullptr, {}},
  };
  for (const Case& c : cases) {
    const LegacyTransitionMapping m = SmartTransitionForLegacyType(c.type, nullptr, 0);
    if (c.package == nullptr) {
      EXPECT_EQ(m.package, nullptr) << static_cast<int>(c.type);
    } else {
      ASSERT_NE(m.package, nullptr) << static_cast<int>(c.type);
      EXPECT_EQ(m.package->id, c.package);
      EXPECT_EQ(m.values.size(), m.package->params.size());
    }
    EXPECT_EQ(m.values, c.values) << static_cast<int>(c.type);
  }
}

TEST(LegacyTransitionMapping, ReadsThePlacedTransition) {
  Transition wipe = MakeTransition(TransitionType::wipeLeft, 3);
  wipe.Find(L"Angle")->value = zk::ConstantCurve(45);
  wipe.Find(L"Border")->value.SetKey(0, 0, zk::Interpolation::Linear);
  wipe.Find(L"Border")->value.SetKey(100, 20, zk::Interpolation::Linear);
  const LegacyTransitionMapping m = SmartTransitionForLegacyType(TransitionType::wipeLeft, &wipe, 50);
  ASSERT_NE(m.package, nullptr);
  EXPECT_EQ(m.values, (std::vector<float>{100, 0, 45, 2, 10, 0}));

  // A dissolve's own parameters are never read.
  Transition dissolve = MakeTransition(TransitionType::crossDissolve, 4);
  EffectParamDescriptor hold;
  hold.name = L"Hold";
  hold.defaultValue = 80;
  dissolve.params.push_back(EffectParam(hold));
  EXPECT_EQ(SmartTransitionForLegacyType(TransitionType::crossDissolve, &dissolve, 0).values,
            (std::vector<float>{100, 0, 0, 0, 30}));

  // Sphere Reveal reads Refraction, never Perspective, and falls back to 100.
  Transition sphere = MakeTransition(TransitionType::sphereReveal, 5);
  sphere.Find(L"Refraction")->value = zk::ConstantCurve(140);
  sphere.Find(L"Center X")->value = zk::ConstantCurve(20);
  EffectParamDescriptor perspective;
  perspective.name = L"Perspective";
  perspective.defaultValue = 7;
  sphere.params.push_back(EffectParam(perspective));
  EXPECT_EQ(SmartTransitionForLegacyType(TransitionType::sphereReveal, &sphere, 0).values,
            (std::vector<float>{100, 1, 140, 100, 100, 100, 20, 50}));
  sphere.params.erase(sphere.params.begin());  // no Refraction any more
  EXPECT_EQ(SmartTransitionForLegacyType(TransitionType::sphereReveal, &sphere, 0).values[2], 100.0f);

  // A kinetic transition's Amount at the time asked.
  Transition push = MakeTransition(TransitionType::kineticPush, 6);
  push.Find(L"Amount")->value.SetKey(0, 0, zk::Interpolation::Linear);
  push.Find(L"Amount")->value.SetKey(10, 100, zk::Interpolation::Linear);
  EXPECT_EQ(SmartTransitionForLegacyType(TransitionType::kineticPush, &push, 5).values[2], 50.0f);
}

TEST(PlacedTransitionName, PackageNameOnlyForSmartTransitions) {
  EXPECT_EQ(PlacedTransitionName(TransitionType::smartTransition, "lumaDissolve"), L"Luma Dissolve");
  EXPECT_EQ(PlacedTransitionName(TransitionType::smartTransition, ""), L"Smart Transition");
  EXPECT_EQ(PlacedTransitionName(TransitionType::smartTransition, "noSuchPackage"), L"Smart Transition");
  EXPECT_EQ(PlacedTransitionName(TransitionType::crossDissolve, "lumaDissolve"), L"Dissolve");
  EXPECT_EQ(PlacedTransitionName(static_cast<TransitionType>(200), ""), L"Transition");
}

}  // namespace
}  // namespace mt::project
