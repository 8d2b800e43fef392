// Chromatic Zoom: nine percentages. "Amount" and "Fringe" start at 0 so that a
// newly added effect leaves the picture unchanged until the user dials it in.
#include "project/effects/ParamRows.h"

namespace mt::project::effect_params {

using namespace param_rows;

ParamList ChromaticZoom() {
  return {
      Percent(L"Amount", 0),    Percent(L"Fringe", 0),   Percent(L"Center X", 50),
      Percent(L"Center Y", 50), Percent(L"Power", 50),   Percent(L"Softness", 0),
      Percent(L"Grain", 0),     Percent(L"Vibrance", 0), Mix(),
  };
}

}  // namespace mt::project::effect_params
