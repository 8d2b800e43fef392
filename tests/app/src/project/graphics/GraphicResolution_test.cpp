#include "project/graphics/GraphicResolution.h"

#include <gtest/gtest.h>

#include "support/GraphicFixtures.h"

namespace mt::project {
namespace {

constexpr int64_t kSecond = zk::kTicksPerSecond;

GraphicParameterDefinition Parameter(const char* id, GraphicParameterType type) {
  GraphicParameterDefinition parameter;
  parameter.id = id;
  parameter.label = L"Label";
  parameter.type = type;
  parameter.defaultValue.type = type;
  parameter.minimum = -1000;
  parameter.maximum = 1000;
  return parameter;
}

GraphicNode Node(const char* id, GraphicNodeKind kind) {
  GraphicNode node;
  node.id = id;
  node.name = L"Node";
  node.kind = kind;
  return node;
}

// A text node "title" with a font, a rectangle "box", and one parameter per kind.
GraphicDefinition Scene() {
  GraphicDefinition d = support::ValidGraphicDefinition(3);
  GraphicFontAsset font;
  font.id = "inter";
  font.family = L"Inter";
  font.assetPath = "bundled://fonts/Inter/Inter-Regular.ttf";
  font.sha256 = std::string(64, '0');
  font.licenseId = "OFL-1.1";
  font.copyright = "c";
  font.sourceUrl = "u";
  font.supportedScripts = {"Latn"};
  d.fonts.push_back(font);
  GraphicNode title = Node("title", GraphicNodeKind::Text);
  title.text.fontAssetId = "inter";
  title.text.text = L"Hello";
  title.text.program = TitleUnitProgram{};
  title.text.program->groups.emplace_back().match = L"Hello";
  title.text.program->groups.emplace_back().spans = {{0, 1}};
  d.nodes = {title, Node("box", GraphicNodeKind::Rectangle)};
  GraphicParameterDefinition choice = Parameter("choice", GraphicParameterType::Choice);
  choice.choices = {L"a", L"b", L"c", L"d", L"e", L"f"};
  d.parameters = {Parameter("number", GraphicParameterType::Number),
                  Parameter("color", GraphicParameterType::Color),
                  choice,
                  Parameter("text", GraphicParameterType::Text),
                  Parameter("toggle", GraphicParameterType::Toggle),
                  Parameter("point", GraphicParameterType::Point)};
  return d;
}

GraphicParameterOverride Override(const char* id, GraphicParameterType type) {
  GraphicParameterOverride entry;
  entry.parameterId = id;
  entry.value.type = type;
  return entry;
}

const GraphicNode& Find(const std::vector<GraphicNode>& nodes, const char* id) {
  for (const GraphicNode& node : nodes) {
    if (node.id == id) return node;
  }
  throw std::logic_error("no such node");
}

TEST(GraphicResolution, WithoutBindingsTheNodesComeBack) {
  const GraphicDefinition d = Scene();
  GraphicInstance instance{d.id, {}, 0};
  std::vector<GraphicNode> nodes;
  std::string message = "untouched";
  ASSERT_TRUE(ResolveGraphicNodes(d, instance, kSecond, &nodes, &message));
  EXPECT_EQ(nodes, d.nodes);
  EXPECT_EQ(message, "untouched");
  EXPECT_FALSE(ResolveGraphicNodes(d, instance, 0, nullptr, &message));
  EXPECT_EQ(message, "A Graphic render has no node destination.");
}

TEST(GraphicResolution, NumbersColoursAndPoints) {
  GraphicDefinition d = Scene();
  d.bindings = {
      {"number", "box", "opacity", 2.0, 10.0}, {"color", "box", "fill.color"}, {"point", "box", "anchor", 1.0, 5.0}};
  d.parameters[1].defaultValue.color.red.constant = 0.25;
  GraphicInstance instance{d.id, {Override("number", GraphicParameterType::Number)}, 0};
  instance.overrides[0].value.number.SetKey(0, 0, zk::Interpolation::Linear);
  instance.overrides[0].value.number.SetKey(2 * kSecond, 100, zk::Interpolation::Linear);
  std::vector<GraphicNode> nodes;
  std::vector<GraphicBindingTraceEntry> trace;
  ASSERT_TRUE(ResolveGraphicNodes(d, instance, kSecond, &nodes, nullptr, &trace));
  const GraphicNode& box = Find(nodes, "box");
  EXPECT_EQ(box.opacity.constant, 110);  // 50 x 2 + 10, unclamped
  EXPECT_TRUE(box.opacity.keys.empty());
  EXPECT_FLOAT_EQ(box.fill.color.red.constant, 0.25);
  EXPECT_EQ(box.transform.anchorX.constant, 5);
  ASSERT_EQ(trace.size(), 3u);
  EXPECT_EQ(trace[0].source, "override");
  EXPECT_EQ(trace[0].value.number.constant, 110);
  EXPECT_EQ(trace[1].source, "default");
  EXPECT_EQ(trace[1].value.type, GraphicParameterType::Color);
  EXPECT_EQ(trace[2].value.x.constant, 5);
  EXPECT_EQ(trace[2].property, "anchor");

  // Colour channels are clamped after the binding's scale and offset.
  d.bindings = {{"color", "box", "fill.color"}};
  d.parameters[1].defaultValue.color.red.constant = 1.2;
  d.parameters[1].defaultValue.color.green.constant = -0.1;
  ASSERT_TRUE(ResolveGraphicNodes(d, GraphicInstance{d.id, {}, 0}, 0, &nodes));
  EXPECT_EQ(Find(nodes, "box").fill.color.red.constant, 1);
  EXPECT_EQ(Find(nodes, "box").fill.color.green.constant, 0);
}

TEST(GraphicResolution, ChoicesAreClampedPerProperty) {
  struct Case {
    int32_t choice;
    const char* property;
    int32_t expected;
  };
  // Only choices within the parameter's list pass validation, so the clamps are seen
  // from above: 5 is past every alignment's range.
  const Case cases[] = {{5, "text.align", 3},          {5, "layout.align", 1},
                        {5, "text.vertical-align", 2}, {5, "layout.vertical-align", 2},
                        {2, "layout.align", 2},        {0, "text.align", 0}};
  for (const Case& c : cases) {
    GraphicDefinition d = Scene();
    d.bindings = {{"choice", "title", c.property}};
    d.parameters[2].defaultValue.choice = c.choice;
    std::vector<GraphicNode> nodes;
    ASSERT_TRUE(ResolveGraphicNodes(d, GraphicInstance{d.id, {}, 0}, 0, &nodes)) << c.property;
    const GraphicTextNode& text = Find(nodes, "title").text;
    const int32_t got = std::string_view(c.property) == "text.align"            ? text.align
                        : std::string_view(c.property) == "layout.align"        ? text.boxAlign
                        : std::string_view(c.property) == "text.vertical-align" ? text.verticalAlign
                                                                                : text.boxVerticalAlign;
    EXPECT_EQ(got, c.expected) << c.choice << " " << c.property;
  }
  GraphicDefinition d = Scene();
  d.bindings = {{"choice", "box", "rotation", 10.0, -5.0}};
  d.parameters[2].defaultValue.choice = 4;
  std::vector<GraphicNode> nodes;
  ASSERT_TRUE(ResolveGraphicNodes(d, GraphicInstance{d.id, {}, 0}, 0, &nodes));
  EXPECT_EQ(Find(nodes, "box").transform.rotation.constant, 35);
}

TEST(GraphicResolution, EmphasisRewritesContentGroupsOnly) {
  GraphicDefinition d = Scene();
  d.bindings = {{"text", "title", "text.emphasis"}};
  GraphicInstance instance{d.id, {Override("text", GraphicParameterType::Text)}, 0};
  instance.overrides[0].value.text = L"  Hello \t";
  std::vector<GraphicNode> nodes;
  std::vector<GraphicBindingTraceEntry> trace;
  ASSERT_TRUE(ResolveGraphicNodes(d, instance, 0, &nodes, nullptr, &trace));
  const TitleUnitProgram& program = *Find(nodes, "title").text.program;
  EXPECT_EQ(program.groups[0].match, L"Hello");
  EXPECT_TRUE(program.groups[1].match.empty());
  EXPECT_EQ(trace[0].note, "emphasis matched");

  d.nodes[0].text.program->groups[0].colorEnabled = true;
  d.nodes[0].text.program->groups[0].scale = 2;
  d.nodes[0].text.program->groups[0].segments.emplace_back();
  instance.overrides[0].value.text = L"   ";
  ASSERT_TRUE(ResolveGraphicNodes(d, instance, 0, &nodes, nullptr, &trace));
  const TitleUnitGroup& reset = Find(nodes, "title").text.program->groups[0];
  EXPECT_TRUE(reset.match.empty());
  EXPECT_FALSE(reset.colorEnabled);
  EXPECT_EQ(reset.scale, 1);
  EXPECT_TRUE(reset.segments.empty());
  EXPECT_EQ(trace[0].note, "emphasis did not match");
}

TEST(GraphicResolution, TypewriterSuffixAndVisibility) {
  struct Case {
    double duration;  // seconds
    int64_t t;
    const wchar_t* text;
  };
  const Case cases[] = {
      {1.6, 0, L"%"},  // only the suffix at the start
      {1.0, kSecond / 2, L"Hel%"},
      {1.0, kSecond, L"Hello%"},
      {0.0, 12700800000 / 5, L"H%"},  // 0 s reads as 0.05 s (12700800000 ticks): a fifth of it shows one
      {0.0, 12700800000 / 5 + 1, L"He%"},
      {100.0, 30 * kSecond, L"Hel%"},  // 100 s reads as 60 s
  };
  for (const Case& c : cases) {
    GraphicDefinition d = Scene();
    d.nodes[0].text.typewriter = true;
    d.nodes[0].text.typewriterDuration.constant = c.duration;
    d.nodes[0].text.suffix = L"%";
    std::vector<GraphicNode> nodes;
    ASSERT_TRUE(ResolveGraphicNodes(d, GraphicInstance{d.id, {}, 0}, c.t, &nodes));
    EXPECT_EQ(Find(nodes, "title").text.text, c.text) << c.duration << " s at " << c.t;
  }

  GraphicDefinition d = Scene();
  d.nodes[1].visibleFrom = kSecond;
  d.nodes[1].visibleUntil = 2 * kSecond;
  std::vector<GraphicNode> nodes;
  for (const auto& [t, visible] : {std::pair{kSecond - 1, false}, {kSecond, true}, {2 * kSecond, false}}) {
    ASSERT_TRUE(ResolveGraphicNodes(d, GraphicInstance{d.id, {}, 0}, t, &nodes));
    EXPECT_EQ(Find(nodes, "box").visible, visible) << t;
  }
}

TEST(GraphicResolution, SizeBindingGrowsTheBox) {
  GraphicDefinition d = Scene();
  d.nodes[0].text.size.constant = 50;
  d.nodes[0].text.boxWidth.constant = 300;
  d.nodes[0].text.boxHeight.constant = 60;
  d.nodes[0].text.text = L"one\ntwo\nthree";
  d.parameters[0].defaultValue.number.constant = 100;
  d.bindings = {{"number", "title", "text.size"}};
  std::vector<GraphicNode> nodes;
  ASSERT_TRUE(ResolveGraphicNodes(d, GraphicInstance{d.id, {}, 0}, 0, &nodes));
  EXPECT_EQ(Find(nodes, "title").text.boxWidth.constant, 600);
  EXPECT_EQ(Find(nodes, "title").text.boxHeight.constant, 300);  // three lines of 100 beat twice 60

  d.bindings.push_back({"number", "title", "text.box-width"});
  ASSERT_TRUE(ResolveGraphicNodes(d, GraphicInstance{d.id, {}, 0}, 0, &nodes));
  EXPECT_EQ(Find(nodes, "title").text.boxWidth.constant, 100);  // bound itself: the binding's value stays
}

TEST(GraphicResolution, LayoutBoxPlacesTheText) {
  GraphicDefinition d = Scene();
  GraphicTextNode& text = d.nodes[0].text;
  text.layoutBox = true;
  text.margin.constant = 100;
  text.padding.constant = 10;
  text.boxWidth.constant = 400;
  text.boxAlign = 2;
  text.boxVerticalAlign = 0;
  std::vector<GraphicNode> nodes;
  ASSERT_TRUE(ResolveGraphicNodes(d, GraphicInstance{d.id, {}, 0}, 0, &nodes));
  const GraphicNode& placed = Find(nodes, "title");
  EXPECT_EQ(placed.transform.positionX.constant, 1920 - 100 - 200);
  EXPECT_EQ(placed.transform.positionY.constant, 100 + 880 / 2.0);  // height: the canvas less both margins
  EXPECT_EQ(placed.text.boxWidth.constant, 380);
  EXPECT_EQ(placed.text.boxHeight.constant, 860);
}

TEST(GraphicResolution, RepeatersGuidesAndPolystarsReachTheFrame) {
  GraphicDefinition d = Scene();
  GraphicNode row = Node("row", GraphicNodeKind::Group);
  row.repeater.enabled = true;
  row.repeater.copies.constant = 2;
  GraphicNode star = Node("star", GraphicNodeKind::Polystar);
  star.parentId = "row";
  GraphicNode guide = Node("guide", GraphicNodeKind::Group);
  guide.role = GraphicNodeRole::GuideLayer;
  d.nodes = {row, star, guide};
  std::vector<GraphicNode> nodes;
  ASSERT_TRUE(ResolveGraphicNodes(d, GraphicInstance{d.id, {}, 0}, 0, &nodes));
  std::vector<std::string> ids;
  for (const GraphicNode& node : nodes) ids.push_back(node.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"row", "row#1", "star#1", "row#0", "star#0", "guide"}));
  EXPECT_EQ(Find(nodes, "star#0").kind, GraphicNodeKind::Path);
  EXPECT_FALSE(Find(nodes, "guide").visible);
}

// A failed frame publishes nothing: the caller's previous nodes and trace stay as they
// were, whether validation refuses the definition or a later pass stops mid-way.
TEST(GraphicResolution, AFailedFrameLeavesTheCallersListUntouched) {
  GraphicDefinition d = Scene();
  d.bindings = {{"number", "box", "opacity"}};
  GraphicNode row = Node("row", GraphicNodeKind::Group);
  row.repeater.enabled = true;
  row.repeater.copies.constant = 1000;
  d.nodes.push_back(row);
  for (int i = 0; i < 60; ++i) {
    GraphicNode dot = Node("dot", GraphicNodeKind::Ellipse);
    dot.id += std::to_string(i);
    dot.parentId = "row";
    d.nodes.push_back(dot);
  }
  const std::vector<GraphicNode> previous = {Node("earlier", GraphicNodeKind::Rectangle)};
  const std::vector<GraphicBindingTraceEntry> previousTrace = {{"p", "n", "opacity", {}, "default", ""}};
  std::vector<GraphicNode> nodes = previous;
  std::vector<GraphicBindingTraceEntry> trace = previousTrace;
  std::string message;
  EXPECT_FALSE(ResolveGraphicNodes(d, GraphicInstance{d.id, {}, 0}, 0, &nodes, &message, &trace));
  EXPECT_EQ(message,
            "A Graphic repeater would draw more copies than one frame can hold. Reduce its copy count or the shapes it "
            "repeats.");
  EXPECT_EQ(nodes, previous);
  EXPECT_EQ(trace, previousTrace);

  d.nodes.resize(2);  // within the limit again
  d.bindings = {{"number", "ghost", "opacity"}};
  EXPECT_FALSE(ResolveGraphicNodes(d, GraphicInstance{d.id, {}, 0}, 0, &nodes, &message, &trace));
  EXPECT_EQ(message, "A Graphic binding references a missing item.");
  EXPECT_EQ(nodes, previous);
  EXPECT_EQ(trace, previousTrace);

  d.bindings.clear();
  EXPECT_FALSE(ResolveGraphicNodes(d, GraphicInstance{d.id + 1, {}, 0}, 0, &nodes, &message));
  EXPECT_EQ(message, "A Graphic instance references the wrong definition.");
  EXPECT_EQ(nodes, previous);
}

}  // namespace
}  // namespace mt::project
