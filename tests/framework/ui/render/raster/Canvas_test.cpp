#include "framework/ui/render/raster/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace zk::ui::raster {
namespace {

struct Bitmap {
  Bitmap(int w, int h, std::uint32_t fill = 0) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), fill) {}
  Canvas MakeCanvas() { return Canvas(pixels.data(), width, height, static_cast<std::size_t>(width)); }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  unsigned Alpha(int x, int y) const { return At(x, y) >> 24; }
  double AlphaSum() const {
    double sum = 0;
    for (std::uint32_t p : pixels) sum += static_cast<double>(p >> 24) / 255.0;
    return sum;
  }
  int width;
  int height;
  std::vector<std::uint32_t> pixels;
};

constexpr zk::Color kWhite{1, 1, 1, 1};

TEST(Canvas, RectanglesOnPixelBoundsAreExact) {
  struct Case {
    const char* name;
    zk::Rect rect;
    zk::Color color;
    std::uint32_t inside;
  };
  const Case cases[] = {
      {"opaque red", {1, 1, 2, 2}, {1, 0, 0, 1}, 0xFFFF0000u},
      {"half-transparent white premultiplies to 128", {1, 1, 2, 2}, {1, 1, 1, 0.5f}, 0x80808080u},
      {"colour outside 0..1 is clamped", {1, 1, 2, 2}, {2, -1, 0.5f, 1}, 0xFFFF0080u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap b(4, 4);
    Canvas canvas = b.MakeCanvas();
    canvas.FillRect(c.rect, c.color);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        const bool in = x >= 1 && x < 3 && y >= 1 && y < 3;
        EXPECT_EQ(b.At(x, y), in ? c.inside : 0u) << x << "," << y;
      }
    }
  }
}

TEST(Canvas, CoverageIsTheExactAreaOfEachPixel) {
  // A rectangle from x 0.5 to 2.25 covers half of pixel 0, all of pixel 1 and
  // a quarter of pixel 2; a triangle over a 4 by 4 square covers 8 pixels'
  // worth, half of each diagonal pixel.
  Bitmap rect(3, 1);
  Canvas rc = rect.MakeCanvas();
  rc.FillRect({0.5f, 0.0f, 1.75f, 1.0f}, kWhite);
  EXPECT_EQ(rect.Alpha(0, 0), 128u);
  EXPECT_EQ(rect.Alpha(1, 0), 255u);
  EXPECT_EQ(rect.Alpha(2, 0), 64u);

  Bitmap tri(4, 4);
  Canvas tc = tri.MakeCanvas();
  Path path;
  const zk::Point points[3] = {{0, 0}, {4, 0}, {4, 4}};
  path.AddPolygon(points, 3);
  tc.FillPath(path, FillRule::NonZero, kWhite);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tri.Alpha(i, i), 128u) << i;
  EXPECT_EQ(tri.Alpha(3, 0), 255u);
  EXPECT_EQ(tri.Alpha(0, 3), 0u);
  EXPECT_NEAR(tri.AlphaSum(), 8.0, 4 * 0.5 / 255);

  // A rotated square keeps its area however it falls on the pixel grid.
  Bitmap rotated(16, 16);
  Canvas rot = rotated.MakeCanvas();
  Path diamond;
  const zk::Point corners[4] = {{8, 2.3f}, {13.7f, 8}, {8, 13.7f}, {2.3f, 8}};
  diamond.AddPolygon(corners, 4);
  rot.FillPath(diamond, FillRule::NonZero, kWhite);
  EXPECT_NEAR(rotated.AlphaSum(), 2.0 * 5.7 * 5.7, 40 * 0.5 / 255);
}

TEST(Canvas, FillRulesDifferOnlyWhereContoursOverlap) {
  for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
    Bitmap b(8, 8);
    Canvas canvas = b.MakeCanvas();
    Path path;
    path.AddRect({0, 0, 8, 8});
    path.AddRect({2, 2, 4, 4});  // same winding
    canvas.FillPath(path, rule, kWhite);
    EXPECT_EQ(b.Alpha(0, 0), 255u);
    EXPECT_EQ(b.Alpha(4, 4), rule == FillRule::NonZero ? 255u : 0u);
  }
}

TEST(Canvas, ClipsNarrowAndRestore) {
  Bitmap b(8, 1);
  Canvas canvas = b.MakeCanvas();
  canvas.Save();
  canvas.ClipToRect({2, 0, 3, 1});
  canvas.ClipToRect({3, 0, 10, 1});
  canvas.FillRect({0, 0, 8, 1}, kWhite);
  canvas.Restore();
  EXPECT_EQ(b.pixels, (std::vector<std::uint32_t>{0, 0, 0, ~0u, ~0u, 0, 0, 0}));
  canvas.FillRect({7, 0, 1, 1}, kWhite);
  EXPECT_EQ(b.At(7, 0), ~0u);

  // A path clip keeps only its inside: a circle clip leaves the corners.
  Bitmap c(10, 10);
  Canvas cc = c.MakeCanvas();
  Path circle;
  circle.AddEllipse({0, 0, 10, 10});
  cc.ClipToPath(circle, FillRule::NonZero);
  cc.FillRect({0, 0, 10, 10}, kWhite);
  EXPECT_EQ(c.Alpha(0, 0), 0u);
  EXPECT_EQ(c.Alpha(5, 5), 255u);
  EXPECT_NEAR(c.AlphaSum(), 3.14159 * 25, 1.0);
}

TEST(Canvas, DestinationOutCutsAHole) {
  Bitmap b(4, 1, 0xFF204060u);
  Canvas canvas = b.MakeCanvas();
  canvas.SetBlendMode(BlendMode::DestinationOut);
  canvas.FillRect({1, 0, 1, 1}, {0, 0, 0, 1});
  canvas.FillRect({2, 0, 1, 1}, {0, 0, 0, 0.5f});
  EXPECT_EQ(b.pixels, (std::vector<std::uint32_t>{0xFF204060u, 0u, 0x80102030u, 0xFF204060u}));
}

TEST(Canvas, NearestSampledImageIsExact) {
  const std::uint32_t image[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80808080u};
  Bitmap b(4, 4);
  Canvas canvas = b.MakeCanvas();
  canvas.SetInterpolation(Interpolation::None);
  canvas.DrawImage({image, 2, 2, 2, false}, {0, 0, 4, 4});
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(b.At(x, y), image[(y / 2) * 2 + x / 2]) << x << "," << y;
  }
  // The source rectangle picks one texel; an opaque image ignores its alpha.
  Bitmap one(2, 2);
  Canvas oc = one.MakeCanvas();
  oc.SetInterpolation(Interpolation::None);
  oc.DrawImage({image, 2, 2, 2, true}, {0, 0, 2, 2}, {1, 1, 1, 1});
  EXPECT_EQ(one.pixels, std::vector<std::uint32_t>(4, 0xFF808080u));
}

TEST(Canvas, StrokesAndDashes) {
  Bitmap b(10, 10);
  Canvas canvas = b.MakeCanvas();
  Path line;
  line.MoveTo({0, 5});
  line.LineTo({10, 5});
  StrokeStyle style;
  style.width = 2;
  canvas.StrokePath(line, style, kWhite);
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(b.Alpha(x, 3), 0u);
    EXPECT_EQ(b.Alpha(x, 4), 255u);
    EXPECT_EQ(b.Alpha(x, 5), 255u);
    EXPECT_EQ(b.Alpha(x, 6), 0u);
  }

  // Dashes of 2 on, 3 off from phase 1 along 10 units: [0,1], [4,6], [9,10].
  const std::vector<Contour> dashes = DashContours({{{{0, 0}, {10, 0}}, false}}, {2, 3}, 1);
  ASSERT_EQ(dashes.size(), 3u);
  const float expected[3][2] = {{0, 1}, {4, 6}, {9, 10}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(dashes[i].points.front().x, expected[i][0]);
    EXPECT_FLOAT_EQ(dashes[i].points.back().x, expected[i][1]);
  }
}

TEST(Canvas, GradientRunsAlongItsAxis) {
  Bitmap b(4, 1);
  Canvas canvas = b.MakeCanvas();
  LinearGradient g{{{0, {0, 0, 0, 1}}, {1, {1, 1, 1, 1}}}, {0, 0}, {4, 0}, false, false};
  Path path;
  path.AddRect({0, 0, 4, 1});
  canvas.FillGradient(path, FillRule::NonZero, g);
  // Pixel centres sit at t = 1/8, 3/8, 5/8, 7/8.
  const unsigned expected[4] = {32, 96, 159, 223};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(b.At(x, 0) & 0xFF, expected[x]) << x;
}

}  // namespace
}  // namespace zk::ui::raster
