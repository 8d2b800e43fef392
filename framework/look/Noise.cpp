#include "framework/look/Noise.h"

#include <cmath>

namespace zk::look {
namespace {

float Frac(float x) {
  return x - std::floor(x);
}

// A lattice coordinate as an int, saturating far outside the range a frame
// uses (and for a NaN) rather than overflowing.
std::int32_t Cell(float x) {
  if (!(x > -2147483520.0f)) return x > 0.0f ? 2147483520 : -2147483520;
  if (x > 2147483520.0f) return 2147483520;
  return static_cast<std::int32_t>(x);
}

float Smooth(float f) {
  return f * f * (3.0f - 2.0f * f);
}

}  // namespace

float LookHashNoise(float x, float y, float seed) {
  float vx = Frac(x * 0.1031f);
  float vy = Frac(y * 0.1030f);
  float vz = Frac(seed * 0.0973f);
  const float d = vx * (vy + 33.33f) + vy * (vz + 33.33f) + vz * (vx + 33.33f);
  vx += d;
  vy += d;
  vz += d;
  return Frac((vx + vy) * vz);
}

float LookSmoothNoise(float x, float y, float seed) {
  const float cx = std::floor(x);
  const float cy = std::floor(y);
  const float fx = Smooth(x - cx);
  const float fy = Smooth(y - cy);
  const float a = LookHashNoise(cx, cy, seed);
  const float b = LookHashNoise(cx + 1.0f, cy, seed);
  const float c = LookHashNoise(cx, cy + 1.0f, seed);
  const float d = LookHashNoise(cx + 1.0f, cy + 1.0f, seed);
  const float top = a + (b - a) * fx;
  const float bottom = c + (d - c) * fx;
  return top + (bottom - top) * fy;
}

std::uint32_t StableHashBits(std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t w) {
  std::uint32_t h = x * 0x8DA6B343u + y * 0xD8163841u + z * 0xCB1AB31Fu + w * 0x9E3779B9u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

float StableHashNoise(std::int32_t cellX, std::int32_t cellY, std::int32_t seed, std::int32_t stream) {
  const std::uint32_t bits = StableHashBits(static_cast<std::uint32_t>(cellX), static_cast<std::uint32_t>(cellY),
                                            static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(stream));
  return static_cast<float>(bits & 0x00FFFFFFu) / 16777216.0f;
}

float LookStableSmoothNoise(float x, float y, std::int32_t seed, std::int32_t stream) {
  const float fx0 = std::floor(x);
  const float fy0 = std::floor(y);
  const std::int32_t cx = Cell(fx0);
  const std::int32_t cy = Cell(fy0);
  const float fx = Smooth(x - fx0);
  const float fy = Smooth(y - fy0);
  const float a = StableHashNoise(cx, cy, seed, stream);
  // Neighbours wrap like the hash's own arithmetic.
  const auto next = [](std::int32_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) + 1u); };
  const float b = StableHashNoise(next(cx), cy, seed, stream);
  const float c = StableHashNoise(cx, next(cy), seed, stream);
  const float d = StableHashNoise(next(cx), next(cy), seed, stream);
  const float top = a + (b - a) * fx;
  const float bottom = c + (d - c) * fx;
  return top + (bottom - top) * fy;
}

}  // namespace zk::look
