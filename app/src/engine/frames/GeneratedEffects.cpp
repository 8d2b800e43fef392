#include "engine/frames/GeneratedEffects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/frames/EffectTime.h"
#include "project/effects/BackdropCatalog.h"
#include "project/effects/Gradient.h"
#include "project/presets/ParticleSettings.h"

namespace mt::engine {

namespace {

using project::EffectType;

// The names of slots 6.. of each overlay, in overlay index order; null ends a row.
constexpr int kOverlayOwnSlots = 13;
using OverlayRow = std::array<const wchar_t*, kOverlayOwnSlots>;
constexpr std::array<OverlayRow, 10> kOverlaySlots = {{
    {L"Amount", L"Size", L"Chroma", L"Shadows", L"Midtones", L"Highlights", L"Animate", L"Seed"},  // filmGrain
    {L"Pattern", L"Levels", L"Amount", L"Animate"},                                                // dither
    {L"Shape", L"Cell Size", L"Angle", L"Aspect", L"Size Source", L"Sharpness"},                   // halftone
    {L"Density", L"Size", L"Size Variation", L"Softness", L"Aspect", L"Rotation", L"Drift Speed",  // bokeh
     L"Drift Direction", L"Seed", L"Shape", L"Sides"},
    {L"Specks", L"Scratches", L"Length", L"Thickness", L"Flicker", L"Seed"},                         // dustAndScratches
    {L"Angle", L"Position", L"Width", L"Softness", L"Bloom", L"Drift Speed", L"Shape", L"Origin X",  // lightLeak
     L"Origin Y", L"Spread", L"Length", L"Ray Density", L"Seed"},
    {},                                                            // gradientWash: slots 0..5 and its ramp
    {L"Octaves", L"Scale", L"Contrast", L"Drift Speed", L"Seed"},  // softNoise
    {L"Style", L"Scale", L"Relief", L"Fiber Amount", L"Crease Amount", L"Light Angle", L"Seed"},      // paperTexture
    {L"Pattern", L"Softness", L"Scale", L"Angle", L"Position X", L"Position Y", L"Spacing", L"Seed",  // shadowPattern
     L"Sway"},
}};

// Slots 12..17 of the illustrated backdrops.
struct IllustratedBackdrop {
  EffectType type;
  std::array<const wchar_t*, 6> names;
};
constexpr IllustratedBackdrop kIllustratedBackdrops[] = {
    {EffectType::BackdropFieldRecorder,
     {L"Layout", L"Inset", L"Line Weight", L"Readout", L"Audio Meters", L"Meter Activity"}},
    {EffectType::BackdropLongRangeScope,
     {L"Reticle", L"Vignette", L"Line Weight", L"Sway", L"Breathing Rate", L"Lens Glint"}},
    {EffectType::BackdropWatchtower,
     {L"Layout", L"Camera Number", L"Timestamp", L"Scan Line", L"Detection Boxes", L"Interference"}},
    {EffectType::BackdropNeonCircuit, {L"Geometry", L"Nodes", L"Line Weight", L"Glow", L"Pulse Width", L"Trail"}},
    {EffectType::BackdropInkNotes, {L"Marks", L"Amount", L"Stroke", L"Roughness", L"Hold", L"Motion"}},
    {EffectType::BackdropGildedGarden,
     {L"Ornament", L"Coverage", L"Density", L"Line Weight", L"Leaf Motion", L"Shimmer"}},
    {EffectType::BackdropLightwell, {L"Quiet Area", L"Quiet Size", L"Beam Width", L"Spread", L"Dust"}},
    {EffectType::BackdropBulletinLayers, {L"Quiet Area", L"Quiet Size", L"Panels", L"Gutter", L"Accent Width"}},
    {EffectType::BackdropElasticBlocks, {L"Quiet Area", L"Quiet Size", L"Blocks", L"Stretch", L"Hold"}},
    {EffectType::BackdropPaperHills, {L"Quiet Area", L"Quiet Size", L"Layers", L"Cut Roughness", L"Parallax"}},
    {EffectType::BackdropOffsetPrint, {L"Quiet Area", L"Quiet Size", L"Registration", L"Ink Coverage", L"Paper Tooth"}},
    {EffectType::BackdropSignalLedger, {L"Quiet Area", L"Quiet Size", L"Columns", L"Row Density", L"Persistence"}},
    {EffectType::BackdropMorningLinen, {L"Quiet Area", L"Quiet Size", L"Weave", L"Relief", L"Light Spread"}},
};

template <class Source>
float Value(const Source& source, const wchar_t* name, std::int64_t t) {
  return static_cast<float>(source.Evaluate(name, t));
}

// The gradient frozen at t with its stops in offset order (stable, so equal
// offsets keep their authored order), at most 16 of each kind.
void PackGradient(const project::Gradient& gradient, std::int64_t t, gfx::CompositeGradient& out) {
  const zk::look::GradientRamp ramp = project::EvaluateGradient(gradient, t);
  out.shape = static_cast<std::int32_t>(ramp.shape);
  out.repeat = static_cast<std::int32_t>(ramp.repeat);
  out.interpolationSpace = static_cast<std::int32_t>(ramp.space);
  out.reverse = ramp.reverse;
  out.dither = ramp.dither;
  out.angle = static_cast<float>(ramp.angle);
  out.centerX = static_cast<float>(ramp.centerX);
  out.centerY = static_cast<float>(ramp.centerY);
  out.scale = static_cast<float>(ramp.scale);
  out.aspect = static_cast<float>(ramp.aspect);

  std::vector<zk::look::GradientColorStopValue> colors = ramp.colorStops;
  std::stable_sort(colors.begin(), colors.end(), [](const auto& a, const auto& b) { return a.offset < b.offset; });
  const std::size_t colorCount = std::min<std::size_t>(colors.size(), gfx::kCompositeGradientMaxStops);
  out.colorStopCount = static_cast<std::int32_t>(colorCount);
  for (std::size_t i = 0; i < colorCount; ++i) {
    const auto& s = colors[i];
    const zk::look::GradientCoords c = zk::look::EncodeGradientColor(ramp.space, s.red, s.green, s.blue);
    out.colorStops[i] = gfx::CompositeGradient::ColorStop{static_cast<float>(s.offset / 100.0),
                                                          static_cast<float>(c.x),
                                                          static_cast<float>(c.y),
                                                          static_cast<float>(c.z),
                                                          static_cast<float>(s.midpoint),
                                                          static_cast<std::int32_t>(s.interpolation)};
  }
  std::vector<zk::look::GradientOpacityStopValue> alphas = ramp.opacityStops;
  std::stable_sort(alphas.begin(), alphas.end(), [](const auto& a, const auto& b) { return a.offset < b.offset; });
  const std::size_t alphaCount = std::min<std::size_t>(alphas.size(), gfx::kCompositeGradientMaxStops);
  out.opacityStopCount = static_cast<std::int32_t>(alphaCount);
  for (std::size_t i = 0; i < alphaCount; ++i) {
    const auto& s = alphas[i];
    out.opacityStops[i] =
        gfx::CompositeGradient::OpacityStop{static_cast<float>(s.offset / 100.0), static_cast<float>(s.alpha / 100.0),
                                            static_cast<float>(s.midpoint), static_cast<std::int32_t>(s.interpolation)};
  }
}

template <class Source>
void PackGradientParameter(const Source& source, std::int64_t t, gfx::CompositeEffect& effect) {
  const project::EffectParam* param = source.Find(L"Gradient");
  if (param != nullptr) PackGradient(param->gradient.get(), t, effect.gradient);
}

template <class Source>
gfx::CompositeEffect BuildBackdropEffectFrom(const Source& source, std::int64_t t, std::int64_t a,
                                             std::uint64_t clipId) {
  gfx::CompositeEffect effect = BuildOverlayEffectFrom(source, t, a, clipId);
  effect.kind = gfx::kEffectBackdrop;
  const std::int32_t index = project::BackdropEffectIndex(source.type);
  effect.parameters[0] = static_cast<float>(index);
  effect.parameters[3] = source.Evaluate(L"Ramp Source", t) < 0.5 ? 2.0f : 0.0f;
  effect.parameters[4] = PairSeed(clipId, static_cast<std::uint64_t>(static_cast<std::int64_t>(index)));
  const double speed = source.Evaluate(L"Speed", t);
  effect.parameters[5] = static_cast<float>(static_cast<double>(Seconds(a)) * speed / 100.0);
  effect.parameters[95] = speed == 0.0 ? 1.0f : 0.0f;
  PackBackdropGeneratorParameters(source, t, effect);
  return effect;
}

}  // namespace

const project::EffectParam* GeneratedParamView::Find(std::wstring_view name) const {
  for (const project::EffectParam& p : params)
    if (p.Name() == name) return &p;
  return nullptr;
}

double GeneratedParamView::Evaluate(std::wstring_view name, std::int64_t time) const {
  const project::EffectParam* p = Find(name);
  return p != nullptr ? p->value.Evaluate(time) : 0.0;
}

gfx::CompositeEffect DefaultCompositeEffect() {
  gfx::CompositeEffect effect;
  effect.kind = gfx::kEffectBrightnessContrast;
  effect.parameters[gfx::kCompositeEffectMixSlot] = 100.0f;
  return effect;
}

template <class Source>
gfx::CompositeEffect BuildOverlayEffectFrom(const Source& source, std::int64_t t, std::int64_t programTime,
                                            std::uint64_t clipId) {
  gfx::CompositeEffect effect = DefaultCompositeEffect();
  effect.kind = gfx::kEffectOverlay;
  auto& slots = effect.parameters;
  const std::int32_t index = project::OverlayEffectIndex(source.type);
  slots[0] = static_cast<float>(index);
  slots[1] = Value(source, L"Blend Mode", t);
  slots[2] = Value(source, L"Opacity", t);
  slots[3] = Value(source, L"Ramp Source", t);
  slots[4] = PairSeed(static_cast<std::uint64_t>(programTime), clipId);
  const bool drifts = source.type == EffectType::Bokeh || source.type == EffectType::DustAndScratches;
  slots[5] = drifts ? Seconds(t) : PhaseSeconds(programTime);
  if (index >= 0 && index < static_cast<std::int32_t>(kOverlaySlots.size())) {
    const OverlayRow& row = kOverlaySlots[static_cast<std::size_t>(index)];
    for (int i = 0; i < kOverlayOwnSlots && row[static_cast<std::size_t>(i)] != nullptr; ++i)
      slots[static_cast<std::size_t>(6 + i)] = Value(source, row[static_cast<std::size_t>(i)], t);
  }
  if (source.type == EffectType::LightLeak) {
    const double shape = std::clamp(source.Evaluate(L"Shape", t), 0.0, 3.0);
    if (std::isfinite(shape) && std::trunc(shape) != 0.0) slots[5] = Seconds(t);
    // The leak drifts and breathes on the clip's own clock.
    const double amount = source.Evaluate(L"Motion Amount", t) / 100.0;
    const double breathing = source.Evaluate(L"Light Breathing", t) / 100.0;
    const double period = std::max(source.Evaluate(L"Motion Period", t), 2.0);
    const double phase = source.Evaluate(L"Motion Phase", t) * std::numbers::pi / 180.0 +
                         2.0 * std::numbers::pi * static_cast<double>(Seconds(t)) / period;
    const double s1 = std::sin(phase);
    const double s2 = std::sin(0.7 * phase);
    const double s3 = std::sin(0.9 * phase);
    slots[6] += static_cast<float>(12.0 * amount * s1);
    slots[7] += static_cast<float>(8.0 * amount * s2);
    slots[13] += static_cast<float>(6.0 * amount * s2);
    slots[14] += static_cast<float>(4.0 * amount * s3);
    slots[2] = static_cast<float>(slots[2] * (1.0 - 0.15 * breathing * (0.5 + 0.5 * s1)));
  }
  if (source.type == EffectType::ShadowPattern && source.Evaluate(L"Sway", t) > 0.0) slots[5] = Seconds(t);
  PackGradientParameter(source, t, effect);
  return effect;
}

template gfx::CompositeEffect BuildOverlayEffectFrom<project::Effect>(const project::Effect&, std::int64_t,
                                                                      std::int64_t, std::uint64_t);
template gfx::CompositeEffect BuildOverlayEffectFrom<GeneratedParamView>(const GeneratedParamView&, std::int64_t,
                                                                         std::int64_t, std::uint64_t);

gfx::CompositeEffect BuildOverlayEffect(const project::Effect& effect, std::int64_t t, std::int64_t programTime,
                                        std::uint64_t clipId) {
  return BuildOverlayEffectFrom(effect, t, programTime, clipId);
}

template <class Source>
void PackBackdropGeneratorParameters(const Source& source, std::int64_t t, gfx::CompositeEffect& effect) {
  auto& slots = effect.parameters;
  constexpr const wchar_t* kCommon[] = {L"Scale", L"Rotation", L"Offset X", L"Offset Y", L"Seed", L"Detail"};
  for (std::size_t i = 0; i < std::size(kCommon); ++i) slots[6 + i] = Value(source, kCommon[i], t);
  for (const IllustratedBackdrop& row : kIllustratedBackdrops) {
    if (row.type != source.type) continue;
    for (std::size_t i = 0; i < row.names.size() && row.names[i] != nullptr; ++i)
      slots[12 + i] = Value(source, row.names[i], t);
    break;
  }
}

template void PackBackdropGeneratorParameters<project::Effect>(const project::Effect&, std::int64_t,
                                                               gfx::CompositeEffect&);
template void PackBackdropGeneratorParameters<GeneratedParamView>(const GeneratedParamView&, std::int64_t,
                                                                  gfx::CompositeEffect&);

gfx::CompositeEffect BuildBackdropEffect(const project::Effect& effect, std::int64_t t, std::int64_t animationTime,
                                         std::uint64_t clipId) {
  return BuildBackdropEffectFrom(effect, t, animationTime, clipId);
}

gfx::CompositeEffect BuildBackdropEffect(const project::BackdropInstance& backdrop, std::int64_t t,
                                         std::int64_t animationTime, std::uint64_t clipId) {
  return BuildBackdropEffectFrom(GeneratedParamView{backdrop.type, backdrop.params}, t, animationTime, clipId);
}

gfx::CompositeEffect BuildParticleEffect(const std::vector<project::EffectParam>& params, std::int64_t t,
                                         std::int64_t particleTime) {
  const project::ParticleSettings s = project::ResolveParticleSettings(params, t);
  gfx::CompositeEffect effect = DefaultCompositeEffect();
  effect.kind = gfx::kEffectParticleSystem;
  gfx::CompositeParticles& p = effect.particle;
  const auto f = [](double v) { return static_cast<float>(v); };
  p.count = s.particles;
  p.loopMode = s.emit;
  p.emitterShape = static_cast<std::int32_t>(s.emitter);
  p.spriteShape = s.shape;
  p.blendMode = static_cast<std::int32_t>(s.blendMode);
  p.time = Seconds(particleTime);
  p.life = f(s.life);
  p.lifeVariance = f(s.lifeVariation);
  p.seed = f(s.seed);
  p.emitterRect = {f(s.emitterX), f(s.emitterY), f(s.emitterWidth), f(s.emitterHeight)};
  p.emitterAngle = f(s.emitterAngle);
  p.launchDirection = f(s.direction);
  p.launch = {f(s.spread), f(s.speed), f(s.speedVariation), f(s.radial)};
  p.forces = {f(s.gravity), f(s.gravityAngle), f(s.windX), f(s.windY)};
  p.dragTurbulence = {f(s.drag), f(s.turbulence), f(s.turbulenceScale), f(s.turbulenceSpeed)};
  p.appearance0 = {f(s.orbit), f(s.size), f(s.sizeVariation), f(s.grow)};
  p.appearance1 = {f(s.softness), f(s.aspect), f(s.rotation), f(s.spin)};
  p.appearance2 = {f(s.spinVariation), s.alignToMotion ? 1.0f : 0.0f, f(s.stretch), f(s.opacity)};
  p.appearance3 = {f(s.fadeIn), f(s.fadeOut), f(s.colorVariation)};
  const zk::look::GradientRampSampler sampler(s.color);
  for (std::size_t k = 0; k < p.colorRamp.size(); ++k) {
    const zk::look::GradientSample c = sampler.Sample(static_cast<double>(k) / 15.0);
    p.colorRamp[k] = {f(c.red), f(c.green), f(c.blue), f(c.alpha)};
  }
  return effect;
}

gfx::CompositeEffect BuildParticleEffect(const std::vector<project::EffectParam>& params, std::int64_t t) {
  return BuildParticleEffect(params, t, t);
}

gfx::CompositeEffect BuildParticleEffect(const project::Effect& effect, std::int64_t t) {
  return BuildParticleEffect(effect.params, t, t);
}

}  // namespace mt::engine
