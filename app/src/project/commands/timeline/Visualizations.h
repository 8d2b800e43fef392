#pragma once
// Music visualizations: picture clips that draw the sound of an audio clip, with the same
// source and timing, linked to it.
//
//   A1  |song.......|          ->   V2  |viz........|   (linked)
//                                   A1  |song.......|
//
// A visualization and its audio clip are partners when they share a non-zero link group
// and the same non-zero source and stream. UI thread only.

#include <cstdint>
#include <vector>

#include "project/Sequence.h"
#include "project/edit/ProjectCommand.h"
#include "project/effects/Effect.h"
#include "project/effects/VisualizationStyle.h"

namespace mt::project::commands {

struct VisualizationPlacement {
  uint64_t trackId = 0;             // video track to place on; 0 lets the command choose an overlay row
  bool onNewTrack = false;          // on video tracks this edit adds
  std::vector<EffectParam> params;  // values for the effect; empty for the style's own tuning
  VisualizationStyle style{};
};

// "Add Music Visualization" (a project edit): one visualization per listed audio clip.
// Clips that are missing, on locked tracks, not audio, without a source or already
// visualized are skipped; fails when every clip is skipped, or when a named track is not
// an unlocked video track free over a clip. None for sequence id 0 or no clips.
ProjectCommandPtr AddVisualization(uint64_t sequenceId, std::vector<uint64_t> audioClipIds,
                                   VisualizationPlacement placement);

// The partner visualization of an audio clip, or 0.
uint64_t LinkedVisualizationOf(const Sequence& sequence, uint64_t audioClipId);
bool HasLinkedVisualization(const Sequence& sequence, uint64_t audioClipId);
// The partner audio clip of a visualization, or 0.
uint64_t LinkedAudioOf(const Sequence& sequence, uint64_t visualizationClipId);

}  // namespace mt::project::commands
