#include "project/Clip.h"

#include <gtest/gtest.h>

namespace mt::project {
namespace {

TEST(ClipRecord, DefaultIsAnEnabledVideoClipAtZeroWithIdentityTransform) {
  const Clip clip;
  EXPECT_EQ(clip.kind, ClipKind::Vuzer);
  EXPECT_EQ(clip.timelineStart, 0);
  EXPECT_EQ(clip.timelineDuration, 0);
  EXPECT_EQ(clip.speed.rate, (zk::Rational{1, 1}));
  EXPECT_FALSE(clip.speed.reverse);
  EXPECT_TRUE(clip.speed.preservePitch);
  EXPECT_TRUE(clip.enabled);
  EXPECT_EQ(clip.opacity.Evaluate(0), 100.0);
  EXPECT_EQ(clip.motion.scale.Evaluate(0), 100.0);
  EXPECT_EQ(clip.motion.scaleWidth.Evaluate(0), 100.0);
  EXPECT_EQ(clip.blankColor, (zk::Color{0, 0, 0, 1}));
  // The title is carried by every clip even though only a title clip shows it.
  EXPECT_EQ(clip.title.text, L"Title");
  EXPECT_EQ(clip.title.fontFamily, L"Urbanist");
  EXPECT_EQ(clip.title.fontSize, 72.0);
  EXPECT_EQ(clip.backdrop.type, EffectType::BackdropDrift);
  EXPECT_TRUE(clip.backdrop.params.empty());
}

TEST(ClipRecord, DefaultMotionIsTheIdentityWithUvOff) {
  const Motion motion;
  EXPECT_TRUE(motion.uniformScale);
  EXPECT_EQ(motion.rotation.Evaluate(0), 0.0);
  EXPECT_EQ(motion.positionX.Evaluate(0), 0.0);
  EXPECT_EQ(motion.anchorY.Evaluate(0), 0.0);
  EXPECT_EQ(motion.positionSpatialAspect, 1.0);
  EXPECT_FALSE(motion.uv.enabled);
  EXPECT_EQ(motion.uv.tileU.Evaluate(0), 1.0);
  EXPECT_EQ(motion.uv.tileV.Evaluate(0), 1.0);
  EXPECT_EQ(motion.uv.wrap, UvWrap::Repeat);
  EXPECT_STREQ(UvWrapDisplayName(UvWrap::Transparent), L"Transparent");
}

TEST(ClipRecord, DefaultTitleStyle) {
  const TitleText title;
  EXPECT_EQ(title.align, TextAlign::Center);
  EXPECT_EQ(title.verticalAlign, TextVerticalAlign::Middle);
  EXPECT_EQ(title.fill, (zk::Color{1, 1, 1, 1}));
  EXPECT_FALSE(title.strokeEnabled);
  EXPECT_EQ(title.strokeWidth, 4.0);
  EXPECT_EQ(title.strokeColor, (zk::Color{0, 0, 0, 1}));
  EXPECT_FALSE(title.shadowEnabled);
  EXPECT_EQ(title.shadowOffsetX, 0.0);
  EXPECT_EQ(title.shadowOffsetY, 6.0);
  EXPECT_EQ(title.shadowBlur, 8.0);
  EXPECT_EQ(title.shadowOpacity, 60.0);
  EXPECT_FALSE(title.backgroundEnabled);
  EXPECT_EQ(title.backgroundColor, (zk::Color{0, 0, 0, 192.0f / 255.0f}));
  EXPECT_EQ(title.animation.motion.overlap, 0.55);
  EXPECT_EQ(title.animation.marquee.alignment, TitleMarqueeAlignment::Center);
  EXPECT_EQ(title.animation.program, nullptr);
}

TitleUnitGroup GroupMatching(std::wstring match) {
  TitleUnitGroup group;
  group.match = std::move(match);
  group.spans.push_back({0, 3});
  return group;
}

TEST(ClipRecord, CopiedTitleProgramIsIndependentAndMoveTakesIt) {
  Clip first;
  first.kind = ClipKind::Title;
  first.title.animation.program = std::make_unique<std::vector<TitleUnitGroup>>();
  first.title.animation.program->push_back(GroupMatching(L"one"));

  Clip second = first;
  ASSERT_NE(second.title.animation.program, nullptr);
  EXPECT_NE(second.title.animation.program.get(), first.title.animation.program.get());
  EXPECT_EQ(second.title, first.title);
  second.title.animation.program->front().match = L"two";
  EXPECT_EQ(first.title.animation.program->front().match, L"one");
  EXPECT_FALSE(second.title == first.title);

  Clip assigned;
  assigned = first;
  ASSERT_NE(assigned.title.animation.program, nullptr);
  EXPECT_NE(assigned.title.animation.program.get(), first.title.animation.program.get());

  Clip moved = std::move(first);
  ASSERT_NE(moved.title.animation.program, nullptr);
  EXPECT_EQ(first.title.animation.program, nullptr);  // NOLINT(bugprone-use-after-move)
}

TEST(ClipRecord, TitleAnimationEqualityComparesPrograms) {
  TitleAnimation a;
  TitleAnimation b;
  EXPECT_EQ(a, b);
  a.program = std::make_unique<std::vector<TitleUnitGroup>>();
  EXPECT_FALSE(a == b);  // an empty program is still a program
  b.program = std::make_unique<std::vector<TitleUnitGroup>>();
  EXPECT_EQ(a, b);
  b.program->push_back(GroupMatching(L"x"));
  EXPECT_FALSE(a == b);
}

TEST(ClipRecord, UnitMotionAnimatesOnlyAwayFromTheNeutralValues) {
  struct Case {
    const char* name;
    void (*edit)(UnitMotion&);
    bool animates;
  };
  const Case cases[] = {
      {"default", [](UnitMotion&) {}, false},
      {"offset", [](UnitMotion& m) { m.offsetY = -4; }, true},
      {"scale", [](UnitMotion& m) { m.scaleX = 0.5; }, true},
      {"opacity", [](UnitMotion& m) { m.opacity = 0; }, true},
      {"colour mix", [](UnitMotion& m) { m.colorMix = 0.2; }, true},
      {"skew", [](UnitMotion& m) { m.skewY = 3; }, true},
      {"timing only", [](UnitMotion& m) { m.overlap = 0.9; m.unitDuration = 5; }, false},
  };
  for (const Case& c : cases) {
    UnitMotion motion;
    c.edit(motion);
    EXPECT_EQ(motion.Animates(), c.animates) << c.name;
  }
}

TEST(ClipRecord, FindEffectAndMaskReturnTheFirstMatch) {
  Clip clip;
  clip.effects.resize(3);
  clip.effects[0].id = 5;
  clip.effects[1].id = 6;
  clip.effects[2].id = 6;
  clip.masks.resize(1);
  clip.masks[0].id = 9;
  EXPECT_EQ(clip.FindEffect(6), &clip.effects[1]);
  EXPECT_EQ(clip.FindEffect(7), nullptr);
  const Clip& view = clip;
  EXPECT_EQ(view.FindMask(9), &clip.masks[0]);
  EXPECT_EQ(view.FindMask(1), nullptr);
}

TEST(ClipRecord, KindKeysFallBackToVideo) {
  EXPECT_STREQ(ClipKindKey(ClipKind::Caption), "caption");
  EXPECT_STREQ(ClipKindKey(ClipKind::Vuzer), "video");
  EXPECT_STREQ(ClipKindKey(static_cast<ClipKind>(42)), "video");
}

}  // namespace
}  // namespace mt::project
