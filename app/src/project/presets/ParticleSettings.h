#pragma once
// A particle system effect resolved at one time: the plain record that the
// simulation (ParticleSimulation.h) and the plate painter read, the resolver
// that fills it from the effect's parameters, and two small rules about the
// effect (which emitter rows the inspector shows, which plates composite
// additively).
//
// Units: the record keeps each parameter's own unit unless a field says it is a
// fraction (the percentage / 100). Times are ticks (254016000000 a second).
// Pure functions: nothing is cached or shared; any thread may call. Nothing
// fails: a missing parameter leaves its field at the default below.

#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/look/GradientRamp.h"
#include "project/Clip.h"
#include "project/effects/Effect.h"

namespace mt::project {

// Emitter shapes, in the order of the "Emitter" options.
enum class ParticleEmitter : std::int32_t { Point = 0, Line = 1, Rectangle = 2, Ellipse = 3, Ring = 4 };

struct ParticleSettings {
  std::int32_t particles = 220;  // particle slots, 0..4000
  std::int32_t emit = 0;         // 0 Continuous, 1 Burst, 2 Burst Loop
  double life = 2.5;             // mean life, seconds, at least 0.01
  double lifeVariation = 0.3;    // fraction 0..1
  double seed = 0.0;             // used unchanged
  ParticleEmitter emitter = ParticleEmitter::Rectangle;
  double emitterX = 50.0;         // centre, percent of the frame width
  double emitterY = 50.0;         // centre, percent of the frame height, down
  double emitterWidth = 40.0;     // percent of the frame width
  double emitterHeight = 40.0;    // percent of the frame height
  double emitterAngle = 0.0;      // degrees, clockwise as seen
  double direction = 90.0;        // launch direction, degrees, 0 = right, 90 = up
  double spread = 30.0;           // degrees
  double speed = 25.0;            // percent of the frame height per second
  double speedVariation = 0.3;    // fraction 0..1
  double radial = 0.0;            // fraction 0..1 of outward launch
  double gravity = 0.0;           // percent of the frame height per second squared
  double gravityAngle = 270.0;    // degrees, 270 = down
  double windX = 0.0;             // percent of the frame height per second squared, rightward
  double windY = 0.0;             // ... upward
  double drag = 0.0;              // per second, at least 0
  double turbulence = 0.0;        // largest displacement at the end of life, percent of the frame height
  double turbulenceScale = 30.0;  // noise cells per frame height, hundredths, at least 0.01
  double turbulenceSpeed = 40.0;  // noise drift, hundredths of a cell per second
  double orbit = 0.0;             // turn about the emitter centre, degrees per second, clockwise
  std::int32_t shape = 0;         // 0 Soft Dot, 1 Dot, 2 Ring, 3 Square, 4 Star, 5 Streak
  double size = 1.2;              // sprite width, percent of the frame height, at least 0
  double sizeVariation = 0.4;     // fraction 0..1
  double grow = 100.0;            // size at the end of life, percent of the size at birth
  double softness = 70.0;         // percent 0..100
  double aspect = 100.0;          // sprite length over width, percent, at least 1
  double rotation = 0.0;          // degrees, clockwise
  double spin = 0.0;              // degrees per second, clockwise
  double spinVariation = 0.0;     // fraction 0..1
  bool alignToMotion = false;
  double stretch = 0.0;  // percent, at least 0
  BlendMode blendMode = BlendMode::Normal;
  double opacity = 100.0;        // percent 0..100
  double fadeIn = 10.0;          // percent of life 0..100
  double fadeOut = 25.0;         // percent of life 0..100
  double colorVariation = 0.0;   // percent 0..100
  zk::look::GradientRamp color;  // colour and opacity over a particle's life
};

// The particle system's parameter list at its defaults (42 rows), built anew on
// every call.
std::vector<EffectParam> ParticleSystemParams();

// The settings of the effect's own parameter list at `time`.
ParticleSettings ResolveParticleSettings(const Effect& effect, std::int64_t time);
// Parameters are found by exact name, the first of a name winning. Rounded
// fields round half away from zero; every bound is tested on the double before
// it becomes an integer, so NaN and huge values cannot overflow a conversion:
// "Particles" NaN gives 0 and an option that is NaN gives its fallback. A
// "Color" that is not a gradient parameter gives plain white.
ParticleSettings ResolveParticleSettings(const std::vector<EffectParam>& params, std::int64_t time);

// Whether the inspector shows the row `name` for `emitter`: "Emitter Width" and
// "Emitter Angle" need an emitter that is not a Point, "Emitter Height" a
// Rectangle, Ellipse or Ring; every other row is always shown.
bool ParticleInspectorShowsParam(std::wstring_view name, ParticleEmitter emitter);

// True for Screen, Color Dodge and Add; false for every other value.
bool ParticlePlateIsAdditive(BlendMode mode);

}  // namespace mt::project
