#pragma once
// Turns a sequence of a project at one time into a ProgramFramePlan: walks the
// video tracks bottom first, makes the layers of the clip under the time on
// each track (or of the two clips of a transition), expands nested sequences
// (flattened into the outer plan when that draws the same picture), binds the
// media of graphics, records every problem as an issue the render draws as a
// slate, and classifies the frame.
//
// Planning never fails. Problems become issues on the layer concerned; layers
// that cannot be drawn for reasons that are no error produce nothing (a clip
// past the end of its media or nested sequence, an adjustment layer over
// nothing).
//
// Reads an immutable project; any thread, many at once.
//
//   V2      [  title  ]              -> layers, bottom first:
//   V1  [ a ]><[   b    ]               a (opacity 1), b (opacity p), title

#include <cstdint>
#include <string>

#include "engine/frames/ProgramFramePlan.h"
#include "project/MediaItem.h"
#include "project/Project.h"
#include "project/Sequence.h"

namespace mt::engine {

class FeatureStore;

struct FramePlanOptions {
  bool originalMediaOnly = false;        // media copies forget their optimized media
  bool softwareDecodeOptimized = false;  // ready optimized media decodes in software
  uint64_t hiddenClipId = 0;             // a clip left out; 0 none
  bool includeCaptions = true;           // the sequence's caption track as a top layer
  FeatureStore* featureStore = nullptr;  // where audio features are found and wanted; may be null
  bool keepNestedPlans = false;          // nested sequences are never flattened
};

ProgramFramePlan BuildProgramFramePlan(const project::Project& project, const project::Sequence& sequence, int64_t time,
                                       const FramePlanOptions& options);

// How a media item's picture is shown: its pixel aspect (clamped to 0.1..10),
// its rotation (0..359) and the display size of a width x height picture.
struct DisplayGeometry {
  double pixelAspect = 1.0;
  int32_t rotationDegrees = 0;
  bool quarterTurn = false;  // 90 or 270
  int32_t displayWidth = 1;
  int32_t displayHeight = 1;
  friend bool operator==(const DisplayGeometry&, const DisplayGeometry&) = default;
};
DisplayGeometry DisplayGeometryFor(const project::MediaItem& media, int32_t width, int32_t height);

// An issue for the slate of `clip`; `media` may be null. The slate names the
// media, else the file, else the clip, else "Media <source id>", else
// "Unnamed media".
ProgramFrameIssue MakePlanIssue(ProgramFrameIssueKind kind, const project::Sequence& sequence,
                                const project::Clip& clip, int64_t time, const project::MediaItem* media,
                                std::wstring title, std::wstring remedy);

// Whether a nested layer keeps inside a width x height canvas whatever the
// outer placement does (the flattening test).
bool NestedLayerStaysInsideCanvas(const ProgramVideoLayerPlan& layer, int32_t width, int32_t height);

// The frame length of a media item (its interpreted rate, else its stream
// rate), 1/30 s when neither is known.
int64_t MediaFrameTicks(const project::MediaItem& media);

// Nesting deeper than this many levels below the top plan shows a slate.
inline constexpr int kMaxNestingDepth = 8;

}  // namespace mt::engine
