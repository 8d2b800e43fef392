#include <gtest/gtest.h>

#include <string>

#include "framework/text/FontMatcher.h"
#include "framework/text/LineBreaking.h"
#include "framework/text/TextShaping.h"
#include "support/PinnedFonts.h"

namespace zk::text {
namespace {

class TextEngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::PinTestFonts(); }
  FontRequest Sans(float size = 20.0f) {
    FaceChoice c = InstalledFace("DejaVu Sans", false, false);
    return {c.face, c.synthesis, size, false, false};
  }
};

struct CountingSink : OutlineSink {
  int moves = 0, segments = 0, closes = 0;
  void MoveTo(float, float) override { ++moves; }
  void LineTo(float, float) override { ++segments; }
  void QuadTo(float, float, float, float) override { ++segments; }
  void CubicTo(float, float, float, float, float, float) override { ++segments; }
  void Close() override { ++closes; }
};

TEST_F(TextEngineTest, FamiliesResolveByNameAndGenericNames) {
  EXPECT_EQ(InstalledFace("DejaVu Sans", false, false).face->FamilyName(), "DejaVu Sans");
  EXPECT_EQ(InstalledFace("dejavu sans", false, false).face->FamilyName(), "DejaVu Sans");
  EXPECT_EQ(InstalledFace("sans-serif", false, false).face->FamilyName(), "DejaVu Sans");
  EXPECT_EQ(InstalledFace("monospace", false, false).face->FamilyName(), "DejaVu Sans Mono");
  EXPECT_EQ(InstalledFace("No Such Family", false, false).face, nullptr);
  EXPECT_EQ(InstalledFace("", false, false).face, nullptr);
}

TEST_F(TextEngineTest, WeightsResolveToTheInstalledFaces) {
  const FaceChoice regular = InstalledFace("DejaVu Sans", false, false);
  const FaceChoice bold = InstalledFace("DejaVu Sans", true, false);
  const FaceChoice boldItalic = InstalledFace("DejaVu Sans", true, true);
  EXPECT_EQ(regular.face->PostScriptName(), "DejaVuSans");
  EXPECT_EQ(bold.face->PostScriptName(), "DejaVuSans-Bold");
  EXPECT_EQ(bold.face->Weight(), 700);
  EXPECT_EQ(bold.synthesis, Synthesis::None);
  EXPECT_EQ(boldItalic.face->PostScriptName(), "DejaVuSans-BoldOblique");
  EXPECT_EQ(boldItalic.synthesis, Synthesis::None);
  // A face without the style has it synthesized.
  EXPECT_EQ(MissingStyles(*regular.face, true, true), Synthesis::BoldItalic);
}

TEST_F(TextEngineTest, ShippedFacesComeFromMemoryOnce) {
  std::shared_ptr<FontFace> a = ShippedFace("JetBrainsMono-Regular");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, ShippedFace("JetBrainsMono-Regular"));
  EXPECT_TRUE(a->IsFixedPitch());
  EXPECT_EQ(ShippedFace("NoSuchFace-Regular"), nullptr);
}

TEST_F(TextEngineTest, LatinShapesLeftToRightWithKerning) {
  const ShapedLine line = ShapeLine(L"AVATAR", Sans());
  ASSERT_EQ(line.glyphs.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(line.glyphs[i].cluster, i);
  float plain = 0.0f;
  for (wchar_t c : std::wstring(L"AVATAR")) plain += ShapeLine(std::wstring(1, c), Sans()).width;
  EXPECT_LT(line.width, plain);  // A and V kern together
  float box[4];
  ASSERT_TRUE(line.InkBounds(box));
  EXPECT_LT(box[1], 0.0f);  // ink above the baseline
  EXPECT_GT(box[2], box[0]);
}

TEST_F(TextEngineTest, ArabicRunsRightToLeftAndJoins) {
  const std::wstring word = L"\u0645\u0631\u062D\u0628\u0627";  // marhaba
  const ShapedLine line = ShapeLine(word, Sans());
  ASSERT_EQ(line.glyphs.size(), 5u);
  EXPECT_EQ(line.faces.size(), 1u);  // DejaVu Sans has Arabic
  // Visual order: the last character first.
  EXPECT_EQ(line.glyphs.front().cluster, 4u);
  EXPECT_EQ(line.glyphs.back().cluster, 0u);
  // Joined: the initial meem is not the isolated form.
  const ShapedLine alone = ShapeLine(L"\u0645", Sans());
  EXPECT_NE(line.glyphs.back().glyph, alone.glyphs.front().glyph);
  for (const ShapedGlyph& g : line.glyphs) EXPECT_NE(g.glyph, 0u);
}

TEST_F(TextEngineTest, CharactersTheFaceLacksFallBack) {
  struct Case {
    const wchar_t* text;
    const char* family;
  };
  const Case cases[] = {
      {L"\u6F22\u5B57", "Droid Sans Fallback"},  // CJK ideographs
      {L"\U0001F355", "Symbola"},                // emoji (pizza)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    const ShapedLine line = ShapeLine(std::wstring(L"a") + c.text, Sans());
    ASSERT_EQ(line.faces.size(), 2u);
    EXPECT_EQ(line.faces[1].face->FamilyName(), c.family);
    for (const ShapedGlyph& g : line.glyphs) EXPECT_NE(g.glyph, 0u);  // no boxes
    EXPECT_EQ(line.glyphs.size(), std::wstring(c.text).size() + 1);
    float box[4];
    EXPECT_TRUE(line.InkBounds(box));
  }
}

TEST_F(TextEngineTest, OutlinesAndBlankRuns) {
  CountingSink sink;
  ShapeLine(L"o", Sans()).Outline(0, 0, sink);
  EXPECT_EQ(sink.moves, 2);  // an outer and an inner contour
  EXPECT_EQ(sink.closes, 2);
  float box[4];
  EXPECT_FALSE(ShapeLine(L"   ", Sans()).InkBounds(box));
  EXPECT_FALSE(ShapeLine(L"", Sans()).InkBounds(box));
  EXPECT_GT(ShapeLine(L"   ", Sans()).width, 0.0f);
}

TEST_F(TextEngineTest, PenOffsetsRunAlongTheText) {
  const ShapedLine line = ShapeLine(L"ab\U0001F600c", Sans());
  const std::vector<float> offsets = line.PenOffsets();
  ASSERT_EQ(offsets.size(), 4u);
  for (std::size_t i = 1; i < offsets.size(); ++i) EXPECT_GT(offsets[i], offsets[i - 1]);
  EXPECT_FLOAT_EQ(offsets.back(), line.width);
}

TEST_F(TextEngineTest, LinesBreakAtOpportunities) {
  const FontRequest font = Sans(10.0f);
  const float word = ShapeLine(L"hello world", font).width;
  struct Case {
    const wchar_t* text;
    float width;
    std::vector<std::wstring> lines;
  };
  const Case cases[] = {
      {L"hello world foo", word + 0.5f, {L"hello world ", L"foo"}},
      {L"hello world foo", 1000.0f, {L"hello world foo"}},
      {L"one\ntwo", 1000.0f, {L"one", L"two"}},
      {L"a\n\nb", 1000.0f, {L"a", L"", L"b"}},
      {L"\u6F22\u5B57\u6F22\u5B57", 21.0f, {L"\u6F22\u5B57", L"\u6F22\u5B57"}},  // ideographs break anywhere
      {L"abcdef", 1.0f, {L"a", L"b", L"c", L"d", L"e", L"f"}},                   // a word wider than the line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::wcslen(c.text)).size());
    const std::wstring text = c.text;
    std::vector<std::wstring> got;
    for (const WrappedLine& l : WrapText(text, font, c.width)) got.push_back(text.substr(l.first, l.length));
    EXPECT_EQ(got, c.lines);
  }
  EXPECT_EQ(LineBreakOpportunities(L"a b"), (std::vector<std::size_t>{2, 3}));
}

}  // namespace
}  // namespace zk::text
