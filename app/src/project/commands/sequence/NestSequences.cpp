#include "project/commands/sequence/NestSequences.h"

#include <memory>
#include <utility>

#include "project/commands/sequence/SequenceMarks.h"
#include "project/commands/timeline/Ripple.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

// The one track a nesting request asks for, or none when it asks for another kind or
// for two tracks.
std::optional<NewTrackRequest::Entry> RequestedTrack(const NewTrackRequest& request) {
  NewTrackRequest::Entry entry{request.kind, request.index};
  if (!request.tracks.empty()) {
    if (request.tracks.size() > 1) return std::nullopt;
    entry = request.tracks.front();
  } else if (request.withSecond) {
    return std::nullopt;
  }
  if (entry.kind != TrackKind::Vuzer && entry.kind != TrackKind::Audio) return std::nullopt;
  return entry;
}

struct Nestee {
  const Sequence* sequence = nullptr;
  int64_t duration = 0;
  bool sound = false;
};

EditResult Nest(Project& project, Sequence& sequence, uint64_t trackId, const std::vector<uint64_t>& nestedIds,
                int64_t time, EditMode mode, const std::optional<NewTrackRequest::Entry>& requested, Refusal& why) {
  const Project& reader = project;
  const ObjectRef here = SequenceRef(sequence.Id());
  std::vector<Nestee> nestees;
  int64_t total = 0;
  bool anySound = false;
  for (uint64_t id : nestedIds) {
    if (!reader.CanNestSequence(sequence.Id(), id)) return Refuse(why, RefusalCode::NestingRefused, SequenceRef(id));
    const Sequence* nested = reader.FindSequence(id);
    if (nested == nullptr) return Refuse(why, RefusalCode::SequenceMissing, SequenceRef(id));
    Clip probe;
    probe.kind = ClipKind::Nested;
    probe.sourceOut = nested->Duration();
    if (probe.sourceOut < 1) return Refuse(why, RefusalCode::EmptyRange, SequenceRef(id));
    const int64_t duration = probe.SyncDurationToSource(sequence.FrameRate());
    if (duration < 1) return Refuse(why, RefusalCode::ClipTooShort, SequenceRef(id));
    if (!zk::CheckedAdd(total, duration, &total)) return Refuse(why, RefusalCode::OutsideProjectRange, here);
    const bool sound = reader.SequenceHasAudioContent(id, 0);
    anySound = anySound || sound;
    nestees.push_back({nested, duration, sound});
  }

  const Track* target = nullptr;
  if (requested) {
    target = InsertTrack(project, sequence, requested->kind, requested->index);
  } else {
    target = std::as_const(sequence).FindTrack(trackId);
  }
  if (target == nullptr) return Refuse(why, RefusalCode::TrackMissing, TrackRef(trackId));
  const uint64_t targetId = target->Id();
  const TrackKind targetKind = target->Kind();
  if (target->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(targetId));
  if (targetKind == TrackKind::Audio) {
    for (const Nestee& n : nestees) {
      if (!n.sound || reader.SequenceHasVideoContent(n.sequence->Id())) {
        return Refuse(why, RefusalCode::TrackRefusesClip, TrackRef(targetId));
      }
    }
  } else if (targetKind != TrackKind::Vuzer) {
    return Refuse(why, RefusalCode::TrackRefusesClip, TrackRef(targetId));
  }

  uint64_t soundId = 0;
  if (anySound) {
    if (targetKind == TrackKind::Audio) {
      soundId = targetId;
    } else {
      const std::vector<Track>& audio = std::as_const(sequence).TracksOfKind(TrackKind::Audio);
      for (const Track& track : audio) {
        if (!track.Read().locked) {
          soundId = track.Id();
          break;
        }
      }
      if (soundId == 0 && audio.empty()) {
        const Track* added = AppendTrack(project, sequence, TrackKind::Audio);
        if (added == nullptr) return Refuse(why, RefusalCode::IdsExhausted, here);
        soundId = added->Id();
      }
      if (soundId == 0) return Refuse(why, RefusalCode::NoDestinationTrack, here);
    }
  }

  const zk::Rational rate = sequence.FrameRate();
  int64_t at = FrameStartAtRate(time, rate);
  if (mode == EditMode::Insert) {
    RippleEvent gap;
    gap.position = at;
    gap.amount = total;
    gap.AddTrack(targetId);
    if (soundId != 0) gap.AddTrack(soundId);
    if (!InsertGapOnRippleTracks(project, sequence, gap)) return Refuse(why, RefusalCode::OutsideProjectRange, here);
  }

  for (const Nestee& n : nestees) {
    std::vector<std::pair<uint64_t, Clip>> clips;
    if (targetKind == TrackKind::Vuzer) {
      clips.emplace_back(targetId, MakeNestedClip(project, sequence, *n.sequence, ClipKind::Nested, at, n.duration));
    }
    if (n.sound && soundId != 0) {
      clips.emplace_back(soundId, MakeNestedClip(project, sequence, *n.sequence, ClipKind::Audio, at, n.duration));
    }
    if (targetKind == TrackKind::Vuzer && clips.size() == 2) {
      const uint64_t link = project.AllocateId();
      clips[0].second.linkGroupId = link;
      clips[1].second.linkGroupId = link;
      clips[0].second.MutableExtras().nestedAudioOnTrack = true;
    }
    for (auto& [id, clip] : clips) {
      if (clip.id == 0) return Refuse(why, RefusalCode::IdsExhausted, here);
      Track* track = sequence.FindTrack(id);
      if (mode == EditMode::Insert) {
        if (!track->Insert(clip)) return Refuse(why, RefusalCode::ClipsWouldOverlap, TrackRef(id));
      } else {
        const uint64_t remainder = project.AllocateId();
        if (remainder == 0) return Refuse(why, RefusalCode::IdsExhausted, here);
        track->Overwrite(clip, remainder, rate);
      }
    }
    at += n.duration;
  }
  return EditResult::Changed;
}

}  // namespace

Clip MakeNestedClip(Project& project, const Sequence& host, const Sequence& nested, ClipKind kind, int64_t start,
                    int64_t duration) {
  Clip clip;
  clip.id = project.AllocateId();
  clip.kind = kind;
  clip.sourceId = nested.Id();
  clip.sourceIn = 0;
  clip.sourceOut = nested.Duration();
  clip.MutableExtras().nestedSourceDuration = clip.sourceOut;
  clip.timelineStart = start;
  clip.timelineDuration = duration;
  clip.name = nested.Read().settings.name;
  clip.motion.CenterIn(host.Read().settings.width, host.Read().settings.height);
  return clip;
}

ProjectCommandPtr NestSequences(uint64_t sequenceId, uint64_t trackId, std::vector<uint64_t> nestedIds, int64_t time,
                                EditMode mode, std::optional<NewTrackRequest> request) {
  if (sequenceId == 0 || time < 0 || nestedIds.empty()) return nullptr;
  for (uint64_t id : nestedIds) {
    if (id == 0) return nullptr;
  }
  std::optional<NewTrackRequest::Entry> requested;
  if (request) {
    requested = RequestedTrack(*request);
    if (!requested) return nullptr;
  } else if (trackId == 0) {
    return nullptr;
  }
  const wchar_t* label = nestedIds.size() == 1 ? L"Nest Sequence" : L"Nest Sequences";
  return std::make_unique<SequenceEdit>(
      label, sequenceId,
      [trackId, nestedIds = std::move(nestedIds), time, mode, requested](Project& project, Sequence& sequence,
                                                                         Refusal& why) {
        return Nest(project, sequence, trackId, nestedIds, time, mode, requested, why);
      },
      true);
}

ProjectCommandPtr NestSequence(uint64_t sequenceId, uint64_t trackId, uint64_t nestedId, int64_t time, EditMode mode,
                               std::optional<NewTrackRequest> request) {
  return NestSequences(sequenceId, trackId, {nestedId}, time, mode, std::move(request));
}

}  // namespace mt::project::commands
