#include "gfx/compositor/EffectStack.h"

#include <algorithm>
#include <cmath>

#include "gfx/compositor/detail/KernelMath.h"

namespace mt::gfx {

float MetalEffect::Slot(int index) const noexcept {
  const zk::ui::shader::float4& group = parameters[index / 4];
  switch (index % 4) {
    case 0:
      return group.x;
    case 1:
      return group.y;
    case 2:
      return group.z;
    default:
      return group.w;
  }
}

namespace {

void SetSlot(MetalEffect& record, int index, float value) {
  zk::ui::shader::float4& group = record.parameters[index / 4];
  switch (index % 4) {
    case 0:
      group.x = value;
      break;
    case 1:
      group.y = value;
      break;
    case 2:
      group.z = value;
      break;
    default:
      group.w = value;
      break;
  }
}

bool IsFullFramePass(std::uint32_t kind) {
  return kind >= kEffectAnalogTv && kind <= kEffectSwirlBokeh;
}

bool IsPostEffect(std::uint32_t kind) {
  return kind >= kEffectPostFirst && kind <= kEffectPostLast;
}

// Kinds that need the finished picture around each pixel and so cannot run
// inside the segment of the effects before them.
bool StartsSegment(const CompositeEffect& effect) {
  switch (effect.kind) {
    case kEffectTransform:
    case kEffectDropShadow:
    case kEffectSharpen:
    case kEffectLook:
    case kEffectCreative:
    case kEffectTape:
    case kEffectLens:
      return true;
    case kEffectLumaKey:
    case kEffectChromaKey:
      return effect.parameters[4] != 0.0f;  // a choke reads the neighbours' keys
    case kEffectBackdrop:
      return effect.parameters[0] >= 37.0f && effect.parameters[0] <= 82.0f;
    default:
      return IsPostEffect(effect.kind);
  }
}

float Mix01(const CompositeEffect& effect) {
  return detail::Clamp01(effect.parameters[kCompositeEffectMixSlot] / 100.0f);
}

// Round half away from zero after clamping in float, NaN reading as the low end.
std::int32_t RoundClamped(float v, float lo, float hi) {
  return static_cast<std::int32_t>(std::round(detail::Clamp(v, lo, hi)));
}

void PackGradient(const CompositeGradient& g, MetalEffect& record) {
  const std::int32_t colorCount = std::clamp(g.colorStopCount, 0, kCompositeGradientMaxStops);
  const std::int32_t opacityCount = std::clamp(g.opacityStopCount, 0, kCompositeGradientMaxStops);
  record.gradient[0] = {static_cast<float>(g.shape), static_cast<float>(g.repeat), g.reverse ? 1.0f : 0.0f,
                        g.dither ? 1.0f : 0.0f};
  record.gradient[1] = {g.angle, g.centerX, g.centerY, g.scale};
  record.gradient[2] = {g.aspect, static_cast<float>(colorCount), static_cast<float>(opacityCount),
                        static_cast<float>(g.interpolationSpace)};
  for (std::int32_t i = 0; i < colorCount; ++i) {
    const CompositeGradient::ColorStop& s = g.colorStops[static_cast<std::size_t>(i)];
    record.colorStops[2 * i] = {s.offset, s.c0, s.c1, s.c2};
    record.colorStops[2 * i + 1] = {s.midpoint, static_cast<float>(s.interpolation), 0.0f, 0.0f};
  }
  for (std::int32_t i = 0; i < opacityCount; ++i) {
    const CompositeGradient::OpacityStop& s = g.opacityStops[static_cast<std::size_t>(i)];
    record.opacityStops[i] = {s.offset, s.alpha, s.midpoint, static_cast<float>(s.interpolation)};
  }
}

EffectSegment PackSegment(std::span<const CompositeEffect> effects, const EffectStackContext& context) {
  EffectSegment segment;
  for (const CompositeEffect& e : effects)
    if (e.kind == kEffectParticleSystem) segment.holdsParticleSystem = true;
  bool backdropOwned = false;
  for (std::size_t i = 0; i < effects.size(); ++i) {
    const CompositeEffect& e = effects[i];
    MetalEffect record = PackEffect(e, context.blendInGamma);
    const bool first = i == 0;
    switch (e.kind) {
      case kEffectBackdrop:
        record.header[1] = BackdropPlateDivisor(e, context.sourceWidth, context.sourceHeight);
        if (!backdropOwned) {
          record.header[2] = 1;
          record.header[3] = context.blendInGamma ? 1u : 0u;
          backdropOwned = true;
        }
        break;
      case kEffectParticleSystem:
        record.header[0] = kEffectParticlePlate;
        SetSlot(record, 0, 0.0f);
        SetSlot(record, 1, static_cast<float>(std::max(e.particle.blendMode, 0)));
        break;
      case kEffectParticlePlate:
        if (segment.holdsParticleSystem) {
          // Plate binding 0 is then the particle surface.
          const float shifted = std::round(detail::Clamp(e.parameters[0], -1.0f, 3.0f)) + 1.0f;
          SetSlot(record, 0, std::min(shifted, 3.0f));
        }
        break;
      case kEffectLook:
        if (first && e.parameters[90] != 0.0f) {
          segment.needsPyramid = true;
        } else {
          SetSlot(record, 90, 0.0f);
        }
        break;
      case 29:
      case 30:
        if (first && e.parameters[0] > 0.0f && e.parameters[kCompositeEffectMixSlot] > 0.0f) {
          float t = -1.0f;
          if (e.kind == 29) t = e.parameters[1] / 100.0f;
          if (e.kind == 30 && e.parameters[3] > 0.0f) t = e.parameters[4] / 100.0f;
          if (t >= 0.0f) {
            segment.needsPyramid = true;
            segment.opticalThreshold = t;
          }
        }
        break;
      default:
        break;
    }
    if (e.kind != kEffectTransform && e.kind != kEffectBackdrop) segment.transformsAndBackdropsOnly = false;
    segment.records.push_back(record);
  }
  return segment;
}

}  // namespace

MetalEffect PackEffect(const CompositeEffect& effect, bool /*blendInGamma*/) {
  MetalEffect record;
  record.header[0] = effect.kind;
  for (int g = 0; g < 32; ++g) {
    record.parameters[g] = {effect.parameters[4 * g], effect.parameters[4 * g + 1], effect.parameters[4 * g + 2],
                            effect.parameters[4 * g + 3]};
  }
  if (effect.kind == kEffectOverlay || effect.kind == kEffectBackdrop) PackGradient(effect.gradient, record);
  return record;
}

std::uint32_t BackdropPlateDivisor(const CompositeEffect& effect, std::int32_t sourceWidth, std::int32_t sourceHeight) {
  const bool upToHd = sourceWidth < 1921 && sourceHeight < 1081;
  const std::uint32_t standard = upToHd ? 1 : 2;
  const std::uint32_t coarse = upToHd ? 2 : 4;
  const float chosen = effect.parameters[11];
  if (std::isfinite(chosen) && chosen != 0.0f) {
    switch (RoundClamped(chosen, 0.0f, 3.0f)) {
      case 1:
        return 1;
      case 2:
        return 2;
      case 3:
        return 4;
      default:
        break;  // rounds to 0: the variant decides
    }
  }
  const float variantValue = effect.parameters[0];
  if (!std::isfinite(variantValue)) return standard;
  const std::int32_t variant = RoundClamped(variantValue, 0.0f, 82.0f);
  if (variant <= 7) return standard;
  if (variant <= 15) return 1;
  if (variant <= 23) return coarse;
  return 1;
}

bool DivideEffectStack(std::span<const CompositeEffect> all, const EffectStackContext& context, std::size_t budget,
                       EffectStackDivision* out) {
  if (!out) return false;
  EffectStackDivision division;
  std::vector<CompositeEffect> effects;
  effects.reserve(all.size());
  for (const CompositeEffect& e : all) {
    if (e.kind == kEffectAperture) {
      division.hasAperture = true;
      continue;
    }
    effects.push_back(e);
  }
  std::size_t counted = 0;
  const auto count = [&](std::size_t n) {
    counted += n;
    return counted <= budget;
  };
  std::size_t s = 0;
  const std::span<const CompositeEffect> view(effects);
  for (std::size_t i = 0; i < effects.size(); ++i) {
    const CompositeEffect& e = effects[i];
    const bool nonEmpty = i > s;
    bool closes = e.kind == kEffectGaussianBlur || IsFullFramePass(e.kind);
    if (nonEmpty && StartsSegment(e)) closes = true;
    if (nonEmpty && (effects[i - 1].kind == kEffectTransform || effects[i - 1].kind == kEffectParticlePlate))
      closes = true;
    if (!closes) continue;
    EffectSegment segment = PackSegment(view.subspan(s, i - s), context);
    if (!count(segment.records.size())) return false;
    if (e.kind == kEffectGaussianBlur) {
      segment.blurAfter = true;
      segment.blurRadius = e.parameters[0];
      segment.blurClampEdges = e.parameters[1] >= 0.5f;
      segment.blurMix = Mix01(e);
      if (!count(1)) return false;
      s = i + 1;
    } else if (IsFullFramePass(e.kind)) {
      FullFramePass pass;
      pass.kind = e.kind;
      const float mix = Mix01(e);
      pass.mix = mix > 0.0f ? mix : 0.0f;
      for (int g = 0; g < 32; ++g) {
        pass.parameters[g] = {e.parameters[4 * g], e.parameters[4 * g + 1], e.parameters[4 * g + 2],
                              e.parameters[4 * g + 3]};
      }
      if (e.kind == kEffectAnalogFinish) {
        // The pass returns the picture to its camera encoding.
        pass.parameters[6].x = context.sourceTransfer;
        pass.parameters[6].y = context.sourcePrimaries;
      }
      segment.fullFramePasses.push_back(pass);
      if (!count(1)) return false;
      s = i + 1;
    } else {
      s = i;
    }
    division.segments.push_back(std::move(segment));
  }
  std::span<const CompositeEffect> rest = view.subspan(s);
  if (!rest.empty() && rest.back().kind == kEffectParticlePlate) {
    EffectSegment segment = PackSegment(rest, context);
    if (!count(segment.records.size())) return false;
    division.segments.push_back(std::move(segment));
    division.segments.push_back(EffectSegment{});
  } else {
    EffectSegment segment = PackSegment(rest, context);
    if (!count(segment.records.size())) return false;
    division.segments.push_back(std::move(segment));
  }
  if (context.solid && !division.segments.front().records.empty()) {
    division.segments.front().needsPyramid = false;
    SetSlot(division.segments.front().records.front(), 90, 0.0f);
  }
  division.counted = counted;
  *out = std::move(division);
  return true;
}

}  // namespace mt::gfx
