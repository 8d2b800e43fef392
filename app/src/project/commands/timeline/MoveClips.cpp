#include "project/commands/timeline/MoveClips.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "project/commands/timeline/Ripple.h"
#include "project/commands/timeline/TransitionFit.h"
#include "project/edit/ProjectRange.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

// The tracks a request created, in request order (0 = not created).
struct NewTracks {
  uint64_t first = 0;
  uint64_t second = 0;
};

bool CreateTracks(Project& project, Sequence& sequence, const std::optional<NewTrackRequest>& request,
                  NewTracks* created) {
  if (!request) return true;
  Track* first = InsertTrack(project, sequence, request->kind, request->index);
  if (first == nullptr) return false;
  created->first = first->Id();
  if (request->withSecond) {
    Track* second = InsertTrack(project, sequence, request->secondKind, request->secondIndex);
    if (second == nullptr) return false;
    created->second = second->Id();
  }
  return true;
}

bool Accepts(const Track& track, const Clip& clip) {
  return TrackAcceptsClip(track.Kind(), clip.kind);
}

// Where a clip goes: its target (or own) track, or the first new track that takes it.
// 0 when no new track takes it.
uint64_t DestinationOf(const Sequence& sequence, const ClipMove& move, uint64_t ownTrackId, const Clip& clip,
                       const NewTracks& created) {
  if (!move.toNewTrack) return move.targetTrackId != 0 ? move.targetTrackId : ownTrackId;
  for (uint64_t id : {created.first, created.second}) {
    const Track* track = id != 0 ? sequence.FindTrack(id) : nullptr;
    if (track != nullptr && Accepts(*track, clip)) return id;
  }
  return 0;
}

// A usable destination: present, unlocked and taking the clip. Otherwise null, with
// the reason in `why`.
const Track* UsableDestination(const Sequence& sequence, uint64_t trackId, const Clip& clip, Refusal& why) {
  const Track* track = trackId != 0 ? sequence.FindTrack(trackId) : nullptr;
  if (trackId == 0) {
    Refuse(why, RefusalCode::TrackRefusesClip, ClipRef(clip.id));  // no new track takes it
  } else if (track == nullptr) {
    Refuse(why, RefusalCode::TrackMissing, TrackRef(trackId));
  } else if (track->Read().locked) {
    Refuse(why, RefusalCode::TrackLocked, TrackRef(trackId));
  } else if (!Accepts(*track, clip)) {
    Refuse(why, RefusalCode::TrackRefusesClip, TrackRef(trackId));
  } else {
    return track;
  }
  return nullptr;
}

// The refusal of a clip that could not land on `trackId` (refuse or insert mode).
EditResult RefuseLanding(Refusal& why, uint64_t trackId) {
  return Refuse(why, RefusalCode::ClipsWouldOverlap, TrackRef(trackId));
}

// Overwrite draws one id for the piece split off a covered clip; the other modes refuse
// any overlap.
bool Land(Project& project, Track& track, Clip clip, MoveMode mode, zk::Rational rate) {
  if (mode == MoveMode::Overwrite) {
    track.Overwrite(clip, project.AllocateId(), rate);
    return true;
  }
  return track.Insert(std::move(clip));
}

struct Moving {
  uint64_t sourceTrackId = 0;
  uint64_t destinationTrackId = 0;
  Clip clip;  // as it was before the edit
};

struct MovingTransition {
  uint64_t destinationTrackId = 0;
  Transition transition;
};

struct PlannedCrossfade {
  uint64_t trackId = 0;
  AutoCrossfadePlan plan;
};

EditResult ApplyMove(Project& project, Sequence& sequence, const std::vector<ClipMove>& moves, int64_t delta,
                     MoveMode mode, const std::optional<NewTrackRequest>& newTrack, bool autoCrossfade, Refusal& why) {
  const Sequence& view = sequence;
  const zk::Rational rate = sequence.FrameRate();
  NewTracks created;
  if (!CreateTracks(project, sequence, newTrack, &created)) return Refuse(why, RefusalCode::NewTrackRequestInvalid);

  // Resolve each move: its clip, track and destination.
  std::vector<Moving> moving;
  bool changed = delta != 0;
  for (const ClipMove& move : moves) {
    const Track* track = view.FindTrackOfClip(move.clipId);
    if (track == nullptr) return Refuse(why, RefusalCode::ClipMissing, ClipRef(move.clipId));
    if (track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(track->Id()));
    const Clip* clip = track->FindClip(move.clipId);
    if (clip == nullptr) return Refuse(why, RefusalCode::ClipMissing, ClipRef(move.clipId));
    int64_t start = 0;
    if (!zk::CheckedAdd(clip->timelineStart, delta, &start) || !SpanInProjectRange(start, clip->timelineDuration)) {
      return Refuse(why, RefusalCode::OutsideProjectRange, ClipRef(clip->id));
    }
    if (move.toNewTrack && !newTrack) return Refuse(why, RefusalCode::NewTrackRequestInvalid, ClipRef(clip->id));
    const uint64_t destination = DestinationOf(view, move, track->Id(), *clip, created);
    if (UsableDestination(view, destination, *clip, why) == nullptr) return EditResult::Failed;
    if (destination != track->Id()) changed = true;
    moving.push_back({track->Id(), destination, *clip});
  }

  // 4-5. Transitions whose clips all change track together travel with them.
  std::unordered_map<uint64_t, uint64_t> destinationOf;
  for (const Moving& m : moving) destinationOf[m.clip.id] = m.destinationTrackId;
  std::vector<MovingTransition> travelling;
  for (Track* track : sequence.AllTracks()) {
    std::vector<uint64_t> leaving;
    for (const Transition& transition : track->Transitions()) {
      if (transition.outgoingClipId == 0 && transition.incomingClipId == 0) continue;
      uint64_t destination = 0;
      bool travels = true;
      for (uint64_t clipId : {transition.outgoingClipId, transition.incomingClipId}) {
        if (clipId == 0) continue;
        auto it = destinationOf.find(clipId);
        if (it == destinationOf.end() || (destination != 0 && destination != it->second)) {
          travels = false;
          break;
        }
        destination = it->second;
      }
      if (!travels || destination == track->Id()) continue;
      travelling.push_back({destination, transition});
      leaving.push_back(transition.id);
    }
    for (uint64_t id : leaving) track->RemoveTransition(id);
  }

  // Lift the clips.
  for (const Moving& m : moving) {
    Track* track = sequence.FindTrack(m.sourceTrackId);
    if (track == nullptr || !track->Remove(m.clip.id)) return EditResult::Failed;
  }

  // Crossfades against what the clips land on (only clips that are not moving).
  std::vector<PlannedCrossfade> crossfades;
  if (autoCrossfade && mode == MoveMode::Overwrite) {
    for (const Moving& m : moving) {
      const Track* destination = view.FindTrack(m.destinationTrackId);
      if (destination == nullptr) return EditResult::Failed;
      const AutoCrossfadePlan plan =
          PlanAutoCrossfade(*destination, m.clip.id, m.clip.timelineStart + delta, m.clip.timelineDuration);
      if (plan.duration > 0) crossfades.push_back({m.destinationTrackId, plan});
    }
  }

  // Insert mode opens one gap covering every moved clip.
  if (mode == MoveMode::Insert) {
    RippleEvent gap;
    for (const Moving& m : moving) {
      const int64_t start = m.clip.timelineStart + delta;  // checked when resolved
      gap.Cover(m.destinationTrackId, start, start + m.clip.timelineDuration);
    }
    if (!InsertGapOnRippleTracks(project, sequence, gap)) {
      return Refuse(why, RefusalCode::OutsideProjectRange, SequenceRef(view.Id()));
    }
  }

  // Land, in list order: later clips win in overwrite mode.
  for (const Moving& m : moving) {
    Track* destination = sequence.FindTrack(m.destinationTrackId);
    if (destination == nullptr) return EditResult::Failed;
    Clip clip = m.clip;
    clip.timelineStart += delta;
    if (!Land(project, *destination, std::move(clip), mode, rate)) return RefuseLanding(why, m.destinationTrackId);
  }

  // Travelling transitions go back at the cut their clips now make.
  for (const MovingTransition& t : travelling) {
    Track* track = sequence.FindTrack(t.destinationTrackId);
    if (track == nullptr) continue;
    const Track& lying = *track;
    const Clip* outgoing = t.transition.outgoingClipId != 0 ? lying.FindClip(t.transition.outgoingClipId) : nullptr;
    const Clip* incoming = t.transition.incomingClipId != 0 ? lying.FindClip(t.transition.incomingClipId) : nullptr;
    int64_t cut = 0;
    if (outgoing != nullptr && incoming != nullptr) {
      if (outgoing->timelineStart + outgoing->timelineDuration != incoming->timelineStart) continue;
      cut = incoming->timelineStart;
    } else if (incoming != nullptr) {
      cut = incoming->timelineStart;
    } else if (outgoing != nullptr) {
      cut = outgoing->timelineStart + outgoing->timelineDuration;
    } else {
      continue;
    }
    if (track->AddTransition(cut, t.transition.type, t.transition.duration, t.transition.alignment, t.transition.id)) {
      if (Transition* added = track->FindTransition(t.transition.id)) added->CopyAuthoredLookFrom(t.transition);
    }
  }

  // Crossfades, in plan order. A transition that stayed on its track while its clips
  // moved still sits at their old cut; it is put on the cut they now make first, so that
  // the track refuses a crossfade there instead of holding two transitions at one cut.
  std::vector<uint64_t> reanchored;
  for (const PlannedCrossfade& c : crossfades) {
    const uint64_t id = project.AllocateId();
    Track* track = sequence.FindTrack(c.trackId);
    if (track == nullptr) continue;
    if (std::find(reanchored.begin(), reanchored.end(), c.trackId) == reanchored.end()) {
      track->ReanchorTransitions();
      reanchored.push_back(c.trackId);
    }
    const TransitionType type =
        track->Kind() == TrackKind::Audio ? TransitionType::constantPower : TransitionType::crossDissolve;
    track->AddTransition(c.plan.cutPoint, type, c.plan.duration, c.plan.alignment, id);
  }
  return changed || !crossfades.empty() ? EditResult::Changed : EditResult::Unchanged;
}

struct Duplicate {
  uint64_t sourceTrackId = 0;
  ClipMove move;
  Clip clip;  // the source clip
};

// Copies sharing a bond among the duplicated clips share a new one; a bond held by one
// duplicated clip only is not carried over.
class BondMap {
 public:
  void Count(uint64_t bond) {
    if (bond != 0) ++counts_[bond];
  }
  uint64_t CopyOf(Project& project, uint64_t bond) {
    if (bond == 0) return 0;
    auto count = counts_.find(bond);
    if (count == counts_.end() || count->second < 2) return 0;
    auto [it, added] = fresh_.try_emplace(bond, 0);
    if (added) it->second = project.AllocateId();
    return it->second;
  }

 private:
  std::unordered_map<uint64_t, int> counts_;
  std::unordered_map<uint64_t, uint64_t> fresh_;
};

bool Overlaps(int64_t aStart, int64_t aDuration, int64_t bStart, int64_t bDuration) {
  return aStart < bStart + bDuration && bStart < aStart + aDuration;
}

EditResult ApplyDuplicate(Project& project, Sequence& sequence, const std::vector<ClipMove>& moves, int64_t delta,
                          MoveMode mode, const std::optional<NewTrackRequest>& newTrack, Refusal& why) {
  const Sequence& view = sequence;
  const zk::Rational rate = sequence.FrameRate();

  // The source clips (a locked source track does not matter).
  std::vector<Duplicate> sources;
  for (const ClipMove& move : moves) {
    const Track* track = view.FindTrackOfClip(move.clipId);
    const Clip* clip = track != nullptr ? track->FindClip(move.clipId) : nullptr;
    if (clip == nullptr) return Refuse(why, RefusalCode::ClipMissing, ClipRef(move.clipId));
    sources.push_back({track->Id(), move, *clip});
  }

  // New tracks.
  NewTracks created;
  if (!CreateTracks(project, sequence, newTrack, &created)) return Refuse(why, RefusalCode::NewTrackRequestInvalid);

  // Room for the copies at their destinations.
  std::vector<uint64_t> destinations;  // per source, 0 = none (the copy then fails)
  std::vector<int64_t> starts;
  for (const Duplicate& d : sources) {
    int64_t start = 0;
    if (!zk::CheckedAdd(d.clip.timelineStart, delta, &start) || !SpanInProjectRange(start, d.clip.timelineDuration)) {
      return Refuse(why, RefusalCode::OutsideProjectRange, ClipRef(d.clip.id));
    }
    starts.push_back(start);
    destinations.push_back(DestinationOf(view, d.move, d.sourceTrackId, d.clip, created));
  }
  if (mode == MoveMode::Insert) {
    RippleEvent gap;  // a destination of 0 (no track takes the copy) fails in step 5
    for (size_t i = 0; i < sources.size(); ++i) {
      gap.Cover(destinations[i], starts[i], starts[i] + sources[i].clip.timelineDuration);
    }
    if (!InsertGapOnRippleTracks(project, sequence, gap)) {
      return Refuse(why, RefusalCode::OutsideProjectRange, SequenceRef(view.Id()));
    }
  } else if (mode == MoveMode::Overwrite) {
    // A copy may not overwrite a clip it is made from.
    for (size_t i = 0; i < sources.size(); ++i) {
      for (const Duplicate& other : sources) {
        if (other.sourceTrackId != destinations[i]) continue;
        if (Overlaps(starts[i], sources[i].clip.timelineDuration, other.clip.timelineStart,
                     other.clip.timelineDuration)) {
          return Refuse(&why, RefusalCode::ClipsWouldOverlap, ClipRef(other.clip.id),
                        L"A copy would cover the clip it is made from. Place the copies where their originals are "
                        L"not.");
        }
      }
    }
  }

  // Bonds among the source clips.
  BondMap linkGroups;
  BondMap groups;
  for (const Duplicate& d : sources) {
    linkGroups.Count(d.clip.linkGroupId);
    groups.Count(d.clip.groupId);
  }

  // The copies, with fresh clip and effect ids.
  std::vector<Clip> copies;
  std::unordered_map<uint64_t, uint64_t> copyOf;
  for (size_t i = 0; i < sources.size(); ++i) {
    const Duplicate& d = sources[i];
    if (d.move.toNewTrack && !newTrack) return Refuse(why, RefusalCode::NewTrackRequestInvalid, ClipRef(d.clip.id));
    if (UsableDestination(view, destinations[i], d.clip, why) == nullptr) return EditResult::Failed;
    Clip copy = d.clip;
    copy.id = project.AllocateId();
    copy.timelineStart = starts[i];
    for (Effect& effect : copy.effects) effect.id = project.AllocateId();
    copyOf[d.clip.id] = copy.id;
    copies.push_back(std::move(copy));
  }

  // Place the copies, in list order.
  for (size_t i = 0; i < copies.size(); ++i) {
    Clip& copy = copies[i];
    copy.linkGroupId = linkGroups.CopyOf(project, sources[i].clip.linkGroupId);
    copy.groupId = groups.CopyOf(project, sources[i].clip.groupId);
    if (const uint64_t hostId = copy.Extras().graphicHostId; hostId != 0) {
      auto host = copyOf.find(hostId);
      copy.MutableExtras().graphicHostId = host != copyOf.end() ? host->second : 0;
    }
    Track* destination = sequence.FindTrack(destinations[i]);
    if (destination == nullptr) return EditResult::Failed;
    if (!Land(project, *destination, std::move(copy), mode, rate)) return RefuseLanding(why, destinations[i]);
  }
  return EditResult::Changed;
}

// Why a move or duplicate request cannot make an edit; None when it can.
RefusalCode RefusedRequest(const std::vector<ClipMove>& moves, const std::optional<NewTrackRequest>& newTrack) {
  if (moves.empty()) return RefusalCode::NoClipsGiven;
  if (!newTrack && std::any_of(moves.begin(), moves.end(), [](const ClipMove& m) { return m.toNewTrack; })) {
    return RefusalCode::NewTrackRequestInvalid;
  }
  if (newTrack && newTrack->withSecond && newTrack->secondKind == newTrack->kind) {
    return RefusalCode::NewTrackRequestInvalid;
  }
  return RefusalCode::None;
}

std::vector<ClipMove> MovesFor(const std::vector<uint64_t>& clipIds, uint64_t targetTrackId, bool toNewTrack) {
  std::vector<ClipMove> moves;
  moves.reserve(clipIds.size());
  for (uint64_t id : clipIds) {
    moves.push_back({id, clipIds.size() == 1 ? targetTrackId : 0, toNewTrack});
  }
  return moves;
}

}  // namespace

ProjectCommandPtr MoveClipsTo(uint64_t sequenceId, std::vector<ClipMove> moves, int64_t delta, MoveMode mode,
                              std::optional<NewTrackRequest> newTrack, bool autoCrossfade, std::wstring label,
                              Refusal* why) {
  if (const RefusalCode refused = RefusedRequest(moves, newTrack); refused != RefusalCode::None) {
    return RefuseCommand(why, refused, SequenceRef(sequenceId));
  }
  if (delta == 0 && std::none_of(moves.begin(), moves.end(),
                                 [](const ClipMove& m) { return m.targetTrackId != 0 || m.toNewTrack; })) {
    return RefuseCommand(why, RefusalCode::NothingToDo, SequenceRef(sequenceId));
  }
  if (label.empty()) label = mode == MoveMode::Insert ? L"Move (Insert)" : L"Move";
  return std::make_unique<SequenceEdit>(std::move(label), sequenceId,
                                        [moves = std::move(moves), delta, mode, newTrack = std::move(newTrack),
                                         autoCrossfade](Project& project, Sequence& sequence, Refusal& why) {
                                          return ApplyMove(project, sequence, moves, delta, mode, newTrack,
                                                           autoCrossfade, why);
                                        });
}

ProjectCommandPtr MoveClips(uint64_t sequenceId, std::vector<uint64_t> clipIds, int64_t delta, uint64_t targetTrackId,
                            Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven, SequenceRef(sequenceId));
  return MoveClipsTo(sequenceId, MovesFor(clipIds, targetTrackId, false), delta, MoveMode::Refuse, std::nullopt, false,
                     std::wstring(), why);
}

ProjectCommandPtr DuplicateClipsTo(uint64_t sequenceId, std::vector<ClipMove> moves, int64_t delta, MoveMode mode,
                                   std::optional<NewTrackRequest> newTrack, Refusal* why) {
  if (const RefusalCode refused = RefusedRequest(moves, newTrack); refused != RefusalCode::None) {
    return RefuseCommand(why, refused, SequenceRef(sequenceId));
  }
  return std::make_unique<SequenceEdit>(mode == MoveMode::Insert ? L"Duplicate (Insert)" : L"Duplicate", sequenceId,
                                        [moves = std::move(moves), delta, mode, newTrack = std::move(newTrack)](
                                            Project& project, Sequence& sequence, Refusal& why) {
                                          return ApplyDuplicate(project, sequence, moves, delta, mode, newTrack, why);
                                        });
}

ProjectCommandPtr DuplicateClips(uint64_t sequenceId, std::vector<uint64_t> clipIds, int64_t delta,
                                 uint64_t targetTrackId, MoveMode mode, std::optional<NewTrackRequest> newTrack,
                                 Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven, SequenceRef(sequenceId));
  const bool toNewTrack = newTrack.has_value();
  return DuplicateClipsTo(sequenceId, MovesFor(clipIds, targetTrackId, toNewTrack), delta, mode, std::move(newTrack),
                          why);
}

}  // namespace mt::project::commands
