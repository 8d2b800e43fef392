// The twelve creative effects share one list of six controls; only the
// defaults of the first five differ by type.
#include "project/effects/ParamRows.h"

namespace mt::project::effect_params {

using namespace param_rows;

ParamList Creative(CreativeDefaults d) {
  return {
      Number(L"Intensity", d.intensity, 0, 200, 0.4).Percent(), Number(L"Scale", d.scale, 1, 200, 0.4).Percent(),
      Number(L"Speed", d.speed, -200, 200, 0.4).Percent(),      Percent(L"Chaos", d.chaos, 0.3),
      Number(L"Hue", d.hue, 0, 360, 0.5).Angle().Hue(),         Mix(),
  };
}

}  // namespace mt::project::effect_params
