#pragma once
// Division of a layer's effect stack into ordered segments, and the effect
// record that carries each effect to the kernels.
//
// Most effects are evaluated per pixel inside the layer kernel, at the
// pixel's own source coordinate. Effects that need the finished pixels around
// them (blurs, looks, sharpening, warps, keys that choke) cannot be fused with
// what precedes them, so a stack is divided into segments: every segment but
// the last runs as a pass of its own in the layer's source space, the last is
// fused into the layer kernel.
//
//   [Transform, Brightness, Blur, Sharpen, Contrast]
//   -> [Transform] | [Brightness] + blur after | [Sharpen, Contrast] (fused)
//
// Pure functions; any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "framework/ui/render/device/ShaderMath.h"
#include "gfx/compositor/CompositeEffect.h"

namespace mt::gfx {

// The most effect records one request may hold: packed layer effects, Gaussian
// Blurs and full-frame passes of every layer, and enabled output effects.
inline constexpr std::size_t kMaxCompositeEffects = 512;

// One effect as the kernels read it.
struct alignas(16) MetalEffect {
  std::uint32_t header[4] = {};  // kind; Backdrop plate divisor; owns the plate; blend space is Gamma
  zk::ui::shader::float4 parameters[32];
  zk::ui::shader::float4 gradient[3];       // Overlay and Backdrop only
  zk::ui::shader::float4 colorStops[32];    // two per stop: (offset, c0, c1, c2), (midpoint, interpolation, 0, 0)
  zk::ui::shader::float4 opacityStops[16];  // (offset, alpha, midpoint, interpolation)

  float Slot(int index) const noexcept;
};
static_assert(sizeof(MetalEffect) == 1344);
static_assert(offsetof(MetalEffect, parameters) == 16 && offsetof(MetalEffect, gradient) == 528);
static_assert(offsetof(MetalEffect, colorStops) == 576 && offsetof(MetalEffect, opacityStops) == 1088);

// A full-frame pass run after a segment (kinds 48 to 53).
struct FullFramePass {
  std::uint32_t kind = 0;
  float mix = 0.0f;
  zk::ui::shader::float4 parameters[32];
};

struct EffectSegment {
  std::vector<MetalEffect> records;
  bool needsPyramid = false;
  float opticalThreshold = -1.0f;  // -1: none
  bool blurAfter = false;
  float blurRadius = 0.0f;
  bool blurClampEdges = false;
  float blurMix = 1.0f;
  std::vector<FullFramePass> fullFramePasses;  // at most one; empty when none
  bool transformsAndBackdropsOnly = true;
  bool holdsParticleSystem = false;
};

struct EffectStackDivision {
  std::vector<EffectSegment> segments;  // never empty; the last is fused into the layer kernel
  std::size_t counted = 0;              // records, blurs and passes counted against the limit
  bool hasAperture = false;
};

// What the division needs of the layer and the request.
struct EffectStackContext {
  std::int32_t sourceWidth = 0;
  std::int32_t sourceHeight = 0;
  float sourceTransfer = 0.0f;  // layer encoding, for Analog Finish
  float sourcePrimaries = 0.0f;
  bool blendInGamma = false;
  bool solid = false;
};

// Divides and packs `effects`, Aperture effects taken out first. `budget` is
// what remains of kMaxCompositeEffects; false when the stack does not fit.
bool DivideEffectStack(std::span<const CompositeEffect> effects, const EffectStackContext& context, std::size_t budget,
                       EffectStackDivision* out);

// Packs one effect (no per-segment adjustments).
MetalEffect PackEffect(const CompositeEffect& effect, bool blendInGamma);

// The Backdrop plate divisor of an effect for a source size: 1, 2 or 4.
std::uint32_t BackdropPlateDivisor(const CompositeEffect& effect, std::int32_t sourceWidth, std::int32_t sourceHeight);

}  // namespace mt::gfx
