// Timeline edit commands on a large sequence: what one undoable edit costs, end to end
// (snapshot, edit, re-anchoring, invariant check), as the user triggers it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "framework/core/CommandStack.h"
#include "project/Project.h"
#include "project/commands/timeline/MoveClips.h"
#include "project/commands/timeline/Removal.h"

namespace {

using namespace mt::project;

constexpr int64_t kFrame = 10160640000;  // 25 fps
constexpr int kClips = 10000;

// One video and one audio track of kClips linked clips, 2 frames each, back to back.
Project MakeProject(uint64_t* sequenceId, std::vector<uint64_t>* videoClips) {
  Project project;
  MediaItem media;
  media.id = 10;
  media.path = "/media/a.mov";
  media.duration = int64_t{kClips} * 2 * kFrame;
  media.videoStreams = 1;
  media.audioStreams = 1;
  project.AddMedia(media, 0);
  Sequence* sequence = project.CreateSequence(L"Long", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
  *sequenceId = sequence->Id();
  const uint64_t video = sequence->TracksOfKind(TrackKind::Vuzer)[0].Id();
  const uint64_t audio = sequence->TracksOfKind(TrackKind::Audio)[0].Id();
  std::vector<Clip> pictures, sounds;
  for (int i = 0; i < kClips; ++i) {
    Clip clip;
    clip.sourceId = 10;
    clip.sourceIn = int64_t{i} * 2 * kFrame;
    clip.sourceOut = clip.sourceIn + 2 * kFrame;
    clip.timelineStart = clip.sourceIn;
    clip.timelineDuration = 2 * kFrame;
    clip.linkGroupId = project.AllocateId();
    clip.id = project.AllocateId();
    videoClips->push_back(clip.id);
    pictures.push_back(clip);
    clip.kind = ClipKind::Audio;
    clip.id = project.AllocateId();
    sounds.push_back(clip);
  }
  sequence = project.FindSequence(*sequenceId);
  sequence->FindTrack(video)->InsertBatch(std::move(pictures));
  sequence->FindTrack(audio)->InsertBatch(std::move(sounds));
  return project;
}

// Ripple delete of a linked picture-and-sound pair in the middle: both tracks close one
// gap, moving 5,000 clips on each.
void BM_RippleDeleteLinkedPair10k(benchmark::State& state) {
  uint64_t sequenceId = 0;
  std::vector<uint64_t> clips;
  const Project start = MakeProject(&sequenceId, &clips);
  const uint64_t picture = clips[clips.size() / 2];
  const uint64_t sound = picture + 1;
  for (auto _ : state) {
    Project project = start;
    ProjectCommandPtr command = commands::RemoveClips(sequenceId, {picture, sound}, DeleteMode::Ripple);
    if (!command->Apply(project)) state.SkipWithError("the ripple delete was refused");
    benchmark::DoNotOptimize(project);
  }
  state.counters["clips"] = 2.0 * kClips;
}
BENCHMARK(BM_RippleDeleteLinkedPair10k)->Unit(benchmark::kMillisecond);

// The same delete undone and redone: snapshots swap, nothing is recomputed.
void BM_RippleDeleteUndoRedo10k(benchmark::State& state) {
  uint64_t sequenceId = 0;
  std::vector<uint64_t> clips;
  Project project = MakeProject(&sequenceId, &clips);
  const uint64_t picture = clips[clips.size() / 2];
  ProjectCommandPtr command = commands::RemoveClips(sequenceId, {picture, picture + 1}, DeleteMode::Ripple);
  if (!command->Apply(project)) state.SkipWithError("the ripple delete was refused");
  for (auto _ : state) {
    command->Revert(project);
    command->Apply(project);
  }
}
BENCHMARK(BM_RippleDeleteUndoRedo10k)->Unit(benchmark::kMicrosecond);

// A nudge of the middle picture-and-sound pair by one frame in overwrite mode: the pair
// lifts, trims the clips it lands on and goes back, on a 10,000-clip track pair.
void BM_MoveLinkedPair10k(benchmark::State& state) {
  uint64_t sequenceId = 0;
  std::vector<uint64_t> clips;
  const Project start = MakeProject(&sequenceId, &clips);
  const uint64_t picture = clips[clips.size() / 2];
  const uint64_t sound = picture + 1;
  for (auto _ : state) {
    Project project = start;
    ProjectCommandPtr command = commands::MoveClipsTo(sequenceId, {{picture, 0, false}, {sound, 0, false}}, kFrame,
                                                      commands::MoveMode::Overwrite, std::nullopt, false, L"Nudge");
    if (!command->Apply(project)) state.SkipWithError("the move was refused");
    benchmark::DoNotOptimize(project);
  }
  state.counters["clips"] = 2.0 * kClips;
}
BENCHMARK(BM_MoveLinkedPair10k)->Unit(benchmark::kMillisecond);

// 1,000 nudges of the last clip through the command stack, then all undone and all
// redone: one iteration is 2,000 history steps on a 10,000-clip sequence.
void BM_UndoRedo1000Steps10k(benchmark::State& state) {
  uint64_t sequenceId = 0;
  std::vector<uint64_t> clips;
  Project project = MakeProject(&sequenceId, &clips);
  zk::CommandStack<Project> stack;
  stack.SetClock({});  // every push at time 0: nudges never fold (moves do not coalesce)
  const uint64_t last = clips.back();
  for (int i = 0; i < 1000; ++i) {
    if (stack.Push(project, commands::MoveClips(sequenceId, {last}, kFrame, 0)) != zk::kPushApplied) {
      state.SkipWithError("a nudge was refused");
      return;
    }
  }
  for (auto _ : state) {
    if (!stack.MoveTo(project, 0) || !stack.MoveTo(project, stack.Count())) {
      state.SkipWithError("undo or redo failed");
      break;
    }
  }
  state.counters["steps"] =
      benchmark::Counter(2000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UndoRedo1000Steps10k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
