#include "framework/platform/Search.h"

#include <gtest/gtest.h>

#include <string>

namespace zk::platform::search {
namespace {

TEST(Search, Normalize) {
  EXPECT_EQ(NormalizeCommandSearchText(L"  Open\tProject "), L"open project");
  EXPECT_EQ(NormalizeCommandSearchText(L""), L"");
  EXPECT_EQ(NormalizeCommandSearchText(L" \u3000 "), L"");  // ideographic space is white space
  EXPECT_EQ(NormalizeCommandSearchText(L"CAF\u00c9  Cr\u00e8me"), L"caf\u00e9 cr\u00e8me");
}

TEST(Search, CharacterMask) {
  EXPECT_EQ(PaletteCharacterMask(L"Ab9"), (uint64_t{1} << 0) | (uint64_t{1} << 1) | (uint64_t{1} << 35));
  EXPECT_EQ(PaletteCharacterMask(L"\u00e9 -_"), 0u);
}

TEST(Search, FuzzyScores) {
  const std::wstring thirteenX(13, L'x');
  const std::wstring twelveX(12, L'x');
  const struct {
    const wchar_t* query;
    std::wstring text;
    int32_t score;
  } cases[] = {
      {L"open", L"Open Project", 99992},
      {L"proj", L"Open Project", 99977},
      {L"op", L"Open Project", 99990},
      {L"opr", L"Open Project", 70},         // scattered, no word start for r
      {L"ab", L"a" + thirteenX + L"b", -1},  // spread wider than 3m + 8
      {L"ab", L"a" + twelveX + L"b", 46},    // span 14 is allowed
      {L"", L"anything", 1},
      {L"", L"", 1},
      {L"long query", L"short", -1},
      {L"op", L"New Open", 99982},               // contiguous at 4: 100000 + 2 - 8 - 12
      {L"np", L"new project", 35 + 35 - 4 - 0},  // p at a word start
      {L"zz", L"Open Project", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FuzzyCommandScore(c.query, c.text), c.score) << std::string(c.text.begin(), c.text.end());
}

// The one-pass scorer agrees with the normalized scorer on plain texts and
// differs exactly where it is documented to: a contiguous occurrence after a
// failed candidate.
TEST(Search, PreparedQueryScores) {
  const struct {
    const wchar_t* query;
    const wchar_t* text;
  } same[] = {
      {L"open", L"Open Project"}, {L"proj", L"Open Project"}, {L"opr", L"Open Project"}, {L"o", L"Open"},
      {L"ab", L"xxab"},           {L"zz", L"Open Project"},
  };
  for (const auto& c : same)
    EXPECT_EQ(FuzzyCommandScorePreparedQuery(c.query, c.text), FuzzyCommandScore(c.query, c.text)) << c.text;
  EXPECT_EQ(FuzzyCommandScorePreparedQuery(L"ab", L"axbab"), 51);
  EXPECT_EQ(FuzzyCommandScoreNormalized(L"ab", L"axbab"), 99988);
  EXPECT_EQ(FuzzyCommandScorePreparedQuery(L"o", L"OPEN"), 100000 + 1 - 4);
  EXPECT_EQ(FuzzyCommandScorePreparedQuery(L"", L""), 1);
  EXPECT_EQ(FuzzyCommandScorePreparedQuery(L"a", L""), -1);
}

TEST(Search, Tokenize) {
  auto terms = Tokenize(L"name:\"My Clip\" size:>10mb  -x");
  ASSERT_EQ(terms.size(), 3u);
  EXPECT_EQ(terms[0].text, L"name:my clip");
  EXPECT_TRUE(terms[0].hasKey);
  EXPECT_EQ(terms[0].key, L"name");
  EXPECT_EQ(terms[0].value, L"my clip");
  EXPECT_EQ(terms[1].key, L"size");
  EXPECT_EQ(terms[1].value, L">10mb");
  EXPECT_EQ(terms[2].text, L"-x");
  EXPECT_FALSE(terms[2].hasKey);

  auto escaped = Tokenize(L"\"say \\\"hi\\\"\"");
  ASSERT_EQ(escaped.size(), 1u);
  EXPECT_EQ(escaped[0].text, L"say \"hi\"");

  auto colonFirst = Tokenize(L":tag key:");
  ASSERT_EQ(colonFirst.size(), 2u);
  EXPECT_FALSE(colonFirst[0].hasKey);
  EXPECT_TRUE(colonFirst[1].hasKey);
  EXPECT_EQ(colonFirst[1].value, L"");

  auto dangling = Tokenize(L"\"a\\");
  ASSERT_EQ(dangling.size(), 1u);
  EXPECT_EQ(dangling[0].text, L"a\\");
  EXPECT_TRUE(Tokenize(L"   ").empty());
}

TEST(Search, ParseValues) {
  EXPECT_EQ(ParseBoolean(L"yes"), true);
  EXPECT_EQ(ParseBoolean(L"0"), false);
  EXPECT_EQ(ParseBoolean(L"True"), std::nullopt);

  const struct {
    const wchar_t* text;
    std::optional<double> seconds;
  } durations[] = {
      {L"1.5", 1.5}, {L"250ms", 0.25},      {L"2m", 120.0},      {L"2min", 120.0},      {L"3S", 3.0},
      {L"-2", -2.0}, {L"2h", std::nullopt}, {L"", std::nullopt}, {L"ms", std::nullopt},
  };
  for (const auto& c : durations) EXPECT_EQ(ParseDurationSeconds(c.text), c.seconds) << c.text;

  const struct {
    const wchar_t* text;
    std::optional<uint64_t> bytes;
  } sizes[] = {
      {L"10kb", 10240u},
      {L"1.5g", 1610612736u},
      {L"7", 7u},
      {L"2MB", 2097152u},
      {L"-1", std::nullopt},
      {L"5 tb", std::nullopt},
      {L"", std::nullopt},
      {L"inf", std::nullopt},
      {L"16g", 17179869184u},
      // 2^64 bytes exactly does not fit; the largest double below it does.
      {L"18446744073709551616", std::nullopt},
      {L"17179869184g", std::nullopt},  // 2^34 GiB is 2^64 bytes
      {L"18446744073709549568", 18446744073709549568u},
  };
  for (const auto& c : sizes) EXPECT_EQ(ParseByteSize(c.text), c.bytes) << c.text;
}

}  // namespace
}  // namespace zk::platform::search
