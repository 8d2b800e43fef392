#include "project/planners/UmSilencePlanner.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/audio/SilenceFinding.h"
#include "project/TranscriptClips.h"
#include "project/commands/timeline/BondedClips.h"
#include "project/exporting/CaptionSidecar.h"
#include "project/planners/TranscriptCandidates.h"

namespace mt::project {
namespace {

using commands::AutoEditRange;
using commands::AutoEditReason;
using commands::AutoEditSettings;
using commands::SilenceDetection;

struct StatusRow {
  const wchar_t* text;
  const char* token;
};
constexpr StatusRow kStatusRows[] = {
    {L"Ready", "ready"},
    {L"Select a clip with audio", "no_selection"},
    {L"The selection has no audio", "no_audio"},
    {L"Audio analysis is required", "no_analysis"},
    {L"Analyzing audio...", "analyzing"},
    {L"Transcribe the audio to remove words", "no_transcript"},
    {L"Nothing matched these settings", "nothing_found"},
    {L"The selected clip is entirely silent", "all_silent"},
    {L"Unlock the selected track", "locked"},
    {L"Choose something to remove", "nothing_to_do"},
    {L"This nested sequence has no audio, so there are no pauses to find. Add sound to that sequence, or select a "
     L"clip that has some.",
     "nested_no_audio"},
    {L"Nothing in the nested sequence is audible. Its audio tracks are empty, muted, disabled, or held. Open that "
     L"sequence, turn a track with sound back on, then try again.",
     "nested_silent"},
};
constexpr StatusRow kOutsideRow = {L"Nothing to do", "nothing_to_do"};

const StatusRow& RowOf(AutoEditStatus status) {
  const auto index = static_cast<uint32_t>(status);
  return index < std::size(kStatusRows) ? kStatusRows[index] : kOutsideRow;
}

int64_t SecondsToTicksOrZero(double seconds) {
  int64_t ticks = 0;
  return zk::CheckedSecondsToTicks(seconds, &ticks) ? ticks : 0;
}

double TicksToSeconds(int64_t ticks) {
  return static_cast<double>(ticks) / static_cast<double>(zk::kTicksPerSecond);
}

using Span = std::pair<int64_t, int64_t>;

// Sorted, empty spans dropped, touching or overlapping spans joined.
std::vector<Span> MergeSpans(std::vector<Span> spans) {
  std::sort(spans.begin(), spans.end());
  std::vector<Span> merged;
  for (const Span& s : spans) {
    if (s.second <= s.first) continue;
    if (!merged.empty() && s.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, s.second);
    } else {
      merged.push_back(s);
    }
  }
  return merged;
}

// Whether the silent ranges hold one that covers [in, out) within the tolerance.
bool EntirelySilent(const std::vector<zk::audio::SilenceRange>& ranges, double in, double out, double tolerance) {
  return std::any_of(ranges.begin(), ranges.end(), [&](const zk::audio::SilenceRange& r) {
    return r.start <= in + tolerance && r.end >= out - tolerance;
  });
}

// What one audio source gives: its candidates, or a status that stops the planning.
struct SourceResult {
  bool stop = false;
  bool entirelySilent = false;
};

SourceResult PlanSource(const Sequence& sequence, const Project& project, const Clip& clip,
                        const AutoEditSettings& settings, const AudioEnvelopeSource& envelopes, AutoEditPlan& plan,
                        std::vector<AutoEditRange>& candidates) {
  SourceResult result;
  const uint64_t source = clip.sourceId;
  const int32_t stream = clip.streamIndex;
  plan.mediaId = source;
  plan.streamIndex = stream;
  if (!envelopes.IsAudible(source)) {
    plan.status = AutoEditStatus::NestedSilent;
    result.stop = true;
    return result;
  }
  const std::shared_ptr<const zk::audio::FeatureTrack> features = envelopes.For(source, stream);
  if (const MediaItem* media = project.FindMedia(source)) {
    plan.mediaSeconds = TicksToSeconds(media->duration);
  } else if (const Sequence* nested = project.FindSequence(source)) {
    plan.mediaSeconds = TicksToSeconds(nested->Duration());
  }
  plan.analysisError = envelopes.AnalysisError(source, stream);
  if (features == nullptr) {
    if (plan.analysisError.empty() && envelopes.IsAnalyzing(source, stream)) {
      plan.status = AutoEditStatus::Analyzing;
      plan.analysisSeconds = envelopes.ProgressSeconds(source, stream);
    } else {
      plan.status = AutoEditStatus::NoAnalysis;
    }
    result.stop = true;
    return result;
  }

  const zk::Rational rate = sequence.FrameRate();
  const double in = TicksToSeconds(clip.sourceIn);
  const double out = TicksToSeconds(clip.sourceOut);
  const auto addSilences = [&](const std::vector<zk::audio::SilenceRange>& ranges) {
    for (const zk::audio::SilenceRange& r : ranges) {
      AddCandidate(candidates, clip, SecondsToTicksOrZero(r.start), SecondsToTicksOrZero(r.end),
                   AutoEditReason::Silence, {}, rate);
    }
  };
  if (settings.removeSilence) {
    std::shared_ptr<const zk::audio::VadTrack> vad;
    if (settings.detection == SilenceDetection::Speech) {
      vad = envelopes.ForVad(source, stream);
      if (vad == nullptr && (envelopes.IsAnalyzingVad(source, stream) || envelopes.IsAnalyzing(source, stream))) {
        plan.status = AutoEditStatus::Analyzing;
        plan.analysisSeconds = envelopes.ProgressSeconds(source, stream);
        result.stop = true;
        return result;
      }
    }
    if (vad != nullptr) {
      const zk::audio::VadSettings whole{0.5f, 0.35f, 0.0, 0.0, 0.0, 0.0};
      const double tolerance = (vad->sampleRate > 0 ? 512.0 / static_cast<double>(vad->sampleRate) : 0.0) + 1e-9;
      result.entirelySilent = EntirelySilent(zk::audio::FindSilenceFromVad(*vad, whole), in, out, tolerance);
      const zk::audio::VadSettings full{0.5f,
                                        0.35f,
                                        settings.silence.minimumSilenceSeconds,
                                        settings.silence.leadInSeconds,
                                        settings.silence.leadOutSeconds,
                                        settings.silence.minimumKeepSeconds};
      addSilences(zk::audio::FindSilenceFromVad(*vad, full));
    } else {
      const zk::audio::SilenceSettings whole{
          settings.silence.belowLoudDb, settings.silence.hysteresisDb, 0.0, 0.0, 0.0, 0.0};
      const double tolerance = features->SecondsPerRow() + 1e-9;
      result.entirelySilent = EntirelySilent(zk::audio::FindSilence(*features, whole), in, out, tolerance);
      addSilences(zk::audio::FindSilence(*features, settings.silence));
    }
  }

  if ((settings.removeFillers || settings.removeRepeats) && clip.linkGroupId != 0) {
    for (uint64_t id : sequence.LinkedClips(clip.id)) {
      const Clip* transcript = sequence.FindClip(id);
      if (transcript == nullptr || !IsTranscriptLinkedToAudio(*transcript, clip)) continue;
      AppendTranscriptCandidates(clip, *transcript, *features, settings, plan, candidates, rate);
      break;
    }
  }
  return result;
}

// The parts of `range` that no kept span covers (spans sorted and merged).
void CutByKept(const AutoEditRange& range, const std::vector<Span>& kept, std::vector<AutoEditRange>& out,
               bool* lostSome) {
  int64_t cursor = range.start;
  for (const Span& k : kept) {
    if (k.second <= cursor) continue;
    if (k.first >= range.end) break;
    *lostSome = true;
    if (k.first > cursor) out.push_back({cursor, k.first, range.reason, range.text});
    cursor = std::max(cursor, k.second);
    if (cursor >= range.end) break;
  }
  if (cursor < range.end) out.push_back({cursor, range.end, range.reason, range.text});
}

}  // namespace

std::wstring_view AutoEditStatusText(AutoEditStatus status) noexcept {
  return RowOf(status).text;
}

const char* AutoEditStatusToken(AutoEditStatus status) noexcept {
  return RowOf(status).token;
}

void AddCandidate(std::vector<AutoEditRange>& list, const Clip& audioClip, int64_t sourceStart, int64_t sourceEnd,
                  AutoEditReason reason, std::wstring text, zk::Rational frameRate) {
  const int64_t a = std::max(sourceStart, audioClip.sourceIn);
  const int64_t b = std::min(sourceEnd, audioClip.sourceOut);
  if (a >= b) return;
  int64_t start = audioClip.TimelineBoundaryAtSource(a);
  int64_t end = audioClip.TimelineBoundaryAtSource(b);
  if (end < start) std::swap(start, end);
  start = reason == AutoEditReason::Silence ? zk::SnapToFrame(start, frameRate) : CaptionFrameCeiling(start, frameRate);
  end = zk::SnapToFrame(end, frameRate);
  start = std::max(start, audioClip.timelineStart);
  end = std::min(end, ClipTimelineEnd(audioClip));
  if (start < end) list.push_back({start, end, reason, std::move(text)});
}

int64_t ResultingSequenceDuration(const Sequence& sequence, const std::set<uint64_t>& rippleTracks,
                                  const std::vector<AutoEditRange>& ranges) {
  int64_t latest = 0;
  for (const Track* track : sequence.AllTracks()) {
    const bool ripple = rippleTracks.contains(track->Id());
    for (const Track::ClipPtr& clip : track->Clips()) {
      const int64_t end = ClipTimelineEnd(*clip);
      if (!ripple) {
        latest = std::max(latest, end);
        continue;
      }
      // Walk the clip's parts between the ranges; each part ends at a range's start or
      // the clip's end, moved left by every range that ends at or before it.
      int64_t cursor = clip->timelineStart;
      int64_t removedBefore = 0;
      for (const AutoEditRange& r : ranges) {
        if (r.end <= r.start) continue;
        if (r.end <= cursor) {
          removedBefore += r.end - r.start;
          continue;
        }
        if (r.start >= end) break;
        if (r.start > cursor) latest = std::max(latest, r.start - removedBefore);
        removedBefore += r.end - r.start;
        cursor = std::max(cursor, r.end);
      }
      if (cursor < end) latest = std::max(latest, end - removedBefore);
    }
  }
  return latest;
}

AutoEditPlan PlanUmSilenceRemoval(const Sequence& sequence, const Project& project,
                                  const std::vector<uint64_t>& clipIds, const AutoEditSettings& settings,
                                  const AudioEnvelopeSource& envelopes) {
  AutoEditPlan plan;
  plan.resultingDuration = sequence.Duration();
  if (clipIds.empty()) return plan;
  const std::vector<uint64_t> expanded = commands::ExpandBondedClips(sequence, clipIds);
  if (expanded.empty()) return plan;
  for (const commands::BeatUnit& unit : commands::BuildBeatUnits(sequence, expanded)) {
    if (unit.locked) {
      plan.lockedClips += unit.clipIds.size();
    } else {
      plan.targetClipIds.insert(plan.targetClipIds.end(), unit.clipIds.begin(), unit.clipIds.end());
    }
  }
  if (plan.targetClipIds.empty()) {
    plan.status = AutoEditStatus::Locked;
    return plan;
  }
  std::sort(plan.targetClipIds.begin(), plan.targetClipIds.end());

  std::set<uint64_t> rippleTracks;
  bool transcriptWords = false;
  bool nestedInvolved = false;
  bool nestedHasAudio = false;
  std::vector<const Clip*> sources;
  for (uint64_t id : plan.targetClipIds) {
    const Track* track = sequence.FindTrackOfClip(id);
    const Clip* clip = track->FindClip(id);
    rippleTracks.insert(track->Id());
    if (clip->kind == ClipKind::Transcript && !clip->Extras().transcript.words.empty()) transcriptWords = true;
    const bool nested = clip->kind == ClipKind::Nested ||
                        (clip->kind == ClipKind::Audio && project.FindMedia(clip->sourceId) == nullptr &&
                         project.FindSequence(clip->sourceId) != nullptr);
    const bool nestedAudio = nested && project.SequenceHasAudioContent(clip->sourceId, 0);
    nestedInvolved = nestedInvolved || nested;
    nestedHasAudio = nestedHasAudio || nestedAudio;
    if (clip->kind == ClipKind::Audio ||
        (clip->kind == ClipKind::Nested && nestedAudio && !clip->Extras().nestedAudioOnTrack)) {
      sources.push_back(clip);
    }
  }
  if (sources.empty()) {
    plan.status = nestedInvolved && !nestedHasAudio ? AutoEditStatus::NestedNoAudio : AutoEditStatus::NoAudio;
    return plan;
  }
  plan.transcriptUnavailable = (settings.removeFillers || settings.removeRepeats) && !transcriptWords;
  if (!settings.removeSilence && !settings.removeFillers && !settings.removeRepeats) {
    plan.status = AutoEditStatus::NothingToDo;
    return plan;
  }

  std::vector<AutoEditRange> candidates;
  std::vector<Span> kept;
  bool allSilent = true;
  for (const Clip* clip : sources) {
    std::vector<AutoEditRange> own;
    const SourceResult result = PlanSource(sequence, project, *clip, settings, envelopes, plan, own);
    if (result.stop) return plan;
    allSilent = allSilent && result.entirelySilent;
    commands::MergeCandidates(own);
    int64_t cursor = clip->timelineStart;
    for (const AutoEditRange& r : own) {
      if (r.start > cursor) kept.push_back({cursor, r.start});
      cursor = std::max(cursor, r.end);
    }
    if (cursor < ClipTimelineEnd(*clip)) kept.push_back({cursor, ClipTimelineEnd(*clip)});
    candidates.insert(candidates.end(), own.begin(), own.end());
  }
  if (settings.removeSilence && allSilent) {
    plan.status = AutoEditStatus::AllSilent;
    return plan;
  }

  commands::MergeCandidates(candidates);
  kept = MergeSpans(std::move(kept));
  std::vector<AutoEditRange> surviving;
  for (const AutoEditRange& c : candidates) {
    bool lost = false;
    CutByKept(c, kept, surviving, &lost);
    plan.overlappingAudioKept = plan.overlappingAudioKept || lost;
  }

  std::vector<Span> keep;
  for (const AutoEditRange& r : settings.keepRanges) keep.push_back({r.start, r.end});
  keep = MergeSpans(std::move(keep));
  for (AutoEditRange& c : surviving) {
    const bool kept_ =
        std::any_of(keep.begin(), keep.end(), [&](const Span& k) { return k.first < c.end && c.start < k.second; });
    if (kept_) continue;
    bool touchesTransition = false;
    for (uint64_t trackId : rippleTracks) {
      for (const Transition& t : sequence.FindTrack(trackId)->Transitions()) {
        if (t.Start() < c.end && c.start < t.Start() + t.duration) touchesTransition = true;
      }
    }
    if (touchesTransition) {
      ++plan.transitions;
      continue;
    }
    plan.totalRemoved += c.end - c.start;
    plan.ranges.push_back(std::move(c));
  }
  if (plan.ranges.empty()) {
    plan.status = plan.transcriptUnavailable ? AutoEditStatus::NoTranscript : AutoEditStatus::NothingFound;
    return plan;
  }
  plan.resultingDuration = ResultingSequenceDuration(sequence, rippleTracks, plan.ranges);
  plan.status = AutoEditStatus::Ready;
  return plan;
}

}  // namespace mt::project
