#include "project/Clip.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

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
  // No kind-specific record: the clip reads the defaults and allocates nothing for them.
  EXPECT_EQ(clip.ExtrasIdentity(), nullptr);
  EXPECT_EQ(clip.Extras().blankColor, (zk::Color{0, 0, 0, 1}));
  EXPECT_EQ(clip.Extras().title.text, L"Title");
  EXPECT_EQ(clip.Extras().title.fontFamily, L"Urbanist");
  EXPECT_EQ(clip.Extras().title.fontSize, 72.0);
  EXPECT_EQ(clip.Extras().backdrop.type, EffectType::BackdropDrift);
  EXPECT_TRUE(clip.Extras().backdrop.params.empty());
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

Clip TitleClipWithProgram(std::wstring match) {
  Clip clip;
  clip.kind = ClipKind::Title;
  TitleAnimation& animation = clip.MutableExtras().title.animation;
  animation.program = std::make_unique<std::vector<TitleUnitGroup>>();
  animation.program->push_back(GroupMatching(std::move(match)));
  return clip;
}

TEST(ClipRecord, CopiesShareTheExtrasUntilOneWritesAndMoveTakesThem) {
  Clip first = TitleClipWithProgram(L"one");
  ASSERT_NE(first.ExtrasIdentity(), nullptr);

  Clip second = first;
  EXPECT_EQ(second.ExtrasIdentity(), first.ExtrasIdentity());
  EXPECT_EQ(second, first);
  second.MutableExtras().title.animation.program->front().match = L"two";
  EXPECT_NE(second.ExtrasIdentity(), first.ExtrasIdentity());
  EXPECT_EQ(first.Extras().title.animation.program->front().match, L"one");
  EXPECT_FALSE(second == first);

  // Writing to a record no other clip holds keeps it.
  const void* own = second.ExtrasIdentity();
  second.MutableExtras().title.text = L"Other";
  EXPECT_EQ(second.ExtrasIdentity(), own);

  Clip assigned;
  assigned = first;
  EXPECT_EQ(assigned.ExtrasIdentity(), first.ExtrasIdentity());

  const void* shared = first.ExtrasIdentity();
  Clip moved = std::move(first);
  EXPECT_EQ(moved.ExtrasIdentity(), shared);
  ASSERT_NE(moved.Extras().title.animation.program, nullptr);
}

TEST(ClipRecord, CopiedTitleProgramIsIndependent) {
  const Clip clip = TitleClipWithProgram(L"one");
  TitleText copy = clip.Extras().title;
  ASSERT_NE(copy.animation.program, nullptr);
  EXPECT_NE(copy.animation.program.get(), clip.Extras().title.animation.program.get());
  EXPECT_EQ(copy, clip.Extras().title);
  copy.animation.program->front().match = L"two";
  EXPECT_EQ(clip.Extras().title.animation.program->front().match, L"one");
}

// Equality looks through the shared record at the values, so the same content compares
// equal however it came to be held, and a change anywhere in the record is seen.
TEST(ClipRecord, EqualityComparesTheExtrasByValue) {
  struct Case {
    const char* name;
    std::function<void(Clip&)> change;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"an empty record equals no record", [](Clip& c) { c.MutableExtras(); }, true},
      {"a record set back to the defaults", [](Clip& c) { c.MutableExtras().showBeats = false; }, true},
      {"beats shown", [](Clip& c) { c.MutableExtras().showBeats = true; }, false},
      {"host of a cue clip", [](Clip& c) { c.MutableExtras().graphicHostId = 7; }, false},
      {"caption style", [](Clip& c) { c.MutableExtras().caption.style = 3; }, false},
      {"nested source duration", [](Clip& c) { c.MutableExtras().nestedSourceDuration = 1; }, false},
      {"an inline field", [](Clip& c) { c.fadeOutBeyond = 1; }, false},
  };
  for (const Case& c : cases) {
    const Clip plain;
    Clip changed;
    c.change(changed);
    EXPECT_EQ(changed == plain, c.equal) << c.name;
    EXPECT_EQ(plain == changed, c.equal) << c.name;
  }
  // Two titles built apart hold different records with equal values.
  const Clip a = TitleClipWithProgram(L"one");
  const Clip b = TitleClipWithProgram(L"one");
  ASSERT_NE(a.ExtrasIdentity(), b.ExtrasIdentity());
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a == TitleClipWithProgram(L"two"));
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
      {"timing only",
       [](UnitMotion& m) {
         m.overlap = 0.9;
         m.unitDuration = 5;
       },
       false},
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
