// The per-layer work of every program frame before compositing: a clip's
// effect stack turned into compositor effects and the layer record built,
// and the analysis path stores on a hit (every frame) and on a miss (once per
// clip and setting). No peer program does this job, so the numbers stand alone:
// a 1080p frame at 60 frames per second leaves 16 ms for all of its layers.

#include <benchmark/benchmark.h>

#include "engine/frames/AnalysisPathStores.h"
#include "engine/frames/CompositeLayerAssembly.h"
#include "engine/frames/LayerEffects.h"
#include "project/effects/MakeEffect.h"

namespace {

using namespace mt;
constexpr int64_t kSecond = zk::kTicksPerSecond;

// A typical graded clip: transform, look, film grain, blur, vignette, border.
std::shared_ptr<project::Clip> GradedClip() {
  auto clip = std::make_shared<project::Clip>();
  clip->id = 42;
  clip->timelineDuration = 60 * kSecond;
  clip->motion.CenterIn(1920, 1080);
  clip->opacity.SetKey(0, 0, zk::Interpolation::Linear);
  clip->opacity.SetKey(kSecond, 100, zk::Interpolation::Linear);
  using T = project::EffectType;
  uint64_t id = 1;
  for (T type : {T::Transform, T::Look, T::FilmGrain, T::GaussianBlur, T::Vignette, T::Border})
    clip->effects.push_back(project::MakeEffect(type, id++));
  return clip;
}

void BM_BuildLayerEffects(benchmark::State& state) {
  const auto clip = GradedClip();
  const project::MediaItem media;
  int64_t t = 0;
  for (auto _ : state) {
    auto effects = engine::BuildLayerEffects(*clip, media, t, 1920, 1080, t, t, nullptr, {});
    benchmark::DoNotOptimize(effects.data());
    t += kSecond / 60;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildLayerEffects);

void BM_BuildCompositeLayer(benchmark::State& state) {
  auto media = std::make_shared<project::MediaItem>();
  media->id = 7;
  media->width = 1920;
  media->height = 1080;
  engine::ProgramVideoLayerPlan plan;
  plan.clip = *GradedClip();
  plan.media = *media;
  media::VideoFrame frame;
  frame.width = 1920;
  frame.height = 1080;
  int64_t t = 0;
  for (auto _ : state) {
    auto layer = engine::BuildCompositeLayer(plan, frame, 1920, 1080, 1920, 1080, t, nullptr);
    benchmark::DoNotOptimize(layer.effects.data());
    t += kSecond / 60;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildCompositeLayer);

// Ten minutes of analysis at 25 frames per second.
project::MediaStabilization TenMinutesOfStabilization() {
  std::vector<project::StabilizationSample> samples(15000);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = {static_cast<float>(i % 13) - 6.0f, static_cast<float>(i % 7) - 3.0f, 0, 0, 1};
  project::MediaStabilization s;
  s.analyzedWidth = 1920;
  s.analyzedHeight = 1080;
  s.frameRate = {25, 1};
  s.samples = std::make_shared<const std::vector<project::StabilizationSample>>(std::move(samples));
  return s;
}

void BM_StabilizationPathBuild(benchmark::State& state) {
  const auto stabilization = TenMinutesOfStabilization();
  engine::StabilizationPathStore store;
  for (auto _ : state) {
    store.Clear();  // every resolve misses and builds
    benchmark::DoNotOptimize(store.Resolve(1, stabilization, 1.0));
  }
  state.SetItemsProcessed(state.iterations() * 15000);
}
BENCHMARK(BM_StabilizationPathBuild);

void BM_FollowPathHit(benchmark::State& state) {
  project::MediaTrackedTarget target;
  target.id = 1;
  target.samples = std::make_shared<const std::vector<project::TrackedTargetSample>>(
      15000, project::TrackedTargetSample{0.4f, 0.6f, 1, 0});
  engine::FollowCameraStore store;
  // A full store: the hit walks past the other entries.
  std::vector<project::MediaTrackedTarget> others(23, target);
  for (size_t i = 0; i < others.size(); ++i) {
    others[i].id = i + 2;
    store.Resolve(1, others[i], 0.05, 0.5);
  }
  store.Resolve(1, target, 0.05, 0.5);
  for (size_t i = 0; i < others.size(); ++i) store.Resolve(1, others[i], 0.05, 0.5);
  for (auto _ : state) benchmark::DoNotOptimize(store.Resolve(1, target, 0.05, 0.5));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FollowPathHit);

}  // namespace

BENCHMARK_MAIN();
