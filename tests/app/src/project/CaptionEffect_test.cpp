#include "project/CaptionEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "framework/core/Unicode.h"

#include "project/effects/MakeEffect.h"
#include "support/SequenceBuilder.h"

namespace mt::project {
namespace {

using testing::SequenceBuilder;

constexpr int64_t S = zk::kTicksPerSecond;

Effect CaptionsWith(std::vector<EffectParam> params) {
  Effect effect = MakeEffect(EffectType::Captions, 9);
  effect.params = std::move(params);
  return effect;
}

TEST(CaptionEffect, BroadcastParamsRoundTrip) {
  const std::vector<EffectParam> params = CaptionEffectParams(BroadcastCaptionStyle(), TranscriptRules{});
  ASSERT_EQ(params.size(), 71u);
  for (const EffectParam& p : params) {
    if (p.Kind() == EffectParamKind::Number || p.Kind() == EffectParamKind::Choice) {
      EXPECT_EQ(p.value.constant, p.Descriptor().defaultValue) << zk::ToUtf8(p.Name());
    }
  }
  // The Broadcast look comes back, except what is made anew for every caption title (box,
  // type size, hug), which no parameter holds.
  CaptionStyle expected = BroadcastCaptionStyle();
  expected.builtIn = false;
  expected.name.clear();
  const TitleText plain;
  expected.look.boxX = plain.boxX;
  expected.look.boxY = plain.boxY;
  expected.look.boxWidth = plain.boxWidth;
  expected.look.boxHeight = plain.boxHeight;
  expected.look.fontSize = plain.fontSize;
  expected.look.hugText = plain.hugText;
  expected.look.text = plain.text;
  const auto expectBroadcast = [&](const CaptionEffectValues& values) {
    CaptionStyle style = values.style;
    EXPECT_NEAR(style.fontSizeFraction, 0.042, 1e-15);
    EXPECT_NEAR(style.placement.heightFraction, 0.12, 1e-15);
    EXPECT_NEAR(style.placement.marginFraction, 0.1, 1e-15);
    style.fontSizeFraction = expected.fontSizeFraction;
    style.placement.heightFraction = expected.placement.heightFraction;
    style.placement.marginFraction = expected.placement.marginFraction;
    EXPECT_EQ(style.look, expected.look);
    EXPECT_EQ(style.placement, expected.placement);
    EXPECT_EQ(style.highlight, expected.highlight);
    EXPECT_EQ(style, expected);
    EXPECT_EQ(values.rules, TranscriptRules{});
  };
  expectBroadcast(EvaluateCaptionEffect(CaptionsWith(params), 0));
  // A freshly made effect reads back the same look at any time.
  expectBroadcast(EvaluateCaptionEffect(MakeEffect(EffectType::Captions, 1), 5 * S));
}

TEST(CaptionEffect, SpokenPopDiffersWhereItsLookDoes) {
  const std::vector<EffectParam> pop =
      CaptionEffectParams(MakeCaptionStyle(CaptionStylePreset::SpokenPop), TranscriptRules{});
  std::map<std::wstring, double> differing;
  for (const EffectParam& p : pop) {
    if (p.Kind() != EffectParamKind::Number && p.Kind() != EffectParamKind::Choice) continue;
    if (p.value.constant != p.Descriptor().defaultValue) differing[p.Name()] = p.value.constant;
  }
  EXPECT_EQ(differing.at(L"Display"), 1);
  EXPECT_NEAR(differing.at(L"Active Word Scale"), 112, 1e-9);
  EXPECT_NEAR(differing.at(L"Margin"), 36, 1e-9);
  EXPECT_NEAR(differing.at(L"Height"), 18, 1e-9);
  EXPECT_EQ(differing.at(L"Highlight Active Word"), 1);
  EXPECT_EQ(pop[0].reference, 0u);

  // The own-defaults form makes every default its value.
  for (const EffectParam& p : MakeCaptionEffectParams(MakeCaptionStyle(CaptionStylePreset::SpokenPop), {}))
    if (p.Kind() == EffectParamKind::Number) {
      EXPECT_EQ(p.value.constant, p.Descriptor().defaultValue);
    }
}

TEST(CaptionEffect, ReadingClampsFallsBackAndFindsByName) {
  std::vector<EffectParam> params = CaptionEffectParams(BroadcastCaptionStyle(), TranscriptRules{});
  const auto find = [&](const wchar_t* name) -> EffectParam& {
    return *std::find_if(params.begin(), params.end(), [&](const EffectParam& p) { return p.Name() == name; });
  };
  find(L"Rolling Words").value = zk::ConstantCurve(12);
  find(L"Size").value = zk::ConstantCurve(std::numeric_limits<double>::quiet_NaN());
  find(L"Maximum Cue Duration").value = zk::ConstantCurve(0.5);
  find(L"Minimum Cue Duration").value = zk::ConstantCurve(2);
  find(L"Highlight Attack").value = zk::ConstantCurve(100);
  std::reverse(params.begin(), params.end());  // another order is read by name
  const CaptionEffectValues values = EvaluateCaptionEffect(CaptionsWith(params), 0);
  EXPECT_EQ(values.style.runWords, 8);
  EXPECT_DOUBLE_EQ(values.style.fontSizeFraction, 0.042);
  EXPECT_EQ(values.rules.minDuration, 2 * S);
  EXPECT_EQ(values.rules.maxDuration, 2 * S);
  EXPECT_EQ(values.style.highlight.attack, int64_t{100} * 254016000);
  EXPECT_EQ(values.style.look.fontFamily, L"Urbanist");
}

TEST(CaptionEffect, NewLookKeepsUnchangedParameters) {
  Effect effect = MakeEffect(EffectType::Captions, 3);
  effect.Find(L"Source Track")->reference = 77;
  zk::Curve keyed;
  keyed.keys = {{0, 50}, {S, 100}};
  effect.Find(L"Opacity")->value = keyed;
  CaptionStyle bigger = EvaluateCaptionEffect(effect, 0).style;  // differs only in its size
  bigger.fontSizeFraction = 0.05;
  SetCaptionEffectAppearance(effect, bigger, TranscriptRules{});
  ASSERT_EQ(effect.params.size(), 71u);
  EXPECT_EQ(effect.Find(L"Opacity")->value.keys.size(), 2u);
  EXPECT_EQ(effect.Find(L"Source Track")->reference, 77u);
  EXPECT_DOUBLE_EQ(effect.Find(L"Size")->value.constant, 5.0);

  Effect blur = MakeEffect(EffectType::GaussianBlur, 4);
  const Effect before = blur;
  SetCaptionEffectAppearance(blur, bigger, TranscriptRules{});
  EXPECT_EQ(blur, before);
}

TEST(CaptionEffect, SourceStatusesAndRules) {
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, 10 * S);
  const uint64_t hostClip = b.LastClipId();
  b.Transcript(L"T1").Clip(0, 2 * S).With([](Clip& c) {
    c.MutableExtras().transcript.words = {{0, S, L"hello", 1.0f, false}};
  });
  const uint64_t transcriptTrack = b.LastTrackId();
  const uint64_t transcriptClip = b.LastClipId();
  b.Clip(4 * S, 2 * S);
  const uint64_t emptyClip = b.LastClipId();
  b.Transcript(L"T2");
  const uint64_t emptyTrack = b.LastTrackId();
  Sequence s = b.Build();

  Effect effect = MakeEffect(EffectType::Captions, 50);
  effect.Find(L"Characters Per Line")->value = zk::ConstantCurve(30);
  using St = CaptionEffectSourceStatus;
  EXPECT_EQ(ResolveCaptionEffectSource(s, effect, 0).status, St::NoSource);
  effect.Find(L"Source Track")->reference = transcriptTrack;
  EXPECT_EQ(ResolveCaptionEffectSource(s, effect, S).status, St::Following);
  EXPECT_EQ(ResolveCaptionEffectSource(s, effect, S).clip->id, transcriptClip);
  EXPECT_EQ(ResolveCaptionEffectSource(s, effect, 3 * S).status, St::NoCaption);
  EXPECT_EQ(ResolveCaptionEffectSource(s, effect, 5 * S).status, St::NoWords);
  s.FindClip(transcriptClip)->enabled = false;
  EXPECT_EQ(ResolveCaptionEffectSource(s, effect, S).status, St::ClipDisabled);
  s.FindTrack(transcriptTrack)->Write().enabled = false;
  EXPECT_EQ(ResolveCaptionEffectSource(s, effect, S).status, St::TrackDisabled);
  effect.Find(L"Source Track")->referenceScope = s.Id() + 1;
  EXPECT_EQ(ResolveCaptionEffectSource(s, effect, S).status, St::OtherSequence);
  effect.Find(L"Source Track")->referenceScope = 0;
  effect.Find(L"Source Track")->reference = emptyTrack;
  EXPECT_EQ(ResolveCaptionEffectSource(s, effect, S).status, St::NoWords);
  effect.Find(L"Source Track")->reference = 99999;
  EXPECT_EQ(ResolveCaptionEffectSource(s, effect, S).status, St::MissingTrack);
  EXPECT_STREQ(CaptionEffectSourceMessage(static_cast<St>(9)), L"Choose a Transcript track.");
  EXPECT_STREQ(CaptionEffectSourceMessage(St::ClipsOverlap),
               L"Transcript clips overlap. Move or trim them before displaying captions.");

  effect.Find(L"Source Track")->reference = transcriptTrack;
  s.FindClip(hostClip)->effects.push_back(effect);
  const auto rules = CaptionEffectReadingRules(s, hostClip, 50, emptyClip, 0);
  ASSERT_TRUE(rules.has_value());
  EXPECT_EQ(rules->charsPerLine, 30);
  EXPECT_FALSE(CaptionTrackReadingRules(s, hostClip, 50, emptyTrack, 0).has_value());
  EXPECT_EQ(CaptionEffectSourceTrack(effect), transcriptTrack);
}

}  // namespace
}  // namespace mt::project
