#include "framework/ui/render/UiShader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "framework/ui/render/device/Sampler.h"

namespace zk::ui::render {
namespace {

constexpr shader::float4 kNoClip{-1e6f, -1e6f, 1e6f, 1e6f};

std::shared_ptr<TextureImage> Target(std::uint32_t w, std::uint32_t h) {
  TextureDescriptor d;
  d.format = PixelFormat::Bgra8Unorm;
  d.width = w;
  d.height = h;
  d.usage = kUsageRenderTarget;
  return TextureImage::Make(d);
}

Primitive Make(std::uint32_t shape, shader::float4 bounds, std::uint32_t color = 0xFFFFFFFFu) {
  Primitive p;
  p.shape = shape;
  p.bounds = bounds;
  p.clip = kNoClip;
  p.color = color;
  return p;
}

// Draws primitives (one draw, no image) and answers the alpha bytes, row by
// row, as text: one number per pixel.
std::shared_ptr<TextureImage> Draw(std::uint32_t w, std::uint32_t h, std::vector<Primitive> primitives,
                                   float dpi = 1.0f, std::size_t threads = 1) {
  auto target = Target(w, h);
  const UiDraw draw{0, static_cast<std::uint32_t>(primitives.size()), nullptr, {}};
  UiFrame frame;
  frame.primitives = primitives;
  frame.draws = {&draw, 1};
  frame.dpiScale = dpi;
  platform::WorkerPool pool(threads);
  RasterizeUiFrame(frame, *target, pool);
  return target;
}

int Alpha(const TextureImage& image, int x, int y) {
  return image.Level(0)[(y * image.Width() + x) * 4 + 3];
}

std::string Mask(const TextureImage& image) {
  std::string rows;
  for (std::uint32_t y = 0; y < image.Height(); ++y) {
    for (std::uint32_t x = 0; x < image.Width(); ++x)
      rows += Alpha(image, static_cast<int>(x), static_cast<int>(y)) ? '#' : '.';
    rows += '\n';
  }
  return rows;
}

int Unorm(double v) {
  return static_cast<int>(v * 255.0 + 0.5);
}

TEST(UiShader, RectEdgesOnPixelCentresAreHalfOpen) {
  // Left and top edges through pixel centres are inside, right and bottom outside.
  const auto image = Draw(6, 4, {Make(SHAPE_RECT, {1.5f, 0.5f, 2, 2}, 0xFFFF0000u)});
  EXPECT_EQ(Mask(*image),
            ".##...\n"
            ".##...\n"
            "......\n"
            "......\n");
  const std::uint8_t* px = image->Level(0) + (0 * 6 + 1) * 4;
  EXPECT_EQ(px[0], 0);    // blue
  EXPECT_EQ(px[1], 0);    // green
  EXPECT_EQ(px[2], 255);  // red
  EXPECT_EQ(px[3], 255);
}

TEST(UiShader, ClipBoxIsHalfOpen) {
  const struct {
    const char* name;
    shader::float4 clip;
    const char* mask;
  } cases[] = {
      {"inner box", {1, 1, 3, 3}, "....\n.##.\n.##.\n....\n"},
      {"right edge on a centre is outside", {0, 0, 2.5f, 1}, "##..\n....\n....\n....\n"},
      {"left edge on a centre is inside", {0.5f, 0, 4, 1}, "####\n....\n....\n....\n"},
      {"bottom edge on a centre is outside", {0, 0, 1, 1.5f}, "#...\n....\n....\n....\n"},
      {"the hidden clip draws nothing", {0, 0, 0, 0}, "....\n....\n....\n....\n"},
  };
  for (const auto& c : cases) {
    Primitive p = Make(SHAPE_RECT, {0, 0, 4, 4});
    p.clip = c.clip;
    EXPECT_EQ(Mask(*Draw(4, 4, {p})), c.mask) << c.name;
    Primitive disc = Make(SHAPE_CIRCLE, {-10, -10, 30, 30});  // the general path clips alike
    disc.radius = 15;
    disc.clip = c.clip;
    EXPECT_EQ(Mask(*Draw(4, 4, {disc})), c.mask) << c.name << " (circle)";
  }
}

TEST(UiShader, OversizedRadiusMakesACapsule) {
  // Radius 10 on an 8 by 4 box is limited to 2: a capsule.
  Primitive p = Make(SHAPE_ROUNDED_RECT, {0, 0, 8, 4});
  p.radius = 10;
  const auto image = Draw(8, 4, {p});
  // Pixel (0, 0): local (−3.5, −1.5), corner offset (1.5, 1.5), distance √4.5 − 2.
  EXPECT_EQ(Alpha(*image, 0, 0), Unorm(0.5 - (std::sqrt(4.5) - 2.0)));
  // Pixel (0, 1): offset (1.5, 0.5), distance √2.5 − 2.
  EXPECT_EQ(Alpha(*image, 0, 1), Unorm(0.5 - (std::sqrt(2.5) - 2.0)));
  // Pixel (3, 0) lies on the straight side, half a pixel inside: full.
  EXPECT_EQ(Alpha(*image, 3, 0), 255);
  EXPECT_EQ(Alpha(*image, 7, 3), Alpha(*image, 0, 0));  // symmetric

  // A circle in a non-square box is a pill with the shorter side's half as end radius.
  Primitive pill = Make(SHAPE_CIRCLE, {0, 0, 8, 4});
  pill.radius = 100;
  const auto pillImage = Draw(8, 4, {pill});
  EXPECT_EQ(pillImage->Bytes(), image->Bytes());
}

TEST(UiShader, RingAndRectOutlineCoverage) {
  // An outlined rectangle of stroke 1 on a 4 by 4 box: the inside outline.
  Primitive outline = Make(SHAPE_RECT, {0, 0, 4, 4});
  outline.stroke = 1;
  EXPECT_EQ(Mask(*Draw(4, 4, {outline})), "####\n#..#\n#..#\n####\n");
  // Stroke 0.5: n at the border pixels is 0.5, coverage 0.5 − (0.5 − 0.5) = 0.5.
  outline.stroke = 0.5f;
  const auto thin = Draw(4, 4, {outline});
  EXPECT_EQ(Alpha(*thin, 0, 1), Unorm(0.5));
  EXPECT_EQ(Alpha(*thin, 1, 1), 0);
}

TEST(UiShader, LinesCoverAtLeastOnePoint) {
  // Stroke 0 still draws a one-point line; centred on a pixel row it covers it fully.
  const auto image = Draw(6, 3, {Make(SHAPE_LINE, {1, 1.5f, 5, 1.5f})});
  EXPECT_EQ(Alpha(*image, 2, 1), 255);
  EXPECT_EQ(Alpha(*image, 2, 0), 0);
  EXPECT_EQ(Alpha(*image, 2, 2), 0);
  // The end at x = 1: pixel 0's centre is 0.5 outside along the line: coverage 0.
  EXPECT_EQ(Alpha(*image, 0, 1), 0);
  EXPECT_EQ(Alpha(*image, 1, 1), 255);
}

TEST(UiShader, PatternInks) {
  const struct {
    int pattern;
    const char* firstRows;  // rows 0 and 1 of an 8 by 8 cell grid
  } cases[] = {
      {0, "#.#.#.#.\n.#.#.#.#\n"}, {1, "#.#.#.#.\n........\n"}, {2, ".#.#.#.#\n########\n"},
      {3, "########\n........\n"}, {4, "..#.....\n......#.\n"}, {5, ".....#..\n#.......\n"},
      {6, "#.......\n........\n"}, {7, "........\n........\n"},
  };
  for (const auto& c : cases) {
    Primitive p = Make(SHAPE_PATTERN, {0, 0, 8, 2});
    p.radius = 1;
    p.stroke = static_cast<float>(c.pattern);
    EXPECT_EQ(Mask(*Draw(8, 2, {p})), c.firstRows) << "pattern " << c.pattern;
  }
  // Cells scale with the cell size in pixels.
  Primitive big = Make(SHAPE_PATTERN, {0, 0, 4, 2});
  big.radius = 2;
  big.stroke = 0;
  EXPECT_EQ(Mask(*Draw(4, 2, {big})), "##..\n##..\n");
}

TEST(UiShader, TrianglesAreHardUnlessTheirEdgesAskForSmoothing) {
  Primitive hard = Make(SHAPE_TRIANGLE, {0, 0, 4, 0});
  hard.uv = {0, 4, 0, 0};
  EXPECT_EQ(Mask(*Draw(4, 4, {hard})), "###.\n##..\n#...\n....\n");
  const auto hardImage = Draw(4, 4, {hard});
  EXPECT_EQ(Alpha(*hardImage, 2, 0), 255);
  Primitive soft = hard;
  soft.uv.z = 4;  // smooth the edge opposite the third corner (from a to b, along y = 0)
  const auto softImage = Draw(4, 4, {soft});
  // Row 0's centres lie half a pixel from that edge: b2 = 0.125 with fwidth 0.25.
  EXPECT_EQ(Alpha(*softImage, 0, 0), Unorm(0.84375));
}

TEST(UiShader, ImagesSampleNearestAndBlend) {
  TextureDescriptor d;
  d.format = PixelFormat::Bgra8Unorm;
  d.width = 2;
  d.height = 2;
  auto texels = TextureImage::Make(d);
  const std::uint8_t bytes[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  std::copy(std::begin(bytes), std::end(bytes), texels->MutableBytes().begin());
  Primitive p = Make(SHAPE_IMAGE, {0, 0, 4, 4});
  p.uv = {0, 0, 1, 1};
  p.stroke = static_cast<float>(kImageNearest);
  auto target = Target(4, 4);
  const UiDraw draw{0, 1, texels.get(), {}};
  UiFrame frame;
  frame.primitives = {&p, 1};
  frame.draws = {&draw, 1};
  platform::WorkerPool pool(1);
  RasterizeUiFrame(frame, *target, pool);
  const auto at = [&](int x, int y) {
    const std::uint8_t* px = target->Level(0) + (y * 4 + x) * 4;
    return std::vector<int>{px[0], px[1], px[2], px[3]};
  };
  EXPECT_EQ(at(0, 0), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(at(1, 1), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(at(2, 0), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ(at(0, 3), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(at(3, 3), (std::vector<int>{255, 255, 255, 255}));
}

TEST(UiShader, SameBytesOnAnyNumberOfThreads) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> pos(-20.0f, 300.0f);
  std::uniform_real_distribution<float> size(1.0f, 120.0f);
  std::vector<Primitive> primitives;
  for (int i = 0; i < 400; ++i) {
    const std::uint32_t shape = static_cast<std::uint32_t>(i % 8 == 4 || i % 8 == 5 ? SHAPE_RECT : i % 8);
    Primitive p = Make(shape, {pos(random), pos(random), size(random), size(random)},
                       static_cast<std::uint32_t>(random()) | 0x20000000u);
    p.radius = size(random) / 8.0f;
    p.stroke = i % 3 == 0 ? 1.5f : 0.0f;
    if (shape == SHAPE_TRIANGLE) p.uv = {pos(random), pos(random), 7, 0};
    if (shape == SHAPE_PATTERN) p.stroke = static_cast<float>(i % 7);
    primitives.push_back(p);
  }
  const auto one = Draw(300, 200, primitives, 1.25f, 1);
  const auto four = Draw(300, 200, primitives, 1.25f, 4);
  const auto fifteen = Draw(300, 200, primitives, 1.25f, 15);
  EXPECT_EQ(one->Bytes(), four->Bytes());
  EXPECT_EQ(one->Bytes(), fifteen->Bytes());
  std::size_t painted = 0;
  for (std::size_t i = 3; i < one->Bytes().size(); i += 4) painted += one->Bytes()[i] != 0;
  EXPECT_GT(painted, one->Bytes().size() / 8);  // the frame draws something
}

TEST(UiShader, ProcessStateIsSharedWhileHeld) {
  const std::shared_ptr<SharedMetal> first = ProcessMetal();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ProcessMetal(), first);
  EXPECT_EQ(first->pixelFormat, PixelFormat::Bgra8Unorm);
  EXPECT_EQ(first->placeholderTexture->Contents()->Bytes(), std::vector<std::uint8_t>(4, 0));
}

TEST(UiShader, ImageGradingAndPremultipliedPixels) {
  TextureDescriptor d;
  d.format = PixelFormat::Bgra8Unorm;
  d.width = 1;
  d.height = 1;
  auto grey = TextureImage::Make(d);
  grey->MutableBytes() = {128, 128, 128, 255};
  auto clear = TextureImage::Make(d);
  clear->MutableBytes() = {0, 0, 0, 0};
  ColorMatrix half;
  half.rows[0] = {0.5f, 0, 0, 0};
  half.rows[1] = {0, 0.5f, 0, 0};
  half.rows[2] = {0, 0, 0.5f, 0};
  const ColorMatrix matrices[2] = {ColorMatrix{}, half};
  const auto draw = [&](const TextureImage& image, std::uint32_t matrix, bool premultiplied) {
    Primitive p = Make(SHAPE_IMAGE, {0, 0, 1, 1});
    p.uv = {0, 0, 1, 1};
    p.colorMatrixIndex = matrix;
    auto target = Target(1, 1);
    UiDraw range{0, 1, &image, {}};
    range.constants.imagePremultiplied = premultiplied ? 1 : 0;
    UiFrame frame;
    frame.primitives = {&p, 1};
    frame.colorMatrices = matrices;
    frame.draws = {&range, 1};
    platform::WorkerPool pool(1);
    RasterizeUiFrame(frame, *target, pool);
    return target->Bytes();
  };
  // No grade and sRGB pixels: untouched.
  EXPECT_EQ(draw(*grey, 0, false), (std::vector<std::uint8_t>{128, 128, 128, 255}));
  // Halved in linear light: 128 decodes to 0.2159, halves to 0.1079, encodes to 0.3618 (92).
  EXPECT_EQ(draw(*grey, 1, false), (std::vector<std::uint8_t>{92, 92, 92, 255}));
  // Premultiplied with no alpha: black at alpha 0, discarded.
  EXPECT_EQ(draw(*clear, 0, true), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

}  // namespace
}  // namespace zk::ui::render
