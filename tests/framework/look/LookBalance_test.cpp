#include "framework/look/LookBalance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zk::look {
namespace {

std::vector<std::uint8_t> Bgra(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    bytes[i] = b;
    bytes[i + 1] = g;
    bytes[i + 2] = r;
    bytes[i + 3] = 255;
  }
  return bytes;
}

// A lit scene: a horizontal ramp with a colour cast, some saturated patches.
LookImage CastScene(float warm) {
  LookImage image;
  image.width = 96;
  image.height = 64;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const float level = 0.02f + 0.5f * static_cast<float>(x) / image.width;
      const bool patch = (x / 16 + y / 16) % 5 == 0;
      const float r = patch ? 0.6f : level * (1.0f + warm);
      const float g = patch ? 0.05f : level;
      const float b = patch ? 0.1f : level * (1.0f - warm);
      image.pixels.insert(image.pixels.end(), {r, g, b});
    }
  }
  return image;
}

TEST(LookBalance, FrameConversionSizes) {
  struct Case {
    int width, height, maxWidth;
    std::uint32_t outWidth, outHeight;
  };
  const Case cases[] = {{1920, 1080, 256, 240, 135}, {1080, 1920, 256, 216, 384},
                        {256, 10, 256, 256, 10},     {20, 7, 0, 1, 1},
                        {20, 40, 1, 1, 2},           {2560, 3, 256, 256, 1}};
  for (const Case& c : cases) {
    // Exactly the source's bytes, so a read past them is caught.
    const std::vector<std::uint8_t> bytes = Bgra(c.width, c.height, 10, 20, 30);
    const LookImage image = LookImageFromBgra8(bytes.data(), c.width, c.height, 0, c.maxWidth);
    EXPECT_EQ(image.width, c.outWidth) << c.width << "x" << c.height;
    EXPECT_EQ(image.height, c.outHeight) << c.width << "x" << c.height;
    ASSERT_TRUE(image.IsValid());
    // Byte 2 is red: a uniform frame keeps its colour through any box.
    EXPECT_GT(image.pixels[0], image.pixels[1]);
    EXPECT_GT(image.pixels[1], image.pixels[2]);
    EXPECT_FLOAT_EQ(image.pixels.back(), image.pixels[2]);
  }
}

TEST(LookBalance, FrameConversionChecksItsInput) {
  const std::vector<std::uint8_t> bytes = Bgra(4, 4, 255, 255, 255);
  EXPECT_FALSE(LookImageFromBgra8(nullptr, 4, 4, 0, 256).IsValid());
  EXPECT_FALSE(LookImageFromBgra8(bytes.data(), 0, 4, 0, 256).IsValid());
  EXPECT_FALSE(LookImageFromBgra8(bytes.data(), 4, -1, 0, 256).IsValid());
  EXPECT_FALSE(LookImageFromBgra8(bytes.data(), 4, 4, 15, 256).IsValid());  // a stride shorter than a row
  // A padded stride reads only the pixels of each row.
  std::vector<std::uint8_t> padded(2 * 12, 0);
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < 8; ++i) padded[static_cast<std::size_t>(row) * 12 + i] = 255;
  }
  const LookImage image = LookImageFromBgra8(padded.data(), 2, 2, 12, 256);
  ASSERT_EQ(image.width, 2u);
  for (float v : image.pixels) EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST(LookBalance, RefusalsAndRenderCounts) {
  const LookBalanceTargets targets;
  const LookBalanceResult none = SolveLookBalance(LookImage{}, targets);
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.renders, 0);
  EXPECT_EQ(none.message, "The frame has no picture to balance.");

  struct Case {
    std::uint8_t grey;
    bool ok;
    const char* message;
  };
  const char* dark =
      "The frame at the playhead is too dark to balance. Move the playhead to a lit frame and try again.";
  const char* bright =
      "The frame at the playhead is too bright to balance. Move the playhead to a frame with detail and try again.";
  const Case cases[] = {{0, false, dark}, {10, false, dark},    {11, true, ""},
                        {244, true, ""},  {245, false, bright}, {255, false, bright}};
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bytes = Bgra(32, 16, c.grey, c.grey, c.grey);
    const LookBalanceResult result = SolveLookBalance(LookImageFromBgra8(bytes.data(), 32, 16, 0, 256), targets);
    EXPECT_EQ(result.ok, c.ok) << int(c.grey);
    EXPECT_EQ(result.message, c.message) << int(c.grey);
    EXPECT_EQ(result.renders, c.ok ? 12 : 1) << int(c.grey);
  }
}

TEST(LookBalance, PixelsThatAreNotNumbersCountAsBlack) {
  LookImage image = CastScene(0.1f);
  for (std::size_t i = 0; i < image.pixels.size(); i += 7) image.pixels[i] = NAN;
  const LookBalanceResult result = SolveLookBalance(image, {});
  EXPECT_TRUE(result.ok) << result.message;
  EXPECT_TRUE(std::isfinite(result.temperature) && std::isfinite(result.exposure));
}

TEST(LookBalance, GreyCardStaysNeutral) {
  const std::vector<std::uint8_t> bytes = Bgra(32, 32, 118, 118, 118);
  const LookBalanceResult result = SolveLookBalance(LookImageFromBgra8(bytes.data(), 32, 32, 0, 256), {});
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.before[0], 0.0f);
  EXPECT_EQ(result.before[1], 0.0f);
  EXPECT_EQ(result.temperature, 0.0f);
  EXPECT_EQ(result.tint, 0.0f);
}

TEST(LookBalance, ACastIsPulledBackAndTheLimitsHold) {
  for (float warm : {0.3f, -0.3f}) {
    const LookBalanceResult result = SolveLookBalance(CastScene(warm), {});
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.renders, 12);
    EXPECT_LT(std::fabs(result.after[0]), std::fabs(result.before[0]) * 0.5f) << warm;
    EXPECT_EQ(result.temperature<0.0f, warm> 0.0f) << warm;
    EXPECT_LE(std::fabs(result.exposure), 3.0f);
    EXPECT_GE(result.contrast, -20.0f);
    EXPECT_LE(result.contrast, 60.0f);
    // Values come back on their grids.
    EXPECT_FLOAT_EQ(result.temperature, std::round(result.temperature * 10.0f) / 10.0f);
    EXPECT_FLOAT_EQ(result.exposure, std::round(result.exposure * 100.0f) / 100.0f);
    // Absolute: the same frame solves to the same values.
    const LookBalanceResult again = SolveLookBalance(CastScene(warm), {});
    EXPECT_EQ(again.temperature, result.temperature);
    EXPECT_EQ(again.contrast, result.contrast);
  }
}

TEST(LookBalance, WithoutNeutralPixelsTheColourErrorsUsePlainMeans) {
  // Three quarters pure red, one quarter pure blue: nothing is near neutral.
  std::vector<std::uint8_t> bytes = Bgra(8, 8, 0, 0, 255);
  for (std::size_t i = 0; i < bytes.size() / 4; i += 4) {
    bytes[i] = 255;
    bytes[i + 2] = 0;
  }
  const LookBalanceResult result = SolveLookBalance(LookImageFromBgra8(bytes.data(), 8, 8, 0, 256), {});
  EXPECT_NEAR(result.before[0], 0.5f, 1e-5f);   // mean R 0.75 - mean B 0.25
  EXPECT_NEAR(result.before[1], -0.5f, 1e-5f);  // mean G 0 - (R + B) / 2
}

TEST(LookBalance, PayloadCarriesTheFourValues) {
  LookBalanceResult result;
  result.temperature = -12.5f;
  result.tint = 3.0f;
  result.exposure = 0.25f;
  result.contrast = 14.0f;
  const LookPayload payload = LookBalancePayload(result);
  LookPayload expected = LookPayload::Defaults();
  expected.slots[LK_TEMPERATURE] = -12.5f;
  expected.slots[LK_TINT] = 3.0f;
  expected.slots[LK_EXPOSURE] = 0.25f;
  expected.slots[LK_CONTRAST] = 14.0f;
  EXPECT_EQ(payload, expected);
}

}  // namespace
}  // namespace zk::look
