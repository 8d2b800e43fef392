// Migrations of older documents and the repair of clips read from a document.

#include "project/file/ProjectMigrations.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace mt::project {
namespace {

// The step from format version 8 to 9: graphics lost their own audio in version 9.
bool RemoveGraphicClipAudio(Project& project) {
  bool changed = false;
  const bool definitionsHaveSound = std::any_of(
      project.GraphicDefinitions().begin(), project.GraphicDefinitions().end(), [](const GraphicDefinition& d) {
        return !d.sounds.empty() ||
               std::any_of(d.parameters.begin(), d.parameters.end(),
                           [](const GraphicParameter& p) { return p.type == GraphicParameterType::Sound; });
      });
  if (definitionsHaveSound) {
    for (GraphicDefinition& definition : project.MutableGraphicDefinitions()) {
      changed = RemoveGraphicAudio(definition) || changed;
    }
  }
  for (Sequence& sequence : project.MutableSequences()) {
    bool lostClips = false;
    for (Track* track : sequence.AllTracks()) {
      std::vector<uint64_t> hosted;
      for (const auto& clip : track->Clips()) {
        if (clip->kind == ClipKind::Audio && clip->Extras().graphicHostId != 0) hosted.push_back(clip->id);
      }
      for (uint64_t id : hosted) {
        if (track->Remove(id)) lostClips = true;
      }
      for (size_t i = 0; i < track->ClipCount(); ++i) {
        const Clip& clip = *track->Clips()[i];
        if (clip.kind != ClipKind::Graphic) continue;
        const std::vector<GraphicParameterOverride>& overrides = clip.Extras().graphic.overrides;
        const bool hasSoundOverride =
            std::any_of(overrides.begin(), overrides.end(),
                        [](const GraphicParameterOverride& o) { return o.value.type == GraphicParameterType::Sound; });
        if (!clip.Extras().graphicAudioOnTrack && !hasSoundOverride) continue;
        ClipExtras& extras = track->MutableClipAt(i)->MutableExtras();
        extras.graphicAudioOnTrack = false;
        std::erase_if(extras.graphic.overrides,
                      [](const GraphicParameterOverride& o) { return o.value.type == GraphicParameterType::Sound; });
        changed = true;
      }
    }
    if (lostClips) {
      DropBondsWithOneMember(sequence);
      changed = true;
    }
  }
  return changed;
}

}  // namespace

bool ApplyProjectMigrations(int32_t version, Project& project, bool legacyTitleTracksPresent,
                            bool* removedSmartTitleAudio) {
  if (version >= 15) return false;
  bool migrated = false;
  // Each step upgrades content of one version to the next; only the steps from 5 to 6
  // and from 8 to 9 have work.
  if (version <= 5 && legacyTitleTracksPresent) migrated = true;
  if (version <= 8) {
    const bool removed = RemoveGraphicClipAudio(project);
    if (removedSmartTitleAudio) *removedSmartTitleAudio = removed;
    migrated = migrated || removed;
  }
  return migrated;
}

int32_t RepairLoadedProject(Project& project, int32_t* trimmedClipCount, int32_t* trimFailedCount) {
  // Find the clips to look at through the const view first, so that a sound project is
  // never detached, then change them.
  struct Place {
    size_t sequence, track, clip;
    bool hasNext;
    int64_t nextStart;
  };
  const auto mayNeedRepair = [](const Clip& clip, zk::Rational frameRate) {
    const zk::Rational rate = clip.speed.rate;
    if (rate.den < 0 || (rate.den > 0 && rate.num < 0)) return true;
    if (rate.num != 0 && rate.den != 0) {
      const int64_t expected = clip.DurationForSource(frameRate);
      if (expected > 0 && expected != clip.timelineDuration) return true;
    }
    // Clamping leaves fades of zero as they are; only other clips are copied to see.
    if (clip.fadeIn == 0 && clip.fadeOut == 0 && clip.fadeInOffset >= 0 && clip.fadeOutBeyond >= 0) return false;
    Clip clamped = clip;
    clamped.ClampFadesToDuration();
    return clamped.fadeIn != clip.fadeIn || clamped.fadeOut != clip.fadeOut;
  };
  std::vector<Place> places;
  for (size_t s = 0; s < project.Sequences().size(); ++s) {
    const Sequence& sequence = project.Sequences()[s];
    const std::vector<const Track*> tracks = sequence.AllTracks();
    for (size_t t = 0; t < tracks.size(); ++t) {
      const Track::ClipList& clips = tracks[t]->Clips();
      for (size_t i = 0; i < clips.size(); ++i) {
        if (!mayNeedRepair(*clips[i], sequence.FrameRate())) continue;
        const bool hasNext = i + 1 < clips.size();
        places.push_back({s, t, i, hasNext, hasNext ? clips[i + 1]->timelineStart : 0});
      }
    }
  }

  int32_t corrected = 0;
  for (const Place& place : places) {
    Sequence& sequence = project.MutableSequences()[place.sequence];
    const zk::Rational frameRate = sequence.FrameRate();
    Clip* clip = sequence.AllTracks()[place.track]->MutableClipAt(place.clip);
    bool changed = false;
    zk::Rational& rate = clip->speed.rate;
    if (rate.den < 0) {
      rate.den = -rate.den;
      if (rate.num < 0) {
        rate.num = -rate.num;
      } else if (rate.num > 0) {
        clip->speed.reverse = !clip->speed.reverse;
      }
      changed = true;
    } else if (rate.den > 0 && rate.num < 0) {
      rate.num = -rate.num;
      clip->speed.reverse = !clip->speed.reverse;
      changed = true;
    }
    if (rate.num != 0 && rate.den != 0) {
      const int64_t expected = clip->DurationForSource(frameRate);
      if (expected > 0 && expected != clip->timelineDuration) {
        if (!place.hasNext || expected <= place.nextStart - clip->timelineStart) {
          clip->timelineDuration = expected;
          changed = true;
        } else if (clip->TrimSourceToDuration(place.nextStart - clip->timelineStart, frameRate)) {
          ++*trimmedClipCount;
          changed = true;
        } else {
          // Lengthening it would overlap the next clip and fail the invariants:
          // a file that opened before would stop opening. Keep what is stored.
          ++*trimFailedCount;
        }
      }
    }
    const int64_t fadeIn = clip->fadeIn;
    const int64_t fadeOut = clip->fadeOut;
    clip->ClampFadesToDuration();
    if (clip->fadeIn != fadeIn || clip->fadeOut != fadeOut) changed = true;
    if (changed) ++corrected;
  }
  return corrected;
}

void MigrateNestedAudioOwnership(Sequence& sequence, const Project& project) {
  struct NestedAudio {
    uint64_t sourceId;
    uint64_t linkGroupId;
    int64_t start;
    int64_t end;
  };
  // The ids of the sequences read so far, gathered once when there is audio to look
  // at: a search of the project's list per audio clip costs sequences x clips.
  std::unordered_set<uint64_t> sequenceIds;
  bool gathered = false;
  const auto isSequence = [&](uint64_t id) {
    if (!gathered) {
      for (const Sequence& read : project.Sequences()) sequenceIds.insert(read.Id());
      gathered = true;
    }
    return sequenceIds.count(id) > 0;
  };
  std::vector<NestedAudio> audio;
  for (const Track& track : sequence.Read().audioTracks) {
    for (const auto& clip : track.Clips()) {
      if (clip->kind != ClipKind::Audio || !isSequence(clip->sourceId)) continue;
      audio.push_back(
          {clip->sourceId, clip->linkGroupId, clip->timelineStart, clip->timelineStart + clip->timelineDuration});
    }
  }
  if (audio.empty()) return;
  const auto owned = [&](const Clip& clip) {
    if (clip.kind != ClipKind::Nested || clip.Extras().nestedAudioOnTrack) return false;
    const int64_t start = clip.timelineStart;
    const int64_t end = clip.timelineStart + clip.timelineDuration;
    return std::any_of(audio.begin(), audio.end(), [&](const NestedAudio& a) {
      if (a.sourceId != clip.sourceId) return false;
      return (a.linkGroupId != 0 && a.linkGroupId == clip.linkGroupId) || (start < a.end && a.start < end);
    });
  };
  std::vector<std::pair<size_t, size_t>> marks;
  const std::vector<Track>& videoTracks = sequence.Read().videoTracks;
  for (size_t t = 0; t < videoTracks.size(); ++t) {
    for (size_t i = 0; i < videoTracks[t].ClipCount(); ++i) {
      if (owned(*videoTracks[t].Clips()[i])) marks.emplace_back(t, i);
    }
  }
  for (const auto& [t, i] : marks)
    sequence.TracksOfKind(TrackKind::Vuzer)[t].MutableClipAt(i)->MutableExtras().nestedAudioOnTrack = true;
}

}  // namespace mt::project
