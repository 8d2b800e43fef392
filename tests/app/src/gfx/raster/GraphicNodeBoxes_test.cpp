#include "gfx/raster/GraphicNodeBoxes.h"

#include <gtest/gtest.h>

#include "support/GraphicFixtures.h"

namespace {

using mt::gfx::Affine;
using mt::gfx::GraphicNodeBox;
using mt::gfx::GraphicNodeBoxes;
using mt::gfx::WorldTransforms;
using mt::project::GraphicNode;
using mt::project::GraphicNodeKind;

GraphicNode Node(const char* id, GraphicNodeKind kind, const char* parent = "", double x = 0, double y = 0) {
  GraphicNode n = support::MakeGraphicNode(id, kind, parent);
  n.transform.positionX = zk::ConstantCurve(x);
  n.transform.positionY = zk::ConstantCurve(y);
  return n;
}

TEST(GraphicWorldTransformsTest, ComposeParentsAndSurviveMalformedHierarchies) {
  struct Case {
    const char* name;
    std::vector<GraphicNode> nodes;
    const char* message;
    const char* probe;
    double probeX;
  };
  GraphicNode child = Node("child", GraphicNodeKind::Rectangle, "missing", 5, 0);
  GraphicNode a = Node("a", GraphicNodeKind::Group, "b", 1, 0);
  GraphicNode b = Node("b", GraphicNodeKind::Group, "a", 2, 0);
  GraphicNode early = Node("early", GraphicNodeKind::Rectangle, "late", 3, 0);
  GraphicNode late = Node("late", GraphicNodeKind::Group, "", 100, 0);
  GraphicNode follower = Node("f", GraphicNodeKind::Rectangle, "g1", 1, 0);
  follower.transformParentId = "g2";
  const Case cases[] = {
      {"missing parent", {child}, "A Graphic transform parent is missing.", "child", 5},
      {"cycle", {a, b}, "A Graphic transform hierarchy contains a cycle.", "a", 3},
      {"listed before its parent", {early, late}, "", "early", 103},
      {"transform parent wins",
       {Node("g1", GraphicNodeKind::Group, "", 10, 0), Node("g2", GraphicNodeKind::Group, "", 50, 0), follower},
       "",
       "f",
       51},
  };
  for (const Case& c : cases) {
    std::string message;
    const auto world = WorldTransforms(c.nodes, 0, message);
    EXPECT_EQ(message, c.message) << c.name;
    EXPECT_EQ(world.size(), c.nodes.size()) << c.name << ": every node gets a transform";
    ASSERT_TRUE(world.count(c.probe)) << c.name;
    EXPECT_EQ(world.at(c.probe).tx, c.probeX) << c.name;
  }
}

mt::project::GraphicInstance Instance() {
  mt::project::GraphicInstance instance;
  instance.definitionId = 1;
  return instance;
}

mt::project::GraphicDefinition Definition(std::vector<GraphicNode> nodes) {
  auto d = support::ValidGraphicDefinition();
  d.nodes = std::move(nodes);
  return d;
}

TEST(GraphicNodeBoxesTest, RectangleBoxScalesWithTheCanvas) {
  GraphicNode rect = Node("r", GraphicNodeKind::Rectangle, "", 100, 50);
  rect.shape.width = zk::ConstantCurve(200.0);
  rect.shape.height = zk::ConstantCurve(100.0);
  const auto d = Definition({rect});
  std::string error;
  const auto boxes = GraphicNodeBoxes(d, Instance(), 0, 960, 540, &error);
  ASSERT_EQ(boxes.size(), 1u) << error;
  EXPECT_EQ(boxes[0].bounds, (std::array<double, 4>{0, 0, 100, 50}));
  EXPECT_EQ(boxes[0].quad, (std::array<double, 8>{0, 100, 100, 0, 0, 0, 50, 50}));
  EXPECT_EQ(boxes[0].kind, "rectangle");
}

TEST(GraphicNodeBoxesTest, GroupsTakeTheUnionAndPassOpacityAndVisibility) {
  GraphicNode group = Node("g", GraphicNodeKind::Group);
  group.opacity = zk::ConstantCurve(50.0);
  GraphicNode left = Node("l", GraphicNodeKind::Rectangle, "g", 10, 10);
  left.shape.width = left.shape.height = zk::ConstantCurve(20.0);
  left.opacity = zk::ConstantCurve(50.0);
  GraphicNode right = Node("r", GraphicNodeKind::Ellipse, "g", 200, 100);
  right.shape.width = right.shape.height = zk::ConstantCurve(20.0);
  GraphicNode empty = Node("e", GraphicNodeKind::Group);
  const auto boxes = GraphicNodeBoxes(Definition({group, left, right, empty}), Instance(), 0, 1920, 1080, nullptr);
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].bounds, (std::array<double, 4>{0, 0, 210, 110}));
  EXPECT_EQ(boxes[0].quad, (std::array<double, 8>{0, 210, 210, 0, 0, 0, 110, 110}));
  EXPECT_DOUBLE_EQ(boxes[1].opacity, 0.25);
  EXPECT_EQ(boxes[3].bounds, (std::array<double, 4>{0, 0, 0, 0})) << "an empty group reports a zero box";

  group.visible = false;
  const auto hidden = GraphicNodeBoxes(Definition({group, left, right}), Instance(), 0, 1920, 1080, nullptr);
  EXPECT_FALSE(hidden[1].effectiveVisible);
  EXPECT_TRUE(hidden[1].visible);
}

TEST(GraphicNodeBoxesTest, TextWithoutABoxWidthIsAZeroWidthLine) {
  GraphicNode text = Node("t", GraphicNodeKind::Text, "", 100, 100);
  text.text.text = L"Hi";
  text.text.size = zk::ConstantCurve(40.0);
  text.text.lineHeight = zk::ConstantCurve(0.5);  // below 1 counts as 1
  text.text.fontAssetId = "inter";
  auto d = support::WriterCardDefinition(1, L"Hi", 1.0);
  d.nodes = {text};
  d.bindings.clear();
  d.sounds.clear();
  std::string error;
  const auto boxes = GraphicNodeBoxes(d, Instance(), 0, 1920, 1080, &error);
  ASSERT_EQ(boxes.size(), 1u) << error;
  EXPECT_EQ(boxes[0].bounds, (std::array<double, 4>{100, 80, 100, 120}));
  EXPECT_EQ(boxes[0].text, L"Hi");
}

TEST(GraphicNodeBoxesTest, FailuresReturnNothingWithASentence) {
  std::string error;
  EXPECT_TRUE(
      GraphicNodeBoxes(Definition({Node("r", GraphicNodeKind::Rectangle)}), Instance(), 0, 0, 10, &error).empty());
  EXPECT_EQ(error, "The output size must be positive.");
  auto invalid = Definition({});
  invalid.id = 0;
  error.clear();
  EXPECT_TRUE(GraphicNodeBoxes(invalid, Instance(), 0, 10, 10, &error).empty());
  EXPECT_FALSE(error.empty()) << "the resolver's message";
}

}  // namespace
