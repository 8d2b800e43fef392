#include "project/effects/MakeEffect.h"

#include <atomic>

#include "project/effects/EffectParamBuilders.h"

namespace mt::project {
namespace {

std::atomic<CaptionEffectParamsProvider> gCaptionProvider{nullptr};

std::vector<EffectParam> BuildParams(EffectType type) {
  std::vector<EffectParam> params;
  const auto t = static_cast<std::int32_t>(type);
  if (type == EffectType::Captions) {
    if (CaptionEffectParamsProvider provider = gCaptionProvider.load(std::memory_order_acquire)) {
      params = provider();
    }
    return params;
  }
  if (type == EffectType::AnalogFinish) {
    AppendAnalogFinishParams(type, params);
    return params;
  }
  if (IsPostFxEffect(type)) {
    AppendPostFxParams(type, params);
    return params;
  }
  if (IsOverlayEffect(type)) return MakeOverlayParams(type);
  if (IsBackdropEffect(type)) {
    AppendBackdropParams(type, params);
    return params;
  }
  if (t < 0 || t >= kEffectTypeCount) return params;
  if (IsCreativeEffect(type)) {
    AppendCreativeParams(type, params);
    return params;
  }
  switch (type) {
    case EffectType::ParticleSystem:
      return ParticleSystemParams();
    case EffectType::MusicVisualization:
      return VisualizationParams();
    case EffectType::SlowShutter:
    case EffectType::StepRate:
    case EffectType::FrameHold:
    case EffectType::Timecode:
      AppendTimeEffectParams(type, params);
      break;
    case EffectType::Vhs:
    case EffectType::OldFilm:
    case EffectType::FilmBurn:
    case EffectType::NightScope:
    case EffectType::ToyCamera:
    case EffectType::AnalogTv:
    case EffectType::Receiver:
    case EffectType::PictureTube:
      AppendAnalogEffectParams(type, params);
      break;
    case EffectType::Look:
      AppendLookParams(type, params);
      break;
    case EffectType::Gain:
    case EffectType::HighPass:
    case EffectType::LowPass:
    case EffectType::Compressor:
    case EffectType::Denoise:
      AppendAudioEffectParams(type, params);
      break;
    case EffectType::LensAnamorphic:
    case EffectType::LensSwirl:
    case EffectType::LensMist:
    case EffectType::LensOldGlass:
    case EffectType::LensTiltShift:
    case EffectType::SwirlBokeh:
      AppendLensEffectParams(type, params);
      break;
    case EffectType::ChromaticZoom:
      AppendChromaticZoomParams(type, params);
      break;
    default:
      AppendCoreVideoParams(type, params);
      break;
  }
  return params;
}

}  // namespace

Effect MakeEffect(EffectType type, std::uint64_t id) {
  Effect effect;
  effect.id = id;
  effect.type = type;
  effect.enabled = true;
  effect.params = BuildParams(type);
  return effect;
}

void SetCaptionEffectParamsProvider(CaptionEffectParamsProvider provider) {
  gCaptionProvider.store(provider, std::memory_order_release);
}

}  // namespace mt::project
