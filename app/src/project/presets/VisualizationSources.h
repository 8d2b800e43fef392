#pragma once
// Which clips draw a visualization of sound, and which media streams the
// visualizations of a sequence need analysed. The render planner and the
// exporter ask the first; the application asks the second for the sequence on
// screen. Pure functions; any thread.

#include <cstdint>
#include <utility>
#include <vector>

#include "project/Clip.h"
#include "project/Sequence.h"

namespace mt::project {

// A visualization clip, or a clip with an enabled music visualization effect.
// The clip's own enabled switch is not looked at.
bool ClipDrawsAudio(const Clip& clip);

// (media id, stream index) of every enabled clip on a video track that draws
// audio and has a source, each pair once, in the order first met (tracks in
// order, clips in stored order).
std::vector<std::pair<std::uint64_t, std::int32_t>> VisualizationAudioSources(const Sequence& sequence);

}  // namespace mt::project
