#include "project/presets/VisualizationPresets.h"

#include <cstddef>
#include <cstdint>

#include "project/effects/VisualizationStyle.h"
#include "project/presets/VisualizationSettings.h"

namespace mt::project {
namespace {

using Values = std::vector<VisualizationPresetValue>;

// Slow attack and release, soft beats. Built on first use, like the table that
// copies it, so no order of static initialisation can catch it empty.
const Values& Calm() {
  static const Values calm = {
      {L"Attack", 65},          {L"Release", 650},      {L"Smoothing", 65},
      {L"Frequency Blend", 55}, {L"Beat Falloff", 420}, {L"Reaction", 45},
      {L"Beat Amount", 20},     {L"Speed", 65},         {L"Glow", 20},
  };
  return calm;
}

// Fast attack, strong beats and onsets.
const Values& Punchy() {
  static const Values punchy = {
      {L"Attack", 8},     {L"Release", 160},     {L"Beat Amount", 75}, {L"Beat Falloff", 180},
      {L"Reaction", 135}, {L"Onset Amount", 35}, {L"Glow", 55},        {L"Speed", 120},
  };
  return punchy;
}

constexpr std::int32_t kFirstBackdropStyle = 53;

void TuneForStyle(Effect& effect) {
  const std::int32_t style = ResolveVisualization(effect, 0).style;
  ApplyVisualizationStyleTuning(effect, static_cast<VisualizationStyle>(style));
}

}  // namespace

const std::vector<VisualizationPreset>& VisualizationPresets() {
  // clang-format off
  static const std::vector<VisualizationPreset> presets = {
      {"prism", L"Prism",
       {{0.18, 0.32, 0.86}, {0.58, 0.38, 0.94}, {0.22, 0.84, 0.96}, {0.77, 0.96, 1.0}}, {}},
      {"blue_hour", L"Blue Hour",
       {{0.04, 0.09, 0.24}, {0.12, 0.28, 0.55}, {0.32, 0.58, 0.8}, {0.78, 0.88, 1.0}}, Calm()},
      {"ember", L"Ember",
       {{0.25, 0.025, 0.08}, {0.78, 0.12, 0.09}, {1.0, 0.48, 0.12}, {1.0, 0.9, 0.57}}, Punchy()},
      {"tidal", L"Tidal",
       {{0.025, 0.16, 0.23}, {0.025, 0.43, 0.46}, {0.18, 0.78, 0.65}, {0.8, 1.0, 0.86}}, Calm()},
      {"electric_orchid", L"Electric Orchid",
       {{0.18, 0.035, 0.42}, {0.62, 0.08, 0.76}, {1.0, 0.22, 0.6}, {0.55, 0.87, 1.0}}, Punchy()},
      {"silverline", L"Silverline",
       {{0.12, 0.15, 0.21}, {0.32, 0.39, 0.47}, {0.62, 0.72, 0.8}, {0.97, 0.99, 1.0}}, Calm()},
      {"copper_current", L"Copper Current",
       {{0.025, 0.07, 0.1}, {0.08, 0.34, 0.38}, {0.82, 0.34, 0.13}, {1.0, 0.85, 0.56}},
       {{L"Attack", 24}, {L"Release", 480}, {L"Smoothing", 55}, {L"Reaction", 85}, {L"Beat Amount", 35},
        {L"Beat Falloff", 360}, {L"Speed", 80}, {L"Glow", 30}}},
      {"polar_light", L"Polar Light",
       {{0.015, 0.035, 0.12}, {0.09, 0.22, 0.48}, {0.18, 0.76, 0.72}, {0.83, 1.0, 0.92}},
       {{L"Attack", 90}, {L"Release", 900}, {L"Smoothing", 75}, {L"Reaction", 55}, {L"Beat Amount", 15},
        {L"Beat Falloff", 650}, {L"Speed", 45}, {L"Glow", 25}}},
      {"ultraviolet", L"Ultraviolet",
       {{0.025, 0.015, 0.1}, {0.27, 0.055, 0.58}, {0.76, 0.18, 0.79}, {0.96, 0.72, 1.0}},
       {{L"Attack", 12}, {L"Release", 280}, {L"Smoothing", 45}, {L"Reaction", 110}, {L"Beat Amount", 50},
        {L"Beat Falloff", 260}, {L"Onset Amount", 20}, {L"Speed", 95}, {L"Glow", 40}}},
  };
  // clang-format on
  return presets;
}

bool ApplyVisualizationPreset(Effect& effect, std::string_view key) {
  if (effect.type != EffectType::MusicVisualization) return false;
  const std::vector<VisualizationPreset>& presets = VisualizationPresets();
  std::size_t index = 0;
  while (index < presets.size() && key != presets[index].key) ++index;
  if (index == presets.size()) return false;
  const VisualizationPreset& preset = presets[index];

  for (const EffectParam& fresh : VisualizationParams()) {
    if (fresh.Name() == L"Style") continue;
    if (EffectParam* param = effect.Find(fresh.Name())) {
      *param = fresh;
    } else {
      effect.params.push_back(fresh);
    }
  }
  TuneForStyle(effect);

  if (EffectParam* color = effect.Find(L"Color")) {
    std::vector<GradientColorStop>& stops = color->gradient.Write().colorStops;
    for (std::size_t i = 0; i < 4 && i < stops.size(); ++i) {
      stops[i].red = zk::ConstantCurve(preset.colors[i][0]);
      stops[i].green = zk::ConstantCurve(preset.colors[i][1]);
      stops[i].blue = zk::ConstantCurve(preset.colors[i][2]);
    }
  }
  for (const VisualizationPresetValue& setting : preset.values) {
    if (EffectParam* param = effect.Find(setting.parameter)) param->value = zk::ConstantCurve(setting.value);
  }
  // "prism" sets no values; the styles that borrow a backdrop's palette keep it.
  if (preset.values.empty() && ResolveVisualization(effect, 0).style >= kFirstBackdropStyle) TuneForStyle(effect);
  return true;
}

}  // namespace mt::project
