#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "project/graphics/GraphicAffine.h"
#include "project/graphics/OutlineGeometry.h"

namespace mt::project {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

void ExpectAffine(const GraphicAffine& got, const GraphicAffine& want, const char* name) {
  EXPECT_NEAR(got.a, want.a, 1e-9) << name;
  EXPECT_NEAR(got.b, want.b, 1e-9) << name;
  EXPECT_NEAR(got.c, want.c, 1e-9) << name;
  EXPECT_NEAR(got.d, want.d, 1e-9) << name;
  EXPECT_NEAR(got.tx, want.tx, 1e-9) << name;
  EXPECT_NEAR(got.ty, want.ty, 1e-9) << name;
}

OutlinePoint Apply(const GraphicAffine& m, OutlinePoint p) {
  return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty};
}

TEST(GraphicAffine, TransformAtTime) {
  struct Case {
    const char* name;
    void (*set)(GraphicTransform&);
    GraphicAffine expected;
  };
  const Case cases[] = {
      {"default", [](GraphicTransform&) {}, {1, 0, 0, 1, 0, 0}},
      {"rotation 90", [](GraphicTransform& t) { t.rotation.constant = 90; }, {0, 1, -1, 0, 0, 0}},
      {"skew axis without skew", [](GraphicTransform& t) { t.skewAxis.constant = 45; }, {1, 0, 0, 1, 0, 0}},
      {"skew x 45", [](GraphicTransform& t) { t.skewX.constant = 45; }, {1, 0, 1, 1, 0, 0}},
      {"anchor 10 at scale 200",
       [](GraphicTransform& t) {
         t.anchorX.constant = 10;
         t.scaleX.constant = 200;
         t.scaleY.constant = 200;
       },
       {2, 0, 0, 2, -20, 0}},
  };
  for (const Case& c : cases) {
    GraphicTransform transform;
    c.set(transform);
    ExpectAffine(GraphicTransformAt(transform, 0), c.expected, c.name);
  }
  GraphicTransform anchored;
  anchored.anchorX.constant = 10;
  anchored.scaleX.constant = 200;
  const GraphicAffine m = GraphicTransformAt(anchored, 0);
  EXPECT_EQ(Apply(m, {10, 0}), (OutlinePoint{0, 0}));
  EXPECT_EQ(Apply(m, {11, 0}), (OutlinePoint{2, 0}));
  GraphicTransform quarterTurn;
  quarterTurn.rotation.constant = 90;
  const OutlinePoint turned = Apply(GraphicTransformAt(quarterTurn, 0), {1, 0});
  EXPECT_NEAR(turned.x, 0, 1e-12);
  EXPECT_NEAR(turned.y, 1, 1e-12);
}

TEST(GraphicAffine, InvertAndCompose) {
  EXPECT_FALSE(InvertAffine({1e-4, 0, 0, 1e-4, 0, 0}).has_value());  // det 1e-8
  const std::optional<GraphicAffine> inverse = InvertAffine({1e-3, 0, 0, 1e-3, 0, 0});
  ASSERT_TRUE(inverse.has_value());
  ExpectAffine(*inverse, {1000, 0, 0, 1000, 0, 0}, "diag 1e-3");
  EXPECT_FALSE(InvertAffine({kNaN, 0, 0, 1, 0, 0}).has_value());
  EXPECT_FALSE(InvertAffine({1, 2, 2, 4, 0, 0}).has_value());  // collinear columns

  const GraphicAffine m{2, 1, -1, 3, 5, 7};
  const GraphicAffine identity;
  EXPECT_EQ(ComposeAffine(m, identity), m);
  EXPECT_EQ(ComposeAffine(identity, m), m);
  ExpectAffine(ComposeAffine(*InvertAffine(m), m), identity, "inverse of m after m");
  const GraphicAffine turn{0, 1, -1, 0, 0, 0};
  const GraphicAffine move{1, 0, 0, 1, 10, 0};
  EXPECT_NE(ComposeAffine(turn, move), ComposeAffine(move, turn));
}

TEST(GraphicAffine, DecompositionRoundTrips) {
  const GraphicAffine mirror{1, 0, 0, -1, 0, 0};
  const GraphicTransform fields = GraphicTransformFromAffine(mirror);
  EXPECT_DOUBLE_EQ(fields.scaleX.constant, 100);
  EXPECT_DOUBLE_EQ(fields.scaleY.constant, -100);
  EXPECT_DOUBLE_EQ(fields.rotation.constant, 0);
  EXPECT_DOUBLE_EQ(fields.skewX.constant, 0);
  for (const GraphicAffine& m : {GraphicAffine{2, 1, -1, 3, 5, 7}, GraphicAffine{0.5, -0.2, 0.7, 1.5, -3, 4},
                                 GraphicAffine{-1, 0, 0, 1, 0, 0}}) {
    ExpectAffine(GraphicTransformAt(GraphicTransformFromAffine(m), 123), m, "round trip");
  }
}

TEST(OutlineGeometry, RectangleCornerLimits) {
  const OutlineContour rounded = RectangleOutline(100, 50, 80, false);  // r limited to 25
  ASSERT_EQ(rounded.vertices.size(), 8u);
  EXPECT_EQ(rounded.vertices[0].point, (OutlinePoint{50, 0}));
  EXPECT_EQ(rounded.vertices[1].point, (OutlinePoint{50, 0}));
  EXPECT_EQ(rounded.vertices[2].point, (OutlinePoint{25, 25}));
  EXPECT_DOUBLE_EQ(rounded.vertices[0].in.y, 0.4481 * 25 - 25);
  EXPECT_TRUE(rounded.closed);

  const OutlineContour sharp = RectangleOutline(100, 50, -5, false);
  ASSERT_EQ(sharp.vertices.size(), 4u);
  EXPECT_EQ(sharp.vertices[1].point, (OutlinePoint{50, 25}));
  EXPECT_EQ(sharp.vertices[1].in, sharp.vertices[1].point);
  const OutlineContour reversed = RectangleOutline(100, 50, 0, true);
  EXPECT_EQ(reversed.vertices[1].point, (OutlinePoint{-50, -25}));
  EXPECT_EQ(RectangleOutline(-10, 50, 0, false).vertices[0].point, (OutlinePoint{0, -25}));
  EXPECT_EQ(RectangleOutline(kNaN, 50, kNaN, false).vertices.size(), 4u);

  const OutlineContour ellipse = EllipseOutline(200, 100, false);
  ASSERT_EQ(ellipse.vertices.size(), 4u);
  EXPECT_EQ(ellipse.vertices[0].point, (OutlinePoint{0, -50}));
  EXPECT_DOUBLE_EQ(ellipse.vertices[0].out.x, 0.5519 * 100);
  EXPECT_EQ(EllipseOutline(200, 100, true).vertices[1].point, (OutlinePoint{-100, 0}));
}

TEST(OutlineGeometry, Polystars) {
  struct Case {
    GraphicPolystarType type;
    double points;
    size_t vertices;  // 0: no contour
  };
  const Case cases[] = {{GraphicPolystarType::Star, 5.9, 10},    {GraphicPolystarType::Star, 0.5, 0},
                        {GraphicPolystarType::Star, kNaN, 0},    {GraphicPolystarType::Star, INFINITY, 0},
                        {GraphicPolystarType::Star, 5000, 2000}, {GraphicPolystarType::Polygon, 5000, 1000},
                        {GraphicPolystarType::Polygon, 3, 3}};
  for (const Case& c : cases) {
    const std::vector<OutlineContour> outline = PolystarOutline(c.type, c.points, 100, 50, 0, 0, false);
    EXPECT_EQ(outline.empty() ? 0u : outline[0].vertices.size(), c.vertices) << c.points;
  }
  const OutlineContour triangle = PolystarOutline(GraphicPolystarType::Polygon, 3, 100, 0, 0, 0, false)[0];
  EXPECT_NEAR(triangle.vertices[0].point.x, 0, 1e-9);
  EXPECT_NEAR(triangle.vertices[0].point.y, -100, 1e-9);
  EXPECT_NEAR(triangle.vertices[1].point.x, 86.60254037844386, 1e-9);
  EXPECT_NEAR(triangle.vertices[1].point.y, 50, 1e-9);
  EXPECT_NEAR(triangle.vertices[2].point.x, -86.60254037844386, 1e-9);
  for (const OutlineVertex& v : triangle.vertices) EXPECT_EQ(v.in, v.point);
  const OutlineContour reversed = PolystarOutline(GraphicPolystarType::Polygon, 3, 100, 0, 0, 0, true)[0];
  EXPECT_NEAR(reversed.vertices[1].point.x, -86.60254037844386, 1e-9);
  // Roundness pushes the out handle of the top vertex along the direction of travel (+x).
  const OutlineContour round = PolystarOutline(GraphicPolystarType::Polygon, 4, 100, 0, 100, 0, false)[0];
  EXPECT_NEAR(round.vertices[0].out.x, 100 * 2 * M_PI / 16, 1e-9);
}

// Straight segments: each control point sits on its own end, so every vertex is sharp.
GraphicPathContour Triangle(bool closed, bool endOnStart) {
  GraphicPathContour contour;
  contour.closed = closed;
  double fromX = 0;
  double fromY = 0;
  const auto segment = [&](double x, double y) {
    GraphicPathSegment s;
    s.control1X.constant = fromX;
    s.control1Y.constant = fromY;
    s.control2X.constant = s.endX.constant = fromX = x;
    s.control2Y.constant = s.endY.constant = fromY = y;
    return s;
  };
  contour.segments.push_back(segment(10, 0));
  contour.segments.push_back(segment(10, 10));
  if (endOnStart) contour.segments.push_back(segment(0, 0));
  return contour;
}

TEST(OutlineGeometry, PathsAndRounding) {
  GraphicPathNode path;
  GraphicPathContour empty;
  empty.closed = true;
  path.contours = {Triangle(true, true), empty, Triangle(true, false)};
  const std::vector<OutlineContour> outline = PathOutline(path, 0);
  ASSERT_EQ(outline.size(), 2u);              // the contour without segments gives nothing
  EXPECT_EQ(outline[0].vertices.size(), 3u);  // the closing duplicate folded back
  EXPECT_EQ(outline[1].vertices.size(), 3u);

  const std::vector<OutlineContour> rounded = RoundOutlineCorners(outline, 2);
  EXPECT_EQ(rounded[0].vertices.size(), 6u);
  EXPECT_EQ(RoundOutlineCorners(outline, 0), outline);
  EXPECT_EQ(RoundOutlineCorners(outline, kNaN), outline);

  GraphicPathNode open;
  open.contours = {Triangle(false, false)};
  const std::vector<OutlineContour> bent = RoundOutlineCorners(PathOutline(open, 0), 2);
  ASSERT_EQ(bent[0].vertices.size(), 4u);  // only the interior corner is rounded
  EXPECT_EQ(bent[0].vertices[0].point, (OutlinePoint{0, 0}));
  EXPECT_EQ(bent[0].vertices[1].point, (OutlinePoint{8, 0}));
  EXPECT_EQ(bent[0].vertices[2].point, (OutlinePoint{10, 2}));

  // A huge radius cuts each edge of a 10 x 10 square at its middle.
  const std::vector<OutlineContour> circle = RoundOutlineCorners({RectangleOutline(10, 10, 0, false)}, 1000);
  ASSERT_EQ(circle[0].vertices.size(), 8u);
  EXPECT_EQ(circle[0].vertices[0].point, (OutlinePoint{0, -5}));  // the corner (5, -5) cut toward (-5, -5)
  EXPECT_EQ(circle[0].vertices[1].point, (OutlinePoint{5, 0}));   // and toward (5, 5)
}

TEST(OutlineGeometry, AssignReadsBack) {
  const std::vector<OutlineContour> outline = {RectangleOutline(100, 50, 10, false), EllipseOutline(20, 20, true)};
  GraphicPathNode path;
  path.nonzeroFill = true;
  path.sources = {"keep"};
  AssignOutline(path, outline);
  EXPECT_EQ(path.contours.size(), 2u);
  EXPECT_EQ(path.contours[0].segments.size(), 8u);
  EXPECT_TRUE(path.nonzeroFill);
  EXPECT_EQ(path.sources, std::vector<std::string>{"keep"});
  EXPECT_EQ(PathOutline(path, 0), outline);

  OutlineContour single;
  single.vertices = {{{1, 2}, {3, 4}, {5, 6}}};
  AssignOutline(path, {single});
  EXPECT_TRUE(path.contours.empty());  // an open single vertex draws nothing
  single.closed = true;
  AssignOutline(path, {single});
  ASSERT_EQ(path.contours.size(), 1u);
  EXPECT_EQ(path.contours[0].segments.size(), 1u);

  std::vector<OutlineContour> moved = {RectangleOutline(2, 2, 0, false)};
  TransformOutline(moved, {2, 0, 0, 2, 10, 0});
  EXPECT_EQ(moved[0].vertices[0].point, (OutlinePoint{12, -2}));

  GraphicNode video;
  video.kind = GraphicNodeKind::Video;
  EXPECT_FALSE(GraphicNodeHasOutline(video));
  EXPECT_EQ(NodeOutline(video, 0).size(), 1u);
  EXPECT_TRUE(NodeOutline(GraphicNode{}, 0).empty());
}

}  // namespace
}  // namespace mt::project
