// Default lists of the lens effects: the five lens-family types and Swirl Bokeh.
//
// The lens family starts with a visible look; Swirl Bokeh starts at rest
// ("Size" 0), leaving the picture unchanged until "Size" is raised.
#include "project/effects/EffectParamBuilders.h"

namespace mt::project {
namespace {

using namespace param_rows;

ParamRow Percent100(const wchar_t* name, double defaultValue) {
  return Number(name, defaultValue, 0, 100, 0.4).Percent();
}

ParamRow Mix() { return Percent100(L"Mix", 100); }

// The lens family shares one shape: five rows, 0..100 percent unless a row
// names another shape, then "Mix".
enum class LensShape { Percent, SignedPercent, Angle, HueAngle };

struct LensRow {
  const wchar_t* name;
  double defaultValue;
  LensShape shape;
};

struct LensList {
  EffectType type;
  LensRow rows[5];
};

constexpr LensShape P = LensShape::Percent;

constexpr LensList kLensLists[] = {
    {EffectType::LensAnamorphic,
     {{L"Amount", 70, P},
      {L"Length", 50, P},
      {L"Threshold", 60, P},
      {L"Tint", 205, LensShape::HueAngle},
      {L"Softness", 40, P}}},
    {EffectType::LensSwirl,
     {{L"Amount", 70, P},
      {L"Swirl", 55, P},
      {L"Clear Center", 35, P},
      {L"Vignette", 40, P},
      {L"Softness", 30, P}}},
    {EffectType::LensMist,
     {{L"Amount", 60, P},
      {L"Size", 50, P},
      {L"Threshold", 55, P},
      {L"Lift", 30, P},
      {L"Warmth", 20, P}}},
    {EffectType::LensOldGlass,
     {{L"Amount", 70, P},
      {L"Distortion", 30, LensShape::SignedPercent},
      {L"Fringe", 45, P},
      {L"Corner Softness", 50, P},
      {L"Vignette", 45, P}}},
    {EffectType::LensTiltShift,
     {{L"Amount", 60, P},
      {L"Position", 50, P},
      {L"Focus Width", 30, P},
      {L"Angle", 0, LensShape::Angle},
      {L"Falloff", 50, P}}},
};

ParamRow LensParam(const LensRow& row) {
  switch (row.shape) {
    case LensShape::SignedPercent:
      return Number(row.name, row.defaultValue, -100, 100, 0.4).Percent();
    case LensShape::Angle: return Number(row.name, row.defaultValue, 0, 360, 0.5).Angle();
    case LensShape::HueAngle: return Number(row.name, row.defaultValue, 0, 360, 0.5).Angle().Hue();
    case LensShape::Percent: break;
  }
  return Percent100(row.name, row.defaultValue);
}

void AppendSwirlBokeh(std::vector<EffectParam>& out) {
  out.push_back(Percent100(L"Size", 0));
  out.push_back(Percent100(L"Swirl", 0));
  out.push_back(Percent100(L"Threshold", 60));
  out.push_back(Choice(L"Shape", 0,
                       {L"Circle", L"Square", L"Pentagon", L"Hexagon", L"Heptagon", L"Octagon"}));
  out.push_back(Number(L"Rotation", 0, 0, 360, 0.5).Angle());
  out.push_back(Number(L"Direction", 0, -100, 100, 0.4).Percent());
  out.push_back(Percent100(L"Edge", 0));
  out.push_back(Percent100(L"Cat Eye", 0));
  out.push_back(Percent100(L"Rings", 0));
  out.push_back(Percent100(L"Fringe", 0));
  out.push_back(Mix());
}

}  // namespace

void AppendLensEffectParams(EffectType type, std::vector<EffectParam>& out) {
  if (type == EffectType::SwirlBokeh) {
    AppendSwirlBokeh(out);
    return;
  }
  for (const LensList& list : kLensLists) {
    if (list.type != type) continue;
    for (const LensRow& row : list.rows) out.push_back(LensParam(row));
    out.push_back(Mix());
    return;
  }
}

}  // namespace mt::project
