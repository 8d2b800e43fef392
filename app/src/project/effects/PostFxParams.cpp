// Post-processing lists: "Amount", the row's own parameters, "Mix". The own
// parameters are derived from the definition rows by a few fixed naming rules.
#include <string_view>

#include "project/effects/EffectCatalog.h"
#include "project/effects/EffectParamBuilders.h"

namespace mt::project {

using namespace param_rows;

void AppendPostFxParams(EffectType type, std::vector<EffectParam>& out) {
  if (!IsPostFxEffect(type)) return;
  const PostFxDescription& row = kPostFxDescriptions[static_cast<std::int32_t>(type) - 93];
  out.push_back(Number(L"Amount", 100, 0, 100, 0.4).Percent());
  for (const PostFxParamDefinition& def : row.params) {
    if (def.name == nullptr || def.name[0] == L'\0') continue;
    const std::wstring_view name = def.name;
    if (name == L"Curve") {
      out.push_back(Choice(L"Curve", 1, {L"Reinhard", L"Filmic", L"Soft Clip"}));
      continue;
    }
    ParamRow p = Number(name, def.defaultValue, def.minimum, def.maximum,
                        def.maximum <= 24.0 ? 0.1 : 0.4);
    p.hue = name.find(L"Hue") != std::wstring_view::npos;
    p.angle = p.hue || name == L"Angle" || name == L"Direction" || name == L"Rotation";
    if (name == L"Segments" || name == L"Seed" || name == L"Levels") p.step = 1.0;
    if (name == L"Aspect") p.step = 0.01;
    if (name == L"White Point") p.appliesToChoiceMask = 5;  // Reinhard, Soft Clip
    out.push_back(std::move(p));
  }
  out.push_back(Number(L"Mix", 100, 0, 100, 0.4).Percent());
}

}  // namespace mt::project
