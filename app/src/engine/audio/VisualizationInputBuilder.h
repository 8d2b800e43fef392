#pragma once
// Prepares what the music visualization painter needs for one frame: the colour ramp
// baked from the effect's gradient, and the painter input built from the sound's audio
// feature track and the effect's settings at the frame's time (band levels, peak-held
// and per-channel bands, history rows, a waveform window, level summaries and the beat
// position).
//
// Before the sound is analysed (no track, or a track without channels or rows) the input
// is a calm, animated resting spectrum, so the effect never shows an empty frame.
//
// Pure functions; any thread. Nothing fails: a frame that cannot be sampled gives zeros.

#include <cstdint>
#include <vector>

#include "framework/audio/FeatureTrack.h"
#include "gfx/raster/VisualizationInput.h"
#include "project/effects/Gradient.h"
#include "project/presets/VisualizationSettings.h"

namespace mt::engine {

struct VisualizationSampleRequest {
  mt::project::VisualizationSettings settings;           // resolved at the frame's time
  double audioTime = 0.0;                                // seconds into the analysed audio
  double clockTime = 0.0;                                // seconds of the effect's running time
  uint32_t wavePointCount = 0;                           // waveform points wanted; 0 for none
  const zk::audio::FeatureBeatGrid* beatGrid = nullptr;  // overrides the track's own
};

// The gradient at `time` (ticks) sampled at 256 positions; the neutral ramp when the
// gradient has neither colour nor opacity stops.
mt::gfx::VisualizationRamp BakeVisualizationRamp(const mt::project::Gradient& gradient, int64_t time);

// `track` may be null.
mt::gfx::VisualizationInput BuildVisualizationInput(const zk::audio::FeatureTrack* track,
                                                    const VisualizationSampleRequest& request,
                                                    const mt::gfx::VisualizationRamp& ramp);

// `bandCount` levels of the resting spectrum at resting time `time` (clock seconds x
// speed), shifted by `channelOffset` along the bands; a slowly breathing spectrum that
// falls off toward high bands, smoothed by the settings' "Smoothing".
void FillRestingBands(const mt::project::VisualizationSettings& settings, double time, double channelOffset,
                      uint32_t bandCount, double sensitivity, std::vector<float>& out, std::vector<float>& scratch);

}  // namespace mt::engine
