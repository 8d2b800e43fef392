#include "framework/look/LookRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "framework/look/LookColor.h"
#include "framework/look/LookDocument.h"
#include "framework/platform/WorkerPool.h"

namespace zk::look {
namespace {

// A deterministic test picture: smooth ramps with a few hard edges, some
// overrange and some negative values.
LookImage TestPicture(std::uint32_t width, std::uint32_t height) {
  LookImage image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  std::uint32_t state = 12345;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      const float noise = static_cast<float>(state >> 8) / 16777216.0f;
      float* p = image.pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
      const float fx = static_cast<float>(x) / static_cast<float>(width);
      const float fy = static_cast<float>(y) / static_cast<float>(height);
      p[0] = fx * 1.2f + 0.05f * noise;
      p[1] = fy * 0.9f + ((x / 7 + y / 5) % 2 == 0 ? 0.1f : 0.0f);
      p[2] = 0.5f * (1.0f - fx) + 0.2f * noise - 0.05f;
    }
  }
  return image;
}

LookPayload With(std::initializer_list<std::pair<const wchar_t*, double>> settings) {
  LookDocument document;
  for (const auto& [name, value] : settings) document.settings.push_back({name, value});
  return ResolveLookDocument(document);
}

// A look that exercises every section, the source copy and the pyramid.
LookPayload Everything() {
  LookPayload p = With({{L"Exposure", 0.3},       {L"Temperature", 12},   {L"Contrast", 20},
                        {L"Shadow Strength", 30}, {L"Midtone Luma", 10},  {L"Hue Shift", 8},
                        {L"Split Shadow", 20},    {L"Saturation", 120},   {L"Bleach Bypass", 30},
                        {L"Print Contrast", 30},  {L"Gradient Top", 30},  {L"Clarity", 40},
                        {L"Aberration Red", 30},  {L"Distortion", 40},    {L"Diffusion", 30},
                        {L"Bloom", 40},           {L"Streak Amount", 60}, {L"Streak Arms", 2},
                        {L"Halation Amount", 50}, {L"Focus Amount", 60},  {L"Soften", 40},
                        {L"Plastic", 20},         {L"Halftone", 10},      {L"Vignette Amount", -40},
                        {L"Grain Amount", 40},    {L"Print Grain", 50},   {L"Dust", 60},
                        {L"Scratches", 100},      {L"Intensity", 80}});
  p.slots[LK_SEED] = 0.37f;
  p.slots[LK_PHASE] = 1234.0f;
  return p;
}

bool SameBytes(const LookImage& a, const LookImage& b) {
  return a.width == b.width && a.height == b.height && a.pixels.size() == b.pixels.size() &&
         std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size() * sizeof(float)) == 0;
}

TEST(LookRender, DefaultsLeaveThePictureButClampNegatives) {
  LookImage image = TestPicture(64, 48);
  const LookImage input = image;
  ASSERT_TRUE(RenderLook(image, LookPayload::Defaults()));
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    EXPECT_EQ(image.pixels[i], std::max(0.0f, input.pixels[i])) << i;
  }
}

TEST(LookRender, IntensityMixesAgainstTheInput) {
  const LookImage input = TestPicture(48, 32);
  LookPayload full = Everything();
  full.slots[LK_INTENSITY] = 100.0f;
  LookImage fullImage = input;
  ASSERT_TRUE(RenderLook(fullImage, full));

  LookPayload half = full;
  half.slots[LK_INTENSITY] = 50.0f;
  LookImage halfImage = input;
  ASSERT_TRUE(RenderLook(halfImage, half));

  LookPayload none = full;
  none.slots[LK_INTENSITY] = 0.0f;
  LookImage noneImage = input;
  ASSERT_TRUE(RenderLook(noneImage, none));

  // The full look is clamped at 0 before it is written, so compare where it
  // was not negative; the reference is the plain average.
  for (std::size_t i = 0; i < input.pixels.size(); ++i) {
    EXPECT_EQ(noneImage.pixels[i], std::max(0.0f, input.pixels[i])) << i;
    if (fullImage.pixels[i] <= 0.0f) continue;
    const float average = std::max(0.0f, (input.pixels[i] + fullImage.pixels[i]) * 0.5f);
    EXPECT_NEAR(halfImage.pixels[i], average, 1e-6f) << i;
  }
}

TEST(LookRender, ThreadCountDoesNotChangeABit) {
  const LookImage input = TestPicture(160, 90);
  const LookPayload payload = Everything();
  platform::WorkerPool one(1);
  platform::WorkerPool many(15);
  LookImage a = input;
  LookImage b = input;
  ASSERT_TRUE(RenderLook(a, payload, &one));
  ASSERT_TRUE(RenderLook(b, payload, &many));
  EXPECT_TRUE(SameBytes(a, b));
  EXPECT_FALSE(SameBytes(a, input));
  for (float v : a.pixels) {
    ASSERT_TRUE(std::isfinite(v));
    ASSERT_GE(v, 0.0f);
  }
}

TEST(LookRender, PyramidSizes) {
  const LookPyramid pyramid = BuildLookPyramid(TestPicture(1920, 1080));
  const std::uint32_t sizes[][2] = {{960, 540}, {480, 270}, {240, 135}, {120, 67}, {60, 33}, {30, 16}, {15, 8}};
  for (int k = 0; k < LOOK_PYRAMID_LEVELS; ++k) {
    EXPECT_EQ(pyramid.levels[k].width, sizes[k][0]) << k;
    EXPECT_EQ(pyramid.levels[k].height, sizes[k][1]) << k;
    EXPECT_TRUE(pyramid.levels[k].IsValid()) << k;
  }
  for (std::uint32_t side : {1u, 3u}) {
    const LookImage half = HalveLookImage(TestPicture(side, side));
    EXPECT_EQ(half.width, 1u);
    EXPECT_EQ(half.height, 1u);
  }
  const LookPyramid tiny = BuildLookPyramid(TestPicture(1, 1));
  for (const LookImage& level : tiny.levels) EXPECT_TRUE(level.IsValid());
  EXPECT_FALSE(BuildLookPyramid(LookImage{}).Present());
}

TEST(LookRender, HalvingAnEvenImageIsABoxAverage) {
  LookImage image;
  image.width = 4;
  image.height = 4;
  for (int i = 0; i < 16; ++i) {
    const float v = static_cast<float>(i);
    image.pixels.insert(image.pixels.end(), {v, 2 * v, 100 - v});
  }
  const LookImage half = HalveLookImage(image);
  ASSERT_EQ(half.width, 2u);
  // Top-left 2x2 box holds pixels 0, 1, 4, 5.
  EXPECT_FLOAT_EQ(half.pixels[0], 2.5f);
  EXPECT_FLOAT_EQ(half.pixels[1], 5.0f);
  EXPECT_FLOAT_EQ(half.pixels[2], 97.5f);
  // Bottom-right holds 10, 11, 14, 15.
  EXPECT_FLOAT_EQ(half.pixels[9], 12.5f);
}

TEST(LookRender, InvalidImagesAreLeftAlone) {
  LookImage shortImage = TestPicture(8, 8);
  shortImage.pixels.resize(8 * 8 * 3 - 1);
  const LookImage before = shortImage;
  EXPECT_TRUE(RenderLook(shortImage, Everything()));
  EXPECT_TRUE(SameBytes(shortImage, before));
  LookImage empty;
  EXPECT_TRUE(RenderLook(empty, Everything()));
  EXPECT_TRUE(empty.pixels.empty());
}

TEST(LookRender, PyramidRule) {
  EXPECT_FALSE(LookNeedsPyramid(LookPayload::Defaults()));
  struct Case {
    const wchar_t* name;
    double value;
    bool needs;
  };
  const Case cases[] = {{L"Soften", 10, true},       {L"Clarity", -10, true},
                        {L"Diffusion", 5, true},     {L"Halation Amount", 5, true},
                        {L"Bloom", 5, true},         {L"Streak Amount", 5, true},
                        {L"Focus Amount", 5, true},  {L"Vignette Amount", -50, false},
                        {L"Grain Amount", 50, false}};
  for (const Case& c : cases) EXPECT_EQ(LookNeedsPyramid(With({{c.name, c.value}})), c.needs) << c.name;
  EXPECT_FALSE(LookNeedsPyramid(With({{L"Lens", 0}, {L"Soften", 10}})));
  EXPECT_FALSE(LookNeedsPyramid(0.4f, 10, 10, 10, 0, 10, 10, 0, 10, 0, 10));
  EXPECT_TRUE(LookNeedsPyramid(0, 0, 0, 0, 0, 0, 0, 0, 0, 0.6f, 1));
}

TEST(LookRender, ExposureAndBalanceInLinearLight) {
  LookImage image = TestPicture(8, 8);
  const LookImage input = image;
  ASSERT_TRUE(RenderLook(image, With({{L"Exposure", 1}})));
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    EXPECT_EQ(image.pixels[i], std::max(0.0f, input.pixels[i] * 2.0f)) << i;
  }
  // A balance move keeps a grey's luma.
  LookImage grey;
  grey.width = grey.height = 1;
  grey.pixels = {0.4f, 0.4f, 0.4f};
  ASSERT_TRUE(RenderLook(grey, With({{L"Temperature", 60}, {L"Tint", -30}})));
  const float luma = 0.2126f * grey.pixels[0] + 0.7152f * grey.pixels[1] + 0.0722f * grey.pixels[2];
  EXPECT_NEAR(luma, 0.4f, 1e-6f);
  EXPECT_GT(grey.pixels[0], grey.pixels[2]);
}

// A dark frame with one bright pixel in the middle; how far light reaches
// along a direction tells how many streak arms there are.
LookImage BrightDot(std::uint32_t side) {
  LookImage image;
  image.width = image.height = side;
  image.pixels.assign(static_cast<std::size_t>(side) * side * 3, 0.0f);
  const std::size_t centre = (static_cast<std::size_t>(side / 2) * side + side / 2) * 3;
  for (int c = 0; c < 3; ++c) image.pixels[centre + c] = 400.0f;
  return image;
}

float At(const LookImage& image, std::uint32_t x, std::uint32_t y) {
  return image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3 + 1];
}

TEST(LookRender, StreakArmsRoundToTheNearestCount) {
  struct Case {
    double arms;
    bool vertical;  // a second arm at 90 degrees
  };
  const Case cases[] = {{1.0, false}, {1.4, false}, {1.5, true}, {4.6, true}};
  const std::uint32_t side = 256;
  for (const Case& c : cases) {
    LookImage image = BrightDot(side);
    ASSERT_TRUE(RenderLook(image, With({{L"Streak Amount", 100}, {L"Streak Arms", c.arms}, {L"Streak Threshold", 0}})));
    const std::uint32_t mid = side / 2;
    EXPECT_GT(At(image, mid + 20, mid), 0.0f) << c.arms;  // the horizontal bar of arm 0
    EXPECT_EQ(At(image, mid + 20, mid) > 0.0f && At(image, mid, mid + 20) > 1e-4f, c.vertical) << c.arms;
  }
}

TEST(LookRender, PixelCells) {
  const LookImage input = TestPicture(1920, 16);
  // Below one pixel nothing happens; one pixel is the identity grid.
  for (double size : {0.9, 1.0}) {
    LookImage image = input;
    ASSERT_TRUE(RenderLook(image, With({{L"Pixel Size", size}})));
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
      // Read back bilinearly at its own centre: equal but for rounding.
      ASSERT_NEAR(image.pixels[i], std::max(0.0f, input.pixels[i]), 1e-4f) << size << " at " << i;
    }
  }
  LookImage image = input;
  ASSERT_TRUE(RenderLook(image, With({{L"Pixel Size", 7}})));
  // Columns 0..6 are one cell read at its centre (column 3 of row 3), column 7
  // starts the next.
  for (std::uint32_t x = 1; x < 7; ++x) EXPECT_EQ(image.pixels[x * 3], image.pixels[0]) << x;
  EXPECT_NE(image.pixels[7 * 3], image.pixels[0]);
  EXPECT_NEAR(image.pixels[0], std::max(0.0f, input.pixels[(3 * 1920 + 3) * 3]), 1e-5f);
  EXPECT_NEAR(image.pixels[7 * 3], std::max(0.0f, input.pixels[(3 * 1920 + 10) * 3]), 1e-5f);
}

TEST(LookRender, FocusBandSitsWherePositionPutsIt) {
  // A fine checker blurs visibly away from the band.
  LookImage input;
  input.width = 128;
  input.height = 64;
  for (std::uint32_t y = 0; y < input.height; ++y) {
    for (std::uint32_t x = 0; x < input.width; ++x) {
      const float v = ((x + y) % 2 == 0) ? 1.0f : 0.0f;
      input.pixels.insert(input.pixels.end(), {v, v, v});
    }
  }
  for (double angle : {0.0, 90.0, 45.0}) {
    for (double position : {0.0, 100.0}) {
      LookImage image = input;
      ASSERT_TRUE(RenderLook(
          image,
          With({{L"Focus Amount", 100}, {L"Focus Position", position}, {L"Focus Width", 0}, {L"Focus Angle", angle}})));
      // The centre of the frame is always out of the band.
      EXPECT_NE(At(image, 64, 32), At(input, 64, 32)) << angle << " " << position;
    }
  }
  LookImage top = input;
  ASSERT_TRUE(RenderLook(top, With({{L"Focus Amount", 100}, {L"Focus Position", 0}, {L"Focus Width", 10}})));
  EXPECT_EQ(At(top, 64, 0), At(input, 64, 0));  // the band at the top edge stays sharp
  EXPECT_NE(At(top, 64, 63), At(input, 64, 63));
}

LookRgb PixelAt(const LookImage& image, std::uint32_t x, std::uint32_t y) {
  const float* p = image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
  return {p[0], p[1], p[2]};
}

// Each section, on a small picture, moves the pixels it is meant to move and
// in the direction its name says: a wrong slot or a swapped sign shows here.
TEST(LookRender, SectionsActWhereAndHowTheySay) {
  const std::uint32_t side = 64;
  LookImage grey;
  grey.width = grey.height = side;
  grey.pixels.assign(static_cast<std::size_t>(side) * side * 3, 0.3f);
  LookImage dot = BrightDot(side);
  for (float& v : dot.pixels) v = std::max(v, 0.05f);
  struct Case {
    const char* what;
    const LookImage* input;
    std::vector<std::pair<const wchar_t*, double>> settings;
    bool (*holds)(const LookImage& in, const LookImage& out);
  };
  const Case cases[] = {
      {"a red top gradient colours the top only",
       &grey,
       {{L"Gradient Top", 100}, {L"Gradient Top Hue", 0}},
       [](const LookImage& in, const LookImage& out) {
         const LookRgb top = PixelAt(out, 5, 0);
         return top.r > top.g && PixelAt(out, 5, 63) == PixelAt(in, 5, 63);
       }},
      {"a positive vignette brightens the corners, not the centre",
       &grey,
       {{L"Vignette Amount", 60}},
       [](const LookImage& in, const LookImage& out) {
         return PixelAt(out, 0, 0).g > PixelAt(in, 0, 0).g && PixelAt(out, 32, 32) == PixelAt(in, 32, 32);
       }},
      {"halation glows red-orange around a bright point",
       &dot,
       {{L"Halation Amount", 100}},
       [](const LookImage& in, const LookImage& out) {
         const LookRgb near = PixelAt(out, 32 + 3, 32);
         return near.r > PixelAt(in, 35, 32).r && near.r > near.g && near.g > near.b;
       }},
      {"white bloom lifts the neighbours evenly",
       &dot,
       {{L"Bloom", 100}, {L"Bloom Threshold", 10}},
       [](const LookImage& in, const LookImage& out) {
         const LookRgb near = PixelAt(out, 32 + 3, 32);
         return near.g > PixelAt(in, 35, 32).g + 0.01f && std::fabs(near.r - near.b) < 1e-4f;
       }},
      {"diffusion spreads a bright point",
       &dot,
       {{L"Diffusion", 100}},
       [](const LookImage& in, const LookImage& out) { return PixelAt(out, 34, 32).g > PixelAt(in, 34, 32).g; }},
      {"red aberration moves only red, away from the centre",
       &dot,
       {{L"Aberration Red", 100}},
       [](const LookImage& in, const LookImage& out) {
         return PixelAt(out, 32, 32).g == PixelAt(in, 32, 32).g && PixelAt(out, 0, 0).g == PixelAt(in, 0, 0).g;
       }},
      {"exposure below zero darkens",
       &grey,
       {{L"Exposure", -1}},
       [](const LookImage& in, const LookImage& out) { return PixelAt(out, 9, 9).g == PixelAt(in, 9, 9).g * 0.5f; }},
      {"warm temperature raises red over blue",
       &grey,
       {{L"Temperature", 50}},
       [](const LookImage&, const LookImage& out) { return PixelAt(out, 9, 9).r > PixelAt(out, 9, 9).b; }},
      {"a switched-off section does nothing",
       &grey,
       {{L"Vignette", 0}, {L"Vignette Amount", -100}},
       [](const LookImage& in, const LookImage& out) { return out == in; }},
  };
  for (const Case& c : cases) {
    LookImage image = *c.input;
    LookDocument document;
    for (const auto& [name, value] : c.settings) document.settings.push_back({name, value});
    ASSERT_TRUE(RenderLook(image, ResolveLookDocument(document)));
    EXPECT_TRUE(c.holds(*c.input, image)) << c.what;
  }
}

}  // namespace
}  // namespace zk::look
