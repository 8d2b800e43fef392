#include "project/TitleLayout.h"

#include <gtest/gtest.h>

namespace mt::project {
namespace {

TEST(TitleLayout, PresetBoxesAtFullHd) {
  struct Case {
    TitlePreset preset;
    double x, y, w, h, font, line;
    TextAlign align;
    TextVerticalAlign vertical;
    bool hug;
  };
  const Case cases[] = {
      {TitlePreset::Plain, 192, 378, 1536, 324, 64.8, 1.2, TextAlign::Center, TextVerticalAlign::Middle, true},
      {TitlePreset::LowerThird, 192, 820.8, 1536, 151.2, 59.4, 1.2, TextAlign::Left, TextVerticalAlign::Middle, true},
      {TitlePreset::CenteredCard, 192, 378, 1536, 324, 97.2, 1.2, TextAlign::Center, TextVerticalAlign::Middle, true},
      {TitlePreset::Subtitle, 192, 842.4, 1536, 129.6, 45.36, 1.2, TextAlign::Center, TextVerticalAlign::Bottom, true},
      {TitlePreset::Credits, 192, 108, 1536, 864, 48.6, 1.35, TextAlign::Center, TextVerticalAlign::Middle, false},
  };
  for (const Case& c : cases) {
    const TitleText t = MakeTitle(c.preset, 1920, 1080, L"Name");
    const std::wstring name = TitlePresetName(c.preset);
    EXPECT_NEAR(t.boxX, c.x, 1e-9) << name.size();
    EXPECT_NEAR(t.boxY, c.y, 1e-9);
    EXPECT_NEAR(t.boxWidth, c.w, 1e-9);
    EXPECT_NEAR(t.boxHeight, c.h, 1e-9);
    EXPECT_NEAR(t.fontSize, c.font, 1e-9);
    EXPECT_EQ(t.lineHeight, c.line);
    EXPECT_EQ(t.align, c.align);
    EXPECT_EQ(t.verticalAlign, c.vertical);
    EXPECT_EQ(t.hugText, c.hug);
    EXPECT_EQ(t.text, L"Name");
    EXPECT_EQ(MatchTitleLayoutPreset(t, 1920, 1080), c.preset == TitlePreset::Plain ? TitlePreset::Plain : c.preset);
  }
  EXPECT_TRUE(MakeTitle(TitlePreset::LowerThird, 1920, 1080, L"").shadowEnabled);
  const TitleText subtitle = MakeTitle(TitlePreset::Subtitle, 1920, 1080, L"");
  EXPECT_TRUE(subtitle.backgroundEnabled);
  EXPECT_EQ(subtitle.backgroundRadius, 4.0);
}

TEST(TitleLayout, ExistingPlateKeepsItsRadius) {
  TitleText t;
  t.backgroundEnabled = true;
  t.backgroundRadius = 12.0;
  ApplyTitleLayoutPreset(t, TitlePreset::Subtitle, 1920, 1080);
  EXPECT_EQ(t.backgroundRadius, 12.0);
  t.LayoutAsSubtitle(1920, 1080);
  EXPECT_EQ(t.backgroundRadius, 4.0);
  t.lineHeight = 2.0;
  t.LayoutAsLowerThird(1920, 1080);
  EXPECT_EQ(t.lineHeight, 2.0);
  t.LayoutAsCredits(1920, 1080);
  EXPECT_EQ(t.lineHeight, 1.35);
}

TEST(TitleLayout, RecognitionAndGuess) {
  TitleText credits = MakeTitle(TitlePreset::Credits, 1920, 1080, L"");
  EXPECT_EQ(MatchTitleLayoutPreset(credits, 1920, 1080), TitlePreset::Credits);
  credits.fontSize += 0.1;
  EXPECT_EQ(MatchTitleLayoutPreset(credits, 1920, 1080), std::nullopt);
  TitleText plain = MakeTitle(TitlePreset::Plain, 1920, 1080, L"");
  plain.fontSize = 0.09 * 1080;
  EXPECT_EQ(MatchTitleLayoutPreset(plain, 1920, 1080), TitlePreset::CenteredCard);
  EXPECT_EQ(PresetOf(MakeTitle(TitlePreset::Plain, 1920, 1080, L"")), TitlePreset::CenteredCard);
  EXPECT_EQ(PresetOf(MakeTitle(TitlePreset::Subtitle, 1920, 1080, L"")), TitlePreset::Subtitle);
  EXPECT_EQ(PresetOf(MakeTitle(TitlePreset::LowerThird, 1920, 1080, L"")), TitlePreset::LowerThird);
  EXPECT_EQ(PresetOf(MakeTitle(TitlePreset::Credits, 1920, 1080, L"")), TitlePreset::Credits);
}

TEST(TitleLayout, NamesAndBoxResolution) {
  EXPECT_STREQ(TextAlignDisplayName(static_cast<TextAlign>(7)), L"Center");
  EXPECT_STREQ(TextVerticalAlignDisplayName(static_cast<TextVerticalAlign>(-1)), L"Middle");
  EXPECT_STREQ(TitlePresetName(static_cast<TitlePreset>(9)), L"Plain");
  EXPECT_STREQ(TitlePresetDescription(TitlePreset::Credits),
               L"Centered lines with loose spacing, for names and roles.");
  TitleText t;
  double w = 0;
  double x = -1;
  t.ResolveBox(1920, 1080, &x, nullptr, &w, nullptr);
  EXPECT_EQ(w, 1536.0);
  EXPECT_EQ(x, 0.0);
  t.boxWidth = 300;
  t.ResolveBox(1920, 1080, nullptr, nullptr, &w, nullptr);
  EXPECT_EQ(w, 300.0);
}

TEST(TitleLayout, SizeToTextWidensTowardTheMargins) {
  struct Case {
    TextAlign align;
    double x, width;
    double expectX, expectWidth;
  };
  const Case cases[] = {
      {TextAlign::Center, 860, 200, 192, 1536},
      {TextAlign::Right, 1500, 200, 192, 1508},
      {TextAlign::Left, 300, 200, 300, 1428},
      {TextAlign::Justify, 100, 1800, 100, 1800},  // never narrower
  };
  for (const Case& c : cases) {
    TitleText t;
    t.align = c.align;
    t.boxX = c.x;
    t.boxWidth = c.width;
    EnableTitleSizeToText(t, 1920, 1080);
    EXPECT_TRUE(t.hugText);
    EXPECT_DOUBLE_EQ(t.boxX, c.expectX) << static_cast<int>(c.align);
    EXPECT_DOUBLE_EQ(t.boxWidth, c.expectWidth) << static_cast<int>(c.align);
  }
  TitleText already;
  already.hugText = true;
  already.boxX = 860;
  already.boxWidth = 200;
  EnableTitleSizeToText(already, 1920, 1080);
  EXPECT_EQ(already.boxWidth, 200.0);
}

}  // namespace
}  // namespace mt::project
