#include "project/captions/TranscriptCueEdits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "framework/core/Time.h"
#include "project/captions/TranscriptSegmentation.h"

namespace mt::project {
namespace {

constexpr int64_t S = zk::kTicksPerSecond;
constexpr int64_t Min = kDefaultMinWordTicks;

TranscriptWord W(int64_t start, int64_t end, const wchar_t* text) {
  return {start, end, text, 1.0f, false};
}

// Three one-word cues forced by breaks: [0,1) [2,3) [4,5) seconds.
Transcript ThreeCues() {
  Transcript t;
  t.words = {W(0, S, L"one"), W(2 * S, 3 * S, L"two"), W(4 * S, 5 * S, L"three")};
  t.breakTicks = {2 * S, 4 * S};
  return t;
}

TranscriptCueStyleOverride Bold(int64_t at) {
  TranscriptCueStyleOverride entry;
  entry.sourceStart = at;
  entry.bold = true;
  return entry;
}

TEST(TranscriptCueEdits, RetimingMovesWordsBreaksAndOverrides) {
  Transcript t = ThreeCues();
  t.cueStyleOverrides = {Bold(2 * S)};
  ASSERT_TRUE(SetTranscriptCueTimes(t, 1, S / 2, 3 * S + S / 2, 0));
  EXPECT_EQ(t.words[0].sourceEnd, S / 2);  // the previous word is cut back
  EXPECT_EQ(t.words[1].sourceStart, S / 2);
  EXPECT_EQ(t.words[1].sourceEnd, 3 * S + S / 2);
  EXPECT_EQ(t.breakTicks, (std::vector<int64_t>{S / 2, 4 * S}));
  ASSERT_EQ(t.cueStyleOverrides.size(), 1u);
  // The override follows its cue, which the one-second minimum of the cue before now
  // starts at 1 s.
  EXPECT_EQ(t.cueStyleOverrides[0].sourceStart, SegmentTranscript(t)[1].start);
  EXPECT_EQ(t.cueStyleOverrides[0].sourceStart, S);

  Transcript pushed = ThreeCues();
  ASSERT_TRUE(SetTranscriptCueTimes(pushed, 0, 0, 4 * S + S / 2, 0));
  EXPECT_EQ(pushed.words[2].sourceStart, 4 * S + S / 2);  // the next word starts at the new end

  Transcript two;
  two.words = {W(0, S, L"a"), W(S, 2 * S, L"b")};
  ASSERT_TRUE(SetTranscriptCueTimes(two, 0, 0, S / 5, 0));
  EXPECT_GE(two.words[0].sourceEnd, Min);
  EXPECT_EQ(two.words[1].sourceStart, S / 5 - Min);

  Transcript refused = ThreeCues();
  EXPECT_FALSE(SetTranscriptCueTimes(refused, 1, S, S, 0));
  EXPECT_FALSE(SetTranscriptCueTimes(refused, 7, 0, S, 0));
  EXPECT_EQ(refused, ThreeCues());
}

TEST(TranscriptCueEdits, MovingStopsAtTheNeighbours) {
  const struct {
    const char* name;
    uint64_t cue;
    int64_t to;
    int64_t firstWordStart;
  } cases[] = {
      {"before the previous end stops at it", 1, 0, S},
      {"past the next start stops where the ends meet", 1, 9 * S, 3 * S},
      {"the first cue has no lower limit but -2^62", 0, -(int64_t{1} << 62) - 5, -(int64_t{1} << 62)},
      {"the last cue runs on", 2, 100 * S, 100 * S},
  };
  for (const auto& c : cases) {
    Transcript t = ThreeCues();
    ASSERT_TRUE(MoveTranscriptCue(t, c.cue, c.to, 0)) << c.name;
    EXPECT_EQ(t.words[c.cue].sourceStart, c.firstWordStart) << c.name;
  }
  Transcript phrase;
  phrase.words = {W(0, S, L"two words")};
  ASSERT_TRUE(MoveTranscriptCue(phrase, 0, 0, 0));
  EXPECT_EQ(phrase.words.size(), 1u) << "moving by zero changes nothing, not even the expansion";
}

TEST(TranscriptCueEdits, TextInsertAndDelete) {
  Transcript one;
  one.words = {W(0, S, L"hello"), W(S, 2 * S, L"world")};
  const Transcript before = one;
  ASSERT_TRUE(SetTranscriptCueText(one, 0, L"hello world", std::nullopt, 0, 0, 0));
  EXPECT_EQ(one, before);

  Transcript empty;
  EXPECT_FALSE(SetTranscriptCueText(empty, 1, L"x", std::nullopt, 0, 0, S));
  ASSERT_TRUE(SetTranscriptCueText(empty, 0, L"new words", std::nullopt, 0, 0, S));
  EXPECT_EQ(empty.words.size(), 2u);

  Transcript fresh;
  ASSERT_TRUE(InsertTranscriptCue(fresh, S, S, L"first", 0));
  EXPECT_TRUE(fresh.breakTicks.empty());
  EXPECT_EQ(fresh.words[0].sourceEnd, S + Min);

  Transcript between;
  between.words = {W(0, S, L"a"), W(5 * S, 6 * S, L"b")};
  ASSERT_TRUE(InsertTranscriptCue(between, 2 * S, 3 * S, L"middle bit", 0));
  EXPECT_EQ(between.breakTicks, (std::vector<int64_t>{2 * S, 5 * S}));
  EXPECT_EQ(SegmentTranscript(between).size(), 3u);

  Transcript joined;
  joined.words = {W(0, S, L"a"), W(2 * S, 3 * S, L"b")};
  ASSERT_TRUE(InsertTranscriptCue(joined, 2 * S, 2 * S, L"new", 0));
  const auto cues = SegmentTranscript(joined);
  ASSERT_EQ(cues.size(), 2u);
  EXPECT_EQ(cues[1].endWord - cues[1].firstWord, 2u) << "no boundary between the new text and the word at s";

  Transcript deleted = ThreeCues();
  deleted.breakTicks.push_back(5 * S);
  deleted.cueStyleOverrides = {Bold(4 * S)};
  ASSERT_TRUE(DeleteTranscriptCue(deleted, 2));
  EXPECT_EQ(deleted.words.size(), 2u);
  EXPECT_TRUE(deleted.cueStyleOverrides.empty());
  EXPECT_EQ(deleted.breakTicks, (std::vector<int64_t>{2 * S, 5 * S}));
}

TEST(TranscriptCueEdits, StyleOverrides) {
  Transcript t = ThreeCues();
  TranscriptCueStyleOverride blank;
  blank.sourceStart = 2 * S;
  SetTranscriptCueStyleOverride(t, blank);
  EXPECT_TRUE(t.cueStyleOverrides.empty());
  SetTranscriptCueStyleOverride(t, Bold(4 * S));
  SetTranscriptCueStyleOverride(t, Bold(2 * S));
  ASSERT_EQ(t.cueStyleOverrides.size(), 2u);
  EXPECT_EQ(t.cueStyleOverrides[0].sourceStart, 2 * S);
  ASSERT_NE(TranscriptCueStyleAt(t, 4 * S), nullptr);
  EXPECT_EQ(TranscriptCueStyleAt(t, 4 * S + 1), nullptr);
  SetTranscriptCueStyleOverride(t, blank);
  EXPECT_EQ(t.cueStyleOverrides.size(), 1u);
}

}  // namespace
}  // namespace mt::project

namespace mt::project {
namespace {

bool Monotonic(const std::vector<TranscriptWord>& words) {
  for (size_t k = 0; k < words.size(); ++k) {
    if (words[k].sourceEnd < words[k].sourceStart) return false;
    if (k > 0 && words[k].sourceStart < words[k - 1].sourceStart) return false;
  }
  return true;
}

// Every edit that succeeds, in any order on any transcript, keeps the transcript's
// invariants, and segmenting the result cuts every word into exactly one cue, in order.
TEST(TranscriptCueEdits, RandomEditsKeepTheInvariants) {
  std::mt19937 random(777);
  const auto pick = [&](int64_t n) { return static_cast<int64_t>(random() % static_cast<uint64_t>(n)); };
  for (int round = 0; round < 150; ++round) {
    Transcript t;
    int64_t at = 0;
    for (int k = 0; k < 2 + pick(30); ++k) {
      const int64_t gap = pick(4) * S / 5;
      const int64_t length = (1 + pick(6)) * S / 10;
      t.words.push_back({at + gap, at + gap + length, pick(7) == 0 ? L"two words" : L"word.", 1.0f, pick(5) == 0});
      at += gap + length;
    }
    for (int k = 0; k < pick(4); ++k)
      t.breakTicks.push_back(t.words[static_cast<size_t>(pick(static_cast<int64_t>(t.words.size())))].sourceStart);
    std::sort(t.breakTicks.begin(), t.breakTicks.end());
    t.breakTicks.erase(std::unique(t.breakTicks.begin(), t.breakTicks.end()), t.breakTicks.end());
    for (int step = 0; step < 6; ++step) {
      const uint64_t cue = static_cast<uint64_t>(pick(4));
      const int64_t s = pick(at + 1);
      switch (pick(6)) {
        case 0:
          SetTranscriptCueTimes(t, cue, s, s + 1 + pick(2 * S), 0);
          break;
        case 1:
          MoveTranscriptCue(t, cue, s - S, 0);
          break;
        case 2:
          SetTranscriptCueText(t, cue, L"new text, here", std::nullopt, 0, 0, S);
          break;
        case 3:
          InsertTranscriptCue(t, s, s + pick(S), L"inserted words", 0);
          break;
        case 4:
          DeleteTranscriptCue(t, cue);
          break;
        default: {
          TranscriptCueStyleOverride entry;
          entry.sourceStart = t.words.empty() ? 0 : t.words.front().sourceStart;
          entry.bold = pick(2) == 0;
          SetTranscriptCueStyleOverride(t, entry);
        }
      }
      ASSERT_TRUE(Monotonic(t.words)) << "round " << round << " step " << step;
      ASSERT_TRUE(std::is_sorted(t.breakTicks.begin(), t.breakTicks.end()));
      ASSERT_EQ(std::adjacent_find(t.breakTicks.begin(), t.breakTicks.end()), t.breakTicks.end());
      for (size_t k = 0; k < t.cueStyleOverrides.size(); ++k) {
        ASSERT_FALSE(IsEmptyCueStyleOverride(t.cueStyleOverrides[k]));
        if (k > 0) {
          ASSERT_LT(t.cueStyleOverrides[k - 1].sourceStart, t.cueStyleOverrides[k].sourceStart);
        }
      }
      const TranscriptSegmentation segmentation = SegmentTranscriptDocument(t);
      uint64_t next = 0;
      for (size_t k = 0; k < segmentation.cues.size(); ++k) {
        const TranscriptCueView& view = segmentation.cues[k];
        ASSERT_EQ(view.firstWord, next);
        ASSERT_LT(view.firstWord, view.endWord);
        ASSERT_LE(view.start, view.end);
        if (k > 0) {
          ASSERT_LE(segmentation.cues[k - 1].end, view.start) << "cues overlap";
        }
        next = view.endWord;
      }
      ASSERT_EQ(next, segmentation.words.size());
    }
  }
}

}  // namespace
}  // namespace mt::project
