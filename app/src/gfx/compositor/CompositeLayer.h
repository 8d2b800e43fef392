#pragma once
// One layer of a composite request: a picture (or a solid colour, or the
// composite below it for an adjustment layer), how it is placed in the output,
// its effect stack, border, transition reveal and blend. Plain value; copying
// shares the texture owners, never the pictures' contents.
//
// Units: positions in output pixels, the anchor in source pixels, scale in
// output pixels per source pixel (sign ignored, magnitudes below 0.0001 count
// as 0.0001), angles in degrees clockwise on screen, crop in fractions of the
// source (each limited to 0..1). Colours marked "source encoding" use the
// layer's sourceTransfer and sourcePrimaries.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/ui/render/device/Texture.h"
#include "gfx/compositor/CompositeEffect.h"

namespace mt::gfx {

// Transfer curve of a picture entering or leaving the compositor; values
// outside 1..5 read as Srgb.
enum class CompositeTransfer : std::int32_t { Srgb = 0, Bt1886 = 1, Gamma22 = 2, Linear = 3, Pq = 4, Hlg = 5 };
// Primaries; values outside 1..3 read as Bt709, the working primaries.
enum class CompositePrimaries : std::int32_t { Bt709 = 0, Bt601 = 1, Bt2020 = 2, DisplayP3 = 3 };
// Where blend modes are evaluated; anything but Gamma means Linear.
enum class CompositeBlendSpace : std::int32_t { Linear = 0, Gamma = 1 };

// A texture borrowed by a request and the owner that keeps it alive.
struct CompositeTextureRef {
  zk::ui::Texture* texture = nullptr;
  std::shared_ptr<void> owner;
};

struct CompositeLayer {
  static constexpr int kMaxTemporalSamples = 16;
  static constexpr int kMaxGeneratedPlates = 4;
  using TemporalSample = CompositeTextureRef;
  using GeneratedPlate = CompositeTextureRef;

  CompositeTextureRef alphaMask;  // red channel multiplies the picture at the source coordinate
  std::string error;              // non-empty fails the whole request with this text
  CompositeTextureRef source;
  CompositeTextureRef frameBlendSource;
  float frameBlendWeight = 0.0f;
  std::array<TemporalSample, kMaxTemporalSamples> temporalSamples{};
  std::int32_t temporalSampleCount = 0;
  float shutterMix = 1.0f;
  float shutterGlow = 0.0f;
  CompositeTextureRef stamp;  // drawn by a Timecode Stamp effect
  std::array<GeneratedPlate, kMaxGeneratedPlates> generatedPlates{};
  std::int32_t generatedPlateCount = 0;
  std::int32_t sourceWidth = 0;
  std::int32_t sourceHeight = 0;
  CompositeTransfer sourceTransfer = CompositeTransfer::Srgb;
  CompositePrimaries sourcePrimaries = CompositePrimaries::Bt709;
  bool solid = false;                 // a colour: the whole output without a source size, else its rectangle
  bool adjustment = false;            // grades the composite of the layers below
  std::array<float, 4> solidColor{};  // straight RGBA, source encoding
  bool sourcePremultiplied = false;
  bool ignoreSourceAlpha = false;
  std::uint32_t sourceFieldOrder = 0;  // 0 progressive, 1 upper field first, 2 lower first
  std::int32_t scaleFilter = 0;        // 0 automatic, 1 quality, 2 nearest
  std::array<float, 4> background{};   // sRGB colour and alpha behind bars and crop; alpha 0 paints nothing
  std::vector<CompositeEffect> effects;
  std::array<float, 2> position{};  // output pixels
  std::array<float, 2> anchor{};    // source pixels
  std::array<float, 2> scale{1.0f, 1.0f};
  float rotationDegrees = 0.0f;
  std::array<float, 4> crop{};  // left, top, right, bottom
  bool uvEnabled = false;
  std::array<float, 4> uvOffsetTile{0.0f, 0.0f, 1.0f, 1.0f};
  float uvRotationDegrees = 0.0f;
  std::uint32_t uvWrap = 0;  // 0 repeat, 1 mirror, 2 edge, 3 transparent
  bool borderEnabled = false;
  bool borderInset = false;
  bool borderShadowInside = false;
  float borderThickness = 0.0f;
  float borderRadius = 0.0f;
  float borderFeather = 1.0f;
  float borderOffset = 0.0f;
  float borderOpacity = 1.0f;
  std::array<float, 3> borderColor{1.0f, 1.0f, 1.0f};  // straight RGB, source encoding
  float borderShadowDistance = 0.0f;
  float borderShadowAngleDegrees = 135.0f;
  float borderShadowBlur = 0.0f;
  float borderShadowSpread = 0.0f;
  float borderShadowOpacity = 0.0f;
  float opacity = 1.0f;  // 0 or less skips the layer whole
  std::uint32_t blendMode = 0;
  std::int32_t unitMode = 0;  // 1 on a plate that shows one moving unit of a text
  std::uint32_t revealMode = 0;
  float revealProgress = 1.0f;
  std::int32_t revealVariant = 0;
  float revealAmount = 0.0f;
  float revealDirection = 0.0f;  // radians
  float revealMotionBlur = 0.0f;
};

}  // namespace mt::gfx
