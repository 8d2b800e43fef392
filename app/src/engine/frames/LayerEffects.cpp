#include "engine/frames/LayerEffects.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/frames/AnalysisPathStores.h"
#include "engine/frames/EffectTime.h"
#include "engine/frames/GeneratedEffects.h"
#include "framework/look/LookParams.h"
#include "framework/look/LookRender.h"
#include "gfx/compositor/CompositeLayer.h"
#include "project/effects/EffectTypeTable.h"
#include "project/effects/FilmParams.h"
#include "project/effects/Gradient.h"
#include "project/effects/LookEffect.h"
#include "project/effects/TimeEffects.h"

namespace mt::engine {

namespace {

using project::Effect;
using project::EffectType;
using Slots = std::array<float, gfx::kCompositeEffectParameterCount>;

float Value(const Effect& effect, const wchar_t* name, std::int64_t t) {
  return static_cast<float>(effect.Evaluate(name, t));
}

// Writes the named parameters into consecutive slots from `first`.
template <std::size_t N>
void Fill(const Effect& effect, std::int64_t t, Slots& slots, std::size_t first, const wchar_t* const (&names)[N]) {
  for (std::size_t i = 0; i < N; ++i) slots[first + i] = Value(effect, names[i], t);
}

void WriteMix(const Effect& effect, std::int64_t t, Slots& slots) {
  slots[gfx::kCompositeEffectMixSlot] = Value(effect, L"Mix", t);
}

gfx::CompositeEffect Start(std::uint32_t kind) {
  gfx::CompositeEffect e = DefaultCompositeEffect();
  e.kind = kind;
  return e;
}

// Rounded half away from zero, limited in double first so that no value
// overflows the integer.
std::int32_t RoundToInt(double v) {
  if (std::isnan(v)) return 0;
  constexpr double kLimit = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::round(std::clamp(v, -kLimit, kLimit)));
}

// The red, green and blue of a Gradient parameter at its middle, when present.
void WriteRampMiddle(const Effect& effect, const wchar_t* name, std::int64_t t, Slots& slots, std::size_t first) {
  const project::EffectParam* param = effect.Find(name);
  if (param == nullptr) return;
  const zk::Color c = project::GradientColorAt(param->gradient.get(), t, 0.5);
  slots[first] = c.r;
  slots[first + 1] = c.g;
  slots[first + 2] = c.b;
}

gfx::CompositeEffect BuildStabilizeEffect(const Effect& effect, const project::MediaItem& media,
                                          std::int64_t sourceTime, std::int32_t frameWidth, std::int32_t frameHeight,
                                          std::int64_t t) {
  gfx::CompositeEffect out = Start(gfx::kEffectTransform);
  out.parameters[2] = Value(effect, L"Zoom", t);
  out.parameters[3] = 0.0f;
  out.parameters[4] = 100.0f;
  const auto& analysis = media.stabilization;
  if (!analysis || !analysis->samples || analysis->samples->empty() || project::StabilizationIsStale(media)) return out;
  const float smoothness = static_cast<float>(effect.Evaluate(L"Smoothness", t) / 100.0);
  const auto path = StabilizationPathStore::Instance().Resolve(media.id, *analysis, smoothness);
  if (!path) return out;
  const media::StabilizationCorrection c = media::SampleStabilizationCorrection(
      *path, analysis->frameRate, sourceTime, effect.Evaluate(L"Strength", t) / 100.0);
  out.parameters[0] = c.x * static_cast<float>(frameWidth);
  out.parameters[1] = c.y * static_cast<float>(frameHeight);
  return out;
}

gfx::CompositeEffect BuildTimecodeEffect(const Effect& effect, std::int32_t frameWidth, std::int32_t frameHeight,
                                         std::int64_t t) {
  gfx::CompositeEffect out = Start(gfx::kEffectTimecodeStamp);
  float box[4] = {};
  std::int32_t column = 0;
  std::int32_t row = 0;
  project::TimecodeOverlayLayout(frameWidth, frameHeight, RoundToInt(effect.Evaluate(L"Position", t)),
                                 effect.Evaluate(L"Size", t), &box[0], &box[1], &box[2], &box[3], &column, &row);
  for (std::size_t i = 0; i < 4; ++i) out.parameters[i] = box[i];
  out.parameters[4] = Value(effect, L"Opacity", t);
  return out;
}

bool IsGeneratedPlateEffect(const Effect& effect) {
  return effect.enabled && (effect.type == EffectType::MusicVisualization || effect.type == EffectType::Captions);
}

}  // namespace

gfx::CompositeEffect BuildCreativeEffect(const Effect& effect, std::int64_t t, std::int64_t programTime) {
  gfx::CompositeEffect out = Start(gfx::kEffectCreative);
  out.parameters[0] = static_cast<float>(project::CreativeEffectIndex(effect.type));
  Fill(effect, t, out.parameters, 1, {L"Intensity", L"Scale", L"Speed", L"Chaos", L"Hue"});
  out.parameters[6] = PhaseSeconds(programTime);
  WriteMix(effect, t, out.parameters);
  return out;
}

gfx::CompositeEffect BuildTapeEffect(const Effect& effect, std::int64_t t, std::int64_t programTime) {
  static constexpr const wchar_t* kOwn[5][3] = {
      {L"Tracking", L"Softness", L"Noise"},  // VHS
      {L"Grain", L"Flicker", L"Specks"},     // Old Film
      {L"Scale", L"Drift", L"Heat"},         // Film Burn
      {L"Glow", L"Grain", L"Vignette"},      // Night Scope
      {L"Fringe", L"Vignette", L"Punch"},    // Toy Camera
  };
  gfx::CompositeEffect out = Start(gfx::kEffectTape);
  const std::int32_t index = project::TapeEffectIndex(effect.type);
  out.parameters[0] = static_cast<float>(index);
  out.parameters[1] = Value(effect, L"Amount", t);
  if (index >= 0 && index < 5) Fill(effect, t, out.parameters, 2, kOwn[index]);
  const double speed = effect.Evaluate(L"Speed", t);
  out.parameters[5] = static_cast<float>(speed);
  out.parameters[6] = static_cast<float>(PhaseSeconds(programTime) * std::max(speed / 100.0, 0.0));
  WriteMix(effect, t, out.parameters);
  return out;
}

gfx::CompositeEffect BuildPostFxEffect(const Effect& effect, std::int64_t t, std::int64_t programTime) {
  gfx::CompositeEffect out = Start(static_cast<std::uint32_t>(static_cast<std::int32_t>(effect.type) - 76));
  out.parameters[0] = Value(effect, L"Amount", t);
  // The type's own parameters stand between "Amount" and "Mix" in its list.
  if (const project::EffectTypeDescriptor* row = project::FindEffectType(effect.type)) {
    std::size_t slot = 1;
    for (const project::EffectParamDescriptor& p : row->params) {
      if (p.name == L"Amount" || p.name == L"Mix") continue;
      if (slot > 4) break;
      out.parameters[slot++] = static_cast<float>(effect.Evaluate(p.name, t));
    }
  }
  out.parameters[6] = project::EffectAnimatesOverTime(effect.type) ? Seconds(programTime) : 0.0f;
  WriteMix(effect, t, out.parameters);
  return out;
}

gfx::CompositeEffect BuildLensEffect(const Effect& effect, std::int64_t t) {
  static constexpr const wchar_t* kOwn[5][4] = {
      {L"Length", L"Threshold", L"Tint", L"Softness"},              // Anamorphic
      {L"Swirl", L"Clear Center", L"Vignette", L"Softness"},        // Swirl
      {L"Size", L"Threshold", L"Lift", L"Warmth"},                  // Mist
      {L"Distortion", L"Fringe", L"Corner Softness", L"Vignette"},  // Old Glass
      {L"Position", L"Focus Width", L"Angle", L"Falloff"},          // Tilt Shift
  };
  gfx::CompositeEffect out = Start(gfx::kEffectLens);
  const std::int32_t index = project::LensEffectIndex(effect.type);
  out.parameters[0] = static_cast<float>(index);
  out.parameters[1] = Value(effect, L"Amount", t);
  if (index >= 0 && index < 5) Fill(effect, t, out.parameters, 2, kOwn[index]);
  WriteMix(effect, t, out.parameters);
  return out;
}

gfx::CompositeEffect BuildApertureEffect(const Effect& effect, std::int64_t t) {
  gfx::CompositeEffect out = Start(gfx::kEffectAperture);
  double shape = effect.Evaluate(L"Shape", t);
  shape = std::isnan(shape) ? 0.0 : std::clamp(std::trunc(shape), 0.0, 3.0);
  out.parameters[0] = static_cast<float>(shape + (effect.Evaluate(L"Bars", t) >= 0.5 ? 4.0 : 0.0));
  Fill(effect, t, out.parameters, 1, {L"Aspect", L"Amount", L"Softness", L"Center"});
  WriteRampMiddle(effect, L"Bar Color", t, out.parameters, 5);
  return out;
}

gfx::CompositeEffect BuildAnalogTvEffect(const Effect& effect, std::int64_t t, std::int64_t programTime) {
  gfx::CompositeEffect out = Start(gfx::kEffectAnalogTv);
  Fill(effect, t, out.parameters, 0,
       {L"System", L"Signal", L"Snow", L"Chroma Bleed", L"Dot Crawl", L"Scanlines", L"Interlace", L"Sync Tear",
        L"Vertical Roll", L"Ghosting", L"Tracking", L"Color Drift", L"Geometry", L"Bloom", L"Vignette"});
  out.parameters[15] = Seconds(programTime);
  WriteMix(effect, t, out.parameters);
  return out;
}

gfx::CompositeEffect BuildReceiverEffect(const Effect& effect, std::int64_t t, std::int64_t programTime) {
  gfx::CompositeEffect out = Start(gfx::kEffectReceiver);
  Fill(effect, t, out.parameters, 0,
       {L"Signal", L"Vertical Hold", L"Horizontal Hold", L"Lock Speed", L"Black Level", L"Ghost", L"Ghost Delay",
        L"Hum", L"Caption Data", L"Head Switch", L"Jitter", L"Crinkle", L"Head Clog", L"Tracking", L"Search",
        L"Dropouts", L"Dropout Fix"});
  out.parameters[17] = Seconds(programTime);
  WriteMix(effect, t, out.parameters);
  return out;
}

gfx::CompositeEffect BuildChromaticZoomEffect(const Effect& effect, std::int64_t t, std::int64_t programTime) {
  gfx::CompositeEffect out = Start(gfx::kEffectChromaticZoom);
  Fill(effect, t, out.parameters, 0,
       {L"Amount", L"Fringe", L"Center X", L"Center Y", L"Power", L"Softness", L"Grain", L"Vibrance"});
  out.parameters[8] = Seconds(programTime);
  WriteMix(effect, t, out.parameters);
  return out;
}

gfx::CompositeEffect BuildPictureTubeEffect(const Effect& effect, std::int64_t t, std::int64_t programTime) {
  gfx::CompositeEffect out = Start(gfx::kEffectPictureTube);
  Fill(effect, t, out.parameters, 0,
       {L"Curve", L"Scanlines", L"Glow", L"Mask", L"Flicker", L"Fringe", L"Tint", L"Vignette"});
  out.parameters[8] = Seconds(programTime);
  WriteMix(effect, t, out.parameters);
  return out;
}

gfx::CompositeEffect BuildSwirlBokehEffect(const Effect& effect, std::int64_t t) {
  gfx::CompositeEffect out = Start(gfx::kEffectSwirlBokeh);
  Fill(
      effect, t, out.parameters, 0,
      {L"Size", L"Swirl", L"Threshold", L"Shape", L"Rotation", L"Direction", L"Edge", L"Cat Eye", L"Rings", L"Fringe"});
  WriteMix(effect, t, out.parameters);
  return out;
}

gfx::CompositeEffect BuildFilmEmulationEffect(const Effect& effect, std::int64_t t, std::int64_t frameTime) {
  gfx::CompositeEffect out = Start(gfx::kEffectAnalogFinish);
  for (const project::FilmParamSpec& spec : project::kFilmParams) {
    double v = effect.Evaluate(spec.name, t);
    if (!std::isfinite(v)) v = spec.defaultValue;
    v = std::clamp(v, spec.minimum, spec.maximum);
    const bool choice = (spec.id >= 0 && spec.id <= 3) || spec.id == 12 || spec.id == 22;
    if (choice) v = std::floor(v + 0.5);
    if (spec.id >= 0 && spec.id < gfx::kCompositeEffectParameterCount)
      out.parameters[static_cast<std::size_t>(spec.id)] = static_cast<float>(v);
  }
  // The frame number at 24 frames per second.
  constexpr std::int64_t kTicksPerFilmFrame = zk::kTicksPerSecond / 24;
  out.parameters[23] = static_cast<float>((frameTime / kTicksPerFilmFrame) % 65536);
  return out;
}

gfx::CompositeEffect BuildLookEffect(const Effect& effect, std::int64_t t, std::uint64_t clipId,
                                     std::int64_t programTime) {
  gfx::CompositeEffect out = Start(gfx::kEffectLook);
  // A Look's parameters follow the table's row order, so each row is first
  // looked for at its own index: a lookup by name per row would make the
  // stack's most common effect quadratic in its 121 parameters.
  for (std::size_t i = 0; i < zk::look::kLookParams.size(); ++i) {
    const zk::look::LookParam& row = zk::look::kLookParams[i];
    if (row.slot < 0 || row.slot >= gfx::kCompositeEffectParameterCount) continue;
    const bool inPlace = i < effect.params.size() && effect.params[i].Name() == row.name;
    out.parameters[static_cast<std::size_t>(row.slot)] =
        inPlace ? static_cast<float>(effect.params[i].value.Evaluate(t)) : Value(effect, row.name, t);
  }
  // The grain changes every frame and differs between clips.
  out.parameters[88] = PairSeed(static_cast<std::uint64_t>(programTime), clipId);
  out.parameters[89] = static_cast<float>((programTime / (zk::kTicksPerSecond / 1000)) % 4096);
  zk::look::LookPayload payload;
  std::copy(out.parameters.begin(), out.parameters.end(), payload.slots.begin());
  out.parameters[90] = zk::look::LookNeedsPyramid(payload) ? 1.0f : 0.0f;
  return out;
}

void WriteKeyerPreviewSlots(const Effect& effect, std::int64_t t, EffectPreviewFlags flags, gfx::CompositeEffect& out) {
  out.parameters[4] = Value(effect, L"Choke", t);
  out.parameters[5] = flags.keyerView ? Value(effect, L"View", t) : 0.0f;
}

std::int32_t GeneratedPlateIndex(const std::vector<Effect>& effects, const Effect& effect) {
  auto at = std::find_if(effects.begin(), effects.end(), [&](const Effect& e) { return &e == &effect; });
  if (at == effects.end())
    at = std::find_if(effects.begin(), effects.end(),
                      [&](const Effect& e) { return e.id == effect.id && e.type == effect.type; });
  const auto before = std::count_if(effects.begin(), at, IsGeneratedPlateEffect);
  return before >= gfx::CompositeLayer::kMaxGeneratedPlates ? -1 : static_cast<std::int32_t>(before);
}

std::vector<gfx::CompositeEffect> BuildLayerEffects(const project::Clip& clip, const project::MediaItem& media,
                                                    std::int64_t sourceTime, std::int32_t frameWidth,
                                                    std::int32_t frameHeight, std::int64_t t, std::int64_t programTime,
                                                    const Effect* previewEffect, EffectPreviewFlags flags) {
  std::vector<Effect> withPreview;
  const std::vector<Effect>* list = &clip.effects;
  if (previewEffect != nullptr) {
    withPreview = clip.effects;
    if (previewEffect->type == EffectType::Look) {
      project::ReplaceClipLook(withPreview, *previewEffect);
    } else {
      withPreview.push_back(*previewEffect);
    }
    list = &withPreview;
  }

  // Only the list's first enabled Timecode draws a stamp, even when it is hidden.
  const auto firstTimecode = std::find_if(list->begin(), list->end(),
                                          [](const Effect& e) { return e.enabled && e.type == EffectType::Timecode; });

  std::vector<gfx::CompositeEffect> result;
  for (const Effect& effect : *list) {
    if (!effect.enabled || project::DomainOf(effect.type) != project::EffectDomain::Vuzer) continue;
    if (effect.id != 0 && effect.id == flags.hiddenEffectId) continue;
    if (project::ProgramUnitOf(effect.type) == project::ProgramUnit::Placement && effect.type != EffectType::Aperture)
      continue;

    gfx::CompositeEffect out;
    const EffectType type = effect.type;
    const std::int32_t typeValue = static_cast<std::int32_t>(type);
    if (project::IsCreativeEffect(type)) {
      out = BuildCreativeEffect(effect, t, programTime);
    } else if (project::IsOverlayEffect(type)) {
      out = BuildOverlayEffectFrom(effect, t, programTime, clip.id);
    } else if (project::IsTapeEffect(type)) {
      out = BuildTapeEffect(effect, t, programTime);
    } else if (typeValue >= 93 && typeValue <= 122) {
      out = BuildPostFxEffect(effect, t, programTime);
    } else if (project::IsLensEffect(type)) {
      out = BuildLensEffect(effect, t);
    } else {
      switch (type) {
        case EffectType::Transform:
          out = Start(gfx::kEffectTransform);
          Fill(effect, t, out.parameters, 0, {L"Position X", L"Position Y", L"Scale", L"Rotation", L"Opacity"});
          break;
        case EffectType::GaussianBlur:
          out = Start(gfx::kEffectGaussianBlur);
          Fill(effect, t, out.parameters, 0, {L"Radius", L"Extend Edges"});
          break;
        case EffectType::BrightnessContrast:
          out = Start(gfx::kEffectBrightnessContrast);
          Fill(effect, t, out.parameters, 0, {L"Brightness", L"Contrast"});
          break;
        case EffectType::ColorBalance:
          out = Start(gfx::kEffectColorBalance);
          Fill(effect, t, out.parameters, 0, {L"Exposure", L"Contrast", L"Saturation", L"Temperature", L"Tint"});
          break;
        case EffectType::LumaKey:
          out = Start(gfx::kEffectLumaKey);
          Fill(effect, t, out.parameters, 0, {L"Threshold", L"Softness"});
          WriteKeyerPreviewSlots(effect, t, flags, out);
          break;
        case EffectType::ChromaKey:
          out = Start(gfx::kEffectChromaKey);
          Fill(effect, t, out.parameters, 0, {L"Hue", L"Tolerance", L"Softness", L"Despill"});
          WriteKeyerPreviewSlots(effect, t, flags, out);
          break;
        case EffectType::DropShadow:
          out = Start(gfx::kEffectDropShadow);
          Fill(effect, t, out.parameters, 0, {L"Distance", L"Direction", L"Softness", L"Opacity"});
          break;
        case EffectType::Sharpen:
          out = Start(gfx::kEffectSharpen);
          Fill(effect, t, out.parameters, 0, {L"Amount"});
          break;
        case EffectType::Stabilize:
          out = BuildStabilizeEffect(effect, media, sourceTime, frameWidth, frameHeight, t);
          break;
        case EffectType::Timecode:
          if (&effect != &*firstTimecode) continue;
          out = BuildTimecodeEffect(effect, frameWidth, frameHeight, t);
          break;
        case EffectType::Look:
          out = BuildLookEffect(effect, t, clip.id, programTime);
          break;
        case EffectType::MusicVisualization:
        case EffectType::Captions: {
          const std::int32_t plate = GeneratedPlateIndex(*list, effect);
          if (plate < 0) continue;
          out = Start(gfx::kEffectParticlePlate);
          out.parameters[0] = static_cast<float>(plate);
          out.parameters[1] = 0.0f;
          break;
        }
        case EffectType::Aperture:
          out = BuildApertureEffect(effect, t);
          break;
        case EffectType::AnalogTv:
          out = BuildAnalogTvEffect(effect, t, programTime);
          break;
        case EffectType::AnalogFinish:
          out = BuildFilmEmulationEffect(effect, t, t);
          break;
        case EffectType::Receiver:
          out = BuildReceiverEffect(effect, t, programTime);
          break;
        case EffectType::ChromaticZoom:
          out = BuildChromaticZoomEffect(effect, t, programTime);
          break;
        case EffectType::PictureTube:
          out = BuildPictureTubeEffect(effect, t, programTime);
          break;
        case EffectType::SwirlBokeh:
          out = BuildSwirlBokehEffect(effect, t);
          break;
        default:
          continue;  // drawn elsewhere or not a picture effect
      }
    }
    if (effect.Find(L"Mix") != nullptr)
      out.parameters[gfx::kCompositeEffectMixSlot] =
          static_cast<float>(std::fmax(std::fmin(effect.Evaluate(L"Mix", t), 100.0), 0.0));
    result.push_back(std::move(out));
  }
  return result;
}

}  // namespace mt::engine
