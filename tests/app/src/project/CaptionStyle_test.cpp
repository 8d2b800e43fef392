#include "project/CaptionStyle.h"

#include <gtest/gtest.h>

#include <functional>

#include "project/Project.h"
#include "project/Sequence.h"
#include "project/TitleLayout.h"

namespace mt::project {
namespace {

zk::Color Hex(uint32_t rgba) {
  return {static_cast<float>(rgba >> 24 & 0xFF) / 255.0f, static_cast<float>(rgba >> 16 & 0xFF) / 255.0f,
          static_cast<float>(rgba >> 8 & 0xFF) / 255.0f, static_cast<float>(rgba & 0xFF) / 255.0f};
}

// The Broadcast look written out field by field: the default title laid out as a
// subtitle of a 1920 x 1080 frame with empty text.
CaptionStyle Start(const wchar_t* name) {
  CaptionStyle s;
  s.builtIn = true;
  s.name = name;
  TitleText& t = s.look;
  t.text = L"";
  const double W = 1920;
  const double H = 1080;
  t.boxX = 0.1 * W;
  t.boxY = H - 0.1 * H - 0.12 * H;
  t.boxWidth = W - 2 * (0.1 * W);
  t.boxHeight = 0.12 * H;
  t.align = TextAlign::Center;
  t.verticalAlign = TextVerticalAlign::Bottom;
  t.fontSize = 0.042 * H;
  t.lineHeight = 1.2;
  t.hugText = true;
  t.backgroundEnabled = true;
  t.backgroundRadius = 4;
  return s;
}

void NoPlate(CaptionStyle& s) {
  s.look.backgroundEnabled = false;
}
void Plate(CaptionStyle& s, uint32_t color, double radius) {
  s.look.backgroundEnabled = true;
  s.look.backgroundColor = Hex(color);
  s.look.backgroundRadius = radius;
}
void OpenCaption(CaptionStyle& s) {
  NoPlate(s);
  s.look.strokeEnabled = true;
  s.look.strokeWidth = 5;
  s.look.strokeColor = Hex(0x000000FF);
  s.look.shadowEnabled = true;
  s.look.shadowOffsetX = 0;
  s.look.shadowOffsetY = 3;
  s.look.shadowBlur = 2;
  s.look.shadowOpacity = 80;
  s.look.shadowColor = Hex(0x000000FF);
}
void Newsroom(CaptionStyle& s) {
  s.look.align = TextAlign::Left;
  Plate(s, 0x101010D9, 0);
  s.look.paddingLeft = s.look.paddingRight = 32;
  s.look.paddingTop = s.look.paddingBottom = 16;
  s.fontSizeFraction = 0.04;
  s.placement.heightFraction = 0.14;
}
void BoldSocial(CaptionStyle& s) {
  s.look.bold = true;
  Plate(s, 0x000000E6, 16);
  s.look.paddingLeft = s.look.paddingRight = 28;
  s.look.paddingTop = s.look.paddingBottom = 16;
  s.fontSizeFraction = 0.062;
  s.placement.marginFraction = 0.3;
  s.placement.heightFraction = 0.16;
}
void SpokenPop(CaptionStyle& s) {
  BoldSocial(s);
  s.window = CaptionWindow::Word;
  s.highlight.enabled = true;
  s.highlight.spokenScale = 1.12;
  s.look.animation.enabled = true;
  s.look.animation.preset = TitleAnimationPreset::WordPop;
  s.look.animation.unit = TitleAnimationUnit::Word;
  s.look.animation.motion.unitDuration = 30481920000;
  s.placement.marginFraction = 0.36;
  s.placement.heightFraction = 0.18;
}
void UpperRun(CaptionStyle& s) {
  OpenCaption(s);
  s.window = CaptionWindow::Run;
  s.runWords = 4;
  s.textCase = CaptionTextCase::Uppercase;
  s.highlight.enabled = true;
  s.highlight.comingOpacity = 0.35;
  s.highlight.spokenScale = 1.0;
  s.look.bold = true;
  s.look.animation.enabled = true;
  s.look.animation.preset = TitleAnimationPreset::FadeUnits;
  s.look.animation.unit = TitleAnimationUnit::Word;
  s.look.animation.motion.unitDuration = 20321280000;
}
void Emphasis(CaptionStyle& s, uint32_t spoken, double scale) {
  s.highlight.enabled = true;
  s.look.bold = true;
  s.highlight.spokenFill = Hex(spoken);
  s.highlight.spokenScale = scale;
}

// The table of the 21 looks: each row the changes over its base, the base applied first.
TEST(CaptionStylePresets, EveryPresetMatchesItsTable) {
  using P = CaptionStylePreset;
  const struct {
    P preset;
    const wchar_t* name;
    std::function<void(CaptionStyle&)> changes;
    bool burnIn;
  } rows[] = {
      {P::Broadcast, L"Broadcast", [](CaptionStyle&) {}, false},
      {P::OpenCaption, L"Open Caption", OpenCaption, false},
      {P::Newsroom, L"Newsroom", Newsroom, false},
      {P::BoldSocial, L"Bold Social", BoldSocial, false},
      {P::Minimal, L"Minimal",
       [](CaptionStyle& s) {
         NoPlate(s);
         s.look.shadowEnabled = true;
         s.look.shadowOffsetX = 0;
         s.look.shadowOffsetY = 2;
         s.look.shadowBlur = 10;
         s.look.shadowOpacity = 70;
         s.fontSizeFraction = 0.034;
       },
       false},
      {P::Spoken, L"Spoken",
       [](CaptionStyle& s) {
         BoldSocial(s);
         s.highlight.enabled = true;
       },
       true},
      {P::SpokenPop, L"Spoken Pop", SpokenPop, true},
      {P::LinePulse, L"Line Pulse",
       [](CaptionStyle& s) {
         s.look.bold = true;
         s.highlight.enabled = true;
         s.highlight.comingOpacity = 0.55;
         s.highlight.spokenScale = 1.08;
       },
       true},
      {P::UpperRun, L"Upper Run", UpperRun, true},
      {P::Clear, L"Clear",
       [](CaptionStyle& s) {
         OpenCaption(s);
         s.look.bold = true;
         s.fontSizeFraction = 0.045;
       },
       false},
      {P::QuietPanel, L"Quiet Panel",
       [](CaptionStyle& s) {
         Plate(s, 0x1C222BD9, 18);
         s.look.animation.enabled = true;
         s.look.animation.preset = TitleAnimationPreset::FadeUnits;
         s.look.animation.unit = TitleAnimationUnit::Line;
         s.look.animation.entranceDuration = 40642560000;
       },
       true},
      {P::Editorial, L"Editorial",
       [](CaptionStyle& s) {
         OpenCaption(s);
         s.look.fontFamily = L"Georgia";
         s.look.fill = Hex(0xFFF4DEFF);
         s.look.tracking = 1.2;
         s.look.strokeWidth = 2;
       },
       false},
      {P::Signal, L"Signal",
       [](CaptionStyle& s) {
         OpenCaption(s);
         s.look.bold = true;
         s.look.fill = Hex(0xFFE66DFF);
         s.fontSizeFraction = 0.054;
       },
       false},
      {P::WordFocus, L"Word Focus",
       [](CaptionStyle& s) {
         OpenCaption(s);
         Emphasis(s, 0x66E6FFFF, 1.0);
       },
       true},
      {P::SoftPulse, L"Soft Pulse",
       [](CaptionStyle& s) {
         OpenCaption(s);
         Emphasis(s, 0xABEFAFFF, 1.06);
       },
       true},
      {P::InkLabel, L"Ink Label",
       [](CaptionStyle& s) {
         s.look.fill = Hex(0x14202BFF);
         Plate(s, 0xF6EFD8FF, 4);
         s.look.shadowEnabled = false;
         s.look.strokeEnabled = false;
         s.look.bold = true;
         s.look.animation.enabled = true;
         s.look.animation.unit = TitleAnimationUnit::Line;
         s.look.animation.entranceDuration = 40642560000;
         s.look.animation.motion.ease = TitleUnitEase::OutCubic;
         s.look.animation.motion.offsetY = 0.012;
       },
       true},
      {P::Studio, L"Studio",
       [](CaptionStyle& s) {
         Newsroom(s);
         s.look.backgroundColor = Hex(0x182532EB);
         s.placement.anchor = CaptionAnchor::LowerThird;
       },
       false},
      {P::VioletLine, L"Violet Line",
       [](CaptionStyle& s) {
         OpenCaption(s);
         Emphasis(s, 0xD8B6FFFF, 1.0);
       },
       true},
      {P::WordStep, L"Word Step",
       [](CaptionStyle& s) {
         SpokenPop(s);
         NoPlate(s);
         s.look.strokeEnabled = true;
         s.look.strokeWidth = 5;
         s.highlight.spokenScale = 1.0;
         s.highlight.spokenFill = Hex(0xFFE66DFF);
       },
       true},
      {P::RunningLine, L"Running Line",
       [](CaptionStyle& s) {
         UpperRun(s);
         s.highlight.spokenFill = Hex(0x7EE8E2FF);
         s.runWords = 3;
       },
       true},
      {P::WarmVoice, L"Warm Voice",
       [](CaptionStyle& s) {
         Emphasis(s, 0xFFD090FF, 1.0);
         Plate(s, 0x201D24ED, 18);
       },
       true},
  };
  ASSERT_EQ(std::size(rows), static_cast<size_t>(kCaptionStylePresetCount));
  for (const auto& row : rows) {
    CaptionStyle expected = Start(row.name);
    row.changes(expected);
    const CaptionStyle made = MakeCaptionStyle(row.preset);
    EXPECT_EQ(made, expected) << static_cast<int>(row.preset);
    EXPECT_EQ(made, MakeCaptionStyle(row.preset));
    EXPECT_STREQ(CaptionStylePresetName(row.preset), row.name);
    EXPECT_NE(std::wstring(CaptionStylePresetSummary(row.preset)), L"");
    EXPECT_EQ(CaptionStyleNeedsBurnIn(made), row.burnIn) << static_cast<int>(row.preset);
    CaptionStyle sanitized = made;
    SanitizeCaptionStyle(&sanitized);
    EXPECT_EQ(sanitized, made);
  }
  EXPECT_STREQ(CaptionStylePresetName(static_cast<P>(21)), L"Broadcast");
  EXPECT_STREQ(CaptionStylePresetSummary(static_cast<P>(21)), L"");
  EXPECT_STREQ(CaptionStylePresetSummary(P::Broadcast), L"White on a plate, bottom center inside title safe.");
}

TEST(CaptionStyle, LooksAtTwoFrameSizes) {
  const CaptionStyle& broadcast = BroadcastCaptionStyle();
  const TitleText wide = CaptionTitleFor(broadcast, L"x", 1920, 1080);
  EXPECT_DOUBLE_EQ(wide.boxX, 192);
  EXPECT_DOUBLE_EQ(wide.boxY, 842.4);
  EXPECT_DOUBLE_EQ(wide.boxWidth, 1536);
  EXPECT_DOUBLE_EQ(wide.boxHeight, 129.6);
  EXPECT_EQ(wide.verticalAlign, TextVerticalAlign::Bottom);
  EXPECT_DOUBLE_EQ(wide.fontSize, 45.36);
  EXPECT_FALSE(wide.hugText);
  EXPECT_TRUE(wide.multiline);
  EXPECT_EQ(CaptionLineCapacity(broadcast, 1920, 1080), 60);
  const TitleText tall = CaptionTitleFor(broadcast, L"x", 1080, 1920);
  EXPECT_DOUBLE_EQ(tall.boxX, 108);
  EXPECT_DOUBLE_EQ(tall.boxWidth, 864);
  EXPECT_DOUBLE_EQ(tall.fontSize, 80.64);
  EXPECT_EQ(CaptionLineCapacity(broadcast, 1080, 1920), 18);

  // A bold look whose insets leave too little room widens its box to 10% insets.
  CaptionStyle bold = MakeCaptionStyle(CaptionStylePreset::BoldSocial);
  bold.look.paddingTop = bold.look.paddingBottom = 28;
  bold.look.paddingLeft = bold.look.paddingRight = 28;
  const TitleText portrait = CaptionTitleFor(bold, L"x", 1080, 1920);
  EXPECT_DOUBLE_EQ(portrait.boxX, 108);
  EXPECT_NEAR(portrait.fontSize, 808 / 6.96, 1e-9);
  const TitleText landscape = CaptionTitleFor(bold, L"x", 1920, 1080);
  EXPECT_DOUBLE_EQ(landscape.boxX, 576);
  EXPECT_DOUBLE_EQ(landscape.fontSize, 0.062 * 1080);

  CaptionStyle custom = broadcast;
  custom.placement.anchor = CaptionAnchor::Custom;
  custom.placement.customX = 0.25;
  custom.placement.customY = 0.5;
  custom.placement.widthFraction = 0.5;
  const TitleText placed = CaptionTitleFor(custom, L"x", 1920, 1080);
  EXPECT_DOUBLE_EQ(placed.boxX, 480);
  EXPECT_DOUBLE_EQ(placed.boxY, 540);
  EXPECT_DOUBLE_EQ(placed.boxWidth, 960);
  EXPECT_EQ(placed.verticalAlign, TextVerticalAlign::Top);

  TranscriptRules rules;
  EXPECT_EQ(FitReadingRulesToLook(rules, broadcast, 1920, 1080).charsPerLine, 42);
  EXPECT_EQ(FitReadingRulesToLook(rules, broadcast, 1080, 1920).charsPerLine, 18);
  EXPECT_EQ(FitReadingRulesToLook(rules, broadcast, 0, 0), rules);
  // Type that would not fit shrinks until the shortest line does: 12 characters.
  CaptionStyle huge = broadcast;
  huge.fontSizeFraction = 0.5;
  huge.placement.widthFraction = 0.2;
  EXPECT_EQ(CaptionLineCapacity(huge, 1920, 1080), 12);
  EXPECT_EQ(FitReadingRulesToLook(rules, huge, 1920, 1080).charsPerLine, 12);
  rules.charsPerLine = 10;
  EXPECT_EQ(FitReadingRulesToLook(rules, broadcast, 1920, 1080).charsPerLine, 10);
}

TEST(CaptionStyle, TokensNamesAndRules) {
  CaptionWindow window = CaptionWindow::Run;
  EXPECT_TRUE(ReadCaptionWindowToken("", &window));
  EXPECT_EQ(window, CaptionWindow::Line);
  window = CaptionWindow::Run;
  EXPECT_FALSE(ReadCaptionWindowToken("Word", &window));
  EXPECT_EQ(window, CaptionWindow::Run);
  EXPECT_TRUE(ReadCaptionWindowToken("word", nullptr));
  CaptionTextCase textCase = CaptionTextCase::Uppercase;
  EXPECT_FALSE(ReadCaptionTextCaseToken("titlecase", &textCase));
  EXPECT_TRUE(ReadCaptionTextCaseToken("titleCase", &textCase));
  EXPECT_EQ(textCase, CaptionTextCase::TitleCase);
  EXPECT_STREQ(CaptionTextCaseToken(static_cast<CaptionTextCase>(9)), "asWritten");
  EXPECT_STREQ(CaptionWindowDisplayName(static_cast<CaptionWindow>(9)), L"Line");
  EXPECT_STREQ(CaptionAnchorDisplayName(CaptionAnchor::LowerThird), L"Lower Third");
  EXPECT_STREQ(CaptionAnchorDisplayName(static_cast<CaptionAnchor>(7)), L"Bottom");
  const struct { int32_t in, out; } runs[] = {{0, 2}, {2, 2}, {5, 5}, {9, 8}};
  for (const auto& r : runs) EXPECT_EQ(NormalizeCaptionRunWords(r.in), r.out);

  CaptionStyle marquee;
  marquee.runWords = 12;
  marquee.look.animation.enabled = true;
  marquee.look.animation.preset = TitleAnimationPreset::Marquee;
  SanitizeCaptionStyle(&marquee);
  EXPECT_EQ(marquee.runWords, 8);
  EXPECT_FALSE(marquee.look.animation.enabled);
  EXPECT_EQ(marquee.look.animation.preset, TitleAnimationPreset::None);
  SanitizeCaptionStyle(nullptr);

  const CaptionArea area = CaptionUsableArea(1000, 500, 0.1, -1);
  EXPECT_DOUBLE_EQ(area.x, 100);
  EXPECT_DOUBLE_EQ(area.height, 400);
}

TEST(CaptionStyle, StyleInForce) {
  Project project;
  Sequence* sequence = project.CreateSequence(L"S", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
  EXPECT_EQ(&CaptionStyleFor(project, *sequence), &BroadcastCaptionStyle());
  sequence->Write().captions.style = 424242;  // dangling
  EXPECT_EQ(&CaptionStyleFor(project, *sequence), &BroadcastCaptionStyle());
  CaptionStyle* stored = project.AddCaptionStyle(MakeCaptionStyle(CaptionStylePreset::Signal));
  project.FindSequence(sequence->Id())->Write().captions.style = stored->id;
  EXPECT_EQ(CaptionStyleFor(project, *project.FindSequence(sequence->Id())).name, L"Signal");

  TranscriptCueStyleOverride minimalBold;
  minimalBold.preset = 5;
  minimalBold.bold = true;
  const CaptionStyle cue = CaptionStyleForCue(*stored, &minimalBold);
  EXPECT_EQ(cue.name, L"Minimal");
  EXPECT_EQ(cue.id, 0u);
  EXPECT_TRUE(cue.look.bold);
  TranscriptCueStyleOverride right;
  right.align = 3;
  EXPECT_EQ(CaptionStyleForCue(*stored, &right).look.align, TextAlign::Right);
  EXPECT_EQ(CaptionStyleForCue(*stored, nullptr), *stored);

  const CaptionStyle spoken = MakeCaptionStyle(CaptionStylePreset::Spoken);
  CaptionStyle bold = MakeCaptionStyle(CaptionStylePreset::BoldSocial);
  bold.name = spoken.name;
  bold.highlight.enabled = true;
  EXPECT_EQ(spoken, bold);
}

TEST(TitleLayout, PresetsForOneFrame) {
  const TitleText subtitle = MakeTitle(TitlePreset::Subtitle, 1000, 500, L"Hi");
  EXPECT_EQ(subtitle.text, L"Hi");
  EXPECT_DOUBLE_EQ(subtitle.boxY, 500 - 50 - 60);
  EXPECT_DOUBLE_EQ(subtitle.backgroundRadius, 4);
  TitleText plated;
  plated.backgroundEnabled = true;
  plated.backgroundRadius = 9;
  ApplyTitleLayoutPreset(plated, TitlePreset::Subtitle, 1000, 500);
  EXPECT_DOUBLE_EQ(plated.backgroundRadius, 9);  // a plate already on keeps its radius
  EXPECT_EQ(MakeTitle(TitlePreset::LowerThird, 1000, 500, L"").align, TextAlign::Left);
  EXPECT_DOUBLE_EQ(MakeTitle(TitlePreset::Credits, 1000, 500, L"").lineHeight, 1.35);
  EXPECT_DOUBLE_EQ(MakeTitle(static_cast<TitlePreset>(9), 1000, 500, L"").fontSize, 30);
  EXPECT_EQ(TitleAnimationUnitSpans(L" ab  c\nd ", TitleAnimationUnit::Word),
            (std::vector<std::pair<size_t, size_t>>{{1, 2}, {5, 1}, {7, 1}}));
}

}  // namespace
}  // namespace mt::project
