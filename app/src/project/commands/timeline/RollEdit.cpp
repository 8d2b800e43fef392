#include "project/commands/timeline/RollEdit.h"

#include <algorithm>
#include <utility>

#include "project/edit/SequenceEdit.h"
#include "project/commands/timeline/TrimClips.h"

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

  bool Refuse(RollEditLimit limit, uint64_t trackId) {
    plan.allowed = false;
    plan.limit = limit;
    plan.trackId = trackId;
    plan.rolls.clear();
    return false;
  }

  // The test every rolled cut must pass; false after recording the limit.
  bool TestCut(const Track& track, uint64_t outgoingId, uint64_t incomingId, bool linked) {
    if (Planned(track.Id())) return true;
    const Clip* outgoing = track.FindClip(outgoingId);
    const Clip* incoming = track.FindClip(incomingId);
    if (outgoing == nullptr || incoming == nullptr) {
      return Refuse(linked ? RollEditLimit::LinkedCutMisaligned : RollEditLimit::NoCut, track.Id());
    }
    const zk::Rational rate = sequence.FrameRate();
    if (!ClipAfterTrim(project, *outgoing, ClipEdge::Tail, plan.target, rate)) {
      return Refuse(linked ? RollEditLimit::LinkedOutgoingHandle : RollEditLimit::OutgoingHandle, track.Id());
    }
    if (!ClipAfterTrim(project, *incoming, ClipEdge::Head, plan.target, rate)) {
      return Refuse(linked ? RollEditLimit::LinkedIncomingHandle : RollEditLimit::IncomingHandle, track.Id());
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

std::wstring RollEditMessage(RollEditLimit limit) {
  switch (limit) {
    case RollEditLimit::None: return std::wstring();
    case RollEditLimit::InvalidTarget: return L"The rolling edit must move to another valid frame";
    case RollEditLimit::NoCut: return L"There is no rolling cut at that exact time";
    case RollEditLimit::TrackLocked: return L"The roll track is locked";
    case RollEditLimit::OutgoingHandle: return L"The outgoing clip has no source handle for that roll";
    case RollEditLimit::IncomingHandle: return L"The incoming clip has no source handle for that roll";
    case RollEditLimit::LinkedTrackLocked: return L"Linked audio is on a locked track. Unlock it to roll this cut";
    case RollEditLimit::LinkedCutMisaligned:
      return L"Linked audio does not share this cut. Restore sync before rolling";
    case RollEditLimit::LinkedOutgoingHandle: return L"The linked audio outgoing clip has no source handle for that roll";
    case RollEditLimit::LinkedIncomingHandle: return L"The linked audio incoming clip has no source handle for that roll";
  }
  return L"The rolling edit was refused";
}

const char* RollEditCode(RollEditLimit limit) {
  switch (limit) {
    case RollEditLimit::None: return "roll_edit_rejected";
    case RollEditLimit::InvalidTarget: return "invalid_roll_target";
    case RollEditLimit::NoCut: return "no_rolling_cut";
    case RollEditLimit::TrackLocked: return "roll_track_locked";
    case RollEditLimit::OutgoingHandle: return "outgoing_handle_exhausted";
    case RollEditLimit::IncomingHandle: return "incoming_handle_exhausted";
    case RollEditLimit::LinkedTrackLocked: return "linked_track_locked";
    case RollEditLimit::LinkedCutMisaligned: return "linked_cut_misaligned";
    case RollEditLimit::LinkedOutgoingHandle: return "linked_outgoing_handle_exhausted";
    case RollEditLimit::LinkedIncomingHandle: return "linked_incoming_handle_exhausted";
  }
  return "roll_edit_rejected";
}

RollPlan BuildRollPlan(const Project& project, const Sequence& sequence, uint64_t trackId, int64_t cut,
                       int64_t newCut) {
  Planner planner{project, sequence, cut, RollPlan{}, {}};
  RollPlan& plan = planner.plan;
  plan.target = zk::SnapToNearestFrame(newCut, sequence.FrameRate());
  if (plan.target < 0 || plan.target == cut) {
    planner.Refuse(RollEditLimit::InvalidTarget, trackId);
    return plan;
  }

  // Primary cuts.
  const std::vector<const Track*> tracks = sequence.AllTracks();
  for (const Track* track : tracks) {
    if (trackId != 0) {
      if (track->Id() != trackId) continue;
      if (track->Read().locked) {
        planner.Refuse(RollEditLimit::TrackLocked, track->Id());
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
    planner.Refuse(RollEditLimit::NoCut, trackId);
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
        planner.Refuse(RollEditLimit::LinkedTrackLocked, track->Id());
        return plan;
      }
      const std::optional<Track::CutPoint> point = track->CutAt(cut, 0);
      const Clip* out = point ? track->FindClip(point->outgoingClipId) : nullptr;
      const Clip* in = point ? track->FindClip(point->incomingClipId) : nullptr;
      if (!point || point->time != cut || out == nullptr || in == nullptr ||
          out->linkGroupId != outgoing->linkGroupId || in->linkGroupId != incoming->linkGroupId) {
        planner.Refuse(RollEditLimit::LinkedCutMisaligned, track->Id());
        return plan;
      }
      if (!planner.TestCut(*track, out->id, in->id, true)) return plan;
    }
  }
  plan.allowed = true;
  plan.limit = RollEditLimit::None;
  plan.trackId = 0;
  return plan;
}

RollEvaluation EvaluateRollEdit(const Project& project, const Sequence& sequence, uint64_t trackId, int64_t cut,
                                int64_t newCut) {
  const RollPlan plan = BuildRollPlan(project, sequence, trackId, cut, newCut);
  return RollEvaluation{plan.allowed, plan.limit, plan.trackId};
}

ProjectCommandPtr RollEdit(uint64_t sequenceId, uint64_t trackId, int64_t cut, int64_t newCut) {
  return std::make_unique<SequenceEdit>(
      L"Roll", sequenceId, [trackId, cut, newCut](Project& project, Sequence& sequence) {
        const RollPlan plan = BuildRollPlan(project, sequence, trackId, cut, newCut);
        if (!plan.allowed) return EditResult::Failed;
        const zk::Rational rate = sequence.FrameRate();
        for (const PlannedRoll& roll : plan.rolls) {
          Track* track = sequence.FindTrack(roll.trackId);
          if (track == nullptr) return EditResult::Failed;
          // The shrinking clip goes first so that the other can grow into the freed time.
          const bool later = roll.cut <= plan.target;
          const bool rolled =
              later ? track->TrimHead(roll.incomingClipId, plan.target, rate) &&
                          track->TrimTail(roll.outgoingClipId, plan.target, rate)
                    : track->TrimTail(roll.outgoingClipId, plan.target, rate) &&
                          track->TrimHead(roll.incomingClipId, plan.target, rate);
          if (!rolled) return EditResult::Failed;
        }
        return EditResult::Changed;
      });
}

}  // namespace mt::project::commands
