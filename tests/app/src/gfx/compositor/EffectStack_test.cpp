#include "gfx/compositor/EffectStack.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace mt::gfx {
namespace {

CompositeEffect Effect(std::uint32_t kind, std::initializer_list<std::pair<int, float>> slots = {}) {
  CompositeEffect e;
  e.kind = kind;
  e.parameters[kCompositeEffectMixSlot] = 100.0f;
  for (const auto& [slot, value] : slots) e.parameters[static_cast<std::size_t>(slot)] = value;
  return e;
}

// The shape of a division: each segment's kinds, "+blur" or "+pass" after it.
std::string Shape(const EffectStackDivision& d) {
  std::string out;
  for (const EffectSegment& s : d.segments) {
    out += "[";
    for (std::size_t i = 0; i < s.records.size(); ++i) {
      if (i) out += ",";
      out += std::to_string(s.records[i].header[0]);
    }
    out += "]";
    if (s.blurAfter) out += "+blur";
    if (!s.fullFramePasses.empty()) out += "+pass";
  }
  return out;
}

TEST(DivideEffectStack, SegmentsTable) {
  struct Case {
    const char* name;
    std::vector<CompositeEffect> effects;
    const char* shape;
  };
  const Case cases[] = {
      {"empty stack is one empty fused segment", {}, "[]"},
      {"transform alone, then the rest fused", {Effect(0), Effect(2)}, "[0][2]"},
      {"two transforms never share a segment", {Effect(0), Effect(0)}, "[0][0]"},
      {"a leading blur blurs the ingested picture", {Effect(1), Effect(2)}, "[]+blur[2]"},
      {"a blur closes what precedes it", {Effect(2), Effect(1)}, "[2]+blur[]"},
      {"luma key without choke fuses", {Effect(2), Effect(4)}, "[2,4]"},
      {"luma key with choke starts a segment", {Effect(2), Effect(4, {{4, 5.0f}})}, "[2][4]"},
      {"look after sharpen starts its own segment", {Effect(7), Effect(8)}, "[7][8]"},
      {"two looks in a row are never fused", {Effect(8), Effect(8)}, "[8][8]"},
      {"a trailing particle plate ends with an empty segment", {Effect(2), Effect(13)}, "[2,13][]"},
      {"the effect after a particle plate starts anew", {Effect(13), Effect(3)}, "[13][3]"},
      {"full-frame pass closes even an empty segment", {Effect(48), Effect(2)}, "[]+pass[2]"},
      {"backdrop variant 40 starts a segment", {Effect(2), Effect(14, {{0, 40.0f}})}, "[2][14]"},
      {"backdrop variant 3 fuses", {Effect(2), Effect(14, {{0, 3.0f}})}, "[2,14]"},
      {"post effect starts a segment", {Effect(3), Effect(20)}, "[3][20]"},
      {"aperture is taken out", {Effect(2), Effect(47), Effect(3)}, "[2,3]"},
      {"particle system packs as a plate", {Effect(15)}, "[13]"},
  };
  for (const Case& c : cases) {
    EffectStackDivision d;
    ASSERT_TRUE(DivideEffectStack(c.effects, {}, kMaxCompositeEffects, &d)) << c.name;
    EXPECT_EQ(Shape(d), c.shape) << c.name;
  }
}

TEST(DivideEffectStack, CountsBlursAndPassesAgainstTheLimit) {
  std::vector<CompositeEffect> effects = {Effect(2), Effect(1), Effect(3), Effect(49)};
  EffectStackDivision d;
  ASSERT_TRUE(DivideEffectStack(effects, {}, 4, &d));
  EXPECT_EQ(d.counted, 4u);  // two records, one blur, one pass
  EXPECT_FALSE(DivideEffectStack(effects, {}, 3, &d));
  std::vector<CompositeEffect> many(512, Effect(2));
  ASSERT_TRUE(DivideEffectStack(many, {}, kMaxCompositeEffects, &d));
  many.push_back(Effect(2));
  EXPECT_FALSE(DivideEffectStack(many, {}, kMaxCompositeEffects, &d));
}

TEST(DivideEffectStack, BlurAndPassParameters) {
  std::vector<CompositeEffect> effects = {Effect(1, {{0, 30.0f}, {1, 1.0f}, {94, 40.0f}}),
                                          Effect(49, {{24, 7.0f}, {94, -5.0f}})};
  EffectStackContext context;
  context.sourceTransfer = 4.0f;
  context.sourcePrimaries = 2.0f;
  EffectStackDivision d;
  ASSERT_TRUE(DivideEffectStack(effects, context, kMaxCompositeEffects, &d));
  ASSERT_EQ(d.segments.size(), 3u);
  EXPECT_EQ(d.segments[0].blurRadius, 30.0f);
  EXPECT_TRUE(d.segments[0].blurClampEdges);
  EXPECT_FLOAT_EQ(d.segments[0].blurMix, 0.4f);
  ASSERT_EQ(d.segments[1].fullFramePasses.size(), 1u);
  const FullFramePass& pass = d.segments[1].fullFramePasses[0];
  EXPECT_EQ(pass.mix, 0.0f);
  EXPECT_EQ(pass.parameters[6].x, 4.0f);  // slot 24: the camera transfer
  EXPECT_EQ(pass.parameters[6].y, 2.0f);  // slot 25: the camera primaries
}

TEST(DivideEffectStack, LookPyramidOnlyForTheFirstRecord) {
  std::vector<CompositeEffect> effects = {Effect(8, {{90, 1.0f}}), Effect(2), Effect(0), Effect(8, {{90, 1.0f}})};
  EffectStackDivision d;
  ASSERT_TRUE(DivideEffectStack(effects, {}, kMaxCompositeEffects, &d));
  ASSERT_EQ(Shape(d), "[8,2][0][8]");
  EXPECT_TRUE(d.segments[0].needsPyramid);
  EXPECT_TRUE(d.segments[2].needsPyramid);
  EffectStackContext solid;
  solid.solid = true;
  ASSERT_TRUE(DivideEffectStack(effects, solid, kMaxCompositeEffects, &d));
  EXPECT_FALSE(d.segments[0].needsPyramid);
  EXPECT_EQ(d.segments[0].records[0].Slot(90), 0.0f);
}

TEST(DivideEffectStack, ParticleSystemShiftsPlateIndices) {
  CompositeEffect system = Effect(15);
  system.particle.blendMode = -3;
  std::vector<CompositeEffect> effects = {system, Effect(13, {{0, 1.0f}}), Effect(13, {{0, 3.0f}})};
  EffectStackDivision d;
  ASSERT_TRUE(DivideEffectStack(effects, {}, kMaxCompositeEffects, &d));
  ASSERT_GE(d.segments.size(), 2u);
  const EffectSegment& first = d.segments[0];
  ASSERT_EQ(first.records.size(), 2u);
  EXPECT_TRUE(first.holdsParticleSystem);
  EXPECT_EQ(first.records[0].Slot(1), 0.0f);  // blend mode at least 0
  EXPECT_EQ(first.records[1].Slot(0), 2.0f);  // binding 0 is the particle surface
}

TEST(PackEffect, GradientStopsAreLimitedToSixteen) {
  CompositeEffect e = Effect(10);
  e.gradient.colorStopCount = 20;
  e.gradient.opacityStopCount = -2;
  for (int i = 0; i < 16; ++i) e.gradient.colorStops[static_cast<std::size_t>(i)].offset = float(i) / 15.0f;
  const MetalEffect r = PackEffect(e, false);
  EXPECT_EQ(r.gradient[2].y, 16.0f);
  EXPECT_EQ(r.gradient[2].z, 0.0f);
  EXPECT_EQ(r.gradient[2].w, 2.0f);  // Oklab by default
  EXPECT_EQ(r.colorStops[30].x, 1.0f);
  EXPECT_EQ(r.colorStops[31].x, 50.0f);  // midpoint
  EXPECT_EQ(r.opacityStops[0].y, 0.0f);  // stops beyond the count stay 0
  const MetalEffect plain = PackEffect(Effect(2), false);
  EXPECT_EQ(plain.gradient[2].y, 0.0f);
}

TEST(BackdropPlateDivisor, ByChoiceVariantAndSize) {
  struct Case {
    float choice, variant;
    std::int32_t w, h;
    std::uint32_t divisor;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {1, 0, 3840, 2160, 1},   {2, 0, 100, 100, 2},     {3, 0, 100, 100, 4},    {0, 3, 1920, 1080, 1},
      {0, 3, 1921, 1080, 2},   {0, 10, 3840, 2160, 1},  {0, 20, 1920, 1080, 2}, {0, 20, 1920, 1081, 4},
      {0, 30, 3840, 2160, 1},  {0, nan, 3840, 2160, 2}, {nan, 20, 100, 100, 2}, {0.2f, 20, 100, 100, 2},
      {0, 1e30f, 100, 100, 1},
  };
  for (const Case& c : cases) {
    CompositeEffect e = Effect(14, {{0, c.variant}, {11, c.choice}});
    EXPECT_EQ(BackdropPlateDivisor(e, c.w, c.h), c.divisor) << c.choice << " " << c.variant << " " << c.w;
  }
}

}  // namespace
}  // namespace mt::gfx
