#include "project/graphics/GraphicSceneSettle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "support/GraphicFixtures.h"

namespace mt::project {
namespace {

constexpr int64_t kSecond = zk::kTicksPerSecond;

GraphicDefinition WithNode(GraphicNodeKind kind) {
  GraphicDefinition d = support::ValidGraphicDefinition();
  GraphicNode node;
  node.id = "n";
  node.name = L"N";
  node.kind = kind;
  d.nodes.push_back(node);
  return d;
}

TEST(GraphicSceneSettle, LatestChangeOfTheScene) {
  struct Case {
    const char* name;
    GraphicNodeKind kind;
    std::function<void(GraphicDefinition&, GraphicInstance&)> set;
    std::optional<int64_t> settle;
  };
  const auto key = [](zk::Curve& curve, int64_t time) { curve.SetKey(time, 1, zk::Interpolation::Linear); };
  const Case cases[] = {
      {"still", GraphicNodeKind::Rectangle, [](GraphicDefinition&, GraphicInstance&) {}, 0},
      {"a key at 2 s", GraphicNodeKind::Rectangle,
       [&](GraphicDefinition& d, GraphicInstance&) { key(d.nodes[0].polystar.innerRoundness, 2 * kSecond); },
       508032000000},
      {"a key in a disabled trim", GraphicNodeKind::Rectangle,
       [&](GraphicDefinition& d, GraphicInstance&) { key(d.nodes[0].operators.trim.end, 2 * kSecond); }, 0},
      {"a key in a disabled stroke", GraphicNodeKind::Rectangle,
       [&](GraphicDefinition& d, GraphicInstance&) { key(d.nodes[0].stroke.width, 3); }, 3},
      {"a gradient stop's alpha", GraphicNodeKind::Rectangle,
       [&](GraphicDefinition& d, GraphicInstance&) { key(d.nodes[0].fill.opacityStops.emplace_back().color.alpha, 7); },
       7},
      {"an unbound parameter keyed at 3 s", GraphicNodeKind::Rectangle,
       [&](GraphicDefinition& d, GraphicInstance&) {
         GraphicParameterDefinition p;
         p.id = "p";
         p.type = GraphicParameterType::Number;
         p.defaultValue.type = GraphicParameterType::Number;
         key(p.defaultValue.number, 3 * kSecond);
         d.parameters.push_back(p);
       },
       3 * kSecond},
      {"an override's point", GraphicNodeKind::Rectangle,
       [&](GraphicDefinition&, GraphicInstance& i) { key(i.overrides.emplace_back().value.y, 9); }, 9},
      {"visible until 5 s", GraphicNodeKind::Rectangle,
       [](GraphicDefinition& d, GraphicInstance&) { d.nodes[0].visibleUntil = 5 * kSecond; }, 5 * kSecond},
      {"typing for 0.01 s", GraphicNodeKind::Text,
       [](GraphicDefinition& d, GraphicInstance&) {
         d.nodes[0].text.typewriter = true;
         d.nodes[0].text.typewriterDuration.constant = 0.01;
       },
       12700800000},
      {"typing for 120 s", GraphicNodeKind::Text,
       [](GraphicDefinition& d, GraphicInstance&) {
         d.nodes[0].text.typewriter = true;
         d.nodes[0].text.typewriterDuration.constant = 120;
       },
       15240960000000},
      {"typing for NaN s", GraphicNodeKind::Text,
       [](GraphicDefinition& d, GraphicInstance&) {
         d.nodes[0].text.typewriter = true;
         d.nodes[0].text.typewriterDuration.constant = std::nan("");
       },
       12700800000},
      {"typing switched on by an overridden toggle, for a bound 2 s", GraphicNodeKind::Text,
       [](GraphicDefinition& d, GraphicInstance& i) {
         GraphicParameterDefinition on;
         on.id = "on";
         on.type = GraphicParameterType::Toggle;
         on.defaultValue.type = GraphicParameterType::Toggle;
         GraphicParameterDefinition seconds;
         seconds.id = "seconds";
         seconds.type = GraphicParameterType::Number;
         seconds.defaultValue.type = GraphicParameterType::Number;
         seconds.defaultValue.number.constant = 1;
         d.parameters = {on, seconds};
         d.bindings = {{"on", "n", "text.typewriter"}, {"seconds", "n", "text.typewriter-duration", 2.0, 0.0}};
         GraphicParameterOverride entry;
         entry.parameterId = "on";
         entry.value.type = GraphicParameterType::Toggle;
         entry.value.toggle = true;
         i.overrides.push_back(entry);
       },
       2 * kSecond},
      {"running unit motion", GraphicNodeKind::Text,
       [](GraphicDefinition& d, GraphicInstance&) {
         d.nodes[0].text.program = TitleUnitProgram{};
         d.nodes[0].text.program->groups.emplace_back().segments.emplace_back();
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    GraphicDefinition d = WithNode(c.kind);
    GraphicInstance instance{d.id, {}, 0};
    c.set(d, instance);
    EXPECT_EQ(GraphicSceneSettleTime(d, instance), c.settle) << c.name;
    EXPECT_EQ(GraphicSceneChangesWithTime(d, instance), c.settle != std::optional<int64_t>(0)) << c.name;
  }
}

TEST(GraphicSceneSettle, QuantizedSettleTimesMoveToTheNextFrame) {
  GraphicDefinition d = WithNode(GraphicNodeKind::Rectangle);
  d.frameRate = {30, 1};
  d.frameQuantize = true;
  const int64_t frame = kSecond / 30;
  d.nodes[0].opacity.SetKey(2 * frame, 0, zk::Interpolation::Linear);
  EXPECT_EQ(GraphicSceneSettleTime(d, GraphicInstance{d.id, {}, 0}), 2 * frame);  // on a frame start
  d.nodes[0].opacity.SetKey(2 * frame + 1, 0, zk::Interpolation::Linear);
  EXPECT_EQ(GraphicSceneSettleTime(d, GraphicInstance{d.id, {}, 0}), 3 * frame);
}

}  // namespace
}  // namespace mt::project
