#include "gfx/raster/ShapeCoverage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using mt::gfx::Affine;
using mt::gfx::PathContour;
using mt::gfx::PointD;
using mt::gfx::RasterizeShape;
using mt::gfx::ShapeRaster;

// A raster of `kind` in a box of w × h whose shape origin sits at (cx, cy) of the box.
ShapeRaster Make(int kind, int w, int h, double cx, double cy, double hw, double hh) {
  ShapeRaster r;
  r.kind = kind;
  r.transform = Affine{1, 0, 0, 1, cx, cy};
  r.boxWidth = w;
  r.boxHeight = h;
  r.halfWidth = hw;
  r.halfHeight = hh;
  r.fill.kind = 1;
  r.fill.colour = {1, 0, 0, 1};
  return r;
}

const uint8_t* Px(const std::vector<uint8_t>& p, int w, int x, int y) {
  return p.data() + (y * w + x) * 4;
}

TEST(ShapeCoverageTest, ASingularTransformGivesATransparentBoxOfTheRightSize) {
  ShapeRaster r = Make(2, 12, 7, 6, 3, 4, 2);
  r.transform.a = 0;
  r.transform.b = 0;
  const auto pixels = RasterizeShape(r);
  ASSERT_EQ(pixels.size(), 12u * 7 * 4);
  for (uint8_t b : pixels) ASSERT_EQ(b, 0);
}

TEST(ShapeCoverageTest, RectangleInteriorIsTheFillAndEdgesArePartial) {
  // Box edges at 2.5 and 17.5: columns 2 and 17 are half covered.
  const ShapeRaster r = Make(2, 20, 20, 10, 10, 7.5, 7.5);
  const auto p = RasterizeShape(r);
  const uint8_t* inside = Px(p, 20, 10, 10);
  EXPECT_EQ(inside[0], 0);
  EXPECT_EQ(inside[2], 255);
  EXPECT_EQ(inside[3], 255);
  EXPECT_NEAR(Px(p, 20, 2, 10)[3], 128, 1) << "half a pixel covered";
  EXPECT_NEAR(Px(p, 20, 2, 10)[2], 128, 1) << "premultiplied red";
  EXPECT_EQ(Px(p, 20, 1, 10)[3], 0);
  EXPECT_NEAR(Px(p, 20, 2, 2)[3], 64, 1) << "a quarter at the corner";
}

TEST(ShapeCoverageTest, OpenPathsFillAsIfClosedAndShortContoursDoNot) {
  ShapeRaster r = Make(4, 20, 20, 0, 0, 0, 0);
  r.contours.push_back({{{2, 2}, {18, 2}, {18, 18}, {2, 18}}, false});
  EXPECT_EQ(Px(RasterizeShape(r), 20, 10, 10)[3], 255);
  r.contours = {{{{2, 2}, {18, 18}}, false}};
  for (uint8_t b : RasterizeShape(r)) ASSERT_EQ(b, 0);
}

TEST(ShapeCoverageTest, FillRulesDifferOnSelfOverlappingContours) {
  // Two squares wound the same way, the second inside the first.
  ShapeRaster r = Make(4, 30, 30, 0, 0, 0, 0);
  r.contours.push_back({{{1, 1}, {29, 1}, {29, 29}, {1, 29}, {1, 1}}, true});
  r.contours.push_back({{{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}}, true});
  r.nonzeroFill = true;
  EXPECT_EQ(Px(RasterizeShape(r), 30, 15, 15)[3], 255);
  r.nonzeroFill = false;
  EXPECT_EQ(Px(RasterizeShape(r), 30, 15, 15)[3], 0) << "even-odd leaves a hole";
  EXPECT_EQ(Px(RasterizeShape(r), 30, 5, 5)[3], 255);
}

TEST(ShapeCoverageTest, StrokeOnlyPathsDrawOnlyTheirStroke) {
  ShapeRaster r = Make(4, 40, 20, 0, 0, 0, 0);
  r.fill.kind = 0;
  r.strokeWidth = 4;
  r.stroke.kind = 1;
  r.stroke.colour = {0, 0, 1, 1};
  r.contours.push_back({{{5, 10}, {35, 10}}, false});
  const auto p = RasterizeShape(r);
  EXPECT_EQ(Px(p, 40, 20, 9)[0], 255) << "blue inside the stroke";
  EXPECT_EQ(Px(p, 40, 20, 15)[3], 0) << "nothing two pixels outside";
  EXPECT_EQ(Px(p, 40, 3, 10)[3], 0) << "butt caps end at the points";
}

TEST(ShapeCoverageTest, DashedRectanglesDrawOnlyTheirPieces) {
  ShapeRaster r = Make(2, 40, 40, 20, 20, 15, 15);
  r.fill.kind = 0;
  r.strokeWidth = 2;
  r.stroke.kind = 1;
  r.stroke.colour = {1, 1, 1, 1};
  r.dashed = true;
  r.strokeContours.push_back({{{15, -15}, {15, 0}}, false, {0, 1}});
  const auto p = RasterizeShape(r);
  EXPECT_EQ(Px(p, 40, 35, 12)[3], 255) << "on the dash (right edge, upper half)";
  EXPECT_EQ(Px(p, 40, 35, 30)[3], 0) << "the undashed outline is not drawn";
  EXPECT_EQ(Px(p, 40, 20, 5)[3], 0);
}

TEST(ShapeCoverageTest, ASemiTransparentStrokeBlendsOverAGradientFill) {
  ShapeRaster r = Make(2, 40, 40, 20, 20, 15, 15);
  r.fill.kind = 2;
  r.fill.endX = 1;
  r.fill.stopOffsets = {0, 1};
  r.fill.stopColors = {{0, 0, 0, 1}, {0, 1, 0, 1}};
  r.strokeWidth = 4;
  r.stroke.kind = 1;
  r.stroke.colour = {1, 0, 0, 0.5f};
  const auto p = RasterizeShape(r);
  const uint8_t* onStroke = Px(p, 40, 34, 20);  // right edge: fill green underneath
  EXPECT_EQ(onStroke[3], 255);
  EXPECT_NEAR(onStroke[2], 128, 2) << "half red over";
  // The fill at the pixel centre (x 14.5 of a box 30 wide) is 0.983 green; half shows.
  EXPECT_NEAR(onStroke[1], 125, 2) << "half of the fill's green at that column";
  const uint8_t* left = Px(p, 40, 10, 20);
  EXPECT_LT(left[1], Px(p, 40, 28, 20)[1]) << "the gradient grows to the right";
}

TEST(ShapeCoverageTest, ThreadedAndSingleThreadedCoverageAreByteEqual) {
  ShapeRaster r = Make(4, 600, 400, 300, 200, 0, 0);
  std::vector<PointD> star;
  for (int i = 0; i < 10; ++i) {
    const double a = i * M_PI / 5.0;
    const double radius = i % 2 == 0 ? 190.0 : 70.0;
    star.push_back({radius * std::cos(a) + 0.3, radius * std::sin(a) + 0.7});
  }
  star.push_back(star.front());
  r.contours.push_back({star, true});
  r.fill.kind = 3;
  r.fill.localCoordinates = true;
  r.fill.endX = 190;
  r.fill.stopOffsets = {0, 1};
  r.fill.stopColors = {{1, 1, 0, 1}, {0, 0, 1, 0.5f}};
  r.strokeWidth = 6;
  r.stroke.kind = 1;
  r.stroke.colour = {1, 1, 1, 0.8f};
  r.join = mt::project::GraphicStrokeJoin::Round;
  mt::gfx::SetGraphicCoverageThreadsEnabledForTesting(true);
  const auto threaded = RasterizeShape(r);
  mt::gfx::SetGraphicCoverageThreadsEnabledForTesting(false);
  const auto single = RasterizeShape(r);
  mt::gfx::SetGraphicCoverageThreadsEnabledForTesting(true);
  ASSERT_EQ(threaded, single);
  size_t covered = 0;
  for (size_t i = 3; i < single.size(); i += 4) covered += single[i] != 0;
  EXPECT_GT(covered, 20000u) << "the star is drawn";
}

TEST(ShapeCoverageTest, PointInPathStrokeCoversJoinsAndCaps) {
  const std::vector<PointD> corner = {{0, 0}, {10, 0}, {10, 10}};
  using mt::gfx::PointInPathStroke;
  using Join = mt::project::GraphicStrokeJoin;
  using Cap = mt::project::GraphicStrokeCap;
  EXPECT_TRUE(PointInPathStroke(corner, false, Join::Miter, Cap::Butt, 1, 4, 10.9, -0.9)) << "miter tip";
  EXPECT_FALSE(PointInPathStroke(corner, false, Join::Bevel, Cap::Butt, 1, 4, 10.9, -0.9)) << "bevel cuts it";
  EXPECT_TRUE(PointInPathStroke(corner, false, Join::Miter, Cap::Round, 1, 4, -0.9, 0)) << "round cap";
  EXPECT_FALSE(PointInPathStroke(corner, false, Join::Miter, Cap::Butt, 1, 4, -0.9, 0));
  EXPECT_FALSE(PointInPathStroke({{0, 0}}, false, Join::Round, Cap::Round, 1, 4, 0, 0));
}

}  // namespace
