#include "engine/frames/CaptionPicture.h"

#include <algorithm>
#include <vector>

#include "framework/core/Time.h"
#include "project/TitleUnitFrames.h"
#include "project/TranscriptReadingRules.h"
#include "project/captions/TranscriptCueEdits.h"

namespace mt::engine {

namespace {

constexpr uint64_t kCacheBytes = 0x1000000;  // 16 MiB
constexpr size_t kCacheEntries = 4;
constexpr uint64_t kEntryOverhead = 208;

struct PreparedCaptionDocument {
  project::Transcript transcript;
  project::TranscriptRules rules;
  project::TranscriptSegmentation segmentation;
  uint64_t bytes = 0;
  uint64_t lastUse = 0;
};

struct PreparedCaptionSegmentation {
  std::vector<PreparedCaptionDocument> entries;
  uint64_t totalBytes = 0;
  uint64_t counter = 0;
  uint64_t made = 0;
};

thread_local PreparedCaptionSegmentation t_prepared;

uint64_t TextBytes(const std::wstring& text) {
  return text.capacity() * sizeof(wchar_t);
}

// Grows with the transcript's words and the segmentation's cues.
uint64_t Estimate(const project::Transcript& transcript, const project::TranscriptSegmentation& segmentation) {
  uint64_t bytes = kEntryOverhead;
  bytes += transcript.words.capacity() * sizeof(transcript.words[0]);
  for (const auto& word : transcript.words) bytes += TextBytes(word.text);
  bytes += segmentation.cues.capacity() * sizeof(segmentation.cues[0]);
  return bytes;
}

project::TranscriptSegmentation Segmentation(const project::Transcript& transcript,
                                             const project::TranscriptRules& rules) {
  PreparedCaptionSegmentation& cache = t_prepared;
  for (PreparedCaptionDocument& entry : cache.entries) {
    if (entry.rules == rules && entry.transcript == transcript) {
      entry.lastUse = ++cache.counter;
      return entry.segmentation;
    }
  }
  ++cache.made;
  project::TranscriptSegmentation segmentation = project::SegmentTranscriptDocument(transcript, rules);
  const uint64_t bytes = Estimate(transcript, segmentation);
  if (bytes > kCacheBytes) return segmentation;  // used once, not kept
  while (!cache.entries.empty() && (cache.entries.size() >= kCacheEntries || cache.totalBytes + bytes > kCacheBytes)) {
    auto victim = std::min_element(cache.entries.begin(), cache.entries.end(),
                                   [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
    cache.totalBytes -= victim->bytes;
    cache.entries.erase(victim);
  }
  cache.entries.push_back({transcript, rules, segmentation, bytes, ++cache.counter});
  cache.totalBytes += bytes;
  return segmentation;
}

}  // namespace

uint64_t CaptionSegmentationsMadeOnThisThread() {
  return t_prepared.made;
}

std::optional<CaptionPicture> BuildCaptionPicture(const project::Sequence& sequence, const project::Clip& clip,
                                                  const project::CaptionStyle& style, int64_t time, int32_t width,
                                                  int32_t height, const project::TranscriptSegmentation* segmentation,
                                                  const project::TranscriptRules* rules, bool useCueStyles) {
  if (width <= 0 || height <= 0 || clip.kind != project::ClipKind::Transcript) return std::nullopt;
  const project::Transcript& transcript = clip.Extras().transcript;
  const project::TranscriptRules resolved = rules ? *rules : project::ResolveTranscriptRules(sequence, transcript);
  project::TranscriptSegmentation made;
  if (!segmentation) {
    made = Segmentation(transcript, resolved);
    segmentation = &made;
  }
  const project::CaptionClipCue cue = project::CaptionCueInClip(clip, *segmentation, time);
  if (!cue.found) return std::nullopt;
  const project::TranscriptCueStyleOverride* override =
      useCueStyles ? project::TranscriptCueStyleAt(transcript, cue.sourceStart) : nullptr;
  const project::CaptionStyle cueStyle = project::CaptionStyleForCue(style, override);
  const project::CaptionWordSchedule schedule = project::CaptionWordsInClip(clip, *segmentation, time);
  const project::VisibleCaptionText visible =
      project::VisibleCaptionTextFor(cue, resolved, schedule, time - schedule.timelineStart, cueStyle);
  if (visible.text.empty()) return std::nullopt;
  CaptionPicture picture;
  picture.title = project::CaptionTitleFor(cueStyle, visible.text, width, height);
  picture.cueStart = cue.timelineStart;
  picture.cueDuration = cue.timelineEnd - cue.timelineStart;
  picture.opacityPercent = cueStyle.opacity;
  if (schedule.timed && !schedule.units.empty() &&
      (cueStyle.highlight.enabled || cueStyle.window != project::CaptionWindow::Line)) {
    project::CaptionSpokenState spoken;
    spoken.schedule = project::CaptionWordsForVisible(schedule, visible.words);
    spoken.highlight = cueStyle.highlight;
    spoken.fill = cueStyle.look.fill;
    spoken.unitMotion = project::TitleAnimationHasUnitMotion(cueStyle.look.animation);
    spoken.animationPreset = cueStyle.look.animation.preset;
    spoken.motion = cueStyle.look.animation.motion;
    const zk::Rational rate = sequence.FrameRate();
    spoken.frameDuration =
        rate.num == 0 || rate.den == 0 ? 0 : zk::detail::MulDivRound(1, rate.den * 254016000000, rate.num);
    if (!spoken.schedule.units.empty() || spoken.unitMotion) picture.spokenState = std::move(spoken);
  }
  return picture;
}

ProgramVideoLayerPlan BuildCaptionLayer(const project::CaptionStyle& style, std::wstring text, int64_t start,
                                        int64_t duration, int32_t width, int32_t height) {
  ProgramVideoLayerPlan layer;
  layer.title = true;
  layer.role = ProgramLayerRole::Generated;
  layer.clip.id = static_cast<uint64_t>(-9);
  layer.clip.kind = project::ClipKind::Title;
  layer.clip.name = L"Captions";
  layer.clip.timelineStart = start;
  layer.clip.timelineDuration = duration;
  layer.clip.motion.CenterIn(width, height);
  layer.clip.opacity = zk::ConstantCurve(style.opacity);
  layer.clip.MutableExtras().title = project::CaptionTitleFor(style, std::move(text), width, height);
  return layer;
}

}  // namespace mt::engine
