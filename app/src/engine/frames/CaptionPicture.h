#pragma once
// Captions drawn as title layers: the caption on screen at a time for a
// transcript clip and a caption style (the visible words laid out as a title,
// the cue's span, its opacity and the spoken-word highlighting), and a ready
// caption text turned into a caption layer.
//
// Segmenting a transcript into cues is costly, so each thread keeps the last
// four segmented transcripts (at most 16 MiB); a transcript or rule change
// misses. Pure apart from that thread-local cache; any thread.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/frames/ProgramFramePlan.h"
#include "project/CaptionStyle.h"
#include "project/CaptionWordTiming.h"
#include "project/Sequence.h"
#include "project/captions/TranscriptRules.h"
#include "project/captions/TranscriptSegmentation.h"

namespace mt::engine {

struct CaptionPicture {
  project::TitleText title;
  int64_t cueStart = 0;
  int64_t cueDuration = 0;
  double opacityPercent = 100.0;
  std::optional<project::CaptionSpokenState> spokenState;
};

// The caption of `transcriptClip` at `time`, laid out for width x height;
// none without a cue or visible words there. `segmentation` and `rules` are
// used when given; `useCueStyles` applies a cue's own style override.
std::optional<CaptionPicture> BuildCaptionPicture(const project::Sequence& sequence,
                                                  const project::Clip& transcriptClip,
                                                  const project::CaptionStyle& style, int64_t time, int32_t width,
                                                  int32_t height, const project::TranscriptSegmentation* segmentation,
                                                  const project::TranscriptRules* rules, bool useCueStyles);

// A caption layer: a made-up title clip (id -9, "Captions") over [start,
// start + duration), centred, at the style's opacity.
ProgramVideoLayerPlan BuildCaptionLayer(const project::CaptionStyle& style, std::wstring text, int64_t start,
                                        int64_t duration, int32_t width, int32_t height);

// Segmentations made by this thread and kept (for tests).
uint64_t CaptionSegmentationsMadeOnThisThread();

}  // namespace mt::engine
