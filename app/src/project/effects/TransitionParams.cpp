// Default parameter lists of the transition types. Names, order and defaults
// are part of the document format: stored transitions are conformed to them.
// The descriptors are built once; every transition of a type shares them.
#include "framework/core/Easing.h"
#include "project/effects/ParamRows.h"
#include "project/effects/Transition.h"

namespace mt::project {
namespace {

using namespace param_rows;

ParamList WipeParams(double angle) {
  return {
      Number(L"Angle", angle, 0, 360, 0.5).Angle(),
      Number(L"Softness", 2, 0, 100, 0.4).Percent(),
      Number(L"Border", 0, 0, 100, 0.4).Percent(),
      Choice(L"Border Color", 0, {L"White", L"Black"}),
  };
}

ParamRow EasingParam(zk::KineticEase ease) {
  std::vector<std::wstring> labels;
  for (std::int32_t e = 0; e <= 5; ++e) labels.emplace_back(zk::KineticEaseName(static_cast<zk::KineticEase>(e)));
  return Choice(L"Easing", static_cast<int>(ease), labels);
}

ParamList MakeKineticParams(TransitionType type) {
  struct Row {
    double amount, amountMax, direction;
    zk::KineticEase ease;
    double motionBlur;
  };
  static constexpr Row kRows[6] = {
      {40, 300, 0, zk::KineticEase::EaseOut, 25},       // kineticZoomIn
      {40, 300, 0, zk::KineticEase::EaseOut, 25},       // kineticZoomOut
      {100, 200, 180, zk::KineticEase::Smooth, 20},     // kineticPush
      {100, 200, 180, zk::KineticEase::Overshoot, 15},  // kineticSlide
      {100, 300, 180, zk::KineticEase::Smooth, 85},     // kineticWhipPan
      {8, 100, 90, zk::KineticEase::Smooth, 0},         // kineticGlide
  };
  const Row& row = kRows[KineticTransitionIndex(type)];
  return {
      Number(L"Amount", row.amount, 0, row.amountMax, 0.4).Percent(),
      Number(L"Direction", row.direction, 0, 360, 0.5).Angle(),
      EasingParam(row.ease),
      Number(L"Motion Blur", row.motionBlur, 0, 100, 0.4).Percent(),
  };
}

ParamList DescriptorsOf(TransitionType type) {
  switch (type) {
    case TransitionType::wipeLeft:
      return WipeParams(180);
    case TransitionType::wipeRight:
      return WipeParams(0);
    case TransitionType::boxTurn:
      return {Number(L"Perspective", 100, 0, 200, 0.4).Percent(), Number(L"Shading", 100, 0, 200, 0.4).Percent()};
    case TransitionType::sphereReveal:
      return {Number(L"Refraction", 100, 0, 200, 0.4).Percent(), Number(L"Edge Softness", 100, 0, 200, 0.4).Percent(),
              Number(L"Center X", 50, 0, 100, 0.4).Percent(), Number(L"Center Y", 50, 0, 100, 0.4).Percent()};
    case TransitionType::cardFlip:
      return {Number(L"Travel", 100, 0, 200, 0.4).Percent(), Number(L"Perspective", 100, 0, 150, 0.4).Percent(),
              Number(L"Shading", 100, 0, 200, 0.4).Percent()};
    default:
      break;
  }
  if (IsKineticTransition(type)) return MakeKineticParams(type);
  return {};
}

}  // namespace

std::vector<EffectParam> TransitionParams(TransitionType type) {
  static const std::vector<ParamList> kLists = [] {
    std::vector<ParamList> lists;
    for (std::uint32_t t = 0; t < kTransitionTypeCount; ++t)
      lists.push_back(DescriptorsOf(static_cast<TransitionType>(t)));
    return lists;
  }();
  const auto t = static_cast<std::uint32_t>(type);
  std::vector<EffectParam> params;
  if (t >= kTransitionTypeCount) return params;
  for (const EffectParamDescriptor& descriptor : kLists[t]) params.emplace_back(PermanentDescriptor(descriptor));
  return params;
}

}  // namespace mt::project
