#include "framework/core/SpeechPhrases.h"

#include <gtest/gtest.h>

#include <vector>

namespace zk {
namespace {

TEST(SpeechPhrases, NormalizeWord) {
  const struct {
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {
      {L"Don't!", L"don't"},
      {L"...um,", L"um"},
      {L"--", L""},
      {L"", L""},
      {L"\u00abCaf\u00c9\u00bb", L"caf\u00e9"},        // non-ASCII letters are letters
      {L"\u300c\u4f60\u597d\u300d", L"\u4f60\u597d"},  // CJK word inside CJK quotes
      {L"2024.", L"2024"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeSpeechWord(c.in), c.out);
}

TEST(SpeechPhrases, DefaultFillers) {
  for (const wchar_t* code : {L"en-AU", L"EN", L"en_us", L""}) {
    auto list = DefaultFillerPhrases(code);
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.front(), L"um");
    EXPECT_EQ(list.back(), L"mm");
  }
  EXPECT_TRUE(DefaultFillerPhrases(L"de").empty());
  EXPECT_TRUE(DefaultFillerPhrases(L"fr").empty());
  EXPECT_TRUE(DefaultFillerPhrases(L"eng").empty());
}

TEST(SpeechPhrases, FindMatches) {
  using W = std::vector<std::wstring>;
  using M = std::vector<SpeechPhraseMatch>;
  const struct {
    const char* name;
    W words;
    W phrases;
    M expected;
  } cases[] = {
      {"fillers and a two-word phrase",
       {L"So", L"um,", L"you", L"know", L"UM"},
       {L"um", L"you know"},
       {{1, 1}, {2, 2}, {4, 1}}},
      {"longer phrase wins over its prefix", {L"you", L"know"}, {L"you", L"you know"}, {{0, 2}}},
      {"punctuation-only phrase ignored", {L"--", L"um"}, {L"--"}, {}},
      {"no phrases", {L"um"}, {}, {}},
      {"phrase longer than the rest", {L"you"}, {L"you know"}, {}},
      {"empty word never matches", {L"...", L"um"}, {L"um"}, {{1, 1}}},
      {"matches do not overlap", {L"um", L"um", L"um"}, {L"um um"}, {{0, 2}}},
      {"non-ASCII phrase", {L"Caf\u00e9!", L"ol\u00e9"}, {L"caf\u00e9 OL\u00c9"}, {{0, 2}}},
  };
  for (const auto& c : cases) EXPECT_EQ(FindSpeechPhraseMatches(c.words, c.phrases), c.expected) << c.name;
}

}  // namespace
}  // namespace zk
