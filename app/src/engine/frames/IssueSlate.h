#pragma once
// The diagnostic slate drawn in place of a layer that cannot show its real
// picture: a title card with a headline, the source's name and a remedy.
// Slates come from issues the plan builder attached to a layer (offline or
// missing media, no video stream, an unavailable sequence) and from media
// frames that could not be decoded while rendering.
//
// The slate is sized like the source, shrunk to fit the output, never grown:
//   (sw, sh) = media size (canvas size when unknown)
//   o = min(output h / sh, output w / sw, 1); slate = round(sw o, sh o)
//
// Pure functions; any thread.

#include <cstdint>
#include <string>

#include "engine/frames/ProgramFramePlan.h"
#include "project/TitleText.h"

namespace mt::engine {

struct SlateSize {
  int32_t width = 1;
  int32_t height = 1;
  int32_t sourceWidth = 1;  // the media size the slate stands for
  int32_t sourceHeight = 1;
  double shrink = 1.0;  // o, at most 1
  friend bool operator==(const SlateSize&, const SlateSize&) = default;
};

SlateSize SlateSizeFor(const project::MediaItem& media, int32_t canvasWidth, int32_t canvasHeight, int32_t outputWidth,
                       int32_t outputHeight);

// The slate's title: headline, name and remedy, each separated by an empty
// line, bold, on an opaque black box filling the slate.
project::TitleText SlateTitleFor(const ProgramFrameIssue& issue, int32_t slateWidth, int32_t slateHeight);

// The issue of a media frame that could not be decoded ("MEDIA DECODE
// ERROR"), with the remedy that suits the media (regenerate a ready
// optimized copy, else relink or replace).
ProgramFrameIssue MakeDecodeIssue(const ProgramFramePlan& plan, const ProgramVideoLayerPlan& layer,
                                  const std::string& errorText);

}  // namespace mt::engine
