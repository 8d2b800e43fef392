#include "project/graphics/GraphicOutlines.h"

#include <gtest/gtest.h>

#include "project/graphics/GraphicRepeaters.h"
#include "project/graphics/OutlineGeometry.h"
#include "project/graphics/OutlineTrim.h"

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

TEST(GraphicOutlines, PlainShapesAreLeftAlone) {
  std::vector<GraphicNode> nodes = {Node("r", GraphicNodeKind::Rectangle), Node("e", GraphicNodeKind::Ellipse)};
  nodes[0].operators.roundCorners.SetKey(0, 0, zk::Interpolation::Linear);  // animated, but 0 now
  nodes[0].operators.roundCorners.SetKey(100, 10, zk::Interpolation::Linear);
  const std::vector<GraphicNode> before = nodes;
  EXPECT_TRUE(ResolveGraphicOutlines(nodes, 0));
  EXPECT_EQ(nodes, before);
  nodes.pop_back();
  EXPECT_TRUE(ResolveGraphicOutlines(nodes, 50));  // 5 at t = 50
  EXPECT_EQ(nodes[0].kind, GraphicNodeKind::Path);
  EXPECT_EQ(nodes[0].path.contours[0].segments.size(), 8u);
}

TEST(GraphicOutlines, PolystarBecomesAPath) {
  std::vector<GraphicNode> nodes = {Node("star", GraphicNodeKind::Polystar)};
  nodes[0].polystar.outerRadius.constant = -40;
  EXPECT_TRUE(ResolveGraphicOutlines(nodes, 0));
  const GraphicNode& star = nodes[0];
  EXPECT_EQ(star.kind, GraphicNodeKind::Path);
  EXPECT_EQ(star.shape.width.constant, 80);
  EXPECT_EQ(star.shape.height.constant, 80);
  EXPECT_TRUE(star.path.nonzeroFill);
  ASSERT_EQ(star.path.contours.size(), 1u);
  EXPECT_EQ(star.path.contours[0].segments.size(), 10u);
  EXPECT_TRUE(star.visible);
}

TEST(GraphicOutlines, RoundedRectangle) {
  std::vector<GraphicNode> nodes = {Node("r", GraphicNodeKind::Rectangle)};
  nodes[0].operators.roundCorners.constant = 10;
  EXPECT_TRUE(ResolveGraphicOutlines(nodes, 0));
  EXPECT_EQ(nodes[0].kind, GraphicNodeKind::Path);
  EXPECT_TRUE(nodes[0].path.nonzeroFill);
  ASSERT_EQ(nodes[0].path.contours.size(), 1u);
  EXPECT_EQ(PathOutline(nodes[0].path, 0)[0].vertices.size(), 8u);
}

TEST(GraphicOutlines, GroupTrimRunsFromTheLastShapeInSequence) {
  GraphicNode group = Node("g", GraphicNodeKind::Group);
  group.operators.trim.enabled = true;
  group.operators.trim.end.constant = 50;
  group.operators.trim.mode = GraphicTrimMode::Sequential;
  GraphicNode hidden = Node("hidden", GraphicNodeKind::Rectangle, "g");
  hidden.visible = false;
  std::vector<GraphicNode> nodes = {group, Node("a", GraphicNodeKind::Rectangle, "g"),
                                    Node("b", GraphicNodeKind::Rectangle, "g"), hidden};
  EXPECT_TRUE(ResolveGraphicOutlines(nodes, 0));
  EXPECT_EQ(nodes[1].kind, GraphicNodeKind::Path);  // a: emptied
  EXPECT_TRUE(nodes[1].path.contours.empty());
  EXPECT_FALSE(nodes[1].visible);
  EXPECT_EQ(nodes[2].kind, GraphicNodeKind::Path);  // b: whole
  EXPECT_NEAR(OutlineLength(PathOutline(nodes[2].path, 0)), 400, 1e-9);
  EXPECT_TRUE(nodes[2].path.contours[0].closed);
  EXPECT_EQ(nodes[3].kind, GraphicNodeKind::Rectangle);  // hidden: not the group's to trim
}

TEST(GraphicOutlines, CompoundPathsGatherVisibleSourcesOnceInTheirOwnSpace) {
  GraphicNode path = Node("p", GraphicNodeKind::Path);
  path.path.sources = {"s", "s", "grp"};
  path.transform.positionX.constant = 100;
  GraphicNode grp = Node("grp", GraphicNodeKind::Group);
  GraphicNode inGroup = Node("s2", GraphicNodeKind::Ellipse, "grp");
  GraphicNode hiddenInGroup = Node("s3", GraphicNodeKind::Ellipse, "grp");
  hiddenInGroup.visible = false;
  GraphicNode s = Node("s", GraphicNodeKind::Rectangle);
  s.outlineOnly = true;
  s.transform.positionX.constant = 110;
  std::vector<GraphicNode> nodes = {path, s, grp, inGroup, hiddenInGroup};
  EXPECT_TRUE(ResolveGraphicOutlines(nodes, 0));
  ASSERT_EQ(nodes[0].path.contours.size(), 2u);  // s once, s2; not the hidden s3
  EXPECT_TRUE(nodes[0].path.sources.empty());
  EXPECT_EQ(nodes[0].path.contours[0].startX.constant, 60);  // (50, -50) of s, 10 right of the path
  EXPECT_FALSE(nodes[1].visible);                            // outline-only: served, then hidden
  EXPECT_EQ(nodes[1].kind, GraphicNodeKind::Rectangle);

  nodes = {path, s};
  nodes[0].transform.scaleX.constant = 0;  // no inverse: only its own contours, none
  EXPECT_TRUE(ResolveGraphicOutlines(nodes, 0));
  EXPECT_TRUE(nodes[0].path.contours.empty());
  EXPECT_FALSE(nodes[0].visible);
}

TEST(GraphicOutlines, CompoundPathOfARepeatedShape) {
  GraphicNode row = Node("row", GraphicNodeKind::Group);
  row.repeater.enabled = true;
  GraphicNode path = Node("p", GraphicNodeKind::Path);
  path.path.sources = {"s"};
  std::vector<GraphicNode> nodes = {row, Node("s", GraphicNodeKind::Rectangle, "row"), path};
  ASSERT_TRUE(ExpandGraphicRepeaters(nodes, 0));
  EXPECT_TRUE(ResolveGraphicOutlines(nodes, 0));
  const GraphicNode& merged = nodes.back();
  ASSERT_EQ(merged.path.contours.size(), 3u);
  // s#2, s#1, s#0 in list order, each at its copy's place.
  EXPECT_EQ(merged.path.contours[0].startX.constant, 250);
  EXPECT_EQ(merged.path.contours[1].startX.constant, 150);
  EXPECT_EQ(merged.path.contours[2].startX.constant, 50);
}

TEST(GraphicOutlines, ParentLoopsDoNotHang) {
  GraphicNode a = Node("a", GraphicNodeKind::Group, "b");
  a.operators.trim.enabled = true;
  a.operators.trim.end.constant = 50;
  GraphicNode b = Node("b", GraphicNodeKind::Group, "a");
  GraphicNode path = Node("p", GraphicNodeKind::Path);
  path.path.sources = {"a"};
  path.transformParentId = "p";
  std::vector<GraphicNode> nodes = {a, b, Node("r", GraphicNodeKind::Rectangle, "a"), path};
  EXPECT_TRUE(ResolveGraphicOutlines(nodes, 0));
  EXPECT_EQ(nodes[2].kind, GraphicNodeKind::Path);
}

}  // namespace
}  // namespace mt::project
