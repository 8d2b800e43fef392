#include "project/commands/timeline/ProgramMonitorDrop.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "framework/core/Time.h"
#include "project/commands/timeline/ClipPlacement.h"
#include "project/commands/timeline/MediaPlacements.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

const Track* FirstTargeted(const Sequence& sequence, TrackKind kind) {
  for (const Track& track : sequence.TracksOfKind(kind)) {
    if (track.Read().targeted && !track.Read().locked) return &track;
  }
  return nullptr;
}

const Track* FirstFree(const Sequence& sequence, TrackKind kind, int64_t time, int64_t duration) {
  for (const Track& track : sequence.TracksOfKind(kind)) {
    if (!track.Read().locked && track.IsRangeFree(time, duration, 0)) return &track;
  }
  return nullptr;
}

EditResult Place(Project& project, Sequence& sequence, const MediaItem& media, int64_t in, int64_t out, int64_t start,
                 uint64_t videoTrackId, uint64_t audioTrackId, EditMode mode, Refusal& why) {
  std::vector<ClipPlacement> placements = MakePlacements(media, in, out, start, videoTrackId, audioTrackId, false,
                                                         false, std::nullopt, -1, ClipKind::Vuzer, false);
  if (placements.empty()) return Refuse(why, RefusalCode::NoDestinationTrack, MediaRef(media.id));
  return ApplyPlacements(project, sequence, placements, mode, true, false, &why);
}

EditResult Drop(Project& project, Sequence& sequence, const ProgramDropRequest& request, ProgramDropMode mode,
                Refusal& why) {
  const Project& read = project;
  const Sequence& seq = sequence;
  const MediaItem* found = nullptr;
  for (uint64_t id : request.mediaIds) {
    if ((found = read.FindMedia(id)) != nullptr) break;
  }
  if (found == nullptr) return EditResult::Failed;
  const MediaItem media = *found;  // the placement below may detach the project's copy

  const bool picture = !request.audioOnly && media.videoStreams > 0;
  bool sound = false;
  if (request.videoOnly) {
    if (!picture) return EditResult::Failed;
  } else {
    if (!picture && media.audioStreams <= 0) return EditResult::Failed;
    sound = media.audioStreams > 0;
  }

  const int64_t duration = std::max<int64_t>(media.duration, 0);
  int64_t in = request.sourceIn == kUnsetMark ? 0 : request.sourceIn;
  int64_t out = request.sourceOut == kUnsetMark ? duration : request.sourceOut;
  in = std::clamp<int64_t>(in, 0, duration);
  out = std::clamp<int64_t>(out, 0, duration);
  if (in >= out) return EditResult::Failed;

  const Track* videoTarget = picture ? FirstTargeted(seq, TrackKind::Vuzer) : nullptr;
  const Track* audioTarget = sound ? FirstTargeted(seq, TrackKind::Audio) : nullptr;
  const uint64_t videoId = videoTarget ? videoTarget->Id() : 0;
  const uint64_t audioId = audioTarget ? audioTarget->Id() : 0;
  int64_t time = std::max<int64_t>(request.time, 0);

  switch (mode) {
    case ProgramDropMode::InsertBefore:
    case ProgramDropMode::InsertAfter: {
      const Clip* under = videoTarget ? videoTarget->ClipAt(time) : nullptr;
      if (under == nullptr && audioTarget != nullptr) under = audioTarget->ClipAt(time);
      if (under != nullptr) {
        time = under->timelineStart;
        if (mode == ProgramDropMode::InsertAfter &&
            !zk::CheckedAdd(under->timelineStart, under->timelineDuration, &time)) {
          return EditResult::Failed;
        }
      }
      return Place(project, sequence, media, in, out, time, videoId, audioId, EditMode::Insert, why);
    }
    case ProgramDropMode::Insert:
      return Place(project, sequence, media, in, out, time, videoId, audioId, EditMode::Insert, why);
    case ProgramDropMode::Overlay: {
      const int64_t length = MediaPlacementDuration(media, in, out);
      uint64_t videoTrack = 0;
      uint64_t audioTrack = 0;
      if (picture) {
        const Track* free = FirstFree(seq, TrackKind::Vuzer, time, length);
        videoTrack = free ? free->Id() : 0;
      }
      if (sound) {
        const Track* free = FirstFree(seq, TrackKind::Audio, time, length);
        audioTrack = free ? free->Id() : 0;
      }
      if (picture && videoTrack == 0) {
        const Track* added = AppendTrack(project, sequence, TrackKind::Vuzer);
        if (added == nullptr) return EditResult::Failed;
        videoTrack = added->Id();
      }
      if (sound && audioTrack == 0) {
        const Track* added = AppendTrack(project, sequence, TrackKind::Audio);
        if (added == nullptr) return EditResult::Failed;
        audioTrack = added->Id();
      }
      return Place(project, sequence, media, in, out, time, videoTrack, audioTrack, EditMode::Overwrite, why);
    }
    case ProgramDropMode::Replace: {
      struct Gathered {
        uint64_t trackId;
        const Clip* clip;
      };
      std::vector<Gathered> gathered;
      const auto qualifies = [&](const Clip& clip) {
        return (picture && clip.kind == ClipKind::Vuzer) || (sound && clip.kind == ClipKind::Audio);
      };
      const auto gather = [&](uint64_t clipId) {
        const Track* track = seq.FindTrackOfClip(clipId);
        if (track == nullptr || track->Read().locked) return;
        const Clip* clip = track->FindClip(clipId);
        if (clip == nullptr || !qualifies(*clip)) return;
        for (const Gathered& g : gathered) {
          if (g.trackId == track->Id()) return;
        }
        gathered.push_back({track->Id(), clip});
      };
      for (uint64_t id : request.clipIds) {
        gather(id);
        if (gathered.empty()) continue;
        for (uint64_t linked : seq.LinkedClips(id)) gather(linked);
        break;
      }
      if (gathered.empty()) {
        if (videoTarget) {
          if (const Clip* clip = videoTarget->ClipAt(time)) gather(clip->id);
        }
        if (audioTarget) {
          if (const Clip* clip = audioTarget->ClipAt(time)) gather(clip->id);
        }
      }
      if (gathered.empty()) return EditResult::Failed;
      const int64_t start = gathered.front().clip->timelineStart;
      const int64_t length = gathered.front().clip->timelineDuration;
      if (length < 1) return EditResult::Failed;
      if (!media.stillImage && duration - in < length) return EditResult::Failed;
      uint64_t pictureTrack = 0;
      uint64_t soundTrack = 0;
      for (const Gathered& g : gathered) {
        if (g.clip->timelineStart != start || g.clip->timelineDuration != length) continue;
        if (g.clip->kind == ClipKind::Vuzer) pictureTrack = g.trackId;
        if (g.clip->kind == ClipKind::Audio) soundTrack = g.trackId;
      }
      int64_t replaceOut = 0;
      if (!zk::CheckedAdd(in, length, &replaceOut)) return EditResult::Failed;
      return Place(project, sequence, media, in, replaceOut, start, pictureTrack, soundTrack, EditMode::Overwrite, why);
    }
    default:
      return Place(project, sequence, media, in, out, time, videoId, audioId, EditMode::Overwrite, why);
  }
}

const wchar_t* LabelOf(ProgramDropMode mode) {
  switch (mode) {
    case ProgramDropMode::InsertBefore:
      return L"Insert Before";
    case ProgramDropMode::Insert:
      return L"Insert";
    case ProgramDropMode::InsertAfter:
      return L"Insert After";
    case ProgramDropMode::Overlay:
      return L"Overlay";
    case ProgramDropMode::Replace:
      return L"Replace";
    default:
      return L"Overwrite";
  }
}

}  // namespace

ProjectCommandPtr ProgramMonitorDrop(uint64_t sequenceId, ProgramDropRequest request, ProgramDropMode mode,
                                     Refusal* why) {
  if (request.mediaIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven, SequenceRef(sequenceId));
  if (request.videoOnly && request.audioOnly) {
    return RefuseCommand(why, RefusalCode::NothingToDo, SequenceRef(sequenceId));
  }
  return std::make_unique<SequenceEdit>(
      LabelOf(mode), sequenceId,
      [request = std::move(request), mode](Project& project, Sequence& sequence, Refusal& why) {
        return Drop(project, sequence, request, mode, why);
      },
      true);
}

}  // namespace mt::project::commands
