#pragma once
// Fitting selected clips to the beats of the music in a sequence. The beats are those of
// the audio clips that show beats (CollectBeatSource). Clips bonded by link or group act
// as one unit; a unit with a clip on a locked track is left alone.
//
// Cut on Beats cuts every selected clip at each beat strictly inside it:
//
//   beats      |     |          clip  [0.5 s .. 3 s) with beats at 1 s and 2 s
//   before   AAAAAAAAAAA
//   after    AA|AAAA|AAAA        three pieces
//
// Distribute to Beats moves the units, in timeline order, so that each starts on a beat
// of its own, one unit per beat, landing on nothing:
//
//   beats    | | | | | |
//   before    A    B      C      ->     A B C   (each on the next beat it fits)
//
// The planners read an unchanged sequence and report counts and a status; the commands
// plan again when they are applied. UI thread only; nothing throws or produces text.

#include <cstdint>
#include <vector>

#include "project/Project.h"
#include "project/Sequence.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project::commands {

enum class BeatEditStatus : int32_t {
  Ready = 0,           // there is work to do
  NoSelection = 1,     // no clip given, or none of the ids is a clip of the sequence
  NoBeatSource = 2,    // no audio clip shows analysed beats
  Analyzing = 3,       // no beats yet: a shown-beat clip's media awaits its beat analysis
  NoPulse = 4,         // no beats: a shown-beat clip's media was analysed and holds none
  NoBeatsInRange = 5,  // no beat falls where it could be used
  Locked = 6,          // every unit is locked, or no clip lies on a track
  NothingToDo = 7,     // distribute only: no unit needs to move
};
// "ready", "no_selection", "no_beat_source", "analyzing", "no_pulse", "no_beats_in_range",
// "locked", "nothing_to_do"; "ready" for a value outside the table.
const char* BeatEditStatusToken(BeatEditStatus status) noexcept;

struct BeatMove {
  uint64_t clipId = 0;
  uint64_t trackId = 0;
  int64_t oldStart = 0;  // ticks
  int64_t newStart = 0;

  friend bool operator==(const BeatMove&, const BeatMove&) = default;
};

// Plans hold values only, no references into the sequence.
struct BeatEditPlan {
  BeatEditStatus status = BeatEditStatus::NoSelection;
  std::vector<int64_t> beats;           // ticks, ascending, unique, frame-aligned
  std::vector<uint64_t> targetClipIds;  // clips of the unlocked units, ascending
  int64_t cutCount = 0;                 // cut plan: the number of cuts
  std::vector<BeatMove> moves;          // distribute plan: in plan order
  uint64_t clipsAffected = 0;           // cut: targets with a cut; distribute: moves
  uint64_t lockedClips = 0;             // clips of locked units
  uint64_t unplacedClips = 0;           // distribute: clips of units no beat was left for

  friend bool operator==(const BeatEditPlan&, const BeatEditPlan&) = default;
};

BeatEditPlan PlanCutOnBeats(const Sequence& sequence, const Project& project, const std::vector<uint64_t>& clipIds);
// The moved clips supply no beats to their own distribution.
BeatEditPlan PlanDistributeToBeats(const Sequence& sequence, const Project& project,
                                   const std::vector<uint64_t>& clipIds);

// "Cut on Beats". Null for an empty list. When applied: nothing to do for the statuses
// NoBeatsInRange and NothingToDo, failed for the other refusals. Right pieces of one
// link group cut at one beat share a new link group; a lone right piece is unlinked.
ProjectCommandPtr CutOnBeats(uint64_t sequenceId, std::vector<uint64_t> clipIds);
// "Distribute to Beats". Null for an empty list. When applied: nothing to do for
// NothingToDo, failed for any other refusal (NoBeatsInRange included). Every moved clip
// is lifted before any is dropped, so units may pass one another; nothing else moves.
ProjectCommandPtr DistributeToBeats(uint64_t sequenceId, std::vector<uint64_t> clipIds);

}  // namespace mt::project::commands
