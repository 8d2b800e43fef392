#include "project/captions/TranscriptSegmentation.h"

#include <gtest/gtest.h>

#include "framework/core/Time.h"
#include "project/captions/CaptionLines.h"

namespace mt::project {
namespace {

constexpr int64_t S = zk::kTicksPerSecond;
constexpr int64_t Ms = S / 1000;

TranscriptWord W(int64_t start, int64_t end, const wchar_t* text, bool interpolated = false) {
  return {start, end, text, 1.0f, interpolated};
}

std::vector<std::pair<uint64_t, uint64_t>> Ranges(const std::vector<TranscriptCueView>& cues) {
  std::vector<std::pair<uint64_t, uint64_t>> out;
  for (const TranscriptCueView& cue : cues) out.emplace_back(cue.firstWord, cue.endWord);
  return out;
}

TEST(TranscriptWords, MonotonicAndIndexAtSource) {
  std::vector<TranscriptWord> words = {W(100, 50, L"a"), W(80, 90, L"b")};
  MakeTranscriptWordsMonotonic(words);
  EXPECT_EQ(words[0].sourceEnd, 100);
  EXPECT_EQ(words[1].sourceStart, 100);
  EXPECT_EQ(words[1].sourceEnd, 100);

  const std::vector<TranscriptWord> two = {W(0, 10, L"a"), W(20, 30, L"b")};
  const struct {
    int64_t time;
    uint64_t index;
  } cases[] = {{-5, 0}, {5, 0}, {15, 1}, {25, 1}, {40, 1}};
  for (const auto& c : cases) EXPECT_EQ(TranscriptWordIndexAtSource(two, c.time), c.index) << c.time;
  EXPECT_EQ(TranscriptWordIndexAtSource({}, 7), 0u);
}

TEST(TranscriptWords, PhraseWordsSpreadOverTheirTime) {
  const std::vector<TranscriptWord> words = {W(0, 80, L"one  three\tok", true), W(80, 90, L"  "), W(90, 95, L" x ")};
  const std::vector<TranscriptWord> expanded = ExpandPhraseWords(words);
  ASSERT_EQ(expanded.size(), 5u);
  // 3 + 5 + 2 = 10 characters over 80 ticks.
  EXPECT_EQ(expanded[0].text, L"one");
  EXPECT_EQ(expanded[0].sourceEnd, 24);
  EXPECT_EQ(expanded[1].sourceStart, 24);
  EXPECT_EQ(expanded[1].sourceEnd, 64);
  EXPECT_EQ(expanded[2].sourceEnd, 80);
  EXPECT_TRUE(expanded[2].timeInterpolated);
  EXPECT_EQ(expanded[3].text, L"  ");  // blank words stay as they are
  EXPECT_EQ(expanded[4].text, L"x");
  // A zero-length phrase still gives every token but the last one tick.
  const auto tight = ExpandPhraseWords({W(5, 5, L"a b c")});
  EXPECT_EQ(tight[0].sourceEnd, 6);
  EXPECT_EQ(tight[2].sourceStart, 7);
  EXPECT_EQ(tight[2].sourceEnd, 7);
}

TEST(TranscriptSegmentation, PausesBreaksAndLongWords) {
  Transcript empty;
  empty.breakTicks = {0, 5};
  EXPECT_TRUE(SegmentTranscript(empty).empty());

  Transcript longWord;
  longWord.words = {W(0, 10 * S, std::wstring(60, L'x').c_str())};
  ASSERT_EQ(SegmentTranscript(longWord).size(), 1u);

  const int64_t pause = kCuePauseTicks;
  Transcript paused;
  paused.words = {W(0, S, L"one"), W(S + pause, 2 * S + pause, L"two"), W(2 * S + 2 * pause - 1, 4 * S, L"three")};
  EXPECT_EQ(Ranges(SegmentTranscript(paused)), (std::vector<std::pair<uint64_t, uint64_t>>{{0, 1}, {1, 3}}));
  paused.words[1].timeInterpolated = true;  // interpolated words never end a cue by a pause
  EXPECT_EQ(SegmentTranscript(paused).size(), 1u);

  Transcript breaks;
  breaks.words = {W(0, S, L"a"), W(S, 2 * S, L"b"), W(2 * S, 3 * S, L"c"), W(3 * S, 4 * S, L"d")};
  const struct {
    const char* name;
    std::vector<int64_t> breaks;
    std::vector<std::pair<uint64_t, uint64_t>> cues;
  } cases[] = {
      {"none", {}, {{0, 4}}},
      {"at a word's start", {2 * S}, {{0, 2}, {2, 4}}},
      {"between two starts", {S + 1}, {{0, 2}, {2, 4}}},
      {"after the last start", {5 * S}, {{0, 4}}},
      {"before the first word only keeps imported cues", {0}, {{0, 4}}},
  };
  for (const auto& c : cases) {
    breaks.breakTicks = c.breaks;
    EXPECT_EQ(Ranges(SegmentTranscript(breaks)), c.cues) << c.name;
  }
}

TEST(TranscriptSegmentation, ImportedCuesComeBackWhole) {
  Transcript imported;
  // Two imported cues, each far over the line, speed and duration limits.
  const std::wstring longText(30, L'y');
  for (int k = 0; k < 6; ++k) imported.words.push_back(W(k * Ms, (k + 1) * Ms, longText.c_str(), true));
  imported.words.push_back(W(20 * S, 40 * S, L"next", true));
  imported.breakTicks = {0, 20 * S};
  EXPECT_EQ(Ranges(SegmentTranscript(imported)), (std::vector<std::pair<uint64_t, uint64_t>>{{0, 6}, {6, 7}}));
}

TEST(TranscriptSegmentation, OverflowEndsAtSentencesAndNeverAfterAnArticle) {
  Transcript t;
  // Twenty words of 5 characters, 0.3 s each: more than two lines of 42 characters.
  const wchar_t* texts[] = {L"alpha", L"bravo", L"charl", L"delta", L"echo.", L"fanta", L"golfs",
                            L"hotel", L"india", L"julia", L"kilos", L"limas", L"mikes", L"novem",
                            L"oscar", L"papas", L"queen", L"romeo", L"sierr", L"tango"};
  int64_t at = 0;
  for (const wchar_t* text : texts) {
    t.words.push_back(W(at, at + 300 * Ms, text));
    at += 300 * Ms;
  }
  const auto cues = SegmentTranscript(t);
  ASSERT_GE(cues.size(), 2u);
  EXPECT_EQ(cues[0].endWord, 5u) << "a sentence end inside the cue is where it overflows to";

  // An article before the overflow point moves to the next cue.
  Transcript article;
  const wchar_t* words[] = {L"aaaaaa", L"bbbbbb", L"cccccc", L"dddddd", L"eeeeee", L"ffffff", L"gggggg",
                            L"hhhhhh", L"iiiiii", L"jjjjjj", L"kkkkkk", L"the",    L"llllll", L"mmmmmm"};
  at = 0;
  for (const wchar_t* text : words) {
    article.words.push_back(W(at, at + 300 * Ms, text));
    at += 300 * Ms;
  }
  for (const TranscriptCueView& cue : SegmentTranscript(article))
    EXPECT_FALSE(IsArticleText(article.words[cue.endWord - 1].text)) << cue.endWord;
}

TEST(TranscriptSegmentation, ShortCuesAreLengthenedAndOverlapsResolved) {
  const struct {
    int64_t firstEnd, secondStart, secondEnd;
    int64_t wantFirstEnd, wantSecondStart, wantSecondEnd;
  } cases[] = {
      {300 * Ms, 500 * Ms, 2500 * Ms, S, S, 2500 * Ms},
      {300 * Ms, 400 * Ms, 1200 * Ms, 400 * Ms, 400 * Ms, 1400 * Ms},
  };
  for (const auto& c : cases) {
    Transcript t;
    t.words = {W(0, c.firstEnd, L"one"), W(c.secondStart, c.secondEnd, L"two")};
    t.breakTicks = {c.secondStart};
    const auto cues = SegmentTranscript(t);
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].start, 0);
    EXPECT_EQ(cues[0].end, c.wantFirstEnd);
    EXPECT_EQ(cues[1].start, c.wantSecondStart);
    EXPECT_EQ(cues[1].end, c.wantSecondEnd);
  }
}

// Words that end before earlier words end can push a cue past the start of the next one;
// that cue is swallowed (left empty at the previous end) rather than left overlapping.
TEST(TranscriptSegmentation, CuesNeverOverlapEvenForTangledWords) {
  Transcript t;
  t.words = {W(0, 3 * S, L"a"), W(S, 4 * S, L"b"), W(2 * S, 2 * S + S / 2, L"c")};
  t.breakTicks = {S, 2 * S};
  TranscriptRules rules;
  rules.minDuration = 1;
  const auto cues = SegmentTranscript(t, rules);
  ASSERT_EQ(cues.size(), 3u);
  for (size_t k = 1; k < cues.size(); ++k) {
    EXPECT_LE(cues[k - 1].end, cues[k].start) << k;
    EXPECT_LE(cues[k].start, cues[k].end) << k;
  }
  EXPECT_EQ(cues[1].start, 3 * S);
  EXPECT_EQ(cues[2].start, cues[2].end);
}

TEST(TranscriptSegmentation, CjkTextUsesItsOwnRules) {
  Transcript t;
  // Twenty kana of 0.25 s each: 16 characters a line, 8 a second.
  for (int k = 0; k < 20; ++k) t.words.push_back(W(k * 250 * Ms, (k + 1) * 250 * Ms, L"\u3042"));
  EXPECT_EQ(RulesForWords(t.words), CjkTranscriptRules());
  for (const TranscriptCueView& cue : SegmentTranscript(t)) {
    EXPECT_LE(CueText(t, cue).size(), 2u * 16u);
  }
}

TEST(TranscriptSegmentation, VisibleCues) {
  const std::vector<TranscriptCueView> cues = {{0, 1, 0, 10}, {1, 2, 10, 20}, {2, 3, 30, 40}};
  using P = std::pair<uint64_t, uint64_t>;
  EXPECT_EQ(VisibleCues(cues, 5, 5), P(0, 0));
  EXPECT_EQ(VisibleCues(cues, 0, 10), P(0, 1));   // ends exactly at a start
  EXPECT_EQ(VisibleCues(cues, 20, 35), P(2, 3));  // starts exactly at an end
  EXPECT_EQ(VisibleCues(cues, 21, 29), P(2, 2));
  EXPECT_EQ(VisibleCues({}, 0, 10), P(0, 0));
}

TEST(TranscriptSegmentation, TooFastCues) {
  std::vector<TranscriptWord> words = {W(0, 2 * S, std::wstring(40, L'a').c_str())};
  const TranscriptRules rules;
  EXPECT_FALSE(CueTooFast(words, {0, 1, 0, 2 * S}, rules));
  words[0].text.push_back(L'a');
  EXPECT_TRUE(CueTooFast(words, {0, 1, 0, 2 * S}, rules));
  EXPECT_TRUE(CueTooFast(words, {0, 1, 5, 5}, rules));
  EXPECT_FALSE(CueTooFast(words, {1, 1, 0, 0}, rules));
  std::vector<TranscriptWord> blank = {W(0, S, L"")};
  EXPECT_FALSE(CueTooFast(blank, {0, 1, 0, S}, rules));
}

TEST(SegmentationCache, SegmentsOncePerTranscriptRecord) {
  auto record = std::make_shared<Transcript>();
  record->words = {W(0, S, L"one"), W(S, 2 * S, L"two")};
  SegmentationCache cache(2);
  const auto first = cache.Get(record, *record, TranscriptRules{});
  for (int k = 0; k < 10; ++k) EXPECT_EQ(cache.Get(record, *record, TranscriptRules{}), first);
  EXPECT_EQ(cache.Misses(), 1u);
  EXPECT_EQ(*first, SegmentTranscriptDocument(*record, TranscriptRules{}));

  // A changed transcript is another record; other rules are another entry.
  auto changed = std::make_shared<Transcript>(*record);
  changed->words[0].text = L"changed";
  EXPECT_EQ(cache.Get(changed, *changed, TranscriptRules{})->words[0].text, L"changed");
  TranscriptRules other;
  other.charsPerLine = 3;
  cache.Get(record, *record, other);
  EXPECT_EQ(cache.Misses(), 3u);
  // Past its capacity the oldest entry goes.
  cache.Get(record, *record, TranscriptRules{});
  EXPECT_EQ(cache.Misses(), 4u);
  // No record: nothing is kept.
  cache.Get(nullptr, *record, TranscriptRules{});
  cache.Get(nullptr, *record, TranscriptRules{});
  EXPECT_EQ(cache.Misses(), 6u);
}

}  // namespace
}  // namespace mt::project
