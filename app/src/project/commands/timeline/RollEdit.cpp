#include "project/commands/timeline/RollEdit.h"

#include <algorithm>
#include <utility>

#include "project/commands/timeline/TrimClips.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

struct Planner {
  const Project& project;
  const Sequence& sequence;
  int64_t cut = 0;
  RollPlan plan;
  std::vector<uint64_t> plannedTracks;

  bool Planned(uint64_t trackId) const {
    return std::find(plannedTracks.begin(), plannedTracks.end(), trackId) != plannedTracks.end();
  }

  bool Refuse(RefusalCode code, uint64_t trackId) {
    plan.allowed = false;
    plan.refusal = MakeRefusal(code, trackId != 0 ? TrackRef(trackId) : SequenceRef(sequence.Id()));
    plan.rolls.clear();
    return false;
  }

  // The test every rolled cut must pass; false after recording the limit.
  bool TestCut(const Track& track, uint64_t outgoingId, uint64_t incomingId, bool linked) {
    if (Planned(track.Id())) return true;
    const Clip* outgoing = track.FindClip(outgoingId);
    const Clip* incoming = track.FindClip(incomingId);
    if (outgoing == nullptr || incoming == nullptr) {
      return Refuse(linked ? RefusalCode::RollLinkedCutMisaligned : RefusalCode::RollNoCut, track.Id());
    }
    const zk::Rational rate = sequence.FrameRate();
    if (!ClipAfterTrim(project, *outgoing, ClipEdge::Tail, plan.target, rate)) {
      return Refuse(linked ? RefusalCode::RollLinkedOutgoingHandle : RefusalCode::RollOutgoingHandle, track.Id());
    }
    if (!ClipAfterTrim(project, *incoming, ClipEdge::Head, plan.target, rate)) {
      return Refuse(linked ? RefusalCode::RollLinkedIncomingHandle : RefusalCode::RollIncomingHandle, track.Id());
    }
    plan.rolls.push_back({track.Id(), cut, outgoingId, incomingId});
    plannedTracks.push_back(track.Id());
    return true;
  }
};

bool HoldsGroupClip(const Track& track, uint64_t groupA, uint64_t groupB) {
  for (const Track::ClipPtr& clip : track.Clips()) {
    if (clip->linkGroupId != 0 && (clip->linkGroupId == groupA || clip->linkGroupId == groupB)) return true;
  }
  return false;
}

}  // namespace

RollPlan BuildRollPlan(const Project& project, const Sequence& sequence, uint64_t trackId, int64_t cut,
                       int64_t newCut) {
  Planner planner{project, sequence, cut, RollPlan{}, {}};
  RollPlan& plan = planner.plan;
  plan.target = zk::SnapToNearestFrame(newCut, sequence.FrameRate());
  if (plan.target < 0 || plan.target == cut) {
    planner.Refuse(RefusalCode::RollTargetInvalid, trackId);
    return plan;
  }

  // Primary cuts.
  const std::vector<const Track*> tracks = sequence.AllTracks();
  for (const Track* track : tracks) {
    if (trackId != 0) {
      if (track->Id() != trackId) continue;
      if (track->Read().locked) {
        planner.Refuse(RefusalCode::RollTrackLocked, track->Id());
        return plan;
      }
    } else if (!track->Read().targeted || track->Read().locked) {
      continue;
    }
    const std::optional<Track::CutPoint> point = track->CutAt(cut, 0);
    if (!point || point->time != cut || point->outgoingClipId == 0 || point->incomingClipId == 0) continue;
    if (!planner.TestCut(*track, point->outgoingClipId, point->incomingClipId, false)) return plan;
  }
  if (plan.rolls.empty()) {
    planner.Refuse(RefusalCode::RollNoCut, trackId);
    return plan;
  }

  // Linked partners on sync-locked tracks roll with the primary cuts.
  const std::vector<PlannedRoll> primary = plan.rolls;
  for (const PlannedRoll& roll : primary) {
    const Clip* outgoing = sequence.FindClip(roll.outgoingClipId);
    const Clip* incoming = sequence.FindClip(roll.incomingClipId);
    if (outgoing == nullptr || incoming == nullptr || outgoing->linkGroupId == 0 || incoming->linkGroupId == 0) {
      continue;
    }
    for (const Track* track : tracks) {
      if (!track->Read().syncLocked || planner.Planned(track->Id())) continue;
      if (!HoldsGroupClip(*track, outgoing->linkGroupId, incoming->linkGroupId)) continue;
      if (track->Read().locked) {
        planner.Refuse(RefusalCode::RollLinkedTrackLocked, track->Id());
        return plan;
      }
      const std::optional<Track::CutPoint> point = track->CutAt(cut, 0);
      const Clip* out = point ? track->FindClip(point->outgoingClipId) : nullptr;
      const Clip* in = point ? track->FindClip(point->incomingClipId) : nullptr;
      if (!point || point->time != cut || out == nullptr || in == nullptr ||
          out->linkGroupId != outgoing->linkGroupId || in->linkGroupId != incoming->linkGroupId) {
        planner.Refuse(RefusalCode::RollLinkedCutMisaligned, track->Id());
        return plan;
      }
      if (!planner.TestCut(*track, out->id, in->id, true)) return plan;
    }
  }
  plan.allowed = true;
  plan.refusal = Refusal{};
  return plan;
}

RollEvaluation EvaluateRollEdit(const Project& project, const Sequence& sequence, uint64_t trackId, int64_t cut,
                                int64_t newCut) {
  const RollPlan plan = BuildRollPlan(project, sequence, trackId, cut, newCut);
  return RollEvaluation{plan.allowed, plan.refusal};
}

ProjectCommandPtr RollEdit(uint64_t sequenceId, uint64_t trackId, int64_t cut, int64_t newCut) {
  return std::make_unique<SequenceEdit>(
      L"Roll", sequenceId, [trackId, cut, newCut](Project& project, Sequence& sequence, Refusal& why) {
        const RollPlan plan = BuildRollPlan(project, sequence, trackId, cut, newCut);
        if (!plan.allowed) {
          why = plan.refusal;
          return EditResult::Failed;
        }
        const zk::Rational rate = sequence.FrameRate();
        for (const PlannedRoll& roll : plan.rolls) {
          Track* track = sequence.FindTrack(roll.trackId);
          if (track == nullptr) return EditResult::Failed;
          // The shrinking clip goes first so that the other can grow into the freed time.
          const bool later = roll.cut <= plan.target;
          const bool rolled = later ? track->TrimHead(roll.incomingClipId, plan.target, rate) &&
                                          track->TrimTail(roll.outgoingClipId, plan.target, rate)
                                    : track->TrimTail(roll.outgoingClipId, plan.target, rate) &&
                                          track->TrimHead(roll.incomingClipId, plan.target, rate);
          if (!rolled) return EditResult::Failed;
        }
        return EditResult::Changed;
      });
}

}  // namespace mt::project::commands
