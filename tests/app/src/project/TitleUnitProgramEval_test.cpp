#include "project/TitleUnitProgramEval.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/Time.h"

namespace mt::project {
namespace {

constexpr int64_t kSecond = zk::kTicksPerSecond;
const zk::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
const zk::Color kBlue{0.0f, 0.0f, 1.0f, 1.0f};

using Spans = std::vector<TitleUnitSpan>;

TitleUnitGroup SpanGroup(std::vector<std::pair<int64_t, int64_t>> spans) {
  TitleUnitGroup group;
  group.spans = std::move(spans);
  return group;
}

TitleUnitFrame Tinted(zk::Color color) {
  TitleUnitFrame frame;
  frame.colorWeight = 1.0;
  frame.color = color;
  return frame;
}

// A segment fading its units in from opacity 0, linearly.
TitleUnitSegment FadeSegment(int64_t begin, int64_t end, int64_t period, int32_t repeat, TitleSegmentShape shape) {
  TitleUnitSegment segment;
  segment.begin = begin;
  segment.end = end;
  segment.period = period;
  segment.repeat = repeat;
  segment.shape = shape;
  segment.motion.opacity = 0.0;
  return segment;
}

TEST(TitleUnitProgramEval, ExplicitSpansAreCutToTheText) {
  struct Case {
    const char* name;
    std::vector<std::pair<int64_t, int64_t>> spans;
    Spans expected;
  };
  const Case cases[] = {
      {"end past the text", {{3, 100}}, {{3, 10}}},
      {"wholly past the text", {{12, 20}}, {}},
      {"negative begin", {{-2, 4}}, {{0, 4}}},
      {"empty and reversed ranges", {{5, 5}, {7, 6}}, {}},
      {"kept in the group's order", {{6, 8}, {0, 2}}, {{6, 8}, {0, 2}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveTitleUnitGroupSpans(L"abcdefghij", SpanGroup(c.spans)), c.expected) << c.name;
  }
  EXPECT_TRUE(ResolveTitleUnitGroupSpans(L"", SpanGroup({{0, 4}})).empty());
}

TEST(TitleUnitProgramEval, MatchSelectsWholeWordsWhateverTheirCase) {
  const std::wstring text = L"Hello hello, HELLO hellos hello";
  struct Case {
    const char* name;
    std::wstring match;
    Spans expected;
  };
  const Case cases[] = {
      {"padded word; comma and plural left out", L" Hello ", {{0, 5}, {13, 18}, {26, 31}}},
      {"word with its comma", L"hello,", {{6, 12}}},
      {"several words select nothing", L"hello hello", {}},
      {"only spaces select nothing", L"   ", {}},
      {"longer than the text", L"Hello hello, HELLO hellos hello!", {}},
  };
  for (const Case& c : cases) {
    TitleUnitGroup group;
    group.match = c.match;
    EXPECT_EQ(ResolveTitleUnitGroupSpans(text, group), c.expected) << c.name;
  }
  TitleUnitGroup words;
  words.unit = TitleAnimationUnit::Word;
  EXPECT_EQ(ResolveTitleUnitGroupSpans(L"ab cd", words), (Spans{{0, 3}, {3, 5}})) << "no match: units of the kind";
}

TEST(TitleUnitProgramEval, WordsEqualFoldsCase) {
  struct Case {
    std::wstring a;
    std::wstring b;
    bool equal;
  };
  const Case cases[] = {
      {L"", L"", true},
      {L"Ab", L"aB", true},
      {L"ab", L"abc", false},
      {L"abc", L"abd", false},
      {L"\u00C0", L"\u00E0", true},  // Latin-1 capital and small
      {L"\u00DE", L"\u00FE", true},
      {L"\u00D7", L"\u00F7", false},  // the multiplication sign is no letter
      {L"\u00DF", L"\u00FF", false},  // sharp s stays itself
      {L"\u0100", L"\u0101", true},   // Latin Extended-A pairs
      {L"\u014A", L"\u014B", true},
      {L"\u0139", L"\u013A", true},
      {L"\u0179", L"\u017A", true},
      {L"\u0391", L"\u03B1", true},  // Greek
      {L"\u03AB", L"\u03CB", true},
      {L"\u03A3", L"\u03C2", true},  // capital and final sigma
      {L"\u03C2", L"\u03C3", true},  // final and medial sigma
      {L"\u03A2", L"\u03C2", false},
      {L"\u0410", L"\u0430", true},  // Cyrillic
      {L"\u042F", L"\u044F", true},
      {L"\u0400", L"\u0450", true},
      {L"\u040F", L"\u045F", true},
  };
  for (const Case& c : cases) {
    const auto label = testing::PrintToString(std::vector<int>(c.a.begin(), c.a.end()));
    EXPECT_EQ(TitleWordsEqual(c.a, c.b), c.equal) << label;
    EXPECT_EQ(TitleWordsEqual(c.b, c.a), c.equal) << label << " reversed";
  }
}

TEST(TitleUnitProgramEval, GroupsActWhenTheyChangeSomething) {
  struct Case {
    const char* name;
    TitleUnitGroup group;
    bool acts;
  };
  TitleUnitGroup tint, fade, grow, moving;
  tint.colorEnabled = true;
  fade.opacity = 0.5;
  grow.scale = 2.0;
  moving.segments.push_back({});
  const Case cases[] = {
      {"spans only", SpanGroup({{0, 2}}), false},
      {"tint", tint, true},
      {"opacity", fade, true},
      {"scale", grow, true},
      {"segment", moving, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TitleUnitProgramActs(TitleUnitProgram{{SpanGroup({}), c.group}}), c.acts) << c.name;
  }
  EXPECT_FALSE(TitleUnitProgramActs(TitleUnitProgram{}));

  TitleAnimation animation;
  EXPECT_FALSE(TitleAnimationHasUnitProgram(animation)) << "no program";
  animation.program = std::make_unique<std::vector<TitleUnitGroup>>(std::vector<TitleUnitGroup>{tint});
  EXPECT_FALSE(TitleAnimationHasUnitProgram(animation)) << "disabled";
  animation.enabled = true;
  EXPECT_TRUE(TitleAnimationHasUnitProgram(animation));
  (*animation.program)[0].colorEnabled = false;
  EXPECT_FALSE(TitleAnimationHasUnitProgram(animation)) << "no group acts";
}

TEST(TitleUnitProgramEval, TintOnlyGroupCutsTheTextIntoPieces) {
  TitleUnitGroup group = SpanGroup({{6, 11}});
  group.colorEnabled = true;
  group.color = kRed;
  const TitleUnitProgram program{{group}};
  const std::vector<TitleProgramUnit> expected{{0, 6, {}}, {6, 11, Tinted(kRed)}, {11, 12, {}}};
  for (const int64_t time : {-kSecond, int64_t{0}, kSecond, 20 * kSecond}) {
    EXPECT_EQ(EvaluateTitleUnitFrames(L"Hello world!", program, {0, 2 * kSecond}, time), expected) << time;
  }
}

TEST(TitleUnitProgramEval, LaterGroupTintWinsAndEqualNeighboursMerge) {
  struct Case {
    const char* name;
    std::vector<std::pair<zk::Color, std::pair<int64_t, int64_t>>> tints;
    std::vector<TitleProgramUnit> expected;
  };
  const Case cases[] = {
      {"blue over red", {{kRed, {0, 5}}, {kBlue, {0, 5}}}, {{0, 5, Tinted(kBlue)}, {5, 8, {}}}},
      {"red over blue", {{kBlue, {0, 5}}, {kRed, {0, 5}}}, {{0, 5, Tinted(kRed)}, {5, 8, {}}}},
      {"equal neighbours merge", {{kRed, {0, 3}}, {kRed, {3, 6}}}, {{0, 6, Tinted(kRed)}, {6, 8, {}}}},
      {"overlap: the later colour covers both of its pieces",
       {{kRed, {0, 4}}, {kBlue, {2, 8}}},
       {{0, 2, Tinted(kRed)}, {2, 8, Tinted(kBlue)}}},
  };
  for (const Case& c : cases) {
    TitleUnitProgram program;
    for (const auto& [color, span] : c.tints) {
      TitleUnitGroup group = SpanGroup({span});
      group.colorEnabled = true;
      group.color = color;
      program.groups.push_back(group);
    }
    const std::vector<TitleProgramUnit> got = EvaluateTitleUnitFrames(L"abcdefgh", program, {0, kSecond}, 0);
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// The opacity of the single piece covering "abc", 1 when nothing is transformed.
double OpacityAt(const TitleUnitGroup& group, int64_t time, TitleUnitInterval window = {0, 10 * kSecond}) {
  const std::vector<TitleProgramUnit> units = EvaluateTitleUnitFrames(L"abc", TitleUnitProgram{{group}}, window, time);
  if (units.empty()) return 1.0;
  EXPECT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].begin, 0u);
  EXPECT_EQ(units[0].end, 3u);
  return units[0].frame.opacity;
}

TEST(TitleUnitProgramEval, CycleSegmentRestsOnWholeSecondsAndEntersOnHalves) {
  TitleUnitGroup group = SpanGroup({{0, 3}});
  group.scale = 2.0;  // keeps the piece in the result while the motion rests
  group.segments.push_back(FadeSegment(kSecond, 0, kSecond, 0, TitleSegmentShape::Cycle));
  struct Case {
    int64_t time;
    double opacity;
  };
  const Case cases[] = {
      {kSecond / 2, 1.0},  // a cycle does not act before its unit starts
      {kSecond, 1.0},     {kSecond + kSecond / 4, 0.5},     {kSecond + kSecond / 2, 0.0},
      {2 * kSecond, 1.0}, {3 * kSecond + kSecond / 2, 0.0}, {10 * kSecond, 1.0},  // the window is over
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(OpacityAt(group, c.time), c.opacity, 1e-9) << c.time;
  }
  EXPECT_DOUBLE_EQ(
      EvaluateTitleUnitFrames(L"abc", TitleUnitProgram{{group}}, {0, 10 * kSecond}, 2 * kSecond)[0].frame.scaleX, 2.0);
}

TEST(TitleUnitProgramEval, RepeatCountsPeriods) {
  struct Case {
    const char* name;
    int32_t repeat;
    int64_t period;
    TitleUnitPreState preState;
    int64_t time;
    double opacity;
  };
  constexpr auto kEntrance = TitleUnitPreState::Entrance;
  const Case cases[] = {
      {"before the start, entrance state", 2, kSecond, kEntrance, kSecond / 2, 0.0},
      {"before the start, neutral state", 2, kSecond, TitleUnitPreState::Neutral, kSecond / 2, 1.0},
      {"first run", 2, kSecond, kEntrance, kSecond + kSecond / 4, 0.25},
      {"second run", 2, kSecond, kEntrance, 2 * kSecond + kSecond / 2, 0.5},
      {"at rest after two runs", 2, kSecond, kEntrance, 3 * kSecond + kSecond / 2, 1.0},
      {"one run only", 1, kSecond, kEntrance, 2 * kSecond + kSecond / 2, 1.0},
      {"repeat 0 runs on", 0, kSecond, kEntrance, 4 * kSecond + kSecond / 4, 0.25},
      {"repeat 0 stops at the segment's end", 0, kSecond, kEntrance, 5 * kSecond + kSecond / 2, 1.0},
      {"two runs of half the segment fill it", 2, 2 * kSecond, kEntrance, 4 * kSecond + kSecond / 2, 0.75},
      {"and then rest", 2, 2 * kSecond, kEntrance, 5 * kSecond, 1.0},
  };
  for (const Case& c : cases) {
    TitleUnitGroup group = SpanGroup({{0, 3}});
    // Segment [1 s, 5 s); opacity follows the linear progress of the running period.
    group.segments.push_back(FadeSegment(kSecond, 5 * kSecond, c.period, c.repeat, TitleSegmentShape::Once));
    group.segments[0].motion.preState = c.preState;
    EXPECT_NEAR(OpacityAt(group, c.time), c.opacity, 1e-9) << c.name;
  }
}

TEST(TitleUnitProgramEval, NothingToTransformGivesAnEmptyList) {
  TitleUnitGroup finished = SpanGroup({{0, 3}});
  finished.segments.push_back(FadeSegment(0, kSecond, 0, 1, TitleSegmentShape::Once));
  const TitleUnitProgram program{{finished}};
  EXPECT_FALSE(EvaluateTitleUnitFrames(L"abc", program, {0, 10 * kSecond}, kSecond / 4).empty()) << "still running";
  EXPECT_TRUE(EvaluateTitleUnitFrames(L"abc", program, {0, 10 * kSecond}, 2 * kSecond).empty()) << "finished";
  EXPECT_TRUE(EvaluateTitleUnitFrames(L"", program, {0, 10 * kSecond}, kSecond / 2).empty()) << "no text";
  EXPECT_TRUE(EvaluateTitleUnitFrames(L"abc", TitleUnitProgram{}, {0, 10 * kSecond}, 0).empty()) << "no groups";
  EXPECT_TRUE(EvaluateTitleUnitFrames(L"abc", TitleUnitProgram{{SpanGroup({{0, 3}})}}, {0, kSecond}, 0).empty())
      << "no acting group";
}

TEST(TitleUnitProgramEval, PresetSegmentsStaggerOverTheSpans) {
  TitleUnitGroup group = SpanGroup({{0, 2}, {3, 5}});
  TitleUnitSegment segment;
  segment.repeat = 1;
  segment.motion.preset = TitleAnimationPreset::WordPop;
  segment.motion.overlap = 0.5;
  group.segments.push_back(segment);
  // Window [0, 4 s): the first span runs [0, 2 s), the second [2 s, 4 s).
  const auto units = EvaluateTitleUnitFrames(L"ab cd", TitleUnitProgram{{group}}, {0, 4 * kSecond}, kSecond);
  const std::vector<TitleProgramUnit> expected{{0, 2, PresetUnitFrame(TitleAnimationPreset::WordPop, 0.5, 0)},
                                               {2, 3, {}},
                                               {3, 5, PresetUnitFrame(TitleAnimationPreset::WordPop, 0.0, 1)}};
  EXPECT_EQ(units, expected);
}

TEST(TitleUnitProgramEval, AnimationProgramPlaysInItsWindow) {
  TitleAnimation animation;
  animation.enabled = true;
  animation.entranceDuration = 2 * kSecond;  // window [0, 2 s)
  TitleUnitGroup group = SpanGroup({{0, 3}});
  group.segments.push_back(FadeSegment(0, 0, kSecond, 0, TitleSegmentShape::Once));
  animation.program = std::make_unique<std::vector<TitleUnitGroup>>(std::vector<TitleUnitGroup>{group});
  const auto running = EvaluateTitleUnitProgram(L"abc", animation, kSecond + kSecond / 2, 10 * kSecond);
  ASSERT_EQ(running.size(), 1u);
  EXPECT_NEAR(running[0].frame.opacity, 0.5, 1e-9);
  EXPECT_TRUE(EvaluateTitleUnitProgram(L"abc", animation, 2 * kSecond + kSecond / 2, 10 * kSecond).empty());
  animation.enabled = false;
  EXPECT_TRUE(EvaluateTitleUnitProgram(L"abc", animation, kSecond / 2, 10 * kSecond).empty());
}

}  // namespace
}  // namespace mt::project
