#pragma once
// Graphic definitions that pass ValidateGraphicDefinition: the smallest, for tests that
// need a stored definition, and one that uses every part, for validation tests that
// break it one rule at a time and for the project file's round trips.

#include <string>

#include "framework/core/Time.h"
#include "project/graphics/GraphicDefinition.h"

namespace support {

inline mt::project::GraphicDefinition ValidGraphicDefinition(uint64_t id = 1, std::string presetId = "test.graphic") {
  mt::project::GraphicDefinition definition;
  definition.id = id;
  definition.presetId = std::move(presetId);
  definition.sourceHash = std::string(64, 'a');
  definition.name = L"Lower Third";
  definition.defaultDuration = 5 * zk::kTicksPerSecond;
  return definition;
}

using mt::project::GraphicDefinition;
using mt::project::GraphicFontAsset;
using mt::project::GraphicNode;
using mt::project::GraphicNodeCondition;
using mt::project::GraphicNodeKind;
using mt::project::GraphicNodeRole;
using mt::project::GraphicParameterDefinition;
using mt::project::GraphicParameterType;
using mt::project::GraphicPathContour;
using mt::project::GraphicSoundCue;
using mt::project::TitleUnitProgram;

inline GraphicParameterDefinition MakeGraphicParameter(const char* id, GraphicParameterType type) {
  GraphicParameterDefinition parameter;
  parameter.id = id;
  parameter.label = L"Label";
  parameter.type = type;
  parameter.defaultValue.type = type;
  return parameter;
}

inline GraphicNode MakeGraphicNode(const char* id, GraphicNodeKind kind, const char* parent = "") {
  GraphicNode node;
  node.id = id;
  node.name = L"Node";
  node.kind = kind;
  node.parentId = parent;
  return node;
}

inline GraphicPathContour OneSegmentContour() {
  GraphicPathContour contour;
  contour.segments.emplace_back();
  return contour;
}

// The typewriter card: a "line" text node types the "line" parameter (default `line`)
// over `typingSeconds`, and its one sound cue, the typewriter key, sounds once per
// typed character.
inline GraphicDefinition WriterCardDefinition(uint64_t id, std::wstring line, double typingSeconds) {
  GraphicDefinition d = ValidGraphicDefinition(id, "writer-card");
  GraphicFontAsset font;
  font.id = "inter";
  font.family = L"Inter";
  font.assetPath = "bundled://fonts/Inter/Inter-Regular.ttf";
  font.sha256 = std::string(64, 'F');
  font.licenseId = "OFL-1.1";
  font.copyright = "Copyright";
  font.sourceUrl = "https://fonts.example/inter";
  font.supportedScripts = {"Latn"};
  d.fonts.push_back(font);
  GraphicParameterDefinition parameter = MakeGraphicParameter("line", GraphicParameterType::Text);
  parameter.defaultValue.text = std::move(line);
  d.parameters.push_back(parameter);
  GraphicNode node = MakeGraphicNode("line", GraphicNodeKind::Text);
  node.text.fontAssetId = "inter";
  node.text.typewriter = true;
  node.text.typewriterDuration = zk::ConstantCurve(typingSeconds);
  d.nodes.push_back(node);
  d.bindings = {{"line", "line", "text"}};
  GraphicSoundCue key;
  key.id = "key";
  key.name = L"Key";
  key.soundId = "typewriter-key";
  d.sounds = {key};
  return d;
}

// A valid definition that uses every part the validation looks at (every node kind and
// role, every parameter type, fonts, sounds, bindings, labels, authoring), so that a
// validation test can break exactly one rule of a valid whole and the project file can
// store every record of a definition.
inline GraphicDefinition EveryPartGraphicDefinition() {
  GraphicDefinition d = ValidGraphicDefinition(7);
  d.introDuration = 1 * zk::kTicksPerSecond;
  d.outroDuration = 1 * zk::kTicksPerSecond;

  GraphicFontAsset font;
  font.id = "inter";
  font.family = L"Inter";
  font.assetPath = "bundled://fonts/Inter/Inter-Regular.ttf";
  font.sha256 = std::string(64, 'F');
  font.licenseId = "OFL-1.1";
  font.copyright = "Copyright";
  font.sourceUrl = "https://fonts.example/inter";
  font.supportedScripts = {"Latn"};
  d.fonts.push_back(font);

  d.parameters.push_back(MakeGraphicParameter("title", GraphicParameterType::Text));
  GraphicParameterDefinition size = MakeGraphicParameter("size", GraphicParameterType::Number);
  size.minimum = 0;
  size.maximum = 100;
  size.defaultValue.number.constant = 50;
  d.parameters.push_back(size);
  GraphicParameterDefinition align = MakeGraphicParameter("align", GraphicParameterType::Choice);
  align.choices = {L"Left", L"Center", L"Right"};
  d.parameters.push_back(align);
  GraphicParameterDefinition where = MakeGraphicParameter("where", GraphicParameterType::Point);
  where.minimum = -10;
  where.maximum = 10;
  d.parameters.push_back(where);
  d.parameters.push_back(MakeGraphicParameter("photo", GraphicParameterType::Media));
  d.parameters.push_back(MakeGraphicParameter("sting", GraphicParameterType::Sound));
  d.parameters.push_back(MakeGraphicParameter("tint", GraphicParameterType::Color));
  d.parameters.push_back(MakeGraphicParameter("show", GraphicParameterType::Toggle));

  GraphicSoundCue cue;
  cue.id = "in";
  cue.name = L"In";
  cue.soundId = "whoosh-air";
  cue.parameterId = "sting";
  cue.eventTime = 1 * zk::kTicksPerSecond;
  d.sounds.push_back(cue);

  GraphicNode folder = MakeGraphicNode("folder", GraphicNodeKind::Group);
  folder.role = GraphicNodeRole::LayerFolder;
  GraphicNode layer = MakeGraphicNode("layer", GraphicNodeKind::Group, "folder");
  layer.role = GraphicNodeRole::Layer;
  GraphicNode cel = MakeGraphicNode("cel", GraphicNodeKind::Group, "layer");
  cel.role = GraphicNodeRole::Cel;
  GraphicNode guides = MakeGraphicNode("guides", GraphicNodeKind::Group);
  guides.role = GraphicNodeRole::GuideLayer;
  GraphicNode guideLine = MakeGraphicNode("guide-line", GraphicNodeKind::Rectangle, "guides");
  GraphicNode text = MakeGraphicNode("headline", GraphicNodeKind::Text, "cel");
  text.text.fontAssetId = "inter";
  text.text.program = TitleUnitProgram{};
  text.text.program->groups.emplace_back().match = L"word";
  GraphicNode box = MakeGraphicNode("box", GraphicNodeKind::Rectangle, "cel");
  box.operators.roundCorners.constant = 4;
  GraphicNode curve = MakeGraphicNode("curve", GraphicNodeKind::Path, "cel");
  curve.path.contours.push_back(OneSegmentContour());
  curve.transformParentId = "box";
  GraphicNode slot = MakeGraphicNode("slot", GraphicNodeKind::Video, "cel");
  slot.video.parameterId = "photo";
  GraphicNode star = MakeGraphicNode("star", GraphicNodeKind::Polystar);
  star.condition = GraphicNodeCondition::SlotFilled;
  star.conditionParameterId = "photo";
  GraphicNode compound = MakeGraphicNode("compound", GraphicNodeKind::Path);
  compound.path.sources = {"box", "star"};
  GraphicNode row = MakeGraphicNode("row", GraphicNodeKind::Group);
  row.repeater.enabled = true;
  d.nodes = {folder, layer, cel, guides, guideLine, text, box, curve, slot, star, compound, row};

  d.bindings = {{"title", "headline", "text"},       {"size", "box", "shape.width", 2.0, 1.0},
                {"align", "headline", "text.align"}, {"where", "box", "position"},
                {"tint", "box", "fill.color"},       {"show", "headline", "visible"}};
  d.frameRate = {30000, 1001};
  d.labels = {{L"Start", 0}, {L"Hold", 2 * zk::kTicksPerSecond}};
  d.authoring.layers.push_back({"layer", 3, false});
  d.authoring.guides.push_back({1, 200.0});
  d.authoring.matchPoints.push_back({"curve", L"Tip", 0, zk::kTicksPerSecond, 0, 0, 1, 1});
  d.authoring.guideLinks.push_back({"guide-line", "box"});
  return d;
}

}  // namespace support
