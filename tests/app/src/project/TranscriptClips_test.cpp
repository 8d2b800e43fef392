#include "project/TranscriptClips.h"

#include <gtest/gtest.h>

#include "project/Sequence.h"
#include "project/Track.h"
#include "project/captions/TranscriptSegmentation.h"
#include "support/SequenceBuilder.h"

namespace mt::project {
namespace {

using testing::F;
using testing::SequenceBuilder;

constexpr int64_t S = zk::kTicksPerSecond;

TranscriptWord W(int64_t start, int64_t end, const wchar_t* text) {
  return {start, end, text, 1.0f, false};
}

TEST(TranscriptClips, TitleSpansSnapToFrames) {
  using P = std::pair<int64_t, int64_t>;
  const zk::Rational r25{25, 1};
  EXPECT_EQ(TitleSpanForCue({S / 100, S / 50}, r25), P(F(1), F(2)));  // 0.01..0.02 s: 0.04..0.08 s
  EXPECT_EQ(TitleSpanForCue({0, S}, r25), P(0, S));
  EXPECT_EQ(TitleSpanForCue({F(1), F(1) + 1}, r25), P(F(1), F(2)));  // at least one frame
  EXPECT_EQ(TitleSpanForCue({S, S}, r25), P(0, 0));
  EXPECT_EQ(TitleSpanForCue({0, S}, {0, 1}), P(0, 0));
  EXPECT_EQ(TitleSpanForCue({0, std::numeric_limits<int64_t>::max()}, r25), P(0, 0));
}

TEST(TranscriptClips, TitleOverwritesAndCollisions) {
  SequenceBuilder b;
  b.Video(L"V1").Clip(F(0), F(20)).With([](Clip& c) { c.kind = ClipKind::Title; });
  const uint64_t titleTrack = b.LastTrackId();
  b.Clip(F(20), F(20));
  b.Transcript(L"T1").Clip(0, 2 * S).With([](Clip& c) {
    // Two cues, [0, 1 s) and [1.2 s, 2 s): the first over the title (0..0.8 s) and the video
    // clip (0.8..1.6 s), the second over the video clip only.
    c.MutableExtras().transcript.words = {W(0, S / 2, L"one."), W(S + S / 5, 2 * S, L"two")};
    c.MutableExtras().transcript.breakTicks = {S + S / 5};
  });
  const uint64_t transcriptId = b.LastClipId();
  const Sequence s = b.Build();
  const Clip& clip = *s.FindClip(transcriptId);
  EXPECT_EQ(CountTitleOverwrites(s, titleTrack, clip), 1u);
  EXPECT_EQ(CountForeignCollisions(s, titleTrack, clip), 2);  // the first cue counted once
  EXPECT_EQ(CountTitleOverwrites(s, 0, clip), 0u);
  Clip twoOverTitle = clip;
  twoOverTitle.MutableExtras().transcript.words = {W(0, S / 4, L"a."), W(S / 4, S / 2, L"b")};
  twoOverTitle.MutableExtras().transcript.breakTicks = {S / 4};
  twoOverTitle.timelineDuration = F(20);
  EXPECT_EQ(CountTitleOverwrites(s, titleTrack, twoOverTitle), 1u);  // one title, two cues
  Clip audio = clip;
  audio.kind = ClipKind::Audio;
  EXPECT_EQ(CountTitleOverwrites(s, titleTrack, audio), 0u);
}

TEST(TranscriptClips, OverlapsRetranscriptionAndLinks) {
  SequenceBuilder b;
  b.Audio(L"A1").Clip(0, 2 * S).Linked(5);
  const uint64_t audioId = b.LastClipId();
  b.Transcript(L"T1").Clip(0, 2 * S).Linked(5).With([](Clip& c) {
    c.MutableExtras().transcript.words = {W(0, S, L"one"), W(S, 2 * S, L"two")};
  });
  const uint64_t first = b.LastClipId();
  b.Transcript(L"T2").Clip(0, 2 * S).With([](Clip& c) { c.MutableExtras().transcript.words = {W(0, S, L"x")}; });
  const uint64_t second = b.LastClipId();
  Sequence s = b.Build();

  const uint64_t one[] = {first};
  const uint64_t both[] = {first, second, audioId};
  EXPECT_FALSE(TranscriptsOverlapInTime(s, one));
  EXPECT_TRUE(TranscriptsOverlapInTime(s, both));
  EXPECT_FALSE(TranscriptsOverlapInTime(s, {}));

  EXPECT_TRUE(IsTranscriptLinkedToAudio(*s.FindClip(first), *s.FindClip(audioId)));
  EXPECT_FALSE(IsTranscriptLinkedToAudio(*s.FindClip(audioId), *s.FindClip(first)));
  EXPECT_FALSE(IsTranscriptLinkedToAudio(*s.FindClip(second), *s.FindClip(audioId)));

  EXPECT_FALSE(ShouldSkipBatchRetranscribe(s, audioId));
  s.FindClip(first)->MutableExtras().transcript.userEdited = true;
  EXPECT_TRUE(ShouldSkipBatchRetranscribe(s, audioId));
  EXPECT_FALSE(ShouldSkipBatchRetranscribe(s, first));  // a transcript clip, not audio
  EXPECT_FALSE(ShouldSkipBatchRetranscribe(s, 424242));
}

TEST(TranscriptClips, SplitPartitionsInEitherOrder) {
  Clip whole;
  whole.kind = ClipKind::Transcript;
  whole.MutableExtras().transcript.words = {W(9 * S + S / 10 * 9, 11 * S, L"a"), W(10 * S, 11 * S, L"b")};
  whole.MutableExtras().transcript.breakTicks = {5 * S, 10 * S, 12 * S};
  Clip left = whole;
  left.sourceIn = 0;
  Clip right = whole;
  right.sourceIn = 10 * S;
  Clip left2 = left;
  Clip right2 = right;
  PartitionTranscriptAcrossSplit(left, right);
  PartitionTranscriptAcrossSplit(right2, left2);
  EXPECT_EQ(left.Extras().transcript.words.size(), 1u);
  EXPECT_EQ(right.Extras().transcript.breakTicks, (std::vector<int64_t>{12 * S}));
  EXPECT_EQ(left2.Extras().transcript, left.Extras().transcript);
  EXPECT_EQ(right2.Extras().transcript, right.Extras().transcript);
}

// A clip's transcript edited in place after it was cut comes back cut anew: the cache's
// share of the record makes the edit copy it.
TEST(TranscriptClips, SegmentationCacheSeesEditsOfTheClip) {
  Clip clip;
  clip.kind = ClipKind::Transcript;
  clip.MutableExtras().transcript.words = {W(0, S, L"before")};
  SegmentationCache cache;
  const TranscriptRules rules;
  EXPECT_EQ(cache.Get(clip.ExtrasShare(), clip.Extras().transcript, rules)->words[0].text, L"before");
  EXPECT_EQ(cache.Get(clip.ExtrasShare(), clip.Extras().transcript, rules)->words[0].text, L"before");
  EXPECT_EQ(cache.Misses(), 1u);
  clip.MutableExtras().transcript.words[0].text = L"after";
  EXPECT_EQ(cache.Get(clip.ExtrasShare(), clip.Extras().transcript, rules)->words[0].text, L"after");
}

}  // namespace
}  // namespace mt::project
