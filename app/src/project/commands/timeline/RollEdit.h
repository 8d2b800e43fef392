#pragma once
// Rolling edits: the cut between two adjacent clips moves to a new time; the outgoing
// clip gives exactly what the incoming clip gains and nothing else on the timeline moves.
// Linked partners (picture and sound of one source) on sync-locked tracks roll with it.
// A planner decides whether the roll is possible and, if not, names the limit that stops
// it in a refusal (the Roll codes of Refusal.h, naming the track concerned); the command
// applies the plan and gives the same refusal. UI thread only; the planner only reads.
//
//   before:  | outgoing      | incoming      |
//   later:   | outgoing        | incoming    |     the cut moves, nothing else does

#include <cstdint>
#include <string>
#include <vector>

#include "project/Project.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project::commands {

struct PlannedRoll {
  uint64_t trackId = 0;
  int64_t cut = 0;
  uint64_t outgoingClipId = 0;
  uint64_t incomingClipId = 0;
};

struct RollPlan {
  bool allowed = false;
  // Why not: a Roll code naming the track it concerns (the sequence when a search of
  // the targeted tracks found no cut); code None when allowed.
  Refusal refusal;
  int64_t target = 0;              // the new cut, snapped to the nearest frame
  std::vector<PlannedRoll> rolls;  // empty when refused
};

// What a caller may show before trying a roll.
struct RollEvaluation {
  bool allowed = false;
  Refusal refusal;
};

// `trackId` 0 searches every targeted, unlocked track for the cut.
RollPlan BuildRollPlan(const Project& project, const Sequence& sequence, uint64_t trackId, int64_t cut, int64_t newCut);
RollEvaluation EvaluateRollEdit(const Project& project, const Sequence& sequence, uint64_t trackId, int64_t cut,
                                int64_t newCut);
// "Roll"; never refuses. The edit fails with the plan's refusal when the plan is refused.
ProjectCommandPtr RollEdit(uint64_t sequenceId, uint64_t trackId, int64_t cut, int64_t newCut);

}  // namespace mt::project::commands
