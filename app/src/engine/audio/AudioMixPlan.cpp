#include "engine/audio/AudioMixPlan.h"

#include <algorithm>

#include "project/Project.h"
#include "project/Sequence.h"

namespace mt::engine {

namespace {

using mt::project::Track;
using mt::project::TransitionType;

bool AnySoloed(const std::vector<Track>& audioTracks) {
  return std::any_of(audioTracks.begin(), audioTracks.end(), [](const Track& track) { return track.Read().soloed; });
}

bool Sounds(const Track& track, bool solo) {
  const auto& data = track.Read();
  return data.enabled && !data.muted && (!solo || data.soloed);
}

}  // namespace

std::filesystem::path AudioPlanMediaPath(const mt::project::MediaItem& media) {
  if (media.optimizedState == mt::project::OptimizedMediaState::Ready && !media.optimizedPath.empty()) {
    return media.optimizedPath;
  }
  return media.path;
}

AudioSequencePlan BuildAudioPlan(const mt::project::Project& project, const mt::project::Sequence& sequence,
                                 bool ignoreOptimized) {
  AudioSequencePlan plan;
  const mt::project::SequenceSettings settings = sequence.Settings();
  plan.sampleRate = settings.sampleRate;
  plan.channelCount = settings.channelCount;
  plan.duration = sequence.Duration();
  const std::vector<Track>& audioTracks = sequence.Content().audioTracks;
  const bool solo = AnySoloed(audioTracks);
  for (const Track& track : audioTracks) {
    if (!Sounds(track, solo)) continue;
    for (const Track::ClipPtr& clip : track.Clips()) {
      if (!clip || !clip->enabled || clip->kind != mt::project::ClipKind::Audio) continue;
      const mt::project::MediaItem* media = project.FindMedia(clip->sourceId);
      if (media == nullptr || media->offline || media->audioStreams <= 0) continue;
      AudioClipPlan entry;
      entry.media = *media;
      if (ignoreOptimized) {
        entry.media.optimizedPath.clear();
        entry.media.optimizedState = mt::project::OptimizedMediaState::NotRequested;
      }
      entry.clip = *clip;
      plan.clips.push_back(std::move(entry));
    }
    for (const mt::project::Transition& transition : track.Transitions()) {
      if (transition.type == TransitionType::constantPower || transition.type == TransitionType::constantGain) {
        plan.transitions.push_back(transition);
      }
    }
  }
  return plan;
}

}  // namespace mt::engine
