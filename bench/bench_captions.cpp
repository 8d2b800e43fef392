// Captions of an hour-long transcript: cutting it into cues, and asking for the cue under
// the playhead once per frame, as the frame builder does, with the segmentation cut again
// every frame or kept by transcript identity.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "project/CaptionWordTiming.h"
#include "project/Clip.h"
#include "project/captions/TranscriptSegmentation.h"

namespace {

using namespace mt::project;

constexpr int64_t kSecond = 254016000000;
constexpr int64_t kFrame = kSecond / 25;
constexpr int64_t kHour = 3600 * kSecond;

// About 2.5 words a second for an hour, with a sentence end every twelve words and a pause
// every forty.
Clip HourLongTranscriptClip() {
  const wchar_t* vocabulary[] = {L"the", L"caption", L"editor", L"reads",     L"every",     L"word",
                                 L"of",  L"this",    L"long",   L"recording", L"carefully", L"today"};
  Clip clip;
  clip.id = 1;
  clip.kind = ClipKind::Transcript;
  clip.sourceOut = kHour;
  clip.timelineDuration = kHour;
  std::vector<TranscriptWord>& words = clip.MutableExtras().transcript.words;
  int64_t at = 0;
  for (int k = 0; at < kHour - kSecond; ++k) {
    std::wstring text = vocabulary[k % 12];
    if (k % 12 == 11) text += L".";
    const int64_t length = kSecond / 3;
    words.push_back({at, at + length, text, 0.9f, false});
    at += length + (k % 40 == 39 ? kSecond : kSecond / 15);
  }
  return clip;
}

void BM_SegmentHourLongTranscript(benchmark::State& state) {
  const Clip clip = HourLongTranscriptClip();
  for (auto _ : state) benchmark::DoNotOptimize(SegmentTranscriptDocument(clip.Extras().transcript));
  state.counters["words"] = static_cast<double>(clip.Extras().transcript.words.size());
}
BENCHMARK(BM_SegmentHourLongTranscript)->Unit(benchmark::kMillisecond);

// Per frame: the cue under the playhead, segmenting again every time.
void BM_CueAtFrameSegmentingEachTime(benchmark::State& state) {
  const Clip clip = HourLongTranscriptClip();
  int64_t t = 0;
  for (auto _ : state) {
    const TranscriptSegmentation segmentation = SegmentTranscriptDocument(clip.Extras().transcript);
    benchmark::DoNotOptimize(CaptionCueInClip(clip, segmentation, t));
    t = (t + kFrame) % kHour;
  }
}
BENCHMARK(BM_CueAtFrameSegmentingEachTime)->Unit(benchmark::kMillisecond);

// Per frame: the cue under the playhead from the segmentation kept for the clip's record.
void BM_CueAtFrameCached(benchmark::State& state) {
  const Clip clip = HourLongTranscriptClip();
  SegmentationCache cache;
  const TranscriptRules rules = RulesForWords(clip.Extras().transcript.words);
  int64_t t = 0;
  for (auto _ : state) {
    const auto segmentation = cache.Get(clip.ExtrasShare(), clip.Extras().transcript, rules);
    benchmark::DoNotOptimize(CaptionCueInClip(clip, *segmentation, t));
    t = (t + kFrame) % kHour;
  }
  state.counters["segmentations"] = static_cast<double>(cache.Misses());
}
BENCHMARK(BM_CueAtFrameCached)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
