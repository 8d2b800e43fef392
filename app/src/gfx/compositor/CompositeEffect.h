#pragma once
// One effect of a layer's stack as the compositor reads it: a kind number and
// a table of 128 float parameter slots, with the gradient that Overlay and
// Backdrop draw and the particle block of a Particle System. Plain values:
// copying an effect copies its numbers.
//
// Units: most slots are percent or degrees; slot kCompositeEffectMixSlot is
// every effect's Mix in percent (the result blends toward the effect's input
// by Mix / 100 limited to 0..1; 100 or more keeps the result whole). Each
// kind's own slots are documented beside the code that runs it.

#include <array>
#include <cstdint>

namespace mt::gfx {

inline constexpr int kCompositeEffectParameterCount = 128;
inline constexpr int kCompositeEffectMixSlot = 94;
inline constexpr int kCompositeGradientMaxStops = 16;
inline constexpr int kCompositeParticleMaxCount = 4000;

// Effect kinds. Any other value is carried and counted but draws nothing.
enum CompositeEffectKind : std::uint32_t {
  kEffectTransform = 0,
  kEffectGaussianBlur = 1,
  kEffectBrightnessContrast = 2,
  kEffectColorBalance = 3,
  kEffectLumaKey = 4,
  kEffectChromaKey = 5,
  kEffectDropShadow = 6,
  kEffectSharpen = 7,
  kEffectLook = 8,
  kEffectCreative = 9,
  kEffectOverlay = 10,
  kEffectTape = 11,
  kEffectTimecodeStamp = 12,
  kEffectParticlePlate = 13,
  kEffectBackdrop = 14,
  kEffectParticleSystem = 15,
  kEffectLens = 16,
  kEffectPostFirst = 17,  // 17..46: thirty post treatments, index kind - 17
  kEffectPostLast = 46,
  kEffectAperture = 47,
  kEffectAnalogTv = 48,  // 48..53: full-frame passes after a segment
  kEffectAnalogFinish = 49,
  kEffectReceiver = 50,
  kEffectChromaticZoom = 51,
  kEffectPictureTube = 52,
  kEffectSwirlBokeh = 53,
  kEffectOutputToneMap = 101,  // output stage only
  kEffectOutputGrade = 102,    // output stage only
};

// A colour ramp, already sorted and converted into its interpolation space by
// the caller. At most kCompositeGradientMaxStops stops of each list are read.
struct CompositeGradient {
  struct ColorStop {
    float offset = 0.0f;  // 0..1 along the ramp
    float c0 = 0.0f;      // three coordinates in the interpolation space
    float c1 = 0.0f;
    float c2 = 0.0f;
    float midpoint = 50.0f;          // percent
    std::int32_t interpolation = 0;  // segment from this stop: 0 linear, 1 smooth, 2 hold
    friend bool operator==(const ColorStop&, const ColorStop&) = default;
  };
  struct OpacityStop {
    float offset = 0.0f;
    float alpha = 1.0f;
    float midpoint = 50.0f;
    std::int32_t interpolation = 0;
    friend bool operator==(const OpacityStop&, const OpacityStop&) = default;
  };

  CompositeGradient() = default;

  std::int32_t shape = 0;               // 0 linear, 1 radial, 2 angular, 3 reflected, 4 diamond
  std::int32_t repeat = 0;              // 0 pad, 1 repeat, 2 mirror
  std::int32_t interpolationSpace = 2;  // 0 sRGB values, 1 linear light, 2 Oklab
  bool reverse = false;
  bool dither = true;
  float angle = 0.0f;     // degrees
  float centerX = 50.0f;  // percent of the frame
  float centerY = 50.0f;
  float scale = 100.0f;   // percent
  float aspect = 100.0f;  // percent
  std::int32_t colorStopCount = 0;
  std::int32_t opacityStopCount = 0;
  std::array<ColorStop, kCompositeGradientMaxStops> colorStops{};
  std::array<OpacityStop, kCompositeGradientMaxStops> opacityStops{};

  friend bool operator==(const CompositeGradient&, const CompositeGradient&) = default;
};

// The particle block of a Particle System effect (kind 15).
struct CompositeParticles {
  std::int32_t count = 0;         // clamped to 0..kCompositeParticleMaxCount
  std::int32_t loopMode = 0;      // 0 continuous, 1 one shot, 2 burst loop
  std::int32_t emitterShape = 0;  // 0 point, 1 line, 2 rectangle, 3 disc, 4 ring
  std::int32_t spriteShape = 0;   // 0 soft dot, 1 dot, 2 ring, 3 square, 4 flower, 5 streak
  std::int32_t blendMode = 0;     // of the particle plate; 2, 6 and 12 add
  float time = 0.0f;              // seconds since the system started
  float life = 0.0f;              // seconds
  float lifeVariance = 0.0f;
  float seed = 0.0f;
  std::array<float, 4> emitterRect{};  // centre x, centre y, width, height (percent of the frame)
  float emitterAngle = 0.0f;           // degrees
  float launchDirection = 0.0f;        // degrees
  std::array<float, 4> launch{};       // spread, speed, speed variance, normal pull
  std::array<float, 4> forces{};       // gravity, gravity angle, wind x, wind y
  std::array<float, 4> dragTurbulence{};
  std::array<float, 4> appearance0{};
  std::array<float, 4> appearance1{};
  std::array<float, 4> appearance2{};
  std::array<float, 3> appearance3{};
  std::array<std::array<float, 4>, 16> colorRamp{};  // straight RGBA over life

  friend bool operator==(const CompositeParticles&, const CompositeParticles&) = default;
};

struct CompositeEffect {
  std::uint32_t kind = kEffectTransform;
  std::array<float, kCompositeEffectParameterCount> parameters{};
  CompositeGradient gradient;   // kinds 10 and 14
  CompositeParticles particle;  // kind 15

  friend bool operator==(const CompositeEffect&, const CompositeEffect&) = default;
};

}  // namespace mt::gfx
