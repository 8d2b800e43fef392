#include "project/captions/TranscriptCueEdits.h"

#include <gtest/gtest.h>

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
