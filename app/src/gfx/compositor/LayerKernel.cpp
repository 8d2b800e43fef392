#include "gfx/compositor/LayerKernel.h"

#include <algorithm>
#include <cmath>

#include "gfx/compositor/detail/KernelMath.h"

namespace mt::gfx {

using zk::ui::shader::float3;
using zk::ui::shader::float4;

std::uint32_t TransferIndex(CompositeTransfer transfer) noexcept {
  const auto v = static_cast<std::int32_t>(transfer);
  return v >= 1 && v <= 5 ? static_cast<std::uint32_t>(v) : 0u;
}

std::uint32_t PrimariesIndex(CompositePrimaries primaries) noexcept {
  const auto v = static_cast<std::int32_t>(primaries);
  return v >= 1 && v <= 3 ? static_cast<std::uint32_t>(v) : 0u;
}

namespace {

constexpr float kPqM1 = 2610.0f / 16384.0f;
constexpr float kPqM2 = 2523.0f / 32.0f;
constexpr float kPqC1 = 3424.0f / 4096.0f;
constexpr float kPqC2 = 2413.0f / 128.0f;
constexpr float kPqC3 = 2392.0f / 128.0f;
constexpr float kHlgA = 0.17883277f;
constexpr float kHlgB = 0.28466892f;
constexpr float kHlgC = 0.55991073f;
// HLG's reference white (75 % signal) decodes to this scene value.
constexpr float kHlgReferenceWhite = 0.26496256f;

float3 Multiply(const float (&m)[3][3], float3 c) {
  return {m[0][0] * c.x + m[0][1] * c.y + m[0][2] * c.z, m[1][0] * c.x + m[1][1] * c.y + m[1][2] * c.z,
          m[2][0] * c.x + m[2][1] * c.y + m[2][2] * c.z};
}

constexpr float kToWorking[4][3][3] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{0.939542f, 0.050181f, 0.010277f}, {0.017772f, 0.965793f, 0.016435f}, {-0.001622f, -0.004370f, 1.005991f}},
    {{1.660491f, -0.587641f, -0.072850f}, {-0.124550f, 1.132900f, -0.008350f}, {-0.018151f, -0.100579f, 1.118730f}},
    {{1.224940f, -0.224940f, 0.0f}, {-0.042056f, 1.042056f, 0.0f}, {-0.019637f, -0.078636f, 1.098273f}},
};
constexpr float kFromWorking[4][3][3] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{1.065379f, -0.055401f, -0.009978f}, {-0.019633f, 1.036363f, -0.016730f}, {0.001632f, 0.004412f, 0.993956f}},
    {{0.627404f, 0.329283f, 0.043313f}, {0.069097f, 0.919540f, 0.011362f}, {0.016391f, 0.088013f, 0.895595f}},
    {{0.822462f, 0.177538f, 0.0f}, {0.033194f, 0.966806f, 0.0f}, {0.017083f, 0.072397f, 0.910520f}},
};

}  // namespace

float DecodeTransfer(float value, std::uint32_t transfer) noexcept {
  const float v = detail::AtLeast(value, 0.0f);
  switch (transfer) {
    case 1:
      return std::pow(v, 2.4f);
    case 2:
      return std::pow(v, 2.2f);
    case 3:
      return v;
    case 4: {
      const float p = std::pow(v, 1.0f / kPqM2);
      const float numerator = detail::AtLeast(p - kPqC1, 0.0f);
      const float denominator = detail::AtLeast(kPqC2 - kPqC3 * p, 0.000001f);
      return std::pow(numerator / denominator, 1.0f / kPqM1) * 100.0f;
    }
    case 5: {
      const float scene = v < 0.5f ? v * v / 3.0f : (std::exp((v - kHlgC) / kHlgA) + kHlgB) / 12.0f;
      return scene / kHlgReferenceWhite;
    }
    default:
      return v < 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  }
}

float EncodeTransfer(float value, std::uint32_t transfer) noexcept {
  const float v = detail::AtLeast(value, 0.0f);
  switch (transfer) {
    case 1:
      return std::pow(v, 1.0f / 2.4f);
    case 2:
      return std::pow(v, 1.0f / 2.2f);
    case 3:
      return v;
    case 4: {
      const float p = std::pow(v / 100.0f, kPqM1);
      return std::pow((kPqC1 + kPqC2 * p) / (1.0f + kPqC3 * p), kPqM2);
    }
    case 5: {
      const float scene = v * kHlgReferenceWhite;
      if (scene < 1.0f / 12.0f) return std::sqrt(3.0f * scene);
      return kHlgA * std::log(detail::AtLeast(12.0f * scene - kHlgB, 0.000001f)) + kHlgC;
    }
    default:
      return v < 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
  }
}

float3 ToWorkingPrimaries(float3 rgb, std::uint32_t primaries) noexcept {
  return primaries >= 1 && primaries <= 3 ? Multiply(kToWorking[primaries], rgb) : rgb;
}

float3 FromWorkingPrimaries(float3 rgb, std::uint32_t primaries) noexcept {
  return primaries >= 1 && primaries <= 3 ? Multiply(kFromWorking[primaries], rgb) : rgb;
}

float BlendChannel(std::uint32_t mode, float s, float d) noexcept {
  switch (mode) {
    case 1:
      return s * d;
    case 2:
      return s + d - s * d;
    case 3:
      return d < 0.5f ? 2.0f * s * d : 1.0f - 2.0f * (1.0f - s) * (1.0f - d);
    case 4:
      return std::min(s, d);
    case 5:
      return std::max(s, d);
    case 6:
      return std::min(1.0f, d / std::max(1.0f - s, 0.00001f));
    case 7:
      return 1.0f - std::min(1.0f, (1.0f - d) / std::max(s, 0.00001f));
    case 8:
      return s < 0.5f ? 2.0f * s * d : 1.0f - 2.0f * (1.0f - s) * (1.0f - d);
    case 9: {
      if (s < 0.5f) return d - (1.0f - 2.0f * s) * d * (1.0f - d);
      const float g = d < 0.25f ? ((16.0f * d - 12.0f) * d + 4.0f) * d : std::sqrt(d);
      return d + (2.0f * s - 1.0f) * (g - d);
    }
    case 10:
      return std::fabs(d - s);
    case 11:
      return s + d - 2.0f * s * d;
    case 12:
      return std::min(1.0f, s + d);
    case 13:
      return std::max(0.0f, d - s);
    default:
      return s;
  }
}

std::uint32_t SampleKernelFor(std::int32_t scaleFilter, bool maximumQuality, float scaleX, float scaleY) noexcept {
  if (scaleFilter == 2) return 3;
  const std::uint32_t quality = maximumQuality ? 2u : 1u;
  if (scaleFilter == 1) return quality;
  const float sx = detail::AtLeast(std::fabs(scaleX), 0.0001f);
  const float sy = detail::AtLeast(std::fabs(scaleY), 0.0001f);
  return std::min(sx, sy) < 0.85f || std::max(sx, sy) > 1.15f ? quality : 0u;
}

LayerConstants MakeLayerConstants(const CompositeLayer& layer, const CompositeRequest& request,
                                  bool frameBlendBound) noexcept {
  using detail::AtLeast;
  using detail::Clamp01;
  LayerConstants c;
  c.outputSize = {static_cast<std::uint32_t>(std::max(request.width, 1)),
                  static_cast<std::uint32_t>(std::max(request.height, 1))};
  c.sourceSize = {static_cast<std::uint32_t>(std::max(layer.sourceWidth, 1)),
                  static_cast<std::uint32_t>(std::max(layer.sourceHeight, 1))};
  c.position = {layer.position[0], layer.position[1]};
  c.anchor = {layer.anchor[0], layer.anchor[1]};
  const float scaleX = AtLeast(std::fabs(layer.scale[0]), 0.0001f);
  const float scaleY = AtLeast(std::fabs(layer.scale[1]), 0.0001f);
  c.inverseScale = {1.0f / scaleX, 1.0f / scaleY};
  const float radians = layer.rotationDegrees * 0.017453292f;
  c.rotationSinCos = {std::sin(radians), std::cos(radians)};
  c.crop = {Clamp01(layer.crop[0]), Clamp01(layer.crop[1]), Clamp01(layer.crop[2]), Clamp01(layer.crop[3])};
  c.opacity = Clamp01(layer.opacity);
  c.blendMode = layer.blendMode;
  c.revealMode = layer.revealMode;
  c.revealProgress =
      layer.revealMode == 48 || layer.revealMode == 49 ? layer.revealProgress : Clamp01(layer.revealProgress);
  if (layer.solid) c.solidLayer = layer.sourceWidth < 1 || layer.sourceHeight < 1 ? 1u : 2u;
  c.solidColor = {layer.solidColor[0], layer.solidColor[1], layer.solidColor[2], layer.solidColor[3]};
  c.sourcePremultiplied = layer.sourcePremultiplied ? 1u : 0u;
  c.sourceTransfer = TransferIndex(layer.sourceTransfer);
  c.sourcePrimaries = PrimariesIndex(layer.sourcePrimaries);
  c.outputTransfer = TransferIndex(request.outputTransfer);
  c.outputPrimaries = PrimariesIndex(request.outputPrimaries);
  c.blendInGamma = request.blendSpace == CompositeBlendSpace::Gamma ? 1u : 0u;
  c.frameBlend = layer.frameBlendWeight > 0.0f && frameBlendBound ? 1u : 0u;
  c.frameBlendWeight = layer.frameBlendWeight;
  c.ignoreSourceAlpha = layer.ignoreSourceAlpha ? 1u : 0u;
  c.sourceFieldOrder = layer.sourceFieldOrder;
  c.sampleKernel = SampleKernelFor(layer.scaleFilter, request.maximumQuality, layer.scale[0], layer.scale[1]);
  const float backgroundAlpha = Clamp01(layer.background[3]);
  c.background = {DecodeTransfer(layer.background[0], 0) * backgroundAlpha,
                  DecodeTransfer(layer.background[1], 0) * backgroundAlpha,
                  DecodeTransfer(layer.background[2], 0) * backgroundAlpha, backgroundAlpha};
  c.revealParams = {layer.revealAmount, layer.revealDirection, 0.0f, Clamp01(layer.revealMotionBlur)};
  c.revealVariant = static_cast<std::uint32_t>(std::max(layer.revealVariant, 0));
  c.uvEnabled = layer.uvEnabled ? 1u : 0u;
  c.uvWrap = layer.uvWrap;
  c.alphaMaskEnabled = layer.alphaMask.texture != nullptr ? 1u : 0u;
  c.uvOffsetTile = {layer.uvOffsetTile[0], layer.uvOffsetTile[1], layer.uvOffsetTile[2], layer.uvOffsetTile[3]};
  const float uvRadians = layer.uvRotationDegrees * 0.017453292f;
  c.uvRotationSinCos = {std::sin(uvRadians), std::cos(uvRadians)};
  const float placedWidth = static_cast<float>(c.sourceSize.x) * std::fabs(layer.scale[0]);
  const float placedHeight = static_cast<float>(c.sourceSize.y) * std::fabs(layer.scale[1]);
  c.uvAspect = placedWidth > 0.0001f && placedHeight > 0.0001f ? placedWidth / placedHeight : 1.0f;
  c.borderEnabled = layer.borderEnabled ? 1u : 0u;
  if (layer.borderEnabled) {
    c.borderInset = layer.borderInset ? 1u : 0u;
    c.borderShadowInside = layer.borderShadowInside ? 1u : 0u;
    c.borderThickness = AtLeast(layer.borderThickness, 0.0f);
    c.borderRadius = AtLeast(layer.borderRadius, 0.0f);
    c.borderFeather = AtLeast(layer.borderFeather, 0.0f);
    c.borderOffset = layer.borderOffset;
    c.borderOpacity = Clamp01(layer.borderOpacity);
    c.borderColorR = layer.borderColor[0];
    c.borderColorG = layer.borderColor[1];
    c.borderColorB = layer.borderColor[2];
    c.borderShadowBlur = AtLeast(layer.borderShadowBlur, 0.0f);
    c.borderShadowSpread = layer.borderShadowSpread;
    c.borderShadowOpacity = Clamp01(layer.borderShadowOpacity);
    const float distance = AtLeast(layer.borderShadowDistance, 0.0f);
    // The offset is expressed in the layer's own rotated frame.
    const float angle = layer.borderShadowAngleDegrees * 0.017453292f - radians;
    c.borderShadowOffsetX = distance * std::cos(angle);
    c.borderShadowOffsetY = distance * std::sin(angle);
  }
  return c;
}

float DitherNoise(std::uint32_t x, std::uint32_t y, float seed, float scale) noexcept {
  const auto hash = [](float a, float b) {
    return zk::ui::shader::fract(std::sin(a * 12.9898f + b * 78.233f) * 43758.5453f);
  };
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  return (hash(fx + seed * 173.0f, fy + seed * 173.0f) - hash(fy + seed * 311.0f, fx + seed * 311.0f)) * scale;
}

float4 PresentPixel(float4 working, std::uint32_t x, std::uint32_t y, const PresentConstants& constants) noexcept {
  using detail::Clamp01;
  float3 straight = working.xyz();
  if (working.w > 0.00001f) straight = straight / working.w;
  const float3 converted = FromWorkingPrimaries(straight, constants.outputPrimaries);
  float3 display = {Clamp01(EncodeTransfer(converted.x, constants.outputTransfer)),
                    Clamp01(EncodeTransfer(converted.y, constants.outputTransfer)),
                    Clamp01(EncodeTransfer(converted.z, constants.outputTransfer))};
  if (constants.ditherScale != 0.0f) {
    const float noise = DitherNoise(x, y, constants.ditherSeed, constants.ditherScale);
    display = {Clamp01(display.x + noise), Clamp01(display.y + noise), Clamp01(display.z + noise)};
  }
  const float alpha = Clamp01(working.w);
  return {display.x * alpha, display.y * alpha, display.z * alpha, alpha};
}

}  // namespace mt::gfx
