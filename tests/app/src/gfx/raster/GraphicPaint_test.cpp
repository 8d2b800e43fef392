#include "gfx/raster/GraphicPaint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using mt::gfx::PaintColor;
using mt::gfx::ResolvedPaint;
using mt::gfx::ResolvePaint;
using mt::project::GraphicColor;
using mt::project::GraphicGradientStop;
using mt::project::GraphicPaint;
using mt::project::GraphicPaintKind;

GraphicColor Rgba(double r, double g, double b, double a) {
  GraphicColor c;
  c.red = zk::ConstantCurve(r);
  c.green = zk::ConstantCurve(g);
  c.blue = zk::ConstantCurve(b);
  c.alpha = zk::ConstantCurve(a);
  return c;
}

GraphicGradientStop Stop(double offset, GraphicColor color) {
  GraphicGradientStop s;
  s.offset = zk::ConstantCurve(offset);
  s.color = color;
  return s;
}

GraphicPaint Linear(double x0, double y0, double x1, double y1) {
  GraphicPaint p;
  p.kind = GraphicPaintKind::LinearGradient;
  p.startX = zk::ConstantCurve(x0);
  p.startY = zk::ConstantCurve(y0);
  p.endX = zk::ConstantCurve(x1);
  p.endY = zk::ConstantCurve(y1);
  return p;
}

TEST(GraphicPaintTest, NonePaintResolvesToZerosAndSamplesTransparent) {
  GraphicPaint p;
  p.kind = GraphicPaintKind::None;
  p.localCoordinates = true;
  p.stops = {Stop(0, Rgba(1, 0, 0, 1))};
  const ResolvedPaint r = ResolvePaint(p, 0);
  ResolvedPaint expected;
  expected.localCoordinates = true;
  EXPECT_EQ(r, expected);
  const zk::Color c = PaintColor(r, 3, 4, 10, 10);
  EXPECT_EQ(c, zk::Color{});
}

TEST(GraphicPaintTest, OpacityFoldsIntoAlphaAndIsClamped) {
  struct Case {
    double opacity;
    float alpha;
    const char* fault;
  };
  const Case cases[] = {{0.5, 0.5f, "opacity not folded into alpha"},
                        {3.0, 1.0f, "opacity above 1 not clamped"},
                        {-2.0, 0.0f, "opacity below 0 not clamped"}};
  for (const Case& c : cases) {
    GraphicPaint p;
    p.kind = GraphicPaintKind::Solid;
    p.color = Rgba(0.2, 0.4, 0.6, 1.0);
    p.opacity = zk::ConstantCurve(c.opacity);
    p.stops = {Stop(0, Rgba(1, 0, 0, 1))};
    const ResolvedPaint r = ResolvePaint(p, 0);
    EXPECT_FLOAT_EQ(r.colour.a, c.alpha) << c.fault;
    EXPECT_TRUE(r.stopOffsets.empty()) << "a solid paint keeps no stops";
  }
}

TEST(GraphicPaintTest, StopsAreClampedSortedAndAGradientWithoutStopsUsesItsColour) {
  GraphicPaint p = Linear(0, 0, 1, 0);
  p.color = Rgba(0, 1, 0, 1);
  EXPECT_EQ(PaintColor(ResolvePaint(p, 0), 0, 0, 5, 5), (zk::Color{0, 1, 0, 1}));
  p.stops = {Stop(1.5, Rgba(0, 0, 1, 1)), Stop(-1, Rgba(1, 0, 0, 1))};
  const ResolvedPaint r = ResolvePaint(p, 0);
  ASSERT_EQ(r.stopOffsets.size(), 2u);
  EXPECT_EQ(r.stopOffsets[0], 0.0);
  EXPECT_EQ(r.stopOffsets[1], 1.0);
  EXPECT_EQ(r.stopColors[0].r, 1.0f);
}

TEST(GraphicPaintTest, TwoStopsAtOneOffsetMakeAHardEdge) {
  GraphicPaint p = Linear(0, 0, 1, 0);
  p.stops = {Stop(0.5, Rgba(1, 0, 0, 1)), Stop(0.5, Rgba(0, 0, 1, 1))};
  const ResolvedPaint r = ResolvePaint(p, 0);
  // Box fractions: x = -5 is the left edge of a box of half width 5.
  struct Case {
    double x;
    float red;
    float blue;
  };
  const Case cases[] = {{-5.0, 1, 0}, {0.0, 1, 0}, {0.01, 0, 1}, {5.0, 0, 1}};
  for (const Case& c : cases) {
    const zk::Color got = PaintColor(r, c.x, 0, 5, 5);
    EXPECT_EQ(got.r, c.red) << "at x " << c.x;
    EXPECT_EQ(got.b, c.blue) << "at x " << c.x;
  }
}

TEST(GraphicPaintTest, OpacityStopsMergeWithColourStops) {
  GraphicPaint p = Linear(0, 0, 1, 0);
  p.stops = {Stop(0, Rgba(1, 0, 0, 1)), Stop(1, Rgba(0, 0, 1, 1))};
  p.opacityStops = {Stop(0, Rgba(0, 0, 0, 1)), Stop(1, Rgba(0, 0, 0, 0))};
  const ResolvedPaint r = ResolvePaint(p, 0);
  ASSERT_EQ(r.stopOffsets, (std::vector<double>{0, 0, 1, 1}));
  const std::vector<zk::Color> expected = {{1, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, 1, 0}};
  EXPECT_EQ(r.stopColors, expected);
}

TEST(GraphicPaintTest, OpacityStopsWithoutColourStopsGiveAWhiteRamp) {
  GraphicPaint p = Linear(0, 0, 1, 0);
  p.opacityStops = {Stop(0, Rgba(0, 0, 0, 0)), Stop(1, Rgba(0, 0, 0, 1))};
  const ResolvedPaint r = ResolvePaint(p, 0);
  const zk::Color mid = PaintColor(r, 0, 0, 5, 5);
  EXPECT_EQ(mid.r, 1.0f);
  EXPECT_EQ(mid.g, 1.0f);
  EXPECT_NEAR(mid.a, 0.5f, 1e-6);
}

TEST(GraphicPaintTest, CoincidentGradientEndsSampleTheFirstStop) {
  for (GraphicPaintKind kind : {GraphicPaintKind::LinearGradient, GraphicPaintKind::RadialGradient}) {
    GraphicPaint p = Linear(0.5, 0.5, 0.5, 0.5);
    p.kind = kind;
    p.stops = {Stop(0, Rgba(1, 0, 0, 1)), Stop(1, Rgba(0, 0, 1, 1))};
    const ResolvedPaint r = ResolvePaint(p, 0);
    for (double x : {-4.0, 0.0, 4.0}) EXPECT_EQ(PaintColor(r, x, x, 5, 5).r, 1.0f) << static_cast<int>(kind);
  }
}

TEST(GraphicPaintTest, BoxFractionsSpanTheBoxAndANarrowBoxDividesByOne) {
  GraphicPaint p = Linear(0, 0, 1, 0);
  p.stops = {Stop(0, Rgba(0, 0, 0, 1)), Stop(1, Rgba(1, 1, 1, 1))};
  const ResolvedPaint r = ResolvePaint(p, 0);
  EXPECT_NEAR(PaintColor(r, -50, 0, 50, 10).r, 0.0f, 1e-6);
  EXPECT_NEAR(PaintColor(r, 0, 0, 50, 10).r, 0.5f, 1e-6);
  EXPECT_NEAR(PaintColor(r, 50, 0, 50, 10).r, 1.0f, 1e-6);
  // A box 0.4 wide: u = (x + 0.2) / 1, so its right edge is at 0.4 of the ramp.
  EXPECT_NEAR(PaintColor(r, 0.2, 0, 0.2, 0.2).r, 0.4f, 1e-6);
}

TEST(GraphicPaintTest, LocalCoordinatesUseShapeUnitsAndRadialMeasuresDistance) {
  GraphicPaint p = Linear(0, 0, 10, 0);
  p.kind = GraphicPaintKind::RadialGradient;
  p.localCoordinates = true;
  p.stops = {Stop(0, Rgba(0, 0, 0, 1)), Stop(1, Rgba(1, 1, 1, 1))};
  const ResolvedPaint r = ResolvePaint(p, 0);
  EXPECT_NEAR(PaintColor(r, 0, 5, 100, 100).r, 0.5f, 1e-6);
  EXPECT_NEAR(PaintColor(r, 30, 40, 100, 100).r, 1.0f, 1e-6) << "beyond the radius keeps the end colour";
}

}  // namespace
