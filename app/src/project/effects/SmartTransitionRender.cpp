// The two render packages of the older transition types and the mapping of
// those types onto render packages. The render programs read values by
// position in the package's parameter order, so the rows here are part of the
// contract with them.
#include <array>
#include <utility>

#include "project/effects/ParamRows.h"
#include "project/effects/SmartTransition.h"

namespace mt::project {
namespace {

using namespace param_rows;

constexpr std::string_view kKineticId = "builtinKinetic";
constexpr std::string_view kSpatialId = "builtinSpatial";

ParamRow Pct(const wchar_t* name, double minimum, double maximum, double defaultValue) {
  return Number(name, defaultValue, minimum, maximum, 0.4).Percent();
}

TransitionPackage BuiltIn(std::string_view id, const wchar_t* name, const wchar_t* category, const wchar_t* description,
                          const ParamList& rows) {
  TransitionPackage package;
  package.id = std::string(id);
  package.name = name;
  package.category = category;
  package.description = description;
  package.params.reserve(rows.size());
  for (const EffectParamDescriptor& row : rows) package.params.emplace_back(row);
  return package;
}

const TransitionPackage& KineticPackage() {
  static const TransitionPackage kPackage = BuiltIn(
      kKineticId, L"Kinetic", L"Kinetic", L"Two-input renderer for existing kinetic transitions.",
      {Pct(L"Intensity", 0, 200, 100), Number(L"Variant", 0, 0, 5, 1), Pct(L"Amount", 0, 300, 100),
       Number(L"Direction", 0, 0, 360, 0.5).Angle(), Number(L"Easing", 1, 0, 5, 1), Pct(L"Motion Blur", 0, 100, 30)});
  return kPackage;
}

const TransitionPackage& SpatialPackage() {
  static const TransitionPackage kPackage =
      BuiltIn(kSpatialId, L"Spatial", L"3D", L"Two-input renderer for existing spatial transitions.",
              {Pct(L"Intensity", 0, 200, 100), Number(L"Variant", 0, 0, 2, 1), Pct(L"Perspective", 0, 200, 100),
               Pct(L"Shading", 0, 200, 100), Pct(L"Travel", 0, 200, 100), Pct(L"Softness", 0, 200, 100),
               Pct(L"Center X", 0, 100, 50), Pct(L"Center Y", 0, 100, 50)});
  return kPackage;
}

// The transition's own parameter of that name at `time`, else `fallback`;
// the type's defaults are not consulted.
double OwnOr(const Transition& transition, std::wstring_view name, std::int64_t time, double fallback) {
  const EffectParam* param = transition.Find(name);
  return param != nullptr ? param->value.Evaluate(time) : fallback;
}

LegacyTransitionMapping Kinetic(TransitionType type, const Transition& t, std::int64_t time) {
  LegacyTransitionMapping mapping;
  const TransitionPackage* package = FindRenderTransitionPackage(kKineticId);
  mapping.values = {100.0f,
                    static_cast<float>(KineticTransitionIndex(type)),
                    static_cast<float>(t.Evaluate(L"Amount", time)),
                    static_cast<float>(t.Evaluate(L"Direction", time)),
                    static_cast<float>(t.Evaluate(L"Easing", time)),
                    static_cast<float>(t.Evaluate(L"Motion Blur", time))};
  mapping.package = package;
  return mapping;
}

LegacyTransitionMapping Spatial(TransitionType type, const Transition& t, std::int64_t time) {
  LegacyTransitionMapping mapping;
  float variant = 0.0f;
  std::wstring_view depth = L"Perspective";
  if (type == TransitionType::sphereReveal) {
    variant = 1.0f;
    depth = L"Refraction";
  } else if (type == TransitionType::cardFlip) {
    variant = 2.0f;
  }
  mapping.values = {100.0f,
                    variant,
                    static_cast<float>(OwnOr(t, depth, time, 100)),
                    static_cast<float>(OwnOr(t, L"Shading", time, 100)),
                    static_cast<float>(OwnOr(t, L"Travel", time, 100)),
                    static_cast<float>(OwnOr(t, L"Edge Softness", time, 100)),
                    static_cast<float>(OwnOr(t, L"Center X", time, 50)),
                    static_cast<float>(OwnOr(t, L"Center Y", time, 50))};
  mapping.package = FindRenderTransitionPackage(kSpatialId);
  return mapping;
}

struct Override {
  std::wstring_view name;
  double value;
};

// A catalog package at its defaults with fixed overrides; a wipe also takes
// the placed transition's own edge settings.
LegacyTransitionMapping Catalog(TransitionType type, std::string_view id, std::initializer_list<Override> overrides,
                                const Transition* transition, std::int64_t time) {
  LegacyTransitionMapping mapping;
  const TransitionPackage* package = FindSmartTransition(id);
  if (package == nullptr) return mapping;
  const bool wipe = type == TransitionType::wipeLeft || type == TransitionType::wipeRight;
  mapping.values.reserve(package->params.size());
  for (const EffectParam& param : package->params) {
    const std::wstring& name = param.Name();
    double value = param.Descriptor().defaultValue;
    for (const Override& o : overrides) {
      if (o.name == name) {
        value = o.value;
        break;
      }
    }
    if (wipe && transition != nullptr &&
        (name == L"Angle" || name == L"Softness" || name == L"Border" || name == L"Border Color")) {
      value = transition->Evaluate(name, time);
    }
    mapping.values.push_back(static_cast<float>(value));
  }
  mapping.package = package;
  return mapping;
}

}  // namespace

const TransitionPackage* FindRenderTransitionPackage(std::string_view id) {
  if (const TransitionPackage* package = FindSmartTransition(id)) return package;
  const TransitionPackage& kinetic = KineticPackage();
  const TransitionPackage& spatial = SpatialPackage();
  if (id == kKineticId) return &kinetic;
  if (id == kSpatialId) return &spatial;
  return nullptr;
}

LegacyTransitionMapping SmartTransitionForLegacyType(TransitionType type, const Transition* transition,
                                                     std::int64_t time) {
  const bool kinetic = IsKineticTransition(type);
  const bool spatial =
      type == TransitionType::boxTurn || type == TransitionType::sphereReveal || type == TransitionType::cardFlip;
  if (kinetic || spatial) {
    // Without a placed transition the type's default parameters stand in.
    const Transition stand = transition != nullptr ? Transition{} : MakeTransition(type, 0);
    const Transition& t = transition != nullptr ? *transition : stand;
    return kinetic ? Kinetic(type, t, time) : Spatial(type, t, time);
  }
  switch (type) {
    case TransitionType::crossDissolve:
      return Catalog(type, "dissolve", {{L"Curve", 0}, {L"Dip", 0}}, transition, time);
    case TransitionType::filmDissolve:
      return Catalog(type, "dissolve", {{L"Curve", 2}, {L"Dip", 0}}, transition, time);
    case TransitionType::wipeLeft:
      return Catalog(type, "wipe", {{L"Shape", 0}, {L"Angle", 180}, {L"Softness", 2}, {L"Border", 0}}, transition,
                     time);
    case TransitionType::wipeRight:
      return Catalog(type, "wipe", {{L"Shape", 0}, {L"Angle", 0}, {L"Softness", 2}, {L"Border", 0}}, transition, time);
    case TransitionType::comicPanelFlip:
      return Catalog(type, "panelSpread", {}, transition, time);
    default:
      return {};
  }
}

}  // namespace mt::project
