#include "project/graphics/GraphicExplanations.h"

#include <gtest/gtest.h>

#include "support/GraphicFixtures.h"

namespace mt::project {
namespace {

constexpr int64_t kSecond = zk::kTicksPerSecond;

GraphicDefinition Timed(int64_t duration, int64_t intro, int64_t outro) {
  GraphicDefinition d = support::ValidGraphicDefinition();
  d.defaultDuration = duration;
  d.introDuration = intro;
  d.outroDuration = outro;
  return d;
}

TEST(GraphicExplanations, EntranceHoldAndOutro) {
  EXPECT_EQ(ExplainGraphicTimeline(Timed(10 * kSecond, 2 * kSecond, 3 * kSecond)),
            (std::vector<GraphicTimelineEvent>{{0, 2 * kSecond, L"The authored entrance runs."},
                                               {2 * kSecond, 7 * kSecond, L"The package holds its designed state."},
                                               {7 * kSecond, 10 * kSecond, L"The authored outro runs."}}));
  EXPECT_EQ(ExplainGraphicTimeline(Timed(10 * kSecond, 0, 0)),
            (std::vector<GraphicTimelineEvent>{{0, 0, L"There is no separate authored entrance."},
                                               {0, 10 * kSecond, L"The package holds its designed state."},
                                               {10 * kSecond, 10 * kSecond, L"There is no separate authored outro."}}));
  EXPECT_EQ(ExplainGraphicTimeline(Timed(10 * kSecond, 4 * kSecond, 6 * kSecond)).size(), 2u);  // no hold
}

TEST(GraphicExplanations, NodesAndSounds) {
  GraphicDefinition d = Timed(10 * kSecond, 0, 0);
  GraphicNode title;
  title.id = "title";
  title.name = L"Headline";
  title.kind = GraphicNodeKind::Text;
  title.text.typewriter = true;
  title.text.program = TitleUnitProgram{};
  TitleUnitGroup& words = title.text.program->groups.emplace_back();
  words.unit = TitleAnimationUnit::Word;
  TitleUnitSegment& bounce = words.segments.emplace_back();
  bounce.begin = kSecond;
  bounce.motion.preset = TitleAnimationPreset::Bounce;
  bounce.motion.overlap = 0.25;
  bounce.repeat = 1;
  TitleUnitSegment& custom = words.segments.emplace_back();
  custom.begin = 2 * kSecond;
  custom.end = 3 * kSecond;
  custom.motion.offsetY = 40;
  custom.motion.opacity = 0;
  custom.motion.rotation = 10;
  custom.shape = TitleSegmentShape::Cycle;
  custom.period = 3 * kSecond / 2;
  TitleUnitGroup& matched = title.text.program->groups.emplace_back();
  matched.match = L"sale";
  TitleUnitSegment& still = matched.segments.emplace_back();
  still.begin = 4 * kSecond;
  still.timing = TitleUnitTiming::Marks;
  still.marks = {4 * kSecond};
  still.repeat = 0;  // until the segment ends
  TitleUnitGroup& spans = title.text.program->groups.emplace_back();
  spans.unit = TitleAnimationUnit::Line;
  spans.spans = {{2, 5}, {7, 9}};
  TitleUnitSegment& held = spans.segments.emplace_back();
  held.begin = 5 * kSecond;
  held.repeat = 0;
  GraphicNode watcher;
  watcher.id = "badge";
  watcher.name = L"Badge";
  watcher.condition = GraphicNodeCondition::SlotEmpty;
  watcher.conditionParameterId = "photo";
  d.nodes = {title, watcher};
  d.sounds = {{"a", L"Whoosh", "whoosh-air", "", 3 * kSecond, -6.0}, {"b", L"Pop", "pop-soft", "", 3 * kSecond, 0.0}};

  const std::vector<GraphicTimelineEvent> events = ExplainGraphicTimeline(d);
  const std::vector<GraphicTimelineEvent> expected = {
      {0, 0, L"There is no separate authored entrance."},
      {0, 406425600000, L"Headline types on character by character."},
      {0, 10 * kSecond, L"The package holds its designed state."},
      {0, 10 * kSecond, L"Badge shows only while the photo media slot is empty."},
      {kSecond, 10 * kSecond, L"Words of Headline bounce in, staggered with 25 percent overlap."},
      {2 * kSecond, 3 * kSecond,
       L"Words of Headline rise, fade in and turn into place, staggered with 55 percent overlap, cycling every 1.50 "
       L"s."},
      {3 * kSecond, 3 * kSecond, L"Whoosh plays at -6 dB."},
      {3 * kSecond, 3 * kSecond, L"Pop plays."},
      {4 * kSecond, 10 * kSecond,
       L"The matching character sale in Headline hold their authored treatment on authored marks, repeating through "
       L"the segment."},
      {5 * kSecond, 10 * kSecond,
       L"Lines 3-9 of Headline hold their authored treatment, staggered with 55 percent overlap, repeating through the "
       L"segment."},
      {10 * kSecond, 10 * kSecond, L"There is no separate authored outro."},
  };
  ASSERT_EQ(events.size(), expected.size());
  for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i], expected[i]) << i;
}

TEST(GraphicExplanations, Bindings) {
  GraphicDefinition d = Timed(kSecond, 0, 0);
  GraphicNode title;
  title.id = "title";
  title.name = L"Headline";
  d.nodes = {title};
  GraphicParameterDefinition size;
  size.id = "size";
  size.label = L"Size";
  size.type = GraphicParameterType::Number;
  GraphicParameterDefinition unused;
  unused.id = "unused";
  unused.label = L"Unused";
  unused.detail = L"Not bound to anything.";
  d.parameters = {size, unused};
  d.bindings = {{"size", "title", "text.size"},
                {"size", "title", "text.margin"},
                {"size", "ghost", "opacity", 2.0, 0.5},
                {"size", "title", "text.typewriter-duration"}};
  const std::vector<GraphicParameterExplanation> explained = ExplainGraphicBindings(d);
  ASSERT_EQ(explained.size(), 2u);
  EXPECT_EQ(explained[0].type, GraphicParameterType::Number);
  ASSERT_EQ(explained[0].writes.size(), 4u);
  EXPECT_EQ(explained[0].writes[0].text, L"Size writes text.size on Headline.");
  EXPECT_EQ(explained[0].writes[1].text, L"Size insets Headline from the frame edges.");
  EXPECT_EQ(explained[0].writes[2].text, L"Size writes opacity on ghost, scaled x2, offset by 0.5.");
  EXPECT_EQ(explained[0].writes[2].node, "ghost");
  EXPECT_EQ(explained[0].writes[3].text, L"Size sets how long Headline takes to type.");
  EXPECT_TRUE(explained[1].writes.empty());
  EXPECT_EQ(explained[1].detail, L"Not bound to anything.");
  EXPECT_EQ(GraphicParameterTypeLabel(GraphicParameterType::Media), L"media");
  EXPECT_EQ(GraphicParameterTypeLabel(static_cast<GraphicParameterType>(9)), L"value");
}

}  // namespace
}  // namespace mt::project
