#include "project/planners/AnimateFromAudio.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

#include "framework/audio/Bands.h"
#include "project/planners/detail/SettingTicks.h"

namespace mt::project {
namespace {

struct StatusRow {
  const wchar_t* text;
  const char* token;
};
constexpr StatusRow kRows[] = {
    {L"", "ok"},
    {L"Select the clip to animate first.", "no_target"},
    {L"This clip does not carry that parameter.", "no_parameter"},
    {L"Choose a sound to drive from: this clip has no linked audio.", "no_source"},
    {L"The chosen sound never plays under this clip.", "no_overlap"},
    {L"The sound has no beat analysis. Turn on Show Beats for the audio clip first, then come back.", "no_beats"},
    {L"Analyzing the sound...", "analyzing"},
    {L"The sound has not been analyzed. Play it once, or run Analyze Audio Features on its media.", "no_analysis"},
    {L"That is more than 4000 keys. Use a shorter span or fewer keys per second.", "too_many_keys"},
    {L"The clip is on a locked track. Unlock it first.", "locked"},
    {L"The pulse decay and keys per second must be finite positive numbers. Correct them, then try again.",
     "invalid_settings"},
};

const StatusRow& RowOf(AnimateStatus status) {
  const auto index = static_cast<uint32_t>(status);
  return index < std::size(kRows) ? kRows[index] : kRows[0];
}

bool Overlaps(const Clip& a, const Clip& b) {
  return a.timelineStart < ClipTimelineEnd(b) && b.timelineStart < ClipTimelineEnd(a);
}

zk::Keyframe Key(int64_t tick, double value, zk::Interpolation interpolation) {
  zk::Keyframe key;
  key.time = tick;
  key.value = value;
  key.interpolation = interpolation;
  return key;
}

// The loudness measure 0 .. 1 at timeline time `time`: the first source that plays there
// and has a feature track, its rows around the time averaged, each row 0 at 48 dB or
// more below the track's own 95th-percentile level and 1 at or above it.
double LoudnessAt(int64_t time, const std::vector<const Clip*>& sources,
                  const std::vector<std::shared_ptr<const zk::audio::FeatureTrack>>& tracks, double smoothing) {
  for (size_t i = 0; i < sources.size(); ++i) {
    const Clip& source = *sources[i];
    if (time < source.timelineStart || time >= ClipTimelineEnd(source) || tracks[i] == nullptr) continue;
    const zk::audio::FeatureTrack& track = *tracks[i];
    const double rowSeconds = track.SecondsPerRow();
    if (!track.Valid() || track.channels == 0 || track.Rows() == 0 || !(rowSeconds > 0.0)) return 0.0;
    const double second = static_cast<double>(source.SourceTicksAt(time)) / static_cast<double>(zk::kTicksPerSecond);
    const double reference =
        zk::audio::DecibelsFromBandLevel(std::clamp(track.typicalChannelLevel, 0.0f, 1.0f), -90.0f, 0.0f);
    const double centre = track.RowAt(second);
    const double half = smoothing > 0.0 ? smoothing / rowSeconds * 0.5 : 0.0;
    const double rows = static_cast<double>(track.Rows());
    // Rows outside the track are skipped; clamping first keeps a huge window cheap.
    const double first = std::max(std::floor(centre - half), 0.0);
    const double last = std::min(std::floor(centre + half), rows - 1.0);
    double sum = 0.0;
    int64_t count = 0;
    for (double r = first; r <= last; r += 1.0) {
      const auto row = static_cast<size_t>(r);
      double level = 0.0;
      for (uint32_t c = 0; c < track.channels; ++c) level += track.channelLevels[row * track.channels + c] / 255.0;
      level = std::clamp(level / track.channels, 0.0, 1.0);
      const double db = -90.0 + 90.0 * level;
      sum += std::clamp((db - (reference - 48.0)) / 48.0, 0.0, 1.0);
      ++count;
    }
    return count > 0 ? sum / static_cast<double>(count) : 0.0;
  }
  return 0.0;
}

void PlanBeats(const Project& project, const Clip& target, const std::vector<const Clip*>& sources,
               const AnimateFromAudioSettings& settings, AnimateFromAudioPlan& plan) {
  std::set<int64_t> beats;
  bool analysed = false;
  for (const Clip* source : sources) {
    const MediaItem* media = project.FindMedia(source->sourceId);
    if (media == nullptr || !media->beats.present || media->beats.streamIndex != source->streamIndex) continue;
    analysed = true;
    for (int64_t b : media->beats.ticks) {
      if (b < source->sourceIn || b >= source->sourceOut) continue;
      const int64_t t = source->TimelineBoundaryAtSource(b);
      if (t < source->timelineStart || t >= ClipTimelineEnd(*source)) continue;
      const int64_t relative = t - target.timelineStart;
      if (relative >= 0 && relative < target.timelineDuration) beats.insert(relative);
    }
  }
  if (!analysed || beats.empty()) {
    plan.status = AnimateStatus::NoBeats;
    return;
  }
  const auto n = static_cast<int64_t>(beats.size());
  plan.beatCount = n;
  plan.keyCount = 2 * n + 1;
  if (2 * n >= static_cast<int64_t>(commands::kMaxKeysPerBatch)) {
    plan.status = AnimateStatus::TooManyKeys;
    return;
  }
  int64_t decay = 0;
  if (!detail::SettingSecondsToTicks(settings.pulseDecay, &decay)) {
    plan.status = AnimateStatus::InvalidSettings;
    return;
  }
  const int64_t duration = target.timelineDuration;
  if (*beats.begin() > 0) plan.keys.push_back(Key(0, settings.rangeMin, zk::Interpolation::Hold));
  for (auto it = beats.begin(); it != beats.end(); ++it) {
    const int64_t t = *it;
    plan.keys.push_back(Key(t, settings.rangeMax, zk::Interpolation::Linear));
    const auto next = std::next(it);
    const int64_t fallBack = zk::SaturatingAdd(t, decay);
    if (decay >= 1 && (next == beats.end() || *next > fallBack)) {
      plan.keys.push_back(Key(std::min(fallBack, duration), settings.rangeMin, zk::Interpolation::Hold));
    }
  }
}

void PlanLoudness(const Clip& target, const std::vector<const Clip*>& sources, const AnimateFromAudioSettings& settings,
                  const AudioEnvelopeSource& envelopes, AnimateFromAudioPlan& plan) {
  std::vector<std::shared_ptr<const zk::audio::FeatureTrack>> tracks;
  for (const Clip* source : sources) {
    tracks.push_back(envelopes.For(source->sourceId, source->streamIndex));
    if (tracks.back() != nullptr) continue;
    if (envelopes.IsAnalyzing(source->sourceId, source->streamIndex)) {
      plan.status = AnimateStatus::Analyzing;
      plan.analysisSeconds = envelopes.ProgressSeconds(source->sourceId, source->streamIndex);
    } else {
      plan.status = AnimateStatus::NoAnalysis;
    }
    return;
  }
  int64_t step = 0;
  if (!(settings.keysPerSecond > 0.0) || !zk::CheckedSecondsToTicks(1.0 / settings.keysPerSecond, &step)) {
    plan.status = std::isnan(settings.keysPerSecond) || settings.keysPerSecond == 0.0 ? AnimateStatus::InvalidSettings
                                                                                      : AnimateStatus::TooManyKeys;
    return;
  }
  if (step < 1) {
    plan.status = AnimateStatus::TooManyKeys;
    return;
  }
  const int64_t duration = target.timelineDuration;
  plan.keyCount = duration / step + (duration % step != 0 ? 1 : 0) + 1;
  if (plan.keyCount > static_cast<int64_t>(commands::kMaxKeysPerBatch)) {
    plan.status = AnimateStatus::TooManyKeys;
    return;
  }
  for (int64_t t = 0; t <= duration; t += step) {
    const double m = LoudnessAt(target.timelineStart + t, sources, tracks, settings.smoothing);
    plan.keys.push_back(
        Key(t, settings.rangeMin + (settings.rangeMax - settings.rangeMin) * m, zk::Interpolation::Linear));
  }
}

}  // namespace

std::wstring_view AnimateStatusText(AnimateStatus status) noexcept {
  return RowOf(status).text;
}

const char* AnimateStatusToken(AnimateStatus status) noexcept {
  return RowOf(status).token;
}

bool AnimateFromAudioSettings::Valid() const noexcept {
  return std::isfinite(rangeMin) && std::isfinite(rangeMax) && pulseDecay >= 0.0 && pulseDecay <= 5.0 &&
         keysPerSecond >= 1.0 && keysPerSecond <= 60.0 && smoothing >= 0.0 && smoothing <= 5.0;
}

std::vector<uint64_t> LinkedAudioSources(const Sequence& sequence, uint64_t clipId) {
  const Clip* clip = sequence.FindClip(clipId);
  if (clip == nullptr) return {};
  if (clip->kind == ClipKind::Audio) return {clipId};
  std::vector<uint64_t> sources;
  for (uint64_t id : sequence.LinkedClips(clipId)) {
    const Clip* linked = sequence.FindClip(id);
    if (linked != nullptr && linked->kind == ClipKind::Audio) sources.push_back(id);
  }
  return sources;
}

std::vector<uint64_t> TrackAudioSources(const Sequence& sequence, uint64_t clipId, uint64_t trackId) {
  const Clip* clip = sequence.FindClip(clipId);
  const Track* track = sequence.FindTrack(trackId);
  if (clip == nullptr || track == nullptr) return {};
  std::vector<uint64_t> sources;
  for (const Track::ClipPtr& c : track->Clips()) {
    if (c->kind == ClipKind::Audio && Overlaps(*c, *clip)) sources.push_back(c->id);
  }
  return sources;
}

AnimateFromAudioPlan PlanAnimateFromAudio(const Sequence& sequence, const Project& project, uint64_t clipId,
                                          const commands::ParameterKeyTarget& target,
                                          const std::vector<uint64_t>& sourceClipIds,
                                          const AnimateFromAudioSettings& settings,
                                          const AudioEnvelopeSource& envelopes) {
  AnimateFromAudioPlan plan;
  const Track* track = sequence.FindTrackOfClip(clipId);
  const Clip* clip = track != nullptr ? track->FindClip(clipId) : nullptr;
  if (clip == nullptr) {
    plan.status = AnimateStatus::NoTarget;
    return plan;
  }
  if (track->Read().locked) {
    plan.status = AnimateStatus::Locked;
    return plan;
  }
  const zk::Curve* curve = nullptr;
  if (target.effectId == 0) {
    curve = CurveFor(*clip, target.parameter);
  } else if (const Effect* effect = clip->FindEffect(target.effectId)) {
    curve = ResolveEffectCurve(*effect, target.effectParameter);
  }
  if (curve == nullptr) {
    plan.status = AnimateStatus::NoParameter;
    return plan;
  }
  plan.replacesKeyframes = !curve->keys.empty();
  if (sourceClipIds.empty()) {
    plan.status = AnimateStatus::NoSource;
    return plan;
  }
  std::vector<const Clip*> sources;
  bool sawValid = false;
  for (uint64_t id : sourceClipIds) {
    const Clip* source = sequence.FindClip(id);
    if (source == nullptr || source->kind != ClipKind::Audio || source->sourceId == 0) continue;
    sawValid = true;
    if (Overlaps(*source, *clip)) sources.push_back(source);
  }
  if (sources.empty()) {
    plan.status = sawValid ? AnimateStatus::NoOverlap : AnimateStatus::NoSource;
    return plan;
  }
  if (settings.drive == AnimateDrive::Beats) {
    PlanBeats(project, *clip, sources, settings, plan);
  } else {
    PlanLoudness(*clip, sources, settings, envelopes, plan);
  }
  if (plan.status != AnimateStatus::Ok) plan.keys.clear();
  return plan;
}

}  // namespace mt::project
