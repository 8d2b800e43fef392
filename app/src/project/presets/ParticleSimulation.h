#pragma once
// The particle simulation: resolved settings and a time in, the sprites visible
// at that time out. It keeps nothing between calls. Every particle's birth,
// path, size, colour and turn follow from the settings, the time, the plate
// size and the particle's slot number through a fixed hash, so equal arguments
// give bit-identical sprites, frames may be rendered in any order, and
// previews, posters, playback and export agree.
//
// Coordinates: inside, lengths are frame heights (y down, x from 0 to
// width / height); sprites come out in pixels, origin top left, y down. A
// sprite's axis points along (cos angle, sin angle) in that y-down frame.
//
// Threads: slots are computed on the interactive worker pool (or the pool the
// caller names), each slot by one writer, and gathered in slot order, so the
// result does not depend on the number of threads. Any number of calls may
// run at once with different buffers.

#include <cstdint>

#include "framework/platform/WorkerPool.h"
#include "project/presets/ParticleSettings.h"

namespace mt::project {

// One sprite: centre and half extents in pixels, turn in radians, colour and
// opacity 0..1. Nine floats, 36 bytes.
struct ParticleSprite {
  float x = 0.0f;
  float y = 0.0f;
  float halfLength = 0.0f;  // along the sprite's own axis
  float halfWidth = 0.0f;   // across it
  float angle = 0.0f;
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  float opacity = 0.0f;
};

// Writes the sprites visible at `time` (seconds) on a plate of `width` x
// `height` pixels into `out`, in slot order, and returns how many (0 to
// `capacity`). When more particles are alive than `capacity` allows, those of
// the lowest slots are written. Entries of `out` past the returned count (up to
// `capacity`) may be overwritten as scratch.
//
// 0, with nothing written, when `out` is null, `capacity` is below 1,
// `particles` is below 1, `width` or `height` is not above 0, or `time` is
// negative, infinite or not a number (negative zero is accepted).
std::int32_t SimulateParticles(const ParticleSettings& settings, double time, double width, double height,
                               ParticleSprite* out, std::int32_t capacity);
// The same on a pool of the caller's choice.
std::int32_t SimulateParticles(const ParticleSettings& settings, double time, double width, double height,
                               ParticleSprite* out, std::int32_t capacity, zk::platform::WorkerPool& pool);

// The simulation's only source of randomness: fract(sin(s) x 43758.5453) with s
// = x 12.9898 + y 78.233 + z 37.719, a value in [0, 1).
double ParticleHash(double x, double y, double z);

}  // namespace mt::project
