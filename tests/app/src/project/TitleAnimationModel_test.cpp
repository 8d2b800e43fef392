#include "project/TitleAnimationModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mt::project {
namespace {

constexpr int64_t kSecond = 254016000000;

std::vector<std::pair<uint64_t, uint64_t>> Pairs(const std::vector<TitleUnitSpan>& spans) {
  std::vector<std::pair<uint64_t, uint64_t>> out;
  for (const TitleUnitSpan& s : spans) out.emplace_back(s.begin, s.end);
  return out;
}

TEST(TitleAnimationModel, NamesFamiliesAndSlugs) {
  EXPECT_STREQ(TitleAnimationPresetName(TitleAnimationPreset::Typewriter), L"Type On");
  EXPECT_STREQ(TitleAnimationPresetName(TitleAnimationPreset::HeartbeatWords), L"Heartbeat");
  EXPECT_STREQ(TitleAnimationPresetName(static_cast<TitleAnimationPreset>(19)), L"Still");
  EXPECT_STREQ(TitleAnimationUnitName(static_cast<TitleAnimationUnit>(5)), L"Character");
  EXPECT_TRUE(TitleAnimationUsesUnitReveal(TitleAnimationPreset::Typewriter));
  EXPECT_TRUE(TitleAnimationUsesUnitMotion(TitleAnimationPreset::FadeUnits));
  EXPECT_TRUE(TitleAnimationUsesUnitMotion(TitleAnimationPreset::NeonPulse));
  EXPECT_FALSE(TitleAnimationUsesUnitMotion(TitleAnimationPreset::Marquee));
  EXPECT_TRUE(TitleAnimationUsesLayerMotion(TitleAnimationPreset::Marquee));
  EXPECT_FALSE(TitleAnimationUsesLayerMotion(TitleAnimationPreset::WordPop));
  EXPECT_EQ(TitleUnitOrderSlug(TitleUnitOrder::CenterOut), "center_out");
  EXPECT_EQ(TitleUnitEaseSlug(static_cast<TitleUnitEase>(9)), "linear");
  EXPECT_EQ(TitleMarqueeAlignmentSlug(static_cast<TitleMarqueeAlignment>(9)), "center");
  EXPECT_EQ(TitleMarqueeCadenceSlug(TitleMarqueeCadence::Sentence), "sentence");
}

TEST(TitleAnimationModel, LeavingTheMarqueeClearsItsWindow) {
  TitleAnimation a;
  a.preset = TitleAnimationPreset::Marquee;
  a.begin = 5;
  a.end = 50;
  a.entranceDuration = 7;
  ApplyTitleAnimationPresetTransitionDefaults(TitleAnimationPreset::Pop, a);
  EXPECT_EQ(a.begin, 0);
  EXPECT_EQ(a.end, 0);
  EXPECT_EQ(a.entranceDuration, 0);
  TitleAnimation pop;
  pop.preset = TitleAnimationPreset::Pop;
  pop.begin = 5;
  ApplyTitleAnimationPresetTransitionDefaults(TitleAnimationPreset::WordPop, pop);
  EXPECT_EQ(pop.begin, 5);
}

TEST(TitleAnimationModel, UnitSpans) {
  using P = std::vector<std::pair<uint64_t, uint64_t>>;
  EXPECT_EQ(Pairs(TitleAnimationUnitSpans(L"a\n  b", TitleAnimationUnit::Word)), (P{{0, 2}, {2, 4}, {4, 5}}));
  EXPECT_EQ(Pairs(TitleAnimationUnitSpans(L"one\n\ntwo\n", TitleAnimationUnit::Line)), (P{{0, 4}, {4, 5}, {5, 9}}));
  EXPECT_EQ(Pairs(TitleAnimationUnitSpans(L"abc", TitleAnimationUnit::Character)), (P{{0, 1}, {1, 2}, {2, 3}}));
  EXPECT_EQ(Pairs(TitleAnimationUnitSpans(L"  hi there", TitleAnimationUnit::Word)), (P{{0, 2}, {2, 5}, {5, 10}}));
  EXPECT_TRUE(TitleAnimationUnitSpans(L"", TitleAnimationUnit::Word).empty());
}

TEST(TitleAnimationModel, TypeOnRevealsUnitByUnit) {
  TitleText title;
  title.text = L"ab cd";
  title.animation.enabled = true;
  title.animation.preset = TitleAnimationPreset::Typewriter;
  title.animation.unit = TitleAnimationUnit::Word;
  title.animation.begin = 100;
  title.animation.end = 200;
  EXPECT_EQ(title.VisibleTextAt(100, 1000), L"");
  EXPECT_EQ(title.VisibleTextAt(101, 1000), L"ab ");
  EXPECT_EQ(title.VisibleTextAt(151, 1000), L"ab cd");
  EXPECT_EQ(title.VisibleTextAt(200, 1000), L"ab cd");
  title.animation.enabled = false;
  EXPECT_EQ(title.VisibleTextAt(100, 1000), L"ab cd");
}

TEST(TitleAnimationModel, Entrances) {
  TitleAnimation a;
  a.enabled = true;
  a.preset = TitleAnimationPreset::SlideUp;
  a.begin = 0;
  a.end = 100;
  const TitleLayerMotion half = EvaluateTitleEntrance(a, 50, 1000);
  EXPECT_DOUBLE_EQ(half.opacity, 0.875);
  EXPECT_NEAR(half.offsetY, 0.0175, 1e-12);
  a.preset = TitleAnimationPreset::Bounce;
  const TitleLayerMotion start = EvaluateTitleEntrance(a, 0, 1000);
  EXPECT_EQ(start.opacity, 0.0);
  EXPECT_DOUBLE_EQ(start.scale, 0.92);
  EXPECT_DOUBLE_EQ(start.offsetY, 0.14);
  a.preset = TitleAnimationPreset::Pop;
  EXPECT_EQ(EvaluateTitleEntrance(a, 100, 1000), TitleLayerMotion{});
  EXPECT_DOUBLE_EQ(EvaluateTitleEntrance(a, 0, 1000).scale, 0.55);
  a.preset = TitleAnimationPreset::WordPop;
  EXPECT_EQ(EvaluateTitleEntrance(a, 10, 1000), TitleLayerMotion{});
}

TEST(TitleAnimationModel, MarqueeTravelsAndSteps) {
  TitleAnimation a;
  a.enabled = true;
  a.preset = TitleAnimationPreset::Marquee;
  a.marquee.speed = 0.5;  // a pass takes two seconds
  a.begin = 0;
  a.end = 10 * kSecond;
  EXPECT_DOUBLE_EQ(EvaluateTitleMarquee(L"", a, kSecond, 0, 1000, 500, 0).offsetX, -0.5);
  EXPECT_DOUBLE_EQ(EvaluateTitleMarquee(L"", a, 2 * kSecond, 0, 1000, 500, 0).offsetX, 0.0);
  // After the window's last tick it stays where it was at that tick.
  EXPECT_EQ(EvaluateTitleMarquee(L"", a, 12 * kSecond, 0, 1000, 500, 0),
            EvaluateTitleMarquee(L"", a, 10 * kSecond - 1, 0, 1000, 500, 0));
  a.marquee.cadence = TitleMarqueeCadence::Character;
  const double u = -EvaluateTitleMarquee(L"", a, kSecond / 2 + kSecond / 100, 0, 1000, 500, 20).offsetX;
  EXPECT_NEAR(u / 0.02, std::round(u / 0.02), 1e-9);  // steps of 0.02 of the width
  EXPECT_NEAR(u, 0.24, 1e-9);                         // 0.255 of the way, stepped down
  a.marquee.direction = TitleMarqueeDirection::Down;
  a.marquee.cadence = TitleMarqueeCadence::Sentence;
  EXPECT_DOUBLE_EQ(EvaluateTitleMarquee(L"", a, kSecond, 0, 1000, 500, 0).offsetY, 0.5);
}

}  // namespace
}  // namespace mt::project
