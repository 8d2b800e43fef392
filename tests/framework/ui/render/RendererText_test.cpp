#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/text/Localization.h"
#include "framework/ui/render/Renderer.h"
#include "framework/ui/render/TextMeasure.h"
#include "framework/ui/theme/Theme.h"
#include "support/PinnedFonts.h"

namespace zk::ui {
namespace {

constexpr zk::Color kWhite{1, 1, 1, 1};
using A = zk::TextAlignment;
using V = zk::ParagraphAlignment;

class RendererTextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::PinTestFonts(); }
  void SetUp() override { SelectTheme("dark"); }
  void TearDown() override {
    zk::text::SetUiTranslationLookup(nullptr);
    SelectTheme("dark");
  }
  // Inked pixels of the immediate bitmap.
  static int Inked(Renderer& r) {
    int n = 0;
    const std::uint8_t* p = r.BitmapPixels();
    for (unsigned y = 0; y < r.Height(); ++y) {
      for (unsigned x = 0; x < r.Width(); ++x) n += p[y * r.RowPitch() + x * 4 + 3] > 0;
    }
    return n;
  }
};

// ---- measurement --------------------------------------------------------------------------

TEST_F(RendererTextTest, MeasureUiTextEdges) {
  EXPECT_EQ(MeasureUiText(L"", 13, false, 1000000, FontFamily::Ui, false, false), (zk::Size{0, 0}));
  EXPECT_EQ(MeasureUiText(L"A", 0, false, 1000000, FontFamily::Ui, false, false),
            MeasureUiText(L"A", 13, false, 1000000, FontFamily::Ui, false, false));
  EXPECT_EQ(MeasureUiText(L"A", 0, false, 1000000, FontFamily::Mono, false, false),
            MeasureUiText(L"A", 12, false, 1000000, FontFamily::Mono, false, false));
  // Below 1 the width is measured as 1 (wrapping every character), 2000000 as one line.
  const zk::Size oneLine = MeasureUiText(L"ab cd", 13, false, 2000000, FontFamily::Ui, false, false);
  const zk::Size narrow = MeasureUiText(L"ab cd", 13, false, 0.4f, FontFamily::Ui, false, false);
  EXPECT_GT(narrow.height, oneLine.height * 3);
  // 99999 wraps (height rounded up to a point), 100000 measures one line capped at the width.
  const zk::Size wrapped = MeasureUiText(L"Export", 13, false, 99999, FontFamily::Ui, false, false);
  EXPECT_EQ(wrapped.height, std::ceil(wrapped.height));
  const zk::Size capped = MeasureUiText(L"Export", 13, false, 100000, FontFamily::Ui, false, false);
  EXPECT_FLOAT_EQ(capped.width, wrapped.width);
  EXPECT_FALSE(capped.height == std::ceil(capped.height) && capped.height == wrapped.height);
}

TEST_F(RendererTextTest, LineHeightDependsOnTheFontNotTheText) {
  const float regular = UiTextLineHeight(13, false, FontFamily::Ui, false);
  EXPECT_GT(regular, 13.0f);
  EXPECT_GT(UiTextLineHeight(26, false, FontFamily::Ui, false), regular * 1.9f);
  EXPECT_NE(UiTextLineHeight(13, false, FontFamily::Mono, false), regular);
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreen(8, 8, 96));
  EXPECT_FLOAT_EQ(r.MonoAdvance(12) * 10.0f,
                  r.MeasureText(L"0123456789", 12, false, 1000000, FontFamily::Mono, false, TextKind::Verbatim).width);
  EXPECT_GT(r.MonoLineHeight(12), 12.0f);
}

TEST_F(RendererTextTest, RendererCacheEvictsTheOldestInsertionAndKeysOnTheTheme) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreen(8, 8, 96));
  auto measure = [&](int i) {
    return r.MeasureText(L"n" + std::to_wstring(i), 13, false, 1000000, FontFamily::Ui, false, TextKind::Verbatim);
  };
  measure(0);
  measure(0);  // a hit does not refresh its entry
  EXPECT_EQ(r.TextMeasureCacheHits(), 1u);
  for (int i = 1; i < 2048; ++i) measure(i);
  EXPECT_EQ(r.CachedTextMeasureCount(), 2048u);
  measure(2048);  // the 2049th evicts the first one inserted
  EXPECT_EQ(r.CachedTextMeasureCount(), 2048u);
  measure(1);
  EXPECT_EQ(r.TextMeasureCacheHits(), 2u);
  measure(0);
  EXPECT_EQ(r.TextMeasureCacheHits(), 2u);
  EXPECT_EQ(r.textMeasures, 2052u);
  EXPECT_EQ(r.textMeasureHits, r.textMeasureCacheHits);
  // Keys: the width as an exact float, the theme generation.
  const std::uint64_t hits = r.textMeasureCacheHits;
  r.MeasureText(L"n5", 13, false, 999999.9f, FontFamily::Ui, false, TextKind::Verbatim);
  EXPECT_EQ(r.textMeasureCacheHits, hits);
  SelectTheme("light");
  measure(5);
  EXPECT_EQ(r.textMeasureCacheHits, hits);
  r.SetDpi(144);
  EXPECT_EQ(r.CachedTextMeasureCount(), 0u);
  EXPECT_EQ(r.MeasureText(L"", 13, false, 100, FontFamily::Ui, false, TextKind::Ui), (zk::Size{0, 0}));
}

TEST_F(RendererTextTest, ProcessCacheEvictsTheOldestInsertion) {
  for (int i = 0; i < 2049; ++i) {
    MeasureUiText(L"p" + std::to_wstring(i), 13, false, 1000000, FontFamily::Ui, false, false);
  }
  EXPECT_EQ(CachedUiTextMeasureCount(), 2048u);
}

TEST_F(RendererTextTest, TextFitAuditNotesTooNarrowRectangles) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreen(200, 40, 96));
  r.textFitAudit = true;
  const float needed = r.MeasureText(L"Export", 13, false, 1000000, FontFamily::Ui, false, TextKind::Ui).width;
  ASSERT_TRUE(r.BeginDraw());
  r.DrawText(L"Export", {0, 0, 20, 20}, kWhite, 13, false, A::Leading, V::Center, false, FontFamily::Ui, false,
             TextKind::Ui);
  r.DrawText(L"Export", {0, 0, needed, 20}, kWhite, 13, false, A::Leading, V::Center, false, FontFamily::Ui, false,
             TextKind::Ui);
  r.textFitRegion = {100, 0, 100, 40};
  r.DrawText(L"Export", {0, 0, 20, 20}, kWhite, 13, false, A::Leading, V::Center, false, FontFamily::Ui, false,
             TextKind::Ui);  // centre outside the region
  r.EndDraw(nullptr, nullptr);
  ASSERT_EQ(r.textFitNotes.size(), 1u);
  EXPECT_EQ(r.textFitNotes[0], L"Export needs " + std::to_wstring(static_cast<int>(needed + 0.5f)) + L" dip in 20");
}

// ---- trimming on a monospaced face ----------------------------------------------------------

TEST_F(RendererTextTest, TrimmingCutsAtTheLastWholeCharacter) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreen(8, 8, 96));
  const float a = r.MonoAdvance(12);
  ASSERT_GT(a, 0.0f);
  const std::wstring text = L"Hello world";
  const float width = a * 11.0f;
  struct Case {
    const char* name;
    float maxWidth;
    const wchar_t* expected;  // null: not trimmed
  };
  const Case cases[] = {
      {"half a point of slack", width - 0.5f, nullptr},
      {"0.6 too wide", width - 0.6f, L"Hello w..."},
      {"cut after the space drops it", a * 9.5f, L"Hello..."},
      {"not even one character", a * 3.5f, L"..."},
      {"zero width", 0.0f, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring out;
    const bool trimmed = r.TrimLocalizedText(text, c.maxWidth, 12, false, FontFamily::Mono, false, out);
    EXPECT_EQ(trimmed, c.expected != nullptr);
    if (c.expected != nullptr) {
      EXPECT_EQ(out, c.expected);
    }
  }
  std::wstring out;
  EXPECT_FALSE(r.TrimLocalizedText(L"a\nb", 1, 12, false, FontFamily::Mono, false, out));
  EXPECT_EQ(r.TrimTextToWidth(text, width + 10, 12, false, FontFamily::Mono, false, TextKind::Verbatim), text);
  EXPECT_EQ(r.CachedTextTrimCount(), 1u);  // one width-independent record served every width
  EXPECT_EQ(r.textTrims, 5u);              // zero width is refused before the lookup
  EXPECT_EQ(r.textTrimHits, 4u);
  EXPECT_EQ(Renderer::TrimEllipsisText(), L"...");
}

TEST_F(RendererTextTest, StopsCountCharactersOutsideTheBasicPlaneOnce) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreen(8, 8, 96));
  TextTrimMetrics m;
  ASSERT_TRUE(r.MeasureTrimStops(L"a\U0001F355b", 12, false, FontFamily::Mono, false, m));
  ASSERT_EQ(m.stops.size(), 3u);
  EXPECT_EQ(m.stops[2].count, 3u);
  EXPECT_FLOAT_EQ(m.stops[2].offset, m.width);
  EXPECT_GT(m.ellipsisWidth, 0.0f);
  EXPECT_FALSE(r.MeasureTrimStops(L"", 12, false, FontFamily::Mono, false, m));
}

// ---- drawing -------------------------------------------------------------------------------

TEST_F(RendererTextTest, DisplayListRecordsRunsWithFlags) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreenDisplayList(300, 100, 96));
  ASSERT_TRUE(r.BeginDraw());
  render::DisplayList& list = *r.CurrentList();
  r.DrawText(L"Name", {0, 0, 0, 20}, kWhite, 13, false, A::Leading, V::Near, false, FontFamily::Ui, false,
             TextKind::Ui);
  EXPECT_EQ(r.textDraws, 0u);  // an empty rectangle draws and counts nothing
  r.DrawText(L"Name", {0, 0, 100, 20}, kWhite, 0, true, A::Center, V::Far, true, FontFamily::Mono, true, TextKind::Ui);
  ASSERT_EQ(list.textRuns.size(), 1u);
  EXPECT_EQ(list.textRuns[0].size, 12.0f);  // the monospaced default
  EXPECT_EQ(list.textRuns[0].textFlags, 1 | 2 | 4 | (1 << 3) | (2 << 5));
  EXPECT_EQ(list.TextOf(list.textRuns[0]), L"Name");
  // A trimmed run records the trimmed text.
  r.DrawText(L"A rather long name", {0, 0, 40, 20}, kWhite, 12, false, A::Leading, V::Near, true, FontFamily::Mono,
             false, TextKind::Verbatim);
  EXPECT_EQ(list.TextOf(list.textRuns[1]).substr(list.TextOf(list.textRuns[1]).size() - 3), L"...");
  // A line feed makes a paragraph: two runs, vertical alignment dropped.
  r.DrawText(L"A\nB", {0, 0, 100, 60}, kWhite, 12, false, A::Leading, V::Far, false, FontFamily::Mono, false,
             TextKind::Verbatim);
  ASSERT_EQ(list.textRuns.size(), 4u);
  EXPECT_EQ(list.TextOf(list.textRuns[2]), L"A");
  EXPECT_EQ(list.TextOf(list.textRuns[3]), L"B");
  EXPECT_EQ(list.textRuns[3].textFlags >> 5, 0);
  EXPECT_EQ(r.textParagraphs, 1u);
  EXPECT_EQ(r.textDraws, 2u);
  EXPECT_EQ(r.textChars, 4u + 18u);
  ASSERT_TRUE(r.EndDraw(nullptr, nullptr));
  EXPECT_EQ(r.GpuDeferredCommands(), 0u);
}

TEST_F(RendererTextTest, UiTextIsTranslatedUnlessVerbatim) {
  zk::text::SetUiTranslationLookup(
      [](std::wstring_view english) { return english == L"Open" ? std::wstring(L"Offnen") : std::wstring(english); });
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreenDisplayList(200, 40, 96));
  ASSERT_TRUE(r.BeginDraw());
  r.DrawText(L"Open", {0, 0, 100, 20}, kWhite, 13, false, A::Leading, V::Near, false, FontFamily::Ui, false,
             TextKind::Ui);
  r.DrawText(L"Open", {0, 0, 100, 20}, kWhite, 13, false, A::Leading, V::Near, false, FontFamily::Ui, false,
             TextKind::Verbatim);
  r.translateUiText = false;
  r.DrawText(L"Open", {0, 0, 100, 20}, kWhite, 13, false, A::Leading, V::Near, false, FontFamily::Ui, false,
             TextKind::Ui);
  const render::DisplayList& list = *r.CurrentList();
  EXPECT_EQ(list.TextOf(list.textRuns[0]), L"Offnen");
  EXPECT_EQ(list.TextOf(list.textRuns[1]), L"Open");
  EXPECT_EQ(list.TextOf(list.textRuns[2]), L"Open");
  r.EndDraw(nullptr, nullptr);
}

TEST_F(RendererTextTest, ScriptsMeasureAndDrawOnBothPaths) {
  const wchar_t* texts[] = {L"Latin text", L"\u0645\u0631\u062D\u0628\u0627", L"\u6F22\u5B57\u304B\u306A",
                            L"Pizza \U0001F355"};
  // Characters the interface face lacks come from fallback faces with real advances:
  // four ideographs are about four ems, the emoji adds about one to its Latin prefix.
  const auto width = [](const wchar_t* t) {
    return MeasureUiText(t, 16, false, 1000000, FontFamily::Ui, false, false).width;
  };
  EXPECT_GT(width(texts[2]), 4 * 16 * 0.8f);
  EXPECT_GT(width(texts[3]), width(L"Pizza ") + 16 * 0.8f);
  for (const wchar_t* text : texts) {
    SCOPED_TRACE(std::wstring(text).size());
    EXPECT_GT(width(text), 10.0f);
    Renderer immediate;
    ASSERT_TRUE(immediate.InitializeOffscreen(200, 40, 96));
    ASSERT_TRUE(immediate.BeginDraw());
    immediate.DrawText(text, {4, 4, 190, 30}, kWhite, 16, false, A::Leading, V::Center, false, FontFamily::Ui, false,
                       TextKind::Verbatim);
    ASSERT_TRUE(immediate.EndDraw(nullptr, nullptr));
    EXPECT_GT(Inked(immediate), 40);
    Renderer listed;
    ASSERT_TRUE(listed.InitializeOffscreenDisplayList(200, 40, 96));
    ASSERT_TRUE(listed.BeginDraw());
    listed.DrawText(text, {4, 4, 190, 30}, kWhite, 16, false, A::Leading, V::Center, false, FontFamily::Ui, false,
                    TextKind::Verbatim);
    std::vector<std::uint8_t> pixels;
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(listed.EndDraw(nullptr, nullptr));
    ASSERT_TRUE(listed.ReadPixels(pixels, w, h));
    int inked = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4) inked += pixels[i + 1] > 40;
    EXPECT_GT(inked, 40);
    EXPECT_EQ(listed.GpuDeferredCommands(), 0u);
  }
}

// A run wider than one atlas row is drawn glyph by glyph, to its very end.
TEST_F(RendererTextTest, RunsWiderThanTheAtlasStillDraw) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreenDisplayList(2600, 40, 96));
  std::wstring text;
  while (MeasureUiText(text, 16, false, 1000000, FontFamily::Ui, false, false).width < 2400) text += L"Wide run ";
  ASSERT_TRUE(r.BeginDraw());
  r.Clear({0, 0, 0, 1});
  r.DrawText(text, {0, 4, 2600, 30}, kWhite, 16, false, A::Leading, V::Center, false, FontFamily::Ui, false,
             TextKind::Verbatim);
  ASSERT_TRUE(r.EndDraw(nullptr, nullptr));
  EXPECT_EQ(r.GpuDeferredCommands(), 0u);
  std::vector<std::uint8_t> pixels;
  std::uint32_t w = 0, h = 0;
  ASSERT_TRUE(r.ReadPixels(pixels, w, h));
  int farRight = 0;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 2100; x < w; ++x) farRight += pixels[(y * w + x) * 4 + 1] > 100;
  }
  EXPECT_GT(farRight, 50);
}

TEST_F(RendererTextTest, SuppressedTextIsLaidOutButNotDrawn) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreen(200, 40, 96));
  r.paintSuppressionMask = kSuppressText;
  ASSERT_TRUE(r.BeginDraw());
  r.DrawText(L"Hidden", {0, 0, 190, 30}, kWhite, 16, false, A::Leading, V::Center, false, FontFamily::Ui, false,
             TextKind::Verbatim);
  ASSERT_TRUE(r.EndDraw(nullptr, nullptr));
  EXPECT_EQ(Inked(r), 0);
  EXPECT_EQ(r.CachedTextLayoutCount(), 1u);
}

TEST_F(RendererTextTest, ParagraphsGrowByOneLineAtMost) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreenDisplayList(300, 200, 96));
  const float line = UiTextLineHeight(12, false, FontFamily::Mono, false);
  ASSERT_TRUE(r.BeginDraw());
  render::DisplayList& list = *r.CurrentList();
  // Three lines in two and a half: the frame grows to show the third.
  r.DrawParagraph(L"one\ntwo\nthree", {0, 0, 200, line * 2.5f}, kWhite, 12, false, A::Leading, FontFamily::Mono,
                  TextKind::Verbatim);
  EXPECT_EQ(list.textRuns.size(), 3u);
  // Four lines in two: the rectangle keeps its height and loses two lines.
  r.DrawParagraph(L"one\ntwo\nthree\nfour", {0, 0, 200, line * 2.0f}, kWhite, 12, false, A::Leading, FontFamily::Mono,
                  TextKind::Verbatim);
  EXPECT_EQ(list.textRuns.size(), 5u);
  r.EndDraw(nullptr, nullptr);
  EXPECT_EQ(r.CachedParagraphCount(), 2u);
}

TEST_F(RendererTextTest, TheParagraphCacheEmptiesWhenFull) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreenDisplayList(100, 100, 96));
  ASSERT_TRUE(r.BeginDraw());
  for (int i = 0; i < 4097; ++i) {
    r.DrawParagraph(std::to_wstring(i), {0, 0, 50, 20}, kWhite, 12, false, A::Leading, FontFamily::Mono,
                    TextKind::Verbatim);
  }
  EXPECT_EQ(r.CachedParagraphCount(), 1u);
  r.EndDraw(nullptr, nullptr);
}

TEST_F(RendererTextTest, NumbersDrawOneCellPerCharacter) {
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreenDisplayList(300, 40, 96));
  ASSERT_TRUE(r.BeginDraw());
  render::DisplayList& list = *r.CurrentList();
  r.DrawNumericText(L"12:05", {10, 0, 200, 20}, kWhite, 13, false, A::Leading, V::Center, FontFamily::Ui, false);
  ASSERT_EQ(list.textRuns.size(), 5u);
  float x = 10.0f;
  for (std::size_t i = 0; i < 5; ++i) {
    const std::wstring c(1, L"12:05"[i]);
    const float w = std::max(1.0f, r.MeasureText(c, 13, false, 1000000, FontFamily::Ui, false, TextKind::Ui).width);
    const render::Command* command = nullptr;
    std::uint32_t seen = 0;
    for (const render::Command& cmd : list.commands) {
      if (cmd.kind == render::CommandKind::TextRun && seen++ == i) command = &cmd;
    }
    ASSERT_NE(command, nullptr);
    EXPECT_FLOAT_EQ(command->rect.x, x);
    EXPECT_FLOAT_EQ(command->rect.width, w + 1.0f);
    x += w;
  }
  r.DrawNumericText(L"12:05 PM", {10, 0, 200, 20}, kWhite, 13, false, A::Leading, V::Center, FontFamily::Ui, false);
  EXPECT_EQ(list.textRuns.size(), 6u);
  EXPECT_EQ(list.textRuns[5].textFlags & 4, 4);  // through DrawText with the ellipsis
  r.DrawNumericText(std::wstring(65, L'1'), {10, 0, 200, 20}, kWhite, 13, false, A::Leading, V::Center, FontFamily::Ui,
                    false);
  EXPECT_EQ(list.textRuns.size(), 7u);
  r.EndDraw(nullptr, nullptr);
}

}  // namespace
}  // namespace zk::ui
