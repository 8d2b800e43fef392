#include "project/TranscriptSrt.h"

#include <algorithm>

#include "project/Sequence.h"
#include "project/TranscriptReadingRules.h"
#include "project/captions/CaptionLines.h"
#include "project/captions/TranscriptSegmentation.h"
#include "project/exporting/CaptionSidecar.h"

namespace mt::project {
namespace {

bool Fail(std::string* error, const char* message) {
  if (error != nullptr) *error = message;
  return false;
}

bool Canceled(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load();
}

}  // namespace

bool WriteTranscriptSrt(const Clip& clip, const std::filesystem::path& path, std::string* error, zk::Rational frameRate,
                        const TranscriptRules* rules, const std::atomic<bool>* cancel, std::atomic<uint64_t>* done,
                        std::atomic<uint64_t>* total) {
  if (clip.kind != ClipKind::Transcript) return Fail(error, "The clip is not a transcript.");
  const Transcript& transcript = clip.Extras().transcript;
  const TranscriptRules inForce = rules != nullptr ? *rules : RulesForWords(transcript.words);
  const std::vector<TranscriptWord> words = ExpandPhraseWords(transcript.words);
  const std::vector<TranscriptCueView> cues = SegmentExpandedWords(words, transcript.breakTicks, inForce);
  if (total != nullptr) total->store(cues.size());
  if (done != nullptr) done->store(0);

  const int64_t clipEnd = ClipTimelineEnd(clip);
  CaptionTrack track;
  for (const TranscriptCueView& cue : cues) {
    if (Canceled(cancel)) return Fail(error, "Transcript export canceled.");
    auto [start, end] = clip.TimelineSpanForSource(cue.start, cue.end);
    start = std::max(start, clip.timelineStart);
    end = std::min(end, clipEnd);
    std::wstring text = CaptionLineText(CueText(words, cue), inForce);
    if (start < end && !text.empty()) track.push_back({start, end, std::move(text)});
    if (done != nullptr) done->fetch_add(1);
  }
  if (Canceled(cancel)) return Fail(error, "Transcript export canceled.");
  std::stable_sort(track.begin(), track.end(), [](const CaptionCue& a, const CaptionCue& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  return WriteCaptionSidecarAs(path, track, 0, std::max<int64_t>(clipEnd, 1), CaptionSidecarFormat::SubRip, frameRate,
                               error);
}

bool WriteTranscriptSrt(const Sequence& sequence, const Clip& clip, const std::filesystem::path& path,
                        std::string* error) {
  const TranscriptRules rules = ResolveTranscriptRules(sequence, clip.Extras().transcript);
  return WriteTranscriptSrt(clip, path, error, sequence.FrameRate(), &rules, nullptr, nullptr, nullptr);
}

}  // namespace mt::project
