#include "project/graphics/GraphicInstance.h"

#include <gtest/gtest.h>

#include "support/GraphicFixtures.h"

namespace mt::project {
namespace {

TEST(GraphicModel, DefaultsAreThoseOfANewDefinitionAndNode) {
  const GraphicDefinition d;
  EXPECT_EQ(d.presetVersion, 1u);
  EXPECT_EQ(d.canvasWidth, 1920);
  EXPECT_EQ(d.canvasHeight, 1080);
  EXPECT_EQ(d.fit, GraphicFitMode::Fit);
  EXPECT_EQ(d.fitAnchor, GraphicFitAnchor::Center);
  EXPECT_EQ(d.frameRate, (zk::Rational{0, 1}));
  EXPECT_FALSE(d.frameQuantize);
  EXPECT_EQ(d.stageColor, (zk::Color{1, 1, 1, 1}));
  EXPECT_TRUE(d.authoring.Empty());

  const GraphicNode node;
  EXPECT_EQ(node.kind, GraphicNodeKind::Group);
  EXPECT_EQ(node.role, GraphicNodeRole::Content);
  EXPECT_TRUE(node.visible);
  EXPECT_TRUE(node.parentId.empty());
  EXPECT_EQ(node.condition, GraphicNodeCondition::Always);
  EXPECT_EQ(node.transform.scaleX.constant, 100.0);
  EXPECT_EQ(node.stroke.miterLimit.constant, 4.0);
  EXPECT_EQ(node.fill.endX.constant, 1.0);
  EXPECT_EQ(node.text.typewriterDuration.constant, 1.6);
  EXPECT_EQ(node.repeater.positionX.constant, 100.0);
  EXPECT_EQ(node.polystar.points.constant, 5.0);
  EXPECT_FALSE(node.text.program.has_value());

  const GraphicParameterValue value;  // the empty media slot
  EXPECT_EQ(value.mediaId, 0u);
  EXPECT_EQ(value.sourceIn, INT64_MIN);
  EXPECT_EQ(value.sourceOut, INT64_MIN);
}

TEST(GraphicModel, ColourEvaluationClampsEachChannel) {
  GraphicColor color;
  color.red.constant = 1.7;
  color.alpha.constant = -0.2;
  color.green.SetKey(0, 0.0, zk::Interpolation::Linear);
  color.green.SetKey(100, 1.0, zk::Interpolation::Linear);
  const zk::Color at = color.Evaluate(50);
  EXPECT_EQ(at.r, 1.0f);
  EXPECT_EQ(at.a, 0.0f);
  EXPECT_FLOAT_EQ(at.g, 0.5f);
  EXPECT_EQ(at.b, 1.0f);
}

TEST(GraphicModel, OnionAnchorAtZeroIsNotEmpty) {
  GraphicAuthoring anchored;
  anchored.onion.anchor = 0;
  EXPECT_NE(anchored, GraphicAuthoring{});
  EXPECT_FALSE(anchored.Empty());
}

TEST(GraphicModel, CopiesOfATextNodeOwnTheirProgram) {
  GraphicNode node;
  node.kind = GraphicNodeKind::Text;
  node.text.program = TitleUnitProgram{};
  node.text.program->groups.emplace_back().match = L"one";
  GraphicNode copy = node;
  copy.text.program->groups[0].match = L"two";
  EXPECT_EQ(node.text.program->groups[0].match, L"one");
  EXPECT_NE(copy, node);
}

TEST(GraphicModel, NodesInGuides) {
  const auto node = [](const char* id, const char* parent, GraphicNodeRole role = GraphicNodeRole::Content) {
    GraphicNode n;
    n.id = id;
    n.parentId = parent;
    n.role = role;
    return n;
  };
  const std::vector<GraphicNode> nodes = {node("early", "guide"),  // its parent comes later: not inside
                                          node("guide", "", GraphicNodeRole::GuideLayer),
                                          node("child", "guide"),
                                          node("grandchild", "child"),
                                          node("other", ""),
                                          node("under-other", "other")};
  EXPECT_EQ(GraphicNodesInGuides(nodes), (std::vector<bool>{false, true, true, true, false, false}));
  const std::vector<GraphicNode> plain = {node("a", ""), node("b", "a"), node("c", "zzz")};
  EXPECT_EQ(GraphicNodesInGuides(plain), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(GraphicNodesInGuides({}).empty());
}

TEST(GraphicPlacement, CanvasInOutputFrames) {
  struct Case {
    const char* name;
    int32_t canvasWidth, canvasHeight;
    GraphicFitMode fit;
    GraphicFitAnchor anchor;
    int32_t outputWidth, outputHeight;
    GraphicCanvasPlacement expected;
  };
  const Case cases[] = {
      {"same aspect, any anchor",
       1920,
       1080,
       GraphicFitMode::Fit,
       GraphicFitAnchor::BottomRight,
       1280,
       720,
       {2.0 / 3.0, 2.0 / 3.0, 0, 0}},
      {"square bottom right",
       1080,
       1080,
       GraphicFitMode::Fit,
       GraphicFitAnchor::BottomRight,
       1920,
       1080,
       {1, 1, 840, 0}},
      {"square top left", 1080, 1080, GraphicFitMode::Fit, GraphicFitAnchor::TopLeft, 1920, 1080, {1, 1, 0, 0}},
      {"square centred", 1080, 1080, GraphicFitMode::Fit, GraphicFitAnchor::Center, 1920, 1080, {1, 1, 420, 0}},
      {"square stretched",
       1080,
       1080,
       GraphicFitMode::Stretch,
       GraphicFitAnchor::BottomRight,
       1920,
       1080,
       {16.0 / 9.0, 1, 0, 0}},
      {"no canvas width", 0, 1080, GraphicFitMode::Fit, GraphicFitAnchor::Center, 1920, 1080, {1, 1, 0, 0}},
      {"no output", 1920, 1080, GraphicFitMode::Fit, GraphicFitAnchor::Center, 1920, 0, {1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    GraphicDefinition d;
    d.canvasWidth = c.canvasWidth;
    d.canvasHeight = c.canvasHeight;
    d.fit = c.fit;
    d.fitAnchor = c.anchor;
    const GraphicCanvasPlacement got = PlaceGraphicCanvas(d, c.outputWidth, c.outputHeight);
    EXPECT_DOUBLE_EQ(got.scaleX, c.expected.scaleX) << c.name;
    EXPECT_DOUBLE_EQ(got.scaleY, c.expected.scaleY) << c.name;
    EXPECT_DOUBLE_EQ(got.offsetX, c.expected.offsetX) << c.name;
    EXPECT_DOUBLE_EQ(got.offsetY, c.expected.offsetY) << c.name;
  }
}

TEST(GraphicPlacement, SampleTimeOnTheGraphicsOwnFrames) {
  GraphicDefinition d;
  d.frameRate = {30, 1};
  const int64_t frame = zk::kTicksPerSecond / 30;  // 8467200000
  d.frameQuantize = true;
  EXPECT_EQ(GraphicSampleTime(d, frame + frame / 2), 8467200000);
  EXPECT_EQ(GraphicSampleTime(d, -1), -frame);  // floor, not toward zero
  d.frameQuantize = false;
  EXPECT_EQ(GraphicSampleTime(d, frame + frame / 2), frame + frame / 2);
  d.frameQuantize = true;
  d.frameRate = {0, 1};
  EXPECT_EQ(GraphicSampleTime(d, 12345), 12345);
}

GraphicParameterDefinition Parameter(const char* id, GraphicParameterType type) {
  GraphicParameterDefinition p;
  p.id = id;
  p.label = L"Label";
  p.type = type;
  p.defaultValue.type = type;
  return p;
}

TEST(GraphicLookups, EffectiveSoundOfACue) {
  GraphicDefinition d = support::ValidGraphicDefinition();
  GraphicParameterDefinition sting = Parameter("sting", GraphicParameterType::Sound);
  sting.defaultValue.sound = "pop-soft";
  d.parameters.push_back(sting);
  GraphicSoundCue cue;
  cue.soundId = "whoosh-air";
  GraphicInstance instance;
  EXPECT_EQ(EffectiveGraphicSoundId(d, instance, cue), "whoosh-air");  // no parameter
  cue.parameterId = "sting";
  EXPECT_EQ(EffectiveGraphicSoundId(d, instance, cue), "pop-soft");  // the default
  GraphicParameterOverride silent;
  silent.parameterId = "sting";
  silent.value.type = GraphicParameterType::Sound;
  instance.overrides.push_back(silent);
  EXPECT_EQ(EffectiveGraphicSoundId(d, instance, cue), "");  // overridden with nothing
  cue.parameterId = "missing";
  EXPECT_EQ(EffectiveGraphicSoundId(d, instance, cue), "whoosh-air");
}

TEST(GraphicLookups, MediaSlotsAndEffectiveMedia) {
  GraphicDefinition d = support::ValidGraphicDefinition();
  GraphicParameterDefinition photo = Parameter("photo", GraphicParameterType::Media);
  photo.label = L"Photo";
  photo.defaultValue.mediaId = 5;
  d.parameters.push_back(photo);
  d.parameters.push_back(Parameter("title", GraphicParameterType::Text));
  d.parameters.push_back(Parameter("logo", GraphicParameterType::Media));
  GraphicNode slot;
  slot.id = "slot";
  slot.kind = GraphicNodeKind::Video;
  slot.video.parameterId = "photo";
  slot.video.fit = GraphicVideoFit::Contain;
  d.nodes.push_back(slot);

  GraphicInstance instance;
  GraphicParameterOverride wrongType;
  wrongType.parameterId = "photo";
  wrongType.value.type = GraphicParameterType::Text;
  instance.overrides.push_back(wrongType);
  EXPECT_EQ(EffectiveGraphicMedia(d, instance, "photo").mediaId, 5u);  // the override of another type is ignored
  EXPECT_EQ(EffectiveGraphicMedia(d, instance, "title"), GraphicSlotMedia{});

  const std::vector<GraphicMediaSlot> slots = GraphicMediaSlots(d, instance);
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(slots[0].parameterId, "photo");
  EXPECT_EQ(slots[0].label, L"Photo");
  EXPECT_EQ(slots[0].nodeId, "slot");
  EXPECT_EQ(slots[0].fit, GraphicVideoFit::Contain);
  EXPECT_EQ(slots[0].media.mediaId, 5u);
  EXPECT_EQ(slots[1].nodeId, "");
  EXPECT_EQ(slots[1].fit, GraphicVideoFit::Cover);
}

TEST(GraphicLookups, RemoveGraphicAudio) {
  GraphicDefinition d = support::ValidGraphicDefinition();
  d.parameters = {Parameter("title", GraphicParameterType::Text)};
  d.bindings = {{"title", "n", "text"}};
  const GraphicDefinition silent = d;
  EXPECT_FALSE(RemoveGraphicAudio(d));
  EXPECT_EQ(d, silent);

  d.parameters.insert(d.parameters.begin(), Parameter("sting", GraphicParameterType::Sound));
  d.parameters.push_back(Parameter("size", GraphicParameterType::Number));
  d.bindings.insert(d.bindings.begin(), {"sting", "n", "visible"});
  d.sounds.emplace_back();
  EXPECT_TRUE(RemoveGraphicAudio(d));
  EXPECT_TRUE(d.sounds.empty());
  ASSERT_EQ(d.parameters.size(), 2u);
  EXPECT_EQ(d.parameters[0].id, "title");
  EXPECT_EQ(d.parameters[1].id, "size");
  ASSERT_EQ(d.bindings.size(), 1u);
  EXPECT_EQ(d.bindings[0].parameterId, "title");
}

TEST(GraphicFontCoverage, DeclaredScripts) {
  GraphicFontAsset latin;
  latin.supportedScripts = {"Latn"};
  std::string message = "untouched";
  EXPECT_TRUE(GraphicFontSupportsText(latin, L"Caf\u00e9 2026, \u20ac5", &message));
  EXPECT_EQ(message, "untouched");
  EXPECT_FALSE(GraphicFontSupportsText(latin, L"Ab\u03a9", &message));
  EXPECT_EQ(message, "The locked Graphic font does not declare coverage for U+03A9.");
  EXPECT_FALSE(GraphicFontSupportsText(latin, L"\U0001F600", &message));
  EXPECT_EQ(message, "The locked Graphic font does not declare coverage for U+1F600.");

  GraphicFontAsset none;
  EXPECT_TRUE(GraphicFontSupportsText(none, L"12:30", nullptr));
  EXPECT_FALSE(GraphicFontSupportsText(none, L"a", nullptr));
  EXPECT_TRUE(GraphicFontSupportsText(none, L"", nullptr));

  struct Case {
    const char* script;
    uint32_t codePoint;
    bool covered;
  };
  const Case cases[] = {{"Zsym", 0x2588, true},  {"Zsym", 0x25A0, false}, {"Cyrl", 0xA640, true},
                        {"Grek", 0x1F00, true},  {"Hebr", 0xFB4F, true},  {"Arab", 0xFE70, true},
                        {"Latn", 0x0370, false}, {"Latn", 0x1E00, true},  {"Thai", 0x0E01, true},
                        {"La", 0x0E01, true},    {"Arab", 0x0800, false}};
  for (const Case& c : cases) EXPECT_EQ(ScriptCovers(c.script, c.codePoint), c.covered) << c.script << c.codePoint;
}

}  // namespace
}  // namespace mt::project
