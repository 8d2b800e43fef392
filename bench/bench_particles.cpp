// What one particle plate costs to simulate: 4,000 particles (the largest
// count a particle system allows) in every emitter mode that changes the work
// per particle, on one thread and on the interactive worker pool. The time per
// iteration is the cost of one frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "framework/platform/WorkerPool.h"
#include "project/effects/MakeEffect.h"
#include "project/presets/ParticlePresets.h"
#include "project/presets/ParticleSimulation.h"

namespace {

using mt::project::ParticleSettings;
using mt::project::ParticleSprite;

constexpr std::int32_t kParticles = 4000;
constexpr double kFrameSeconds = 1.0 / 30.0;

// 0: the defaults; 1: turbulence, orbit and hue variation on; 2: the Magic
// Burst preset (burst loop, radial launch, drag).
ParticleSettings Settings(std::int64_t kind) {
  mt::project::Effect effect = kind == 2 ? mt::project::MakeParticlePreset(10, 1)
                                         : mt::project::MakeEffect(mt::project::EffectType::ParticleSystem, 1);
  ParticleSettings s = mt::project::ResolveParticleSettings(effect, 0);
  s.particles = kParticles;
  if (kind == 1) {
    s.turbulence = 20;
    s.orbit = 45;
    s.colorVariation = 60;
  }
  return s;
}

void RunFrames(benchmark::State& state, zk::platform::WorkerPool& pool, bool serial) {
  const ParticleSettings s = Settings(state.range(0));
  std::vector<ParticleSprite> sprites(kParticles);
  zk::platform::ScopedSerialExecution oneThread(serial);
  double time = 1.0;
  std::int64_t drawn = 0;
  for (auto _ : state) {
    drawn += mt::project::SimulateParticles(s, time, 1920, 1080, sprites.data(), kParticles, pool);
    benchmark::DoNotOptimize(sprites.data());
    time += kFrameSeconds;
  }
  state.counters["sprites/frame"] = static_cast<double>(drawn) / static_cast<double>(state.iterations());
}

void BM_ParticleFrameOneThread(benchmark::State& state) {
  RunFrames(state, zk::platform::WorkerPool::Interactive(), true);
}
BENCHMARK(BM_ParticleFrameOneThread)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_ParticleFrameInteractivePool(benchmark::State& state) {
  RunFrames(state, zk::platform::WorkerPool::Interactive(), false);
}
BENCHMARK(BM_ParticleFrameInteractivePool)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
