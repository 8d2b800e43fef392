// Post-processing lists: "Amount", the row's own parameters, "Mix". The own
// parameters follow from the table row's name and range by a few fixed rules.
#include <string_view>

#include "project/effects/ParamRows.h"

namespace mt::project::effect_params {

using namespace param_rows;

ParamList PostFx(std::initializer_list<PostFxRow> rows) {
  ParamList list = {Percent(L"Amount", 100)};
  for (const PostFxRow& def : rows) {
    const std::wstring_view name = def.name;
    if (name == L"Curve") {
      list.push_back(Choice(L"Curve", 1, {L"Reinhard", L"Filmic", L"Soft Clip"}));
      continue;
    }
    ParamRow p = Number(name, def.defaultValue, def.minimum, def.maximum, def.maximum <= 24.0 ? 0.1 : 0.4);
    p.hue = name.find(L"Hue") != std::wstring_view::npos;
    p.angle = p.hue || name == L"Angle" || name == L"Direction" || name == L"Rotation";
    if (name == L"Segments" || name == L"Seed" || name == L"Levels") p.step = 1.0;
    if (name == L"Aspect") p.step = 0.01;
    if (name == L"White Point") p.appliesToChoiceMask = 5;  // Reinhard, Soft Clip
    list.push_back(std::move(p));
  }
  list.push_back(Mix());
  return list;
}

}  // namespace mt::project::effect_params
