// Default lists of the lens effects: the lens-family shape and Swirl Bokeh.
//
// The lens family starts with a visible look; Swirl Bokeh starts at rest
// ("Size" 0), leaving the picture unchanged until "Size" is raised.
#include "project/effects/ParamRows.h"

namespace mt::project::effect_params {
namespace {

using namespace param_rows;

ParamRow LensParam(const LensRow& row) {
  switch (row.shape) {
    case LensShape::SignedPercent:
      return SignedPercent(row.name, row.defaultValue);
    case LensShape::Angle:
      return Number(row.name, row.defaultValue, 0, 360, 0.5).Angle();
    case LensShape::HueAngle:
      return Number(row.name, row.defaultValue, 0, 360, 0.5).Angle().Hue();
    case LensShape::Percent:
      break;
  }
  return Percent(row.name, row.defaultValue);
}

}  // namespace

ParamList Lens(const LensRow (&rows)[5]) {
  ParamList list;
  for (const LensRow& row : rows) list.push_back(LensParam(row));
  list.push_back(Mix());
  return list;
}

ParamList SwirlBokeh() {
  return {
      Percent(L"Size", 0),
      Percent(L"Swirl", 0),
      Percent(L"Threshold", 60),
      Choice(L"Shape", 0, {L"Circle", L"Square", L"Pentagon", L"Hexagon", L"Heptagon", L"Octagon"}),
      Number(L"Rotation", 0, 0, 360, 0.5).Angle(),
      Number(L"Direction", 0, -100, 100, 0.4).Percent(),
      Percent(L"Edge", 0),
      Percent(L"Cat Eye", 0),
      Percent(L"Rings", 0),
      Percent(L"Fringe", 0),
      Mix(),
  };
}

}  // namespace mt::project::effect_params
