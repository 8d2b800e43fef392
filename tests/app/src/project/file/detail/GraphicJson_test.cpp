// The graphic definition object with its parameter values, nodes, value objects and
// authoring aids: a definition using every record round-trips, and the refusals and
// tolerated values of each reader.

#include <gtest/gtest.h>

#include "project/file/GraphicDefinitionJson.h"
#include "project/file/detail/SectionJson.h"
#include "project/graphics/GraphicValidation.h"
#include "support/GraphicFixtures.h"
#include "support/SectionJsonTestSupport.h"

namespace mt::project {
namespace {

using testing::BadCase;
using testing::J;
using testing::kAbsent;
using testing::Patched;
using testing::Written;
using testing::WrittenText;

zk::Curve Keyed(double value) {
  zk::Curve curve = zk::ConstantCurve(value);
  curve.keys.push_back(zk::Keyframe{.time = 50, .value = value + 1});
  return curve;
}

// The fixture that uses every part, with the value objects set away from their defaults.
GraphicDefinition Definition() {
  GraphicDefinition d = support::EveryPartGraphicDefinition();
  d.description = L"Über";
  d.frameQuantize = true;
  d.stageColor = {1.0f, 1.0f, 1.0f, 0.5f};
  d.fit = GraphicFitMode::Stretch;
  d.fitAnchor = GraphicFitAnchor::BottomRight;
  d.parameters[0].detail = L"shown below";
  d.parameters[0].defaultValue.text = L"Hello";
  d.authoring.onion.anchor = 12;
  for (GraphicNode& node : d.nodes) {
    node.visibleFrom = 10;
    node.locked = node.kind == GraphicNodeKind::Rectangle;
    node.blend = 6;
    node.transform.skewAxis = Keyed(3);
    node.fill.kind = GraphicPaintKind::LinearGradient;
    node.fill.localCoordinates = true;
    node.fill.stops.push_back({Keyed(0.25), {}});
    node.fill.stops.push_back({zk::ConstantCurve(1), {}});
    GraphicGradientStop opacity;
    opacity.offset = Keyed(0.5);
    opacity.color.alpha = Keyed(0.1);
    node.fill.opacityStops.push_back(opacity);
    node.stroke.enabled = true;
    node.stroke.join = GraphicStrokeJoin::Bevel;
    node.stroke.cap = GraphicStrokeCap::Square;
    node.stroke.dashPattern = {Keyed(4), zk::ConstantCurve(2)};
    GraphicFilter glow;
    glow.kind = GraphicFilterKind::Glow;
    glow.enabled = true;
    glow.radius = Keyed(8);
    node.filters.push_back(glow);
  }
  GraphicNode& text = d.nodes[5];
  text.text.suffix = L"!";
  text.text.typewriter = true;
  text.text.layoutBox = true;
  text.text.boxAlign = 3;
  text.text.boxVerticalAlign = 2;
  text.text.align = 0;
  GraphicNode& box = d.nodes[6];
  box.operators.trim.enabled = true;
  box.operators.trim.mode = GraphicTrimMode::Sequential;
  box.shape.reversed = true;
  GraphicNode& curve = d.nodes[7];
  curve.shape.cornerRadius = zk::ConstantCurve(4);
  curve.path.nonzeroFill = true;
  curve.path.contours[0].closed = true;
  d.nodes[8].video.fit = GraphicVideoFit::Contain;
  d.nodes[8].video.fitBeforeTransform = true;
  d.nodes[9].polystar.type = GraphicPolystarType::Polygon;
  d.nodes[9].polystar.reversed = true;
  d.nodes[11].repeater.stacking = GraphicRepeaterStacking::OriginalBehind;
  return d;
}

TEST(GraphicJsonTest, ADefinitionWithEveryRecordRoundTrips) {
  const GraphicDefinition d = Definition();
  std::string message;
  ASSERT_TRUE(ValidateGraphicDefinition(d, &message)) << message;
  const std::string text = WrittenText(WriteGraphicDefinition, d);
  GraphicDefinition read;
  std::string error;
  ASSERT_TRUE(DeserializeGraphicDefinition(J(text), &read, &error)) << error;
  EXPECT_EQ(read, d);
  EXPECT_EQ(WrittenText(WriteGraphicDefinition, read), text);
  EXPECT_EQ(SerializeGraphicDefinition(d).Write(), text);

  // A font's path and address are kept as text, never used by the reader.
  EXPECT_EQ(read.fonts[0].assetPath, d.fonts[0].assetPath);
  EXPECT_EQ(read.fonts[0].sourceUrl, "https://fonts.example/inter");

  Project project;
  project.EnsureUnique();
  project.NoteId(50);
  ASSERT_TRUE(ReadGraphicDefinition(J(text), &read, project, nullptr));
  EXPECT_EQ(project.IdCounter(), 50u);
  ASSERT_TRUE(ReadGraphicDefinition(Patched(J(text), "id", "120"), &read, project, nullptr));
  EXPECT_EQ(project.IdCounter(), 120u);
}

TEST(GraphicJsonTest, DefaultsAreLeftOutAndReadBack) {
  GraphicDefinition d = support::ValidGraphicDefinition();
  const Json written = Written(WriteGraphicDefinition, d);
  for (const char* key : {"authoring", "description", "frameQuantize", "frameRate", "labels", "stageColor"}) {
    EXPECT_FALSE(written.Has(key)) << key;
  }
  const Json node = Written(WriteGraphicNode, GraphicNode{});
  EXPECT_EQ(node.Size(), 12u) << node.Write();
  for (const char* key :
       {"transformParentId", "role", "visibleFrom", "condition", "outlineOnly", "operators", "repeater"}) {
    EXPECT_FALSE(node.Has(key)) << key;
  }
  GraphicNode read;
  ASSERT_TRUE(ReadGraphicNode(Patched(node, "transform/skewAxis", kAbsent), &read, nullptr));
  EXPECT_EQ(read, GraphicNode{});

  // Layout box off: margin not written, reads back as its default.
  GraphicNode text;
  text.kind = GraphicNodeKind::Text;
  text.text.margin = zk::ConstantCurve(50);
  ASSERT_TRUE(ReadGraphicNode(Written(WriteGraphicNode, text), &read, nullptr));
  EXPECT_EQ(read.text.margin, zk::ConstantCurve(120));
}

TEST(GraphicJsonTest, DefinitionRefusals) {
  const Json base = Written(WriteGraphicDefinition, Definition());
  const BadCase cases[] = {
      {"", "[]", "Expected a Graphic definition object."},
      {"id", "-1", "A Graphic definition has a negative id, which is not an id."},
      {"presetVersion", "-1", "A Graphic definition has a preset version outside the range a project can hold."},
      {"presetVersion", "4294967296",
       "A Graphic definition has a preset version outside the range a project can hold."},
      {"canvasWidth", "16385", "A Graphic definition has invalid canvas dimensions."},
      {"canvasHeight", kAbsent.data(), "A Graphic definition has invalid canvas dimensions."},
      {"bindings", kAbsent.data(), "A Graphic definition is missing a required collection."},
      {"fonts", R"([{"id": "x"}])", "A Graphic font asset is invalid."},
      {"sounds", "[1]", "A Graphic sound cue is invalid."},
      {"parameters", R"([{"id": "p", "type": "slider", "choices": []}])", "A Graphic parameter definition is invalid."},
      {"parameters", R"([{"id": "p", "type": "text"}])", "A Graphic parameter definition is invalid."},
      {"parameters", R"([{"id": "p", "type": "text", "choices": [], "defaultValue": {"type": "Number"}}])",
       "A Graphic parameter value has an invalid type."},
      {"bindings", "[2]", "A Graphic parameter binding is invalid."},
      {"nodes", "[2]", "Expected a Graphic node object."},
      {"frameRate", "3", "Expected a rational object."},
      {"frameQuantize", "1", "A Graphic frame quantize flag is invalid."},
      {"stageColor", "[]", "Expected a color object."},
      {"labels", "{}", "Graphic labels must be an array."},
      {"labels", R"([{"name": "a", "time": "10"}])", "A Graphic label is invalid."},
      {"authoring", "[]", "A Graphic definition's authoring state is invalid."},
      {"authoring", R"({"grid": []})", "A Graphic definition's authoring state is invalid."},
      {"authoring", R"({"layers": [3]})", "A Graphic layer's authoring state is invalid."},
      {"authoring", R"({"guides": [{"orientation": "Vertical", "position": 10}]})",
       "A Graphic ruler guide is invalid."},
      {"authoring", R"({"guides": [{"orientation": "vertical", "position": "10"}]})",
       "A Graphic ruler guide is invalid."},
      {"authoring", R"({"onion": {"anchor": "first"}})", "A Graphic onion skin anchor is invalid."},
      {"authoring", R"({"matchPoints": [1]})", "A Graphic Match Point is invalid."},
      {"authoring", R"({"guideLinks": [1]})", "A Graphic guide link is invalid."},
  };
  for (const BadCase& c : cases) {
    GraphicDefinition d = Definition();
    std::string error;
    EXPECT_FALSE(DeserializeGraphicDefinition(Patched(base, c.path, c.text), &d, &error)) << c;
    EXPECT_EQ(error, c.message) << c;
    EXPECT_EQ(d, Definition()) << c;
  }
}

TEST(GraphicJsonTest, ToleratedDefinitionValues) {
  const Json base = Written(WriteGraphicDefinition, support::ValidGraphicDefinition());
  GraphicDefinition read;
  ASSERT_TRUE(DeserializeGraphicDefinition(
      Patched(Patched(Patched(base, "fit", R"("Stretch")"), "fitAnchor", R"("middle")"), "sounds", "{}"), &read,
      nullptr));
  EXPECT_EQ(read.fit, GraphicFitMode::Fit);
  EXPECT_EQ(read.fitAnchor, GraphicFitAnchor::Center);
  EXPECT_TRUE(read.sounds.empty());
  ASSERT_TRUE(DeserializeGraphicDefinition(Patched(base, "presetVersion", "4294967295"), &read, nullptr));
  EXPECT_EQ(Written(WriteGraphicDefinition, read)["presetVersion"].AsInt(), 4294967295);

  GraphicAuthoring authoring;
  ASSERT_TRUE(ReadGraphicAuthoring(J(R"({"layers": [{"color": 12}, {"color": -1}], "grid": {"majorEvery": 250000},
      "onion": {"framesAfter": 5000000, "anchor": 2.5}})"),
                                   &authoring, nullptr));
  EXPECT_EQ(authoring.layers[0].color, 0);
  EXPECT_EQ(authoring.layers[1].color, 0);
  EXPECT_EQ(authoring.grid.majorEvery, 100000);
  EXPECT_EQ(authoring.onion.framesAfter, 1000000);
  EXPECT_EQ(authoring.onion.anchor, 3);
}

TEST(GraphicJsonTest, ParameterValues) {
  struct Case {
    const char* json;
    const char* message;  // null: accepted
  };
  const Case cases[] = {
      {R"({"type": "Number"})", "A Graphic parameter value has an invalid type."},
      {"{}", "A Graphic parameter value has an invalid type."},
      {R"({"type": "number"})", "Expected a curve object."},
      {R"({"type": "point", "x": {}})", "Expected a curve object."},
      {R"({"type": "color", "color": {"red": {}}})", "Expected a curve object."},
      {"[]", "Expected a Graphic parameter value object."},
  };
  for (const Case& c : cases) {
    GraphicParameterValue value;
    value.text = L"kept";
    std::string error;
    EXPECT_FALSE(ReadGraphicParameterValue(J(c.json), &value, &error)) << c.json;
    EXPECT_EQ(error, c.message) << c.json;
    EXPECT_EQ(value.text, L"kept");
  }
  GraphicParameterValue value;
  ASSERT_TRUE(ReadGraphicParameterValue(J(R"({"type": "toggle", "toggle": 1})"), &value, nullptr));
  EXPECT_TRUE(value.toggle);
  ASSERT_TRUE(ReadGraphicParameterValue(J(R"({"type": "choice", "choice": 2.6})"), &value, nullptr));
  EXPECT_EQ(value.choice, 3);
  ASSERT_TRUE(ReadGraphicParameterValue(J(R"({"type": "media", "mediaId": 7, "sourceIn": "soon"})"), &value, nullptr));
  EXPECT_EQ(value.mediaId, 7u);
  EXPECT_EQ(value.sourceIn, kGraphicUnsetTime);
  EXPECT_EQ(WrittenText(WriteGraphicParameterValue, value), R"({"mediaId":7,"type":"media"})");

  GraphicParameterValue odd;
  odd.type = static_cast<GraphicParameterType>(9);
  odd.toggle = true;
  EXPECT_EQ(WrittenText(WriteGraphicParameterValue, odd), R"({"type":"text"})");
  ASSERT_TRUE(ReadGraphicParameterValue(Written(WriteGraphicParameterValue, odd), &value, nullptr));
  EXPECT_EQ(value, GraphicParameterValue{});
}

TEST(GraphicJsonTest, NodeRefusals) {
  GraphicNode text;
  text.kind = GraphicNodeKind::Text;
  GraphicNode path;
  path.kind = GraphicNodeKind::Path;
  GraphicNode video;
  video.kind = GraphicNodeKind::Video;
  GraphicNode star;
  star.kind = GraphicNodeKind::Polystar;
  GraphicNode rect;
  rect.kind = GraphicNodeKind::Rectangle;
  struct Case {
    const GraphicNode& node;
    BadCase bad;
  };
  const Case cases[] = {
      {rect, {"", "1", "Expected a Graphic node object."}},
      {rect, {"kind", R"("Group")", "A Graphic node has an invalid kind."}},
      {rect, {"role", R"("Layer")", "A Graphic node has an invalid role."}},
      {rect, {"visibleFrom", R"("10")", "A Graphic visibility start must be a tick value."}},
      {rect, {"visibleUntil", "true", "A Graphic visibility end must be a tick value."}},
      {rect, {"transform", "[]", "Expected a Graphic transform object."}},
      {rect, {"transform/skewY", kAbsent.data(), "Expected a curve object."}},
      {rect, {"opacity", kAbsent.data(), "Expected a curve object."}},
      {rect, {"filters", kAbsent.data(), "Graphic node filters must be an array."}},
      {rect, {"filters", "[1]", "Expected a Graphic filter object."}},
      {rect, {"filters", R"([{"kind": "shine"}])", "A Graphic filter has an invalid kind."}},
      {rect, {"condition", R"("sometimes")", "A Graphic node has an invalid condition."}},
      {rect, {"outlineOnly", R"("true")", "A Graphic node's outline-only flag is invalid."}},
      {rect, {"operators", "5", "Graphic outline operators must be an object."}},
      {rect, {"operators", R"({"trim": 5})", "A Graphic trim is invalid."}},
      {rect, {"operators", R"({"trim": {"mode": "parallel"}})", "A Graphic trim is invalid."}},
      {rect, {"repeater", "[]", "A Graphic repeater must be an object."}},
      {rect, {"repeater", R"({"stacking": "behind"})", "A Graphic repeater has an invalid stacking."}},
      {rect, {"shape/height", kAbsent.data(), "A Graphic shape node has an invalid payload."}},
      {rect, {"fill", "1", "Expected a Graphic paint object."}},
      {rect, {"fill/kind", R"("Solid")", "A Graphic paint is invalid."}},
      {rect, {"fill/color/red", kAbsent.data(), "A Graphic paint is invalid."}},
      {rect, {"fill/stops", kAbsent.data(), "Graphic paint stops must be an array."}},
      {rect, {"fill/stops", R"([{"offset": {}, "color": {"green": {}}}])", "Expected a curve object."}},
      {rect, {"fill/stops", "[7]", "A Graphic paint is invalid."}},
      {rect, {"fill/opacityStops", "{}", "Graphic opacity stops must be an array."}},
      {rect, {"stroke", "1", "Expected a Graphic stroke object."}},
      {rect, {"stroke/join", R"("Round")", "A Graphic stroke is invalid."}},
      {rect, {"stroke/dashPattern", "{}", "A Graphic stroke is invalid."}},
      {rect, {"stroke/paint/kind", kAbsent.data(), "A Graphic stroke is invalid."}},
      {rect, {"stroke/dashOffset", "3", "Expected a curve object."}},
      {text, {"text", kAbsent.data(), "A Graphic text node has no payload."}},
      {text, {"text/align", R"("middle")", "A Graphic text node has invalid alignment."}},
      {text, {"text/boxAlign", R"("middle")", "A Graphic text node has invalid box alignment."}},
      {text, {"text/boxVerticalAlign", R"("center")", "A Graphic text node has invalid box vertical alignment."}},
      {text, {"text/size", kAbsent.data(), "Expected a curve object."}},
      {text, {"text/program", "{}", "A title unit program has no group list."}},
      {path, {"path", "1", "A Graphic path node has an invalid payload."}},
      {path, {"path/contours", "{}", "A Graphic path's contours must be an array."}},
      {path, {"path/contours", R"([{"startX": {}, "startY": {}}])", "A Graphic path node has an invalid payload."}},
      {path,
       {"path/contours", R"([{"startX": {}, "startY": {}, "segments": [3]}])",
        "A Graphic path node has an invalid payload."}},
      {path,
       {"path/contours", R"([{"startX": {}, "startY": {}, "segments": [{"control1X": {}}]}])",
        "Expected a curve object."}},
      {path, {"path/contours", kAbsent.data(), "A Graphic path node has an invalid payload."}},
      {path, {"path/sources", R"(["a", 3])", "A Graphic path source must be an id."}},
      {path, {"path/sources", "{}", "A Graphic path's sources must be an array."}},
      {path, {"shape", "[]", "A Graphic path's box is invalid."}},
      {video, {"shape", kAbsent.data(), "A Graphic video node has an invalid payload."}},
      {video, {"video/fit", R"("fill")", "A Graphic video node has an invalid payload."}},
      {video, {"video/fitBeforeTransform", "1", "A Graphic video node has an invalid transform-fit flag."}},
      {star, {"polystar/type", R"("Polygon")", "A Graphic polystar has an invalid payload."}},
      {star, {"polystar/points", kAbsent.data(), "A Graphic polystar has an invalid payload."}},
  };
  for (const Case& c : cases) {
    GraphicNode node;
    node.id = "kept";
    std::string error;
    EXPECT_FALSE(ReadGraphicNode(Patched(Written(WriteGraphicNode, c.node), c.bad.path, c.bad.text), &node, &error))
        << c.bad;
    EXPECT_EQ(error, c.bad.message) << c.bad;
    EXPECT_EQ(node.id, "kept") << c.bad;
  }
}

TEST(GraphicJsonTest, ToleratedNodeValues) {
  GraphicNode node;
  const Json base = Written(WriteGraphicNode, GraphicNode{});
  ASSERT_TRUE(
      ReadGraphicNode(Patched(Patched(base, "visibleFrom", "1.5"), "blend", R"("color dodge")"), &node, nullptr));
  EXPECT_EQ(node.visibleFrom, 2);
  EXPECT_EQ(node.blend, 0);
  ASSERT_TRUE(ReadGraphicNode(Patched(Patched(base, "operators", "{}"), "repeater", "{}"), &node, nullptr));
  EXPECT_EQ(Written(WriteGraphicNode, node), base);
  // A group ignores a text payload; a single-contour path with no segment reads empty.
  ASSERT_TRUE(ReadGraphicNode(Patched(base, "text", "{}"), &node, nullptr));
  GraphicNode path;
  path.kind = GraphicNodeKind::Path;
  ASSERT_TRUE(ReadGraphicNode(
      Patched(Written(WriteGraphicNode, path), "path", R"({"startX": {}, "startY": {}, "segments": []})"), &node,
      nullptr));
  EXPECT_TRUE(node.path.contours.empty());
  GraphicNode odd;
  odd.kind = static_cast<GraphicNodeKind>(9);
  EXPECT_EQ(Written(WriteGraphicNode, odd)["kind"].AsStringRef(), "group");
}

}  // namespace
}  // namespace mt::project
