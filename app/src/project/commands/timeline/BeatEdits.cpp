#include "project/commands/timeline/BeatEdits.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>
#include <utility>

#include "project/commands/timeline/BondedClips.h"
#include "project/commands/timeline/Ripple.h"
#include "project/edit/Refusal.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

using Range = std::pair<int64_t, int64_t>;  // [start, end) ticks

bool Overlaps(const Range& a, const Range& b) {
  return a.first < b.second && b.first < a.second;
}

// The common start of both planners: the units of the expanded selection. False when the
// plan already has its status.
bool TakeUnits(const Sequence& sequence, const std::vector<uint64_t>& clipIds, BeatEditPlan& plan,
               std::vector<BeatUnit>& taken) {
  plan.status = BeatEditStatus::NoSelection;
  if (clipIds.empty()) return false;
  const std::vector<uint64_t> expanded = ExpandBondedClips(sequence, clipIds);
  if (expanded.empty()) return false;
  for (BeatUnit& unit : BuildBeatUnits(sequence, expanded)) {
    if (unit.locked) {
      plan.lockedClips += unit.clipIds.size();
      continue;
    }
    plan.targetClipIds.insert(plan.targetClipIds.end(), unit.clipIds.begin(), unit.clipIds.end());
    taken.push_back(std::move(unit));
  }
  if (taken.empty()) {
    plan.status = BeatEditStatus::Locked;
    return false;
  }
  std::sort(plan.targetClipIds.begin(), plan.targetClipIds.end());
  return true;
}

// Copies the beats into the plan; false with the status set when there are none.
bool TakeBeats(const BeatSource& source, BeatEditPlan& plan) {
  plan.beats = source.beats;
  if (!plan.beats.empty()) return true;
  plan.status = source.analysisMissing ? BeatEditStatus::Analyzing
                : source.noPulse       ? BeatEditStatus::NoPulse
                                       : BeatEditStatus::NoBeatSource;
  return false;
}

bool InList(const std::vector<uint64_t>& sorted, uint64_t id) {
  return std::binary_search(sorted.begin(), sorted.end(), id);
}

// Whether `unit` shifted by `shift` fits among the obstacles; see PlanDistributeToBeats.
bool UnitFits(const Sequence& sequence, const BeatUnit& unit, int64_t shift, const std::vector<uint64_t>& targets,
              const std::map<uint64_t, std::vector<Range>>& placed,
              const std::map<uint64_t, std::multiset<Range>>& beforeMove) {
  for (uint64_t id : unit.clipIds) {
    const Track* track = sequence.FindTrackOfClip(id);
    if (track == nullptr) continue;
    const Clip* clip = track->FindClip(id);
    if (clip->timelineDuration < 1) return false;
    const Range moved{clip->timelineStart + shift, clip->timelineStart + shift + clip->timelineDuration};
    if (moved.first < 0) return false;
    for (const Track::ClipPtr& other : track->Clips()) {
      if (!InList(targets, other->id) && Overlaps(moved, {other->timelineStart, ClipTimelineEnd(*other)})) {
        return false;
      }
    }
    if (const auto at = placed.find(track->Id()); at != placed.end()) {
      for (const Range& r : at->second) {
        if (Overlaps(moved, r)) return false;
      }
    }
    if (const auto at = beforeMove.find(track->Id()); at != beforeMove.end()) {
      for (const Range& r : at->second) {
        if (Overlaps(moved, r)) return false;
      }
    }
  }
  return true;
}

EditResult ApplyCutOnBeats(Project& project, Sequence& sequence, const std::vector<uint64_t>& clipIds, Refusal& why) {
  const BeatEditPlan plan = PlanCutOnBeats(sequence, project, clipIds);
  if (plan.status == BeatEditStatus::NoBeatsInRange || plan.status == BeatEditStatus::NothingToDo) {
    return EditResult::Unchanged;
  }
  if (plan.status != BeatEditStatus::Ready) {
    return Refuse(why, plan.status == BeatEditStatus::Locked ? RefusalCode::TrackLocked : RefusalCode::Refused);
  }
  std::unordered_set<uint64_t> targets(plan.targetClipIds.begin(), plan.targetClipIds.end());
  int64_t cuts = 0;
  for (int64_t beat : plan.beats) {
    // One split across every track whose target clip the beat crosses, so right pieces
    // of one link group cut here share a new group and a lone right piece is unlinked.
    std::vector<uint64_t> tracks;
    for (const Track* track : std::as_const(sequence).AllTracks()) {
      if (track->Read().locked) continue;
      const Clip* clip = track->ClipAt(beat);
      if (clip == nullptr || !targets.contains(clip->id)) continue;
      if (clip->timelineStart < beat && beat < ClipTimelineEnd(*clip)) tracks.push_back(track->Id());
    }
    if (tracks.empty()) continue;
    if (!SplitDirectAt(project, sequence, tracks, beat)) return Refuse(why, RefusalCode::TrackMissing);
    for (uint64_t trackId : tracks) {
      const Track* track = std::as_const(sequence).FindTrack(trackId);
      const Clip* right = track ? track->ClipAt(beat) : nullptr;
      if (right == nullptr || right->timelineStart != beat) continue;
      targets.insert(right->id);
      ++cuts;
    }
  }
  return cuts > 0 ? EditResult::Changed : EditResult::Unchanged;
}

EditResult ApplyDistributeToBeats(Project& project, Sequence& sequence, const std::vector<uint64_t>& clipIds,
                                  Refusal& why) {
  const BeatEditPlan plan = PlanDistributeToBeats(sequence, project, clipIds);
  if (plan.status == BeatEditStatus::NothingToDo) return EditResult::Unchanged;
  if (plan.status != BeatEditStatus::Ready) {
    return Refuse(why, plan.status == BeatEditStatus::Locked ? RefusalCode::TrackLocked : RefusalCode::Refused);
  }
  std::vector<Clip> lifted;
  lifted.reserve(plan.moves.size());
  for (const BeatMove& move : plan.moves) {
    Track* track = sequence.FindTrack(move.trackId);
    if (track == nullptr) return Refuse(why, RefusalCode::TrackMissing, TrackRef(move.trackId));
    const Clip* clip = std::as_const(*track).FindClip(move.clipId);
    if (clip == nullptr) return Refuse(why, RefusalCode::ClipMissing, ClipRef(move.clipId));
    lifted.push_back(*clip);
    if (!track->Remove(move.clipId)) return Refuse(why, RefusalCode::Refused, ClipRef(move.clipId));
  }
  for (size_t i = 0; i < plan.moves.size(); ++i) {
    Track* track = sequence.FindTrack(plan.moves[i].trackId);
    if (track == nullptr) return Refuse(why, RefusalCode::TrackMissing, TrackRef(plan.moves[i].trackId));
    lifted[i].timelineStart = plan.moves[i].newStart;
    if (!track->Insert(std::move(lifted[i]))) {
      return Refuse(why, RefusalCode::ClipsWouldOverlap, ClipRef(plan.moves[i].clipId));
    }
  }
  return EditResult::Changed;
}

}  // namespace

const char* BeatEditStatusToken(BeatEditStatus status) noexcept {
  switch (status) {
    case BeatEditStatus::NoSelection:
      return "no_selection";
    case BeatEditStatus::NoBeatSource:
      return "no_beat_source";
    case BeatEditStatus::Analyzing:
      return "analyzing";
    case BeatEditStatus::NoPulse:
      return "no_pulse";
    case BeatEditStatus::NoBeatsInRange:
      return "no_beats_in_range";
    case BeatEditStatus::Locked:
      return "locked";
    case BeatEditStatus::NothingToDo:
      return "nothing_to_do";
    default:
      return "ready";
  }
}

BeatEditPlan PlanCutOnBeats(const Sequence& sequence, const Project& project, const std::vector<uint64_t>& clipIds) {
  BeatEditPlan plan;
  std::vector<BeatUnit> taken;
  if (!TakeUnits(sequence, clipIds, plan, taken)) return plan;
  if (!TakeBeats(CollectBeatSource(sequence, project, {}), plan)) return plan;
  for (uint64_t id : plan.targetClipIds) {
    const Clip* clip = sequence.FindClip(id);
    if (clip == nullptr) continue;
    const auto first = std::upper_bound(plan.beats.begin(), plan.beats.end(), clip->timelineStart);
    const auto last = std::lower_bound(plan.beats.begin(), plan.beats.end(), ClipTimelineEnd(*clip));
    const int64_t count = first < last ? last - first : 0;
    plan.cutCount += count;
    if (count > 0) ++plan.clipsAffected;
  }
  plan.status = plan.cutCount == 0 ? BeatEditStatus::NoBeatsInRange : BeatEditStatus::Ready;
  return plan;
}

BeatEditPlan PlanDistributeToBeats(const Sequence& sequence, const Project& project,
                                   const std::vector<uint64_t>& clipIds) {
  BeatEditPlan plan;
  std::vector<BeatUnit> taken;
  if (!TakeUnits(sequence, clipIds, plan, taken)) return plan;
  if (!TakeBeats(CollectBeatSource(sequence, project, plan.targetClipIds), plan)) return plan;
  size_t beat = std::lower_bound(plan.beats.begin(), plan.beats.end(), taken.front().start) - plan.beats.begin();
  if (beat == plan.beats.size()) {
    plan.status = BeatEditStatus::NoBeatsInRange;
    return plan;
  }

  // Per track: where the units sit before any move, and what has been placed so far.
  std::map<uint64_t, std::multiset<Range>> beforeMove;
  std::map<uint64_t, std::vector<Range>> placed;
  const auto eachClip = [&](const BeatUnit& unit, auto&& visit) {
    for (uint64_t id : unit.clipIds) {
      const Track* track = sequence.FindTrackOfClip(id);
      if (track != nullptr) visit(*track, *track->FindClip(id));
    }
  };
  for (const BeatUnit& unit : taken) {
    eachClip(unit, [&](const Track& track, const Clip& clip) {
      beforeMove[track.Id()].insert({clip.timelineStart, ClipTimelineEnd(clip)});
    });
  }

  bool beatsLeft = true;
  for (const BeatUnit& unit : taken) {
    if (!beatsLeft) {
      plan.unplacedClips += unit.clipIds.size();
      continue;
    }
    eachClip(unit, [&](const Track& track, const Clip& clip) {
      auto& held = beforeMove[track.Id()];
      held.erase(held.find({clip.timelineStart, ClipTimelineEnd(clip)}));
    });
    while (beat < plan.beats.size() &&
           !UnitFits(sequence, unit, plan.beats[beat] - unit.start, plan.targetClipIds, placed, beforeMove)) {
      ++beat;
    }
    if (beat == plan.beats.size()) {
      beatsLeft = false;
      plan.unplacedClips += unit.clipIds.size();
      continue;
    }
    const int64_t shift = plan.beats[beat] - unit.start;
    eachClip(unit, [&](const Track& track, const Clip& clip) {
      placed[track.Id()].push_back({clip.timelineStart + shift, ClipTimelineEnd(clip) + shift});
      if (shift != 0) {
        plan.moves.push_back({clip.id, track.Id(), clip.timelineStart, clip.timelineStart + shift});
      }
    });
    ++beat;
  }
  plan.clipsAffected = plan.moves.size();
  if (!plan.moves.empty()) {
    plan.status = BeatEditStatus::Ready;
  } else if (plan.unplacedClips == plan.targetClipIds.size()) {
    plan.status = BeatEditStatus::NoBeatsInRange;
  } else {
    plan.status = BeatEditStatus::NothingToDo;
  }
  return plan;
}

ProjectCommandPtr CutOnBeats(uint64_t sequenceId, std::vector<uint64_t> clipIds) {
  if (clipIds.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(
      L"Cut on Beats", sequenceId,
      SequenceEdit::ExplainedEditFunction([ids = std::move(clipIds)](Project& p, Sequence& s, Refusal& why) {
        return ApplyCutOnBeats(p, s, ids, why);
      }));
}

ProjectCommandPtr DistributeToBeats(uint64_t sequenceId, std::vector<uint64_t> clipIds) {
  if (clipIds.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(
      L"Distribute to Beats", sequenceId,
      SequenceEdit::ExplainedEditFunction([ids = std::move(clipIds)](Project& p, Sequence& s, Refusal& why) {
        return ApplyDistributeToBeats(p, s, ids, why);
      }));
}

}  // namespace mt::project::commands
