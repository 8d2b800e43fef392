#include "project/AudioEditSidecar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "framework/core/Time.h"
#include "framework/core/Unicode.h"
#include "project/Clip.h"
#include "project/MediaItem.h"
#include "project/Project.h"
#include "project/Sequence.h"
#include "project/Track.h"

namespace mt::project {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
// Two seconds: the handles on both sides of a clip's range.
constexpr int64_t kBothHandlesTicks = 2 * kAudioEditHandleTicks;

constexpr wchar_t kSaveFirst[] = L"Save the project first. Edited audio is stored next to the project file.";
constexpr wchar_t kSelectClip[] = L"Select a clip to edit.";
constexpr wchar_t kNestedMix[] =
    L"A nested sequence clip plays a mix, and this needs a media file. Open the nested sequence and use it on "
    L"the clips inside.";
constexpr wchar_t kNotLinked[] = L"This clip's audio is not linked. Select the audio clip and use Edit.";
constexpr wchar_t kNoAudio[] = L"This clip has no audio.";
constexpr wchar_t kOffline[] = L"Link Media... before editing audio.";
constexpr wchar_t kLocked[] = L"Unlock the audio track before editing this clip.";
constexpr wchar_t kTooLong[] =
    L"This audio is longer than a WAV file can hold. Edit a clip's range instead, or trim the source first.";
constexpr wchar_t kSelectMedia[] = L"Select a media item to edit.";

int64_t Overlap(const Clip& a, const Clip& b) noexcept {
  const int64_t start = std::max(a.timelineStart, b.timelineStart);
  const int64_t end = std::min(zk::SaturatingAdd(a.timelineStart, a.timelineDuration),
                               zk::SaturatingAdd(b.timelineStart, b.timelineDuration));
  return end > start ? end - start : 0;
}

// One audio clip considered for a video clip, with its ranking keys.
struct Choice {
  const Clip* clip = nullptr;
  int64_t overlap = 0;
  bool sameSource = false;
  double sourceDistance = std::numeric_limits<double>::max();
};

Choice Rate(const Clip& video, const Clip& audio) {
  Choice c;
  c.clip = &audio;
  c.overlap = Overlap(video, audio);
  c.sameSource = video.sourceId != 0 && audio.sourceId == video.sourceId;
  if (c.sameSource && c.overlap >= 1) {
    const int64_t at = std::max(video.timelineStart, audio.timelineStart);
    c.sourceDistance =
        std::fabs(static_cast<double>(video.SourceTicksAt(at)) - static_cast<double>(audio.SourceTicksAt(at)));
  }
  return c;
}

// Larger overlap, then (when asked) sharing the source, then the nearer source time,
// then the smaller id.
bool Better(const Choice& a, const Choice& b, bool rankBySource) {
  if (a.overlap != b.overlap) return a.overlap > b.overlap;
  if (rankBySource && a.sameSource != b.sameSource) return a.sameSource;
  if (a.sourceDistance != b.sourceDistance) return a.sourceDistance < b.sourceDistance;
  return a.clip->id < b.clip->id;
}

template <class Accept>
const Clip* BestAudioClip(const Sequence& sequence, const Clip& video, bool rankBySource, Accept accept) {
  Choice best;
  for (const Track* track : sequence.AllTracks()) {
    for (const Track::ClipPtr& candidate : track->Clips()) {
      if (candidate->kind != ClipKind::Audio || !accept(*candidate)) continue;
      const Choice c = Rate(video, *candidate);
      if (!best.clip || Better(c, best, rankBySource)) best = c;
    }
  }
  return best.clip;
}

// The WAV test of the editor on a span of source ticks, with the format's fallbacks.
bool SpanExceedsWav(int64_t span, int32_t sampleRate, int32_t channelCount) noexcept {
  return AudioEditExceedsWavLimit(span, sampleRate > 0 ? sampleRate : 48000, channelCount > 0 ? channelCount : 2);
}

}  // namespace

AudioEditRange ComputeAudioEditRange(int64_t sourceIn, int64_t sourceOut, int64_t mediaDuration,
                                     int64_t handle) noexcept {
  AudioEditRange r;
  if (sourceIn >= sourceOut || mediaDuration <= 0) return r;
  const int64_t a = std::max<int64_t>(std::min(sourceIn, mediaDuration), 0);
  const int64_t h = std::max<int64_t>(handle, 0);
  r.extractStart = std::max<int64_t>(a - h, 0);
  // a < sourceOut, so a + 1 cannot overflow.
  const int64_t b = std::max(std::min(sourceOut, mediaDuration), a + 1);
  r.extractEnd = std::min(zk::SaturatingAdd(b, h), mediaDuration);
  r.clipStart = a - r.extractStart;
  r.clipEnd = b - r.extractStart;
  r.handle = h;
  r.valid = r.extractStart < r.extractEnd && r.clipStart < r.clipEnd;
  return r;
}

bool AudioEditExceedsWavLimit(int64_t durationTicks, int32_t sampleRate, int32_t channelCount) noexcept {
  if (durationTicks <= 0 || sampleRate <= 0 || channelCount <= 0) return false;
  const double bytes = static_cast<double>(durationTicks) / static_cast<double>(zk::kTicksPerSecond) *
                       static_cast<double>(sampleRate) * static_cast<double>(channelCount) * 4.0;
  return bytes > kWavMaxDataBytes;
}

std::wstring SanitizeAudioEditFileStem(std::wstring_view name) {
  if (name.empty()) return L"clip";
  std::wstring stem(name);
  for (wchar_t& c : stem) {
    if (static_cast<uint32_t>(c) < 0x20 || std::wstring_view(L"\"*/:<>?\\|").find(c) != std::wstring_view::npos) {
      c = L'_';
    }
  }
  while (!stem.empty() && (stem.back() == L' ' || stem.back() == L'.')) stem.pop_back();
  if (stem.empty()) return L"clip";
  return stem;
}

std::filesystem::path AudioEditFolder(const std::filesystem::path& projectPath) {
  std::string stem = projectPath.stem().string();
  if (stem.empty()) stem = "Untitled";
  return projectPath.parent_path() / zk::PathFromUtf8(stem + " Edited Audio");
}

std::filesystem::path AudioEditSidecarPath(const std::filesystem::path& projectPath, std::wstring_view name,
                                           uint64_t clipId) {
  char hex[24];
  std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(clipId));
  const std::string file = zk::ToUtf8(SanitizeAudioEditFileStem(name)) + "_" + hex + ".wav";
  return AudioEditFolder(projectPath) / zk::PathFromUtf8(file);
}

bool ClipReferencesExtract(const Clip& clip, const MediaItem& media) noexcept {
  if (!media.extracted || media.id == 0 || media.originMediaId == 0 || media.originMediaId == media.id ||
      media.originClipId != clip.id) {
    return false;
  }
  if (media.originSourceIn >= media.originSourceOut || media.extractStart < 0 ||
      media.extractStart > media.originSourceIn || media.handleTicks < 0 || media.originStreamIndex < 0) {
    return false;
  }
  if (clip.sourceId != media.id || clip.streamIndex != 0) return false;
  if (clip.sourceIn < 0 || clip.sourceIn >= clip.sourceOut) return false;
  return !media.path.empty();
}

bool ClipOwnsExtract(const Clip& clip, const MediaItem& media) noexcept {
  // 0 <= extractStart <= originSourceIn < originSourceOut, so neither difference overflows.
  return ClipReferencesExtract(clip, media) && clip.sourceIn == media.originSourceIn - media.extractStart &&
         clip.sourceOut == media.originSourceOut - media.extractStart;
}

bool AudioExtractSourceMatches(const MediaItem& a, const MediaItem& b) noexcept {
  return a.id != 0 && a.id == b.id && a.path.native() == b.path.native() && a.identityHigh == b.identityHigh &&
         a.identityLow == b.identityLow && a.fileSize == b.fileSize && a.sourceWriteStamp == b.sourceWriteStamp &&
         a.sourceChangeStamp == b.sourceChangeStamp && a.duration == b.duration && a.videoStreams == b.videoStreams &&
         a.audioStreams == b.audioStreams && a.sampleRate == b.sampleRate && a.channelCount == b.channelCount &&
         a.offline == b.offline && a.optimizedPath.native() == b.optimizedPath.native() &&
         a.optimizedState == b.optimizedState;
}

bool AudioExtractTargetMatches(const Project& project, uint64_t sequenceId, const Clip& clip, const MediaItem& media,
                               bool requireUnlocked) {
  const Sequence* sequence = project.FindSequence(sequenceId);
  if (!sequence) return false;
  const Track* track = sequence->FindTrackOfClip(clip.id);
  const Clip* current = track ? track->FindClip(clip.id) : nullptr;
  if (!current || current->kind != ClipKind::Audio) return false;
  if (current->sourceId != clip.sourceId || current->sourceIn != clip.sourceIn ||
      current->sourceOut != clip.sourceOut || current->streamIndex != clip.streamIndex ||
      current->linkGroupId != clip.linkGroupId) {
    return false;
  }
  if (requireUnlocked && track->Read().locked) return false;
  const MediaItem* currentMedia = project.FindMedia(media.id);
  return currentMedia && AudioExtractSourceMatches(*currentMedia, media);
}

const Clip* ResolveEditAudioClip(const Sequence& sequence, const Clip& clip) {
  if (clip.kind == ClipKind::Audio) return &clip;
  if (clip.kind != ClipKind::Vuzer) return nullptr;
  if (clip.linkGroupId != 0) {
    const Clip* linked =
        BestAudioClip(sequence, clip, true, [&](const Clip& audio) { return audio.linkGroupId == clip.linkGroupId; });
    if (linked) return linked;
  }
  if (clip.sourceId == 0) return nullptr;
  return BestAudioClip(sequence, clip, false,
                       [&](const Clip& audio) { return audio.sourceId == clip.sourceId && Overlap(clip, audio) >= 1; });
}

std::wstring AudioEditDisabledReason(const Project& project, const Sequence* sequence, const Clip* clip,
                                     bool projectHasPath) {
  if (!sequence) return projectHasPath ? kSelectClip : kSaveFirst;
  if (!projectHasPath) return kSaveFirst;
  if (!clip) return kSelectClip;
  if (project.ClipReferencesSequence(*clip)) return kNestedMix;
  if (clip->kind == ClipKind::Vuzer) {
    clip = ResolveEditAudioClip(*sequence, *clip);
    if (!clip) return kNotLinked;
    if (project.ClipReferencesSequence(*clip)) return kNestedMix;
  }
  if (clip->kind != ClipKind::Audio) return kNoAudio;

  const MediaItem* media = project.FindMedia(clip->sourceId);
  if (!media) return kNoAudio;
  if (media->offline) return kOffline;
  if (media->audioStreams < 1 && media->sampleRate <= 0) return kNoAudio;
  const Track* track = sequence->FindTrackOfClip(clip->id);
  if (track && track->Read().locked) return kLocked;
  int64_t span = 0;
  if (!zk::CheckedSub(clip->sourceOut, clip->sourceIn, &span)) {
    span = clip->sourceOut > clip->sourceIn ? kMax : 0;
  }
  span = zk::SaturatingAdd(span, kBothHandlesTicks);
  if (span >= 1 && SpanExceedsWav(span, media->sampleRate, media->channelCount)) return kTooLong;
  return {};
}

std::wstring MediaEditDisabledReason(const Project& /*project*/, const MediaItem* media, bool projectHasPath) {
  if (!media) return kSelectMedia;
  if (media->offline) return kOffline;
  if (media->audioStreams < 1 && media->sampleRate <= 0) return kNoAudio;
  // A sound file is edited in place; only audio taken out of a video needs a sidecar.
  if (media->videoStreams >= 1) {
    if (!projectHasPath) return kSaveFirst;
    if (media->duration > 0 && SpanExceedsWav(media->duration, media->sampleRate, media->channelCount)) {
      return kTooLong;
    }
  }
  return {};
}

std::optional<int64_t> WaveformPlayheadToTimeline(int64_t sourceTick, const Clip& clip) {
  if (sourceTick < clip.sourceIn || sourceTick >= clip.sourceOut) return std::nullopt;
  const int64_t local = clip.speed.reverse ? clip.sourceOut - sourceTick - 1 : sourceTick - clip.sourceIn;
  return clip.timelineStart + clip.TimelineOffsetForSource(local);
}

std::optional<int64_t> WaveformPlayheadToTimeline(int64_t sourceTick, int64_t sourceIn, int64_t sourceOut,
                                                  int64_t timelineStart) noexcept {
  if (sourceTick < sourceIn || sourceTick >= sourceOut) return std::nullopt;
  return timelineStart + (sourceTick - sourceIn);
}

std::wstring AudioEditSavedStatus(int64_t durationBefore, int64_t savedDuration) {
  if (durationBefore < savedDuration) return L"Saved. The file is longer than the clip. Trim to reveal the new audio.";
  if (savedDuration < durationBefore) return L"Saved. The file is shorter than the clip. The tail is silent.";
  return {};
}

}  // namespace mt::project
