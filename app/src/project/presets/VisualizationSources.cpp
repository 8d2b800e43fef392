#include "project/presets/VisualizationSources.h"

#include <algorithm>

namespace mt::project {

bool ClipDrawsAudio(const Clip& clip) {
  if (clip.kind == ClipKind::Visualization) return true;
  return std::any_of(clip.effects.begin(), clip.effects.end(), [](const Effect& effect) {
    return effect.enabled && effect.type == EffectType::MusicVisualization;
  });
}

std::vector<std::pair<std::uint64_t, std::int32_t>> VisualizationAudioSources(const Sequence& sequence) {
  std::vector<std::pair<std::uint64_t, std::int32_t>> sources;
  for (const Track& track : sequence.Content().videoTracks) {
    for (const Track::ClipPtr& clip : track.Clips()) {
      if (!clip->enabled || !ClipDrawsAudio(*clip) || clip->sourceId == 0) continue;
      const std::pair<std::uint64_t, std::int32_t> source{clip->sourceId, clip->streamIndex};
      if (std::find(sources.begin(), sources.end(), source) == sources.end()) sources.push_back(source);
    }
  }
  return sources;
}

}  // namespace mt::project
