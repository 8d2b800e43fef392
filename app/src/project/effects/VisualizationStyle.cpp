#include "project/effects/VisualizationStyle.h"

#include <utility>

#include "project/effects/EffectTypeTable.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

void SetConstant(zk::Curve& curve, double value) {
  curve.keys.clear();
  curve.constant = value;
}

void SetIfPresent(Effect& effect, const wchar_t* name, double value) {
  if (EffectParam* param = effect.Find(name)) SetConstant(param->value, value);
}

// The backdrop that shares its name with the style's label, or null.
const EffectTypeDescriptor* BackdropTwin(std::int32_t style) {
  const EffectTypeDescriptor* visualization = FindEffectType(EffectType::MusicVisualization);
  if (visualization == nullptr || visualization->params.empty()) return nullptr;
  const std::vector<std::wstring>& labels = visualization->params.front().choices;
  if (style < 0 || static_cast<std::size_t>(style) >= labels.size()) return nullptr;
  for (const EffectTypeDescriptor& row : EffectTypeTable()) {
    if (row.family == EffectFamily::Backdrop && row.name == labels[static_cast<std::size_t>(style)]) return &row;
  }
  return nullptr;
}

}  // namespace

Gradient EdgeVisualizationGradient() {
  Gradient gradient;
  const Effect visualization = MakeEffect(EffectType::MusicVisualization, 0);
  if (const EffectParam* color = visualization.Find(L"Color")) gradient = color->gradient;
  static constexpr double kColors[4][3] = {{0.98, 0.42, 0.62}, {0.96, 0.52, 0.7}, {0.9, 0.62, 0.86}, {0.8, 0.72, 0.98}};
  for (size_t i = 0; i < 4 && i < gradient.colorStops.size(); ++i) {
    SetConstant(gradient.colorStops[i].red, kColors[i][0]);
    SetConstant(gradient.colorStops[i].green, kColors[i][1]);
    SetConstant(gradient.colorStops[i].blue, kColors[i][2]);
  }
  if (gradient.opacityStops.size() >= 2) {
    SetConstant(gradient.opacityStops[0].alpha, 100.0);
    SetConstant(gradient.opacityStops[1].alpha, 35.0);
  }
  return gradient;
}

bool ApplyVisualizationStyleTuning(Effect& effect, VisualizationStyle style) {
  if (effect.type != EffectType::MusicVisualization) return false;
  const int32_t value = static_cast<int32_t>(style);
  if (value >= 53 && value <= kLastVisualizationStyle) {
    const EffectTypeDescriptor* twin = BackdropTwin(value);
    const Effect backdrop = MakeEffect(twin != nullptr ? twin->type : EffectType::MusicVisualization, 0);
    EffectParam* color = effect.Find(L"Color");
    const EffectParam* source = backdrop.Find(L"Gradient");
    if (color != nullptr && source != nullptr) {
      color->gradient = source->gradient;
      std::vector<GradientColorStop>& stops = color->gradient.Write().colorStops;
      if (stops.size() >= 2) {
        GradientColorStop extra = stops[1];
        extra.id = 6;
        SetConstant(extra.offset, 35.0);
        stops.insert(stops.begin() + 1, std::move(extra));
      }
    }
    SetIfPresent(effect, L"Speed", 65.0);
    SetIfPresent(effect, L"Glow", 0.0);
    return true;
  }
  if (style == VisualizationStyle::Edge) {
    SetIfPresent(effect, L"Attack", 30.0);
    SetIfPresent(effect, L"Release", 400.0);
    SetIfPresent(effect, L"Time Smoothing", 120.0);
    SetIfPresent(effect, L"Smoothing", 45.0);
    SetIfPresent(effect, L"Bands", 40.0);
    SetIfPresent(effect, L"High Frequency", 10000.0);
    SetIfPresent(effect, L"Fill", 60.0);
    SetIfPresent(effect, L"Glow", 35.0);
    SetIfPresent(effect, L"Beat Response", 0.0);
    SetIfPresent(effect, L"Beat Amount", 25.0);
    SetIfPresent(effect, L"Color Along", 1.0);
    if (EffectParam* color = effect.Find(L"Color")) color->gradient = EdgeVisualizationGradient();
    return true;
  }
  return false;
}

}  // namespace mt::project
