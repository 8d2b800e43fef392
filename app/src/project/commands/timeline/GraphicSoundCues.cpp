#include "project/commands/timeline/GraphicSoundCues.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/core/Time.h"

namespace mt::project::commands {

GraphicCueLayout CaptureGraphicCueLayout(const Project& /*project*/, const Sequence& sequence, const Clip& graphic) {
  GraphicCueLayout layout;
  for (const Track& track : sequence.Read().audioTracks) {
    for (const Track::ClipPtr& clip : track.Clips()) {
      if (clip->Extras().graphicHostId != graphic.id) continue;
      if (!layout.hasCues) {
        layout.hasCues = true;
        layout.linked = graphic.linkGroupId != 0 && graphic.linkGroupId == clip->linkGroupId;
        layout.trackId = track.Id();
      }
      if (track.Read().locked) layout.locked = true;
    }
  }
  // The offset compares the captured cue times with the plan; with no plan it stays 0.
  return layout;
}

bool HasLockedGraphicCueClips(const Sequence& sequence, uint64_t graphicClipId) {
  for (const Track& track : sequence.Read().audioTracks) {
    if (!track.Read().locked) continue;
    for (const Track::ClipPtr& clip : track.Clips()) {
      if (clip->Extras().graphicHostId == graphicClipId) return true;
    }
  }
  return false;
}

CuePlacement PlaceGraphicSoundCues(Project& /*project*/, Sequence& sequence, Clip& graphic,
                                   const GraphicCueLayout& /*layout*/) {
  // Re-laying takes every cue clip of the graphic away first: none may sit on a locked
  // track, whatever the caller checked before its edit.
  if (HasLockedGraphicCueClips(sequence, graphic.id)) return CuePlacement::LockedCueTrack;
  // No cue can be planned yet (see the header): the existing cue clips stay.
  return CuePlacement::Placed;
}

EditResult RefuseCuePlacement(Refusal* why, CuePlacement placement, uint64_t graphicId) {
  switch (placement) {
    case CuePlacement::Placed:
      return EditResult::Changed;
    case CuePlacement::LockedCueTrack:
      return Refuse(why, RefusalCode::LinkedClipLocked, ClipRef(graphicId));
    case CuePlacement::TooManyCues:
      return Refuse(why, RefusalCode::TooManySoundCues, ClipRef(graphicId));
  }
  return Refuse(why, RefusalCode::Refused, ClipRef(graphicId));
}

bool TypewriterCueTimes(int64_t characterCount, double typingSeconds, std::vector<int64_t>* out) {
  if (characterCount > kMaxGraphicSoundCues) return false;
  const double seconds = std::isnan(typingSeconds) ? 0.05 : std::clamp(typingSeconds, 0.05, 60.0);
  int64_t typing = 0;
  if (!zk::CheckedSecondsToTicks(seconds, &typing)) return false;
  std::vector<int64_t> times;
  for (int64_t k = 0; k < characterCount; ++k) {
    const double at = static_cast<double>(typing) * static_cast<double>(k) / static_cast<double>(characterCount);
    times.push_back(static_cast<int64_t>(at) + 1);
  }
  if (out != nullptr) *out = std::move(times);
  return true;
}

uint64_t EnsureBundledSoundMedia(Project& project, std::string_view soundId) {
  const GraphicSoundAsset* sound = FindBundledGraphicSound(soundId);
  if (sound == nullptr || sound->sampleRate <= 0 || sound->frameCount <= 0) return 0;
  const GraphicSoundResolution resolution = ResolveGraphicSound(sound->name, *sound);
  if (!resolution.available) return 0;
  for (const std::shared_ptr<MediaItem>& media : project.Media()) {
    if (media->bundledSoundId == sound->id || media->path == resolution.file) return media->id;
  }
  MediaItem item;
  item.bundledSoundId = sound->id;
  item.path = resolution.file;
  item.name = sound->name;
  item.audioStreams = 1;
  item.sampleRate = sound->sampleRate;
  item.channelCount = sound->channels;
  item.codec = L"pcm_s16le";
  item.duration = zk::detail::MulDivRound(sound->frameCount, zk::kTicksPerSecond, sound->sampleRate);
  const MediaItem* added = project.AddMedia(std::move(item), 0);
  return added != nullptr ? added->id : 0;
}

bool FillBundledSoundClip(Project& project, const GraphicSoundAsset& sound, int64_t accentTime, Clip& clip) {
  const uint64_t mediaId = EnsureBundledSoundMedia(project, sound.id);
  const MediaItem* media = mediaId != 0 ? std::as_const(project).FindMedia(mediaId) : nullptr;
  if (media == nullptr || media->duration <= 0) return false;
  const int64_t anchor = zk::detail::MulDivRound(sound.anchorFrame, zk::kTicksPerSecond, sound.sampleRate);
  const int64_t start = zk::SaturatingSub(accentTime, anchor);
  const int64_t trimmed = start < 0 ? std::min(-start, media->duration) : 0;
  if (trimmed >= media->duration) return false;
  clip.kind = ClipKind::Audio;
  clip.sourceId = mediaId;
  clip.streamIndex = 0;
  clip.sourceIn = trimmed;
  clip.sourceOut = media->duration;
  clip.timelineStart = start + trimmed;
  clip.timelineDuration = media->duration - trimmed;
  clip.name = sound.name;
  return true;
}

}  // namespace mt::project::commands
