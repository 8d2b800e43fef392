#include "project/presets/VisualizationSettings.h"

#include <algorithm>
#include <cmath>

#include "project/effects/EffectTypeTable.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

// Reads each parameter of the effect at one time, or the list's default when
// the effect lacks it.
class Reader {
 public:
  Reader(const Effect& effect, std::int64_t time)
      : effect_(effect), time_(time), defaults_(&FindEffectType(EffectType::MusicVisualization)->params) {}

  double Value(std::wstring_view name) const {
    if (const EffectParam* param = effect_.Find(name)) return param->value.Evaluate(time_);
    for (const EffectParamDescriptor& row : *defaults_) {
      if (row.name == name) return row.defaultValue;
    }
    return 0.0;
  }

  double PercentOf(std::wstring_view name, double most) const {
    const double v = Value(name);
    return v > 0.0 ? std::min(v, most) / 100.0 : 0.0;
  }

  double MsOf(std::wstring_view name, double most) const {
    const double v = Value(name);
    return v > 0.0 ? std::min(v, most) / 1000.0 : 0.0;
  }

  std::int32_t Choice(std::wstring_view name, std::int32_t count, std::int32_t fallback) const {
    const double k = std::trunc(Value(name) + 0.5);
    return k >= 0.0 && k < count ? static_cast<std::int32_t>(k) : fallback;
  }

  bool Toggle(std::wstring_view name) const { return Value(name) >= 0.5; }

  // min(v, most) / divisor above `floor`, else `otherwise`.
  double Above(std::wstring_view name, double floor, double most, double divisor, double otherwise) const {
    const double v = Value(name);
    return v > floor ? std::min(v, most) / divisor : otherwise;
  }

  // A whole count: min(v, most) + 0.5 truncated above `floor`, else `floor`.
  std::int32_t Count(std::wstring_view name, double floor, double most) const {
    const double v = Value(name);
    return v > floor ? static_cast<std::int32_t>(std::trunc(std::min(v, most) + 0.5))
                     : static_cast<std::int32_t>(floor);
  }

 private:
  const Effect& effect_;
  std::int64_t time_;
  const std::vector<EffectParamDescriptor>* defaults_;
};

}  // namespace

bool VisualizationSettings::NeedsPerChannel() const {
  if (channels != 1) return false;
  if (style == 0 || style == 1 || style == 3) return true;
  if (style == 32) return symmetric;
  return false;
}

std::int32_t VisualizationSettings::HistoryRows() const {
  return style == 5 || style == 6 ? depth : 0;
}

std::vector<EffectParam> VisualizationParams() {
  return MakeEffect(EffectType::MusicVisualization, 0).params;
}

VisualizationSettings ResolveVisualization(const Effect& effect, std::int64_t time) {
  VisualizationSettings s;
  if (effect.type != EffectType::MusicVisualization) return s;
  const Reader in(effect, time);
  s.style = in.Choice(L"Style", 71, 0);
  s.intensity = in.PercentOf(L"Intensity", 200);
  s.amplitude = in.PercentOf(L"Amplitude", 200);
  s.speed = in.PercentOf(L"Speed", 300);
  s.reaction = in.PercentOf(L"Reaction", 200);
  s.beatFalloff = in.Above(L"Beat Falloff", 20, 2000, 1000, 0.02);
  s.frequencyBlend = in.PercentOf(L"Frequency Blend", 100);
  s.beatCooldown = in.MsOf(L"Beat Cooldown", 2000);
  s.onsetAmount = in.PercentOf(L"Onset Amount", 100);
  s.sensitivity = in.PercentOf(L"Sensitivity", 400);
  s.attack = in.MsOf(L"Attack", 500);
  s.release = in.MsOf(L"Release", 2000);
  s.timeSmoothing = in.MsOf(L"Time Smoothing", 1000);
  s.smoothing = in.PercentOf(L"Smoothing", 100);
  s.bands = in.Count(L"Bands", 4, 128);
  s.lowFrequency = in.Above(L"Low Frequency", 20, 2000, 1, 20);
  s.highFrequency = in.Above(L"High Frequency", 200, 20000, 1, 200);
  if (!(s.highFrequency > s.lowFrequency * 1.05)) s.highFrequency = s.lowFrequency * 1.05;
  s.mirror = in.Choice(L"Mirror", 4, 0);
  s.channels = in.Choice(L"Channels", 2, 0);
  s.fill = in.Above(L"Fill", 10, 100, 100, 0.1);
  s.roundCaps = in.Toggle(L"Round Caps");
  s.peakHold = in.Toggle(L"Peak Hold");
  s.peakFall = in.Above(L"Peak Fall", 100, 3000, 1000, 0.1);
  s.innerRadius = in.PercentOf(L"Inner Radius", 90);
  s.window = in.Above(L"Window", 0.5, 30, 1, 0.5);
  s.playhead = in.PercentOf(L"Playhead", 100);
  s.depth = in.Count(L"Depth", 4, 128);
  s.perspective = in.PercentOf(L"Perspective", 100);
  s.size = in.Above(L"Size", 10, 100, 100, 0.1);
  s.rings = in.Toggle(L"Rings");
  s.colorAlong = in.Choice(L"Color Along", 3, 0);
  s.glow = in.PercentOf(L"Glow", 100);
  s.beatResponse = in.Choice(L"Beat Response", 4, 1);
  s.beatAmount = in.PercentOf(L"Beat Amount", 100);
  s.offset = in.Above(L"Offset", -2000, 2000, 1000, -2.0);
  s.shape = in.Choice(L"Shape", 2, 0);
  s.edge = in.Choice(L"Edge", 4, 0);
  s.align = in.Choice(L"Align", 3, 0);
  s.length = in.Above(L"Length", 10, 100, 100, 0.1);
  s.fade = in.PercentOf(L"Fade", 100);
  s.height = in.Above(L"Height", 2, 60, 100, 0.02);
  s.blur = in.PercentOf(L"Blur", 100);
  s.baseline = in.PercentOf(L"Baseline", 50);
  s.ambient = in.PercentOf(L"Ambient", 100);
  s.sway = in.PercentOf(L"Sway", 100);
  s.symmetric = in.Toggle(L"Symmetric");
  return s;
}

}  // namespace mt::project
