#pragma once
// Texture sampling as a GPU sampler does it, on texture images in memory.
//
// Coordinates are normalised (0..1 across the level); texel i of a level n
// texels wide covers [i / n, (i + 1) / n) and its centre lies at (i + 0.5) / n.
// Nearest filtering takes the texel containing the coordinate; linear
// filtering blends the four (eight in 3-D) texels around it by the distance to
// their centres. Addressing decides what lies outside the level: ClampToEdge
// repeats the border texels, ClampToZero (a transparent border) reads (0, 0, 0,
// 0). The level of detail picks the mip level: at or below 0 the
// magnification filter applies to level 0; above it the minification filter
// applies to the level the mip filter selects (None: level 0; Nearest: the
// nearest level, halves rounding up; Linear: a blend of the two around it),
// clamped to the texture's chain.
//
// Texels read as red, green, blue, alpha floats: unorm formats divided by their
// maximum, half floats widened exactly, missing channels 0 and missing alpha 1.
//
// Pure functions of their arguments; any thread.

#include <cstdint>

#include "framework/ui/render/device/ShaderMath.h"
#include "framework/ui/render/device/Texture.h"

namespace zk::ui {

enum class SamplerFilter : std::uint8_t { Nearest = 0, Linear = 1 };
enum class SamplerMipFilter : std::uint8_t { None = 0, Nearest = 1, Linear = 2 };
enum class SamplerAddress : std::uint8_t { ClampToEdge = 0, ClampToZero = 1 };

struct SamplerState {
  SamplerFilter minFilter = SamplerFilter::Linear;
  SamplerFilter magFilter = SamplerFilter::Linear;
  SamplerMipFilter mipFilter = SamplerMipFilter::None;
  SamplerAddress address = SamplerAddress::ClampToEdge;
};

// One texel of a level as floats; (0, 0, 0, 0) outside the level.
shader::float4 ReadTexel(const TextureImage& image, std::uint32_t level, std::int64_t x, std::int64_t y,
                         std::int64_t z = 0);

// Sample a 2-D texture (slice 0) at `uv` with an explicit level of detail.
shader::float4 Sample(const TextureImage& image, const SamplerState& sampler, shader::float2 uv, float lod = 0.0f);
// Sample a 3-D table at (u, v, w), level 0.
shader::float4 Sample3D(const TextureImage& image, const SamplerState& sampler, shader::float3 uvw);
// The level of detail for coordinate derivatives along screen x and y:
// log2 of the longer derivative measured in level-0 texels.
float LevelOfDetail(const TextureImage& image, shader::float2 ddx, shader::float2 ddy);

// Conversions between IEEE binary16 bits and floats (exact widening,
// round-to-nearest-even narrowing).
float HalfToFloat(std::uint16_t bits) noexcept;
std::uint16_t FloatToHalf(float value) noexcept;

}  // namespace zk::ui
