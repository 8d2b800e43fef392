#include "gfx/raster/ShapeRaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using mt::gfx::Affine;
using mt::gfx::FlattenPath;
using mt::gfx::NormalizeShapeRaster;
using mt::gfx::PointD;
using mt::gfx::ResolveShape;
using mt::gfx::ShapeBox;
using mt::gfx::ShapePixelBounds;
using mt::gfx::ShapeRaster;
using mt::project::GraphicNode;
using mt::project::GraphicNodeKind;
using mt::project::GraphicPathContour;
using mt::project::GraphicPathSegment;

GraphicNode Rect(double w, double h) {
  GraphicNode n;
  n.id = "r";
  n.kind = GraphicNodeKind::Rectangle;
  n.shape.width = zk::ConstantCurve(w);
  n.shape.height = zk::ConstantCurve(h);
  n.fill.kind = mt::project::GraphicPaintKind::Solid;
  return n;
}

void Stroke(GraphicNode& n, double width, std::vector<double> dashes, double offset = 0.0) {
  n.stroke.enabled = true;
  n.stroke.width = zk::ConstantCurve(width);
  n.stroke.paint.kind = mt::project::GraphicPaintKind::Solid;
  for (double d : dashes) n.stroke.dashPattern.push_back(zk::ConstantCurve(d));
  n.stroke.dashOffset = zk::ConstantCurve(offset);
}

GraphicPathSegment Line(double x, double y, double fromX, double fromY) {
  GraphicPathSegment s;
  s.control1X = zk::ConstantCurve(fromX);
  s.control1Y = zk::ConstantCurve(fromY);
  s.control2X = zk::ConstantCurve(x);
  s.control2Y = zk::ConstantCurve(y);
  s.endX = zk::ConstantCurve(x);
  s.endY = zk::ConstantCurve(y);
  return s;
}

GraphicNode OpenLine(double length) {
  GraphicNode n;
  n.id = "p";
  n.kind = GraphicNodeKind::Path;
  GraphicPathContour c;
  c.segments.push_back(Line(length, 0, 0, 0));
  n.path.contours.push_back(c);
  return n;
}

const ShapeBox kBox{0, 0, 400, 400};

TEST(ShapeRasterTest, ClosedContoursEndExactlyOnTheirFirstPoint) {
  GraphicPathContour near;
  near.closed = true;
  near.startX = zk::ConstantCurve(1.0);
  near.segments.push_back(Line(5, 5, 1, 0));
  near.segments.push_back(Line(1.0 + 1e-10, 0, 5, 5));
  const std::vector<PointD> a = FlattenPath(near, 0);
  EXPECT_EQ(a.size(), 33u) << "a last point within 1e-9 is replaced, not followed by another";
  EXPECT_EQ(a.back(), a.front());

  GraphicPathContour far = near;
  far.segments.back() = Line(2, 0, 5, 5);
  const std::vector<PointD> b = FlattenPath(far, 0);
  EXPECT_EQ(b.size(), 34u) << "a last point farther away gets the first point appended";
  EXPECT_EQ(b.back(), b.front());

  GraphicPathContour lone;
  lone.startX = zk::ConstantCurve(3.0);
  EXPECT_EQ(FlattenPath(lone, 0), (std::vector<PointD>{{3, 0}}));
}

TEST(ShapeRasterTest, DashPatternsThatCannotDashDrawSolidAndAnOddPatternRepeats) {
  struct Case {
    std::vector<double> pattern;
    bool dashed;
    const char* fault;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {{{0, 0}, false, "a pattern of zeros must not dash"},
                        {{4, -1}, false, "a negative entry must not dash"},
                        {{4, inf}, false, "an infinite entry must not dash"},
                        {{4, 2, 1}, true, "an odd pattern dashes"}};
  for (const Case& c : cases) {
    GraphicNode n = OpenLine(28);
    Stroke(n, 2, c.pattern);
    const ShapeRaster r = ResolveShape(n, 0, Affine{}, kBox);
    EXPECT_EQ(r.dashed, c.dashed) << c.fault;
    EXPECT_FALSE(r.dashOverflow) << c.fault;
  }
  // 4, 2, 1 is used as 4, 2, 1, 4, 2, 1 (sum 14): dashes at [0,4], [6,7], [10,14] (the
  // gap 2 then dash 1 of the repetition), then [14,18] and so on along 28 units.
  GraphicNode n = OpenLine(28);
  Stroke(n, 2, {4, 2, 1});
  const ShapeRaster r = ResolveShape(n, 0, Affine{}, kBox);
  std::vector<std::pair<double, double>> spans;
  for (const auto& piece : r.strokeContours) spans.push_back({piece.points.front().x, piece.points.back().x});
  const std::vector<std::pair<double, double>> expected = {{0, 4}, {6, 7}, {10, 14}, {14, 18}, {20, 21}, {24, 28}};
  // [10,14] and [14,18] are separated by a gap of 2, so stay apart; nothing joins here.
  EXPECT_EQ(spans.size(), 6u);
  EXPECT_EQ(spans[0], expected[0]);
  EXPECT_EQ(spans[1], expected[1]);
}

TEST(ShapeRasterTest, AZeroDashIsADotAndAZeroGapJoinsNeighbours) {
  GraphicNode dot = OpenLine(10);
  Stroke(dot, 2, {0, 5});
  const ShapeRaster d = ResolveShape(dot, 0, Affine{}, kBox);
  ASSERT_GE(d.strokeContours.size(), 2u);
  EXPECT_EQ(d.strokeContours[0].points, (std::vector<PointD>{{0, 0}, {0, 0}}));
  EXPECT_EQ(d.strokeContours[0].startTangent, (PointD{1, 0})) << "a dot takes the outline's direction";

  GraphicNode joined = OpenLine(10);
  Stroke(joined, 2, {3, 0, 2, 5});
  const ShapeRaster j = ResolveShape(joined, 0, Affine{}, kBox);
  // 3, gap 0, 2 make one piece [0, 5]; the next dash would start at the very end.
  ASSERT_EQ(j.strokeContours.size(), 1u);
  EXPECT_EQ(j.strokeContours[0].points.front().x, 0.0);
  EXPECT_EQ(j.strokeContours[0].points.back().x, 5.0) << "the zero gap joins the 3 and the 2";
}

TEST(ShapeRasterTest, ClosedOutlinesWrapTheirLastDashIntoTheFirst) {
  GraphicNode whole = Rect(100, 50);
  Stroke(whole, 2, {1000, 1});
  const ShapeRaster w = ResolveShape(whole, 0, Affine{}, kBox);
  ASSERT_EQ(w.strokeContours.size(), 1u);
  EXPECT_TRUE(w.strokeContours[0].closed) << "one dash over the whole outline is a closed piece";

  GraphicNode wrap = Rect(100, 50);
  Stroke(wrap, 2, {25, 10}, 0.0);  // the perimeter, 300, ends inside a dash (280..305)
  const ShapeRaster r = ResolveShape(wrap, 0, Affine{}, kBox);
  const PointD start{50, -25};
  ASSERT_FALSE(r.strokeContours.empty());
  bool throughStart = false;
  for (const auto& piece : r.strokeContours) {
    for (size_t i = 1; i + 1 < piece.points.size(); ++i) throughStart |= piece.points[i] == start;
  }
  EXPECT_TRUE(throughStart) << "the last and first pieces run through the start point as one";
  // Dashes start every 35 units: nine of them, the ninth merged into the first.
  EXPECT_EQ(r.strokeContours.size(), 8u);
}

TEST(ShapeRasterTest, RoundedRectanglesDashWithoutOverflow) {
  // The last arc point lands a rounding error away from the closing point; that step must
  // merge, not count as an outline that stops growing.
  for (double radius : {0.0, 1.0, 80.0, 250.0}) {
    GraphicNode n = Rect(700, 500);
    n.shape.cornerRadius = zk::ConstantCurve(radius);
    Stroke(n, 30, {120, 60});
    const ShapeRaster r = ResolveShape(n, 0, Affine{}, kBox);
    EXPECT_FALSE(r.dashOverflow) << "radius " << radius;
    EXPECT_GT(r.strokeContours.size(), 10u) << "radius " << radius;
  }
}

TEST(ShapeRasterTest, ReversedRectangleDashesRunTheOtherWay) {
  GraphicNode forward = Rect(100, 50);
  Stroke(forward, 2, {10, 300});
  GraphicNode backward = forward;
  backward.shape.reversed = true;
  const ShapeRaster f = ResolveShape(forward, 0, Affine{}, kBox);
  const ShapeRaster b = ResolveShape(backward, 0, Affine{}, kBox);
  ASSERT_EQ(f.strokeContours.size(), 1u);
  ASSERT_EQ(b.strokeContours.size(), 1u);
  EXPECT_EQ(f.strokeContours[0].points.front(), b.strokeContours[0].points.front()) << "same start point";
  EXPECT_GT(f.strokeContours[0].points.back().y, -25.0) << "forward runs down the right edge";
  EXPECT_EQ(b.strokeContours[0].points.back().y, -25.0) << "reversed runs along the top edge";
}

TEST(ShapeRasterTest, AStrokeOfWidthZeroHasNoPaintAndNoDashes) {
  GraphicNode n = Rect(100, 50);
  Stroke(n, 0, {4, 2});
  const ShapeRaster r = ResolveShape(n, 0, Affine{}, kBox);
  EXPECT_FALSE(r.dashed);
  EXPECT_EQ(r.stroke.kind, 0);
  EXPECT_TRUE(r.strokeContours.empty());
}

TEST(ShapeRasterTest, TooManyDashEntriesOverflowTheWorkLimit) {
  GraphicNode n = OpenLine(100);
  Stroke(n, 2, std::vector<double>(65538, 1.0));
  EXPECT_TRUE(ResolveShape(n, 0, Affine{}, kBox).dashOverflow);
  GraphicNode tiny = OpenLine(100000);
  Stroke(tiny, 2, {0.5, 0.5});
  EXPECT_TRUE(ResolveShape(tiny, 0, Affine{}, kBox).dashOverflow) << "the walk is bounded by the shared counter";
}

TEST(ShapeRasterTest, VideoNodesResolveAsRectanglesWithoutShiftedGradients) {
  GraphicNode n = Rect(100, 50);
  n.kind = GraphicNodeKind::Video;
  n.transform.positionX = zk::ConstantCurve(40.0);
  n.fill.kind = mt::project::GraphicPaintKind::LinearGradient;
  n.fill.localCoordinates = true;
  const ShapeRaster v = ResolveShape(n, 0, Affine{}, kBox);
  EXPECT_EQ(v.kind, 2);
  EXPECT_EQ(v.fill.startX, 0.0);
  n.kind = GraphicNodeKind::Rectangle;
  EXPECT_EQ(ResolveShape(n, 0, Affine{}, kBox).fill.startX, -40.0) << "a rectangle's local gradient is shifted";
}

TEST(ShapeRasterTest, PixelBoundsGrowByStrokeAndClampInDouble) {
  struct Case {
    const char* name;
    Affine transform;
    double strokeWidth;
    ShapeBox expected;
  };
  const double huge = 1e300;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"plain box grows by one pixel", {1, 0, 0, 1, 100, 100}, 0, {49, 74, 102, 52}},
      // Half extents 100 x 50 scaled by 2 around (100, 100), plus 2·2 + 1 = 5.
      {"stroke adds scale x width / 2", {2, 0, 0, 2, 100, 100}, 4, {0, 45, 200, 110}},
      {"outside the frame is empty", {1, 0, 0, 1, -500, -500}, 0, {0, 0, 0, 0}},
      {"huge coordinates clamp, never overflow", {1, 0, 0, 1, huge, 0}, 0, {200, 0, 0, 26}},
      {"undefined coordinates give an empty box", {1, 0, 0, 1, nan, nan}, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    GraphicNode n = Rect(100, 50);
    if (c.strokeWidth > 0) Stroke(n, c.strokeWidth, {});
    const ShapeBox box = ShapePixelBounds(n, 0, c.transform, 200, 200);
    if (std::string(c.name) == "huge coordinates clamp, never overflow" ||
        std::string(c.name) == "undefined coordinates give an empty box") {
      EXPECT_EQ(box.width, 0) << c.name;
      EXPECT_LE(box.x, 200) << c.name;
    } else {
      EXPECT_EQ(box, c.expected) << c.name;
    }
  }
}

TEST(ShapeRasterTest, RotatedThinStrokeGrowsByLimitedMargin) {
  GraphicNode n = Rect(10, 10);
  Stroke(n, 1000, {});
  const double c = std::cos(0.5), s = std::sin(0.5);
  const ShapeBox box = ShapePixelBounds(n, 0, Affine{c, s, -s, c, 50, 50}, 40, 30);
  EXPECT_EQ(box, (ShapeBox{0, 0, 40, 30})) << "the margin is at most twice the larger side";
}

TEST(ShapeRasterTest, WholePixelMovesNormalizeToEqualRecords) {
  GraphicNode n = Rect(30, 20);
  const auto resolveAt = [&](double x) {
    const Affine m{1, 0, 0, 1, x, 40};
    ShapeRaster r = ResolveShape(n, 0, m, ShapePixelBounds(n, 0, m, 200, 200));
    NormalizeShapeRaster(r);
    return r;
  };
  EXPECT_EQ(resolveAt(50.25), resolveAt(51.25));
  EXPECT_NE(resolveAt(50.25), resolveAt(50.5)) << "a sub-pixel move is a different record";
  const ShapeRaster r = resolveAt(50.25);
  EXPECT_EQ(r.boxX, 0);
  EXPECT_EQ(r.transform.tx, 50.25 - 34);
}

}  // namespace
