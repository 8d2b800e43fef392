#include "engine/frames/CompositeLayerAssembly.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/frames/AnalysisPathStores.h"
#include "engine/frames/GeneratedEffects.h"
#include "engine/frames/LayerEffects.h"
#include "engine/frames/LayerPlacement.h"
#include "media/analysis/FollowCamera.h"
#include "project/TitleAnimationModel.h"
#include "project/UvMapping.h"
#include "project/effects/Gradient.h"
#include "project/exporting/ColorTokens.h"

namespace mt::engine {

namespace {

using project::Effect;
using project::EffectType;

constexpr float kRadiansPerDegree = 0.01745329f;

void WritePlacement(const LayerPlacement& p, gfx::CompositeLayer& out) {
  out.position = {p.positionX, p.positionY};
  out.anchor = {p.anchorX, p.anchorY};
  out.scale = {p.scaleX, p.scaleY};
  out.rotationDegrees = p.rotation;
}

// Turns (dx, dy) by `degrees`.
std::array<float, 2> Turn(float dx, float dy, float degrees) {
  const float r = degrees * kRadiansPerDegree;
  return {std::cos(r) * dx - std::sin(r) * dy, std::sin(r) * dx + std::cos(r) * dy};
}

// The tracked target a Follow effect names: by id, the first for id 0; null
// for an id that is no whole non-negative number or matches no target.
const project::MediaTrackedTarget* FollowTarget(const project::MediaItem& media, double target) {
  const double id = std::round(target);
  if (!(id >= 0.0) || id > 1.8e19) return nullptr;
  const auto wanted = static_cast<std::uint64_t>(id);
  for (const project::MediaTrackedTarget& candidate : media.trackedTargets)
    if (candidate.id == wanted) return &candidate;
  if (wanted == 0 && !media.trackedTargets.empty()) return &media.trackedTargets.front();
  return nullptr;
}

// Reframes the layer on a tracked subject; every Follow that resolves sets the
// anchor anew and multiplies the scale again.
void ApplyFollowCamera(const project::Clip& clip, const project::MediaItem& media, const media::VideoFrame& frame,
                       std::int64_t sourceTime, std::int64_t t, gfx::CompositeLayer& out) {
  for (const Effect& effect : clip.effects) {
    if (!effect.enabled || effect.type != EffectType::Follow) continue;
    const project::MediaTrackedTarget* target = FollowTarget(media, effect.Evaluate(L"Target", t));
    if (target == nullptr || !target->samples || target->samples->empty()) continue;
    const bool targetIdentified = target->identityHigh != 0 || target->identityLow != 0;
    const bool mediaIdentified = media.identityHigh != 0 || media.identityLow != 0;
    if (targetIdentified && mediaIdentified &&
        (target->identityHigh != media.identityHigh || target->identityLow != media.identityLow))
      continue;
    if (target->frameCount < 1 || target->frameRate.num == 0 || target->frameRate.den == 0) continue;
    const std::int64_t offset = sourceTime - target->rangeStart;
    if (offset < 0) continue;
    const std::int64_t frameIndex = zk::TicksToFrame(offset, target->frameRate);
    if (frameIndex < 0 || frameIndex >= target->frameCount) continue;

    const double zoom = effect.Evaluate(L"Zoom", t);
    const double deadZone = std::clamp(effect.Evaluate(L"Deadzone", t) / 100.0, 0.0, 0.5);
    const double smoothness = std::clamp(effect.Evaluate(L"Smoothness", t) / 100.0, 0.0, 1.0);
    const double zoomAtStart = effect.Evaluate(L"Zoom", 0);
    const auto path = FollowCameraStore::Instance().Resolve(
        media.id, *target, deadZone * 0.5 / std::max(zoomAtStart / 100.0, 1.0), smoothness);
    if (!path || static_cast<std::int64_t>(path->size()) <= frameIndex) continue;
    const double z = std::max(zoom / 100.0, 1.0);
    const media::FollowCameraSample centre =
        media::FinishFollowCamera((*path)[static_cast<std::size_t>(frameIndex)], z,
                                  effect.Evaluate(L"Offset X", t) / 100.0, effect.Evaluate(L"Offset Y", t) / 100.0);
    out.anchor = {static_cast<float>(centre.x * frame.width), static_cast<float>(centre.y * frame.height)};
    out.scale = {static_cast<float>(out.scale[0] * z), static_cast<float>(out.scale[1] * z)};
  }
}

// The last enabled Border wins; measurements in output pixels.
void ApplyBorder(const project::Clip& clip, std::int32_t canvasWidth, std::int32_t outputWidth, std::int64_t t,
                 gfx::CompositeLayer& out) {
  const double k = canvasWidth <= 0 ? 1.0 : static_cast<double>(outputWidth) / canvasWidth;
  for (const Effect& effect : clip.effects) {
    if (!effect.enabled || effect.type != EffectType::Border) continue;
    const auto value = [&](const wchar_t* name) { return effect.Evaluate(name, t); };
    const double thickness = k * std::max(value(L"Thickness"), 0.0);
    const double offsetValue = value(L"Offset");
    const double o = offsetValue < -100.0 ? -1.0 : std::min(offsetValue, 100.0) / 100.0;
    out.borderEnabled = true;
    out.borderInset = value(L"Mode") >= 0.5;
    out.borderThickness = static_cast<float>(thickness);
    out.borderRadius = static_cast<float>(k * std::max(value(L"Corner Radius"), 0.0));
    out.borderFeather = static_cast<float>(k * std::max(value(L"Feather"), 0.0));
    out.borderOffset = static_cast<float>(thickness * o * 0.5);
    out.borderOpacity = static_cast<float>(std::clamp(value(L"Opacity"), 0.0, 100.0) / 100.0);
    if (const project::EffectParam* color = effect.Find(L"Color")) {
      const zk::Color c = project::GradientColorAt(color->gradient.get(), t, 0.5);
      out.borderColor = {c.r, c.g, c.b};
    }
    out.borderShadowInside = value(L"Shadow Inside") >= 0.5;
    out.borderShadowOpacity =
        value(L"Shadow") >= 0.5 ? static_cast<float>(std::clamp(value(L"Shadow Opacity"), 0.0, 100.0) / 100.0) : 0.0f;
    out.borderShadowDistance = static_cast<float>(k * std::max(value(L"Shadow Distance"), 0.0));
    out.borderShadowAngleDegrees = static_cast<float>(value(L"Shadow Angle"));
    out.borderShadowBlur = static_cast<float>(k * std::max(value(L"Shadow Blur"), 0.0));
    out.borderShadowSpread = static_cast<float>(k * value(L"Shadow Spread"));
  }
}

// A title's entrance or marquee motion: scaled and turned about its text box
// centre, moved, and for a marquee aligned across its travel.
void ApplyTitleMotion(const ProgramVideoLayerPlan& layer, const project::Clip& clip, std::int32_t canvasHeight,
                      std::int32_t outputWidth, std::int32_t outputHeight, std::int64_t t, gfx::CompositeLayer& out) {
  const project::TitleText& title = clip.Extras().title;
  const project::TitleAnimation& animation = title.animation;
  const std::int64_t ta = layer.animationTime.value_or(t);
  const bool marquee = animation.enabled && project::TitleAnimationUsesMarquee(animation.preset);
  const bool horizontal = animation.marquee.direction == project::TitleMarqueeDirection::Left ||
                          animation.marquee.direction == project::TitleMarqueeDirection::Right;

  project::TitleLayerMotion motion;
  if (marquee) {
    double step = horizontal ? title.fontSize * 0.56 + title.tracking : title.fontSize * title.lineHeight;
    if (!(step > 1.0)) step = 1.0;
    const double ratio = canvasHeight < 1 ? 1.0 : static_cast<double>(outputHeight) / canvasHeight;
    motion = project::EvaluateTitleMarquee(title.text, animation, ta, clip.timelineDuration, outputWidth, outputHeight,
                                           ratio * step);
  } else {
    motion = project::EvaluateTitleEntrance(animation, ta, clip.timelineDuration);
  }

  double bx = 0.0, by = 0.0, bw = 0.0, bh = 0.0;
  title.ResolveBox(outputWidth, outputHeight, &bx, &by, &bw, &bh);
  const float pairX = static_cast<float>(motion.scaleX * motion.scale);
  const float pairY = static_cast<float>(motion.scaleY * motion.scale);

  if (pairX != 1.0f || pairY != 1.0f || motion.rotation != 0.0) {
    const double boxHeight = bh > 0.0 ? bh : outputHeight;
    const float cx = static_cast<float>(bx + bw / 2.0);
    const float cy = static_cast<float>(by + boxHeight / 2.0);
    const auto d = Turn((cx - out.anchor[0]) * out.scale[0], (cy - out.anchor[1]) * out.scale[1], out.rotationDegrees);
    out.position[0] += d[0];
    out.position[1] += d[1];
    out.anchor = {cx, cy};
  }
  out.position[0] += static_cast<float>(motion.offsetX * outputWidth);
  out.position[1] += static_cast<float>(motion.offsetY * outputHeight);

  if (marquee) {
    const double lines = 1.0 + static_cast<double>(std::count(title.text.begin(), title.text.end(), L'\n'));
    const auto target = [&](double size, double extent) {
      switch (animation.marquee.alignment) {
        case project::TitleMarqueeAlignment::Start:
          return size / 2.0;
        case project::TitleMarqueeAlignment::Center:
          return extent / 2.0;
        default:
          return extent - size / 2.0;
      }
    };
    if (horizontal) {
      const double h =
          bh > 0.0 ? bh : title.fontSize * title.lineHeight * lines + title.paddingTop + title.paddingBottom;
      out.position[1] += static_cast<float>(target(h, outputHeight) - (by + h / 2.0));
    } else {
      const double w = bw > 0.0 ? bw : outputWidth;
      out.position[0] += static_cast<float>(target(w, outputWidth) - (bx + w / 2.0));
    }
  }

  out.scale = {out.scale[0] * pairX, out.scale[1] * pairY};
  out.rotationDegrees += static_cast<float>(motion.rotation);
  out.opacity *= static_cast<float>(motion.opacity);
}

}  // namespace

bool IsGeneratedLayer(const ProgramVideoLayerPlan& layer) {
  return layer.title || layer.graphic || layer.solid || layer.blank || layer.backdrop || layer.particle ||
         layer.issue.has_value();
}

gfx::CompositeTransfer CompositeTransferOf(std::uint8_t code) {
  switch (static_cast<project::ColorTransfer>(code)) {
    case project::ColorTransfer::Bt1886:
      return gfx::CompositeTransfer::Bt1886;
    case project::ColorTransfer::Gamma22:
      return gfx::CompositeTransfer::Gamma22;
    case project::ColorTransfer::Linear:
      return gfx::CompositeTransfer::Linear;
    case project::ColorTransfer::Pq:
      return gfx::CompositeTransfer::Pq;
    case project::ColorTransfer::Hlg:
      return gfx::CompositeTransfer::Hlg;
    default:  // auto, sRGB and unknown codes
      return gfx::CompositeTransfer::Srgb;
  }
}

gfx::CompositePrimaries CompositePrimariesOf(std::uint8_t code) {
  switch (static_cast<project::ColorPrimaries>(code)) {
    case project::ColorPrimaries::Bt601:
      return gfx::CompositePrimaries::Bt601;
    case project::ColorPrimaries::Bt2020:
      return gfx::CompositePrimaries::Bt2020;
    case project::ColorPrimaries::DciP3:
      return gfx::CompositePrimaries::DisplayP3;
    default:  // auto, Rec. 709 and unknown codes
      return gfx::CompositePrimaries::Bt709;
  }
}

gfx::CompositeLayer BuildCompositeLayer(const ProgramVideoLayerPlan& layer, const media::VideoFrame& frame,
                                        std::int32_t canvasWidth, std::int32_t canvasHeight, std::int32_t outputWidth,
                                        std::int32_t outputHeight, std::int64_t programTime,
                                        const project::Effect* previewEffect) {
  gfx::CompositeLayer out;
  if (layer.clip.id == 0) {
    out.error = "A program layer arrived without its clip, so the frame cannot be drawn; render it again.";
    return out;
  }
  const project::Clip& clip = layer.clip;
  const project::MediaItem& media = layer.media;
  const std::int64_t t =
      std::clamp<std::int64_t>(programTime - clip.timelineStart, 0, std::max<std::int64_t>(clip.timelineDuration, 0));
  const bool generated = IsGeneratedLayer(layer);
  const bool nested = layer.nestedPlan != nullptr;

  // Source.
  if (frame.hardware && frame.format == media::VideoSurfaceFormat::kBgra8 && frame.nativeBuffer != nullptr)
    out.source = {static_cast<zk::ui::Texture*>(frame.nativeBuffer), frame.retained};
  out.sourceWidth = frame.width;
  out.sourceHeight = frame.height;
  out.sourceTransfer = CompositeTransferOf(frame.color.transfer);
  out.sourcePrimaries = CompositePrimariesOf(frame.color.primaries);
  const project::Motion& motion = clip.motion;
  if (motion.scaleFilter == project::ScaleFilter::Smooth || motion.scaleFilter == project::ScaleFilter::Sharp)
    out.scaleFilter = static_cast<std::int32_t>(motion.scaleFilter);
  if (!layer.title && !layer.graphic)
    out.background = {motion.background.r, motion.background.g, motion.background.b, motion.background.a};

  // Placement, at the size the picture stands for.
  const std::int32_t placedWidth = frame.displayWidth > 0 ? frame.displayWidth : frame.width;
  const std::int32_t placedHeight = frame.displayHeight > 0 ? frame.displayHeight : frame.height;
  const PlacementSource source{generated, !generated && !nested};
  LayerPlacement placement;
  if (layer.nestingClipId != 0 && layer.nestedCanvasWidth > 0 && layer.nestedCanvasHeight > 0) {
    const std::int32_t nw = layer.nestedCanvasWidth;
    const std::int32_t nh = layer.nestedCanvasHeight;
    const LayerPlacement inner = PlaceVideoLayer(motion, media, placedWidth, placedHeight, nw, nh, nw, nh, t, source);
    const float kx = static_cast<float>(outputWidth) / static_cast<float>(std::max(canvasWidth, 1));
    const float ky = static_cast<float>(outputHeight) / static_cast<float>(std::max(canvasHeight, 1));
    LayerPlacement outer = layer.nestedPlacement;
    outer.positionX *= kx;
    outer.positionY *= ky;
    outer.scaleX *= kx;
    outer.scaleY *= ky;
    placement = ComposeLayerPlacement(outer, inner);
  } else {
    placement = PlaceVideoLayer(motion, media, placedWidth, placedHeight, canvasWidth, canvasHeight, outputWidth,
                                outputHeight, t, source);
  }
  placement = RestatePlacementForSurface(placement, placedWidth, placedHeight, frame.width, frame.height);
  WritePlacement(placement, out);

  ApplyFollowCamera(clip, media, frame, layer.sourceTime, t, out);

  if (motion.uv.enabled) {
    const project::UvSample uv = project::EvaluateUvTransform(motion.uv, t);
    out.uvEnabled = true;
    out.uvOffsetTile = {static_cast<float>(uv.offsetU), static_cast<float>(uv.offsetV), static_cast<float>(uv.tileU),
                        static_cast<float>(uv.tileV)};
    out.uvRotationDegrees = static_cast<float>(uv.rotation);
    const auto wrap = static_cast<std::int32_t>(uv.wrap);
    out.uvWrap = wrap >= 1 && wrap <= 3 ? static_cast<std::uint32_t>(wrap) : 0u;
  }

  out.crop = {static_cast<float>(clip.crop.left.Evaluate(t) / 100.0),
              static_cast<float>(clip.crop.top.Evaluate(t) / 100.0),
              static_cast<float>(clip.crop.right.Evaluate(t) / 100.0),
              static_cast<float>(clip.crop.bottom.Evaluate(t) / 100.0)};

  ApplyBorder(clip, canvasWidth, outputWidth, t, out);

  out.opacity = static_cast<float>(clip.opacity.Evaluate(t) / 100.0) * layer.transitionOpacity * layer.nestedOpacity;

  if (layer.title) ApplyTitleMotion(layer, clip, canvasHeight, outputWidth, outputHeight, t, out);

  out.blendMode = static_cast<std::uint32_t>(clip.blendMode);
  out.revealMode = static_cast<std::uint32_t>(std::max(layer.revealMode, 0));
  out.revealProgress = layer.revealAmount;
  if (layer.revealMode == 48 || layer.revealMode == 49) {  // kinetic transitions
    out.revealVariant = layer.kineticIndex;
    out.revealAmount = layer.kineticAmount;
    out.revealDirection = layer.kineticDirection;
    out.revealMotionBlur = layer.kineticMotionBlur;
  }

  // Alpha: a keyed cutout needs the alpha channel even when the user chose to ignore it.
  const project::MediaAlphaMode alpha =
      media.interpretation.alpha != project::MediaAlphaMode::Source ? media.interpretation.alpha : media.alphaMode;
  out.sourcePremultiplied = generated || nested || alpha == project::MediaAlphaMode::Premultiplied;
  out.ignoreSourceAlpha = alpha == project::MediaAlphaMode::Ignore && media::FindEnabledCutout(clip) == nullptr;
  const project::MediaFieldOrder fields = media.interpretation.fieldOrder != project::MediaFieldOrder::Source
                                              ? media.interpretation.fieldOrder
                                              : media.fieldOrder;
  out.sourceFieldOrder = fields == project::MediaFieldOrder::UpperFirst   ? 1u
                         : fields == project::MediaFieldOrder::LowerFirst ? 2u
                                                                          : 0u;

  out.effects = BuildLayerEffects(clip, media, layer.sourceTime, frame.width, frame.height, t, programTime,
                                  previewEffect, EffectPreviewFlags{layer.cutoutView, layer.bypassEffectId});
  if (layer.backdrop || layer.particle) {
    const std::int64_t animationTime = clip.sourceOut > clip.sourceIn ? clip.SourceTicksAt(programTime) : t;
    gfx::CompositeEffect generator = layer.backdrop
                                         ? BuildBackdropEffect(clip.Extras().backdrop, t, animationTime, clip.id)
                                         : BuildParticleEffect(clip.Extras().particle.params, t, animationTime);
    out.effects.insert(out.effects.begin(), std::move(generator));
  }
  return out;
}

}  // namespace mt::engine
