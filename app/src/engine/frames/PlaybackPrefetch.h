#pragma once
// What the prefetch thread of a program frame queue looks for while playing:
// the cuts within a look-ahead window past the playhead, the media layers that
// will need a decoder there, and whether a decoder already running (or one
// already prefetched) can reach such a layer by decoding forward.
//
//   playhead            cut           cut            horizon
//   ----|================|=============|================|---->
//        (position, position + horizon]: each cut's plan gives targets
//
// Pure functions of the project and the positions; any thread.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/frames/LayerDecoding.h"
#include "engine/frames/ProgramFramePlan.h"
#include "project/Project.h"
#include "project/Sequence.h"

namespace mt::engine {

// One media layer that will need a decoder at a cut.
struct ProgramPrefetchTarget {
  project::MediaItem media;
  uint64_t clipId = 0;
  int64_t time = 0;        // the cut (program time)
  int64_t sourceTime = 0;  // the layer's source time at the cut
  int64_t clipEnd = 0;     // the clip's timeline end
  project::Motion motion;
  int64_t clipTime = 0;  // plan time minus the clip start, clamped to the clip
  int32_t canvasWidth = 0;
  int32_t canvasHeight = 0;
  std::vector<uint64_t> visibleClipIds;  // every media layer's clip at the cut
};

// Where one open decoder stands: the source time it delivers next, from when
// it is free (its clip ends), and the program time it stood there (none when
// it does not advance with playback).
struct PrefetchDecoderPosition {
  uint64_t key = 0;  // clip id
  std::filesystem::path path;
  int64_t sourcePosition = kNoTime;
  int64_t freeAt = 0;
  int64_t anchor = kNoTime;
};

// The look-ahead in ticks: speed x max(3 x the decoder start cost, 1.5 s),
// kept within 0.5 .. 8 s. Costs are seconds; non-finite or negative ones are 0.
int64_t PrefetchHorizon(double renderOpenSeconds, double prefetchOpenSeconds, double speed);

// The media layers needed at the cuts within the window, in cut order; the
// first target of a clip wins.
std::vector<ProgramPrefetchTarget> BuildProgramPrefetchTargets(const project::Project& project,
                                                               const project::Sequence& sequence, int64_t position,
                                                               int64_t horizon, double speed, bool loop,
                                                               int64_t loopStart, int64_t loopEnd,
                                                               bool originalMediaOnly, bool softwareDecodeOptimized);

// The index of the position that can serve the target (its own decoder, or
// one of the same file free by the cut that will stand at most `maxForward`
// before the target's source time), or -1.
int PrefetchCoverFor(const ProgramPrefetchTarget& target, const std::vector<PrefetchDecoderPosition>& positions,
                     int64_t playhead, int64_t maxForward);

// The position after it served the target through the end of its clip.
PrefetchDecoderPosition AdvancePrefetchPosition(const PrefetchDecoderPosition& position,
                                                const ProgramPrefetchTarget& target);

}  // namespace mt::engine
