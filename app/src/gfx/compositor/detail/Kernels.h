#pragma once
// The compositor's kernels on the processor device: each computes the texels
// of rows [y0, y1) of its output from its inputs alone, never from texels
// already written by the same pass, so a pass gives the same bytes on any
// number of threads.

#include <array>
#include <cstdint>

#include "framework/look/CubeLut.h"
#include "framework/ui/render/device/ShaderMath.h"
#include "framework/ui/render/device/Texture.h"
#include "gfx/compositor/EffectStack.h"
#include "gfx/compositor/LayerKernel.h"

namespace mt::gfx::detail {

using zk::ui::TextureImage;
using zk::ui::shader::float2;
using zk::ui::shader::float3;
using zk::ui::shader::float4;

// Everything a layer's kernels read.
struct LayerBindings {
  LayerConstants c;
  const TextureImage* previous = nullptr;  // the working picture under the layer
  const TextureImage* source = nullptr;    // the picture (null for a solid)
  const TextureImage* adjacent = nullptr;  // frame blend
  const TextureImage* stamp = nullptr;
  std::array<const TextureImage*, 4> plates{};
  const TextureImage* alphaMask = nullptr;
  const MetalEffect* effects = nullptr;  // c.effectCount records
};

// Texel access of half-float images (level 0 unless given).
float4 LoadHalf(const TextureImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t level = 0);
void StoreHalf(TextureImage& image, std::uint32_t x, std::uint32_t y, float4 value);

// Bilinear read of one level at a normalised coordinate, clamped to the edge
// or to transparent black outside.
float4 SampleBilinear(const TextureImage& image, std::uint32_t level, float2 uv, bool zeroOutside = false);

float4 ReadLayerLinear(const LayerBindings& b, float2 uv, bool transparentOutside);
float4 ApplyLayerEffects(const LayerBindings& b, float2 uv);

// Every texel of `out` (output size) for rows [y0, y1); `presented`, when
// given, also receives the present value (the presenting kernel).
void CompositeLayerRows(const LayerBindings& b, TextureImage& out, std::uint32_t y0, std::uint32_t y1);
// The effect chain at each texel centre of `out` (the source size).
void EffectSegmentRows(const LayerBindings& b, TextureImage& out, std::uint32_t y0, std::uint32_t y1);
// Linear ingest: the decoded picture at each texel of `out` (the source size).
void IngestRows(const LayerBindings& b, TextureImage& out, std::uint32_t y0, std::uint32_t y1);
// Source-over of a plain layer in place over the box [x0, x1) x [y0, y1).
void SimplePlateRows(const LayerBindings& b, TextureImage& working, std::uint32_t x0, std::uint32_t x1,
                     std::uint32_t y0, std::uint32_t y1);
void ClearRows(TextureImage& out, float alpha, std::uint32_t y0, std::uint32_t y1);
void PresentRows(const TextureImage& working, TextureImage& output, const PresentConstants& constants, std::uint32_t y0,
                 std::uint32_t y1);
// Box-filters level n - 1 into level n for every level of a half image.
void BuildMipChain(TextureImage& image);

struct BlurConstants {
  KernelUint2 inputSize;
  float offset = 0.0f;
  std::uint32_t transparentOutside = 0;
  float mixAmount = 1.0f;
  float pad[3] = {};
};
static_assert(sizeof(BlurConstants) == 32);
// One smallGaussianBlur or kawaseBlurPass over rows of `out`.
void SmallBlurRows(const TextureImage& input, const TextureImage& dry, TextureImage& out, const BlurConstants& k,
                   std::uint32_t y0, std::uint32_t y1);
void KawaseRows(const TextureImage& input, const TextureImage* dry, TextureImage& out, const BlurConstants& k,
                std::uint32_t y0, std::uint32_t y1);

// One Slow Shutter step over rows of `out` (the source size): `extra` is
// decoded like a source unless it is already linear, then mixed into
// `accumulated` (transparent black when null) by the weight, and the colour
// scaled by the glow gain.
void ShutterMixRows(const TextureImage* accumulated, const TextureImage& extra, TextureImage& out,
                    const ShutterMixConstants& k, std::uint32_t y0, std::uint32_t y1);

// The output stage: tone map (101), grade (102), and the cube LUT.
void OutputEffectRows(const TextureImage& working, TextureImage& out, const MetalEffect& record, std::uint32_t y0,
                      std::uint32_t y1);
void OutputLutRows(const TextureImage& working, TextureImage& out, const zk::look::CubeLut& lut, std::uint32_t y0,
                   std::uint32_t y1);

}  // namespace mt::gfx::detail
