#pragma once
// A clip's video effects turned into the compositor's effect records. Each
// effect is authored as named, keyframed parameters; the compositor knows a
// kind number and 128 float slots. The builders below fix, for every effect
// type, its kind and which named parameter goes to which slot with which
// conversion: that slot assignment is the contract with the compositor's
// kernels. Unless a builder says otherwise a slot receives the parameter's
// value at the local time as a float, unscaled and unclamped, and every
// effect starts from DefaultCompositeEffect (kind 2, slots 0, Mix 100).
//
// Times: t is the layer's local time (ticks since the clip's start, clamped to
// the clip), at which parameters are read; T is the program time, from which
// time-driven animation is derived (EffectTime.h). Overlays, backdrops and
// particles are built in GeneratedEffects.h.
//
// Pure functions of their arguments apart from the stabilization path store
// (AnalysisPathStores.h); any thread.

#include <cstdint>
#include <vector>

#include "engine/frames/ProgramFramePlan.h"
#include "gfx/compositor/CompositeEffect.h"
#include "media/analysis/StabilizationPath.h"
#include "project/Clip.h"
#include "project/MediaItem.h"

namespace mt::engine {

// What an effect preview changes in a layer's effect stack (from the layer
// plan's cutout view and bypassed effect); program frames keep the defaults.
struct EffectPreviewFlags {
  bool keyerView = false;            // a keyer's View parameter is honoured
  std::uint64_t hiddenEffectId = 0;  // an effect left out of the stack; 0 hides nothing
  friend bool operator==(const EffectPreviewFlags&, const EffectPreviewFlags&) = default;
};

// The ordered effect stack of a layer at one time. A preview effect of type
// Look replaces the clip's look; any other is added after the clip's effects.
// Disabled and audio effects, the effect the flags hide, Border and Follow
// (layer properties, see CompositeLayerAssembly.h) give no entry; Aperture
// does. Types the compositor draws from elsewhere (Slow Shutter, Step Rate,
// Frame Hold, Particle System, Cutout, backdrops) give none either. Every
// entry's Mix (slot 94) is its "Mix" at t clamped to 0..100 when it has one.
// Only the first enabled Timecode counts; generated plates (Music
// Visualization, Captions) beyond the fourth are skipped.
std::vector<gfx::CompositeEffect> BuildLayerEffects(const project::Clip& clip, const project::MediaItem& media,
                                                    std::int64_t sourceTime, std::int32_t frameWidth,
                                                    std::int32_t frameHeight, std::int64_t t, std::int64_t programTime,
                                                    const project::Effect* previewEffect, EffectPreviewFlags flags);

// Kind 9: 0 creative index, 1 "Intensity", 2 "Scale", 3 "Speed", 4 "Chaos",
// 5 "Hue", 6 phase seconds of T; Mix.
gfx::CompositeEffect BuildCreativeEffect(const project::Effect& effect, std::int64_t t, std::int64_t programTime);
// Kind 11: 0 tape index, 1 "Amount", 2..4 the tape's own three, 5 "Speed",
// 6 phase seconds of T x max("Speed"/100, 0); Mix.
gfx::CompositeEffect BuildTapeEffect(const project::Effect& effect, std::int64_t t, std::int64_t programTime);
// Kind type - 76 (17..46): 0 "Amount", 1..4 the type's own parameters in list
// order (a missing one leaves 0), 6 seconds of T for the types that move by
// themselves, else 0; Mix.
gfx::CompositeEffect BuildPostFxEffect(const project::Effect& effect, std::int64_t t, std::int64_t programTime);
// Kind 16: 0 lens index, 1 "Amount", 2..5 the lens's own four; Mix.
gfx::CompositeEffect BuildLensEffect(const project::Effect& effect, std::int64_t t);
// Kind 47: 0 the shape (integer part clamped to 0..3) + 4 with "Bars",
// 1 "Aspect", 2 "Amount", 3 "Softness", 4 "Center", 5..7 the "Bar Color" at
// the ramp's middle.
gfx::CompositeEffect BuildApertureEffect(const project::Effect& effect, std::int64_t t);
// Kinds 48, 50, 51, 52 and 53: the pass's parameters in slots 0.., then the
// seconds of T (not for Swirl Bokeh); Mix.
gfx::CompositeEffect BuildAnalogTvEffect(const project::Effect& effect, std::int64_t t, std::int64_t programTime);
gfx::CompositeEffect BuildReceiverEffect(const project::Effect& effect, std::int64_t t, std::int64_t programTime);
gfx::CompositeEffect BuildChromaticZoomEffect(const project::Effect& effect, std::int64_t t, std::int64_t programTime);
gfx::CompositeEffect BuildPictureTubeEffect(const project::Effect& effect, std::int64_t t, std::int64_t programTime);
gfx::CompositeEffect BuildSwirlBokehEffect(const project::Effect& effect, std::int64_t t);
// Kind 49: each film parameter (FilmParams.h) at t, a non-finite value taking
// its default, clamped to its range and the choices rounded; 23 the frame
// number at 24 frames per second of `frameTime`, modulo 65536.
gfx::CompositeEffect BuildFilmEmulationEffect(const project::Effect& effect, std::int64_t t, std::int64_t frameTime);
// Kind 8: each look parameter in its slot, 88 the grain seed of (T, clipId),
// 89 the milliseconds of T modulo 4096, 90 whether the look needs its blur
// pyramid.
gfx::CompositeEffect BuildLookEffect(const project::Effect& effect, std::int64_t t, std::uint64_t clipId,
                                     std::int64_t programTime);
// Slot 4 "Choke"; slot 5 "View" when the flags show the keyer's matte, else 0.
void WriteKeyerPreviewSlots(const project::Effect& effect, std::int64_t t, EffectPreviewFlags flags,
                            gfx::CompositeEffect& out);
// The number of enabled Music Visualization and Captions effects standing
// before `effect` in `effects` (the position of `effect` itself, found by
// address, else by id); -1 when that is 4 or more: a layer has four plates.
std::int32_t GeneratedPlateIndex(const std::vector<project::Effect>& effects, const project::Effect& effect);

}  // namespace mt::engine
