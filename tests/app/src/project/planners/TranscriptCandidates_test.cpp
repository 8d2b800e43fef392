#include "project/planners/TranscriptCandidates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/AudioTestSignals.h"
#include "support/TestProject.h"

namespace mt::project {
namespace {

using commands::AutoEditRange;
using commands::AutoEditReason;
using commands::AutoEditSettings;
using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::Burst;
using testing::FeaturesOf;
using testing::FixedEnvelopes;
using testing::SequenceBuilder;
using testing::SpeechBursts;

constexpr int64_t kSecond = zk::kTicksPerSecond;
constexpr int64_t kFrame30 = kSecond / 30;
int64_t S(double seconds) {
  return static_cast<int64_t>(std::llround(seconds * 1000)) * (kSecond / 1000);
}

struct Word {
  const wchar_t* text;
  double start;
  double end;
  float confidence = 1.0f;
};

// A talk whose words sound exactly where the transcript times them, with silence between.
struct TalkFixture {
  Project project;
  FixedEnvelopes envelopes;
  uint64_t seq = 0, talk = 0;
  TalkFixture(const std::vector<Word>& words, TranscriptOrigin origin) {
    AddTestMedia(project, 10, "/media/talk.wav");
    std::vector<Burst> bursts;
    Transcript transcript;
    transcript.origin = origin;
    for (const Word& w : words) {
      bursts.push_back({w.start, w.end});
      transcript.words.push_back({S(w.start), S(w.end), w.text, w.confidence, false});
    }
    envelopes.features[10] = FeaturesOf(SpeechBursts(16000, 6, bursts), 16000);
    SequenceBuilder b({30, 1});
    b.Audio(L"A1").Clip(0, S(6), 0, 10).Linked(5);
    talk = b.LastClipId();
    b.Transcript(L"T1").Clip(0, S(6), 0, 10).Linked(5).With([&](Clip& c) {
      c.MutableExtras().transcript = transcript;
    });
    seq = AddTestSequence(project, b.Build());
  }
  AutoEditPlan Plan(bool fillers, bool repeats) const {
    AutoEditSettings s;
    s.removeSilence = false;
    s.removeFillers = fillers;
    s.removeRepeats = repeats;
    s.fillerWords = {L"um", L"you", L"you know"};
    return PlanUmSilenceRemoval(*project.FindSequence(seq), project, {talk}, s, envelopes);
  }
};

// The range covers the word [start, end) within a frame and stays inside the pauses.
void ExpectCut(const AutoEditRange& r, double start, double end, double pauseStart, double pauseEnd) {
  EXPECT_LE(r.start, S(start) + kFrame30);
  EXPECT_GE(r.end, S(end) - kFrame30);
  EXPECT_GE(r.start, S(pauseStart));
  EXPECT_LE(r.end, S(pauseEnd));
}

const std::vector<Word> kWords = {
    {L"Well", 0.2, 0.6}, {L"Um,", 1.0, 1.3}, {L"the", 1.8, 2.0},  {L"the", 2.3, 2.5},
    {L"The.", 2.8, 3.0}, {L"you", 3.6, 3.8}, {L"know", 3.9, 4.1}, {L"end", 4.6, 5.0},
};

TEST(TranscriptCandidates, FillersAndRepeatsAreCutInsideThePauses) {
  const TalkFixture f(kWords, TranscriptOrigin::Imported);
  const AutoEditPlan plan = f.Plan(true, true);
  ASSERT_EQ(plan.status, AutoEditStatus::Ready);
  ASSERT_EQ(plan.ranges.size(), 3u);
  EXPECT_EQ(plan.ranges[0].reason, AutoEditReason::Filler);
  EXPECT_EQ(plan.ranges[0].text, L"Um,") << "case and punctuation do not matter";
  ExpectCut(plan.ranges[0], 1.0, 1.3, 0.6, 1.8);
  EXPECT_EQ(plan.ranges[1].reason, AutoEditReason::Repeat);
  EXPECT_EQ(plan.ranges[1].text, L"the the") << "the last of three is kept";
  ExpectCut(plan.ranges[1], 1.8, 2.5, 1.3, 2.8);
  EXPECT_EQ(plan.ranges[2].text, L"you know") << "the longer phrase wins over its first word";
  ExpectCut(plan.ranges[2], 3.6, 4.1, 3.0, 4.6);
  EXPECT_EQ(plan.lowConfidenceWords, 0u);
}

TEST(TranscriptCandidates, DoubtfulRecognitionIsKeptAndCounted) {
  std::vector<Word> words = kWords;
  words[1].confidence = 0.3f;
  const TalkFixture recognised(words, TranscriptOrigin::Whisper);
  const AutoEditPlan plan = recognised.Plan(true, false);
  EXPECT_EQ(plan.lowConfidenceWords, 1u);
  ASSERT_EQ(plan.ranges.size(), 1u);
  EXPECT_EQ(plan.ranges[0].text, L"you know");
  // Imported words are trusted whatever their confidence.
  EXPECT_EQ(TalkFixture(words, TranscriptOrigin::Imported).Plan(true, false).ranges.size(), 2u);
}

TEST(TranscriptCandidates, ARepeatRunEndsAtAHalfSecondGap) {
  std::vector<Word> words = kWords;
  words[3] = {L"the", 2.5, 2.6};  // exactly 0.5 s after the first "the"
  words[4] = {L"the", 2.8, 3.0};
  const AutoEditPlan plan = TalkFixture(words, TranscriptOrigin::Imported).Plan(false, true);
  ASSERT_EQ(plan.ranges.size(), 1u);
  EXPECT_EQ(plan.ranges[0].text, L"the");
  ExpectCut(plan.ranges[0], 2.5, 2.6, 2.0, 2.8);
}

TEST(TranscriptCandidates, AFillerWithoutAPauseIsCutAndCountedTight) {
  std::vector<Word> words = kWords;
  words[1] = {L"um", 0.61, 1.3};  // 10 ms after "Well": less than one feature row
  const AutoEditPlan plan = TalkFixture(words, TranscriptOrigin::Imported).Plan(true, false);
  EXPECT_EQ(plan.tightWords, 1u);
  ASSERT_FALSE(plan.ranges.empty());
  EXPECT_EQ(plan.ranges[0].text, L"um");
  EXPECT_GE(plan.ranges[0].start, S(0.6)) << "never before the previous word ends";
}

TEST(TranscriptCandidates, JoinWordsUsesSingleSpaces) {
  const std::vector<TranscriptWord> words = {{0, 1, L"a"}, {1, 2, L"b"}, {2, 3, L"c"}};
  EXPECT_EQ(JoinWords(words, 0, 3), L"a b c");
  EXPECT_EQ(JoinWords(words, 1, 1), L"");
  EXPECT_EQ(JoinWords(words, 2, 9), L"c");
}

}  // namespace
}  // namespace mt::project
