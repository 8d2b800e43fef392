// What effects cost in memory: the bytes one clip holding a Look effect (121
// parameters) takes, and the heap that a long history of Look parameter edits holds.
// Both come from the allocator, so that every string, choice list, gradient and curve
// a copy makes is counted whatever the parameter record looks like; what copies share
// (the parameter descriptors of the effect type table) is not.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "project/Project.h"
#include "project/commands/clip/EffectParameterEdit.h"
#include "project/edit/UndoStack.h"
#include "project/effects/MakeEffect.h"

namespace {

using mt::project::Clip;
using mt::project::ClipKind;
using mt::project::EditResult;
using mt::project::Effect;
using mt::project::EffectType;
using mt::project::Project;
using mt::project::Sequence;
using mt::project::Track;

constexpr int64_t kFrame = 10160640000;  // one frame at 25 fps
constexpr uint64_t kMedia = 2;
// A clip's Look effect takes an id of its own: the clip's id plus this.
constexpr uint64_t kLookIdOffset = 1000000;

Clip LookClip(uint64_t id, int64_t start) {
  Clip clip;
  clip.id = id;
  clip.kind = ClipKind::Vuzer;
  clip.sourceId = kMedia;
  clip.sourceIn = 0;
  clip.sourceOut = 10 * kFrame;
  clip.timelineStart = start;
  clip.timelineDuration = 10 * kFrame;
  clip.effects.push_back(mt::project::MakeEffect(EffectType::Look, id + kLookIdOffset));
  return clip;
}

// Heap in use now: the allocated chunks, their headers included.
size_t HeapInUse() {
  return mallinfo2().uordblks;
}

// The bytes of one clip with one Look effect: the clip record itself plus every heap
// block a copy of it allocates (its effect vector, the parameters, their curves and
// whatever strings and lists each parameter owns).
void BM_LookClipBytes(benchmark::State& state) {
  const Clip source = LookClip(100, 0);
  double heapBytes = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    auto copy = std::make_unique<Clip>(source);
    heapBytes = static_cast<double>(HeapInUse() - before);
    benchmark::DoNotOptimize(copy.get());
  }
  // The copy's heap growth includes the Clip record's own block (make_unique).
  state.counters["clip_bytes"] = heapBytes;
  state.counters["clip_record_bytes"] = static_cast<double>(sizeof(Clip));
  state.counters["effect_params"] = static_cast<double>(source.effects.front().params.size());
}
BENCHMARK(BM_LookClipBytes)->Iterations(100);

// A project with one sequence of 100 clips, each holding one Look effect.
Project LookProject(uint64_t& sequenceId, std::vector<uint64_t>& clipIds) {
  Project project;  // root bin 1
  mt::project::MediaItem media;
  media.id = kMedia;
  media.path = "/media/bench.mov";
  media.duration = 3600 * zk::kTicksPerSecond;
  media.videoStreams = 1;
  project.AddMedia(media, 0);
  uint64_t nextId = 100;
  Sequence sequence;
  sequence.Write().id = nextId++;
  sequence.Write().settings.name = L"Bench";
  Track* track = sequence.AddVideoTrack(nextId++, L"V1");
  for (int c = 0; c < 100; ++c) {
    clipIds.push_back(nextId);
    track->AppendClipForProjectIO(LookClip(nextId++, int64_t{c} * 10 * kFrame));
  }
  track->RebuildClipIndex();
  sequence.NormalizeActiveTracks();
  project.AddSequence(std::move(sequence), 0);
  project.NoteId(nextId + kLookIdOffset);
  sequenceId = project.Sequences().front().Id();
  return project;
}

// Heap bytes held by 1,000 undo steps, each an EffectParameterEdit of one Look
// parameter of one of 100 clips (a different clip, parameter and time each step, so no
// two steps fold). The clips are shared copy-on-write, so a step holds about one copy
// of the clip it changed: the history's cost follows the size of a clip.
void BM_LookEditHistory_1000Steps(benchmark::State& state) {
  uint64_t sequenceId = 0;
  std::vector<uint64_t> clipIds;
  const Project base = LookProject(sequenceId, clipIds);
  const std::vector<std::wstring> names = [&] {
    std::vector<std::wstring> list;
    for (const auto& param : mt::project::MakeEffect(EffectType::Look, 1).params) {
      list.push_back(param.Name());
    }
    return list;
  }();
  double heapBytes = 0;
  double charged = 0;
  uint64_t steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Project project = base;
    const size_t before = HeapInUse();
    state.ResumeTiming();
    auto undo = std::make_unique<mt::project::UndoStack>(0);
    int64_t now = 0;
    undo->Commands().SetClock([&now] { return now; });
    for (int step = 0; step < 1000; ++step) {
      const uint64_t clipId = clipIds[static_cast<size_t>(step) * 7 % clipIds.size()];
      const std::wstring& name = names[static_cast<size_t>(step) % names.size()];
      now += 1000;
      undo->Push(project, std::make_unique<mt::project::commands::EffectParameterEdit>(
                              L"Look", sequenceId, clipId, clipId + kLookIdOffset, name, step,
                              [clipId, name, step](Project&, Sequence& s) {
                                Effect* effect = s.FindClip(clipId)->FindEffect(clipId + kLookIdOffset);
                                zk::Curve* curve = mt::project::ResolveEffectCurve(*effect, name);
                                if (curve == nullptr) return EditResult::Failed;
                                curve->constant = curve->constant + 1 + step % 3;
                                return EditResult::Changed;
                              }));
    }
    state.PauseTiming();
    heapBytes = static_cast<double>(HeapInUse() - before);
    charged = static_cast<double>(undo->Commands().MemoryTotal());
    steps = undo->Commands().Count();
    undo.reset();
    state.ResumeTiming();
  }
  if (steps != 1000) state.SkipWithError("an edit was refused or folded");
  state.counters["heap_bytes"] = heapBytes;
  state.counters["heap_bytes_per_step"] = heapBytes / 1000;
  state.counters["charged_bytes"] = charged;
}
BENCHMARK(BM_LookEditHistory_1000Steps)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
