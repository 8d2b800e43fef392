#include "gfx/raster/titles/TextPlates.h"

#include <gtest/gtest.h>

#include "TitleTestRig.h"

namespace mt::gfx {
namespace {

using test::DeviceRig;

class TextPlatesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::UseTestFonts(); }
  void SetUp() override {
    ::unsetenv("MT_TITLE_REFERENCE");
    rasterizer.Configure(rig.device);
  }
  void TearDown() override {
    SetGraphicTextBoundsEnabledForTesting(true);
    SetGraphicUnitPlatesEnabledForTesting(true);
  }
  DeviceRig rig;
  TitleRasterizer rasterizer;
};

TitleRenderRequest Request(std::wstring text, int width = 320, int height = 120) {
  TitleRenderRequest r;
  r.width = width;
  r.height = height;
  r.text = std::move(text);
  r.fontSize = 24.0f;
  r.boxWidth = static_cast<float>(width);
  r.boxHeight = static_cast<float>(height);
  return r;
}

TitleUnitDraw Unit(std::uint32_t begin, std::uint32_t end) {
  TitleUnitDraw u;
  u.begin = begin;
  u.end = end;
  return u;
}

TEST(TextPlateMotion, SmallChangesDoNotCountAsMotion) {
  const struct {
    const char* name;
    void (*change)(TitleUnitDraw&);
    bool moving;
  } cases[] = {
      {"rest", [](TitleUnitDraw&) {}, false},
      {"opacity 0.996", [](TitleUnitDraw& u) { u.opacity = 0.996f; }, false},
      {"opacity 0.99", [](TitleUnitDraw& u) { u.opacity = 0.99f; }, true},
      {"offset 0.04", [](TitleUnitDraw& u) { u.offsetX = 0.04f; }, false},
      {"offset 0.06", [](TitleUnitDraw& u) { u.offsetY = -0.06f; }, true},
      {"scale 1.001", [](TitleUnitDraw& u) { u.scaleX = 1.001f; }, false},
      {"scale 1.01", [](TitleUnitDraw& u) { u.scaleY = 1.01f; }, true},
      {"rotation 0.1", [](TitleUnitDraw& u) { u.rotation = 0.1f; }, true},
      {"skew 0.1", [](TitleUnitDraw& u) { u.skewY = 0.1f; }, true},
  };
  for (const auto& c : cases) {
    TitleUnitDraw u;
    c.change(u);
    EXPECT_EQ(UnitMotionActive(u), c.moving) << c.name;
  }
}

TEST(TextPlateKeys, OnlyWhatChangesThePixelsIsInTheKey) {
  TitleRenderRequest base = Request(L"Key");
  base.units = {Unit(0, 3)};
  const TextSpriteKey key = MakeTextSpriteKey(base, 7);
  TitleRenderRequest moved = base;
  moved.units[0].offsetX = 40;
  moved.units[0].scaleX = 2;
  moved.units[0].rotation = 30;
  moved.units[0].opacity = 0.2f;
  EXPECT_EQ(MakeTextSpriteKey(moved, 7), key);
  TitleRenderRequest skewed = base;
  skewed.units[0].skewX = 10;
  EXPECT_FALSE(MakeTextSpriteKey(skewed, 7) == key);
  TitleRenderRequest tinted = base;
  tinted.units[0].tintWeight = 0.5f;
  EXPECT_FALSE(MakeTextSpriteKey(tinted, 7) == key);
  EXPECT_FALSE(MakeTextSpriteKey(base, 8) == key);  // a font was added or removed
}

CachedText Entry(int id, std::int64_t bytes) {
  CachedText e;
  e.key.text = std::to_wstring(id);
  e.texture = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1000 + id));
  e.bytes = bytes;
  return e;
}

TEST(TextPlateCacheBounds, SixtyFourEntriesAndFortyEightMebibytes) {
  TextPlateCache cache;
  for (int i = 0; i < 64; ++i) cache.Keep(Entry(i, 1000));
  EXPECT_EQ(cache.Size(), 64u);
  cache.Keep(Entry(64, 1000));
  EXPECT_EQ(cache.Size(), 64u);
  EXPECT_EQ(cache.Find(Entry(0, 0).key), nullptr);  // the oldest went
  EXPECT_NE(cache.Find(Entry(1, 0).key), nullptr);
  cache.Keep(Entry(100, kTextPlateCacheBytes + 1));  // too large to keep
  EXPECT_EQ(cache.Find(Entry(100, 0).key), nullptr);
  CachedText untextured = Entry(101, 10);
  untextured.texture = nullptr;
  cache.Keep(untextured);
  EXPECT_EQ(cache.Find(untextured.key), nullptr);
  // Bytes: a plate of 40 MiB pushes out what would pass 48 MiB.
  cache.Clear();
  cache.Keep(Entry(1, 10 << 20));
  cache.Keep(Entry(2, 10 << 20));
  cache.Keep(Entry(3, 40 << 20));
  EXPECT_EQ(cache.Size(), 1u);
  EXPECT_EQ(cache.Bytes(), 40 << 20);
}

TEST_F(TextPlatesTest, PixelBoundsCropToTheTextOrFallBack) {
  TitleRenderRequest hi = Request(L"Hi", 64, 64);
  EXPECT_EQ(TextPixelBounds(rasterizer, hi, 64, 64), (TextPixelRect{0, 0, 1, 1}));  // no units
  SetGraphicTextBoundsEnabledForTesting(false);
  EXPECT_FALSE(TextPixelBounds(rasterizer, hi, 64, 64));
  SetGraphicTextBoundsEnabledForTesting(true);

  TitleRenderRequest wide = Request(L"Hi", 2000, 600);
  wide.units = {Unit(0, 2)};
  const std::optional<TextPixelRect> plain = TextPixelBounds(rasterizer, wide, 2000, 600);
  ASSERT_TRUE(plain);
  EXPECT_GT(plain->x, 800);
  EXPECT_LT(plain->x + plain->width, 1200);
  wide.shadowEnabled = true;
  wide.shadowOffsetX = 30;
  wide.shadowBlur = 10;
  const std::optional<TextPixelRect> shadowed = TextPixelBounds(rasterizer, wide, 2000, 600);
  ASSERT_TRUE(shadowed);
  EXPECT_EQ(shadowed->x, plain->x - 60);  // |offset| + 3 × blur on each side
  EXPECT_EQ(shadowed->width, plain->width + 120);
  wide.units[0].scaleX = wide.units[0].scaleY = 3.0f;
  const std::optional<TextPixelRect> grown = TextPixelBounds(rasterizer, wide, 2000, 600);
  ASSERT_TRUE(grown);
  EXPECT_GT(grown->width, shadowed->width * 2);
  // Units far outside the output clamp to it; nothing left gives the least rectangle.
  wide.units[0].offsetX = 1e9f;
  EXPECT_EQ(TextPixelBounds(rasterizer, wide, 2000, 600), (TextPixelRect{0, 0, 1, 1}));
}

TEST_F(TextPlatesTest, MovingUnitsBecomeOnePlateEach) {
  TitleRenderRequest r = Request(L"one two three four five");
  r.units = {Unit(0, 3), Unit(4, 7), Unit(8, 13), Unit(14, 18), Unit(19, 23)};
  r.units[2].offsetY = -12;
  TextPlateCache cache;
  std::vector<TextPlateLayer> layers;
  std::string error;
  ASSERT_TRUE(DrawTextPlates(rasterizer, cache, r, 0, 0.8f, layers, error)) << error;
  ASSERT_EQ(layers.size(), 5u);
  for (const TextPlateLayer& layer : layers) {
    EXPECT_EQ(layer.unitMode, 1);
    EXPECT_NE(layer.texture, nullptr);
    EXPECT_FLOAT_EQ(layer.opacity, 0.8f);
    EXPECT_LT(layer.width, 320);  // cropped to the unit
  }
  EXPECT_EQ(cache.Size(), 5u);
  // The moving unit's plate sits where the resting one would, moved by its offset.
  r.units[2].offsetY = -40;
  std::vector<TextPlateLayer> again;
  ASSERT_TRUE(DrawTextPlates(rasterizer, cache, r, 0, 0.8f, again, error)) << error;
  EXPECT_EQ(cache.Size(), 5u);  // offsets are not in the key: every plate reused
  EXPECT_EQ(again[2].texture, layers[2].texture);
  EXPECT_FLOAT_EQ(again[2].position[1], layers[2].position[1] - 28.0f);

  // Final renders draw afresh and leave the cache alone.
  TextPlateCache untouched;
  ASSERT_TRUE(DrawTextPlates(rasterizer, untouched, r, 1, 1.0f, again, error)) << error;
  EXPECT_EQ(untouched.Size(), 0u);
}

TEST_F(TextPlatesTest, OneMovingUnitOrNoMotionIsOnePlate) {
  TextPlateCache cache;
  std::vector<TextPlateLayer> layers;
  std::string error;
  TitleRenderRequest single = Request(L"alone");
  single.units = {Unit(0, 5)};
  single.units[0].offsetX = 20;
  ASSERT_TRUE(DrawTextPlates(rasterizer, cache, single, 0, 1.0f, layers, error)) << error;
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers[0].unitMode, 0);

  TitleRenderRequest still = Request(L"two still");
  still.units = {Unit(0, 3), Unit(4, 9)};
  ASSERT_TRUE(DrawTextPlates(rasterizer, cache, still, 0, 1.0f, layers, error)) << error;
  ASSERT_EQ(layers.size(), 1u);

  SetGraphicUnitPlatesEnabledForTesting(false);
  still.units[0].rotation = 20;
  ASSERT_TRUE(DrawTextPlates(rasterizer, cache, still, 0, 1.0f, layers, error)) << error;
  EXPECT_EQ(layers.size(), 1u);
  EXPECT_EQ(cache.Size(), 0u);
}

TEST_F(TextPlatesTest, AFailingPlateFailsTheWholeNode) {
  TitleRasterizer unconfigured;
  TextPlateCache cache;
  std::vector<TextPlateLayer> layers;
  std::string error;
  TitleRenderRequest r = Request(L"a b");
  r.units = {Unit(0, 1), Unit(2, 3)};
  r.units[1].offsetX = 5;
  EXPECT_FALSE(DrawTextPlates(unconfigured, cache, r, 0, 1.0f, layers, error));
  EXPECT_EQ(error, "The title raster request is empty or invalid.");
  EXPECT_TRUE(layers.empty());
}

project::GraphicNode TextNode(double size) {
  project::GraphicNode node;
  node.kind = project::GraphicNodeKind::Text;
  node.text.text = L"Node text";
  node.text.size = zk::ConstantCurve(size);
  node.fill.kind = project::GraphicPaintKind::Solid;
  return node;
}

TEST_F(TextPlatesTest, NodeRequestsScaleWithTheCanvas) {
  project::GraphicDefinition definition;
  project::GraphicFontAsset asset;
  asset.family = L"Urbanist";
  const project::GraphicCanvasPlacement half{0.5, 0.5, 0.0, 0.0};
  const project::GraphicAffine at{1, 0, 0, 1, 960, 540};
  const struct {
    double size;
    float expected;
  } sizes[] = {{96, 48}, {1, 1}, {0.5, 1}};
  for (const auto& c : sizes) {
    const TitleRenderRequest r = TextRequest(definition, TextNode(c.size), asset, false, 0, at, half, 960, 540);
    EXPECT_FLOAT_EQ(r.fontSize, c.expected) << c.size;
  }
  const TitleRenderRequest r = TextRequest(definition, TextNode(96), asset, true, 0, at, half, 960, 540);
  EXPECT_EQ(r.fontMediaId, kShippedGraphicFontMediaId);
  EXPECT_FALSE(r.wordWrap);  // no box width
  EXPECT_FLOAT_EQ(r.boxWidth, 960.0f);
  EXPECT_FLOAT_EQ(r.boxX, 480.0f - 480.0f);
  ASSERT_EQ(r.units.size(), 1u);
  EXPECT_EQ(r.units[0].end, 9u);
  EXPECT_FLOAT_EQ(r.units[0].scaleX, 1.0f);
  EXPECT_EQ(r.fill, (zk::Color{1, 1, 1, 1}));
}

TEST_F(TextPlatesTest, TheOutputTransformFormGivesTheSameRequest) {
  project::GraphicDefinition definition;
  project::GraphicFontAsset asset;
  asset.family = L"Urbanist";
  project::GraphicNode node = TextNode(80);
  node.text.boxWidth = zk::ConstantCurve(600);
  const project::GraphicAffine world{0.9, 0.3, -0.2, 1.1, 700, 400};
  const project::GraphicCanvasPlacement placement{0.5, 0.5, 30, 20};
  const TitleRenderRequest separate = TextRequest(definition, node, asset, false, 0, world, placement, 990, 560);
  const project::GraphicAffine toOutput{0.5 * world.a, 0.5 * world.b,       0.5 * world.c,
                                        0.5 * world.d, 0.5 * world.tx + 30, 0.5 * world.ty + 20};
  const TitleRenderRequest combined =
      TextRequestInOutput(definition, node, asset, false, 0, toOutput, 0.5, 0.5, 990, 560);
  EXPECT_FLOAT_EQ(combined.fontSize, separate.fontSize);
  EXPECT_NEAR(combined.boxX, separate.boxX, 1e-3);
  EXPECT_NEAR(combined.boxY, separate.boxY, 1e-3);
  ASSERT_EQ(combined.units.size(), 1u);
  EXPECT_NEAR(combined.units[0].rotation, separate.units[0].rotation, 1e-4);
  EXPECT_NEAR(combined.units[0].skewX, separate.units[0].skewX, 1e-4);
  EXPECT_NEAR(combined.units[0].scaleY, separate.units[0].scaleY, 1e-5);
}

TEST_F(TextPlatesTest, TheFirstShadowFilterBecomesTheRequestsShadow) {
  project::GraphicDefinition definition;
  project::GraphicFontAsset asset;
  asset.family = L"Urbanist";
  project::GraphicNode node = TextNode(40);
  project::GraphicFilter blur;
  blur.kind = project::GraphicFilterKind::Blur;
  blur.enabled = true;
  project::GraphicFilter shadow;
  shadow.kind = project::GraphicFilterKind::DropShadow;
  shadow.enabled = true;
  shadow.offsetX = zk::ConstantCurve(4);
  shadow.offsetY = zk::ConstantCurve(6);
  shadow.radius = zk::ConstantCurve(3);
  shadow.amount = zk::ConstantCurve(250);
  project::GraphicFilter glow = shadow;
  glow.kind = project::GraphicFilterKind::Glow;
  node.filters = {blur, glow, shadow};
  const project::GraphicCanvasPlacement unit{1, 1, 0, 0};
  const TitleRenderRequest r =
      TextRequest(definition, node, asset, false, 0, project::GraphicAffine{}, unit, 1920, 1080);
  EXPECT_TRUE(r.shadowEnabled);
  EXPECT_FLOAT_EQ(r.shadowOffsetX, 0.0f);  // a glow has no offset
  EXPECT_FLOAT_EQ(r.shadowBlur, 3.0f);
  EXPECT_FLOAT_EQ(r.shadowOpacity, 100.0f);
}

TEST_F(TextPlatesTest, PointTextPutsTheFirstBaselineOnTheOrigin) {
  project::GraphicDefinition definition;
  project::GraphicFontAsset asset;
  asset.family = L"Urbanist";
  project::GraphicNode node = TextNode(40);
  node.text.pointText = true;
  node.text.boxWidth = zk::ConstantCurve(400);
  const project::GraphicCanvasPlacement unit{1, 1, 0, 0};
  const project::GraphicAffine at{1, 0, 0, 1, 500, 300};
  TitleRenderRequest r = TextRequest(definition, node, asset, false, 0, at, unit, 1000, 600);
  EXPECT_FLOAT_EQ(r.boxX, 300.0f);
  EXPECT_FLOAT_EQ(r.boxY, 300.0f);
  std::string error;
  ASSERT_TRUE(PlacePointTextBaseline(rasterizer, r, error)) << error;
  const std::optional<TitleLayoutMetrics> m = rasterizer.Measure(r, {});
  ASSERT_TRUE(m && !m->lines.empty());
  EXPECT_NEAR(m->lines[0].baseline, 300.0f, 0.01f);

  TitleRenderRequest empty = r;
  empty.text.clear();
  EXPECT_FALSE(PlacePointTextBaseline(rasterizer, empty, error));
  EXPECT_EQ(error, "The Graphic point text baseline could not be measured.");
}

}  // namespace
}  // namespace mt::gfx
