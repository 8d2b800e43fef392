// Chromatic Zoom: nine percentages. "Amount" and "Fringe" start at 0 so that a
// newly added effect leaves the picture unchanged until the user dials it in.
#include "project/effects/EffectParamBuilders.h"

namespace mt::project {

using namespace param_rows;

void AppendChromaticZoomParams(EffectType type, std::vector<EffectParam>& out) {
  if (type != EffectType::ChromaticZoom) return;
  struct Row {
    const wchar_t* name;
    double defaultValue;
  };
  static constexpr Row kRows[] = {
      {L"Amount", 0},  {L"Fringe", 0},    {L"Center X", 50}, {L"Center Y", 50}, {L"Power", 50},
      {L"Softness", 0}, {L"Grain", 0},    {L"Vibrance", 0},  {L"Mix", 100},
  };
  for (const Row& row : kRows) out.push_back(Number(row.name, row.defaultValue, 0, 100, 0.4).Percent());
}

}  // namespace mt::project
