#include "framework/ui/render/IconPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk::ui::render {
namespace {

std::vector<zk::Point> Points(const raster::Path& path) {
  std::vector<zk::Point> all;
  for (const raster::Contour& c : path.Contours()) all.insert(all.end(), c.points.begin(), c.points.end());
  return all;
}

std::string PathElement(const char* d) {
  return std::string("<svg><path d=\"") + d + "\"/></svg>";
}

TEST(IconPath, PathDataGrammar) {
  struct Case {
    const char* name;
    const char* d;
    std::size_t contours;
    zk::Point first;
    zk::Point last;
  };
  const Case cases[] = {
      {"a second pair repeats as a line", "M10 10 20 20", 1, {10, 10}, {20, 20}},
      {"relative move then relative line", "m1 1 2 2", 1, {1, 1}, {3, 3}},
      {"flags need no separator", "M0 0 A5 5 0 1010 10", 1, {0, 0}, {10, 10}},
      {"an arc with radius 0 is a line", "M0 0 A0 5 0 0 0 10 0", 1, {0, 0}, {10, 0}},
      {"an unknown command stops after the move", "M0 0 X 5 5", 1, {0, 0}, {0, 0}},
      {"horizontal and vertical lines", "M1 2 H5 V7", 1, {1, 2}, {5, 7}},
      {"relative h and v", "M1 2 h4 v5", 1, {1, 2}, {5, 7}},
      {"smooth cubic ends at its point", "M0 0 C0 10 10 10 10 0 S20 -10 20 0", 1, {0, 0}, {20, 0}},
      {"numbers without separators", "M0-1L2-3", 1, {0, -1}, {2, -3}},
      {"exponents and leading points", "M.5 1e1L-.5 2E0", 1, {0.5f, 10}, {-0.5f, 2}},
      {"drawing after Z starts from the subpath start", "M1 1 L5 1 L5 5 Z L9 9", 2, {1, 1}, {9, 9}},
      {"a missing argument keeps what came before", "M0 0 L4 4 L5", 1, {0, 0}, {4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const raster::Path path = CreateIconPath(PathElement(c.d));
    ASSERT_EQ(path.Contours().size(), c.contours);
    const std::vector<zk::Point> p = Points(path);
    EXPECT_NEAR(p.front().x, c.first.x, 1e-4);
    EXPECT_NEAR(p.front().y, c.first.y, 1e-4);
    EXPECT_NEAR(p.back().x, c.last.x, 1e-4);
    EXPECT_NEAR(p.back().y, c.last.y, 1e-4);
  }
  EXPECT_TRUE(CreateIconPath(PathElement("L5 5")).Empty());      // no move first
  EXPECT_TRUE(CreateIconPath(PathElement("5 5 L1 1")).Empty());  // a number before any command
  EXPECT_TRUE(CreateIconPath(PathElement("Z")).Empty());
  EXPECT_TRUE(CreateIconPath(PathElement("M0 0 Z")).Contours().front().closed);
}

TEST(IconPath, SmoothQuadraticReflectsTheLastControl) {
  const raster::Path path = CreateIconPath(PathElement("M0 0 Q5 10 10 0 T20 0"));
  float lowest = 0.0f, highest = 0.0f;
  for (const zk::Point& p : Points(path)) {
    if (p.x > 10.5f) lowest = std::min(lowest, p.y);
    if (p.x < 9.5f) highest = std::max(highest, p.y);
  }
  EXPECT_NEAR(highest, 5.0f, 0.1f);
  EXPECT_NEAR(lowest, -5.0f, 0.1f);
}

TEST(IconPath, ArcsFollowTheSweepAndSize) {
  // A half circle of radius 5 from (0, 0) to (10, 0): sweep 1 bulges up (y < 0 on screen).
  const raster::Path up = CreateIconPath(PathElement("M0 0 A5 5 0 0 1 10 0"));
  const raster::Path down = CreateIconPath(PathElement("M0 0 A5 5 0 0 0 10 0"));
  EXPECT_NEAR(up.Bounds().y, -5.0f, 0.05f);
  EXPECT_NEAR(down.Bounds().y + down.Bounds().height, 5.0f, 0.05f);
  // Radii too small are scaled up to reach the end point.
  const zk::Rect grown = CreateIconPath(PathElement("M0 0 A1 1 0 0 1 10 0")).Bounds();
  EXPECT_NEAR(grown.width, 10.0f, 0.05f);
}

TEST(IconPath, ElementsAndAttributes) {
  struct Case {
    const char* name;
    const char* markup;
    zk::Rect bounds;
    bool closed;
  };
  const Case cases[] = {
      {"line", R"(<line x1="1" y1="2" x2="5" y2="9"/>)", {1, 2, 4, 7}, false},
      {"plain rect", R"(<rect x="2" y="3" width="10" height="4"/>)", {2, 3, 10, 4}, true},
      {"rx before x", R"(<rect rx="2" x="3" y="0" width="10" height="4"/>)", {3, 0, 10, 4}, true},
      {"circle", R"(<circle cx="12" cy="12" r="5"/>)", {7, 7, 10, 10}, true},
      {"polygon", R"(<polygon points="0,0 4,0 4,4"/>)", {0, 0, 4, 4}, true},
      {"polyline", R"(<polyline points="0 0 4 0 4 4 9"/>)", {0, 0, 4, 4}, false},
      {"id before d", R"(<path id="a" d="M1 1 3 5"/>)", {1, 1, 2, 4}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const raster::Path path = CreateIconPath(std::string("<svg viewBox=\"0 0 24 24\">") + c.markup + "</svg>");
    ASSERT_FALSE(path.Empty());
    const zk::Rect b = path.Bounds();
    EXPECT_NEAR(b.x, c.bounds.x, 0.03f);            // flattening tolerance
    EXPECT_NEAR(b.y, c.bounds.y, 0.03f);            // flattening tolerance
    EXPECT_NEAR(b.width, c.bounds.width, 0.03f);    // flattening tolerance
    EXPECT_NEAR(b.height, c.bounds.height, 0.03f);  // flattening tolerance
    EXPECT_EQ(path.Contours().front().closed, c.closed);
  }
  // A rounded rectangle (rx 2, ry the same) has no point at its corner.
  const raster::Path rounded = CreateIconPath(R"(<rect x="0" y="0" width="10" height="10" rx="2"/>)");
  for (const zk::Point& p : Points(rounded)) EXPECT_FALSE(p.x < 0.5f && p.y < 0.5f);
  // Transforms, groups and closing tags are skipped.
  EXPECT_TRUE(CreateIconPath(R"x(<svg><g transform="scale(2)"></g><ellipse rx="3"/></svg>)x").Empty());
}

TEST(IconPath, AttributeNamesMatchWholeNames) {
  std::string v;
  EXPECT_TRUE(AttributeValue(R"(<line stroke-width="3" width="7"/>)", "width", v));
  EXPECT_EQ(v, "7");
  EXPECT_FALSE(AttributeValue(R"(<line stroke-width="3"/>)", "width", v));
  EXPECT_FALSE(AttributeValue(R"(<line width="3)", "width", v));  // no closing quote
}

TEST(IconPath, ViewBoxesAndTraits) {
  EXPECT_EQ(ParseSvgViewBox(R"(<svg viewBox="0 0 16 20">)"), (zk::Size{16, 20}));
  EXPECT_EQ(ParseSvgViewBox(R"(<svg viewBox="0 0 0 16">)"), (zk::Size{24, 24}));
  EXPECT_EQ(ParseSvgViewBox(R"(<svg viewBox='0,0,32,32'>)"), (zk::Size{32, 32}));
  EXPECT_EQ(ParseSvgViewBox("<svg>"), (zk::Size{24, 24}));
  EXPECT_EQ(ParseSvgViewBox(R"(<svg viewBox="0 0 16">)"), (zk::Size{24, 24}));

  const IconSvgTraits stroked = ReadIconSvgTraits(R"(<svg viewBox="0 0 20 10" fill="none" stroke-width="1">)");
  EXPECT_FALSE(stroked.filled);
  EXPECT_EQ(stroked.viewBoxWidth, 20.0);
  EXPECT_EQ(stroked.viewBoxHeight, 10.0);
  const IconSvgTraits filled = ReadIconSvgTraits(R"(<svg fill-rule="evenodd"><path fill="none"/>)");
  EXPECT_TRUE(filled.filled);  // only the header counts
  EXPECT_TRUE(filled.evenOdd);
  EXPECT_EQ(filled.viewBoxWidth, 24.0);
}

TEST(IconPath, StrokedIconsAreTwoUnitsWideWhateverTheyState) {
  const char* thin = R"(<svg viewBox="0 0 24 24" fill="none" stroke-width="0.5"><path d="M0 12h24"/></svg>)";
  std::vector<std::uint8_t> coverage;
  ASSERT_TRUE(RasterizeIcon(thin, 24, 24, coverage));
  int column = 0;
  for (int y = 0; y < 24; ++y) column += coverage[static_cast<std::size_t>(y) * 24 + 12] == 255;
  EXPECT_EQ(column, 2);
  EXPECT_FALSE(RasterizeIcon("<svg></svg>", 24, 24, coverage));
  EXPECT_FALSE(RasterizeIcon(thin, 0, 24, coverage));
}

}  // namespace
}  // namespace zk::ui::render
