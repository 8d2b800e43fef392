#pragma once
// Undoable edits of a sound clip's level: nudge the volume by a step (a held key folds
// into one undo step), set it, apply loudness-normalization offsets, set one channel's
// level; and the plan of a normalization offset. UI thread only, except PlanNormalizeGain
// (pure).
//
// Every volume value these edits write, constant or key, is clamped to -60 .. +12 dB.
// Channel levels are linear factors 0 .. 1, one per source channel from 0 (a missing
// entry is 1); trailing entries of 1 are dropped, so unity on every channel is an empty
// list. Only audio clips on unlocked tracks are written; others are passed over. The
// edits never fail: nothing to do when no clip changed. All affect derived output.

#include <cstdint>
#include <vector>

#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project::commands {

inline constexpr double kMinClipGainDb = -60.0;
inline constexpr double kMaxClipGainDb = 12.0;
// A measured loudness or peak at or below this counts as silence (no measurement).
inline constexpr double kSilenceFloorDb = -150.0;
inline constexpr int32_t kMaxAddressedChannels = 64;

// Adds `stepDb` to every value of each clip's volume curve. "Clip Volume " + the step as
// "%+.1f dB". A GainNudgeEdit: nudges of the same clips in the same direction fold. Null
// for a step of 0 or not finite, or an empty list.
ProjectCommandPtr AdjustClipGain(uint64_t sequenceId, std::vector<uint64_t> clipIds, double stepDb,
                                 Refusal* why = nullptr);
// Makes each clip's volume the constant `gainDb` (clamped), without keys. "Clip Volume "
// + the clamped gain as "%+.1f dB". Null for a gain that is not finite or an empty list.
ProjectCommandPtr SetClipGain(uint64_t sequenceId, std::vector<uint64_t> clipIds, double gainDb,
                              Refusal* why = nullptr);

struct ClipGainOffset {
  uint64_t clipId = 0;
  double offsetDb = 0.0;
  friend bool operator==(const ClipGainOffset&, const ClipGainOffset&) = default;
};
// Adds each entry's offset to its clip's volume curve; entries whose offset is 0 or not
// finite are passed over. "Normalize Loudness". Null for an empty list.
ProjectCommandPtr NormalizeClipLoudness(uint64_t sequenceId, std::vector<ClipGainOffset> offsets);

// Sets channel `channel` (from 0) of each clip to `level` (clamped to 0 .. 1), for
// clips whose source has that channel. "Set Channel <channel + 1> Level". Null for a
// level that is not finite, a channel outside 0 .. 63 or an empty list.
ProjectCommandPtr SetClipChannelLevel(uint64_t sequenceId, std::vector<uint64_t> clipIds, int32_t channel, double level,
                                      Refusal* why = nullptr);

struct NormalizeGainPlan {
  double appliedDb = 0.0;  // the offset to apply
  double wantedDb = 0.0;   // target less measured loudness
  bool limited = false;    // applied was lowered to keep the true peak under the ceiling
  friend bool operator==(const NormalizeGainPlan&, const NormalizeGainPlan&) = default;
};
// The offset that brings a clip measured at `loudnessLufs` (true peak `peakDbtp`) to
// `targetLufs` without its peak passing `ceilingDbtp`. All zero for a silent or
// non-finite loudness or a non-finite target; a silent or non-finite peak never limits.
// The applied offset may be negative when the peak already lies above the ceiling.
NormalizeGainPlan PlanNormalizeGain(double loudnessLufs, double peakDbtp, double targetLufs,
                                    double ceilingDbtp) noexcept;

}  // namespace mt::project::commands
