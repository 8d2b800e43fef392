#include "project/captions/CaptionLines.h"

#include <gtest/gtest.h>

namespace mt::project {
namespace {

std::wstring Lines(std::wstring_view text, int32_t charsPerLine = 42) {
  TranscriptRules rules;
  rules.charsPerLine = charsPerLine;
  return CaptionLineText(text, rules);
}

TEST(CaptionLines, BalancedSplitsBeatFirstFit) {
  const struct {
    const char* name;
    const wchar_t* text;
    const wchar_t* lines;
  } cases[] = {
      {"two even lines instead of 42 and 22", L"I told you. We leave at nine and we do not wait for anyone at all",
       L"I told you. We leave at nine and\nwe do not wait for anyone at all"},
      {"even lines", L"We went to the market and bought a bag of fresh bread for the whole family",
       L"We went to the market and bought a bag\nof fresh bread for the whole family"},
      {"a break after an article can still be cheapest",
       L"The quick brown fox jumps over the lazy dog, and then it runs far away.",
       L"The quick brown fox jumps over the\nlazy dog, and then it runs far away."},
      {"fits on one line", L"Short text", L"Short text"},
      {"empty", L"", L""},
      {"empty paragraphs vanish", L"a\n\nb", L"a\nb"},
      {"carriage returns before line feeds are dropped", L"a\r\nb\r\n", L"a\nb"},
      {"tabs and repeated spaces become one space", L"a\t\t b   c", L"a b c"},
      {"a no-break space stays inside its word", L"a\u00a0b c", L"a\u00a0b c"},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.text), c.lines) << c.name;
  TranscriptRules rules;
  const std::vector<std::wstring> two =
      CaptionLines(L"I told you. We leave at nine and we do not wait for anyone at all", rules);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].size(), 32u);
  EXPECT_EQ(two[1].size(), 32u);
  EXPECT_TRUE(CaptionLines(L"", rules).empty());
}

TEST(CaptionLines, LongWordsAreNeverCut) {
  const std::wstring fifty(50, L'x');
  EXPECT_EQ(Lines(fifty), fifty);
  EXPECT_EQ(Lines(fifty + L" " + fifty), fifty + L"\n" + fifty);
  // The limit never drops below one character.
  EXPECT_EQ(Lines(L"a b", 0), L"a\nb");
}

TEST(CaptionLines, BreakCostsAndArticles) {
  const struct {
    const wchar_t* word;
    int cost;
  } cases[] = {{L"The", 9},    {L"the,", -4},       {L"AN", 9},       {L"end.", -9}, {L"end.\"", -9},
               {L"why?)", -9}, {L"\u3002", -9},     {L"x\uff0c", -4}, {L"word", 0},  {L"\"'", 0},
               {L"", 0},       {L"wait\u2026", -9}, {L"so;", -4},     {L"a:", -4}};
  for (const auto& c : cases) EXPECT_EQ(BreakCostAfter(c.word), c.cost) << static_cast<int>(c.cost);
  EXPECT_TRUE(IsArticleText(L"a"));
  EXPECT_FALSE(IsArticleText(L"the,"));
  EXPECT_FALSE(IsArticleText(L"\u00c0"));
}

TEST(CaptionLines, CueTextJoinsWithSingleSpaces) {
  std::vector<TranscriptWord> words(4);
  words[1].text = L"a";
  words[3].text = L"b";
  EXPECT_EQ(CueText(words, {0, 4, 0, 0}), L"a  b");
  EXPECT_EQ(CueText(words, {1, 99, 0, 0}), L"a  b");  // words past the end are ignored
  EXPECT_EQ(CueText(words, {2, 2, 0, 0}), L"");
  Transcript transcript;
  transcript.words = {{0, 10, L"one two", 1.0f, false}, {10, 20, L"three", 1.0f, false}};
  EXPECT_EQ(CueText(transcript, {1, 3, 0, 0}), L"two three");
}

}  // namespace
}  // namespace mt::project
