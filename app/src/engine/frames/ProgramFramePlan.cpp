#include "engine/frames/ProgramFramePlan.h"

#include <algorithm>
#include <cmath>

#include "project/effects/EffectIdentity.h"

namespace mt::engine {

namespace {

int32_t AtLeastOneBelowTwo(int32_t v) {
  return v < 2 ? 1 : v;
}

// Rounded half away from zero after being limited in double.
int32_t RoundPixels(double v) {
  if (!(v >= 0.0)) return 0;
  if (v > 1e9) return 1000000000;
  return static_cast<int32_t>(std::round(v));
}

bool IsOverlayOrParticle(const ProgramVideoLayerPlan& layer) {
  return IsOverlayLayer(layer) || layer.particle;
}

// The candidate's own picture: one base layer, unchanged by the clip.
int32_t ClassifyCandidate(const ProgramFramePlan& plan, const ProgramVideoLayerPlan& layer) {
  const project::Clip& clip = layer.clip;
  if (layer.nestedPlan || layer.solid || layer.adjustment || layer.issue || clip.alphaMaskId != 0) return 2;
  for (const project::Effect& effect : clip.effects)
    if (effect.enabled && effect.maskId != 0) return 2;
  const int64_t local =
      std::clamp<int64_t>(plan.time - clip.timelineStart, 0, std::max<int64_t>(clip.timelineDuration, 0));
  for (const project::Effect& effect : clip.effects) {
    if (!effect.enabled || project::DomainOf(effect.type) != project::EffectDomain::Vuzer) continue;
    if (!project::IsVideoEffectIdentityAt(effect, local)) return 2;
  }
  if (layer.transitionOpacity < 1.0f || layer.revealMode != 0) return 2;
  const bool appearance = clip.opacity.keys.empty() && clip.opacity.Evaluate(0) == 100.0 &&
                          clip.blendMode == project::BlendMode::Normal && layer.nestedOpacity >= 0.999f;
  const bool uncropped = clip.crop.IsDefault() && layer.nestedCrop.IsDefault();
  const int32_t width = layer.nestedCanvasWidth > 0 ? layer.nestedCanvasWidth
                        : plan.canvasWidth > 0      ? plan.canvasWidth
                                                    : plan.outputWidth;
  const int32_t height = layer.nestedCanvasHeight > 0 ? layer.nestedCanvasHeight
                         : plan.canvasHeight > 0      ? plan.canvasHeight
                                                      : plan.outputHeight;
  int32_t placement = 0;
  if (width < 1 || height < 1 || clip.motion.uv.enabled || !clip.motion.IsDefaultFor(width, height))
    placement = 1;
  else
    placement = layer.nestedMotionIsDefault ? 0 : 1;
  return appearance && uncropped ? placement : 1;
}

}  // namespace

bool IsOverlayLayer(const ProgramVideoLayerPlan& layer) {
  return layer.role == ProgramLayerRole::Generated || layer.title || layer.graphic || layer.backdrop;
}

int32_t ClassifyProgramFrame(const ProgramFramePlan& plan) {
  if (plan.outputRotationDegrees % 360 != 0 || plan.toneMappingEnabled || plan.outputLook || plan.outputLut ||
      plan.sdrConformEnabled || plan.previewEffect || plan.frameBlending || plan.layers.empty())
    return 2;
  const ProgramVideoLayerPlan* candidate = nullptr;
  int count = 0;
  for (const ProgramVideoLayerPlan& layer : plan.layers) {
    if (IsOverlayLayer(layer) || layer.particle) continue;
    if (count++ == 0) candidate = &layer;
  }
  if (count != 1) return 2;
  return ClassifyCandidate(plan, *candidate);
}

int32_t StripProgramOverlayLayers(ProgramFramePlan& plan) {
  std::erase_if(plan.layers, [](const ProgramVideoLayerPlan& layer) { return IsOverlayOrParticle(layer); });
  for (ProgramVideoLayerPlan& layer : plan.layers) {
    if (!layer.nestedPlan) continue;
    auto copy = std::make_shared<ProgramFramePlan>(*layer.nestedPlan);
    StripProgramOverlayLayers(*copy);
    layer.nestedPlan = std::move(copy);
  }
  plan.frameClass = ClassifyProgramFrame(plan);
  return plan.frameClass;
}

bool RemainderIgnoresTimelinePreview(const ProgramFramePlan& plan) {
  if (plan.layers.empty()) return false;
  const auto base = std::count_if(plan.layers.begin(), plan.layers.end(),
                                  [](const ProgramVideoLayerPlan& layer) { return !IsOverlayOrParticle(layer); });
  if (base > 0) return ClassifyProgramFrame(plan) < 2;
  return true;  // only overlays and particles exist
}

bool OverlaysSitAboveRemainder(const ProgramFramePlan& plan) {
  bool seenOverlay = false;
  for (const ProgramVideoLayerPlan& layer : plan.layers) {
    if (IsOverlayOrParticle(layer))
      seenOverlay = true;
    else if (seenOverlay)
      return false;
  }
  return true;
}

void MergeLiveOverlaysOntoRemainder(ProgramFramePlan& plan, const ProgramFramePlan& live) {
  if (plan.layers.empty()) {
    plan = live;
    return;
  }
  ProgramVideoLayerPlan remainder = plan.layers.front();
  remainder.role = ProgramLayerRole::Media;
  const int32_t width = live.canvasWidth > 0 ? live.canvasWidth : live.outputWidth;
  const int32_t height = live.canvasHeight > 0 ? live.canvasHeight : live.outputHeight;
  if (width > 0 && height > 0) remainder.clip.motion.CenterIn(width, height);
  remainder.clip.motion.scaleMode = project::ScaleMode::Stretch;
  ProgramFramePlan result = live;
  result.layers.clear();
  result.layers.push_back(std::move(remainder));
  for (const ProgramVideoLayerPlan& layer : live.layers)
    if (IsOverlayOrParticle(layer)) result.layers.push_back(layer);
  result.frameClass = ClassifyProgramFrame(result);
  plan = std::move(result);
}

GeneratedRaster GeneratedRasterFor(const ProgramVideoLayerPlan& layer, int32_t cw, int32_t ch, int32_t ow, int32_t oh) {
  GeneratedRaster r;
  r.rasterWidth = AtLeastOneBelowTwo(ow);
  r.rasterHeight = AtLeastOneBelowTwo(oh);
  r.layoutWidth = AtLeastOneBelowTwo(cw);
  r.layoutHeight = AtLeastOneBelowTwo(ch);
  if (layer.nestingClipId == 0 || layer.nestedCanvasWidth <= 0 || layer.nestedCanvasHeight <= 0) return r;
  const int32_t nw = layer.nestedCanvasWidth;
  const int32_t nh = layer.nestedCanvasHeight;
  const double s =
      std::max(static_cast<double>(r.rasterWidth) / r.layoutWidth * std::fabs(layer.nestedPlacement.scaleX),
               static_cast<double>(r.rasterHeight) / r.layoutHeight * std::fabs(layer.nestedPlacement.scaleY));
  double step = 4.0;
  for (double candidate : {0.25, 0.375, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0}) {
    if (candidate >= s) {
      step = candidate;
      break;
    }
  }
  const double factor = std::min(step, 8192.0 / std::max(nw, nh));
  r.rasterWidth = AtLeastOneBelowTwo(RoundPixels(factor * nw));
  r.rasterHeight = AtLeastOneBelowTwo(RoundPixels(factor * nh));
  r.layoutWidth = nw;
  r.layoutHeight = nh;
  r.nestedWidth = nw;
  r.nestedHeight = nh;
  return r;
}

void ApplyProgramFrameOutputDivisor(ProgramFramePlan& plan, int32_t divisor) {
  const int32_t k = divisor < 2 ? 1 : divisor;
  const int32_t baseW = plan.canvasWidth > 0 ? plan.canvasWidth : plan.outputWidth;
  const int32_t baseH = plan.canvasHeight > 0 ? plan.canvasHeight : plan.outputHeight;
  plan.outputWidth = std::max(baseW / k, 1);
  plan.outputHeight = std::max(baseH / k, 1);
  for (ProgramVideoLayerPlan& layer : plan.layers) {
    if (!layer.nestedPlan) continue;
    // Other frames may share the nested plan: change a copy.
    auto copy = std::make_shared<ProgramFramePlan>(*layer.nestedPlan);
    ApplyProgramFrameOutputDivisor(*copy, divisor);
    layer.nestedPlan = std::move(copy);
  }
}

}  // namespace mt::engine
