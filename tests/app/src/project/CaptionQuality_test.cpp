#include "project/CaptionQuality.h"

#include <gtest/gtest.h>

#include "project/Track.h"
#include "support/SequenceBuilder.h"

namespace mt::project {
namespace {

using testing::SequenceBuilder;

constexpr int64_t S = zk::kTicksPerSecond;
constexpr int64_t Ms = S / 1000;

TranscriptWord W(int64_t start, int64_t end, std::wstring text) {
  return {start, end, std::move(text), 1.0f, false};
}

std::vector<CaptionIssue> Issues(const std::vector<CaptionIssueEntry>& report) {
  std::vector<CaptionIssue> issues;
  for (const CaptionIssueEntry& entry : report) issues.push_back(entry.issue);
  return issues;
}

// One transcript clip over [0, 60 s) whose cues are forced by breaks at each word.
Sequence WithWords(std::vector<TranscriptWord> words, TranscriptRules rules = {}) {
  SequenceBuilder b;
  b.Transcript(L"T").Clip(0, 60 * S).With([&](Clip& c) {
    for (size_t k = 1; k < words.size(); ++k) c.MutableExtras().transcript.breakTicks.push_back(words[k].sourceStart);
    c.MutableExtras().transcript.words = words;
  });
  Sequence s = b.Build();
  s.Write().readingRules = rules;
  return s;
}

using I = CaptionIssue;

TEST(CaptionQuality, ChecksEachCue) {
  const std::wstring forty(40, L'a');
  // Rules without a minimum length, so that cues keep the times of their words.
  TranscriptRules loose;
  loose.minDuration = 1;
  const struct {
    const char* name;
    std::vector<TranscriptWord> words;
    std::vector<CaptionIssue> issues;
  } cases[] = {
      {"40 characters over 1.9 s read too fast", {W(0, 1900 * Ms, forty)}, {I::TooFast}},
      {"over exactly 2 s they do not", {W(0, 2 * S, forty)}, {}},
      {"exactly the longest cue", {W(0, 7 * S, L"long")}, {}},
      {"longer", {W(0, 7 * S + 1, L"long")}, {I::TooLong}},
      {"a gap of 0.05 s", {W(0, S, L"a"), W(S + 50 * Ms, 2 * S, L"b")}, {I::GapTooSmall}},
      {"a gap of exactly 0.1 s", {W(0, S, L"a"), W(S + 100 * Ms, 2 * S, L"b")}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Issues(CaptionQualityReport(WithWords(c.words, loose))), c.issues) << c.name;

  // Too fast, too short and too many lines from one cue, in that order.
  TranscriptRules tight;
  tight.charsPerLine = 5;
  tight.maxLines = 1;
  tight.minDuration = S;
  tight.charsPerSecond = 5;
  // Imported cues (interpolated words beginning at breaks) are kept whole; the second cue
  // keeps the first from reaching its minimum length.
  TranscriptWord imported = W(0, 100 * Ms, L"many words here");
  imported.timeInterpolated = true;
  TranscriptWord next = W(200 * Ms, 300 * Ms, L"x");
  next.timeInterpolated = true;
  Sequence crowded = WithWords({imported, next}, tight);
  crowded.FindClip(crowded.TracksOfKind(TrackKind::Transcript)[0].Clips()[0]->id)
      ->MutableExtras()
      .transcript.breakTicks = {0, 200 * Ms};
  EXPECT_EQ(Issues(CaptionQualityReport(crowded)),
            (std::vector<I>{I::TooFast, I::TooShort, I::TooManyLines, I::GapTooSmall}));
  EXPECT_EQ(CaptionQualityReport(crowded)[0].lineCount, 3);

  EXPECT_STREQ(CaptionIssueDisplayName(I::GapTooSmall), L"Gap too small");
  EXPECT_STREQ(CaptionIssueDisplayName(static_cast<I>(9)), L"Too fast");
}

TEST(CaptionQuality, GapsAcrossClipsAndDisabledClips) {
  TranscriptRules loose;
  loose.minDuration = 1;
  SequenceBuilder b;
  b.Transcript(L"T").Clip(0, 2 * S).With([](Clip& c) { c.MutableExtras().transcript.words = {W(0, 2 * S, L"one")}; });
  b.Clip(2 * S, 2 * S, 0).With([](Clip& c) { c.MutableExtras().transcript.words = {W(0, S, L"two")}; });
  const uint64_t second = b.LastClipId();
  Sequence s = b.Build();
  s.Write().readingRules = loose;
  const auto report = CaptionQualityReport(s);
  ASSERT_EQ(Issues(report), (std::vector<I>{I::GapTooSmall}));
  EXPECT_EQ(report[0].clipId, second);
  EXPECT_EQ(BuildSequenceCaptionTrack(s, 0, nullptr).size(), 2u);

  s.FindClip(second)->enabled = false;
  EXPECT_TRUE(CaptionQualityReport(s).empty());
  EXPECT_EQ(BuildSequenceCaptionTrack(s, 0, nullptr).size(), 1u);
}

TEST(CaptionQuality, CaptionTrack) {
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, S);
  const uint64_t video = b.LastTrackId();
  b.Transcript(L"T").Clip(10 * S, 5 * S).With([](Clip& c) {
    c.MutableExtras().transcript.words = {W(0, S, L"hello"), W(S, 2 * S, L"there")};
  });
  const uint64_t transcript = b.LastTrackId();
  Sequence s = b.Build();
  TranscriptRules narrow;
  narrow.charsPerLine = 5;
  const CaptionTrack track = BuildSequenceCaptionTrack(s, transcript, &narrow);
  ASSERT_EQ(track.size(), 1u);
  EXPECT_EQ(track[0].start, 10 * S);
  EXPECT_EQ(track[0].end, 12 * S);
  EXPECT_EQ(track[0].text, L"hello\nthere");
  EXPECT_TRUE(BuildSequenceCaptionTrack(s, video, nullptr).empty());
  s.FindTrack(transcript)->Write().enabled = false;
  EXPECT_TRUE(BuildSequenceCaptionTrack(s, 0, nullptr).empty());
  EXPECT_TRUE(CaptionQualityReport(s).empty());
}

}  // namespace
}  // namespace mt::project
