#include "project/planners/DuckUnder.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "framework/audio/SilenceFinding.h"
#include "project/commands/clip/ParameterKeys.h"
#include "project/planners/detail/SettingTicks.h"

namespace mt::project {
namespace {

struct StatusRow {
  const wchar_t* text;
  const char* token;
};
constexpr StatusRow kRows[] = {
    {L"", "ok"},
    {L"Select the music clip first.", "no_music"},
    {L"Choose a voice track other than the music's own.", "no_voice_track"},
    {L"The voice track has no audio under the music.", "no_voice_clips"},
    {L"Analyzing the voice track...", "analyzing"},
    {L"The voice track has not been analyzed. Play it once, or run Analyze Audio Features on its media.",
     "no_analysis"},
    {L"No speech was found under the music. Try Level, or choose another track.", "no_speech"},
    {L"The music is on a locked track. Unlock it first.", "locked"},
    {L"That is more than 4000 volume keyframes on one clip. Use a longer Hold, or duck a shorter stretch of music.",
     "too_many_keys"},
    {L"The attack, hold and release must be finite times of zero seconds or more. Correct them, then try again.",
     "invalid_settings"},
};

const StatusRow& RowOf(DuckStatus status) {
  const auto index = static_cast<uint32_t>(status);
  return index < std::size(kRows) ? kRows[index] : kRows[0];
}

zk::Keyframe LinearKey(int64_t tick, double value) {
  zk::Keyframe key;
  key.time = tick;
  key.value = value;
  key.interpolation = zk::Interpolation::Linear;
  return key;
}

int64_t RoundTicks(double seconds) {
  int64_t ticks = 0;
  return zk::CheckedSecondsToTicks(seconds, &ticks) ? ticks : 0;
}

// Sorted by start; empty spans dropped; a span starting no later than the previous end
// plus the hold joins it.
std::vector<DuckSpan> MergeSpans(std::vector<DuckSpan> spans, int64_t hold) {
  std::sort(spans.begin(), spans.end(), [](const DuckSpan& a, const DuckSpan& b) { return a.start < b.start; });
  std::vector<DuckSpan> merged;
  for (const DuckSpan& s : spans) {
    if (s.end <= s.start) continue;
    if (!merged.empty() && s.start <= zk::SaturatingAdd(merged.back().end, hold)) {
      merged.back().end = std::max(merged.back().end, s.end);
    } else {
      merged.push_back(s);
    }
  }
  return merged;
}

// The voice of one clip as timeline spans; false with the plan's status set when its
// analysis is missing.
bool SpeechInSource(const Clip& voice, const DuckSettings& settings, const AudioEnvelopeSource& envelopes,
                    DuckPlan& plan, std::vector<DuckSpan>& spans) {
  const auto features = envelopes.For(voice.sourceId, voice.streamIndex);
  const auto vad = envelopes.ForVad(voice.sourceId, voice.streamIndex);
  const bool analyzing = envelopes.IsAnalyzing(voice.sourceId, voice.streamIndex) ||
                         envelopes.IsAnalyzingVad(voice.sourceId, voice.streamIndex);
  const bool speech = settings.detect == DuckDetect::Speech;
  if (features == nullptr || (speech && vad == nullptr && analyzing)) {
    if (analyzing) {
      plan.status = DuckStatus::Analyzing;
      plan.analysisSeconds = envelopes.ProgressSeconds(voice.sourceId, voice.streamIndex);
    } else {
      plan.status = DuckStatus::NoAnalysis;
    }
    return false;
  }
  std::vector<zk::audio::SilenceRange> silent;
  if (speech && vad != nullptr) {
    silent = zk::audio::FindSilenceFromVad(*vad, {0.5f, 0.35f, 0.05, 0.0, 0.0, 0.0});
  } else {
    silent = zk::audio::FindSilence(*features, {settings.levelThresholdDb, 3.0f, 0.05, 0.0, 0.0, 0.0});
    if (speech) plan.levelFallback = true;
  }
  std::sort(silent.begin(), silent.end(),
            [](const zk::audio::SilenceRange& a, const zk::audio::SilenceRange& b) { return a.start < b.start; });
  const double tick = static_cast<double>(zk::kTicksPerSecond);
  const double sourceOut = static_cast<double>(voice.sourceOut) / tick;
  double cursor = static_cast<double>(voice.sourceIn) / tick;
  std::vector<std::pair<double, double>> stretches;
  for (const zk::audio::SilenceRange& r : silent) {
    if (r.end <= cursor) continue;
    if (r.start >= sourceOut) break;
    if (r.start > cursor) stretches.emplace_back(cursor, r.start);
    cursor = std::max(cursor, r.end);
  }
  if (cursor < sourceOut) stretches.emplace_back(cursor, sourceOut);
  for (const auto& [a, b] : stretches) {
    auto [start, end] = voice.TimelineSpanForSource(RoundTicks(a), RoundTicks(b));
    start = std::max(start, voice.timelineStart);
    end = std::min(end, ClipTimelineEnd(voice));
    if (start < end) spans.push_back({start, end});
  }
  return true;
}

// The keys of one music clip; see the picture in the header.
DuckClipPlan PlanClip(const Clip& music, const std::vector<DuckSpan>& spans, const DuckSettings& settings,
                      int64_t attack, int64_t hold, int64_t release) {
  DuckClipPlan plan;
  plan.clipId = music.id;
  const zk::Curve* volume = CurveFor(music, ParamId::Volume);
  if (!volume->keys.empty()) {
    plan.baseDb = volume->Evaluate(0);
    plan.replacesKeyframes = true;
  } else {
    plan.baseDb = volume->constant;
  }
  const double base = plan.baseDb;
  const double ducked = base + settings.amountDb;
  const int64_t duration = music.timelineDuration;
  int64_t releaseEnd = -1;
  std::vector<zk::Keyframe>& keys = plan.keys;
  for (const DuckSpan& span : spans) {
    if (span.end <= music.timelineStart || span.start >= ClipTimelineEnd(music)) continue;
    ++plan.spanCount;
    const int64_t u = span.start - music.timelineStart;
    const int64_t a = zk::SaturatingSub(u, attack);
    if (a <= 0) {
      keys.push_back(LinearKey(0, ducked));
    } else if (a <= releaseEnd) {
      // This dip begins before the last release ends: the music stays down.
      std::erase_if(keys, [releaseEnd](const zk::Keyframe& k) { return k.time == releaseEnd; });
    } else {
      keys.push_back(LinearKey(a, base));
      keys.push_back(LinearKey(u, ducked));
    }
    const int64_t e = zk::SaturatingAdd(span.end - music.timelineStart, hold);
    if (e >= duration) {
      keys.push_back(LinearKey(duration, ducked));
      releaseEnd = -1;
    } else {
      keys.push_back(LinearKey(e, ducked));
      const int64_t up = zk::SaturatingAdd(e, release);
      if (up < duration) {
        keys.push_back(LinearKey(up, base));
        releaseEnd = up;
      } else {
        releaseEnd = -1;
      }
    }
  }
  if (!keys.empty() && keys.front().time > 0) keys.insert(keys.begin(), LinearKey(0, base));
  return plan;
}

}  // namespace

std::wstring_view DuckStatusText(DuckStatus status) noexcept {
  return RowOf(status).text;
}

const char* DuckStatusToken(DuckStatus status) noexcept {
  return RowOf(status).token;
}

uint64_t DefaultDuckVoiceTrack(const Sequence& sequence, const Project& /*project*/,
                               const std::vector<uint64_t>& musicClipIds, const AudioEnvelopeSource& envelopes) {
  std::set<uint64_t> musicTracks;
  for (uint64_t id : musicClipIds) {
    if (const Track* track = sequence.FindTrackOfClip(id)) musicTracks.insert(track->Id());
  }
  uint64_t firstAudio = 0;
  uint64_t firstOther = 0;
  for (const Track* track : sequence.AllTracks()) {
    if (track->Kind() != TrackKind::Audio) continue;
    if (firstAudio == 0) firstAudio = track->Id();
    if (musicTracks.contains(track->Id())) continue;
    if (firstOther == 0) firstOther = track->Id();
    for (const Track::ClipPtr& clip : track->Clips()) {
      if (clip->kind != ClipKind::Audio || clip->sourceId == 0) continue;
      const auto vad = envelopes.ForVad(clip->sourceId, clip->streamIndex);
      if (vad == nullptr) continue;
      const bool speaks =
          std::any_of(vad->probabilities.begin(), vad->probabilities.end(), [](uint8_t p) { return p / 255.0 >= 0.5; });
      if (speaks) return track->Id();
    }
  }
  return firstOther != 0 ? firstOther : firstAudio;
}

DuckPlan PlanDuckUnder(const Sequence& sequence, const Project& /*project*/, const std::vector<uint64_t>& musicClipIds,
                       const DuckSettings& settings, const AudioEnvelopeSource& envelopes) {
  DuckPlan plan;
  plan.voiceTrackId = settings.voiceTrackId;
  std::vector<const Clip*> music;
  std::set<uint64_t> musicTracks;
  for (uint64_t id : musicClipIds) {
    const Track* track = sequence.FindTrackOfClip(id);
    const Clip* clip = track != nullptr ? track->FindClip(id) : nullptr;
    if (clip == nullptr || clip->kind != ClipKind::Audio) continue;
    if (track->Read().locked) {
      ++plan.lockedClips;
      continue;
    }
    music.push_back(clip);
    musicTracks.insert(track->Id());
  }
  if (music.empty()) {
    plan.status = plan.lockedClips > 0 ? DuckStatus::Locked : DuckStatus::NoMusic;
    return plan;
  }
  const Track* voiceTrack = sequence.FindTrack(settings.voiceTrackId);
  if (voiceTrack == nullptr || voiceTrack->Kind() != TrackKind::Audio || musicTracks.contains(voiceTrack->Id())) {
    plan.status = DuckStatus::NoVoiceTrack;
    return plan;
  }
  int64_t attack = 0, hold = 0, release = 0;
  if (!detail::SettingSecondsToTicks(settings.attack, &attack) ||
      !detail::SettingSecondsToTicks(settings.hold, &hold) ||
      !detail::SettingSecondsToTicks(settings.release, &release)) {
    plan.status = DuckStatus::InvalidSettings;
    return plan;
  }

  int64_t spanStart = music.front()->timelineStart;
  int64_t spanEnd = ClipTimelineEnd(*music.front());
  for (const Clip* clip : music) {
    spanStart = std::min(spanStart, clip->timelineStart);
    spanEnd = std::max(spanEnd, ClipTimelineEnd(*clip));
  }
  std::vector<DuckSpan> spans;
  bool voiceClips = false;
  for (const Track::ClipPtr& clip : voiceTrack->Clips()) {
    if (clip->kind != ClipKind::Audio || clip->sourceId == 0) continue;
    if (ClipTimelineEnd(*clip) <= spanStart || clip->timelineStart >= spanEnd) continue;
    voiceClips = true;
    if (!SpeechInSource(*clip, settings, envelopes, plan, spans)) return plan;
  }
  if (!voiceClips) {
    plan.status = DuckStatus::NoVoiceClips;
    return plan;
  }
  plan.voiceSpans = MergeSpans(std::move(spans), hold);

  for (const Clip* clip : music) {
    DuckClipPlan clipPlan = PlanClip(*clip, plan.voiceSpans, settings, attack, hold, release);
    if (clipPlan.keys.empty()) continue;
    if (clipPlan.keys.size() > commands::kMaxKeysPerBatch) {
      plan.status = DuckStatus::TooManyKeys;
      plan.clips.clear();
      return plan;
    }
    plan.clips.push_back(std::move(clipPlan));
  }
  plan.status = plan.clips.empty() ? DuckStatus::NoSpeech : DuckStatus::Ok;
  return plan;
}

ProjectCommandPtr DuckUnder(uint64_t sequenceId, const std::vector<DuckClipPlan>& clipPlans) {
  std::vector<commands::ParameterKeyBatch> batches;
  for (const DuckClipPlan& plan : clipPlans) {
    if (plan.keys.empty()) continue;
    batches.push_back({plan.clipId, {ParamId::Volume, 0, L""}, plan.keys, plan.baseDb});
  }
  if (batches.empty()) return nullptr;
  return commands::ReplaceParameterKeys(sequenceId, std::move(batches), L"Duck Under");
}

}  // namespace mt::project
