// The command framework on large documents: the whole-project checks run after every
// project edit, one sequence edit on a long timeline, and the memory a long history
// holds (copy-on-write must share everything an edit did not touch).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "project/Project.h"
#include "project/edit/SequenceEdit.h"
#include "project/edit/UndoStack.h"

namespace {

using mt::project::Clip;
using mt::project::ClipKind;
using mt::project::EditResult;
using mt::project::Project;
using mt::project::Sequence;
using mt::project::SequenceEdit;
using mt::project::Track;

constexpr int64_t kFrame = 10160640000;  // one frame at 25 fps
constexpr uint64_t kMedia = 2;

// A sequence of `tracks` video tracks with `clips` back-to-back clips each; ids from
// `nextId`, which is advanced past them. Every tenth cut has a transition.
Sequence MakeSequence(uint64_t& nextId, int tracks, int clips) {
  Sequence sequence;
  sequence.Write().id = nextId++;
  sequence.Write().settings.name = L"Bench";
  for (int t = 0; t < tracks; ++t) {
    const uint64_t trackId = nextId++;
    Track* track = sequence.AddVideoTrack(trackId, L"V" + std::to_wstring(t + 1));
    for (int c = 0; c < clips; ++c) {
      Clip clip;
      clip.id = nextId++;
      clip.kind = ClipKind::Vuzer;
      clip.sourceId = kMedia;
      clip.sourceIn = 0;
      clip.sourceOut = 10 * kFrame;
      clip.timelineStart = int64_t{c} * 10 * kFrame;
      clip.timelineDuration = 10 * kFrame;
      track->AppendClipForProjectIO(std::move(clip));
    }
    track->RebuildClipIndex();
    for (int c = 10; c < clips; c += 10) {
      track->AddTransition(int64_t{c} * 10 * kFrame, mt::project::TransitionType::crossDissolve, 4 * kFrame,
                           mt::project::TransitionAlignment::centered, nextId++);
    }
  }
  sequence.NormalizeActiveTracks();
  return sequence;
}

Project MakeProject(int sequences, int tracks, int clips, bool shareTracks) {
  Project project;  // root bin 1
  mt::project::MediaItem media;
  media.id = kMedia;
  media.path = "/media/bench.mov";
  media.duration = 3600 * zk::kTicksPerSecond;
  media.videoStreams = 1;
  project.AddMedia(media, 0);
  uint64_t nextId = 100;
  const Sequence first = MakeSequence(nextId, tracks, clips);
  project.AddSequence(first, 0);
  for (int s = 1; s < sequences; ++s) {
    Sequence sequence = shareTracks ? first : MakeSequence(nextId, tracks, clips);
    if (shareTracks) sequence.Write().id = nextId++;  // the same track data, a record of its own
    project.AddSequence(std::move(sequence), 0);
  }
  project.NoteId(nextId);
  return project;
}

void ReportChecks(benchmark::State& state, const Project& project) {
  bool ok = true;
  for (auto _ : state) {
    ok = project.CheckInvariants() && project.CheckNestingGraph(0, 0);
    benchmark::DoNotOptimize(ok);
  }
  if (!ok) state.SkipWithError("the bench project breaks its invariants");
  state.counters["clips"] =
      static_cast<double>(state.range(0)) * static_cast<double>(state.range(1)) * static_cast<double>(state.range(2));
}

// 200 x 20 x 500 = 2,000,000 clips do not fit as distinct clips on a shared machine
// (about 2 KB per clip, over 4 GB): the full count is measured with sequences that share
// their track data (as duplicated sequences do), the distinct case at 20 sequences.
void BM_CheckInvariants_200x20x500_SharedTracks(benchmark::State& state) {
  static const Project project = MakeProject(200, 20, 500, true);
  ReportChecks(state, project);
}
BENCHMARK(BM_CheckInvariants_200x20x500_SharedTracks)->Args({200, 20, 500})->Unit(benchmark::kMillisecond);

void BM_CheckInvariants_20x20x500_Distinct(benchmark::State& state) {
  static const Project project = MakeProject(20, 20, 500, false);
  ReportChecks(state, project);
}
BENCHMARK(BM_CheckInvariants_20x20x500_Distinct)->Args({20, 20, 500})->Unit(benchmark::kMillisecond);

// One sequence edit (snapshot, edit, re-anchor, bond check, invariants, snapshot) on a
// 10,000-clip sequence: 10 tracks x 1,000 clips.
void BM_SequenceEdit_10000Clips(benchmark::State& state) {
  static const Project base = MakeProject(1, 10, 1000, false);
  const uint64_t sequenceId = base.Sequences().front().Id();
  const uint64_t clipId = base.Sequences().front().Read().videoTracks[5].Clips()[500]->id;
  int64_t applied = 0;
  for (auto _ : state) {
    Project project = base;
    SequenceEdit edit(L"Opacity", sequenceId, [clipId](Project&, Sequence& s) {
      s.FindClip(clipId)->opacity.constant = 50;
      return EditResult::Changed;
    });
    applied += edit.Apply(project) ? 1 : 0;
    benchmark::DoNotOptimize(project);
  }
  if (applied != static_cast<int64_t>(state.iterations())) state.SkipWithError("the edit was refused");
}
BENCHMARK(BM_SequenceEdit_10000Clips)->Unit(benchmark::kMicrosecond);

// Heap bytes held by 1,000 undo steps, each changing one clip of the 10,000-clip
// sequence. Reported as counters: the heap growth measured by the allocator, per step,
// and the history's own charged estimate.
void BM_UndoHistory_1000Steps(benchmark::State& state) {
  const Project base = MakeProject(1, 10, 1000, false);
  const uint64_t sequenceId = base.Sequences().front().Id();
  std::vector<uint64_t> clipIds;
  for (const Track& track : base.Sequences().front().Read().videoTracks) {
    for (const auto& clip : track.Clips()) clipIds.push_back(clip->id);
  }
  double heapBytes = 0;
  double charged = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Project project = base;
    const size_t before = mallinfo2().uordblks;
    state.ResumeTiming();
    auto undo = std::make_unique<mt::project::UndoStack>(0);
    int64_t now = 0;
    undo->Commands().SetClock([&now] { return now; });
    for (int step = 0; step < 1000; ++step) {
      const uint64_t clipId = clipIds[static_cast<size_t>(step) * 7 % clipIds.size()];
      now += 1000;  // no folding
      undo->Push(project, std::make_unique<SequenceEdit>(L"Opacity", sequenceId, [clipId, step](Project&, Sequence& s) {
                   s.FindClip(clipId)->opacity.constant = step;
                   return EditResult::Changed;
                 }));
    }
    state.PauseTiming();
    heapBytes = static_cast<double>(mallinfo2().uordblks - before);
    charged = static_cast<double>(undo->Commands().MemoryTotal());
    undo.reset();
    state.ResumeTiming();
  }
  state.counters["heap_bytes"] = heapBytes;
  state.counters["heap_bytes_per_step"] = heapBytes / 1000;
  state.counters["charged_bytes"] = charged;
}
BENCHMARK(BM_UndoHistory_1000Steps)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
