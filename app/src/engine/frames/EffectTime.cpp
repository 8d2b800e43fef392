#include "engine/frames/EffectTime.h"

#include "framework/core/Time.h"

namespace mt::engine {

namespace {
constexpr std::int64_t kTicksPerMillisecond = zk::kTicksPerSecond / 1000;
}

float PhaseSeconds(std::int64_t ticks) {
  const std::int64_t ms = ticks / kTicksPerMillisecond;
  return static_cast<float>(ms % 4096) / 1000.0f;
}

float Seconds(std::int64_t ticks) {
  return static_cast<float>(static_cast<double>(ticks) / static_cast<double>(zk::kTicksPerSecond));
}

float PairSeed(std::uint64_t x, std::uint64_t k) {
  std::uint64_t h = x ^ (k + 0x9e3779b97f4a7c15ull + (x << 6) + (x >> 2));
  h *= 0x9e3779b97f4a7c15ull;
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ull;
  const std::uint32_t v = static_cast<std::uint32_t>((h >> 32) ^ h) & 0xffffu;
  return static_cast<float>(v) / 65536.0f;
}

}  // namespace mt::engine
