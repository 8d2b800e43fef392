#include "gfx/raster/GraphicSlots.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/GraphicFixtures.h"

namespace {

using mt::gfx::Affine;
using mt::gfx::FilterEffect;
using mt::gfx::GraphicMediaFrame;
using mt::gfx::GraphicSlots;
using mt::gfx::PlaceSlot;
using mt::gfx::PlaceSlotPicture;
using mt::gfx::SlotPlacement;
using mt::gfx::SlotState;
using mt::project::GraphicNode;
using mt::project::GraphicNodeCondition;
using mt::project::GraphicParameterType;

zk::ui::Texture* FakeTexture() {
  return reinterpret_cast<zk::ui::Texture*>(0x1000);
}

GraphicMediaFrame Frame(const char* name, bool texture, bool offline = false, int w = 1920, int h = 1080) {
  GraphicMediaFrame f;
  f.name = name;
  f.texture = texture ? FakeTexture() : nullptr;
  f.offline = offline;
  f.width = w;
  f.height = h;
  return f;
}

TEST(GraphicSlotsTest, StatesFollowTheLastFrameOfAName) {
  auto d = support::ValidGraphicDefinition();
  d.parameters = {support::MakeGraphicParameter("a", GraphicParameterType::Media),
                  support::MakeGraphicParameter("b", GraphicParameterType::Media),
                  support::MakeGraphicParameter("c", GraphicParameterType::Media),
                  support::MakeGraphicParameter("t", GraphicParameterType::Text)};
  const GraphicSlots slots = GraphicSlots::Build(
      d, {Frame("a", true), Frame("b", true), Frame("b", true, true), Frame("t", true), Frame("zz", true)});
  EXPECT_EQ(slots.states.at("a"), SlotState::Filled);
  EXPECT_EQ(slots.states.at("b"), SlotState::Offline) << "the last frame decides";
  EXPECT_EQ(slots.held.count("b"), 1u) << "the last usable frame stays held";
  EXPECT_EQ(slots.states.at("c"), SlotState::Empty);
  EXPECT_EQ(slots.states.count("t"), 0u) << "only media parameters have slots";
  EXPECT_EQ(slots.states.count("zz"), 0u);

  struct Case {
    GraphicNodeCondition condition;
    const char* parameter;
    bool shown;
  };
  const Case cases[] = {
      {GraphicNodeCondition::Always, "c", true},         {GraphicNodeCondition::SlotEmpty, "c", true},
      {GraphicNodeCondition::SlotFilled, "c", false},    {GraphicNodeCondition::SlotEmpty, "none", true},
      {GraphicNodeCondition::SlotFilled, "none", false}, {GraphicNodeCondition::SlotOffline, "none", false},
      {GraphicNodeCondition::SlotFilled, "a", true},     {GraphicNodeCondition::SlotOffline, "b", true},
      {GraphicNodeCondition::SlotEmpty, "a", false},
  };
  for (const Case& c : cases) {
    GraphicNode n;
    n.condition = c.condition;
    n.conditionParameterId = c.parameter;
    EXPECT_EQ(slots.Shows(n), c.shown) << static_cast<int>(c.condition) << " on " << c.parameter;
  }
}

GraphicNode Slot(double w, double h) {
  GraphicNode n;
  n.kind = mt::project::GraphicNodeKind::Video;
  n.shape.width = zk::ConstantCurve(w);
  n.shape.height = zk::ConstantCurve(h);
  return n;
}

TEST(GraphicSlotsTest, PlaceSlotRefusesSkewAndMirroring) {
  struct Case {
    const char* name;
    Affine m;
    bool placed;
    const char* message;
    double rotation;
  };
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  const double k = std::tan(10 * M_PI / 180);
  const Case cases[] = {
      {"rotated 30 degrees", {c, s, -s, c, 0, 0}, true, "", 30},
      {"skewed",
       {1, 0, k, 1, 0, 0},
       false,
       "A Graphic video slot cannot carry skew, because its picture is sampled rather than generated.",
       0},
      {"mirrored",
       {-1, 0, 0, 1, 0, 0},
       false,
       "A Graphic video slot cannot be mirrored, because its picture is sampled rather than generated.",
       0},
      {"collapsed", {0, 0, 0, 1, 0, 0}, false, "", 0},
  };
  for (const Case& t : cases) {
    SlotPlacement p;
    std::string message;
    EXPECT_EQ(PlaceSlot(Slot(960, 540), 0, t.m, p, message), t.placed) << t.name;
    EXPECT_EQ(message, t.message) << t.name;
    if (t.placed) {
      EXPECT_NEAR(p.rotation, t.rotation, 1e-9) << t.name;
    }
  }
  SlotPlacement p;
  std::string message;
  EXPECT_FALSE(PlaceSlot(Slot(0, 540), 0, Affine{}, p, message));
  EXPECT_TRUE(message.empty());
}

TEST(GraphicSlotsTest, CoverCropsWhatOverflowsAndContainLetterboxes) {
  struct Case {
    const char* name;
    double boxW;
    double boxH;
    mt::project::GraphicVideoFit fit;
    double crop;
    float scaleX;
  };
  const Case cases[] = {
      {"cover, same aspect", 960, 540, mt::project::GraphicVideoFit::Cover, 0.0, 0.5f},
      {"cover, square box", 960, 960, mt::project::GraphicVideoFit::Cover, (1706.6667 - 960) / 3413.3333,
       static_cast<float>(960 * (960.0 / 1080) / 960)},
      {"contain, square box", 960, 960, mt::project::GraphicVideoFit::Contain, 0.0, 0.5f},
  };
  for (const Case& c : cases) {
    GraphicNode n = Slot(c.boxW, c.boxH);
    n.video.fit = c.fit;
    SlotPlacement p;
    std::string message;
    ASSERT_TRUE(PlaceSlot(n, 0, Affine{1, 0, 0, 1, 500, 400}, p, message));
    mt::gfx::CompositeLayer layer;
    PlaceSlotPicture(n, 0, p, Frame("a", true), layer);
    EXPECT_NEAR(layer.crop[0], c.crop, 1e-4) << c.name;
    EXPECT_NEAR(layer.crop[2], c.crop, 1e-4) << c.name;
    EXPECT_EQ(layer.crop[1], 0.0f) << c.name;
    EXPECT_NEAR(layer.scale[0], c.scaleX, 1e-5) << c.name;
    EXPECT_EQ(layer.position[0], 500.0f) << c.name;
    EXPECT_EQ(layer.anchor[0], 960.0f) << c.name;
  }
}

TEST(GraphicSlotsTest, CornerRadiusScalesIntoARoundedMask) {
  GraphicNode n = Slot(400, 300);
  n.shape.cornerRadius = zk::ConstantCurve(24.0);
  SlotPlacement p;
  std::string message;
  ASSERT_TRUE(PlaceSlot(n, 0, Affine{0.5, 0, 0, 0.5, 100, 100}, p, message));
  mt::gfx::CompositeLayer layer;
  PlaceSlotPicture(n, 0, p, Frame("a", true), layer);
  EXPECT_TRUE(layer.borderEnabled);
  EXPECT_EQ(layer.borderRadius, 12.0f);
  EXPECT_EQ(layer.borderThickness, 0.0f);
}

TEST(GraphicSlotsTest, FiltersBecomeCompositorEffects) {
  mt::project::GraphicFilter shadow;
  shadow.kind = mt::project::GraphicFilterKind::DropShadow;
  shadow.offsetX = zk::ConstantCurve(3.0);
  shadow.offsetY = zk::ConstantCurve(4.0);
  shadow.radius = zk::ConstantCurve(6.0);
  shadow.amount = zk::ConstantCurve(70.0);
  const auto e = FilterEffect(shadow, 0);
  EXPECT_EQ(e.kind, mt::gfx::kEffectDropShadow);
  EXPECT_FLOAT_EQ(e.parameters[0], 5.0f);
  EXPECT_NEAR(e.parameters[1], 53.13, 0.01);
  EXPECT_EQ(e.parameters[2], 6.0f);
  EXPECT_EQ(e.parameters[3], 70.0f);
  EXPECT_EQ(e.parameters[mt::gfx::kCompositeEffectMixSlot], 100.0f) << "the effect is applied whole";
  mt::project::GraphicFilter glow = shadow;
  glow.kind = mt::project::GraphicFilterKind::Glow;
  const auto g = FilterEffect(glow, 0);
  EXPECT_EQ(g.parameters[0], 0.0f);
  EXPECT_EQ(g.parameters[1], 0.0f);
  mt::project::GraphicFilter blur = shadow;
  blur.kind = mt::project::GraphicFilterKind::Blur;
  const auto b = FilterEffect(blur, 0);
  EXPECT_EQ(b.kind, mt::gfx::kEffectGaussianBlur);
  EXPECT_EQ(b.parameters[0], 6.0f);
  EXPECT_EQ(b.parameters[1], 1.0f);
}

}  // namespace
