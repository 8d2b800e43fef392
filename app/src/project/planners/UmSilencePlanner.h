#pragma once
// The plan of "Um/Silence Removal": which stretches of the selected clips' audio to cut
// (pauses, filler words, words said twice in a row), found in the audio analysis and
// the linked transcripts, as timeline ranges with counts and a status. A pure read of
// the sequence and project; the silence-removal dialog re-plans on every change of its
// settings and hands a ready plan's ranges to UmSilenceRemoval (commands/timeline).
// UI thread (the envelope source's thread).

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "project/Project.h"
#include "project/Sequence.h"
#include "project/commands/timeline/SilenceRemoval.h"
#include "project/planners/AudioEnvelopeSource.h"

namespace mt::project {

enum class AutoEditStatus : int32_t {
  Ready = 0,
  NoSelection = 1,
  NoAudio = 2,
  NoAnalysis = 3,
  Analyzing = 4,
  NoTranscript = 5,
  NothingFound = 6,
  AllSilent = 7,
  Locked = 8,
  NothingToDo = 9,
  NestedNoAudio = 10,
  NestedSilent = 11,
};
// The status's sentence for the user ("Ready", "Select a clip with audio", ...);
// "Nothing to do" for a value outside the table.
std::wstring_view AutoEditStatusText(AutoEditStatus status) noexcept;
// The token automation reports ("ready", "no_selection", ...); "nothing_to_do" outside.
const char* AutoEditStatusToken(AutoEditStatus status) noexcept;

struct AutoEditPlan {
  AutoEditStatus status = AutoEditStatus::NoSelection;
  std::vector<commands::AutoEditRange> ranges;  // ascending, not overlapping
  std::vector<uint64_t> targetClipIds;          // ascending
  int64_t totalRemoved = 0;                     // ticks
  int64_t resultingDuration = 0;                // ticks: the sequence's, or after the cuts once ready
  uint64_t lockedClips = 0;
  uint64_t transitions = 0;  // ranges left out because they touch a transition
  uint64_t lowConfidenceWords = 0;
  uint64_t tightWords = 0;
  bool transcriptUnavailable = false;
  bool overlappingAudioKept = false;  // a pause was kept because another clip sounds there
  double analysisSeconds = 0.0;       // progress of a running analysis
  double mediaSeconds = 0.0;          // duration of the source last looked at
  uint64_t mediaId = 0;               // the source last looked at
  int32_t streamIndex = 0;
  std::wstring analysisError;

  friend bool operator==(const AutoEditPlan&, const AutoEditPlan&) = default;
};

// Plans the removal over the selection closed over links and groups. Every obstacle is a
// status; a status that stops the planning leaves the counts and notes made so far and
// no ranges.
AutoEditPlan PlanUmSilenceRemoval(const Sequence& sequence, const Project& project,
                                  const std::vector<uint64_t>& clipIds, const commands::AutoEditSettings& settings,
                                  const AudioEnvelopeSource& envelopes);

// Appends the cut of source ticks [sourceStart, sourceEnd) of `audioClip` (clamped to
// its source range) as a timeline range, when anything is left. A silence starts at the
// start of its frame, a word cut at the next frame boundary (it never starts before the
// word); the end is floored to its frame; both stay inside the clip.
void AddCandidate(std::vector<commands::AutoEditRange>& list, const Clip& audioClip, int64_t sourceStart,
                  int64_t sourceEnd, commands::AutoEditReason reason, std::wstring text, zk::Rational frameRate);

// The sequence's duration after the ranges are cut with ripple from the tracks in the
// set; other tracks keep their length.
int64_t ResultingSequenceDuration(const Sequence& sequence, const std::set<uint64_t>& rippleTracks,
                                  const std::vector<commands::AutoEditRange>& ranges);

}  // namespace mt::project
