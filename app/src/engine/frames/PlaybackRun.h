#pragma once
// The arithmetic of playback runs: while the program monitor plays, the
// worker renders the following frames by itself. These functions choose the
// next sample time (loops, sequence ends), skip the sequence frames that
// would show the same source frame again (holds), size the window that must
// be rendered before playback may start, and merge a request's preview into
// its plan.
//
//   source frames  |----A----|----B----|      24 fps clip in a 60 fps sequence:
//   sequence       | | | | | | | | | | |      after A, the next run frame is the
//                  t   ^hold end              first sequence frame at or after B
//
// Times are ticks. Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/frames/ProgramFramePlan.h"
#include "framework/core/Time.h"

namespace mt::engine {

struct ProgramPlaybackHint {
  bool playing = false;
  double speed = 1.0;  // negative plays backwards
  bool loop = false;   // in force only while loopStart < loopEnd
  int64_t loopStart = 0;
  int64_t loopEnd = 0;
};

// The sequence time during which a plan's picture stays one source frame.
struct PlayerHoldSpan {
  int64_t start = 0;
  int64_t end = 0;
  friend bool operator==(const PlayerHoldSpan&, const PlayerHoldSpan&) = default;
};

// The frame duration of a sequence rate; 1/30 s when a part is 0.
int64_t SequenceFrameTicks(zk::Rational rate);

// The hold of a class-0 plan's single media layer; none for anything else or
// when shorter than `minimumLength` (below 1: no minimum).
std::optional<PlayerHoldSpan> PlayerHoldSpanOf(const ProgramFramePlan& plan, int64_t minimumLength);

// The time one frame on from `current` (forward for speed >= 0), wrapping in
// a loop; none at the sequence end (duration >= 1) or below 0.
std::optional<int64_t> NextPlaybackSample(int64_t current, zk::Rational rate, double speed, int64_t duration, bool loop,
                                          int64_t loopStart, int64_t loopEnd);

// The first sample on the far side of `hold`, stepping frame by frame (at
// most 1024 steps); none when the walk ends inside the hold.
std::optional<int64_t> NextPlaybackSampleAfterHold(int64_t current, const PlayerHoldSpan& hold, zk::Rational rate,
                                                   double speed, int64_t duration, bool loop, int64_t loopStart,
                                                   int64_t loopEnd);

// How far the worker must have rendered before playback may start: a quarter
// second at the speed, at most `runDepth` frames, kept inside the loop or the
// sequence.
int64_t PlaybackPreparationTarget(int64_t start, int64_t frameTicks, double speed, uint64_t runDepth, int64_t duration,
                                  bool looping, int64_t loopStart, int64_t loopEnd);

// Moves the request's preview effect and title animation into the plan unless
// it carries its own; the request's fields end empty. True when the plan
// changed.
bool ApplyRequestPreviewToPlan(std::optional<project::Effect>& previewEffect, std::vector<uint64_t>& previewClips,
                               std::optional<project::TitleAnimation>& previewTitleAnimation,
                               uint64_t previewTitleClipId, ProgramFramePlan& plan);

}  // namespace mt::engine
