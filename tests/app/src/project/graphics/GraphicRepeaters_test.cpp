#include "project/graphics/GraphicRepeaters.h"

#include <gtest/gtest.h>

#include <cmath>

#include "project/graphics/GraphicAffine.h"

namespace mt::project {
namespace {

GraphicNode Node(const std::string& id, GraphicNodeKind kind, const std::string& parent = "") {
  GraphicNode node;
  node.id = id;
  node.name = L"N";
  node.kind = kind;
  node.parentId = parent;
  return node;
}

GraphicNode Repeating(const std::string& id, double copies) {
  GraphicNode group = Node(id, GraphicNodeKind::Group);
  group.name = L"Row";
  group.repeater.enabled = true;
  group.repeater.copies.constant = copies;
  return group;
}

std::vector<std::string> Ids(const std::vector<GraphicNode>& nodes) {
  std::vector<std::string> ids;
  for (const GraphicNode& node : nodes) ids.push_back(node.id);
  return ids;
}

TEST(GraphicRepeaters, CopyCountsAndOrder) {
  struct Case {
    double copies;
    GraphicRepeaterStacking stacking;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {3, GraphicRepeaterStacking::OriginalInFront, {"g", "g#2", "dot#2", "g#1", "dot#1", "g#0", "dot#0", "after"}},
      {3, GraphicRepeaterStacking::OriginalBehind, {"g", "g#0", "dot#0", "g#1", "dot#1", "g#2", "dot#2", "after"}},
      {2.1, GraphicRepeaterStacking::OriginalBehind, {"g", "g#0", "dot#0", "g#1", "dot#1", "g#2", "dot#2", "after"}},
      {0, GraphicRepeaterStacking::OriginalInFront, {"g", "after"}},
      {-2, GraphicRepeaterStacking::OriginalInFront, {"g", "after"}},
      {std::nan(""), GraphicRepeaterStacking::OriginalInFront, {"g", "after"}},
  };
  for (const Case& c : cases) {
    GraphicNode g = Repeating("g", c.copies);
    g.repeater.stacking = c.stacking;
    std::vector<GraphicNode> nodes = {g, Node("dot", GraphicNodeKind::Ellipse, "g"),
                                      Node("after", GraphicNodeKind::Rectangle)};
    ASSERT_TRUE(ExpandGraphicRepeaters(nodes, 0)) << c.copies;
    EXPECT_EQ(Ids(nodes), c.ids) << c.copies;
    EXPECT_FALSE(nodes[0].repeater.enabled);
  }
  std::vector<GraphicNode> many = {Repeating("g", 5000), Node("dot", GraphicNodeKind::Ellipse, "g")};
  ASSERT_TRUE(ExpandGraphicRepeaters(many, 0));
  EXPECT_EQ(many.size(), 1u + 1000u * 2u);

  GraphicNode notAGroup = Node("r", GraphicNodeKind::Rectangle);
  notAGroup.repeater.enabled = true;
  std::vector<GraphicNode> single = {notAGroup};
  ASSERT_TRUE(ExpandGraphicRepeaters(single, 0));
  EXPECT_EQ(Ids(single), std::vector<std::string>{"r"});
}

TEST(GraphicRepeaters, TheNodeLimit) {
  const auto build = [](int contents) {
    std::vector<GraphicNode> nodes;
    for (int i = 0; i < 9; ++i) nodes.push_back(Node("other" + std::to_string(i), GraphicNodeKind::Rectangle));
    nodes.push_back(Repeating("g", 1000));
    for (int i = 0; i < contents; ++i) nodes.push_back(Node("c" + std::to_string(i), GraphicNodeKind::Ellipse, "g"));
    return nodes;
  };
  std::vector<GraphicNode> fits = build(20);  // 10 + 1000 x 21 = 21010
  ASSERT_TRUE(ExpandGraphicRepeaters(fits, 0));
  EXPECT_EQ(fits.size(), 21010u);

  std::vector<GraphicNode> tooMany = build(60);  // 10 + 1000 x 61 = 61010
  std::string error;
  EXPECT_FALSE(ExpandGraphicRepeaters(tooMany, 0, &error));
  EXPECT_EQ(error,
            "A Graphic repeater would draw more copies than one frame can hold. Reduce its copy count or the shapes it "
            "repeats.");
  EXPECT_EQ(tooMany.size(), 10u);  // the contents removed, no copies
  std::vector<GraphicNode> silent = build(60);
  EXPECT_FALSE(ExpandGraphicRepeaters(silent, 0, nullptr));
}

TEST(GraphicRepeaters, OpacityRampAndCopyTransforms) {
  for (const GraphicRepeaterStacking stacking :
       {GraphicRepeaterStacking::OriginalInFront, GraphicRepeaterStacking::OriginalBehind}) {
    GraphicNode g = Repeating("g", 3);
    g.repeater.stacking = stacking;
    g.repeater.startOpacity.constant = 100;
    g.repeater.endOpacity.constant = 0;
    std::vector<GraphicNode> nodes = {g};
    ASSERT_TRUE(ExpandGraphicRepeaters(nodes, 0));
    // In drawing order the ramp runs from the end opacity to the start opacity.
    EXPECT_EQ(nodes[1].opacity.constant, 0);
    EXPECT_EQ(nodes[2].opacity.constant, 50);
    EXPECT_EQ(nodes[3].opacity.constant, 100);
    EXPECT_EQ(nodes[1].name, stacking == GraphicRepeaterStacking::OriginalInFront ? L"Row copy 3" : L"Row copy 1");
  }

  std::vector<GraphicNode> row = {Repeating("g", 3)};
  ASSERT_TRUE(ExpandGraphicRepeaters(row, 0));
  EXPECT_DOUBLE_EQ(row[1].transform.positionX.constant, 200);  // g#2: two steps of the default 100
  EXPECT_DOUBLE_EQ(row[3].transform.positionX.constant, 0);
  EXPECT_TRUE(row[1].transform.positionX.keys.empty());

  GraphicNode scaled = Repeating("g", 2);
  scaled.repeater.offset.constant = 0.5;
  scaled.repeater.scaleX.constant = 200;
  scaled.repeater.scaleY.constant = 200;
  std::vector<GraphicNode> grown = {scaled};
  ASSERT_TRUE(ExpandGraphicRepeaters(grown, 0));
  EXPECT_NEAR(grown[2].transform.scaleX.constant, 150, 1e-9);  // copy 0
  EXPECT_NEAR(grown[1].transform.scaleX.constant, 300, 1e-9);  // copy 1
}

TEST(GraphicRepeaters, ReferencesInsideTheCopiesAndNestedRepeaters) {
  GraphicNode inner = Repeating("inner", 2);
  inner.parentId = "g";
  GraphicNode dot = Node("dot", GraphicNodeKind::Ellipse, "inner");
  GraphicNode follower = Node("follower", GraphicNodeKind::Rectangle, "g");
  follower.transformParentId = "g";
  GraphicNode compound = Node("compound", GraphicNodeKind::Path, "g");
  compound.path.sources = {"dot", "outside"};
  std::vector<GraphicNode> nodes = {Repeating("g", 2), inner,    dot,
                                    follower,          compound, Node("outside", GraphicNodeKind::Rectangle)};
  ASSERT_TRUE(ExpandGraphicRepeaters(nodes, 0));
  EXPECT_EQ(Ids(nodes), (std::vector<std::string>{"g", "g#1", "inner#1", "inner#1#1", "dot#1#1", "inner#1#0", "dot#1#0",
                                                  "follower#1", "compound#1", "g#0", "inner#0", "inner#0#1", "dot#0#1",
                                                  "inner#0#0", "dot#0#0", "follower#0", "compound#0", "outside"}));
  for (const GraphicNode& node : nodes) {
    EXPECT_FALSE(node.repeater.enabled) << node.id;
    if (node.id == "follower#0") {
      EXPECT_EQ(node.transformParentId, "g");  // names the group itself, not a content node
    } else if (node.id == "compound#0") {
      EXPECT_EQ(node.path.sources, (std::vector<std::string>{"dot#0", "outside"}));
    } else if (node.id == "dot#1#0") {
      EXPECT_EQ(node.parentId, "inner#1#0");
    }
  }
}

}  // namespace
}  // namespace mt::project
