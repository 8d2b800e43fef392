// The title object with its animation, and the unit motion, marquee and unit program
// objects: refusals, tolerated values, the entrance window's reconciliation and
// write -> read -> write stability of a title that sets everything.

#include <gtest/gtest.h>

#include "project/file/detail/SectionJson.h"
#include "support/SectionJsonTestSupport.h"

namespace mt::project {
namespace {

using testing::BadCase;
using testing::J;
using testing::Patched;
using testing::Written;
using testing::WrittenText;

constexpr int64_t kLimit = 2194698240000000000;

TitleText FullTitle() {
  TitleText title;
  title.text = L"Grüße\nzwei";
  title.fontFamily = L"Inter";
  title.fontMediaId = 44;
  title.fontSize = 48.5;
  title.bold = true;
  title.tracking = 3;
  title.boxWidth = 800;
  title.align = TextAlign::Justify;
  title.verticalAlign = TextVerticalAlign::Bottom;
  title.paddingLeft = 2;
  title.hugText = true;
  title.fill = {0.5f, 0.25f, 0.0f, 1.0f};
  title.strokeEnabled = true;
  title.shadowEnabled = true;
  title.backgroundEnabled = true;
  title.backgroundFit = TitleBackgroundFit::Lines;
  TitleAnimation& a = title.animation;
  a.enabled = true;
  a.preset = TitleAnimationPreset::NeonPulse;
  a.unit = TitleAnimationUnit::Word;
  a.begin = 100;
  a.end = 400;
  a.entranceDuration = 300;
  a.timing = TitleUnitTiming::Marks;
  a.marks = {300, 100, 100};
  a.motion.ease = TitleUnitEase::OutBack;
  a.motion.order = TitleUnitOrder::Shuffled;
  a.motion.seed = 4294967295u;
  a.motion.syncOffset = -kLimit;
  a.motion.color = {0.0f, 1.0f, 0.0f, 1.0f};
  a.marquee.direction = TitleMarqueeDirection::Down;
  a.marquee.speed = 1.5;
  TitleUnitGroup group;
  group.spans = {{0, 5}, {7, 3}};
  group.unit = TitleAnimationUnit::Line;
  group.match = L"zwei";
  group.colorEnabled = true;
  group.scale = 2;
  TitleUnitSegment segment;
  segment.begin = 5;
  segment.end = 50;
  segment.timing = TitleUnitTiming::Marks;
  segment.marks = {6, 7};
  segment.shape = TitleSegmentShape::Cycle;
  segment.repeat = 0;
  segment.period = 9;
  segment.motion.preset = TitleAnimationPreset::Pop;
  segment.motion.opacity = 0.5;
  group.segments = {segment, TitleUnitSegment{}};
  a.program = std::make_unique<std::vector<TitleUnitGroup>>(std::vector<TitleUnitGroup>{group, TitleUnitGroup{}});
  return title;
}

TEST(TitleJsonTest, AFullTitleRoundTripsAndWritesTheSameText) {
  const TitleText title = FullTitle();
  const std::string text = WrittenText(WriteTitle, title);
  TitleText read;
  std::string error;
  ASSERT_TRUE(ReadTitle(J(text), &read, &error)) << error;
  EXPECT_EQ(read, title);
  EXPECT_EQ(WrittenText(WriteTitle, read), text);
}

TEST(TitleJsonTest, EmptyObjectIsTheDefaultTitle) {
  TitleText read = FullTitle();
  ASSERT_TRUE(ReadTitle(J("{}"), &read, nullptr));
  EXPECT_EQ(read, TitleText{});
  EXPECT_FALSE(Written(WriteTitle, TitleText{}).Has("fontMediaId"));
  // Out-of-range enumerations are written with their fallback keys.
  TitleText odd;
  odd.align = static_cast<TextAlign>(9);
  odd.verticalAlign = static_cast<TextVerticalAlign>(9);
  odd.backgroundFit = static_cast<TitleBackgroundFit>(9);
  odd.animation.preset = static_cast<TitleAnimationPreset>(19);
  const Json written = Written(WriteTitle, odd);
  EXPECT_EQ(written["align"].AsStringRef(), "center");
  EXPECT_EQ(written["verticalAlign"].AsStringRef(), "middle");
  EXPECT_EQ(written["backgroundFit"].AsStringRef(), "box");
  EXPECT_EQ(written["animation"]["preset"].AsStringRef(), "none");
}

TEST(TitleJsonTest, EveryRefusalHasItsMessageAndLeavesTheTitle) {
  const Json base = Written(WriteTitle, FullTitle());
  const std::string tooLate = std::to_string(kLimit + 1);
  std::string many = "[";
  for (int i = 0; i < 4097; ++i) many += i == 0 ? "1" : ",1";
  many += "]";
  const std::string segmentMarks = "{\"groups\": [{\"segments\": [{\"marks\": " + many + "}]}]}";
  const BadCase cases[] = {
      {"", "7", "Expected a title object."},
      {"align", R"("Center")", "A title has an unknown horizontal alignment."},
      {"verticalAlign", R"("center")", "A title has an unknown vertical alignment."},
      {"backgroundFit", R"("plate")", "A title has an unknown plate fit."},
      {"fill", R"("red")", "Expected a color object."},
      {"shadowColor", "null", "Expected a color object."},
      {"animation", "[]", "Expected a title animation object."},
      {"animation/entranceDuration", "-1", "A title animation has a negative entrance duration."},
      {"animation/end", tooLate.c_str(), "A title animation end is outside the range a project can hold."},
      {"animation/begin", "-2194698240000000001", "A title animation begin is outside the range a project can hold."},
      {"animation/marks", many.c_str(), "A title animation carries more marks than a project can hold."},
      {"animation/marks", R"([1, 9e18])", "A title animation mark is outside the range a project can hold."},
      {"animation/motion", "3", "Expected a title unit motion object."},
      {"animation/motion/syncOffset", tooLate.c_str(),
       "A title animation sync offset is outside the range a project can hold."},
      {"animation/marquee", "true", "Expected a title marquee object."},
      {"animation/program", "[]", "Expected a title unit program object."},
      {"animation/program", "{}", "A title unit program has no group list."},
      {"animation/program", R"({"groups": [1]})", "Expected a title unit group object."},
      {"animation/program", R"({"groups": [{"spans": [3]}]})", "A title unit group has an invalid range."},
      {"animation/program", R"({"groups": [{"spans": [{"begin": -1, "end": 2}]}]})",
       "A title unit group has a negative range."},
      {"animation/program", R"({"groups": [{"treatment": 1}]})", "Expected a title unit treatment object."},
      {"animation/program", R"({"groups": [{"segments": [2]}]})", "Expected a title unit segment object."},
      {"animation/program", R"({"groups": [{"segments": [{"repeat": -1}]}]})",
       "A title animation segment repeats a number of times a project cannot hold."},
      {"animation/program", R"({"groups": [{"segments": [{"repeat": 2147483648}]}]})",
       "A title animation segment repeats a number of times a project cannot hold."},
      {"animation/program", segmentMarks.c_str(),
       "A title animation segment carries more marks than a project can hold."},
      {"animation/program", R"({"groups": [{"segments": [{"period": 9e18}]}]})",
       "A title animation segment period is outside the range a project can hold."},
  };
  for (const BadCase& c : cases) {
    TitleText title = FullTitle();
    std::string error;
    EXPECT_FALSE(ReadTitle(Patched(base, c.path, c.text), &title, &error)) << c;
    EXPECT_EQ(error, c.message) << c;
    EXPECT_EQ(title, FullTitle()) << c;
  }
}

TEST(TitleJsonTest, TheEntranceWindowIsReconciled) {
  struct Case {
    int64_t begin, end, duration;  // model
    int64_t writtenEnd;
    int64_t readEnd, readDuration;
  };
  const Case cases[] = {
      {100, 400, 50, 400, 400, 300},
      {100, 0, 50, 150, 150, 50},
      {100, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TitleText title;
    title.animation.begin = c.begin;
    title.animation.end = c.end;
    title.animation.entranceDuration = c.duration;
    const Json written = Written(WriteTitle, title);
    EXPECT_EQ(written["animation"]["end"].AsInt(-1), c.writtenEnd);
    EXPECT_FALSE(written["animation"].Has("entranceDuration"));
    TitleText read;
    ASSERT_TRUE(ReadTitle(written, &read, nullptr));
    EXPECT_EQ(read.animation.end, c.readEnd);
    EXPECT_EQ(read.animation.entranceDuration, c.readDuration);
  }
  TitleText read;
  ASSERT_TRUE(ReadTitle(J(R"({"animation": {"begin": 1000, "end": 500}})"), &read, nullptr));
  EXPECT_EQ(read.animation.end, 500);
  EXPECT_EQ(read.animation.entranceDuration, 0);
  ASSERT_TRUE(ReadTitle(J(R"({"animation": {"begin": 1000, "end": 500, "entranceDuration": 300}})"), &read, nullptr));
  EXPECT_EQ(read.animation.end, 1300);
  ASSERT_TRUE(ReadTitle(J(R"({"animation": {"end": 2194698240000000000, "begin": -5}})"), &read, nullptr));
  EXPECT_EQ(read.animation.end, kLimit);
}

TEST(TitleJsonTest, ToleratedValues) {
  TitleText read;
  ASSERT_TRUE(ReadTitle(J(R"({"align": 3, "animation": {"preset": "laserEtch", "marks": {"a": 1},
      "timing": "marks", "motion": {"ease": "easeIn", "seed": 4294967296, "color": "red"},
      "marquee": {"speed": 0, "pauseSeconds": 90, "rotation": 270, "direction": "sideways"},
      "program": {"groups": []}}})"),
                        &read, nullptr));
  EXPECT_EQ(read.align, TextAlign::Center);
  EXPECT_EQ(read.animation.preset, TitleAnimationPreset::Typewriter);
  EXPECT_EQ(read.animation.timing, TitleUnitTiming::Marks);
  EXPECT_TRUE(read.animation.marks.empty());
  EXPECT_EQ(read.animation.motion, UnitMotion{});
  EXPECT_EQ(read.animation.marquee.speed, 0.01);
  EXPECT_EQ(read.animation.marquee.pauseSeconds, 60.0);
  EXPECT_EQ(read.animation.marquee.rotation, 180.0);
  EXPECT_EQ(read.animation.marquee.direction, TitleMarqueeDirection::Left);
  EXPECT_EQ(read.animation.program, nullptr);
  EXPECT_EQ(Written(WriteTitle, read)["animation"]["preset"].AsStringRef(), "typewriter");

  ASSERT_TRUE(ReadTitle(J(R"({"animation": {"preset": "tooMuchEntrance"}})"), &read, nullptr));
  EXPECT_EQ(read.animation.preset, TitleAnimationPreset::Pop);
  ASSERT_TRUE(ReadTitle(J(R"({"animation": {"preset": "sparkle"}})"), &read, nullptr));
  EXPECT_EQ(read.animation.preset, TitleAnimationPreset::None);

  // A motion's preset is not stored in the motion object: written (it differs from the
  // default) but read back as none.
  TitleText title;
  title.animation.motion.preset = TitleAnimationPreset::Bounce;
  const Json written = Written(WriteTitle, title);
  EXPECT_TRUE(written["animation"].Has("motion"));
  ASSERT_TRUE(ReadTitle(written, &read, nullptr));
  EXPECT_EQ(read.animation.motion, UnitMotion{});

  // A group with only colour enabled writes the colour with it; defaults write nothing.
  std::string text;
  zk::platform::JsonStreamWriter out(&text);
  TitleUnitGroup tinted;
  tinted.colorEnabled = true;
  WriteUnitProgram(out, {TitleUnitGroup{}, tinted});
  const Json program = J(text);
  EXPECT_FALSE(program["groups"][0].Has("treatment"));
  EXPECT_EQ(program["groups"][1]["treatment"].Write(), R"({"color":{"a":1,"b":1,"g":1,"r":1},"colorEnabled":true})");
}

}  // namespace
}  // namespace mt::project
