#include "project/commands/timeline/MoveClips.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "project/edit/SequenceEdit.h"
#include "project/edit/ProjectRange.h"
#include "project/commands/timeline/Ripple.h"
#include "project/commands/timeline/TransitionFit.h"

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

bool Accepts(const Track& track, const Clip& clip) { return TrackAcceptsClip(track.Kind(), clip.kind); }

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

// A usable destination: present, unlocked and taking the clip.
const Track* UsableDestination(const Sequence& sequence, uint64_t trackId, const Clip& clip) {
  const Track* track = trackId != 0 ? sequence.FindTrack(trackId) : nullptr;
  if (track == nullptr || track->Read().locked || !Accepts(*track, clip)) return nullptr;
  return track;
}

void AddUnique(std::vector<uint64_t>& ids, uint64_t id) {
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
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
                     MoveMode mode, const std::optional<NewTrackRequest>& newTrack, bool autoCrossfade) {
  const Sequence& view = sequence;
  const zk::Rational rate = sequence.FrameRate();
  NewTracks created;
  if (!CreateTracks(project, sequence, newTrack, &created)) return EditResult::Failed;

  // Resolve each move: its clip, track and destination.
  std::vector<Moving> moving;
  bool changed = delta != 0;
  for (const ClipMove& move : moves) {
    const Track* track = view.FindTrackOfClip(move.clipId);
    if (track == nullptr || track->Read().locked) return EditResult::Failed;
    const Clip* clip = track->FindClip(move.clipId);
    if (clip == nullptr) return EditResult::Failed;
    int64_t start = 0;
    if (!zk::CheckedAdd(clip->timelineStart, delta, &start) || !SpanInProjectRange(start, clip->timelineDuration)) {
      return EditResult::Failed;
    }
    if (move.toNewTrack && !newTrack) return EditResult::Failed;
    const uint64_t destination = DestinationOf(view, move, track->Id(), *clip, created);
    if (UsableDestination(view, destination, *clip) == nullptr) return EditResult::Failed;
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
  if (mode == MoveMode::Insert && !moving.empty()) {
    int64_t earliest = kMaxProjectTicks;
    int64_t latest = 0;
    std::vector<uint64_t> destinations;
    for (const Moving& m : moving) {
      const int64_t start = m.clip.timelineStart + delta;  // checked when resolved
      earliest = std::min(earliest, start);
      latest = std::max(latest, start + m.clip.timelineDuration);
      AddUnique(destinations, m.destinationTrackId);
    }
    if (earliest < latest &&
        !InsertGapOnRippleTracks(project, sequence, destinations, earliest, latest - earliest)) {
      return EditResult::Failed;
    }
  }

  // Land, in list order: later clips win in overwrite mode.
  for (const Moving& m : moving) {
    Track* destination = sequence.FindTrack(m.destinationTrackId);
    if (destination == nullptr) return EditResult::Failed;
    Clip clip = m.clip;
    clip.timelineStart += delta;
    if (!Land(project, *destination, std::move(clip), mode, rate)) return EditResult::Failed;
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
    if (track->AddTransition(cut, t.transition.type, t.transition.duration, t.transition.alignment,
                             t.transition.id)) {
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
                          MoveMode mode, const std::optional<NewTrackRequest>& newTrack) {
  const Sequence& view = sequence;
  const zk::Rational rate = sequence.FrameRate();

  // The source clips (a locked source track does not matter).
  std::vector<Duplicate> sources;
  for (const ClipMove& move : moves) {
    const Track* track = view.FindTrackOfClip(move.clipId);
    const Clip* clip = track != nullptr ? track->FindClip(move.clipId) : nullptr;
    if (clip == nullptr) return EditResult::Failed;
    sources.push_back({track->Id(), move, *clip});
  }

  // New tracks.
  NewTracks created;
  if (!CreateTracks(project, sequence, newTrack, &created)) return EditResult::Failed;

  // Room for the copies at their destinations.
  std::vector<uint64_t> destinations;  // per source, 0 = none (the copy then fails)
  std::vector<int64_t> starts;
  for (const Duplicate& d : sources) {
    int64_t start = 0;
    if (!zk::CheckedAdd(d.clip.timelineStart, delta, &start) || !SpanInProjectRange(start, d.clip.timelineDuration)) {
      return EditResult::Failed;
    }
    starts.push_back(start);
    destinations.push_back(DestinationOf(view, d.move, d.sourceTrackId, d.clip, created));
  }
  if (mode == MoveMode::Insert && !sources.empty()) {
    int64_t earliest = kMaxProjectTicks;
    int64_t latest = 0;
    std::vector<uint64_t> tracks;
    for (size_t i = 0; i < sources.size(); ++i) {
      earliest = std::min(earliest, starts[i]);
      latest = std::max(latest, starts[i] + sources[i].clip.timelineDuration);
      if (destinations[i] != 0) AddUnique(tracks, destinations[i]);
    }
    if (earliest < latest &&
        !InsertGapOnRippleTracks(project, sequence, tracks, earliest, latest - earliest)) {
      return EditResult::Failed;
    }
  } else if (mode == MoveMode::Overwrite) {
    // A copy may not overwrite a clip it is made from.
    for (size_t i = 0; i < sources.size(); ++i) {
      for (const Duplicate& other : sources) {
        if (other.sourceTrackId != destinations[i]) continue;
        if (Overlaps(starts[i], sources[i].clip.timelineDuration, other.clip.timelineStart,
                     other.clip.timelineDuration)) {
          return EditResult::Failed;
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
    if (d.move.toNewTrack && !newTrack) return EditResult::Failed;
    if (UsableDestination(view, destinations[i], d.clip) == nullptr) return EditResult::Failed;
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
    if (!Land(project, *destination, std::move(copy), mode, rate)) return EditResult::Failed;
  }
  return EditResult::Changed;
}

bool RefusedRequest(const std::vector<ClipMove>& moves, const std::optional<NewTrackRequest>& newTrack) {
  if (moves.empty()) return true;
  if (!newTrack && std::any_of(moves.begin(), moves.end(), [](const ClipMove& m) { return m.toNewTrack; })) {
    return true;
  }
  return newTrack && newTrack->withSecond && newTrack->secondKind == newTrack->kind;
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
                              std::optional<NewTrackRequest> newTrack, bool autoCrossfade, std::wstring label) {
  if (RefusedRequest(moves, newTrack)) return nullptr;
  if (delta == 0 &&
      std::none_of(moves.begin(), moves.end(), [](const ClipMove& m) { return m.targetTrackId != 0 || m.toNewTrack; })) {
    return nullptr;
  }
  if (label.empty()) label = mode == MoveMode::Insert ? L"Move (Insert)" : L"Move";
  return std::make_unique<SequenceEdit>(
      std::move(label), sequenceId,
      [moves = std::move(moves), delta, mode, newTrack = std::move(newTrack), autoCrossfade](Project& project,
                                                                                            Sequence& sequence) {
        return ApplyMove(project, sequence, moves, delta, mode, newTrack, autoCrossfade);
      });
}

ProjectCommandPtr MoveClips(uint64_t sequenceId, std::vector<uint64_t> clipIds, int64_t delta,
                            uint64_t targetTrackId) {
  if (clipIds.empty()) return nullptr;
  return MoveClipsTo(sequenceId, MovesFor(clipIds, targetTrackId, false), delta, MoveMode::Refuse, std::nullopt,
                     false, std::wstring());
}

ProjectCommandPtr DuplicateClipsTo(uint64_t sequenceId, std::vector<ClipMove> moves, int64_t delta, MoveMode mode,
                                   std::optional<NewTrackRequest> newTrack) {
  if (RefusedRequest(moves, newTrack)) return nullptr;
  return std::make_unique<SequenceEdit>(
      mode == MoveMode::Insert ? L"Duplicate (Insert)" : L"Duplicate", sequenceId,
      [moves = std::move(moves), delta, mode, newTrack = std::move(newTrack)](Project& project, Sequence& sequence) {
        return ApplyDuplicate(project, sequence, moves, delta, mode, newTrack);
      });
}

ProjectCommandPtr DuplicateClips(uint64_t sequenceId, std::vector<uint64_t> clipIds, int64_t delta,
                                 uint64_t targetTrackId, MoveMode mode, std::optional<NewTrackRequest> newTrack) {
  if (clipIds.empty()) return nullptr;
  const bool toNewTrack = newTrack.has_value();
  return DuplicateClipsTo(sequenceId, MovesFor(clipIds, targetTrackId, toNewTrack), delta, mode, std::move(newTrack));
}

}  // namespace mt::project::commands
