#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "framework/ui/render/Renderer.h"
#include "support/SyncHelpers.h"

namespace zk::ui {
namespace {

using render::CommandKind;
using render::DisplayList;

constexpr zk::Color kWhite{1, 1, 1, 1};
constexpr zk::Color kBlack{0, 0, 0, 1};

// An offscreen renderer with a frame open; the immediate one at scale 1.
struct Open {
  explicit Open(bool displayList, unsigned w = 64, unsigned h = 64) {
    EXPECT_TRUE(displayList ? r.InitializeOffscreenDisplayList(w, h, 96) : r.InitializeOffscreen(w, h, 96));
    EXPECT_TRUE(r.BeginDraw());
    r.Clear({0, 0, 0, 0});
  }
  unsigned Alpha(unsigned x, unsigned y) const {
    std::uint32_t v = 0;
    std::memcpy(&v, r.BitmapPixels() + y * r.RowPitch() + x * 4, 4);
    return v >> 24;
  }
  std::uint32_t At(unsigned x, unsigned y) const {
    std::uint32_t v = 0;
    std::memcpy(&v, r.BitmapPixels() + y * r.RowPitch() + x * 4, 4);
    return v;
  }
  DisplayList& List() { return *r.CurrentList(); }
  Renderer r;
};

// Line commands' spans along x, as recorded.
std::vector<std::pair<float, float>> LineSpans(const DisplayList& list) {
  std::vector<std::pair<float, float>> spans;
  for (const render::Command& c : list.commands) {
    if (c.kind == CommandKind::Line) spans.emplace_back(c.rect.x, c.rect.width);  // (x0, y0, x1, y1)
  }
  return spans;
}

TEST(RendererShapes, PatternTiles) {
  struct Case {
    const char* name;
    PatternId id;
    float scale;
    std::vector<std::pair<unsigned, unsigned>> ink;
    std::vector<std::pair<unsigned, unsigned>> background;
  };
  const Case cases[] = {
      {"sparse dot at scale 2: one 2 x 2 cell per 16-point tile",
       PatternId::SparseDot,
       2,
       {{0, 0}, {1, 1}, {16, 0}, {17, 17}},
       {{2, 0}, {0, 2}, {15, 15}}},
      {"scale below 1 is raised to 1", PatternId::SparseDot, 0.5f, {{0, 0}, {8, 0}, {8, 8}}, {{1, 0}, {4, 4}}},
      {"scatter A row 0 inks column 2", PatternId::ScatterA, 1, {{2, 0}, {6, 1}, {0, 7}}, {{0, 0}, {2, 1}}},
      {"id 9 paints the background only", static_cast<PatternId>(9), 1, {}, {{0, 0}, {3, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open o(false, 32, 32);
    o.r.FillRectPattern({0, 0, 32, 32}, c.id, kWhite, kBlack, c.scale);
    for (auto [x, y] : c.ink) EXPECT_EQ(o.At(x, y), 0xFFFFFFFFu) << x << "," << y;
    for (auto [x, y] : c.background) EXPECT_EQ(o.At(x, y), 0xFF000000u) << x << "," << y;

    Open l(true, 32, 32);
    l.r.FillRectPattern({0, 0, 32, 32}, c.id, kWhite, kBlack, c.scale);
    ASSERT_EQ(l.List().commands.size(), 2u);
    EXPECT_EQ(l.List().commands[0].kind, CommandKind::Rect);
    EXPECT_EQ(l.List().commands[1].kind, CommandKind::Pattern);
    EXPECT_EQ(l.List().commands[1].param, static_cast<std::uint32_t>(c.id));
  }
}

TEST(RendererShapes, ConcavePolygonsDifferByPath) {
  const zk::Point ell[6] = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
  Open l(true);
  l.r.FillPolygon(ell, 6, kWhite);
  EXPECT_EQ(l.List().unsupportedCount, 1u);
  EXPECT_TRUE(l.List().commands.empty());

  Open i(false);
  i.r.FillPolygon(ell, 6, kWhite);
  EXPECT_EQ(i.Alpha(5, 15), 255u);
  EXPECT_EQ(i.Alpha(15, 5), 255u);
  EXPECT_EQ(i.Alpha(15, 15), 0u);  // the notch

  // A convex pentagon is a fan whose masks mark only the polygon's own edges.
  const zk::Point pentagon[5] = {{10, 0}, {20, 8}, {16, 20}, {4, 20}, {0, 8}};
  Open f(true);
  f.r.FillPolygon(pentagon, 5, kWhite);
  ASSERT_EQ(f.List().triangles.size(), 3u);
  EXPECT_EQ(f.List().triangles[0].edgeMask, 5u);
  EXPECT_EQ(f.List().triangles[1].edgeMask, 1u);
  EXPECT_EQ(f.List().triangles[2].edgeMask, 3u);
}

TEST(RendererShapes, RectMinusConvexCutsTheHoleOnBothPaths) {
  const zk::Point outside[3] = {{100, 100}, {120, 100}, {110, 120}};
  Open a(true);
  a.r.FillRectMinusConvex({0, 0, 40, 40}, outside, 3, kWhite);
  ASSERT_EQ(a.List().commands.size(), 1u);
  EXPECT_EQ(a.List().commands[0].kind, CommandKind::Rect);

  const zk::Point square[4] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
  Open b(true);
  b.r.FillRectMinusConvex({0, 0, 40, 40}, square, 4, kWhite);
  EXPECT_EQ(b.List().triangles.size(), 8u);
  EXPECT_EQ(b.List().unsupportedCount, 0u);

  Open i(false);
  i.r.FillRectMinusConvex({0, 0, 40, 40}, square, 4, kWhite);
  EXPECT_EQ(i.Alpha(5, 5), 255u);
  EXPECT_EQ(i.Alpha(20, 20), 0u);
  EXPECT_EQ(i.Alpha(35, 20), 255u);
}

TEST(RendererShapes, DashesOnTheDisplayListCountLineWidths) {
  struct Case {
    const char* name;
    float width, dash, phase, length;
    std::vector<std::pair<float, float>> first;  // the first dashes' (start, end)
    std::size_t count;
  };
  const Case cases[] = {
      {"width 1, dash 4", 1, 4, 0, 20, {{0, 4}, {8, 12}, {16, 20}}, 3},
      {"phase 1 starts a dash early", 1, 4, 1, 20, {{0, 3}, {7, 11}, {15, 19}}, 3},
      {"width 2 doubles the dash", 2, 4, 0, 20, {{0, 8}, {16, 20}}, 2},
      {"a tiny dash is capped at 512 dashes", 1, 0.1f, 0, 10000, {{0, 0.1f}}, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open o(true);
    o.r.DrawLineDashed({0, 5}, {c.length, 5}, kWhite, c.width, c.dash, c.phase, DashCap::Butt);
    const auto spans = LineSpans(o.List());
    EXPECT_EQ(spans.size(), c.count);
    for (std::size_t k = 0; k < c.first.size() && k < spans.size(); ++k) {
      EXPECT_NEAR(spans[k].first, c.first[k].first, 1e-3);
      EXPECT_NEAR(spans[k].second, c.first[k].second, 1e-3);
    }
  }
}

TEST(RendererShapes, ImmediateDashesArePoints) {
  // Width 2 and dash 4: four points on, four off on the immediate path.
  Open o(false);
  o.r.DrawLineDashed({0, 5}, {40, 5}, kWhite, 2, 4, 0, DashCap::Butt);
  EXPECT_EQ(o.Alpha(1, 4), 255u);
  EXPECT_EQ(o.Alpha(3, 5), 255u);
  EXPECT_EQ(o.Alpha(5, 5), 0u);
  EXPECT_EQ(o.Alpha(9, 5), 255u);
  EXPECT_EQ(o.r.DashedRunCacheEntries(), 0u);  // under 64 points: stroked directly
}

TEST(RendererShapes, DashedRunCacheIsBoundedByCountAndBytes) {
  Open o(false, 256, 64);
  o.r.DrawLineDashed({0, 5}, {63, 5}, kWhite, 1, 4, 0, DashCap::Butt);
  EXPECT_EQ(o.r.DashedRunCacheEntries(), 0u);
  o.r.DrawLineDashed({0, 25}, {64, 25}, kWhite, 1, 4, 0, DashCap::Butt);
  EXPECT_EQ(o.r.DashedRunCacheEntries(), 1u);
  // The cached run draws what a direct stroke draws: half of rows 4 and 5
  // (24 and 25), dashes of 4 on and 4 off.
  for (unsigned x : {1u, 3u, 5u, 7u, 9u, 62u}) {
    EXPECT_EQ(o.Alpha(x, 24), o.Alpha(x, 4)) << x;
    EXPECT_EQ(o.Alpha(x, 25), o.Alpha(x, 5)) << x;
  }
  EXPECT_EQ(o.Alpha(1, 25), 128u);
  EXPECT_EQ(o.Alpha(5, 25), 0u);
  for (int i = 0; i < 40; ++i) {
    o.r.DrawLineDashed({0, 10}, {64.0f + static_cast<float>(i), 10}, kWhite, 1, 4, 0, DashCap::Butt);
  }
  EXPECT_EQ(o.r.DashedRunCacheEntries(), 32u);

  // Runs of about 33 MB each: two would pass 64 MiB, so one stays.
  for (int i = 0; i < 3; ++i) {
    o.r.DrawLineDashed({0, 40}, {68000.0f - static_cast<float>(i), 40}, kWhite, 60, 1000, 0, DashCap::Butt);
    EXPECT_LE(o.r.DashedRunCacheBytes(), std::size_t{64} << 20);
  }
  EXPECT_GE(o.r.DashedRunCacheEntries(), 1u);
  EXPECT_LE(o.r.DashedRunCacheEntries(), 32u);
}

TEST(RendererShapes, DashedRectKeepsThePhaseAroundCorners) {
  Open o(true);
  o.r.DrawRectDashed({0, 0, 10, 6}, kWhite, 1, 4, 0);
  // Top: [0, 4], [8, 10]; the right side continues 10 units into the pattern,
  // so it opens with the last 2 units of a dash.
  std::vector<render::Command> lines;
  for (const auto& c : o.List().commands) lines.push_back(c);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1].rect, (zk::Rect{8, 0, 10, 0}));
  EXPECT_EQ(lines[2].rect, (zk::Rect{10, 0, 10, 2}));
}

TEST(RendererShapes, CountersAndSuppression) {
  Open o(true);
  o.r.countPaintOps = true;
  o.r.DrawLineDashed({0, 5}, {30, 5.005f}, kWhite, 1, 2, 0, DashCap::Round);
  o.r.DrawLineDashed({0, 5}, {0, 30}, kWhite, 1, 2, 0, DashCap::Butt);
  o.r.DrawRectDashed({0, 0, 10, 10}, kWhite, 1, 2, 0);
  EXPECT_EQ(o.r.paintOps.dashedLines, 2u);
  EXPECT_EQ(o.r.paintOps.horizontalDashedLines, 1u);
  EXPECT_DOUBLE_EQ(o.r.paintOps.horizontalDashLength, 30.0);

  Open s(false);
  s.r.paintSuppressionMask = kSuppressShape;
  s.r.FillRect({0, 0, 10, 10}, kWhite);
  s.r.FillCircle({30, 30}, 5, kWhite);  // circles are never suppressed
  EXPECT_EQ(s.Alpha(5, 5), 0u);
  EXPECT_EQ(s.Alpha(30, 30), 255u);
}

TEST(RendererShapes, BothPathsDrawTheSameShapes) {
  // The interface shader and the immediate rasterizer compute coverage
  // independently (the shader from distances, the rasterizer from exact
  // areas); along edges they agree within a third of full coverage, and the
  // total areas within 2 %. Plain rectangles and lines are left out: the
  // shader covers a rectangle's pixel whole when its centre is inside, and
  // ends lines square where the immediate path rounds them.
  const zk::platform::testing::TestDeadline deadline;
  struct Case {
    const char* name;
    void (*paint)(Renderer&);
  };
  const Case cases[] = {
      {"circle",
       [](Renderer& r) {
         r.FillCircle({16.3f, 15.7f}, 9.5f, kWhite);
       }},
      {"rounded rectangle",
       [](Renderer& r) {
         r.FillRoundedRect({3.5f, 4.25f, 24, 20}, 6, kWhite);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> images[2];
    for (int p = 0; p < 2; ++p) {
      Renderer r;
      ASSERT_TRUE(p == 0 ? r.InitializeOffscreen(32, 32, 96) : r.InitializeOffscreenDisplayList(32, 32, 96));
      FrameCapture capture;
      ASSERT_TRUE(r.BeginDraw());
      r.Clear({0, 0, 0, 1});
      c.paint(r);
      ASSERT_TRUE(r.EndDraw(nullptr, &capture));
      images[p] = capture.pixels;
    }
    double sum[2] = {0, 0};
    for (std::size_t i = 0; i < images[0].size(); i += 4) {
      EXPECT_LE(std::abs(int{images[0][i]} - int{images[1][i]}), 85) << "pixel " << i / 4;
      sum[0] += images[0][i];
      sum[1] += images[1][i];
    }
    EXPECT_NEAR(sum[0], sum[1], sum[1] * 0.02);
  }
}

}  // namespace
}  // namespace zk::ui
