#include "gfx/raster/titles/TitleLayout.h"

#include <gtest/gtest.h>

#include "TitleTestRig.h"
#include "framework/core/Unicode.h"

namespace mt::gfx {
namespace {

class TitleLayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::UseTestFonts(); }
};

TitleRenderRequest Request(std::wstring text) {
  TitleRenderRequest r;
  r.width = 1000;
  r.height = 500;
  r.text = std::move(text);
  r.fontSize = 40.0f;
  return r;
}

TitleLayoutMetrics Measure(const TitleRenderRequest& request, const std::vector<TitleTextRange>& ranges = {}) {
  std::string error;
  std::optional<TitleLayoutMetrics> metrics = MeasureTitleLayout(request, ranges, error);
  EXPECT_TRUE(metrics) << error;
  return metrics.value_or(TitleLayoutMetrics{});
}

TEST_F(TitleLayoutTest, ANewRequestCarriesTheTitleDefaults) {
  const TitleRenderRequest r;
  EXPECT_EQ(r.fontSize, 72.0f);
  EXPECT_EQ(r.lineHeight, 1.2f);
  EXPECT_EQ(r.fill, (zk::Color{1, 1, 1, 1}));
  EXPECT_EQ(r.align, kTitleAlignCenter);
  EXPECT_EQ(r.verticalAlign, 1);
  EXPECT_TRUE(r.wordWrap);
  EXPECT_FALSE(r.strokeEnabled || r.shadowEnabled || r.backgroundEnabled || r.hugText);
  EXPECT_TRUE(r.units.empty());
  // The box is 80 % of the output width.
  TitleRenderRequest sized = r;
  sized.width = 1000;
  sized.height = 400;
  sized.text = L"Hi";
  const TitleLayoutMetrics m = Measure(sized);
  EXPECT_FLOAT_EQ(m.boxWidth, 800.0f);
  EXPECT_FLOAT_EQ(m.plate.right - m.plate.left, 800.0f);
}

TEST_F(TitleLayoutTest, AlignValuesOutsideTheRangeReadAsCentre) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 1}, {-1, 1}, {99, 1}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(EffectiveTitleAlign(value), expected) << value;
  // An unknown value lays out exactly as centre.
  TitleRenderRequest centre = Request(L"Middle");
  TitleRenderRequest odd = centre;
  odd.align = 17;
  EXPECT_EQ(Measure(odd).lines.front().rect, Measure(centre).lines.front().rect);
}

TEST_F(TitleLayoutTest, RequestsWithoutAnOutputSizeAreRefused) {
  TitleRenderRequest r = Request(L"Hi");
  r.height = 0;
  std::string error;
  EXPECT_FALSE(MeasureTitleLayout(r, {}, error));
  EXPECT_EQ(error, "The title raster request is empty or invalid.");
}

TEST_F(TitleLayoutTest, EmptyTextHasNoLines) {
  const TitleLayoutMetrics m = Measure(Request(L""));
  EXPECT_TRUE(m.lines.empty());
  EXPECT_EQ(m.paragraph, (TitleRect{m.textBox.left, m.textBox.top, m.textBox.left, m.textBox.top}));
  EXPECT_EQ(m.lastLineFitting, -1);
  EXPECT_FALSE(m.overflows);
}

TEST_F(TitleLayoutTest, LinesSitAtAUniformPitchWithTheBaselineAtEightTenths) {
  TitleRenderRequest r = Request(L"One\nTwo\nThree");
  r.lineHeight = 1.5f;
  const TitleLayoutMetrics m = Measure(r);
  ASSERT_EQ(m.lines.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(m.lines[i].rect.bottom - m.lines[i].rect.top, 60.0f, 1e-3) << i;
    EXPECT_NEAR(m.lines[i].baseline - m.lines[i].rect.top, 32.0f, 1e-3) << i;
    if (i > 0) {
      EXPECT_NEAR(m.lines[i].rect.top - m.lines[i - 1].rect.top, 60.0f, 1e-3) << i;
    }
  }
  // Middle alignment centres the 180-pixel block in the 500-pixel frame.
  EXPECT_NEAR(m.lines[0].rect.top, 160.0f, 1e-3);
}

TEST_F(TitleLayoutTest, ABlankLineIsAZeroWidthRectAtTheAlignmentX) {
  const struct {
    int align;
    float (*x)(const TitleRect&);
  } cases[] = {
      {kTitleAlignLeft, [](const TitleRect& b) { return b.left; }},
      {kTitleAlignCenter, [](const TitleRect& b) { return 0.5f * (b.left + b.right); }},
      {kTitleAlignRight, [](const TitleRect& b) { return b.right; }},
  };
  for (const auto& c : cases) {
    TitleRenderRequest r = Request(L"Word\n   \nWord");
    r.align = c.align;
    const TitleLayoutMetrics m = Measure(r);
    ASSERT_EQ(m.lines.size(), 3u);
    const TitleLineMetrics& blank = m.lines[1];
    EXPECT_FLOAT_EQ(blank.rect.left, blank.rect.right) << c.align;
    EXPECT_FLOAT_EQ(blank.rect.left, c.x(m.textBox)) << c.align;
    EXPECT_GT(blank.rect.bottom - blank.rect.top, 0.0f);
    // Background plates skip it: three lines, two plates.
    r.backgroundFit = kTitleBackgroundLines;
    EXPECT_EQ(detail::TitleBackgroundPlates(r, m).size(), 2u) << c.align;
  }
}

TEST_F(TitleLayoutTest, LineEndsExcludeCarriageReturnsAndLineFeeds) {
  const TitleLayoutMetrics m = Measure(Request(L"Ab\r\nCd\rEf \nG"));
  ASSERT_EQ(m.lines.size(), 4u);
  const std::pair<std::uint32_t, std::uint32_t> expected[] = {{0, 2}, {4, 6}, {7, 10}, {11, 12}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(m.lines[i].begin, expected[i].first) << i;
    EXPECT_EQ(m.lines[i].end, expected[i].second) << i;
  }
}

TEST_F(TitleLayoutTest, RangesTrimTrailingSpacesAndFindNothingInSpaces) {
  TitleRenderRequest r = Request(L"Hello   world");
  const TitleLayoutMetrics m = Measure(r, {{0, 8}, {5, 8}, {8, 13}, {3, 3}, {10, 99}});
  ASSERT_EQ(m.ranges.size(), 5u);
  EXPECT_TRUE(m.ranges[0].found);
  const TitleLayoutMetrics hello = Measure(r, {{0, 5}});
  EXPECT_EQ(m.ranges[0].rect, hello.ranges[0].rect);
  for (std::size_t i : {1u, 3u, 4u}) {
    EXPECT_FALSE(m.ranges[i].found) << i;
    EXPECT_EQ(m.ranges[i].rect, TitleRect{}) << i;
  }
  EXPECT_TRUE(m.ranges[2].found);
  EXPECT_LT(m.ranges[0].rect.right, m.ranges[2].rect.left);
}

TEST_F(TitleLayoutTest, CharactersAboveTheBasicPlaneCountOncePerIndex) {
  const TitleLayoutMetrics m = Measure(Request(L"\U0001F600 Hi"), {{2, 4}});
  ASSERT_EQ(m.lines.size(), 1u);
  EXPECT_EQ(m.lines[0].end, 4u);
  ASSERT_TRUE(m.ranges[0].found);
}

TEST_F(TitleLayoutTest, WrappedTextStaysInsideTheBoxAndOverflowIsReported) {
  TitleRenderRequest r = Request(L"the quick brown fox jumps over the lazy dog again and again");
  r.boxWidth = 300.0f;
  r.boxHeight = 100.0f;
  r.verticalAlign = 0;
  const TitleLayoutMetrics m = Measure(r);
  ASSERT_GT(m.lines.size(), 2u);
  for (const TitleLineMetrics& line : m.lines) {
    EXPECT_LE(line.rect.right - line.rect.left, 300.0f + 0.01f);
  }
  // Lines of 48 pixels in a box of 100: two fit, the text overflows and is not shrunk.
  EXPECT_EQ(m.lastLineFitting, 1);
  EXPECT_TRUE(m.overflows);
  EXPECT_NEAR(m.lines[0].rect.bottom - m.lines[0].rect.top, 48.0f, 1e-3);
}

TEST_F(TitleLayoutTest, LastLineFittingStopsAtTheFirstLineThatPassesTheBottom) {
  TitleLayoutMetrics m;
  m.textBox = {0, 0, 100, 50};
  m.lines = {{0, 1, {0, 0, 10, 20}, 16}, {1, 2, {0, 20, 10, 60}, 36}, {2, 3, {0, 0, 10, 20}, 16}};
  detail::FinishTitleLayoutMetrics(m);
  EXPECT_EQ(m.lastLineFitting, 0);
  EXPECT_TRUE(m.overflows);
  EXPECT_EQ(m.paragraph, (TitleRect{0, 0, 10, 60}));
}

TEST_F(TitleLayoutTest, HuggedBoxesShrinkToTheWidestLine) {
  TitleRenderRequest r = Request(L"Short\nA somewhat longer line");
  r.boxX = 100.0f;
  r.boxY = 50.0f;
  r.boxWidth = 1000.0f;
  r.hugText = true;
  r.paddingLeft = r.paddingRight = 24.0f;
  r.paddingTop = r.paddingBottom = 10.0f;
  const TitleLayoutMetrics m = Measure(r);
  ASSERT_EQ(m.lines.size(), 2u);
  const float widest = m.lines[1].rect.right - m.lines[1].rect.left;
  EXPECT_NEAR(m.boxWidth, widest + 48.0f, 0.5f);
  EXPECT_NEAR(m.plate.left, 100.0f + 0.5f * (1000.0f - m.boxWidth), 0.01f);
  EXPECT_NEAR(m.boxHeight, 20.0f + 2 * 48.0f, 0.01f);
  // The widest line starts at the padding.
  EXPECT_NEAR(m.lines[1].rect.left, m.plate.left + 24.0f, 0.5f);
}

TEST_F(TitleLayoutTest, HuggingWithoutWrapNeverBreaksALongLine) {
  TitleRenderRequest r = Request(L"a line much longer than the narrow output frame it is drawn in");
  r.width = 300;
  r.hugText = true;
  r.wordWrap = false;
  const TitleLayoutMetrics m = Measure(r);
  ASSERT_EQ(m.lines.size(), 1u);
  EXPECT_GT(m.boxWidth, 300.0f);
}

TEST_F(TitleLayoutTest, BackgroundPlatesFollowTheFit) {
  TitleRenderRequest r = Request(L"First line\nSecond");
  r.paddingLeft = 4;
  r.paddingTop = 6;
  r.paddingRight = 8;
  r.paddingBottom = 10;
  const TitleLayoutMetrics m = Measure(r);
  ASSERT_EQ(m.lines.size(), 2u);
  r.backgroundFit = kTitleBackgroundBox;
  EXPECT_TRUE(detail::TitleBackgroundPlates(r, m).empty());
  r.backgroundFit = kTitleBackgroundText;
  const std::vector<TitleRect> text = detail::TitleBackgroundPlates(r, m);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_FLOAT_EQ(text[0].left, std::min(m.lines[0].rect.left, m.lines[1].rect.left) - 4);
  EXPECT_FLOAT_EQ(text[0].top, m.lines[0].rect.top - 6);
  EXPECT_FLOAT_EQ(text[0].bottom, m.lines[1].rect.bottom + 10);
  r.backgroundFit = kTitleBackgroundLines;
  const std::vector<TitleRect> lines = detail::TitleBackgroundPlates(r, m);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_FLOAT_EQ(lines[0].top, m.lines[0].rect.top - 6);
  EXPECT_FLOAT_EQ(lines[0].bottom, m.lines[0].rect.bottom);  // meets the next plate
  EXPECT_FLOAT_EQ(lines[1].top, m.lines[1].rect.top);
  EXPECT_FLOAT_EQ(lines[1].bottom, m.lines[1].rect.bottom + 10);
  EXPECT_FLOAT_EQ(lines[1].right, m.lines[1].rect.right + 8);
  // One line pads all four sides.
  TitleRenderRequest one = r;
  one.text = L"Only";
  const TitleLayoutMetrics single = Measure(one);
  const std::vector<TitleRect> plates = detail::TitleBackgroundPlates(one, single);
  ASSERT_EQ(plates.size(), 1u);
  EXPECT_FLOAT_EQ(plates[0].top, single.lines[0].rect.top - 6);
  EXPECT_FLOAT_EQ(plates[0].bottom, single.lines[0].rect.bottom + 10);
  EXPECT_FLOAT_EQ(plates[0].left, single.lines[0].rect.left - 4);
}

TEST_F(TitleLayoutTest, ArabicRunsRightToLeftAndJoins) {
  TitleRenderRequest r = Request(L"\u0628\u0628\u0628 \u0644\u0627");  // two words
  TitleLayout layout;
  ASSERT_TRUE(BuildTitleLayout(r, layout));
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_TRUE(layout.lines[0].rightToLeft);
  // Joined: the middle letter of three takes another glyph than the letter alone.
  TitleRenderRequest alone = Request(L"\u0628");
  TitleLayout aloneLayout;
  ASSERT_TRUE(BuildTitleLayout(alone, aloneLayout));
  ASSERT_FALSE(aloneLayout.lines[0].shaped.glyphs.empty());
  const std::uint32_t isolated = aloneLayout.lines[0].shaped.glyphs[0].glyph;
  bool middleDiffers = false;
  for (const zk::text::ShapedGlyph& g : layout.lines[0].shaped.glyphs) {
    if (g.cluster == 1) middleDiffers = g.glyph != isolated && g.glyph != 0;
  }
  EXPECT_TRUE(middleDiffers);
  // The first word in reading order sits to the right of the second.
  const TitleLayoutMetrics m = Measure(r, {{0, 3}, {4, 6}});
  ASSERT_TRUE(m.ranges[0].found && m.ranges[1].found);
  EXPECT_GT(m.ranges[0].rect.left, m.ranges[1].rect.left);
}

TEST_F(TitleLayoutTest, CjkAndEmojiFallBackToFacesThatHaveThem) {
  for (const std::wstring& text : {std::wstring(L"\u4F60\u597D"), std::wstring(L"\U0001F600\U0001F680")}) {
    TitleLayout layout;
    ASSERT_TRUE(BuildTitleLayout(Request(text), layout));
    ASSERT_EQ(layout.lines.size(), 1u);
    const zk::text::ShapedLine& shaped = layout.lines[0].shaped;
    ASSERT_EQ(shaped.glyphs.size(), 2u);
    bool fellBack = false;
    for (const zk::text::ShapedGlyph& g : shaped.glyphs) {
      EXPECT_NE(g.glyph, 0u) << zk::ToUtf8(text);
      fellBack = fellBack || g.face != 0;  // a face other than the title's own
    }
    EXPECT_TRUE(fellBack) << zk::ToUtf8(text);
  }
}

TEST_F(TitleLayoutTest, JustifiedLinesReachTheBoxExceptEachParagraphsLast) {
  TitleRenderRequest r = Request(L"one two three four five six seven eight nine ten\nshort");
  r.boxWidth = 400.0f;
  r.align = kTitleAlignJustified;
  const TitleLayoutMetrics m = Measure(r);
  ASSERT_GE(m.lines.size(), 3u);
  const float boxLeft = m.textBox.left;
  for (std::size_t i = 0; i + 2 < m.lines.size(); ++i) {  // wrapped lines of the first paragraph
    EXPECT_NEAR(m.lines[i].rect.left, boxLeft, 0.5f) << i;
    EXPECT_NEAR(m.lines[i].rect.right, m.textBox.right, 0.5f) << i;
  }
  const TitleLineMetrics& lastOfFirst = m.lines[m.lines.size() - 2];
  EXPECT_LT(lastOfFirst.rect.right, m.textBox.right - 20.0f);
  const TitleLineMetrics& shortLine = m.lines.back();
  EXPECT_NEAR(shortLine.rect.left, boxLeft, 0.5f);
  EXPECT_LT(shortLine.rect.right, m.textBox.right - 100.0f);
  // A word after the spread spaces moves right, and its range box follows it.
  const TitleLayoutMetrics words = Measure(r, {{4, 7}});
  TitleRenderRequest left = r;
  left.align = kTitleAlignLeft;
  const TitleLayoutMetrics plain = Measure(left, {{4, 7}});
  EXPECT_GT(words.ranges[0].rect.left, plain.ranges[0].rect.left + 1.0f);
}

TEST_F(TitleLayoutTest, TrackingWidensTheLine) {
  TitleRenderRequest r = Request(L"Spacing");
  r.align = kTitleAlignLeft;
  const TitleLayoutMetrics plain = Measure(r);
  r.tracking = 5.0f;
  const TitleLayoutMetrics tracked = Measure(r);
  const float a = plain.lines[0].rect.right - plain.lines[0].rect.left;
  const float b = tracked.lines[0].rect.right - tracked.lines[0].rect.left;
  EXPECT_NEAR(b - a, 5.0f * 6.0f, 5.5f);  // the last character's spacing may count too
}

}  // namespace
}  // namespace mt::gfx
