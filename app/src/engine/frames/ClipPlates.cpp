#include "engine/frames/ClipPlates.h"

#include <algorithm>
#include <functional>
#include <string>

#include "framework/core/Hash.h"
#include "project/CaptionWordTiming.h"
#include "project/effects/EffectIdentity.h"

namespace mt::engine {

namespace {

using zk::HashCombine;

uint64_t Bits(int64_t v) {
  return static_cast<uint64_t>(v);
}
uint64_t Of(double v) {
  return static_cast<uint64_t>(std::hash<double>{}(v));
}

// The first half takes the clip, its media and the frame's settings; both
// halves take the processing (the effects and what draws from the time).
struct KeyFold {
  ClipPlateKey key;
  void Mix(uint64_t v) { HashCombine(key.first, v); }
  void MixBoth(uint64_t v) {
    HashCombine(key.first, v);
    HashCombine(key.second, v);
  }
  void MixDouble(double v) { Mix(Of(v)); }
  void MixColor(const zk::Color& c) {
    MixDouble(c.r);
    MixDouble(c.g);
    MixDouble(c.b);
    MixDouble(c.a);
  }
  template <class Text>
  void MixText(const Text& text) {
    Mix(text.size());
    for (const auto unit : text) Mix(static_cast<uint64_t>(static_cast<uint32_t>(unit)));
  }
};

int64_t LocalTime(const ProgramFramePlan& plan, const project::Clip& clip) {
  return std::clamp<int64_t>(plan.time - clip.timelineStart, 0, std::max<int64_t>(clip.timelineDuration, 0));
}

bool IsPlateable(const project::Effect& effect, int64_t t) {
  return effect.enabled && project::DomainOf(effect.type) == project::EffectDomain::Vuzer &&
         project::ProgramUnitOf(effect.type) != project::ProgramUnit::Placement &&
         !project::IsVideoEffectIdentityAt(effect, t);
}

// Effects that pick or merge the source frames the plate is drawn from.
bool ShapesTheSourceFrames(const project::Effect& effect) {
  const project::ProgramUnit unit = project::ProgramUnitOf(effect.type);
  return effect.enabled && project::DomainOf(effect.type) == project::EffectDomain::Vuzer &&
         (unit == project::ProgramUnit::FrameSelection || unit == project::ProgramUnit::TemporalBlend);
}

bool HasKeys(const project::EffectParam& param) {
  if (!param.value.keys.empty()) return true;
  if (param.Kind() != project::EffectParamKind::Gradient) return false;
  const project::Gradient& g = param.gradient.get();
  for (const zk::Curve* c : {&g.angle, &g.centerX, &g.centerY, &g.scale, &g.aspect})
    if (!c->keys.empty()) return true;
  for (const project::GradientColorStop& s : g.colorStops)
    for (const zk::Curve* c : {&s.offset, &s.red, &s.green, &s.blue, &s.midpoint})
      if (!c->keys.empty()) return true;
  for (const project::GradientOpacityStop& s : g.opacityStops)
    for (const zk::Curve* c : {&s.offset, &s.alpha, &s.midpoint})
      if (!c->keys.empty()) return true;
  return false;
}

bool HasPlateablePixelEffect(const std::vector<project::Effect>& effects, int64_t t) {
  return std::any_of(effects.begin(), effects.end(), [t](const project::Effect& e) { return IsPlateable(e, t); });
}

void MixGradientAt(uint64_t& h, const project::Gradient& g, int64_t t) {
  HashCombine(h, static_cast<uint64_t>(g.shape));
  HashCombine(h, static_cast<uint64_t>(g.repeat));
  HashCombine(h, static_cast<uint64_t>(g.space));
  HashCombine(h, g.reverse ? 1 : 0);
  HashCombine(h, g.dither ? 1 : 0);
  for (const zk::Curve* c : {&g.angle, &g.centerX, &g.centerY, &g.scale, &g.aspect}) HashCombine(h, Of(c->Evaluate(t)));
  HashCombine(h, g.colorStops.size());
  for (const project::GradientColorStop& s : g.colorStops) {
    HashCombine(h, s.id);
    HashCombine(h, static_cast<uint64_t>(s.interpolation));
    for (const zk::Curve* c : {&s.offset, &s.red, &s.green, &s.blue, &s.midpoint}) HashCombine(h, Of(c->Evaluate(t)));
  }
  HashCombine(h, g.opacityStops.size());
  for (const project::GradientOpacityStop& s : g.opacityStops) {
    HashCombine(h, s.id);
    HashCombine(h, static_cast<uint64_t>(s.interpolation));
    for (const zk::Curve* c : {&s.offset, &s.alpha, &s.midpoint}) HashCombine(h, Of(c->Evaluate(t)));
  }
}

// Everything of a caption's title that shapes its picture at `t` (ticks from
// the cue's start) in a cue of `duration`.
void MixCaptionTitle(KeyFold& fold, const project::TitleText& title, int64_t t, int64_t duration,
                     const std::optional<project::CaptionSpokenState>& spoken) {
  const std::wstring visible = title.VisibleTextAt(t, duration);
  fold.MixText(visible);
  fold.MixText(title.fontFamily);
  fold.Mix(title.fontMediaId);
  for (double v :
       {title.fontSize, title.tracking, title.lineHeight, title.boxX, title.boxY, title.boxWidth, title.boxHeight,
        title.paddingLeft, title.paddingTop, title.paddingRight, title.paddingBottom, title.strokeWidth,
        title.shadowOffsetX, title.shadowOffsetY, title.shadowBlur, title.shadowOpacity, title.backgroundRadius})
    fold.MixDouble(v);
  for (bool b : {title.bold, title.italic, title.wordWrap, title.hugText, title.strokeEnabled, title.shadowEnabled,
                 title.backgroundEnabled})
    fold.Mix(b ? 1 : 0);
  fold.Mix(static_cast<uint64_t>(title.align));
  fold.Mix(static_cast<uint64_t>(title.verticalAlign));
  fold.Mix(static_cast<uint64_t>(title.backgroundFit));
  fold.MixColor(title.fill);
  fold.MixColor(title.strokeColor);
  fold.MixColor(title.shadowColor);
  fold.MixColor(title.backgroundColor);
  fold.Mix(title.animation.enabled ? 1 : 0);
  fold.Mix(static_cast<uint64_t>(title.animation.preset));
  fold.Mix(static_cast<uint64_t>(title.animation.unit));
  fold.Mix(Bits(title.animation.begin));
  fold.Mix(Bits(title.animation.end));
  fold.Mix(Bits(t));
  fold.Mix(Bits(duration));
  fold.Mix(spoken ? 1 : 0);
  if (!spoken) return;
  // The spoken-word highlight: each word's span and frame at t.
  for (const project::SpokenWordDraw& draw : project::BuildSpokenCaptionDraws(visible, *spoken, t)) {
    fold.Mix(draw.span.first);
    fold.Mix(draw.span.second);
    const project::TitleUnitFrame& f = draw.frame;
    for (double v : {f.offsetX, f.offsetY, f.scaleX, f.scaleY, f.rotation, f.skewX, f.skewY, f.opacity, f.colorWeight})
      fold.MixDouble(v);
    fold.MixColor(f.color);
  }
}

}  // namespace

uint64_t ClipPlateBytes(int32_t width, int32_t height) {
  if (width < 1 || height < 1) return 0;
  return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 8;
}

bool ClipPlateEligible(const ProgramVideoLayerPlan& layer, const ProgramFramePlan& plan, bool noPlates, bool playing) {
  if (noPlates) return false;
  if (playing && !layer.media.stillImage && !layer.clip.freezeFrame) return false;
  if (plan.previewEffect) return false;
  if (layer.title || layer.graphic || layer.backdrop || layer.particle || layer.adjustment || layer.issue ||
      layer.solid || layer.blank || layer.visualization || layer.nestedPlan || layer.smartTransition ||
      layer.role != ProgramLayerRole::Media)
    return false;
  if (layer.clip.kind != project::ClipKind::Vuzer) return false;
  const int64_t t = LocalTime(plan, layer.clip);
  if (playing) {
    for (const project::Effect& e : layer.clip.effects) {
      if (!IsPlateable(e, t)) continue;
      if (project::VideoEffectRendersFromTimelineTime(e, t)) return false;
      if (std::any_of(e.params.begin(), e.params.end(), HasKeys)) return false;
    }
  }
  return HasPlateablePixelEffect(layer.clip.effects, t);
}

void MixEffectAt(uint64_t& h, const project::Effect& effect, int64_t t) {
  HashCombine(h, effect.id);
  HashCombine(h, static_cast<uint64_t>(static_cast<int64_t>(effect.type)));
  HashCombine(h, effect.enabled ? 1 : 0);
  HashCombine(h, effect.params.size());
  for (const project::EffectParam& p : effect.params) {
    const std::wstring& name = p.Name();
    HashCombine(h, name.size());
    for (const wchar_t c : name) HashCombine(h, static_cast<uint32_t>(c));
    HashCombine(h, static_cast<uint64_t>(p.Kind()));
    HashCombine(h, p.reference);
    HashCombine(h, p.referenceScope);
    HashCombine(h, p.text.size());
    for (const wchar_t c : p.text) HashCombine(h, static_cast<uint32_t>(c));
    HashCombine(h, Of(p.value.Evaluate(t)));
    if (p.Kind() == project::EffectParamKind::Gradient) MixGradientAt(h, p.gradient.get(), t);
  }
}

ClipPlateKey MakeClipPlateKey(const ProgramVideoLayerPlan& layer, const ProgramFramePlan& plan, int32_t width,
                              int32_t height) {
  const project::Clip& clip = layer.clip;
  const project::MediaItem& media = layer.media;
  KeyFold fold;
  fold.key = {clip.id, clip.id};
  // The clip and the file behind it.
  fold.Mix(clip.id);
  fold.Mix(media.id);
  fold.Mix(media.identityHigh);
  fold.Mix(media.identityLow);
  fold.Mix(media.fileSize);
  fold.Mix(Bits(media.sourceWriteStamp));
  fold.Mix(Bits(media.sourceChangeStamp));
  fold.MixText(media.path.u32string());
  fold.Mix(static_cast<uint64_t>(media.optimizedState));
  // The stretch of source shown and how.
  fold.Mix(Bits(clip.sourceIn));
  fold.Mix(Bits(clip.sourceOut));
  fold.Mix(Bits(clip.speed.rate.num));
  fold.Mix(Bits(clip.speed.rate.den));
  fold.Mix(clip.speed.reverse ? 1 : 0);
  fold.Mix(clip.freezeFrame ? 1 : 0);
  fold.Mix(Bits(clip.freezeSourceTick));
  fold.Mix(Bits(width));
  fold.Mix(Bits(height));
  fold.Mix(plan.outputTransfer);
  fold.Mix(plan.outputPrimaries);
  fold.Mix(plan.blendSpace);
  // How the file's pictures are read.
  fold.Mix(media.color.transfer);
  fold.Mix(media.color.primaries);
  const project::MediaAlphaMode alpha =
      media.interpretation.alpha != project::MediaAlphaMode::Source ? media.interpretation.alpha : media.alphaMode;
  fold.Mix(static_cast<uint64_t>(alpha));
  for (const project::ColorInfo* c : {&media.color, &media.colorOverride}) {
    fold.Mix(c->matrix);
    fold.Mix(c->range);
    fold.Mix(c->transfer);
    fold.Mix(c->primaries);
    fold.Mix(c->bitDepth);
  }
  fold.Mix(Bits(media.EffectiveRotationDegrees()));
  fold.Mix(static_cast<uint64_t>(media.fieldOrder));
  fold.Mix(static_cast<uint64_t>(media.interpretation.fieldOrder));
  // Captions drawn into the layer.
  for (const CaptionEffectFrame& caption : layer.captionEffects) {
    fold.Mix(caption.effectId);
    fold.Mix(caption.title ? 1 : 0);
    if (!caption.title) continue;
    fold.Mix(Bits(caption.sourceWidth));
    fold.Mix(Bits(caption.sourceHeight));
    MixCaptionTitle(fold, *caption.title, caption.time - caption.cueStart, caption.cueDuration, caption.spokenState);
    fold.MixDouble(caption.opacityPercent);
  }
  // The effects, as they stand at the local time.
  const int64_t t = LocalTime(plan, clip);
  bool fromTimeline = false;
  for (const project::Effect& e : clip.effects) {
    if (!IsPlateable(e, t)) continue;
    MixEffectAt(fold.key.first, e, t);
    MixEffectAt(fold.key.second, e, t);
    fromTimeline = fromTimeline || project::VideoEffectRendersFromTimelineTime(e, t);
  }
  if (fromTimeline) fold.MixBoth(Bits(plan.time));
  // What picks and merges the source frames: frame hold, step rate, slow
  // shutter and frame blending are drawn into the plate too.
  for (const project::Effect& e : clip.effects) {
    if (!ShapesTheSourceFrames(e)) continue;
    MixEffectAt(fold.key.first, e, t);
    MixEffectAt(fold.key.second, e, t);
  }
  fold.MixBoth(plan.frameBlending ? 1 : 0);
  // An effect preview that hides an effect or shows a keyer's matte.
  fold.MixBoth(layer.bypassEffectId);
  fold.MixBoth(layer.cutoutView ? 1 : 0);
  return fold.key;
}

uint64_t ClipPlateCacheKey(const ClipPlateKey& key, int64_t time, int32_t width, int32_t height) {
  uint64_t h = 0;
  HashCombine(h, key.first);
  HashCombine(h, key.second);
  HashCombine(h, Bits(time));
  HashCombine(h, Bits(width));
  HashCombine(h, Bits(height));
  return h;
}

gfx::CompositeLayer ClipPlateCompositeLayer(const gfx::CompositeLayer& layer, int32_t width, int32_t height) {
  gfx::CompositeLayer plate = layer;
  plate.position = {static_cast<float>(width) / 2.0f, static_cast<float>(height) / 2.0f};
  plate.anchor = {static_cast<float>(layer.sourceWidth) / 2.0f, static_cast<float>(layer.sourceHeight) / 2.0f};
  plate.scale = {1.0f, 1.0f};
  plate.rotationDegrees = 0.0f;
  plate.opacity = 1.0f;
  plate.crop = {};
  plate.borderEnabled = false;
  plate.uvEnabled = false;
  plate.alphaMask = {};
  plate.background = {};
  plate.blendMode = 0;
  plate.revealMode = 0;
  plate.revealProgress = 1.0f;
  plate.revealVariant = 0;
  plate.revealAmount = 0.0f;
  plate.revealDirection = 0.0f;
  plate.revealMotionBlur = 0.0f;
  return plate;
}

void ApplyPlatedSurface(gfx::CompositeLayer& layer, const gfx::CompositeSurface& surface,
                        gfx::CompositeTransfer transfer, gfx::CompositePrimaries primaries) {
  layer.source = {surface.texture, surface.owner};
  layer.sourceWidth = surface.width;
  layer.sourceHeight = surface.height;
  layer.sourcePremultiplied = true;
  layer.sourceTransfer = transfer;
  layer.sourcePrimaries = primaries;
  // The plate is a finished progressive picture whose alpha is its coverage.
  layer.ignoreSourceAlpha = false;
  layer.sourceFieldOrder = 0;
  layer.effects.clear();
  layer.temporalSampleCount = 0;
  layer.temporalSamples = {};
  layer.frameBlendSource = {};
  layer.frameBlendWeight = 0.0f;
}

}  // namespace mt::engine
