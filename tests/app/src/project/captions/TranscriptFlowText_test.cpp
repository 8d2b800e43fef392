#include "project/captions/TranscriptFlowText.h"

#include <gtest/gtest.h>

#include <random>

#include "framework/core/Time.h"
#include "project/captions/TranscriptCueEdits.h"

namespace mt::project {
namespace {

constexpr int64_t S = zk::kTicksPerSecond;
constexpr int64_t Min = kDefaultMinWordTicks;

TranscriptWord W(int64_t start, int64_t end, const wchar_t* text, float confidence = 0.9f) {
  return {start, end, text, confidence, false};
}

std::wstring FlowText(const std::vector<TranscriptWord>& words) {
  std::wstring text;
  for (const TranscriptWord& w : words) {
    if (!text.empty()) text.push_back(L' ');
    text += w.text;
  }
  return text;
}

// Generated transcripts with punctuation, capitals, repeated words, non-ASCII text and
// phrase words: their own flow text reconciles back to exactly the same words.
TEST(TranscriptFlowText, OwnFlowTextReconcilesToTheSameWords) {
  const wchar_t* vocabulary[] = {L"the",          L"The",        L"cat,",    L"sat.",  L"\u00e9t\u00e9",
                                 L"\u65e5\u672c", L"\"quoted\"", L"a",       L"--",    L"word",
                                 L"two words",    L"end?",       L"(aside)", L"\u2014"};
  std::mt19937 random(12345);
  for (int round = 0; round < 200; ++round) {
    std::vector<TranscriptWord> words;
    int64_t at = 0;
    const int count = static_cast<int>(random() % 40);
    for (int k = 0; k < count; ++k) {
      const int64_t gap = static_cast<int64_t>(random() % 3) * S / 10;
      const int64_t length = static_cast<int64_t>(1 + random() % 9) * S / 20;
      TranscriptWord word = W(at + gap, at + gap + length, vocabulary[random() % std::size(vocabulary)]);
      word.confidence = static_cast<float>(random() % 100) / 100.0f;
      word.timeInterpolated = random() % 5 == 0;
      at += gap + length;
      words.push_back(word);
    }
    const std::vector<TranscriptWord> back = ApplyTranscriptFlowText(words, FlowText(words), Min, 0, 0);
    ASSERT_EQ(back, words) << "round " << round;
  }
}

TEST(TranscriptFlowText, EditsKeepTheTimesOfUnchangedWords) {
  const std::vector<TranscriptWord> words = {W(0, S, L"one"), W(S, 2 * S, L"two"), W(3 * S, 4 * S, L"three")};
  const auto apply = [&](const wchar_t* text) { return ApplyTranscriptFlowText(words, text, Min, 0, 0); };

  auto recased = apply(L"One, two three");
  ASSERT_EQ(recased.size(), 3u);
  EXPECT_EQ(recased[0].text, L"One,");
  EXPECT_EQ(recased[0].confidence, 0.9f);
  EXPECT_FALSE(recased[0].timeInterpolated);

  auto replaced = apply(L"one too three");
  EXPECT_EQ(replaced[1].sourceStart, S);
  EXPECT_EQ(replaced[1].sourceEnd, 2 * S);
  EXPECT_EQ(replaced[1].confidence, 0.0f);
  EXPECT_TRUE(replaced[1].timeInterpolated);

  auto three = apply(L"one a bb ccc three");  // 1 + 2 + 3 characters over one second
  ASSERT_EQ(three.size(), 5u);
  EXPECT_EQ(three[1].sourceStart, S);
  EXPECT_EQ(three[1].sourceEnd, S + S / 6);
  EXPECT_EQ(three[3].sourceEnd, 2 * S);

  auto inserted = apply(L"one two new three");  // into the pause between two and three
  EXPECT_EQ(inserted[2].sourceStart, 2 * S);
  EXPECT_EQ(inserted[2].sourceEnd, 3 * S);

  auto noPause = apply(L"new one two three");  // before the first word: no room at all
  EXPECT_EQ(noPause[0].sourceStart, 0);
  EXPECT_EQ(noPause[0].sourceEnd, Min);

  auto deleted = apply(L"one three");
  ASSERT_EQ(deleted.size(), 2u);
  EXPECT_EQ(deleted[1], words[2]);

  EXPECT_TRUE(apply(L" \t\n ").empty());

  const std::vector<TranscriptWord> tiny = {W(0, 10, L"x"), W(10, 20, L"y")};
  auto crowded = ApplyTranscriptFlowText(tiny, L"a b c y", Min, 0, 0);
  ASSERT_EQ(crowded.size(), 4u);
  EXPECT_EQ(crowded[0].sourceEnd, Min);
  EXPECT_EQ(crowded[1].sourceStart, Min);
  EXPECT_EQ(crowded[2].sourceEnd, 3 * Min);  // three minimums, running past the old word
}

TEST(TranscriptFlowText, SpreadWithoutOldWords) {
  const auto words = ReconcileTranscriptWords({}, {L"one", L"three"}, Min, 0, S);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].sourceEnd, 3 * S / 8);
  EXPECT_EQ(words[1].sourceStart, 3 * S / 8);
  EXPECT_EQ(words[1].sourceEnd, S);
}

TEST(TranscriptFlowText, TokensReuseKnownPhraseWords) {
  const std::vector<TranscriptWord> words = {W(0, S, L"hello there"), W(S, 2 * S, L"you")};
  EXPECT_EQ(TokenizeTranscriptFlowText(L"hello there you", words), (std::vector<std::wstring>{L"hello there", L"you"}));
  EXPECT_EQ(TokenizeTranscriptFlowText(L"hello therefore"), (std::vector<std::wstring>{L"hello", L"therefore"}));
  EXPECT_EQ(TokenizeTranscriptFlowText(L"hello therefore", words), (std::vector<std::wstring>{L"hello", L"therefore"}));
  EXPECT_TRUE(TokenizeTranscriptFlowText(L"").empty());
}

TEST(TranscriptFlowText, CaretToWord) {
  const struct {
    uint64_t caret;
    uint64_t word;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {99, 1}};
  for (const auto& c : cases) EXPECT_EQ(TranscriptWordIndexFromFlowCaret(L"ab cd", c.caret), c.word) << c.caret;
  EXPECT_EQ(TranscriptWordIndexFromFlowCaret(L"   ", 2), 0u);
}

TEST(TranscriptFlowText, BreaksAtWords) {
  Transcript t;
  t.words = {W(0, S, L"a"), W(S, 2 * S, L"b"), W(2 * S, 3 * S, L"c")};
  EXPECT_TRUE(InsertTranscriptBreak(t, 0).empty());
  t.breakTicks = InsertTranscriptBreak(t, 2);
  t.breakTicks = InsertTranscriptBreak(t, 2);
  EXPECT_EQ(t.breakTicks, (std::vector<int64_t>{2 * S}));
  EXPECT_EQ(MergeTranscriptCue(t, 0), t.breakTicks);  // before the first break
  EXPECT_TRUE(MergeTranscriptCue(t, 2).empty());
}

}  // namespace
}  // namespace mt::project
