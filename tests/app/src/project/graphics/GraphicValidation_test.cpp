#include "project/graphics/GraphicValidation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "support/GraphicFixtures.h"

namespace mt::project {
namespace {

constexpr int64_t kSecond = zk::kTicksPerSecond;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

constexpr auto& Parameter = support::MakeGraphicParameter;
GraphicNode Node(const char* id, GraphicNodeKind kind, const char* parent = "") {
  return support::MakeGraphicNode(id, kind, parent);
}
constexpr auto& Fixture = support::EveryPartGraphicDefinition;

GraphicNode& NodeOf(GraphicDefinition& d, const char* id) {
  for (GraphicNode& node : d.nodes) {
    if (node.id == id) return node;
  }
  throw std::logic_error("fixture node");
}

GraphicParameterDefinition& ParameterOf(GraphicDefinition& d, const char* id) {
  for (GraphicParameterDefinition& parameter : d.parameters) {
    if (parameter.id == id) return parameter;
  }
  throw std::logic_error("fixture parameter");
}

TEST(GraphicDefinitionValidation, TheFixtureIsValidAndLeavesTheMessageAlone) {
  std::string message = "untouched";
  EXPECT_TRUE(ValidateGraphicDefinition(Fixture(), &message));
  EXPECT_EQ(message, "untouched");
}

TEST(GraphicDefinitionValidation, EachRuleReportsItsSentence) {
  struct Case {
    const char* name;
    std::function<void(GraphicDefinition&)> mutate;
    const char* sentence;  // null: still valid
  };
  const Case cases[] = {
      // Identity, canvas and timing.
      {"no id", [](GraphicDefinition& d) { d.id = 0; }, "A Graphic definition has no project id."},
      {"id 0 and no name stops at the id",
       [](GraphicDefinition& d) {
         d.id = 0;
         d.name.clear();
       },
       "A Graphic definition has no project id."},
      {"preset id with a space", [](GraphicDefinition& d) { d.presetId = "lower third"; },
       "A Graphic definition has an invalid preset id."},
      {"empty preset id", [](GraphicDefinition& d) { d.presetId.clear(); },
       "A Graphic definition has an invalid preset id."},
      {"preset version 0", [](GraphicDefinition& d) { d.presetVersion = 0; },
       "A Graphic definition has no preset version."},
      {"63 hex digits", [](GraphicDefinition& d) { d.sourceHash = std::string(63, 'a'); },
       "A Graphic definition has an invalid source hash."},
      {"a g among 64", [](GraphicDefinition& d) { d.sourceHash = std::string(63, 'a') + "g"; },
       "A Graphic definition has an invalid source hash."},
      {"64 upper-case digits", [](GraphicDefinition& d) { d.sourceHash = std::string(64, 'E'); }, nullptr},
      {"no name", [](GraphicDefinition& d) { d.name.clear(); }, "A Graphic definition has no name."},
      {"16384 square canvas",
       [](GraphicDefinition& d) {
         d.canvasWidth = 16384;
         d.canvasHeight = 16384;
       },
       nullptr},
      {"16385 x 1 canvas",
       [](GraphicDefinition& d) {
         d.canvasWidth = 16385;
         d.canvasHeight = 1;
       },
       "A Graphic definition has invalid canvas dimensions."},
      {"0 wide canvas", [](GraphicDefinition& d) { d.canvasWidth = 0; },
       "A Graphic definition has invalid canvas dimensions."},
      {"intro 2 s and outro 3 s in 5 s",
       [](GraphicDefinition& d) {
         d.introDuration = 2 * kSecond;
         d.outroDuration = 3 * kSecond;
       },
       nullptr},
      {"intro 2 s and outro 3 s in 4.9 s",
       [](GraphicDefinition& d) {
         d.defaultDuration = 49 * kSecond / 10;
         d.introDuration = 2 * kSecond;
         d.outroDuration = 3 * kSecond;
         d.labels.clear();
         d.sounds.clear();
       },
       "A Graphic definition has invalid timing."},
      {"zero length", [](GraphicDefinition& d) { d.defaultDuration = 0; }, "A Graphic definition has invalid timing."},
      {"negative intro", [](GraphicDefinition& d) { d.introDuration = -1; },
       "A Graphic definition has invalid timing."},
      {"huge spans do not overflow into validity",
       [](GraphicDefinition& d) {
         d.introDuration = INT64_MAX;
         d.outroDuration = INT64_MAX;
       },
       "A Graphic definition has invalid timing."},
      // Fonts.
      {"font id with a slash", [](GraphicDefinition& d) { d.fonts[0].id = "a/b"; },
       "A Graphic definition has an invalid font asset."},
      {"repeated font id", [](GraphicDefinition& d) { d.fonts.push_back(d.fonts[0]); },
       "A Graphic definition has an invalid font asset."},
      {"font without family", [](GraphicDefinition& d) { d.fonts[0].family.clear(); },
       "A Graphic definition has an invalid font asset."},
      {"font digest too short", [](GraphicDefinition& d) { d.fonts[0].sha256 = "abc"; },
       "A Graphic definition has an invalid font asset."},
      {"font without licence", [](GraphicDefinition& d) { d.fonts[0].licenseId.clear(); },
       "A Graphic definition has an invalid font asset."},
      {"font without source", [](GraphicDefinition& d) { d.fonts[0].sourceUrl.clear(); },
       "A Graphic definition has an invalid font asset."},
      {"font without scripts", [](GraphicDefinition& d) { d.fonts[0].supportedScripts.clear(); },
       "A Graphic font does not declare script coverage."},
      // Parameters.
      {"repeated parameter", [](GraphicDefinition& d) { d.parameters.push_back(d.parameters[0]); },
       "A Graphic definition has an invalid parameter."},
      {"parameter without label", [](GraphicDefinition& d) { d.parameters[0].label.clear(); },
       "A Graphic definition has an invalid parameter."},
      {"default of another type",
       [](GraphicDefinition& d) { d.parameters[0].defaultValue.type = GraphicParameterType::Number; },
       "A Graphic definition has an invalid parameter."},
      {"default with a NaN colour",
       [](GraphicDefinition& d) { d.parameters[0].defaultValue.color.red.constant = kNaN; },
       "A Graphic definition has an invalid parameter."},
      {"minimum above maximum", [](GraphicDefinition& d) { ParameterOf(d, "size").minimum = 101; },
       "A Graphic definition has an invalid parameter."},
      {"infinite maximum",
       [](GraphicDefinition& d) { ParameterOf(d, "size").maximum = std::numeric_limits<double>::infinity(); },
       "A Graphic definition has an invalid parameter."},
      {"number default 500 in 0..100",
       [](GraphicDefinition& d) { ParameterOf(d, "size").defaultValue.number.constant = 500; },
       "A Graphic number parameter default is outside its range."},
      {"constant 500 but keys within 0..100",
       [](GraphicDefinition& d) {
         zk::Curve& number = ParameterOf(d, "size").defaultValue.number;
         number.constant = 500;
         number.SetKey(0, 10, zk::Interpolation::Linear);
         number.SetKey(kSecond, 90, zk::Interpolation::Linear);
       },
       nullptr},
      {"choice without choices", [](GraphicDefinition& d) { ParameterOf(d, "align").choices.clear(); },
       "A Graphic choice parameter has an invalid default."},
      {"choice default 3 of 3", [](GraphicDefinition& d) { ParameterOf(d, "align").defaultValue.choice = 3; },
       "A Graphic choice parameter has an invalid default."},
      {"point default outside", [](GraphicDefinition& d) { ParameterOf(d, "where").defaultValue.y.constant = 11; },
       "A Graphic point parameter default is outside its range."},
      {"media default names an item", [](GraphicDefinition& d) { ParameterOf(d, "photo").defaultValue.mediaId = 9; },
       "A Graphic media parameter cannot default to a media item."},
      // Sound cues.
      {"cue without name", [](GraphicDefinition& d) { d.sounds[0].name.clear(); },
       "A Graphic definition has an invalid sound cue."},
      {"cue with an invalid sound id", [](GraphicDefinition& d) { d.sounds[0].soundId = "no sound"; },
       "A Graphic definition has an invalid sound cue."},
      {"cue exactly at the end", [](GraphicDefinition& d) { d.sounds[0].eventTime = d.defaultDuration; }, nullptr},
      {"cue after the end", [](GraphicDefinition& d) { d.sounds[0].eventTime = d.defaultDuration + 1; },
       "A Graphic sound cue fires outside the package's own length."},
      {"two cues at one time",
       [](GraphicDefinition& d) {
         d.sounds.push_back(d.sounds[0]);
         d.sounds[1].id = "in-2";
       },
       nullptr},
      {"cues out of order",
       [](GraphicDefinition& d) {
         d.sounds.push_back(d.sounds[0]);
         d.sounds[1].id = "in-2";
         d.sounds[1].eventTime = 1;
       },
       "Graphic sound cues are out of time order."},
      {"gain -60 and 12",
       [](GraphicDefinition& d) {
         d.sounds.push_back(d.sounds[0]);
         d.sounds[1].id = "in-2";
         d.sounds[0].gainDb = -60;
         d.sounds[1].gainDb = 12;
       },
       nullptr},
      {"gain 12.01", [](GraphicDefinition& d) { d.sounds[0].gainDb = 12.01; },
       "A Graphic sound cue has an invalid gain."},
      {"gain NaN", [](GraphicDefinition& d) { d.sounds[0].gainDb = kNaN; }, "A Graphic sound cue has an invalid gain."},
      {"cue parameter that is text", [](GraphicDefinition& d) { d.sounds[0].parameterId = "title"; },
       "A Graphic sound cue names a parameter that is not a Sound."},
      // Nodes, first pass.
      {"reversed visibility",
       [](GraphicDefinition& d) {
         d.nodes[0].visibleFrom = 10;
         d.nodes[0].visibleUntil = 9;
       },
       "A Graphic node has a reversed visibility interval."},
      {"repeated node id", [](GraphicDefinition& d) { d.nodes.push_back(d.nodes[0]); },
       "A Graphic definition has an invalid node."},
      {"node without name", [](GraphicDefinition& d) { d.nodes[1].name.clear(); },
       "A Graphic definition has an invalid node."},
      {"NaN in a repeater curve of a rectangle",
       [](GraphicDefinition& d) { NodeOf(d, "box").repeater.scaleY.constant = kNaN; },
       "A Graphic definition has an invalid node."},
      {"miter limit below 1", [](GraphicDefinition& d) { NodeOf(d, "box").stroke.miterLimit.constant = 0.5; },
       "A Graphic definition has an invalid node."},
      {"keys out of order",
       [](GraphicDefinition& d) {
         zk::Curve& x = NodeOf(d, "box").transform.positionX;
         x.keys = {{10, 0.0}, {10, 1.0}};
       },
       "A Graphic definition has an invalid node."},
      {"gradient with one stop",
       [](GraphicDefinition& d) {
         GraphicPaint& fill = NodeOf(d, "box").fill;
         fill.kind = GraphicPaintKind::LinearGradient;
         fill.stops.emplace_back();
       },
       "A Graphic definition has an invalid node."},
      {"parent is a text node", [](GraphicDefinition& d) { NodeOf(d, "box").parentId = "headline"; },
       "A Graphic node has an invalid or forward parent."},
      {"parent comes later", [](GraphicDefinition& d) { NodeOf(d, "star").parentId = "row"; },
       "A Graphic node has an invalid or forward parent."},
      {"text alignment 4", [](GraphicDefinition& d) { NodeOf(d, "headline").text.align = 4; },
       "A Graphic text node has invalid alignment."},
      {"text font missing", [](GraphicDefinition& d) { NodeOf(d, "headline").text.fontAssetId = "anton"; },
       "A Graphic text node has no bundled font."},
      {"unit program with a reversed span",
       [](GraphicDefinition& d) {
         NodeOf(d, "headline").text.program->groups[0].spans.push_back({4, 4});
       },
       "A Graphic text node has an invalid unit program."},
      {"unit program with overlap 2",
       [](GraphicDefinition& d) {
         NodeOf(d, "headline").text.program->groups[0].segments.emplace_back().motion.overlap = 2;
       },
       "A Graphic text node has an invalid unit program."},
      {"rectangle with a program", [](GraphicDefinition& d) { NodeOf(d, "box").text.program = TitleUnitProgram{}; },
       "A Graphic node that is not text carries a unit program."},
      {"path without contours", [](GraphicDefinition& d) { NodeOf(d, "curve").path.contours.clear(); },
       "A Graphic path has no segments."},
      {"contour without segments", [](GraphicDefinition& d) { NodeOf(d, "curve").path.contours.emplace_back(); },
       "A Graphic path has a contour with no segments."},
      {"rectangle with a layer role", [](GraphicDefinition& d) { NodeOf(d, "box").role = GraphicNodeRole::Layer; },
       "A Graphic node that is not a group has a layer role."},
      {"cel inside a layer folder", [](GraphicDefinition& d) { NodeOf(d, "cel").parentId = "folder"; },
       "A Graphic cel is not inside a layer."},
      {"cel at top level", [](GraphicDefinition& d) { NodeOf(d, "cel").parentId.clear(); },
       "A Graphic cel is not inside a layer."},
      {"layer inside a layer",
       [](GraphicDefinition& d) {
         GraphicNode inner = Node("inner", GraphicNodeKind::Group, "layer");
         inner.role = GraphicNodeRole::Layer;
         d.nodes.push_back(inner);
       },
       "A Graphic layer is inside something other than a layer folder."},
      {"layer folder inside a layer folder",
       [](GraphicDefinition& d) {
         GraphicNode inner = Node("inner", GraphicNodeKind::Group, "folder");
         inner.role = GraphicNodeRole::LayerFolder;
         d.nodes.push_back(inner);
       },
       nullptr},
      {"video slot of a text parameter", [](GraphicDefinition& d) { NodeOf(d, "slot").video.parameterId = "title"; },
       "A Graphic video node does not name a Media parameter."},
      {"two slots draw one parameter",
       [](GraphicDefinition& d) {
         GraphicNode second = NodeOf(d, "slot");
         second.id = "slot-2";
         d.nodes.push_back(second);
       },
       "Two Graphic video nodes draw the same Media parameter."},
      {"rectangle names a media parameter", [](GraphicDefinition& d) { NodeOf(d, "box").video.parameterId = "photo"; },
       "A Graphic node that is not a video slot names a Media parameter."},
      {"condition watching a text parameter",
       [](GraphicDefinition& d) { NodeOf(d, "star").conditionParameterId = "title"; },
       "A conditional Graphic node does not watch a Media parameter."},
      {"always with a watched slot", [](GraphicDefinition& d) { NodeOf(d, "box").conditionParameterId = "photo"; },
       "A Graphic node names a watched slot but always draws."},
      // Nodes, second pass: outline features.
      {"polystar of type 2",
       [](GraphicDefinition& d) { NodeOf(d, "star").polystar.type = static_cast<GraphicPolystarType>(2); },
       "A Graphic polystar has an invalid type."},
      {"rectangle with sources", [](GraphicDefinition& d) { NodeOf(d, "box").path.sources = {"star"}; },
       "Only a Graphic path can carry outline sources."},
      {"compound names itself", [](GraphicDefinition& d) { NodeOf(d, "compound").path.sources = {"compound"}; },
       "A Graphic compound path names itself."},
      {"compound names a stranger", [](GraphicDefinition& d) { NodeOf(d, "compound").path.sources = {"ghost"}; },
       "A Graphic compound path names a source that is not in the package."},
      {"compound of a text", [](GraphicDefinition& d) { NodeOf(d, "compound").path.sources = {"headline"}; },
       "A Graphic compound path source must be a group or a shape other than a compound path."},
      {"operators on a text", [](GraphicDefinition& d) { NodeOf(d, "headline").operators.roundCorners.constant = 2; },
       "Outline operators belong on a group or a shape; a compound path takes its outline from its sources, so put "
       "them there."},
      {"trim on a compound path", [](GraphicDefinition& d) { NodeOf(d, "compound").operators.trim.enabled = true; },
       "Outline operators belong on a group or a shape; a compound path takes its outline from its sources, so put "
       "them there."},
      {"trim mode 5",
       [](GraphicDefinition& d) {
         NodeOf(d, "box").operators.trim.enabled = true;
         NodeOf(d, "box").operators.trim.mode = static_cast<GraphicTrimMode>(5);
       },
       "A Graphic trim has an invalid mode."},
      {"repeater on a rectangle", [](GraphicDefinition& d) { NodeOf(d, "box").repeater.enabled = true; },
       "Only a Graphic group can repeat its contents."},
      {"repeater stacking 2",
       [](GraphicDefinition& d) { NodeOf(d, "row").repeater.stacking = static_cast<GraphicRepeaterStacking>(2); },
       "A Graphic repeater has an invalid stacking."},
      {"outline-only group", [](GraphicDefinition& d) { NodeOf(d, "row").outlineOnly = true; },
       "Only a shape can be an outline for other paths to draw."},
      // Transform hierarchy.
      {"transform parent is its own child",
       [](GraphicDefinition& d) {
         NodeOf(d, "row").transformParentId = "kid";
         d.nodes.push_back(Node("kid", GraphicNodeKind::Rectangle, "row"));
       },
       "A Graphic transform hierarchy contains a cycle."},
      {"transform parent missing", [](GraphicDefinition& d) { NodeOf(d, "star").transformParentId = "ghost"; },
       "A Graphic transform parent is missing."},
      {"follows a node of another group",
       [](GraphicDefinition& d) {
         d.nodes.push_back(Node("kid", GraphicNodeKind::Rectangle, "row"));
         NodeOf(d, "kid").transformParentId = "box";
       },
       "A Graphic transform parent is outside its containment scope."},
      {"follows its own group by name",
       [](GraphicDefinition& d) {
         d.nodes.push_back(Node("kid", GraphicNodeKind::Rectangle, "row"));
         NodeOf(d, "kid").transformParentId = "row";
       },
       "A Graphic transform parent is outside its containment scope."},
      {"top-level node follows any node", [](GraphicDefinition& d) { NodeOf(d, "star").transformParentId = "box"; },
       nullptr},
      // Media parameters, frame rate, stage.
      {"media parameter without a slot",
       [](GraphicDefinition& d) { d.parameters.push_back(Parameter("logo", GraphicParameterType::Media)); },
       "A Graphic media parameter has no video node to draw it."},
      {"frame rate 11/1",
       [](GraphicDefinition& d) {
         d.frameRate = {11, 1};
       },
       "A Graphic frame rate is not a positive rate whose frame is a whole number of ticks."},
      {"stage alpha 1.5", [](GraphicDefinition& d) { d.stageColor.a = 1.5f; },
       "A Graphic stage color is out of range."},
      // Labels.
      {"repeated label", [](GraphicDefinition& d) { d.labels[1].name = L"Start"; },
       "A Graphic label is unnamed or repeated."},
      {"label exactly at the end", [](GraphicDefinition& d) { d.labels[1].time = d.defaultDuration; },
       "A Graphic label is outside the definition's own length."},
      {"labels out of order",
       [](GraphicDefinition& d) {
         d.labels.push_back({L"Early", kSecond});
       },
       "Graphic labels are out of time order."},
      // Authoring.
      {"layer entry of a missing node", [](GraphicDefinition& d) { d.authoring.layers[0].nodeId = "ghost"; },
       "A Graphic layer's authoring state names a missing or repeated node."},
      {"layer entry repeated", [](GraphicDefinition& d) { d.authoring.layers.push_back(d.authoring.layers[0]); },
       "A Graphic layer's authoring state names a missing or repeated node."},
      {"layer colour 10", [](GraphicDefinition& d) { d.authoring.layers[0].color = 10; },
       "A Graphic layer color is not a swatch."},
      {"guide far away", [](GraphicDefinition& d) { d.authoring.guides[0].position = 1000001; },
       "A Graphic ruler guide has an invalid position."},
      {"grid spacing 0", [](GraphicDefinition& d) { d.authoring.grid.spacing = 0; },
       "A Graphic grid has an invalid spacing."},
      {"onion 100001 frames", [](GraphicDefinition& d) { d.authoring.onion.framesAfter = 100001; },
       "A Graphic onion skin has an invalid range."},
      {"onion anchored at -1", [](GraphicDefinition& d) { d.authoring.onion.anchor = -1; },
       "A Graphic onion skin is anchored before zero."},
      {"match point on a rectangle", [](GraphicDefinition& d) { d.authoring.matchPoints[0].nodeId = "box"; },
       "A Graphic Match Point does not name a path."},
      {"match point backwards", [](GraphicDefinition& d) { d.authoring.matchPoints[0].toTime = 0; },
       "A Graphic Match Point is invalid."},
      {"guide link from a rendered node", [](GraphicDefinition& d) { d.authoring.guideLinks[0].guideNodeId = "star"; },
       "A Graphic guide link does not join a guide to a node that renders."},
      {"authoring is skipped when empty",
       [](GraphicDefinition& d) {
         d.authoring = GraphicAuthoring{};
         d.nodes.erase(d.nodes.begin() + 3, d.nodes.begin() + 5);  // the guides
       },
       nullptr},
      // Bindings.
      {"binding of a missing node", [](GraphicDefinition& d) { d.bindings[0].nodeId = "ghost"; },
       "A Graphic binding references a missing item."},
      {"miter limit from 0..100",
       [](GraphicDefinition& d) {
         d.bindings.push_back({"size", "box", "stroke.miter-limit"});
       },
       "A Graphic miter-limit binding can produce a value below 1."},
      {"miter limit from 0..100 plus 1",
       [](GraphicDefinition& d) {
         d.bindings.push_back({"size", "box", "stroke.miter-limit", 1.0, 1.0});
       },
       nullptr},
  };
  for (const Case& c : cases) {
    GraphicDefinition d = Fixture();
    c.mutate(d);
    std::string message = "untouched";
    const bool valid = ValidateGraphicDefinition(d, &message);
    if (c.sentence == nullptr) {
      EXPECT_TRUE(valid) << c.name << ": " << message;
      EXPECT_EQ(message, "untouched") << c.name;
    } else {
      EXPECT_FALSE(valid) << c.name;
      EXPECT_EQ(message, c.sentence) << c.name;
      EXPECT_FALSE(ValidateGraphicDefinition(d, nullptr)) << c.name;
    }
  }
}

TEST(GraphicDefinitionValidation, FrameRates) {
  struct Case {
    zk::Rational rate;
    bool valid;
  };
  const Case cases[] = {{{30000, 1001}, true}, {{24000, 1001}, true},  {{60000, 1001}, true}, {{7, 1}, true},
                        {{1000, 1}, true},     {{11, 1}, false},       {{1001, 1}, false},    {{0, 1}, true},
                        {{0, 0}, false},       {{-30, -1}, true},      {{30, -1}, false},     {{60, 2}, true},
                        {{0, -1}, false},      {{INT64_MIN, 1}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ValidFrameRate(c.rate), c.valid) << c.rate.num << "/" << c.rate.den;
  }
}

TEST(GraphicValueRules, IdsCurvesAndValues) {
  EXPECT_TRUE(ValidId("a-b_c.9"));
  EXPECT_FALSE(ValidId(""));
  EXPECT_FALSE(ValidId("a b"));
  EXPECT_FALSE(ValidId("caf\xc3\xa9"));

  zk::Curve curve;
  curve.constant = 500;
  EXPECT_FALSE(CurveInRange(curve, 0, 100));
  curve.SetKey(0, 100, zk::Interpolation::Linear);
  EXPECT_TRUE(CurveInRange(curve, 0, 100));  // with keys, only key values count
  curve.keys[0].inHandleY = kNaN;
  EXPECT_FALSE(IsFiniteCurve(curve));

  struct Case {
    const char* name;
    std::function<void(GraphicParameterValue&)> mutate;
    bool valid;
  };
  const Case cases[] = {
      {"empty media slot", [](GraphicParameterValue&) {}, true},
      {"in 0 out 0",
       [](GraphicParameterValue& v) {
         v.mediaId = 3;
         v.sourceIn = 0;
         v.sourceOut = 0;
       },
       false},
      {"in 0 out 1",
       [](GraphicParameterValue& v) {
         v.mediaId = 3;
         v.sourceIn = 0;
         v.sourceOut = 1;
       },
       true},
      {"set in without media", [](GraphicParameterValue& v) { v.sourceIn = 0; }, false},
      {"negative out",
       [](GraphicParameterValue& v) {
         v.mediaId = 3;
         v.sourceOut = -2;
       },
       false},
      {"sound id with a space", [](GraphicParameterValue& v) { v.sound = "a b"; }, false},
      {"infinite point", [](GraphicParameterValue& v) { v.y.constant = std::numeric_limits<double>::infinity(); },
       false},
  };
  for (const Case& c : cases) {
    GraphicParameterValue value;
    value.type = GraphicParameterType::Media;
    c.mutate(value);
    EXPECT_EQ(ValidParameterValue(value), c.valid) << c.name;
  }
}

TEST(GraphicInstanceValidation, OverridesAndSyncOffset) {
  const GraphicDefinition d = Fixture();
  const auto with = [](GraphicParameterType type, const char* id) {
    GraphicParameterOverride entry;
    entry.parameterId = id;
    entry.value.type = type;
    return entry;
  };
  struct Case {
    const char* name;
    std::function<void(GraphicInstance&)> mutate;
    const char* sentence;
  };
  const Case cases[] = {
      {"nothing overridden", [](GraphicInstance&) {}, nullptr},
      {"another definition", [](GraphicInstance& i) { i.definitionId = 8; },
       "A Graphic instance references the wrong definition."},
      {"sync offset of 24 hours", [](GraphicInstance& i) { i.syncOffset = kGraphicMaxSyncOffset; }, nullptr},
      {"sync offset one tick more", [](GraphicInstance& i) { i.syncOffset = kGraphicMaxSyncOffset + 1; },
       "A Graphic instance has an invalid sync offset."},
      {"minus 24 hours", [](GraphicInstance& i) { i.syncOffset = -kGraphicMaxSyncOffset; }, nullptr},
      {"unknown parameter", [&](GraphicInstance& i) { i.overrides.push_back(with(GraphicParameterType::Text, "x")); },
       "A Graphic instance has an invalid parameter override."},
      {"two valid overrides of one parameter",
       [&](GraphicInstance& i) {
         i.overrides.push_back(with(GraphicParameterType::Text, "title"));
         i.overrides.push_back(with(GraphicParameterType::Text, "title"));
       },
       "A Graphic instance has an invalid parameter override."},
      {"override of another type",
       [&](GraphicInstance& i) { i.overrides.push_back(with(GraphicParameterType::Number, "title")); },
       "A Graphic instance has an invalid parameter override."},
      {"media in 0 out 0",
       [&](GraphicInstance& i) {
         GraphicParameterOverride entry = with(GraphicParameterType::Media, "photo");
         entry.value.mediaId = 4;
         entry.value.sourceIn = 0;
         entry.value.sourceOut = 0;
         i.overrides.push_back(entry);
       },
       "A Graphic instance has an invalid parameter override."},
      {"emptied media slot",
       [&](GraphicInstance& i) { i.overrides.push_back(with(GraphicParameterType::Media, "photo")); }, nullptr},
      {"choice 2 of 3",
       [&](GraphicInstance& i) {
         GraphicParameterOverride entry = with(GraphicParameterType::Choice, "align");
         entry.value.choice = 2;
         i.overrides.push_back(entry);
       },
       nullptr},
      {"choice 3 of 3",
       [&](GraphicInstance& i) {
         GraphicParameterOverride entry = with(GraphicParameterType::Choice, "align");
         entry.value.choice = 3;
         i.overrides.push_back(entry);
       },
       "A Graphic instance has an invalid choice override."},
      {"number 101 of 0..100",
       [&](GraphicInstance& i) {
         GraphicParameterOverride entry = with(GraphicParameterType::Number, "size");
         entry.value.number.constant = 101;
         i.overrides.push_back(entry);
       },
       "A Graphic number override is outside its range."},
      {"point x of -11",
       [&](GraphicInstance& i) {
         GraphicParameterOverride entry = with(GraphicParameterType::Point, "where");
         entry.value.x.constant = -11;
         i.overrides.push_back(entry);
       },
       "A Graphic point override is outside its range."},
  };
  for (const Case& c : cases) {
    GraphicInstance instance;
    instance.definitionId = d.id;
    c.mutate(instance);
    std::string message = "untouched";
    const bool valid = ValidateGraphicInstance(d, instance, &message);
    EXPECT_EQ(valid, c.sentence == nullptr) << c.name;
    EXPECT_EQ(message, c.sentence ? c.sentence : "untouched") << c.name;
  }
}

TEST(GraphicBindingValidation, PropertiesByTypeAndKind) {
  GraphicDefinition d = Fixture();
  GraphicNode plainText = Node("plain", GraphicNodeKind::Text);
  plainText.text.fontAssetId = "inter";
  d.nodes.push_back(plainText);
  struct Case {
    GraphicParameterBinding binding;
    const char* sentence;
  };
  const Case cases[] = {
      {{"size", "box", "text.size"}, nullptr},  // numeric paths fit any kind
      {{"tint", "box", "text.emphasis-color"}, "A Graphic binding type does not match its property."},
      {{"tint", "headline", "text.emphasis-color"}, nullptr},
      {{"tint", "plain", "text.emphasis-color"},
       "A Graphic emphasis binding targets a text node whose unit program addresses no range by content."},
      {{"title", "headline", "text.emphasis"}, nullptr},
      {{"title", "box", "text"}, "A Graphic binding type does not match its property."},
      {{"size", "slot", "skew.y"},
       "A Graphic binding cannot skew a video slot, because its picture is sampled rather than generated."},
      {{"size", "slot", "rotation"}, nullptr},
      {{"show", "box", "visible", 2.0, 0.0}, "Only numeric Graphic bindings may transform values."},
      {{"align", "box", "opacity", 2.0, 0.0}, nullptr},
      {{"align", "box", "text.align"}, "A Graphic binding type does not match its property."},
      {{"align", "headline", "layout.vertical-align"}, nullptr},
      {{"where", "box", "anchor"}, nullptr},
      {{"where", "box", "position.x"}, "A Graphic binding type does not match its property."},
      {{"photo", "slot", "opacity"}, "A Graphic binding type does not match its property."},
      {{"sting", "box", "visible"}, "A Graphic binding type does not match its property."},
      {{"size", "box", "Opacity"}, "A Graphic binding type does not match its property."},
      {{"size", "box", "opacity", kNaN, 0.0}, "A Graphic binding has a non-finite transform."},
      {{"ghost", "box", "opacity"}, "A Graphic binding references a missing item."},
  };
  for (const Case& c : cases) {
    std::string message = "untouched";
    EXPECT_EQ(ValidateGraphicBinding(d, c.binding, &message), c.sentence == nullptr)
        << c.binding.parameterId << " " << c.binding.property;
    EXPECT_EQ(message, c.sentence ? c.sentence : "untouched") << c.binding.parameterId << " " << c.binding.property;
  }
  EXPECT_TRUE(IsNumberProperty("text.typewriter-duration"));
  EXPECT_FALSE(IsNumberProperty("text.typewriter"));
}

}  // namespace
}  // namespace mt::project
