#include "gfx/raster/titles/TitleRasterizer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TitleTestRig.h"
#include "gfx/raster/titles/TitleSceneGpu.h"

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

// Golden hashes of the exact bytes: the scene path is deterministic, and the pinned test
// fonts make every machine shape and fall back alike.
struct ScriptCase {
  const char* name;
  std::wstring text;
  std::uint64_t golden;
};

// Each script draws ink inside the box, centred around the middle of the frame.
TEST_F(TitleRasterizerTest, LatinArabicCjkAndEmojiLinesDrawInk) {
  DeviceRig rig;
  TitleRasterizer rasterizer;
  rasterizer.Configure(rig.device);
  const ScriptCase cases[] = {
      {"latin", L"Title", 0x03ce9dfd4aee63c5ull},
      {"arabic", L"\u0645\u0631\u062D\u0628\u0627", 0xe79f8200d5fc279dull},
      {"cjk", L"\u4F60\u597D\u4E16\u754C", 0x861f5f6aba58638dull},
      {"emoji fallback", L"\U0001F600\U0001F680", 0x510041c26f7cd165ull},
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
    EXPECT_EQ(HashOf(bytes), c.golden) << c.name << std::hex << " " << HashOf(bytes);
  }
}

// Every treatment at once: plates, outline, shadow and moving, tinted units.
TitleRenderRequest Dressed() {
  TitleRenderRequest r;
  r.width = 240;
  r.height = 120;
  r.text = L"Dressed \u0645\u0631\u062D\u0628\u0627\nsecond line";
  r.fontSize = 28.0f;
  r.strokeEnabled = true;
  r.strokeWidth = 2.0f;
  r.shadowEnabled = true;
  r.shadowOpacity = 70.0f;
  r.shadowBlur = 5.0f;
  r.shadowOffsetY = 4.0f;
  r.backgroundEnabled = true;
  r.backgroundColor = {0.1f, 0.2f, 0.6f, 0.9f};
  r.backgroundRadius = 8.0f;
  r.backgroundFit = kTitleBackgroundLines;
  r.units.push_back({0, 7, 0, -6, 1.2f, 1.2f, 10, 0, 0, 1, 0, {}});
  r.units.push_back({8, 13, 3, 0, 1, 1, 0, 12, 0, 0.6f, 1, {1, 0, 0, 1}});
  r.units.push_back({14, 25, 0, 0, 1, 1, 0, 0, 0, 1, 0, {}});
  return r;
}

TEST_F(TitleRasterizerTest, OneThreadAndFifteenGiveTheSameBytes) {
  DeviceRig one(1);
  DeviceRig fifteen(15);
  TitleRasterizer a;
  TitleRasterizer b;
  a.Configure(one.device);
  b.Configure(fifteen.device);
  for (const TitleRenderRequest& request : {Dressed(), Small(L"Plain")}) {
    const std::optional<TitleSurface> sa = a.Rasterize(request);
    const std::optional<TitleSurface> sb = b.Rasterize(request);
    ASSERT_TRUE(sa && sb) << a.LastError() << b.LastError();
    const std::vector<std::uint8_t> ba = ReadSurface(*one.device, *sa);
    EXPECT_FALSE(InkOf(ba, sa->width, sa->height).Empty());
    EXPECT_EQ(ba, ReadSurface(*fifteen.device, *sb));
  }
}

// The reference path fills the same outlines with the immediate drawing engine; the two
// agree within anti-aliasing differences (the scene path shapes small-text coverage).
TEST_F(TitleRasterizerTest, TheSceneAndReferencePathsAgree) {
  DeviceRig rig;
  TitleRasterizer rasterizer;
  rasterizer.Configure(rig.device);
  for (const TitleRenderRequest& request : {Small(L"Agree \u0645\u0631\u062D\u0628\u0627"), Dressed()}) {
    const std::optional<TitleSurface> scene = rasterizer.Rasterize(request);
    ASSERT_TRUE(scene) << rasterizer.LastError();
    const std::vector<std::uint8_t> a = ReadSurface(*rig.device, *scene);
    ::setenv("MT_TITLE_REFERENCE", "1", 1);
    const std::optional<TitleSurface> reference = rasterizer.Rasterize(request);
    ::unsetenv("MT_TITLE_REFERENCE");
    ASSERT_TRUE(reference) << rasterizer.LastError();
    const std::vector<std::uint8_t> b = ReadSurface(*rig.device, *reference);
    ASSERT_EQ(a.size(), b.size());
    double total = 0.0;
    std::size_t far = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const int d = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
      total += d;
      if (d > 96) ++far;
    }
    // Mean difference under 5 levels of 255, and at most 1 % of the bytes far apart.
    EXPECT_LT(total / static_cast<double>(a.size()), 5.0);
    EXPECT_LT(far, a.size() / 100);
  }
}

TEST_F(TitleRasterizerTest, TheReferenceSwitchReadsTheFirstCharacter) {
  const std::pair<const char*, bool> cases[] = {{"1", true}, {"10", true}, {"0", false}, {"", false}, {"yes", false}};
  for (const auto& [value, expected] : cases) {
    ::setenv("MT_TITLE_REFERENCE", value, 1);
    EXPECT_EQ(TitleReferencePathSelected(), expected) << value;
  }
  ::unsetenv("MT_TITLE_REFERENCE");
  EXPECT_FALSE(TitleReferencePathSelected());
}

TEST_F(TitleRasterizerTest, ShadowOpacityAndBlurAreLimited) {
  DeviceRig rig;
  TitleRasterizer rasterizer;
  rasterizer.Configure(rig.device);
  const auto render = [&](float opacity, float blur) {
    TitleRenderRequest r = Small(L"Shadow");
    r.shadowEnabled = true;
    r.shadowOpacity = opacity;
    r.shadowBlur = blur;
    r.shadowOffsetY = 3;
    const std::optional<TitleSurface> s = rasterizer.Rasterize(r);
    EXPECT_TRUE(s) << rasterizer.LastError();
    return s ? ReadSurface(*rig.device, *s) : std::vector<std::uint8_t>{};
  };
  EXPECT_EQ(render(150, 4), render(100, 4));
  EXPECT_EQ(render(100, 40), render(100, 24));
  EXPECT_NE(render(100, 4), render(50, 4));
}

TEST_F(TitleRasterizerTest, FaintAndBlankUnitsAreSkippedWithoutFailing) {
  DeviceRig rig;
  TitleRasterizer rasterizer;
  rasterizer.Configure(rig.device);
  for (const bool reference : {false, true}) {
    if (reference) ::setenv("MT_TITLE_REFERENCE", "1", 1);
    TitleRenderRequest r = Small(L"ab   cd");
    r.units = {{0, 2, 0, 0, 1, 1, 0, 0, 0, 0.0005f, 0, {}},
               {2, 5, 0, 0, 1, 1, 0, 0, 0, 1, 0, {}},
               {5, 99, 0, 0, 1, 1, 0, 0, 0, 1, 0, {}}};
    const std::optional<TitleSurface> s = rasterizer.Rasterize(r);
    ASSERT_TRUE(s) << rasterizer.LastError();
    EXPECT_TRUE(InkOf(ReadSurface(*rig.device, *s), s->width, s->height).Empty()) << reference;
    ::unsetenv("MT_TITLE_REFERENCE");
  }
}

TEST_F(TitleRasterizerTest, EmptyTextDrawsNothingOrOnlyTheBoxPlate) {
  DeviceRig rig;
  TitleRasterizer rasterizer;
  rasterizer.Configure(rig.device);
  for (const bool reference : {false, true}) {
    if (reference) ::setenv("MT_TITLE_REFERENCE", "1", 1);
    TitleRenderRequest r = Small(L"");
    r.boxX = 20;
    r.boxY = 10;
    r.boxWidth = 100;
    r.boxHeight = 30;
    std::optional<TitleSurface> s = rasterizer.Rasterize(r);
    ASSERT_TRUE(s) << rasterizer.LastError();
    EXPECT_TRUE(InkOf(ReadSurface(*rig.device, *s), s->width, s->height).Empty()) << reference;
    // A text or lines fit without lines falls back to the box.
    for (const int fit : {kTitleBackgroundBox, kTitleBackgroundText, kTitleBackgroundLines}) {
      r.backgroundEnabled = true;
      r.backgroundColor = {1, 0, 0, 1};
      r.backgroundFit = fit;
      s = rasterizer.Rasterize(r);
      ASSERT_TRUE(s) << rasterizer.LastError();
      const std::vector<std::uint8_t> bytes = ReadSurface(*rig.device, *s);
      const test::AlphaBox ink = InkOf(bytes, s->width, s->height);
      EXPECT_EQ(ink.left, 20) << reference << fit;
      EXPECT_EQ(ink.top, 10) << reference << fit;
      EXPECT_EQ(ink.right, 120) << reference << fit;
      EXPECT_EQ(ink.bottom, 40) << reference << fit;
      const std::size_t inside = (25u * 160u + 50u) * 4u;
      EXPECT_EQ(bytes[inside + 2], 255) << reference << fit;  // red, opaque
      EXPECT_EQ(bytes[inside + 3], 255) << reference << fit;
    }
    ::unsetenv("MT_TITLE_REFERENCE");
  }
}

TEST_F(TitleRasterizerTest, TexturesAreReusedBySizeOnceReleased) {
  for (const bool reference : {false, true}) {
    if (reference) ::setenv("MT_TITLE_REFERENCE", "1", 1);
    DeviceRig rig;
    TitleRasterizer rasterizer;
    rasterizer.Configure(rig.device);
    std::optional<TitleSurface> first = rasterizer.Rasterize(Small(L"One"));
    ASSERT_TRUE(first);
    {  // let its write finish
      std::vector<std::uint8_t> sink;
      rig.device->ReadBgra8(first->texture, first->width, first->height, &sink);
    }
    first.reset();
    std::optional<TitleSurface> second = rasterizer.Rasterize(Small(L"Two"));
    ASSERT_TRUE(second);
    EXPECT_EQ(rasterizer.Diagnostics().hits, 1u) << reference;
    // While the second is held, a third of the same size needs a new texture.
    std::optional<TitleSurface> third = rasterizer.Rasterize(Small(L"Three"));
    ASSERT_TRUE(third);
    EXPECT_NE(third->texture, second->texture);
    EXPECT_EQ(rasterizer.Diagnostics().hits, 1u) << reference;
    EXPECT_EQ(rasterizer.Diagnostics().misses, 2u) << reference;
    std::vector<std::uint8_t> sink;
    rig.device->ReadBgra8(second->texture, second->width, second->height, &sink);
    rig.device->ReadBgra8(third->texture, third->width, third->height, &sink);
    ::unsetenv("MT_TITLE_REFERENCE");
  }
}

// A surface of the old device released after the rasterizer moved to another device must
// never come back from the new device's pool.
TEST_F(TitleRasterizerTest, ReconfiguringGivesNewEmptyPools) {
  for (const bool reference : {false, true}) {
    if (reference) ::setenv("MT_TITLE_REFERENCE", "1", 1);
    DeviceRig first;
    DeviceRig second;
    TitleRasterizer rasterizer;
    rasterizer.Configure(first.device);
    std::optional<TitleSurface> old = rasterizer.Rasterize(Small(L"Old"));
    ASSERT_TRUE(old);
    std::vector<std::uint8_t> sink;
    first.device->ReadBgra8(old->texture, old->width, old->height, &sink);
    rasterizer.Configure(second.device);
    old.reset();  // returns toward the old pool, which is gone
    const std::optional<TitleSurface> fresh = rasterizer.Rasterize(Small(L"New"));
    ASSERT_TRUE(fresh);
    second.device->ReadBgra8(fresh->texture, fresh->width, fresh->height, &sink);
    EXPECT_EQ(rasterizer.Diagnostics().hits, 0u) << reference;
    EXPECT_EQ(rasterizer.Diagnostics().held, 0u) << reference;
    ::unsetenv("MT_TITLE_REFERENCE");
  }
}

TEST(TitleTexturePool, TexturesOverSixtyFourMebibytesAreNeverPooled) {
  auto pool = std::make_shared<TitleTexturePool>();
  zk::ui::TextureDescriptor small;
  small.width = 1;
  small.height = 1;
  pool->Return(zk::ui::Texture::Create(small), 4100, 4100);
  EXPECT_EQ(pool->Counters().held, 0u);
  EXPECT_EQ(pool->Counters().evictions, 1u);
  // 4096 × 4096 is exactly 64 MiB: kept; a second one pushes the first out.
  pool->Return(zk::ui::Texture::Create(small), 4096, 4096);
  EXPECT_EQ(pool->Counters().held, 1u);
  pool->Return(zk::ui::Texture::Create(small), 4096, 4096);
  EXPECT_EQ(pool->Counters().held, 1u);
  EXPECT_EQ(pool->Counters().evictions, 2u);
  EXPECT_EQ(pool->Counters().bytes, 4096ull * 4096ull * 4ull);
  EXPECT_NE(pool->Take(4096, 4096), nullptr);
  EXPECT_EQ(pool->Take(4096, 4096), nullptr);
  EXPECT_EQ(pool->Counters().hits, 1u);
  EXPECT_EQ(pool->Counters().misses, 1u);
}

}  // namespace
}  // namespace mt::gfx
