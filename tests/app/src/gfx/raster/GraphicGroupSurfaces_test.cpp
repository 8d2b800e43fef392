#include "gfx/raster/GraphicGroupSurfaces.h"

#include <gtest/gtest.h>

#include "support/GraphicFixtures.h"

namespace {

using mt::gfx::BudgetGrantsIsolation;
using mt::gfx::CanvasSurfaceNeeded;
using mt::gfx::GroupHolding;
using mt::gfx::GroupWantsIsolation;
using mt::gfx::HoldingPass;
using mt::gfx::LayerReach;
using mt::gfx::PixelRect;
using mt::project::GraphicNodeKind;

TEST(GraphicGroupSurfacesTest, HoldingCountsDrawableLeavesThroughNestedGroups) {
  auto outer = support::MakeGraphicNode("outer", GraphicNodeKind::Group);
  auto inner = support::MakeGraphicNode("inner", GraphicNodeKind::Group, "outer");
  auto rect = support::MakeGraphicNode("r", GraphicNodeKind::Rectangle, "inner");
  auto hidden = support::MakeGraphicNode("h", GraphicNodeKind::Text, "inner");
  hidden.visible = false;
  auto text = support::MakeGraphicNode("t", GraphicNodeKind::Text, "outer");
  const auto holding = HoldingPass({outer, inner, rect, hidden, text}, {});
  EXPECT_EQ(holding.at("inner").count, 1);
  EXPECT_TRUE(holding.at("inner").allSimple) << "a hidden leaf counts nothing and stays simple";
  EXPECT_EQ(holding.at("outer").count, 2);
  EXPECT_FALSE(holding.at("outer").allSimple) << "text is never simple";
}

TEST(GraphicGroupSurfacesTest, IsolationOnlyWhereTheResultWouldDiffer) {
  const GroupHolding oneShape{1, true};
  const GroupHolding twoShapes{2, true};
  const GroupHolding oneText{1, false};
  struct Case {
    const char* name;
    double opacity;
    bool visible;
    int blend;
    const GroupHolding* holding;
    bool wants;
  };
  const Case cases[] = {
      {"half opacity over one plain shape", 0.5, true, 0, &oneShape, false},
      {"half opacity over two shapes", 0.5, true, 0, &twoShapes, true},
      {"half opacity over one text", 0.5, true, 0, &oneText, true},
      {"half opacity over nothing", 0.5, true, 0, nullptr, false},
      {"a blend mode at full opacity", 1.0, true, 1, &oneShape, true},
      {"full opacity, Normal", 1.0, true, 0, &twoShapes, false},
      {"invisible", 0.5, false, 1, &twoShapes, false},
      {"transparent", 0.0, true, 1, &twoShapes, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GroupWantsIsolation(c.opacity, c.visible, c.blend, c.holding), c.wants) << c.name;
}

TEST(GraphicGroupSurfacesTest, TheCanvasGetsASurfaceOnlyWhenLetterboxed) {
  auto d = support::ValidGraphicDefinition();
  const auto fit = mt::project::PlaceGraphicCanvas(d, 1080, 1080);
  EXPECT_DOUBLE_EQ(fit.scaleX, 0.5625);
  EXPECT_DOUBLE_EQ(fit.offsetY, 236.25);
  EXPECT_TRUE(CanvasSurfaceNeeded(d, fit, 1080, 1080));
  EXPECT_FALSE(CanvasSurfaceNeeded(d, mt::project::PlaceGraphicCanvas(d, 1920, 1080), 1920, 1080));
  d.fit = mt::project::GraphicFitMode::Stretch;
  EXPECT_FALSE(CanvasSurfaceNeeded(d, mt::project::PlaceGraphicCanvas(d, 1080, 1080), 1080, 1080));
}

TEST(GraphicGroupSurfacesTest, TheRetryEstimateGrantsWhatFitsTheBudget) {
  EXPECT_FALSE(BudgetGrantsIsolation(1, false, 0, 8192, 8192)) << "16 × 67,108,864 exceeds the budget";
  EXPECT_TRUE(BudgetGrantsIsolation(1, false, 0, 4096, 4096)) << "exactly the budget";
  EXPECT_FALSE(BudgetGrantsIsolation(2, false, 0, 4096, 4096));
  EXPECT_TRUE(BudgetGrantsIsolation(2, true, 0, 4096, 4096)) << "the canvas surface is counted by its pixels";
  EXPECT_FALSE(BudgetGrantsIsolation(65, false, 0, 1, 1)) << "at most 64 surfaces";
}

TEST(GraphicGroupSurfacesTest, ReachIsTheUnionOfPlacedCornersOrTheWholeOutput) {
  mt::gfx::CompositeLayer a;
  a.sourceWidth = 100;
  a.sourceHeight = 50;
  a.position = {10.5f, 20.25f};
  EXPECT_EQ(LayerReach({a}, 1920, 1080), (PixelRect{10, 20, 111, 71}));
  mt::gfx::CompositeLayer turned = a;
  turned.rotationDegrees = 90;
  turned.position = {200, 200};
  EXPECT_EQ(LayerReach({turned}, 1920, 1080), (PixelRect{150, 200, 200, 300}));
  mt::gfx::CompositeLayer outside = a;
  outside.position = {-500, -500};
  EXPECT_EQ(LayerReach({outside}, 1920, 1080), (PixelRect{0, 0, 0, 0}));
  mt::gfx::CompositeLayer blurred = a;
  blurred.effects.emplace_back();
  EXPECT_EQ(LayerReach({a, blurred}, 1920, 1080), (PixelRect{0, 0, 1920, 1080}));
}

}  // namespace
