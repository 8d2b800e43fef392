#pragma once
// Effects that generate pixels instead of filtering them, packed into the
// compositor's effect record: overlays blended over a layer (kind 10: grain,
// dither, halftone, bokeh, dust, light leaks, gradient wash, noise, paper,
// shadow patterns), backdrops that fill a generated clip (kind 14) and
// particle systems (kind 15).
//
// Overlays are clip effects and come through BuildLayerEffects; backdrops and
// particles are generated clips, whose effect the layer assembly puts first in
// the layer's stack. The builders read a parameter source: a project Effect or
// a generated clip's parameter list (GeneratedParamView); both read alike.
//
// Slot layout beyond what each builder documents: slot 0 names the member of
// the family (its index), slot 94 is the Mix (100). Times: t is the layer's
// clip-local time, T the program time, A the time a backdrop animates by
// (the clip's source time when it has a source range, else t); ticks.
// Pure functions; any thread.

#include <cstdint>
#include <string_view>
#include <vector>

#include "gfx/compositor/CompositeEffect.h"
#include "project/ClipGenerators.h"
#include "project/effects/Effect.h"

namespace mt::engine {

// A read-only view of a generated clip's parameters with the effect type they
// belong to. The list must outlive the view.
struct GeneratedParamView {
  project::EffectType type = project::EffectType::Transform;
  const std::vector<project::EffectParam>& params;

  // The first parameter named exactly `name`, or null.
  const project::EffectParam* Find(std::wstring_view name) const;
  // Its value at `time`; 0 when there is none.
  double Evaluate(std::wstring_view name, std::int64_t time) const;
};

// The compositor's default effect: kind 2, every slot 0 but the Mix (100).
gfx::CompositeEffect DefaultCompositeEffect();

// Kind 10. Slots: 0 overlay index (-1 for another type), 1 "Blend Mode",
// 2 "Opacity", 3 "Ramp Source", 4 the seed of (T, clipId), 5 phase seconds of
// T (seconds of t for Bokeh and Dust and Scratches, which drift with the clip
// rather than the program), 6.. the type's own parameters; the "Gradient"
// parameter's ramp at t in `gradient`.
template <class Source>
gfx::CompositeEffect BuildOverlayEffectFrom(const Source& source, std::int64_t t, std::int64_t programTime,
                                            std::uint64_t clipId);
gfx::CompositeEffect BuildOverlayEffect(const project::Effect& effect, std::int64_t t, std::int64_t programTime,
                                        std::uint64_t clipId);

// Kind 14. Slots: 0 backdrop index (0..82), 1 and 2 as overlays, 3 is 2 when
// "Ramp Source" is below 0.5 (the backdrop's own palette) else 0, 4 the seed
// of (clipId, index) which stays put over time, 5 seconds of A x "Speed"/100,
// 95 is 1 when "Speed" is exactly 0 (held still), 6.. the generator
// parameters (PackBackdropGeneratorParameters).
gfx::CompositeEffect BuildBackdropEffect(const project::Effect& effect, std::int64_t t, std::int64_t animationTime,
                                         std::uint64_t clipId);
gfx::CompositeEffect BuildBackdropEffect(const project::BackdropInstance& backdrop, std::int64_t t,
                                         std::int64_t animationTime, std::uint64_t clipId);

// Slots 6 "Scale", 7 "Rotation", 8 "Offset X", 9 "Offset Y", 10 "Seed",
// 11 "Detail"; the illustrated backdrops add their own six (or five) in 12..17.
template <class Source>
void PackBackdropGeneratorParameters(const Source& source, std::int64_t t, gfx::CompositeEffect& effect);

// Kind 15 with the particle block of the settings resolved at t (each value
// clamped to its range) and the particle time P in seconds. Block layout:
// life, lifeVariance, seed; emitterRect = emitter x, y, width, height;
// emitterAngle; launchDirection = "Direction"; launch = spread, speed, speed
// variation, radial; forces = gravity, gravity angle, wind x, wind y;
// dragTurbulence = drag, turbulence, its scale and speed; appearance0 = orbit,
// size, size variation, grow; appearance1 = softness, aspect, rotation, spin;
// appearance2 = spin variation, align to motion (0/1), stretch, opacity;
// appearance3 = fade in, fade out, colour variation; colorRamp = the colour
// ramp at k/15 for k = 0..15.
gfx::CompositeEffect BuildParticleEffect(const std::vector<project::EffectParam>& params, std::int64_t t,
                                         std::int64_t particleTime);
gfx::CompositeEffect BuildParticleEffect(const std::vector<project::EffectParam>& params, std::int64_t t);
gfx::CompositeEffect BuildParticleEffect(const project::Effect& effect, std::int64_t t);

}  // namespace mt::engine
