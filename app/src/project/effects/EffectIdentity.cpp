#include "project/effects/EffectIdentity.h"

#include "framework/look/LookRender.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace mt::project {
namespace {

using T = EffectType;

// Frames the cost estimate assumes Slow Shutter blends for its choices 0..5.
constexpr double kFramesByShutter[6] = {1, 2, 4, 8, 15, 16};
// Costs of the lens family by lens index: Anamorphic, Swirl Lens, Mist Filter, Old
// Glass, Tilt Shift.
constexpr double kLensCosts[5] = {0.346, 0.034, 0.486, 0.018, 0.293};

// The effect's parameters read at one time.
class Reader {
 public:
  Reader(const Effect& effect, std::int64_t time) : effect_(effect), time_(time) {}

  // The value, 0 when the parameter is missing.
  double v(const wchar_t* name) const {
    const EffectParam* p = effect_.Find(name);
    return p ? p->value.Evaluate(time_) : 0.0;
  }
  // A missing parameter is neither zero nor near anything.
  bool zero(const wchar_t* name) const {
    const EffectParam* p = effect_.Find(name);
    return p != nullptr && std::abs(p->value.Evaluate(time_)) <= 1e-9;
  }
  bool near(const wchar_t* name, double x) const {
    const EffectParam* p = effect_.Find(name);
    return p != nullptr && std::abs(p->value.Evaluate(time_) - x) <= 0.001;
  }
  bool small(const wchar_t* name) const { return near(name, 0); }
  bool allSmall(std::initializer_list<const wchar_t*> names) const {
    return std::all_of(names.begin(), names.end(), [&](const wchar_t* n) { return small(n); });
  }
  bool anyAbove(std::initializer_list<const wchar_t*> names, double limit) const {
    return std::any_of(names.begin(), names.end(), [&](const wchar_t* n) { return std::abs(v(n)) > limit; });
  }
  // Exactly n parameters, no gradient among them, each at its default.
  bool atDefaults(size_t n) const {
    if (effect_.params.size() != n) return false;
    return std::all_of(effect_.params.begin(), effect_.params.end(), [&](const EffectParam& p) {
      return p.Kind() != EffectParamKind::Gradient &&
             std::abs(p.value.Evaluate(time_) - p.Descriptor().defaultValue) <= 1e-9;
    });
  }

 private:
  const Effect& effect_;
  std::int64_t time_;
};

bool IsAudio(T type) {
  return DomainOf(type) == EffectDomain::Audio;
}

bool HasNoSourceTrack(const Effect& effect) {
  const EffectParam* source = effect.Find(L"Source Track");
  return source == nullptr || source->reference == 0;
}

bool IdentityByType(const Effect& effect, const Reader& r) {
  const T type = effect.type;
  if (IsTapeEffect(type) || IsCreativeEffect(type)) return r.zero(L"Mix");
  if (IsOverlayEffect(type) || IsBackdropEffect(type)) return r.zero(L"Opacity");
  if (IsLensEffect(type)) return r.zero(L"Mix") || r.zero(L"Amount");
  switch (type) {
    case T::Transform:
      return r.atDefaults(5);
    case T::GaussianBlur:
    case T::BrightnessContrast:
      return r.zero(L"Mix") || r.atDefaults(3);
    case T::ColorBalance:
      return r.zero(L"Mix") || r.atDefaults(6);
    case T::Sharpen:
      return r.zero(L"Mix") || r.atDefaults(2);
    case T::LumaKey:
    case T::ChromaKey:
    case T::SlowShutter:
    case T::Cutout:
    case T::AnalogFinish:
      return r.zero(L"Mix");
    case T::Stabilize:
      return r.zero(L"Strength");
    case T::Timecode:
      return r.zero(L"Opacity");
    case T::Look:
      return r.atDefaults(121);
    case T::Border:
      return r.zero(L"Thickness") && (r.zero(L"Shadow") || r.zero(L"Shadow Opacity"));
    case T::Captions:
      return HasNoSourceTrack(effect) || r.zero(L"Opacity");
    case T::Receiver:
      if (r.zero(L"Mix")) return true;
      if (!r.near(L"Signal", 100)) return false;
      if (!r.allSmall({L"Vertical Hold", L"Horizontal Hold", L"Black Level", L"Ghost", L"Hum", L"Head Switch",
                       L"Jitter", L"Crinkle", L"Head Clog", L"Tracking", L"Dropouts"})) {
        return false;
      }
      return effect.Find(L"Search") != nullptr && std::abs(r.v(L"Search") - 1) < 0.5;
    case T::ChromaticZoom:
      return r.zero(L"Mix") || r.allSmall({L"Amount", L"Fringe", L"Softness", L"Grain", L"Vibrance"});
    case T::PictureTube:
      return r.zero(L"Mix") ||
             r.allSmall({L"Curve", L"Scanlines", L"Glow", L"Mask", L"Flicker", L"Fringe", L"Tint", L"Vignette"});
    case T::SwirlBokeh:
      return r.zero(L"Mix") || r.small(L"Size");
    default:
      return false;  // Drop Shadow, Step Rate, Frame Hold, Particles, Visualization, Follow, ...
  }
}

double BackdropCost(T type) {
  switch (type) {
    case T::BackdropDrift:
      return 0.037;
    case T::BackdropNebula:
      return 0.033;
    case T::BackdropNeonCircuit:
      return 0.042;
    case T::BackdropGildedGarden:
      return 0.06;
    default:
      return 0.025;
  }
}

double PostFxCost(T type) {
  switch (type) {
    case T::Bloom:
      return 0.111;
    case T::DirectionalBlur:
      return 0.035;
    case T::RadialBlur:
      return 0.053;
    case T::ZoomBlur:
      return 0.051;
    case T::EdgeDetect:
      return 0.021;
    case T::LensFlare:
      return 0.022;
    case T::LightShafts:
      return 0.069;
    case T::LensDirt:
      return 0.024;
    case T::EdgeSmoothing:
      return 0.018;
    case T::Deband:
      return 0.031;
    default:
      return 0.008;
  }
}

double SlowShutterCost(const Reader& r) {
  double rounded = std::round(r.v(L"Shutter"));  // halves away from zero
  if (std::isnan(rounded)) rounded = 0;
  const auto i = static_cast<size_t>(std::clamp(rounded, 0.0, 5.0));
  return (kFramesByShutter[i] - 1) * 5.5 + 0.008;
}

}  // namespace

bool IsVideoEffectIdentityAt(const Effect& effect, std::int64_t time) {
  if (!effect.enabled || IsAudio(effect.type)) return true;
  const Reader r(effect, time);
  if (IsPostFxEffect(effect.type)) return r.zero(L"Amount") || r.zero(L"Mix");
  return IdentityByType(effect, r);
}

bool VideoEffectRendersFromTimelineTime(const Effect& effect, std::int64_t time) {
  const T type = effect.type;
  if (!effect.enabled || IsAudio(type)) return false;
  const Reader r(effect, time);
  if (IsPostFxEffect(type)) {
    if (!EffectAnimatesOverTime(type) || std::abs(r.v(L"Speed")) <= 1e-9) return false;
    const EffectParam* amount = effect.Find(L"Amount");
    return amount != nullptr && amount->value.Evaluate(time) > 1e-9;
  }
  if (IsOverlayEffect(type) || type == T::Captions) return true;
  if (IsCreativeEffect(type) || IsTapeEffect(type)) return std::abs(r.v(L"Speed")) > 1e-9;
  switch (type) {
    case T::Look:
      return (r.v(L"Grain") > 0.5 && r.v(L"Grain Amount") > 1e-9) ||
             (r.v(L"Age") > 0.5 && (std::abs(r.v(L"Flicker")) > 1e-9 || std::abs(r.v(L"Gate Weave")) > 1e-9));
    case T::AnalogFinish:
      if (!(r.v(L"Mix") > 0 && r.v(L"Texture") >= 0.5)) return false;
      return r.v(L"Grain") > 0 || r.v(L"Flicker") > 0 || r.v(L"Dust") > 0 || r.v(L"Gate Weave") > 0;
    case T::Receiver:
      return !IsVideoEffectIdentityAt(effect, time);
    case T::ChromaticZoom:
      return !IsVideoEffectIdentityAt(effect, time) && std::abs(r.v(L"Grain")) > 0.001;
    case T::PictureTube:
      return !IsVideoEffectIdentityAt(effect, time) && std::abs(r.v(L"Flicker")) > 0.001;
    default:
      return false;
  }
}

double VideoEffectCompositeCost(const Effect& effect, std::int64_t time) {
  if (IsVideoEffectIdentityAt(effect, time)) return 0;
  const T type = effect.type;
  const Reader r(effect, time);
  if (IsBackdropEffect(type)) return BackdropCost(type);
  if (IsPostFxEffect(type)) return PostFxCost(type);
  if (IsLensEffect(type)) return kLensCosts[LensEffectIndex(type)];
  if (IsCreativeEffect(type)) return 0.017;
  switch (type) {
    case T::StepRate:
    case T::FrameHold:
    case T::Border:
    case T::Follow:
    case T::Cutout:
      return 0;
    case T::Aperture:
      return 0.242;
    case T::SlowShutter:
      return SlowShutterCost(r);
    case T::Transform:
      return 0.014;
    case T::GaussianBlur:
      return 0.018;
    case T::LumaKey:
    case T::ChromaKey:
      return std::abs(r.v(L"Choke")) > 1e-9 ? 0.024 : 0.008;
    case T::Sharpen:
      return 0.019;
    case T::Timecode:
    case T::MusicVisualization:
      return 0.2;
    case T::Vhs:
    case T::FilmBurn:
    case T::NightScope:
    case T::ToyCamera:
      return 0.018;
    case T::OldFilm:
      return 0.05;
    case T::Look: {
      // The blurred image pyramid is most of a look's cost; the look engine says when it is read.
      const auto f = [&r](const wchar_t* name) { return static_cast<float>(r.v(name)); };
      return zk::look::LookNeedsPyramid(f(L"Lens"), f(L"Diffusion"), f(L"Clarity"), f(L"Soften"), f(L"Halation"),
                                        f(L"Halation Amount"), f(L"Bloom"), f(L"Streaks"), f(L"Streak Amount"),
                                        f(L"Focus"), f(L"Focus Amount"))
                 ? 0.226
                 : 0.121;
    }
    case T::FilmGrain:
    case T::Dither:
    case T::Halftone:
    case T::LightLeak:
    case T::GradientWash:
    case T::SoftNoise:
    case T::ShadowPattern:
      return 0.018;
    case T::Bokeh:
      return 0.045;
    case T::DustAndScratches:
      return 0.07;
    case T::PaperTexture:
      return 0.032;
    case T::ParticleSystem: {
      const double particles = r.v(L"Particles");
      return particles > 0 ? particles * 0.02 / 220 : 0.02;
    }
    case T::AnalogTv: {
      double cost = r.v(L"Chroma Bleed") > 0 || r.v(L"Signal") < 100 ? 0.038 : 0.008;
      if (r.v(L"Ghosting") > 0) cost += 0.008;
      if (r.v(L"Bloom") > 0) cost += 0.02;
      return cost;
    }
    case T::Receiver:
      return (std::abs(r.v(L"Ghost")) > 0.001 ? 0.024 : 0.016) +
             (r.v(L"Dropouts") > 0.001 && r.v(L"Dropout Fix") > 0.5 ? 0.008 : 0);
    case T::ChromaticZoom:
      return r.anyAbove({L"Amount", L"Fringe", L"Softness"}, 0.001) ? 0.064 : 0.008;
    case T::PictureTube:
      return r.anyAbove({L"Curve", L"Glow", L"Fringe"}, 0.001) ? 0.056 : 0.008;
    case T::SwirlBokeh:
      return std::abs(r.v(L"Fringe")) > 0.001 ? 0.12 : 0.072;
    default:
      return 0.008;
  }
}

}  // namespace mt::project
