#include "gfx/compositor/LayerKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mt::gfx {
namespace {

using zk::ui::shader::float3;
using zk::ui::shader::float4;

TEST(BlendChannel, EveryModeAtTwoPoints) {
  struct Case {
    std::uint32_t mode;
    float s, d, expected;
  };
  const Case cases[] = {
      {0, 0.3f, 0.6f, 0.3f},                             // Normal
      {1, 0.5f, 0.4f, 0.2f},                             // Multiply
      {2, 0.5f, 0.4f, 0.7f},                             // Screen
      {3, 0.5f, 0.25f, 0.25f},                           // Overlay, dark destination
      {3, 0.5f, 0.75f, 0.75f},                           // Overlay, light destination
      {4, 0.3f, 0.6f, 0.3f},                             // Darken
      {5, 0.3f, 0.6f, 0.6f},                             // Lighten
      {6, 0.5f, 0.25f, 0.5f},                            // Color Dodge
      {6, 1.0f, 0.25f, 1.0f},                            // Color Dodge, white source saturates
      {7, 0.5f, 0.75f, 0.5f},                            // Color Burn
      {7, 0.0f, 0.75f, 0.0f},                            // Color Burn, black source
      {8, 0.25f, 0.5f, 0.25f},                           // Hard Light, dark source
      {8, 0.75f, 0.5f, 0.75f},                           // Hard Light, light source
      {9, 0.25f, 0.5f, 0.375f},                          // Soft Light, dark source
      {9, 0.75f, 0.64f, 0.64f + 0.5f * (0.8f - 0.64f)},  // Soft Light, sqrt branch
      {9, 0.75f, 0.2f, 0.2f + 0.5f * (((16 * 0.2f - 12) * 0.2f + 4) * 0.2f - 0.2f)},  // Soft Light, cubic branch
      {10, 0.3f, 0.8f, 0.5f},                                                         // Difference
      {11, 0.5f, 0.5f, 0.5f},                                                         // Exclusion
      {12, 0.7f, 0.6f, 1.0f},                                                         // Add clamps at 1
      {13, 0.7f, 0.6f, 0.0f},                                                         // Subtract clamps at 0
      {13, 0.2f, 0.6f, 0.4f},
      {14, 0.3f, 0.6f, 0.3f},  // out of range acts as Normal
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(BlendChannel(c.mode, c.s, c.d), c.expected, 1e-6f) << "mode " << c.mode;
  }
}

TEST(Transfer, DecodeTable) {
  struct Case {
    std::uint32_t transfer;
    float v, linear;
    float tolerance;
  };
  const Case cases[] = {
      {0, 0.04f, 0.04f / 12.92f, 1e-7f},               // sRGB linear toe
      {0, 0.5f, 0.21404114f, 1e-6f},                   // sRGB power segment
      {0, 1.0f, 1.0f, 1e-6f},                          //
      {0, -0.5f, 0.0f, 0.0f},                          // negative input held at 0
      {1, 0.5f, std::pow(0.5f, 2.4f), 1e-7f},          // BT.1886
      {2, 0.5f, std::pow(0.5f, 2.2f), 1e-7f},          // gamma 2.2
      {3, 2.5f, 2.5f, 0.0f},                           // linear keeps light above 1
      {4, 0.0f, 0.0f, 1e-6f},                          // PQ black
      {4, 0.50807842f, 1.0f, 2e-3f},                   // PQ: 100 cd/m2 is linear 1
      {4, 1.0f, 100.0f, 0.05f},                        // PQ peak 10000 cd/m2
      {5, 0.75f, 1.0f, 1e-4f},                         // HLG reference white is 1
      {5, 0.5f, (0.25f / 3.0f) / 0.26496256f, 1e-4f},  // HLG square segment edge
      {7, 0.5f, 0.21404114f, 1e-6f},                   // unknown curve reads as sRGB
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(DecodeTransfer(c.v, c.transfer), c.linear, c.tolerance) << c.transfer << " at " << c.v;
  }
}

TEST(Transfer, EncodeInvertsDecode) {
  for (std::uint32_t transfer = 0; transfer <= 5; ++transfer) {
    for (float v : {0.001f, 0.02f, 0.3f, 0.6f, 0.9f}) {
      EXPECT_NEAR(EncodeTransfer(DecodeTransfer(v, transfer), transfer), v, 2e-4f) << transfer << " at " << v;
    }
  }
}

TEST(Transfer, NanInputReadsAsBlack) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (std::uint32_t transfer = 0; transfer <= 5; ++transfer) EXPECT_EQ(DecodeTransfer(nan, transfer), 0.0f);
}

TEST(Primaries, MatricesKeepWhiteAndRoundTrip) {
  for (std::uint32_t p = 0; p <= 3; ++p) {
    const float3 white = ToWorkingPrimaries({1, 1, 1}, p);
    EXPECT_NEAR(white.x, 1.0f, 1e-4f) << p;
    EXPECT_NEAR(white.y, 1.0f, 1e-4f) << p;
    EXPECT_NEAR(white.z, 1.0f, 1e-4f) << p;
    const float3 c = {0.2f, 0.5f, 0.8f};
    const float3 back = FromWorkingPrimaries(ToWorkingPrimaries(c, p), p);
    EXPECT_NEAR(back.x, c.x, 1e-4f) << p;
    EXPECT_NEAR(back.y, c.y, 1e-4f) << p;
    EXPECT_NEAR(back.z, c.z, 1e-4f) << p;
  }
  // BT.2020 red lies outside BT.709: it needs more than 1 and negative green and blue.
  const float3 red = ToWorkingPrimaries({1, 0, 0}, 2);
  EXPECT_NEAR(red.x, 1.660491f, 1e-6f);
  EXPECT_NEAR(red.y, -0.124550f, 1e-6f);
  EXPECT_NEAR(red.z, -0.018151f, 1e-6f);
  const float3 p3 = FromWorkingPrimaries({1, 0, 0}, 3);
  EXPECT_NEAR(p3.x, 0.822462f, 1e-6f);
  EXPECT_NEAR(p3.y, 0.033194f, 1e-6f);
  // Out-of-range primaries are the working ones.
  const float3 same = ToWorkingPrimaries({0.1f, 0.2f, 0.3f}, 9);
  EXPECT_EQ(same.x, 0.1f);
  EXPECT_EQ(same.z, 0.3f);
}

TEST(Present, DitherIsZeroAtSixteenBitsAndBoundedOtherwise) {
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 0; x < 16; ++x) {
      EXPECT_EQ(DitherNoise(x, y, 0.37f, 0.0f), 0.0f);
      const float n8 = DitherNoise(x, y, 0.37f, 1.0f / 255.0f);
      EXPECT_LT(std::fabs(n8), 1.0f / 255.0f);
      const float n10 = DitherNoise(x, y, 0.37f, 1.0f / 1023.0f);
      EXPECT_LT(std::fabs(n10), 1.0f / 1023.0f);
    }
  }
  PresentConstants k;
  k.outputTransfer = 3;
  const float4 a = PresentPixel({0.25f, 0.125f, 0.5f, 0.5f}, 3, 4, k);
  EXPECT_FLOAT_EQ(a.x, 0.25f);  // straight 0.5 re-premultiplied by 0.5
  EXPECT_FLOAT_EQ(a.y, 0.125f);
  EXPECT_FLOAT_EQ(a.z, 0.5f * 1.0f);  // straight 1.0
  EXPECT_FLOAT_EQ(a.w, 0.5f);
}

TEST(Present, HdrIsClampedAndNanAlphaIsTransparent) {
  PresentConstants k;  // sRGB, no dither
  const float4 bright = PresentPixel({4.0f, 0.0f, 0.0f, 1.0f}, 0, 0, k);
  EXPECT_EQ(bright.x, 1.0f);
  const float4 nan = PresentPixel({0.5f, 0.5f, 0.5f, std::numeric_limits<float>::quiet_NaN()}, 0, 0, k);
  EXPECT_EQ(nan.w, 0.0f);
  EXPECT_EQ(nan.x, 0.0f);
}

TEST(SampleKernel, ChoiceByFilterAndScale) {
  struct Case {
    std::int32_t filter;
    bool maximum;
    float sx, sy;
    std::uint32_t kernel;
  };
  const Case cases[] = {
      {2, true, 0.5f, 0.5f, 3},    // nearest always
      {1, false, 1.0f, 1.0f, 1},   // quality always: bicubic
      {1, true, 1.0f, 1.0f, 2},    // with maximum quality: Lanczos
      {0, false, 1.0f, 1.0f, 0},   // automatic at unit scale: bilinear
      {0, false, 0.9f, 1.1f, 0},   // inside 0.85..1.15
      {0, false, 0.84f, 1.0f, 1},  // minified
      {0, true, 1.0f, -1.2f, 2},   // magnified (sign ignored)
      {0, false, 0.0f, 1.0f, 1},   // a zero scale counts as 0.0001
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SampleKernelFor(c.filter, c.maximum, c.sx, c.sy), c.kernel) << c.filter << " " << c.sx << " " << c.sy;
  }
}

TEST(LayerConstantsFill, ReadsTheLayerAsTheKernelNeedsIt) {
  CompositeRequest request;
  request.width = 1920;
  request.height = 1080;
  request.outputTransfer = static_cast<CompositeTransfer>(7);
  request.outputPrimaries = static_cast<CompositePrimaries>(9);
  CompositeLayer layer;
  layer.sourceWidth = 0;
  layer.sourceHeight = 720;
  layer.scale = {-2.0f, 2.0f};
  layer.opacity = 1.5f;
  layer.crop = {-0.5f, 0.25f, 2.0f, 0.0f};
  layer.revealMode = 3;
  layer.revealProgress = 1.3f;
  layer.revealVariant = -4;
  layer.background = {1.0f, 0.5f, 0.0f, 0.5f};
  const LayerConstants c = MakeLayerConstants(layer, request, false);
  EXPECT_EQ(c.sourceSize.x, 1u);  // at least 1
  EXPECT_EQ(c.sourceSize.y, 720u);
  EXPECT_FLOAT_EQ(c.inverseScale.x, 0.5f);  // sign ignored
  EXPECT_FLOAT_EQ(c.inverseScale.y, 0.5f);
  EXPECT_EQ(c.opacity, 1.0f);
  EXPECT_EQ(c.crop.x, 0.0f);
  EXPECT_EQ(c.crop.z, 1.0f);
  EXPECT_EQ(c.revealProgress, 1.0f);
  EXPECT_EQ(c.revealVariant, 0u);
  EXPECT_EQ(c.outputTransfer, 0u);
  EXPECT_EQ(c.outputPrimaries, 0u);
  EXPECT_FLOAT_EQ(c.background.x, 0.5f);
  EXPECT_NEAR(c.background.y, 0.21404114f * 0.5f, 1e-6f);
  EXPECT_EQ(c.background.w, 0.5f);
  layer.revealMode = 48;  // kinetic reveals overshoot
  EXPECT_EQ(MakeLayerConstants(layer, request, false).revealProgress, 1.3f);
  layer.solid = true;
  EXPECT_EQ(MakeLayerConstants(layer, request, false).solidLayer, 1u);
  layer.sourceWidth = 10;
  EXPECT_EQ(MakeLayerConstants(layer, request, false).solidLayer, 2u);
  layer.opacity = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(MakeLayerConstants(layer, request, false).opacity, 0.0f);
}

TEST(LayerConstantsFill, BorderShadowOffsetTurnsWithTheLayer) {
  CompositeRequest request;
  request.width = 100;
  request.height = 100;
  CompositeLayer layer;
  layer.borderEnabled = true;
  layer.borderShadowDistance = 10.0f;
  layer.borderShadowAngleDegrees = 90.0f;
  layer.rotationDegrees = 90.0f;
  const LayerConstants c = MakeLayerConstants(layer, request, false);
  EXPECT_NEAR(c.borderShadowOffsetX, 10.0f, 1e-4f);
  EXPECT_NEAR(c.borderShadowOffsetY, 0.0f, 1e-4f);
  layer.borderEnabled = false;
  EXPECT_EQ(MakeLayerConstants(layer, request, false).borderShadowOffsetX, 0.0f);
}

}  // namespace
}  // namespace mt::gfx
