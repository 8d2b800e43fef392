#pragma once
// How fast and in which direction clips play their source, and how animated images
// repeat. Speed, reverse and rate changes share ApplyClipSpeeds: each clip takes its new
// speed, its duration is recomputed from its unchanged source range (picture clips in
// whole frames, at least one), its animation is rescaled to the new length, and then
// either the material after it moves along (ripple) or a clip that grew into its
// neighbour fails the edit. The clip's start never moves.
//
// Factories return a sequence edit, or null when their arguments are refused (saying why
// in `why` when given); callers apply their own ranges beyond requiring a positive rate.
// Durations and ripple deltas are checked: a rate that would make a clip longer than a
// project can hold fails the edit instead of wrapping. A failed edit says why. UI thread
// only.

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/core/Time.h"
#include "project/Clip.h"
#include "project/Project.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project::commands {

// Given a clip before the change, the speed to give it.
using SpeedFunction = std::function<Speed(const Clip&)>;

// "Set Clip Speed": the whole speed (rate, reverse, preserve pitch). Null for no ids, a
// zero denominator or a numerator of 0 or less.
ProjectCommandPtr SetClipSpeed(uint64_t sequenceId, std::vector<uint64_t> clipIds, Speed speed, bool ripple,
                               Refusal* why = nullptr);
// "Reverse": only the direction. Null for no ids.
ProjectCommandPtr SetClipReverse(uint64_t sequenceId, std::vector<uint64_t> clipIds, bool reverse, bool ripple,
                                 Refusal* why = nullptr);
// "Set Clip Speed": only the rate. Null as SetClipSpeed.
ProjectCommandPtr SetClipRate(uint64_t sequenceId, std::vector<uint64_t> clipIds, zk::Rational rate, bool ripple,
                              Refusal* why = nullptr);
// "Set GIF Playback": play count (0 repeats for the whole clip, n plays n cycles) and
// ping-pong of animated images; other clips, missing clips and clips on locked tracks
// are passed over. Null for a play count outside 0..1000 or no ids.
ProjectCommandPtr SetAnimatedImagePlayback(uint64_t sequenceId, std::vector<uint64_t> clipIds, int32_t playCount,
                                           bool pingPong);

// Fails when a listed clip (or a cue travelling with a listed graphic) lies on a locked
// track, when without ripple a lengthened clip would run into the next clip, and when
// with ripple two listed clips on one track end within one frame of each other; `why`
// (when given) says which.
EditResult ApplyClipSpeeds(Project& project, Sequence& sequence, const std::vector<uint64_t>& clipIds, bool ripple,
                           const SpeedFunction& speedOf, Refusal* why = nullptr);

}  // namespace mt::project::commands
