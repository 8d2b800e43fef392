#pragma once
// The plan of one program frame as far as placement reads it: the sequence's
// base size, the size rendered, and the layers (bottom first), each of which
// may hold the plan of a nested sequence or come from a nested clip that was
// flattened into its host. Plans are shared read-only between frames; a
// change is made on a copy.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/frames/LayerPlacement.h"
#include "project/Clip.h"
#include "project/MediaItem.h"

namespace mt::engine {

struct ProgramFramePlan;

// What an effect preview changes in a layer's effect stack; program frames keep
// the defaults.
struct EffectPreviewFlags {
  bool keyerView = false;            // a keyer's View parameter is honoured
  std::uint64_t hiddenEffectId = 0;  // an effect left out of the stack; 0 hides nothing
  friend bool operator==(const EffectPreviewFlags&, const EffectPreviewFlags&) = default;
};

// One video layer of a frame: the clip and media it draws and what the plan
// builder derived for it. Times are ticks.
struct ProgramVideoLayerPlan {
  std::shared_ptr<const project::MediaItem> media;  // null for layers without media (titles, solids)
  std::shared_ptr<const project::Clip> clip;        // never null in a built plan
  std::int64_t sourceTime = 0;                      // the source moment shown
  std::optional<std::int64_t> titleAnimationTime;   // overrides the clip-local time of a title's animation
  float opacityScale = 1.0f;                        // fades and transitions, multiplied into the clip's opacity
  // A transition's reveal of this layer (the compositor's reveal fields).
  std::uint32_t revealMode = 0;
  float revealProgress = 1.0f;
  std::int32_t revealVariant = 0;
  float revealAmount = 0.0f;
  float revealDirection = 0.0f;  // radians
  float revealMotionBlur = 0.0f;
  // What the layer shows besides decoded media.
  bool fillsFrame = false;  // a full-frame solid
  bool solid = false;       // blank and visualization clips
  bool title = false;
  bool graphic = false;
  bool backdrop = false;
  bool particle = false;
  bool visualization = false;
  bool adjustment = false;
  bool captionLayer = false;
  bool noPlate = false;
  std::optional<std::wstring> issue;  // an issue slate: the sentence it shows
  float outerOpacity = 1.0f;          // a flattened nested clip's own opacity, 0..1
  EffectPreviewFlags previewFlags;

  std::shared_ptr<const ProgramFramePlan> nestedPlan;  // a nested sequence drawn by this layer
  uint64_t flattenedFromClipId = 0;                    // the nested clip this layer was lifted from
  LayerPlacement outerPlacement;                       // that clip's placement in its host
  int32_t nestedCanvasWidth = 0;                       // pixels of the nested sequence's frame
  int32_t nestedCanvasHeight = 0;
};

struct ProgramFramePlan {
  int32_t baseWidth = 0;  // the sequence frame, pixels
  int32_t baseHeight = 0;
  int32_t outputWidth = 0;  // the picture rendered, pixels
  int32_t outputHeight = 0;
  std::vector<ProgramVideoLayerPlan> layers;  // bottom first
};

// The raster of a picture the program generates for a layer (a title or a
// graphic): the pixels drawn, the frame its content is laid out in, and the
// nested sequence's size when the layer came from one (else 0 x 0).
struct GeneratedRaster {
  int32_t rasterWidth = 0;
  int32_t rasterHeight = 0;
  int32_t layoutWidth = 0;
  int32_t layoutHeight = 0;
  int32_t nestedWidth = 0;
  int32_t nestedHeight = 0;
  friend bool operator==(const GeneratedRaster&, const GeneratedRaster&) = default;
};

// Output size for generated pictures; a layer flattened from a nested clip is
// drawn at the nested canvas size times a step (0.25 .. 4) just covering its
// placed scale, at most 8192 pixels on its longer edge.
GeneratedRaster GeneratedRasterFor(const ProgramVideoLayerPlan& layer, int32_t canvasWidth, int32_t canvasHeight,
                                   int32_t outputWidth, int32_t outputHeight);

// Divides the plan's output size by `divisor` (below 2 restores the base
// size), and gives every nested plan a divided copy of its own.
void ApplyProgramFrameOutputDivisor(ProgramFramePlan& plan, int32_t divisor);

}  // namespace mt::engine
