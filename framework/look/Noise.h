#pragma once
// The hash and value-noise functions of the look renderer. Pure functions;
// any thread.
//
// The float hash ends in frac() of a product near five thousand, so two
// renderers that round one step differently can disagree by a few
// thousandths: it serves only where one sample per frame is scaled down
// (flicker, weave). Everything that is thresholded, floored or divided (grain,
// dust, scratches) uses the integer hash, whose 24-bit results are exact in
// floating point, so every renderer gets the same bits.

#include <cstdint>

namespace zk::look {

// Float hash of a point and a seed, in [0, 1).
float LookHashNoise(float x, float y, float seed);
// Value noise over LookHashNoise: smoothed corners of the unit cell, x then y.
float LookSmoothNoise(float x, float y, float seed);

// Integer hash of four words (unsigned 32-bit, wrapping).
std::uint32_t StableHashBits(std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t w);
// 24 hashed bits of a lattice cell as a float in [0, 1). `seed` names the
// field, `stream` the independent value a cell needs (size, place, tone).
float StableHashNoise(std::int32_t cellX, std::int32_t cellY, std::int32_t seed, std::int32_t stream);
// Value noise over StableHashNoise, as LookSmoothNoise.
float LookStableSmoothNoise(float x, float y, std::int32_t seed, std::int32_t stream);

}  // namespace zk::look
