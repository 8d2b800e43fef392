#include "gfx/raster/titles/TitleTextPlateProvider.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TitleTestRig.h"
#include "gfx/raster/GraphicRasterizer.h"
#include "project/graphics/GraphicInstance.h"
#include "support/GraphicFixtures.h"

namespace mt::gfx {
namespace {

using project::GraphicNode;
using project::GraphicNodeKind;

constexpr int kWidth = 320;
constexpr int kHeight = 180;

std::uint64_t HashOf(const std::vector<std::uint8_t>& bytes) {
  return zk::Fnv1a64(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

project::GraphicDefinition TextGraphic() {
  project::GraphicDefinition definition = support::ValidGraphicDefinition();
  definition.canvasWidth = kWidth;
  definition.canvasHeight = kHeight;
  project::GraphicFontAsset font;
  font.id = "urbanist";
  font.family = L"Urbanist";
  font.assetPath = "embedded://fonts/Urbanist";
  font.sha256 = std::string(64, 'a');
  font.licenseId = "OFL-1.1";
  font.copyright = "Copyright";
  font.sourceUrl = "https://fonts.example/urbanist";
  font.supportedScripts = {"Latn"};
  definition.fonts.push_back(font);
  return definition;
}

GraphicNode TextAt(std::wstring text, double x, double y) {
  GraphicNode node = support::MakeGraphicNode("text", GraphicNodeKind::Text);
  node.text.text = std::move(text);
  node.text.fontAssetId = "urbanist";
  node.text.size = zk::ConstantCurve(40.0);
  node.fill.kind = project::GraphicPaintKind::Solid;
  node.transform.positionX = zk::ConstantCurve(x);
  node.transform.positionY = zk::ConstantCurve(y);
  return node;
}

// A Graphic rasterizer with the title provider installed, on a device of its own.
struct GraphicRig {
  explicit GraphicRig(std::size_t threads = 4) : device(threads) {
    test::UseTestFonts();
    ::unsetenv("MT_TITLE_REFERENCE");
    definition = TextGraphic();
    instance.definitionId = definition.id;
    rasterizer.Configure(device.device);
    rasterizer.SetTextPlates(MakeTitleTextPlates());
  }

  GraphicRenderRequest Request() const {
    GraphicRenderRequest r;
    r.width = kWidth;
    r.height = kHeight;
    r.definition = &definition;
    r.instance = &instance;
    return r;
  }

  // The bytes of the nodes drawn at time 0; empty with the failure in LastError().
  std::vector<std::uint8_t> Draw(const std::vector<GraphicNode>& nodes) {
    const std::optional<GraphicSurface> surface = rasterizer.RasterizeNodes(Request(), nodes);
    std::vector<std::uint8_t> bytes;
    if (surface && !device.device->ReadBgra8(surface->texture, surface->width, surface->height, &bytes)) bytes.clear();
    return bytes;
  }

  test::DeviceRig device;
  project::GraphicDefinition definition;
  project::GraphicInstance instance;
  GraphicRasterizer rasterizer;
};

TEST(TitleTextPlateProviderTest, AGraphicTextNodeRendersThroughTheTitleRasterizer) {
  const GraphicNode node = TextAt(L"Hello", 160, 90);
  GraphicRig one(1);
  const std::vector<std::uint8_t> bytes = one.Draw({node});
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kWidth * kHeight * 4)) << one.rasterizer.LastError();
  const test::AlphaBox ink = test::InkOf(bytes, kWidth, kHeight);
  ASSERT_FALSE(ink.Empty());
  EXPECT_GT(ink.sum, 255u * 100u);
  EXPECT_NEAR((ink.left + ink.right) / 2, 160, 6) << "centred on the node's origin";
  EXPECT_NEAR((ink.top + ink.bottom) / 2, 90, 10);
  EXPECT_LT(ink.right - ink.left, 160) << "40 px letters, not the canvas";

  GraphicRig many(15);
  EXPECT_EQ(many.Draw({node}), bytes) << "the worker count changes no byte";
  many.definition.nodes = {node};
  const std::optional<GraphicSurface> whole = many.rasterizer.Rasterize(many.Request());
  ASSERT_TRUE(whole) << many.rasterizer.LastError();
  std::vector<std::uint8_t> wholeBytes;
  ASSERT_TRUE(many.device.device->ReadBgra8(whole->texture, whole->width, whole->height, &wholeBytes));
  EXPECT_EQ(wholeBytes, bytes) << "the definition's own nodes draw the same";
  EXPECT_EQ(HashOf(bytes), 0x04fae4b365abdeabull) << std::hex << HashOf(bytes);
}

TEST(TitleTextPlateProviderTest, PointTextSitsOnItsBaseline) {
  GraphicRig rig;
  GraphicNode node = TextAt(L"HH", 160, 90);
  const test::AlphaBox boxed = test::InkOf(rig.Draw({node}), kWidth, kHeight);
  ASSERT_FALSE(boxed.Empty()) << rig.rasterizer.LastError();
  EXPECT_LT(boxed.top, 90);
  EXPECT_GT(boxed.bottom, 90) << "box text is centred on the origin";

  node.text.pointText = true;
  node.text.align = 0;
  const test::AlphaBox point = test::InkOf(rig.Draw({node}), kWidth, kHeight);
  ASSERT_FALSE(point.Empty()) << rig.rasterizer.LastError();
  EXPECT_NEAR(point.bottom, 90, 1) << "capitals stand on the baseline through the origin";
  EXPECT_LT(point.top, 90 - 20);
  EXPECT_GE(point.left, 160 - 1) << "left aligned point text starts at the origin";

  node.text.align = 2;
  const test::AlphaBox right = test::InkOf(rig.Draw({node}), kWidth, kHeight);
  ASSERT_FALSE(right.Empty()) << rig.rasterizer.LastError();
  EXPECT_LE(right.right, 160 + 1) << "right aligned point text ends at the origin";
  EXPECT_NEAR(right.bottom, 90, 1);
}

TEST(TitleTextPlateProviderTest, FontAndPaintRefusalsNameTheCause) {
  std::string scripts;
  project::GraphicFontAsset latin = TextGraphic().fonts[0];
  ASSERT_FALSE(project::GraphicFontSupportsText(latin, L"\u4F60\u597D", &scripts));
  const struct {
    const char* name;
    void (*change)(project::GraphicDefinition&, GraphicNode&);
    std::string message;
  } cases[] = {
      {"asset not in the package", [](project::GraphicDefinition&, GraphicNode& n) { n.text.fontAssetId = "absent"; },
       "Lower Third has a text node whose font asset absent is not in the package."},
      {"family not compiled in",
       [](project::GraphicDefinition& d, GraphicNode&) { d.fonts[0].family = L"Nowhere Sans"; },
       "Nowhere Sans, the face Lower Third is designed in, is not compiled into this build, so the package cannot be "
       "drawn."},
      {"unknown source", [](project::GraphicDefinition& d, GraphicNode&) { d.fonts[0].assetPath = "ftp://fonts/x"; },
       "The font asset urbanist of Lower Third names an unknown source: ftp://fonts/x."},
      {"gradient fill",
       [](project::GraphicDefinition&, GraphicNode& n) { n.fill.kind = project::GraphicPaintKind::LinearGradient; },
       "Gradient text is not supported by this Graphic renderer."},
      {"script not covered", [](project::GraphicDefinition&, GraphicNode& n) { n.text.text = L"\u4F60\u597D"; },
       scripts},
  };
  for (const auto& c : cases) {
    GraphicRig rig;
    GraphicNode node = TextAt(L"Hello", 160, 90);
    c.change(rig.definition, node);
    EXPECT_TRUE(rig.Draw({node}).empty()) << c.name;
    EXPECT_EQ(rig.rasterizer.LastError(), c.message) << c.name;
  }
}

// A blank text parameter leaves its node empty: nothing is drawn and nothing fails.
TEST(TitleTextPlateProviderTest, EmptyTextDrawsNothing) {
  GraphicRig rig;
  for (const bool point : {false, true}) {
    GraphicNode node = TextAt(L"", 160, 90);
    node.text.pointText = point;
    const std::vector<std::uint8_t> bytes = rig.Draw({node});
    ASSERT_FALSE(bytes.empty()) << point << ": " << rig.rasterizer.LastError();
    EXPECT_TRUE(test::InkOf(bytes, kWidth, kHeight).Empty()) << point;
  }
}

// Two words, the second lifted by a tenth of the canvas height and half faded.
std::vector<TextUnitProgramFrame> TwoWords(const project::GraphicDefinition&, const GraphicNode&, std::int64_t) {
  TextUnitProgramFrame first;
  first.begin = 0;
  first.end = 2;
  TextUnitProgramFrame second;
  second.begin = 3;
  second.end = 5;
  second.frame.offsetY = -0.1;
  second.frame.opacity = 0.5;
  return {first, second};
}

struct ProviderRig {
  explicit ProviderRig(TextUnitFrameSource source = TwoWords) : provider(std::move(source)) {
    test::UseTestFonts();
    ::unsetenv("MT_TITLE_REFERENCE");
    definition = TextGraphic();
    node = TextAt(L"ab cd", 160, 90);
    node.text.program = project::TitleUnitProgram{};
    provider.Configure(device.device);
  }

  GraphicTextPlateRequest Request(std::int32_t quality) const {
    GraphicTextPlateRequest r;
    r.definition = &definition;
    r.node = &node;
    r.transform = Affine{1, 0, 0, 1, 160, 90};
    r.width = kWidth;
    r.height = kHeight;
    r.quality = quality;
    r.layer.opacity = 0.8f;
    r.layer.blendMode = 3;
    r.layer.sourcePremultiplied = true;
    return r;
  }

  test::DeviceRig device;
  project::GraphicDefinition definition;
  GraphicNode node;
  TitleTextPlateProvider provider;
};

TEST(TitleTextPlateProviderTest, MovingUnitsBecomeLayersOfTheirOwn) {
  ProviderRig rig;
  project::GraphicFilter glow;
  glow.kind = project::GraphicFilterKind::Glow;
  glow.enabled = true;
  glow.radius = zk::ConstantCurve(4);
  project::GraphicFilter blur = glow;
  blur.kind = project::GraphicFilterKind::Blur;
  project::GraphicFilter shadow = glow;
  shadow.kind = project::GraphicFilterKind::DropShadow;
  rig.node.filters = {glow, blur, shadow};

  std::vector<CompositeLayer> layers;
  std::string error;
  ASSERT_TRUE(rig.provider.AppendTextLayers(rig.Request(0), layers, error)) << error;
  ASSERT_EQ(layers.size(), 2u);
  for (const CompositeLayer& layer : layers) {
    EXPECT_NE(layer.source.texture, nullptr);
    EXPECT_GT(layer.sourceWidth, 0);
    EXPECT_LT(layer.sourceWidth, kWidth) << "a unit plate is cropped to its word";
    EXPECT_EQ(layer.unitMode, 1);
    EXPECT_EQ(layer.blendMode, 3u);
    EXPECT_TRUE(layer.sourcePremultiplied);
    ASSERT_EQ(layer.effects.size(), 2u) << "the glow is drawn by the title as its shadow";
    EXPECT_EQ(layer.effects[0], FilterEffect(blur, 0));
    EXPECT_EQ(layer.effects[1], FilterEffect(shadow, 0));
  }
  EXPECT_FLOAT_EQ(layers[0].opacity, 0.8f);
  EXPECT_FLOAT_EQ(layers[1].opacity, 0.4f);
  EXPECT_NEAR(layers[1].position[1] - layers[0].position[1], -18.0f, 0.01f) << "a tenth of the canvas height";
  EXPECT_GT(layers[1].position[0], layers[0].position[0]);
  EXPECT_EQ(rig.provider.Cache().Size(), 2u);

  layers.clear();
  ASSERT_TRUE(rig.provider.AppendTextLayers(rig.Request(1), layers, error)) << error;
  EXPECT_EQ(layers.size(), 2u);
  EXPECT_EQ(rig.provider.Cache().Size(), 2u) << "final renders neither read nor fill the cache";
}

TEST(TitleTextPlateProviderTest, WithoutASourceTheNodesOwnProgramMovesItsUnits) {
  project::TitleUnitGroup fadeSecondWord;
  fadeSecondWord.spans = {{3, 5}};
  fadeSecondWord.opacity = 0.5;
  project::TitleUnitGroup idle;
  idle.spans = {{0, 2}};
  struct Case {
    const char* name;
    std::optional<project::TitleUnitProgram> program;
    std::vector<float> opacities;
  };
  const Case cases[] = {
      {"no program: one plate", std::nullopt, {0.8f}},
      {"a program where no group acts: one plate", project::TitleUnitProgram{{idle}}, {0.8f}},
      {"pieces [0, 3) and [3, 5), the second half faded",
       project::TitleUnitProgram{{idle, fadeSecondWord}},
       {0.8f, 0.4f}},
  };
  for (const Case& c : cases) {
    ProviderRig rig{TextUnitFrameSource{}};
    rig.node.text.program = c.program;
    std::vector<CompositeLayer> layers;
    std::string error;
    ASSERT_TRUE(rig.provider.AppendTextLayers(rig.Request(0), layers, error)) << c.name << ": " << error;
    ASSERT_EQ(layers.size(), c.opacities.size()) << c.name;
    for (std::size_t i = 0; i < layers.size(); ++i) EXPECT_FLOAT_EQ(layers[i].opacity, c.opacities[i]) << c.name;
  }
  const std::vector<TextUnitProgramFrame> frames = NodeUnitProgramFrames(
      TextGraphic(),
      [&] {
        GraphicNode node = TextAt(L"ab cd", 160, 90);
        node.text.program = project::TitleUnitProgram{{fadeSecondWord}};
        return node;
      }(),
      0);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].begin, 3u);
  EXPECT_EQ(frames[1].end, 5u);
  EXPECT_DOUBLE_EQ(frames[1].frame.opacity, 0.5);
}

TEST(TitleTextPlateProviderTest, AnotherDeviceEmptiesThePlateCache) {
  test::DeviceRig other(1);  // outlives the provider that will hold its device
  ProviderRig rig;
  std::vector<CompositeLayer> layers;
  std::string error;
  ASSERT_TRUE(rig.provider.AppendTextLayers(rig.Request(0), layers, error)) << error;
  ASSERT_EQ(rig.provider.Cache().Size(), 2u);
  rig.provider.Configure(rig.device.device);
  EXPECT_EQ(rig.provider.Cache().Size(), 2u) << "the same device keeps its plates";

  rig.provider.Configure(other.device);
  EXPECT_EQ(rig.provider.Cache().Size(), 0u);
  EXPECT_EQ(rig.provider.Cache().Bytes(), 0);
  layers.clear();
  ASSERT_TRUE(rig.provider.AppendTextLayers(rig.Request(0), layers, error)) << error;
  ASSERT_EQ(layers.size(), 2u);
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(other.device->ReadBgra8(layers[0].source.texture, layers[0].sourceWidth, layers[0].sourceHeight, &bytes))
      << "the new plates belong to the new device";
  EXPECT_FALSE(test::InkOf(bytes, layers[0].sourceWidth, layers[0].sourceHeight).Empty());
}

// The glyph check of a font and text pair runs once; the remembered pairs are bounded.
TEST(TitleTextPlateProviderTest, GlyphChecksAreRememberedPerFontAndText) {
  ProviderRig rig;
  rig.node.text.program.reset();
  std::vector<CompositeLayer> layers;
  std::string error;
  const auto draw = [&](std::wstring text) {
    rig.node.text.text = std::move(text);
    layers.clear();
    return rig.provider.AppendTextLayers(rig.Request(1), layers, error);
  };
  ASSERT_TRUE(draw(L"Hello")) << error;
  ASSERT_TRUE(draw(L"Hello")) << error;
  EXPECT_EQ(rig.provider.CoverageKeys(), 1u);
  ASSERT_TRUE(draw(L"World")) << error;
  EXPECT_EQ(rig.provider.CoverageKeys(), 2u);
  EXPECT_FALSE(draw(L"\u4F60")) << "refused by its scripts before any glyph check";
  EXPECT_EQ(rig.provider.CoverageKeys(), 2u);
  for (int i = 2; i < static_cast<int>(kTextCoverageKeys); ++i) ASSERT_TRUE(draw(std::to_wstring(i))) << error;
  EXPECT_EQ(rig.provider.CoverageKeys(), kTextCoverageKeys);
  ASSERT_TRUE(draw(L"one more")) << error;
  EXPECT_EQ(rig.provider.CoverageKeys(), 1u) << "a full set is emptied before the new pair";
}

}  // namespace
}  // namespace mt::gfx
