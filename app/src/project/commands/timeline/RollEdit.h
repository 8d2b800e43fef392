#pragma once
// Rolling edits: the cut between two adjacent clips moves to a new time; the outgoing
// clip gives exactly what the incoming clip gains and nothing else on the timeline moves.
// Linked partners (picture and sound of one source) on sync-locked tracks roll with it.
// A planner decides whether the roll is possible and, if not, names the limit that stops
// it; the command applies the plan. UI thread only; the planner only reads.

#include <cstdint>
#include <string>
#include <vector>

#include "project/Project.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

// What stops a roll. Each has a message for users and a code for automation.
enum class RollEditLimit : int32_t {
  None = 0,
  InvalidTarget = 1,            // the new cut is not another valid frame
  NoCut = 2,                    // no clip ends and another starts exactly there
  TrackLocked = 3,              // the named track is locked
  OutgoingHandle = 4,           // the outgoing clip's source cannot reach the new cut
  IncomingHandle = 5,           // the incoming clip's source cannot reach the new cut
  LinkedTrackLocked = 6,        // a linked partner lies on a locked sync-locked track
  LinkedCutMisaligned = 7,      // a linked partner track has no matching cut
  LinkedOutgoingHandle = 8,     // as OutgoingHandle, on a partner's cut
  LinkedIncomingHandle = 9,     // as IncomingHandle, on a partner's cut
};

// The whole-sentence message of a limit; empty for None, a general refusal for values
// outside the table.
std::wstring RollEditMessage(RollEditLimit limit);
// The automation code; "roll_edit_rejected" for None and for values outside the table.
const char* RollEditCode(RollEditLimit limit);

struct PlannedRoll {
  uint64_t trackId = 0;
  int64_t cut = 0;
  uint64_t outgoingClipId = 0;
  uint64_t incomingClipId = 0;
};

struct RollPlan {
  bool allowed = false;
  RollEditLimit limit = RollEditLimit::None;
  uint64_t trackId = 0;  // the track the limit concerns
  int64_t target = 0;    // the new cut, snapped to the nearest frame
  std::vector<PlannedRoll> rolls;  // empty when refused
};

// What a caller may show before trying a roll.
struct RollEvaluation {
  bool allowed = false;
  RollEditLimit limit = RollEditLimit::None;
  uint64_t trackId = 0;
};

// `trackId` 0 searches every targeted, unlocked track for the cut.
RollPlan BuildRollPlan(const Project& project, const Sequence& sequence, uint64_t trackId, int64_t cut, int64_t newCut);
RollEvaluation EvaluateRollEdit(const Project& project, const Sequence& sequence, uint64_t trackId, int64_t cut,
                                int64_t newCut);
// "Roll"; never refuses. The edit fails when the plan is refused.
ProjectCommandPtr RollEdit(uint64_t sequenceId, uint64_t trackId, int64_t cut, int64_t newCut);

}  // namespace mt::project::commands
