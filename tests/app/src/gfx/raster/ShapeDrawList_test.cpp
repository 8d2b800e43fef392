#include "gfx/raster/ShapeDrawList.h"

#include <gtest/gtest.h>

namespace {

using mt::gfx::GpuShapeDraw;
using mt::gfx::PointD;
using mt::gfx::ShapeRaster;
using mt::gfx::StrokeContour;
using mt::gfx::StrokePart;
using mt::gfx::StrokePartKind;
using mt::gfx::ToGpuDraw;
using mt::gfx::VisitPathStroke;
using Join = mt::project::GraphicStrokeJoin;
using Cap = mt::project::GraphicStrokeCap;

std::vector<StrokePart> Parts(const std::vector<PointD>& pts, bool closed, Join join, Cap cap, double h = 1.0,
                              double miter = 4.0) {
  std::vector<StrokePart> parts;
  VisitPathStroke(pts, closed, join, cap, h, miter, [&](const StrokePart& p) { parts.push_back(p); });
  return parts;
}

std::string Kinds(const std::vector<StrokePart>& parts) {
  std::string s;
  for (const StrokePart& p : parts) s += "STC"[static_cast<int>(p.kind)];
  return s;
}

TEST(ShapeDrawListTest, StrokePartsFollowTheJoinAndCapRules) {
  struct Case {
    const char* name;
    std::vector<PointD> points;
    bool closed;
    Join join;
    Cap cap;
    double miter;
    const char* kinds;  // S strip, T triangle, C circle, in emission order
  };
  const Case cases[] = {
      {"one point strokes nothing", {{0, 0}}, false, Join::Miter, Cap::Round, 4, ""},
      {"straight continuation has no join", {{0, 0}, {1, 0}, {2, 0}}, false, Join::Miter, Cap::Butt, 4, "SS"},
      {"a turn back gets a disc with a miter", {{0, 0}, {2, 0}, {0, 0}}, false, Join::Miter, Cap::Butt, 4, "SSC"},
      {"a turn back gets a disc with a bevel", {{0, 0}, {2, 0}, {0, 0}}, false, Join::Bevel, Cap::Butt, 4, "SSC"},
      {"a right-angle miter within the limit", {{0, 0}, {2, 0}, {2, 2}}, false, Join::Miter, Cap::Butt, 4, "SSTTTT"},
      {"a miter over the limit is a bevel", {{0, 0}, {2, 0}, {2, 2}}, false, Join::Miter, Cap::Butt, 1.2, "SST"},
      {"a limit below 1 acts as 1", {{0, 0}, {2, 0}, {0, 0.2}}, false, Join::Miter, Cap::Butt, 0.1, "SST"},
      {"round join adds a disc", {{0, 0}, {2, 0}, {2, 2}}, false, Join::Round, Cap::Butt, 4, "SSTC"},
      {"square caps add extended strips", {{0, 0}, {2, 0}}, false, Join::Miter, Cap::Square, 4, "SSS"},
      {"round caps add two discs", {{0, 0}, {2, 0}}, false, Join::Miter, Cap::Round, 4, "SCC"},
      {"closed square joins every corner",
       {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}},
       true,
       Join::Bevel,
       Cap::Round,
       4,
       "SSSSTTTT"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Kinds(Parts(c.points, c.closed, c.join, c.cap, 1.0, c.miter)), c.kinds) << c.name;
}

TEST(ShapeDrawListTest, ZeroLengthStripsCoverNothingAndSquareCapsReachPastTheEnds) {
  const auto parts = Parts({{0, 0}, {0, 0}, {3, 0}}, false, Join::Miter, Cap::Square);
  ASSERT_FALSE(parts.empty());
  EXPECT_EQ(parts[0].c, (PointD{0, 0}));
  EXPECT_FALSE(parts[0].Contains({0, 0}));
  const StrokePart& endCap = parts.back();
  EXPECT_EQ(endCap.endExtension, 1.0);
  EXPECT_TRUE(endCap.Contains({3.9, 0.5}));
  EXPECT_FALSE(endCap.Contains({4.1, 0.5}));
}

TEST(ShapeDrawListTest, TriangleContainsBothWindingsAndItsEdges) {
  for (const auto& tri :
       {mt::gfx::MakeTriangle({0, 0}, {4, 0}, {0, 4}), mt::gfx::MakeTriangle({0, 0}, {0, 4}, {4, 0})}) {
    EXPECT_TRUE(tri.Contains({1, 1}));
    EXPECT_TRUE(tri.Contains({2, 0})) << "a point on an edge is inside";
    EXPECT_FALSE(tri.Contains({3, 3}));
  }
  EXPECT_TRUE(mt::gfx::MakeTriangle({0, 0}, {1, 1}, {2, 2}).degenerate);
}

ShapeRaster Dashed(Cap cap) {
  ShapeRaster r;
  r.kind = 2;
  r.halfWidth = 10;
  r.halfHeight = 10;
  r.boxWidth = 30;
  r.boxHeight = 30;
  r.strokeWidth = 4;
  r.cap = cap;
  r.dashed = true;
  r.stroke.kind = 1;
  r.stroke.colour = {1, 1, 1, 1};
  r.strokeContours.push_back(StrokeContour{{{5, 5}, {5, 5}}, false, {0, 1}});
  return r;
}

TEST(ShapeDrawListTest, DashDotsBySquareRoundAndButtCaps) {
  const GpuShapeDraw square = ToGpuDraw(Dashed(Cap::Square));
  ASSERT_EQ(square.strokeParts.size(), 1u);
  const StrokePart& s = square.strokeParts[0];
  EXPECT_EQ(s.kind, StrokePartKind::Strip);
  EXPECT_TRUE(s.Contains({6.9, 6.9})) << "a square of side 4 about (5, 5)";
  EXPECT_FALSE(s.Contains({7.1, 5}));
  EXPECT_EQ(Kinds(ToGpuDraw(Dashed(Cap::Round)).strokeParts), "SCC");
  const GpuShapeDraw butt = ToGpuDraw(Dashed(Cap::Butt));
  for (const StrokePart& p : butt.strokeParts) EXPECT_FALSE(p.Contains({5, 5})) << "a butt dot draws nothing";
}

TEST(ShapeDrawListTest, UndashedRectanglesAndInvisibleStrokesHaveNoParts) {
  ShapeRaster rect = Dashed(Cap::Round);
  rect.dashed = false;
  rect.strokeContours.clear();
  const GpuShapeDraw r = ToGpuDraw(rect);
  EXPECT_FALSE(r.hasStrokeParts);
  EXPECT_TRUE(r.strokeParts.empty());

  ShapeRaster path = rect;
  path.kind = 4;
  path.contours.push_back({{{0, 0}, {10, 0}}, false});
  path.stroke.colour.a = 0.0f;
  const GpuShapeDraw p = ToGpuDraw(path);
  EXPECT_TRUE(p.hasStrokeParts) << "set for every path with a positive stroke";
  EXPECT_TRUE(p.strokeParts.empty()) << "an invisible solid stroke expands to nothing";
}

TEST(ShapeDrawListTest, TheDrawTranslationIsRelativeToTheBox) {
  ShapeRaster r = Dashed(Cap::Round);
  r.transform.tx = 105.5;
  r.transform.ty = 40;
  r.boxX = 100;
  r.boxY = 30;
  const GpuShapeDraw d = ToGpuDraw(r);
  EXPECT_EQ(d.transform.tx, 5.5);
  EXPECT_EQ(d.transform.ty, 10);
  EXPECT_EQ(d.width, 30);
}

}  // namespace
