#pragma once
// The layer kernel's side of compositing: the constant block filled once per
// layer, the colour conversions between the layers' encodings and the working
// space (premultiplied linear light, BT.709 primaries), the fourteen blend
// modes, and the present step that turns the working picture into the output
// encoding with dither.
//
// The records below are laid out as a graphics kernel reads them (a float4 is
// 16-byte aligned, a float2 or uint2 8-byte aligned); later passes index them
// by offset, so their sizes and offsets are fixed and checked at compile time.
//
// Every function here is pure and may be called from any thread.

#include <cstddef>
#include <cstdint>

#include "framework/ui/render/device/ShaderMath.h"
#include "gfx/compositor/CompositeRequest.h"

namespace mt::gfx {

struct KernelUint2 {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};

struct alignas(16) LayerConstants {
  KernelUint2 outputSize;           // request width and height
  KernelUint2 sourceSize;           // layer source size, each at least 1
  zk::ui::shader::float2 position;  // output pixel of the anchor
  zk::ui::shader::float2 anchor;    // source pixel
  zk::ui::shader::float2 inverseScale;
  zk::ui::shader::float2 rotationSinCos;
  zk::ui::shader::float4 crop;  // left, top, right, bottom, 0..1
  float opacity = 1.0f;
  std::uint32_t blendMode = 0;
  std::uint32_t revealMode = 0;
  float revealProgress = 1.0f;
  std::uint32_t solidLayer = 0;  // 0 ordinary, 1 solid over the whole output, 2 solid in its rectangle
  std::uint32_t pad0[3] = {};
  zk::ui::shader::float4 solidColor;
  std::uint32_t sourcePremultiplied = 0;
  std::uint32_t sourceTransfer = 0;
  std::uint32_t sourcePrimaries = 0;
  std::uint32_t outputTransfer = 0;
  std::uint32_t outputPrimaries = 0;
  std::uint32_t blendInGamma = 0;
  std::uint32_t frameBlend = 0;
  float frameBlendWeight = 0.0f;
  std::uint32_t effectCount = 0;
  std::uint32_t ignoreSourceAlpha = 0;
  std::uint32_t sourceFieldOrder = 0;
  std::uint32_t sampleKernel = 0;       // 0 bilinear, 1 bicubic, 2 Lanczos, 3 nearest
  zk::ui::shader::float4 background;    // premultiplied linear
  zk::ui::shader::float4 revealParams;  // amount, direction, unused, motion blur
  std::uint32_t revealVariant = 0;
  std::uint32_t uvEnabled = 0;
  std::uint32_t uvWrap = 0;
  std::uint32_t alphaMaskEnabled = 0;
  zk::ui::shader::float4 uvOffsetTile;
  zk::ui::shader::float2 uvRotationSinCos;
  float uvAspect = 1.0f;
  float borderPadding = 0.0f;
  std::uint32_t borderEnabled = 0;
  std::uint32_t borderInset = 0;
  std::uint32_t borderShadowInside = 0;
  float borderThickness = 0.0f;
  float borderRadius = 0.0f;
  float borderFeather = 0.0f;
  float borderOffset = 0.0f;
  float borderOpacity = 0.0f;
  float borderColorR = 0.0f;
  float borderColorG = 0.0f;
  float borderColorB = 0.0f;
  float borderShadowBlur = 0.0f;
  float borderShadowSpread = 0.0f;
  float borderShadowOpacity = 0.0f;
  float borderShadowOffsetX = 0.0f;
  float borderShadowOffsetY = 0.0f;
  std::uint32_t destinationClear = 0;  // 0 read the previous picture, 1 over transparent black, 2 over opaque black
  std::uint32_t pad1[3] = {};
};
static_assert(sizeof(LayerConstants) == 320);
static_assert(offsetof(LayerConstants, crop) == 48 && offsetof(LayerConstants, opacity) == 64);
static_assert(offsetof(LayerConstants, solidLayer) == 80 && offsetof(LayerConstants, solidColor) == 96);
static_assert(offsetof(LayerConstants, sourcePremultiplied) == 112 && offsetof(LayerConstants, blendInGamma) == 132);
static_assert(offsetof(LayerConstants, effectCount) == 144 && offsetof(LayerConstants, sampleKernel) == 156);
static_assert(offsetof(LayerConstants, background) == 160 && offsetof(LayerConstants, revealParams) == 176);
static_assert(offsetof(LayerConstants, revealVariant) == 192 && offsetof(LayerConstants, alphaMaskEnabled) == 204);
static_assert(offsetof(LayerConstants, uvOffsetTile) == 208 && offsetof(LayerConstants, uvRotationSinCos) == 224);
static_assert(offsetof(LayerConstants, uvAspect) == 232 && offsetof(LayerConstants, borderEnabled) == 240);
static_assert(offsetof(LayerConstants, borderThickness) == 252 && offsetof(LayerConstants, borderColorR) == 272);
static_assert(offsetof(LayerConstants, borderShadowBlur) == 284 &&
              offsetof(LayerConstants, borderShadowOffsetY) == 300);
static_assert(offsetof(LayerConstants, destinationClear) == 304);

struct PresentConstants {
  KernelUint2 outputSize;
  std::uint32_t outputTransfer = 0;
  std::uint32_t outputPrimaries = 0;
  float ditherSeed = 0.0f;
  float ditherScale = 0.0f;  // 1/255 for 8 bits, 1/1023 for 10, 0 for 16
};
static_assert(sizeof(PresentConstants) == 24 && offsetof(PresentConstants, ditherScale) == 20);

struct ShutterMixConstants {
  KernelUint2 size;
  std::uint32_t extraLinear = 0;
  std::uint32_t extraPremultiplied = 0;
  std::uint32_t extraTransfer = 0;
  std::uint32_t extraPrimaries = 0;
  std::uint32_t extraIgnoreAlpha = 0;
  float weight = 0.0f;
  float glowGain = 1.0f;
  float pad[3] = {};
};
static_assert(sizeof(ShutterMixConstants) == 48 && offsetof(ShutterMixConstants, glowGain) == 32);

// Enumerations as the kernels read them: out-of-range values become 0.
std::uint32_t TransferIndex(CompositeTransfer transfer) noexcept;
std::uint32_t PrimariesIndex(CompositePrimaries primaries) noexcept;

// Per channel, on straight colour; the input is first held at 0 or above.
float DecodeTransfer(float value, std::uint32_t transfer) noexcept;  // to linear
float EncodeTransfer(float value, std::uint32_t transfer) noexcept;  // to the display encoding
zk::ui::shader::float3 ToWorkingPrimaries(zk::ui::shader::float3 rgb, std::uint32_t primaries) noexcept;
zk::ui::shader::float3 FromWorkingPrimaries(zk::ui::shader::float3 rgb, std::uint32_t primaries) noexcept;

// B of one channel: S the source, D the destination (straight colour). Modes
// outside 1..13 act as Normal.
float BlendChannel(std::uint32_t mode, float source, float destination) noexcept;

// The sample kernel a layer uses (0 bilinear, 1 bicubic, 2 Lanczos, 3 nearest).
std::uint32_t SampleKernelFor(std::int32_t scaleFilter, bool maximumQuality, float scaleX, float scaleY) noexcept;

// The constant block of a layer as first read (before any ingest).
LayerConstants MakeLayerConstants(const CompositeLayer& layer, const CompositeRequest& request,
                                  bool frameBlendBound) noexcept;

// The present value of a premultiplied working texel at output pixel (x, y):
// premultiplied display colour and alpha, 0..1.
zk::ui::shader::float4 PresentPixel(zk::ui::shader::float4 working, std::uint32_t x, std::uint32_t y,
                                    const PresentConstants& constants) noexcept;
// The dither noise added to a display value at (x, y) before it is stored.
float DitherNoise(std::uint32_t x, std::uint32_t y, float seed, float scale) noexcept;

}  // namespace mt::gfx
