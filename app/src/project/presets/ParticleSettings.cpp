#include "project/presets/ParticleSettings.h"

#include <cmath>

#include "project/effects/Gradient.h"
#include "project/effects/MakeEffect.h"

namespace mt::project {
namespace {

// Looks parameters up by exact name and evaluates them at one time.
class ParamReader {
 public:
  ParamReader(const std::vector<EffectParam>& params, std::int64_t time) : params_(params), time_(time) {}

  const EffectParam* Find(std::wstring_view name) const {
    for (const EffectParam& param : params_) {
      if (param.Name() == name) return &param;
    }
    return nullptr;
  }

  // Writes the evaluated value through `out` when the parameter exists.
  bool Read(std::wstring_view name, double* out) const {
    const EffectParam* param = Find(name);
    if (param == nullptr) return false;
    *out = param->value.Evaluate(time_);
    return true;
  }

  // An option index: rounded half away from zero, then limited to
  // 0..count - 1; `fallback` when the parameter is missing or not a number.
  std::int32_t Index(std::wstring_view name, std::int32_t fallback, std::int32_t count) const {
    double v = 0.0;
    if (!Read(name, &v) || std::isnan(v)) return fallback;
    v = std::round(v);
    if (v < 0.0) return 0;
    if (v > count - 1) return count - 1;
    return static_cast<std::int32_t>(v);
  }

  std::int64_t Time() const { return time_; }

 private:
  const std::vector<EffectParam>& params_;
  std::int64_t time_;
};

// Limits to lo..hi, the upper bound first: NaN passes through unchanged.
double Limit(double v, double lo, double hi) {
  if (v > hi) v = hi;
  if (v < lo) v = lo;
  return v;
}

// The larger of v and `bound`; the bound when v is NaN.
double AtLeast(double v, double bound) {
  return v > bound ? v : bound;
}

}  // namespace

std::vector<EffectParam> ParticleSystemParams() {
  return MakeEffect(EffectType::ParticleSystem, 0).params;
}

ParticleSettings ResolveParticleSettings(const Effect& effect, std::int64_t time) {
  return ResolveParticleSettings(effect.params, time);
}

ParticleSettings ResolveParticleSettings(const std::vector<EffectParam>& params, std::int64_t time) {
  const ParamReader in(params, time);
  ParticleSettings s;
  double v = 0.0;
  if (in.Read(L"Particles", &v)) {
    v = std::round(v);
    s.particles = std::isnan(v) || v < 0.0 ? 0 : (v > 4000.0 ? 4000 : static_cast<std::int32_t>(v));
  }
  s.emit = in.Index(L"Emit", 0, 3);
  if (in.Read(L"Life", &v)) s.life = AtLeast(v, 0.01);
  if (in.Read(L"Life Variation", &v)) s.lifeVariation = Limit(v / 100.0, 0.0, 1.0);
  in.Read(L"Seed", &s.seed);
  s.emitter = static_cast<ParticleEmitter>(in.Index(L"Emitter", 2, 5));
  in.Read(L"Emitter X", &s.emitterX);
  in.Read(L"Emitter Y", &s.emitterY);
  in.Read(L"Emitter Width", &s.emitterWidth);
  in.Read(L"Emitter Height", &s.emitterHeight);
  in.Read(L"Emitter Angle", &s.emitterAngle);
  in.Read(L"Direction", &s.direction);
  in.Read(L"Spread", &s.spread);
  in.Read(L"Speed", &s.speed);
  if (in.Read(L"Speed Variation", &v)) s.speedVariation = Limit(v / 100.0, 0.0, 1.0);
  if (in.Read(L"Radial", &v)) s.radial = Limit(v / 100.0, 0.0, 1.0);
  in.Read(L"Gravity", &s.gravity);
  in.Read(L"Gravity Angle", &s.gravityAngle);
  in.Read(L"Wind X", &s.windX);
  in.Read(L"Wind Y", &s.windY);
  if (in.Read(L"Drag", &v)) s.drag = AtLeast(v, 0.0);
  in.Read(L"Turbulence", &s.turbulence);
  if (in.Read(L"Turbulence Scale", &v)) s.turbulenceScale = AtLeast(v, 0.01);
  in.Read(L"Turbulence Speed", &s.turbulenceSpeed);
  in.Read(L"Orbit", &s.orbit);
  s.shape = in.Index(L"Shape", 0, 6);
  if (in.Read(L"Size", &v)) s.size = AtLeast(v, 0.0);
  if (in.Read(L"Size Variation", &v)) s.sizeVariation = Limit(v / 100.0, 0.0, 1.0);
  if (in.Read(L"Grow", &v)) s.grow = AtLeast(v, 0.0);
  if (in.Read(L"Softness", &v)) s.softness = Limit(v, 0.0, 100.0);
  if (in.Read(L"Aspect", &v)) s.aspect = AtLeast(v, 1.0);
  in.Read(L"Rotation", &s.rotation);
  in.Read(L"Spin", &s.spin);
  if (in.Read(L"Spin Variation", &v)) s.spinVariation = Limit(v / 100.0, 0.0, 1.0);
  if (in.Read(L"Align to Motion", &v)) s.alignToMotion = v >= 0.5;
  if (in.Read(L"Stretch", &v)) s.stretch = AtLeast(v, 0.0);
  s.blendMode = static_cast<BlendMode>(in.Index(L"Blend Mode", 0, 14));
  if (in.Read(L"Opacity", &v)) s.opacity = Limit(v, 0.0, 100.0);
  if (in.Read(L"Fade In", &v)) s.fadeIn = Limit(v, 0.0, 100.0);
  if (in.Read(L"Fade Out", &v)) s.fadeOut = Limit(v, 0.0, 100.0);
  if (in.Read(L"Color Variation", &v)) s.colorVariation = Limit(v, 0.0, 100.0);
  const EffectParam* color = in.Find(L"Color");
  if (color != nullptr && color->Kind() == EffectParamKind::Gradient) {
    s.color = EvaluateGradient(color->gradient, time);
  } else {
    s.color = EvaluateGradient(MakeFlatGradient(1.0, 1.0, 1.0), 0);
  }
  return s;
}

bool ParticleInspectorShowsParam(std::wstring_view name, ParticleEmitter emitter) {
  if (name == L"Emitter Width" || name == L"Emitter Angle") return emitter != ParticleEmitter::Point;
  if (name == L"Emitter Height") {
    return emitter == ParticleEmitter::Rectangle || emitter == ParticleEmitter::Ellipse ||
           emitter == ParticleEmitter::Ring;
  }
  return true;
}

bool ParticlePlateIsAdditive(BlendMode mode) {
  return mode == BlendMode::Screen || mode == BlendMode::ColorDodge || mode == BlendMode::Add;
}

}  // namespace mt::project
