#include "gfx/raster/TitleRasterizer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TitleTestRig.h"
#include "gfx/raster/TitleSceneGpu.h"

namespace mt::gfx {
namespace {

using test::DeviceRig;
using test::InkOf;
using test::ReadSurface;

class TitleRasterizerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::UseTestFonts(); }
  void SetUp() override { ::unsetenv("MT_TITLE_REFERENCE"); }
  void TearDown() override { ::unsetenv("MT_TITLE_REFERENCE"); }
};

TitleRenderRequest Small(std::wstring text, int width = 160, int height = 64) {
  TitleRenderRequest r;
  r.width = width;
  r.height = height;
  r.text = std::move(text);
  r.fontSize = 24.0f;
  r.boxWidth = static_cast<float>(width);
  r.boxHeight = static_cast<float>(height);
  return r;
}

std::uint64_t HashOf(const std::vector<std::uint8_t>& bytes) {
  return zk::Fnv1a64(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

TEST_F(TitleRasterizerTest, AnUnconfiguredRasterizerRefusesEveryRequest) {
  TitleRasterizer rasterizer;
  EXPECT_FALSE(rasterizer.Rasterize(Small(L"Hi")));
  EXPECT_EQ(rasterizer.LastError(), "The title raster request is empty or invalid.");
}

TEST_F(TitleRasterizerTest, AnEmptyOutputSizeIsRefused) {
  DeviceRig rig;
  TitleRasterizer rasterizer;
  rasterizer.Configure(rig.device);
  for (const auto& [w, h] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{-3, 10}}) {
    EXPECT_FALSE(rasterizer.Rasterize(Small(L"Hi", w, h))) << w << "x" << h;
    EXPECT_EQ(rasterizer.LastError(), "The title raster request is empty or invalid.");
  }
}

struct ScriptCase {
  const char* name;
  std::wstring text;
};

// Each script draws ink inside the box, centred around the middle of the frame.
TEST_F(TitleRasterizerTest, LatinArabicCjkAndEmojiLinesDrawInk) {
  DeviceRig rig;
  TitleRasterizer rasterizer;
  rasterizer.Configure(rig.device);
  const ScriptCase cases[] = {
      {"latin", L"Title"},
      {"arabic", L"\u0645\u0631\u062D\u0628\u0627"},
      {"cjk", L"\u4F60\u597D\u4E16\u754C"},
      {"emoji fallback", L"\U0001F600\U0001F680"},
  };
  for (const ScriptCase& c : cases) {
    const TitleRenderRequest request = Small(c.text);
    const std::optional<TitleSurface> surface = rasterizer.Rasterize(request);
    ASSERT_TRUE(surface) << c.name << ": " << rasterizer.LastError();
    const std::vector<std::uint8_t> bytes = ReadSurface(*rig.device, *surface);
    ASSERT_EQ(bytes.size(), 160u * 64u * 4u) << c.name;
    const test::AlphaBox ink = InkOf(bytes, 160, 64);
    ASSERT_FALSE(ink.Empty()) << c.name;
    EXPECT_GT(ink.sum, 255u * 20u) << c.name;
    const int centreX = (ink.left + ink.right) / 2;
    EXPECT_NEAR(centreX, 80, 8) << c.name;
    EXPECT_GT(ink.top, 8) << c.name;
    EXPECT_LT(ink.bottom, 56) << c.name;
    std::printf("%s %016llx\n", c.name, static_cast<unsigned long long>(HashOf(bytes)));
  }
}

}  // namespace
}  // namespace mt::gfx
