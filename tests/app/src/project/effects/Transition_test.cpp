#include "project/effects/Transition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "project/effects/SmartTransition.h"

namespace mt::project {
namespace {

TransitionType TT(std::uint32_t t) {
  return static_cast<TransitionType>(t);
}

TEST(TransitionTiming, StartFollowsTheAlignment) {
  Transition t = MakeTransition(TransitionType::crossDissolve, 1);
  t.cutPoint = 100;
  t.duration = 25;
  EXPECT_EQ(t.Start(), 88);
  t.alignment = TransitionAlignment::startAtCut;
  EXPECT_EQ(t.Start(), 100);
  t.alignment = TransitionAlignment::endAtCut;
  EXPECT_EQ(t.Start(), 75);
  t.alignment = static_cast<TransitionAlignment>(7);
  EXPECT_EQ(t.Start(), 88);
  t.alignment = TransitionAlignment::centered;
  t.cutPoint = -100;
  EXPECT_EQ(t.Start(), -112);  // the halving truncates toward zero
}

TEST(TransitionTiming, ProgressAndFreeze) {
  Transition t = MakeTransition(TransitionType::crossDissolve, 1);
  t.cutPoint = 100;
  t.duration = 0;
  EXPECT_EQ(t.Progress(-5000), 1.0);
  t.duration = 40;  // covers [80, 120)
  EXPECT_EQ(t.Progress(0), 0.0);
  EXPECT_EQ(t.Progress(90), 0.25);
  EXPECT_EQ(t.Progress(120), 1.0);
  EXPECT_EQ(t.Progress(500), 1.0);

  t.freeze = true;
  t.freezePhase = 1.7;
  EXPECT_EQ(t.VisualProgress(90), 1.0);
  t.freezePhase = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(t.VisualProgress(90), 0.5);
  t.freezePhase = std::numeric_limits<double>::infinity();
  EXPECT_EQ(t.VisualProgress(90), 0.5);
  t.type = TransitionType::constantPower;
  EXPECT_EQ(t.VisualProgress(90), 0.25);
  t.freeze = false;
  t.type = TransitionType::crossDissolve;
  EXPECT_EQ(t.VisualProgress(90), 0.25);
}

TEST(MakeTransition, NewTransitionDefaults) {
  const Transition t = MakeTransition(TransitionType::kineticSlide, 9);
  EXPECT_EQ(t.id, 9u);
  EXPECT_EQ(t.type, TransitionType::kineticSlide);
  EXPECT_EQ(t.cutPoint, 0);
  EXPECT_EQ(t.duration, 0);
  EXPECT_EQ(t.alignment, TransitionAlignment::centered);
  EXPECT_EQ(t.outgoingClipId, 0u);
  EXPECT_EQ(t.incomingClipId, 0u);
  EXPECT_EQ(t.freezePhase, 0.5);
  EXPECT_FALSE(t.freeze);
  EXPECT_TRUE(t.package.empty());
  EXPECT_EQ(t.params, TransitionParams(TransitionType::kineticSlide));
  const EffectParam* easing = t.Find(L"Easing");
  ASSERT_NE(easing, nullptr);
  EXPECT_EQ(easing->value.constant, 5.0);
  ASSERT_EQ(easing->Descriptor().choices.size(), 6u);
  EXPECT_EQ(easing->Descriptor().choices[5], L"Overshoot");
  EXPECT_EQ(easing->Descriptor().maximum, 5.0);
}

TEST(TransitionParams, DefaultListsPerType) {
  for (std::uint32_t t : {0u, 1u, 2u, 3u, 15u, 37u, 54u, 55u, 56u, 57u, 58u, 1000u}) {
    EXPECT_TRUE(TransitionParams(TT(t)).empty()) << t;
  }
  auto left = TransitionParams(TransitionType::wipeLeft);
  auto right = TransitionParams(TransitionType::wipeRight);
  ASSERT_EQ(left.size(), 4u);
  EXPECT_EQ(left[0].Descriptor().defaultValue, 180.0);
  EXPECT_EQ(right[0].Descriptor().defaultValue, 0.0);
  EXPECT_TRUE(left[0].Descriptor().angle);
  EXPECT_EQ(left[3].Descriptor().choices, (std::vector<std::wstring>{L"White", L"Black"}));
  right[0] = left[0];
  EXPECT_EQ(left, right);  // the only difference is the angle

  EXPECT_EQ(TransitionParams(TransitionType::cardFlip)[1].Descriptor().maximum, 150.0);
  EXPECT_EQ(TransitionParams(TransitionType::boxTurn)[0].Descriptor().maximum, 200.0);
  EXPECT_EQ(TransitionParams(TransitionType::sphereReveal).size(), 4u);
  const auto glide = TransitionParams(TransitionType::kineticGlide);
  ASSERT_EQ(glide.size(), 4u);
  EXPECT_EQ(glide[0].Descriptor().defaultValue, 8.0);
  EXPECT_EQ(glide[0].Descriptor().maximum, 100.0);
  EXPECT_EQ(glide[1].Descriptor().defaultValue, 90.0);
  EXPECT_EQ(TransitionParams(TransitionType::kineticZoomIn)[2].Descriptor().defaultValue, 2.0);

  EXPECT_EQ(TransitionParams(TransitionType::kineticPush, "anything"), TransitionParams(TransitionType::kineticPush));
  EXPECT_TRUE(TransitionParams(TransitionType::smartTransition, "noSuchPackage").empty());

  for (std::uint32_t t = 0; t < kTransitionTypeCount; ++t) {
    for (const EffectParam& p : TransitionParams(TT(t))) {
      EXPECT_EQ(p.value.constant, p.Descriptor().defaultValue) << t;
      EXPECT_TRUE(p.value.keys.empty()) << t;
      if (p.Kind() == EffectParamKind::Choice) {
        EXPECT_EQ(p.Descriptor().maximum, static_cast<double>(p.Descriptor().choices.size() - 1)) << t;
        EXPECT_EQ(p.Descriptor().step, 1.0) << t;
      }
    }
  }
}

TEST(TransitionEvaluate, FallsBackToTheTypeDefaults) {
  Transition wipe = MakeTransition(TransitionType::wipeLeft, 1);
  wipe.Find(L"Softness")->value.SetKey(0, 10, zk::Interpolation::Linear);
  wipe.Find(L"Softness")->value.SetKey(100, 20, zk::Interpolation::Linear);
  EXPECT_EQ(wipe.Evaluate(L"Softness", 50), 15.0);
  wipe.params.clear();
  EXPECT_EQ(wipe.Evaluate(L"Angle", 0), 180.0);
  EXPECT_EQ(wipe.Evaluate(L"Nothing", 0), 0.0);
  EXPECT_EQ(wipe.Find(L"angle"), nullptr);
}

TEST(ConformTransitionParams, KeepsValuesAndDropsWhatTheTypeNoLongerHas) {
  EXPECT_FALSE(ConformTransitionParams(nullptr));

  Transition wipe = MakeTransition(TransitionType::wipeLeft, 1);
  EXPECT_FALSE(ConformTransitionParams(&wipe));
  wipe.Find(L"Angle")->value.constant = 400;  // kept unclamped
  EXPECT_FALSE(ConformTransitionParams(&wipe));
  EXPECT_EQ(wipe.Find(L"Angle")->value.constant, 400.0);

  Transition stale = MakeTransition(TransitionType::wipeLeft, 1);
  EffectParam extra;
  extra.WriteDescriptor().name = L"Retired";
  stale.params.push_back(extra);
  stale.params[1].WriteDescriptor().maximum = 5;  // an old range
  stale.params[1].value.constant = 3;             // a stored value
  EXPECT_TRUE(ConformTransitionParams(&stale));
  ASSERT_EQ(stale.params.size(), 4u);
  EXPECT_EQ(stale.Find(L"Retired"), nullptr);
  EXPECT_EQ(stale.params[1].Descriptor().maximum, 100.0);
  EXPECT_EQ(stale.params[1].value.constant, 3.0);

  // Same length but a changed kind: the stored value is dropped.
  Transition kinds = MakeTransition(TransitionType::wipeRight, 1);
  kinds.params[3].WriteDescriptor().kind = EffectParamKind::Number;
  kinds.params[3].value.constant = 1;
  EXPECT_TRUE(ConformTransitionParams(&kinds));
  EXPECT_EQ(kinds.params[3].Kind(), EffectParamKind::Choice);
  EXPECT_EQ(kinds.params[3].value.constant, 0.0);

  // A smart transition whose package is unknown keeps what it stored.
  Transition smart;
  smart.type = TransitionType::smartTransition;
  smart.package = "noSuchPackage";
  smart.params.push_back(extra);
  EXPECT_FALSE(ConformTransitionParams(&smart));
  EXPECT_EQ(smart.params.size(), 1u);
}

TEST(TransitionLook, CopyAuthoredLookLeavesPlacementAlone) {
  Transition source = MakeTransition(TransitionType::wipeLeft, 5);
  source.package = "pkg";
  source.packageVersion = 3;
  source.packageSeed = 77;
  source.soundId = "whoosh";
  source.soundMediaId = 12;
  source.freeze = true;
  source.freezePhase = 0.2;
  Transition target = MakeTransition(TransitionType::crossDissolve, 6);
  target.cutPoint = 500;
  target.duration = 50;
  target.outgoingClipId = 1;
  target.CopyAuthoredLookFrom(source);
  EXPECT_EQ(target.params, source.params);
  EXPECT_EQ(target.packageSeed, 77u);
  EXPECT_EQ(target.soundId, "whoosh");
  EXPECT_EQ(target.freezePhase, 0.2);
  EXPECT_EQ(target.id, 6u);
  EXPECT_EQ(target.type, TransitionType::crossDissolve);
  EXPECT_EQ(target.cutPoint, 500);
  EXPECT_EQ(target.outgoingClipId, 1u);
  target.CopyAuthoredLookFrom(target);
  EXPECT_EQ(target.params, source.params);
}

TEST(TransitionKeys, RoundTripNamesAndFamilies) {
  std::set<std::string_view> keys;
  for (std::uint32_t t = 0; t < kTransitionTypeCount; ++t) {
    const std::string_view key = TransitionTypeKey(TT(t));
    EXPECT_TRUE(keys.insert(key).second) << key;
    TransitionType back = TransitionType::crossDissolve;
    ASSERT_TRUE(TransitionTypeFromKey(key, back)) << key;
    EXPECT_EQ(back, TT(t));
    EXPECT_FALSE(TransitionName(TT(t)).empty());
  }
  EXPECT_EQ(TransitionTypeKey(TransitionType::dipToBlack), "dipToBlack");
  EXPECT_EQ(TransitionTypeKey(TT(55)), "constantPower");
  EXPECT_EQ(TransitionTypeKey(TT(57)), "smartTransition");
  EXPECT_EQ(TransitionTypeKey(TT(58)), "crossDissolve");
  TransitionType untouched = TransitionType::cardFlip;
  EXPECT_FALSE(TransitionTypeFromKey("CrossDissolve", untouched));
  EXPECT_EQ(untouched, TransitionType::cardFlip);

  EXPECT_EQ(TransitionName(TT(58)), L"Transition");
  EXPECT_EQ(TransitionCategory(TT(58)), L"Dissolve");
  EXPECT_EQ(TransitionName(TT(27)), L"Pipe Drop");
  EXPECT_EQ(TransitionCategory(TT(27)), L"Stylize");
  EXPECT_EQ(TransitionCategory(TT(8)), L"3D");
  EXPECT_EQ(TransitionName(TT(56)), L"Linear Fade");
  EXPECT_EQ(TransitionCategory(TT(57)), L"Smart");

  TransitionAlignment alignment = TransitionAlignment::centered;
  EXPECT_TRUE(TransitionAlignmentFromKey("endAtCut", alignment));
  EXPECT_EQ(alignment, TransitionAlignment::endAtCut);
  EXPECT_FALSE(TransitionAlignmentFromKey("center", alignment));
  EXPECT_EQ(TransitionAlignmentKey(TransitionAlignment::startAtCut), "startAtCut");

  int creative = 0;
  for (std::uint32_t t = 0; t < 60; ++t) creative += IsCreativeTransition(TT(t));
  EXPECT_EQ(creative, 40);
  EXPECT_EQ(CreativeTransitionIndex(TT(54)), 39);
  EXPECT_EQ(CreativeTransitionIndex(TT(14)), -1);
  EXPECT_EQ(KineticTransitionIndex(TT(14)), 5);
  EXPECT_EQ(KineticTransitionIndex(TT(15)), -1);
}

TEST(TransitionCatalog, OffersEveryTypeButTheSmartOne) {
  const auto& catalog = TransitionCatalog();
  EXPECT_EQ(&catalog, &TransitionCatalog());
  ASSERT_EQ(catalog.size(), 57u);
  EXPECT_EQ(catalog.front(), TT(0));
  EXPECT_EQ(catalog.back(), TT(56));
}

TEST(MakeSmartTransition, UnknownPackageGivesAPlainDissolve) {
  const Transition t = MakeSmartTransition("noSuchPackage", 4, 1000);
  EXPECT_EQ(t.id, 4u);
  EXPECT_EQ(t.type, TransitionType::crossDissolve);
  EXPECT_EQ(t.cutPoint, 0);
  EXPECT_TRUE(t.params.empty());
  EXPECT_TRUE(t.package.empty());
  EXPECT_EQ(t.freezePhase, 0.5);
  Transition lost;
  lost.type = TransitionType::smartTransition;
  lost.package = "noSuchPackage";
  EXPECT_EQ(TransitionDisplayName(lost), L"Smart Transition");
  EXPECT_EQ(TransitionDisplayCategory(lost), L"Smart");
}

}  // namespace
}  // namespace mt::project
