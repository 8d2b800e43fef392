// Project value costs: copying a large project (what every undo snapshot and worker copy
// pays), adding media, and the lookups the whole program leans on.

#include <benchmark/benchmark.h>

#include <string>

#include "framework/core/Time.h"
#include "project/Project.h"

namespace {

using mt::project::Clip;
using mt::project::ClipKind;
using mt::project::MediaItem;
using mt::project::Project;
using mt::project::SequenceKind;
using mt::project::TrackKind;

constexpr int64_t kSecond = zk::kTicksPerSecond;

// A project with `sequences` sequences of `clips` clips each and `media` media items.
Project MakeProject(int sequences, int clips, int media) {
  Project project;
  for (int i = 0; i < media; ++i) {
    MediaItem item;
    item.path = "/media/clip" + std::to_string(i) + ".mov";
    project.AddMedia(std::move(item), 0);
  }
  for (int s = 0; s < sequences; ++s) {
    auto* sequence = project.CreateSequence(L"Sequence", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
    auto& track = sequence->TracksOfKind(TrackKind::Vuzer)[0];
    for (int c = 0; c < clips; ++c) {
      Clip clip;
      clip.id = project.AllocateId();
      clip.kind = ClipKind::Vuzer;
      clip.timelineStart = c * kSecond;
      clip.timelineDuration = kSecond;
      clip.sourceOut = kSecond;
      track.Insert(std::move(clip));
    }
  }
  project.SetModified(false);
  return project;
}

void BM_CopyProject200Sequences(benchmark::State& state) {
  const Project project = MakeProject(200, 20, 500);
  for (auto _ : state) {
    Project copy = project;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyProject200Sequences);

// A snapshot followed by the first edit of one sequence: what an undoable edit copies.
void BM_SnapshotThenEditOneSequence(benchmark::State& state) {
  Project live = MakeProject(200, 20, 500);
  const uint64_t id = live.Sequences()[100].Id();
  for (auto _ : state) {
    const Project snapshot = live;
    live.FindSequence(id)->Write().playhead += 1;
    benchmark::DoNotOptimize(snapshot);
  }
}
BENCHMARK(BM_SnapshotThenEditOneSequence);

void BM_AddMedia(benchmark::State& state) {
  const int existing = static_cast<int>(state.range(0));
  const Project base = MakeProject(1, 0, existing);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Project project = base;
    MediaItem item;
    item.path = "/media/new" + std::to_string(n++) + ".mov";
    state.ResumeTiming();
    benchmark::DoNotOptimize(project.AddMedia(std::move(item), 0));
  }
}
BENCHMARK(BM_AddMedia)->Arg(10)->Arg(1000);

// Adding many items to one project value that no snapshot shares.
void BM_AddMediaUnshared(benchmark::State& state) {
  for (auto _ : state) {
    Project project;
    for (int i = 0; i < 1000; ++i) {
      MediaItem item;
      item.path = "/media/clip" + std::to_string(i) + ".mov";
      project.AddMedia(std::move(item), 0);
    }
    benchmark::DoNotOptimize(project);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AddMediaUnshared);

void BM_FindSequenceConst(benchmark::State& state) {
  const Project project = MakeProject(200, 0, 0);
  const uint64_t last = project.Sequences().back().Id();
  for (auto _ : state) benchmark::DoNotOptimize(project.FindSequence(last));
}
BENCHMARK(BM_FindSequenceConst);

void BM_FindMediaById(benchmark::State& state) {
  const Project project = MakeProject(1, 0, 5000);
  const uint64_t id = project.Media()[2500]->id;
  for (auto _ : state) benchmark::DoNotOptimize(project.FindMedia(id));
}
BENCHMARK(BM_FindMediaById);

void BM_FindMediaByPath(benchmark::State& state) {
  const Project project = MakeProject(1, 0, 5000);
  const std::filesystem::path path = "/media/clip2500.mov";
  for (auto _ : state) benchmark::DoNotOptimize(project.FindMediaByPath(path));
}
BENCHMARK(BM_FindMediaByPath);

void BM_CheckNestingGraph(benchmark::State& state) {
  Project project = MakeProject(200, 20, 0);
  for (size_t i = 0; i + 1 < 8; ++i) {
    Clip clip;
    clip.id = project.AllocateId();
    clip.kind = ClipKind::Nested;
    clip.sourceId = project.Sequences()[i + 1].Id();
    clip.timelineStart = 100 * kSecond;
    clip.timelineDuration = kSecond;
    clip.sourceOut = kSecond;
    project.FindSequence(project.Sequences()[i].Id())->TracksOfKind(TrackKind::Vuzer)[0].Insert(clip);
  }
  const uint64_t host = project.Sequences()[150].Id();
  const uint64_t nested = project.Sequences()[0].Id();
  for (auto _ : state) benchmark::DoNotOptimize(project.CanNestSequence(host, nested));
}
BENCHMARK(BM_CheckNestingGraph);

}  // namespace

BENCHMARK_MAIN();
