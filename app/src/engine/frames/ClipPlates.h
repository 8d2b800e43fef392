#pragma once
// Clip plates: a video clip whose pixel effects cost much but hold still from
// one frame to the next (a still image, a freeze frame, a paused playhead) is
// composited once, alone and with its own processing, into a 16-bit picture
// in the compositor's working space (premultiplied linear light, BT.709); that
// picture, the plate, is then drawn in the layer's place while nothing that
// shapes it changes.
//
// The program frame worker keeps the plates (ClipPlateState, keyed by
// ClipPlateCacheKey) and composites them; this file holds the decisions it
// relies on:
//
//   eligible?  --no-->  the layer is drawn as it is
//      | yes
//   key = ClipPlateCacheKey(MakeClipPlateKey(layer, plan, w, h), source time, w, h)
//      | hit (a plate of exactly w x h)        | miss
//      |                                       composite ClipPlateCompositeLayer alone
//      |                                       at w x h, keep it under the key
//   ApplyPlatedSurface: the plate becomes the layer's picture
//
// A key folds its fields in a fixed order with zk::HashCombine; signed values
// as their two's-complement bits, booleans and enumerations as their numbers,
// doubles through std::hash (so +0 and -0 alike), text by length and code
// units. The plate keeps the layer's placement, crop, opacity, blend mode,
// border, UV transform, mask and reveal: those are applied when the plate is
// drawn, never baked into it.
//
// Pure functions (ApplyPlatedSurface changes the layer it is given); any
// thread.

#include <cstdint>

#include "engine/frames/ProgramFramePlan.h"
#include "gfx/compositor/CompositeLayer.h"
#include "gfx/compositor/CompositeRequest.h"
#include "project/effects/Effect.h"

namespace mt::engine {

// Identifies a plate's content: two 64-bit folds, both started from the clip
// id. `first` takes everything; `second` the clip's processing alone (its
// effects, frame blending, preview flags and, for effects drawn from it, the
// plan time).
struct ClipPlateKey {
  uint64_t first = 0;
  uint64_t second = 0;
  friend bool operator==(const ClipPlateKey&, const ClipPlateKey&) = default;
};

// One kept plate of the worker's clip plate cache.
struct ClipPlateState {
  gfx::CompositeSurface surface;  // the plate, 16-bit RGBA; its owner keeps the compositor slot
  uint64_t lastUse = 0;           // the worker's frame stamp at the last use
  uint64_t bytes = 0;             // width x height x 8
};

// Bytes a plate of width x height holds (8 a pixel); 0 for an empty size.
uint64_t ClipPlateBytes(int32_t width, int32_t height);

// Whether the layer may be drawn from a plate. `noPlates` forbids plates for
// the whole frame (a read-back picture); `playing` marks frames that follow
// each other, where only pictures that stay the same are worth a plate: a
// moving video, or a plateable effect that is keyframed or draws from the
// timeline time, is then left alone. A plan with a preview effect, a layer
// the program generates (title, caption, graphic, backdrop, particle,
// adjustment, solid, blank, visualization, slate, nested plan, smart
// transition) and a clip that is not a video clip never plate. Otherwise true
// when some effect of the clip is plateable at the local time: enabled, of the
// video domain, not a placement (border, follow, aperture) and not the
// identity.
bool ClipPlateEligible(const ProgramVideoLayerPlan& layer, const ProgramFramePlan& plan, bool noPlates, bool playing);

// The content key of the layer's plate of width x height: the clip and its
// media file (identity, size, stamps, path, optimized copy, colour, alpha,
// rotation, field order), the source range, speed and freeze, the size, the
// plan's output encoding and blend space, the layer's caption frames, every
// effect that shapes the plate at the local time (the plateable ones and the
// frame-selection and temporal-blend ones), the plan's frame blending, the
// layer's preview flags, and the plan time when an effect draws from it.
ClipPlateKey MakeClipPlateKey(const ProgramVideoLayerPlan& layer, const ProgramFramePlan& plan, int32_t width,
                              int32_t height);

// Folds one effect at clip-local time t into `hash`: id, type, enabled flag
// and parameter count; for each parameter its name, kind, reference, scope,
// text and value at t; a gradient's settings, geometry and every stop at t.
void MixEffectAt(uint64_t& hash, const project::Effect& effect, int64_t t);

// The cache key of a plate: 0 folded with the key's halves, the source time
// (ticks) and the size. The same content at two sizes gets two entries, so a
// plate made for a reduced preview is never drawn at full size.
uint64_t ClipPlateCacheKey(const ClipPlateKey& key, int64_t time, int32_t width, int32_t height);

// The layer as the plate composite draws it: the same picture with all its
// own processing (effects, temporal samples, blend picture, stamp, generated
// plates), centred in a width x height picture at scale 1, unturned, fully
// opaque, with nothing the plated layer applies again when it is drawn (no
// crop, border, UV transform, mask, reveal, background or blend mode).
gfx::CompositeLayer ClipPlateCompositeLayer(const gfx::CompositeLayer& layer, int32_t width, int32_t height);

// Makes `surface` the layer's picture, in `transfer` and `primaries`,
// premultiplied, and drops what the plate already holds: the effects, the
// temporal samples, the blend picture, field order and alpha handling.
void ApplyPlatedSurface(gfx::CompositeLayer& layer, const gfx::CompositeSurface& surface,
                        gfx::CompositeTransfer transfer, gfx::CompositePrimaries primaries);

}  // namespace mt::engine
