#include "project/commands/timeline/MediaPlacements.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "framework/core/Time.h"
#include "project/MediaStreamLabel.h"
#include "project/effects/MakeEffect.h"

namespace mt::project::commands {
namespace {

// How often an animated image plays in one placement: 0 for other items and for a loop
// count of 0 (forever), 1 for a negative count, else count + 1 up to the cap.
int32_t PlaysOf(const MediaItem& media) {
  if (!media.animatedImage) return 0;
  const int64_t count = media.animatedImageLoopCount;
  if (count < 0) return 1;
  if (count == 0) return 0;
  return static_cast<int32_t>(std::min<int64_t>(count + 1, kMaxAnimatedImagePlays));
}

}  // namespace

int64_t MediaPlacementDuration(const MediaItem& media, int64_t sourceIn, int64_t sourceOut) {
  if (sourceIn >= sourceOut) return 0;
  int64_t length = 0;
  if (!zk::CheckedSub(sourceOut, sourceIn, &length)) return 0;
  if (media.animatedImage) {
    if (media.animatedImageLoopCount < 0) return length;
    if (media.animatedImageLoopCount == 0) return kDefaultStillTicks;
    int64_t total = 0;
    return zk::CheckedMul(PlaysOf(media), length, &total) ? total : std::numeric_limits<int64_t>::max();
  }
  if (media.stillImage && media.duration >= sourceOut) return kDefaultStillTicks;
  return length;
}

std::vector<ClipPlacement> MakePlacements(const MediaItem& media, int64_t sourceIn, int64_t sourceOut,
                                          int64_t timelineStart, uint64_t videoTrackId, uint64_t audioTrackId,
                                          bool videoOnNewTrack, bool audioOnNewTrack,
                                          std::optional<VisualizationStyle> visualization, int32_t streamIndex,
                                          ClipKind streamKind, bool allAudioStreams) {
  std::vector<ClipPlacement> placements;
  if (sourceIn >= sourceOut) return placements;
  const int64_t duration = MediaPlacementDuration(media, sourceIn, sourceOut);
  if (duration < 1) return placements;
  const int32_t plays = PlaysOf(media);

  const bool chosen = streamIndex >= 0 && !allAudioStreams;
  const bool videoChosen = chosen && streamKind == ClipKind::Vuzer;
  const bool audioChosen = chosen && streamKind == ClipKind::Audio;
  const int32_t defaultSound =
      media.interpretation.audioStreamIndex >= 0 && media.interpretation.audioStreamIndex < media.audioStreams
          ? media.interpretation.audioStreamIndex
          : 0;

  const auto makeClip = [&](ClipKind kind, int32_t stream) -> std::optional<Clip> {
    Clip clip;
    clip.kind = kind;
    clip.streamIndex = stream;
    clip.sourceId = media.id;
    clip.name = media.name;
    clip.sourceIn = sourceIn;
    clip.sourceOut = sourceOut;
    clip.timelineStart = std::max<int64_t>(timelineStart, 0);
    clip.timelineDuration = duration;
    if (kind == ClipKind::Vuzer) {
      if (media.stillImage || media.animatedImage) {
        if (!zk::CheckedAdd(sourceIn, duration, &clip.sourceOut)) return std::nullopt;
      }
      clip.motion.scaleMode = ScaleMode::AspectFit;
      if (media.animatedImage) {
        clip.animatedImage.cycleStart = sourceIn;
        clip.animatedImage.cycleDuration = sourceOut - sourceIn;  // checked by the duration above
        clip.animatedImage.playCount = plays;
      }
      if (videoChosen && media.videoStreams > 1) {
        clip.name += L" - " + MediaStreamLabel(false, stream, media.videoStreams);
      }
    } else if (kind == ClipKind::Audio) {
      if ((allAudioStreams || audioChosen) && media.audioStreams > 1) {
        clip.name += L" - " + MediaStreamLabel(true, stream, media.audioStreams);
      }
    }
    return clip;
  };
  const auto add = [&](uint64_t trackId, bool onNewTrack, std::optional<Clip> clip) {
    if (clip) placements.push_back(ClipPlacement{trackId, std::move(*clip), onNewTrack, -1});
  };

  // Picture, or a visualization of the sound of an item without picture.
  const bool pictureRule = (videoTrackId != 0 || videoOnNewTrack) && !audioChosen && media.videoStreams >= 1;
  if (pictureRule) {
    const int32_t stream = videoChosen ? streamIndex : 0;
    if (stream < media.videoStreams) add(videoTrackId, videoOnNewTrack, makeClip(ClipKind::Vuzer, stream));
  } else if (!chosen && visualization && media.audioStreams > 0 && media.videoStreams == 0 &&
             (videoTrackId != 0 || videoOnNewTrack)) {
    std::optional<Clip> clip = makeClip(ClipKind::Visualization, 0);
    if (clip) {
      Effect effect = MakeEffect(EffectType::MusicVisualization, 0);
      if (EffectParam* style = effect.Find(L"Style")) {
        style->value.keys.clear();
        style->value.constant = static_cast<double>(static_cast<int32_t>(*visualization));
      }
      ApplyVisualizationStyleTuning(effect, *visualization);
      clip->effects.push_back(std::move(effect));
    }
    add(videoTrackId, videoOnNewTrack, std::move(clip));
  }

  // Sound.
  if (!videoChosen && (audioTrackId != 0 || audioOnNewTrack || allAudioStreams) && media.audioStreams >= 1) {
    if (allAudioStreams) {
      add(audioTrackId, audioOnNewTrack, makeClip(ClipKind::Audio, 0));
      for (int32_t i = 1; i < media.audioStreams; ++i) add(0, true, makeClip(ClipKind::Audio, i));
    } else {
      const int32_t stream = audioChosen ? streamIndex : defaultSound;
      if (stream < media.audioStreams) add(audioTrackId, audioOnNewTrack, makeClip(ClipKind::Audio, stream));
    }
  }
  return placements;
}

}  // namespace mt::project::commands
