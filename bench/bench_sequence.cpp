// Copy-on-write cost of a large sequence: building it, copying it, changing one clip of
// a copy, and the lookups by id and by time that every part of the editor uses.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "project/Sequence.h"

namespace {

using mt::project::Clip;
using mt::project::ClipKind;
using mt::project::Sequence;
using mt::project::Track;
using mt::project::TrackKind;

constexpr int64_t kFrame = 10160640000;  // 25 fps
constexpr int kTracks = 4;               // V1, V2, A1, A2
constexpr int kClipsPerTrack = 2500;     // 10,000 clips in all

std::vector<Clip> ClipsFor(TrackKind kind, uint64_t& nextId) {
  std::vector<Clip> clips;
  clips.reserve(kClipsPerTrack);
  for (int i = 0; i < kClipsPerTrack; ++i) {
    Clip clip;
    clip.id = nextId++;
    clip.kind = kind == TrackKind::Audio ? ClipKind::Audio : ClipKind::Vuzer;
    clip.sourceId = 1;
    clip.sourceIn = 0;
    clip.sourceOut = 48 * kFrame;
    clip.timelineStart = static_cast<int64_t>(i) * 50 * kFrame;  // two-frame gaps
    clip.timelineDuration = 48 * kFrame;
    clip.opacity.SetKey(0, 100.0, zk::Interpolation::Linear);
    clip.opacity.SetKey(24 * kFrame, 50.0, zk::Interpolation::Linear);
    clips.push_back(std::move(clip));
  }
  return clips;
}

Sequence BuildLargeSequence() {
  Sequence sequence;
  uint64_t nextId = 1;
  sequence.Write().id = nextId++;
  for (int t = 0; t < kTracks; ++t) {
    const TrackKind kind = t < kTracks / 2 ? TrackKind::Vuzer : TrackKind::Audio;
    Track* track =
        kind == TrackKind::Audio ? sequence.AddAudioTrack(nextId++, L"A") : sequence.AddVideoTrack(nextId++, L"V");
    track->InsertBatch(ClipsFor(kind, nextId));
  }
  return sequence;
}

std::vector<uint64_t> AllClipIds(const Sequence& sequence) {
  std::vector<uint64_t> ids;
  for (const Track* track : sequence.AllTracks()) {
    for (const auto& clip : track->Clips()) ids.push_back(clip->id);
  }
  return ids;
}

void BM_BuildSequence(benchmark::State& state) {
  for (auto _ : state) {
    Sequence sequence = BuildLargeSequence();
    benchmark::DoNotOptimize(sequence);
  }
  state.counters["clips"] = kTracks * kClipsPerTrack;
}
BENCHMARK(BM_BuildSequence)->Unit(benchmark::kMillisecond);

void BM_CopySequence(benchmark::State& state) {
  const Sequence sequence = BuildLargeSequence();
  for (auto _ : state) {
    Sequence copy = sequence;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopySequence);

// A copy (an undo snapshot) followed by a change of one clip: detaches the sequence
// record, one track record, that track's array of clip pointers and the one clip.
void BM_ChangeOneClipOfACopy(benchmark::State& state) {
  const Sequence sequence = BuildLargeSequence();
  const std::vector<uint64_t> ids = AllClipIds(sequence);
  std::mt19937_64 random(7);
  for (auto _ : state) {
    Sequence copy = sequence;
    Clip* clip = copy.FindClip(ids[random() % ids.size()]);
    clip->opacity.constant = 42.0;
    benchmark::DoNotOptimize(clip);
  }
}
BENCHMARK(BM_ChangeOneClipOfACopy)->Unit(benchmark::kMicrosecond);

// The same change on a value that is already unique: nothing is copied.
void BM_ChangeOneClipInPlace(benchmark::State& state) {
  Sequence sequence = BuildLargeSequence();
  const std::vector<uint64_t> ids = AllClipIds(sequence);
  std::mt19937_64 random(7);
  for (auto _ : state) {
    Clip* clip = sequence.FindClip(ids[random() % ids.size()]);
    clip->opacity.constant = 42.0;
    benchmark::DoNotOptimize(clip);
  }
}
BENCHMARK(BM_ChangeOneClipInPlace);

// Copying one clip, as every change of a clip held by a track does. The record of what
// only some kinds carry is shared by the copies, so a title or a transcript copies like
// a video clip. Argument: 0 video, 1 title, 2 transcript of 1,000 words.
Clip ClipToCopy(int64_t which) {
  uint64_t nextId = 1;
  Clip clip = ClipsFor(TrackKind::Vuzer, nextId).front();
  if (which == 1) {
    clip.kind = ClipKind::Title;
    clip.MutableExtras().title.text = L"A lower third with a name and a role";
  } else if (which == 2) {
    clip.kind = ClipKind::Transcript;
    for (int64_t i = 0; i < 1000; ++i) {
      clip.MutableExtras().transcript.words.push_back({i * kFrame, (i + 1) * kFrame, L"word", 1.0f, false});
    }
  }
  return clip;
}

void BM_CopyClip(benchmark::State& state) {
  const Clip clip = ClipToCopy(state.range(0));
  for (auto _ : state) {
    Clip copy = clip;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_CopyClip)->Arg(0)->Arg(1)->Arg(2);

void BM_FindClipById(benchmark::State& state) {
  const Sequence sequence = BuildLargeSequence();
  const std::vector<uint64_t> ids = AllClipIds(sequence);
  std::mt19937_64 random(11);
  for (auto _ : state) {
    const Clip* clip = sequence.FindClip(ids[random() % ids.size()]);
    benchmark::DoNotOptimize(clip);
  }
}
BENCHMARK(BM_FindClipById);

void BM_TrackFindClipById(benchmark::State& state) {
  const Sequence sequence = BuildLargeSequence();
  const Track& track = sequence.Read().videoTracks[0];
  std::vector<uint64_t> ids;
  for (const auto& clip : track.Clips()) ids.push_back(clip->id);
  std::mt19937_64 random(13);
  for (auto _ : state) {
    const Clip* clip = track.FindClip(ids[random() % ids.size()]);
    benchmark::DoNotOptimize(clip);
  }
}
BENCHMARK(BM_TrackFindClipById);

void BM_ClipAtTime(benchmark::State& state) {
  const Sequence sequence = BuildLargeSequence();
  const Track& track = sequence.Read().videoTracks[0];
  const int64_t end = static_cast<int64_t>(kClipsPerTrack) * 50 * kFrame;
  std::mt19937_64 random(17);
  for (auto _ : state) {
    const Clip* clip = track.ClipAt(static_cast<int64_t>(random() % static_cast<uint64_t>(end)));
    benchmark::DoNotOptimize(clip);
  }
}
BENCHMARK(BM_ClipAtTime);

void BM_SnapAcrossTracks(benchmark::State& state) {
  const Sequence sequence = BuildLargeSequence();
  const int64_t end = static_cast<int64_t>(kClipsPerTrack) * 50 * kFrame;
  std::mt19937_64 random(19);
  for (auto _ : state) {
    const int64_t t = sequence.Snap(static_cast<int64_t>(random() % static_cast<uint64_t>(end)), 3 * kFrame, 0);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_SnapAcrossTracks);

void BM_CheckInvariants(benchmark::State& state) {
  const Sequence sequence = BuildLargeSequence();
  for (auto _ : state) {
    const bool ok = sequence.CheckInvariants();
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_CheckInvariants)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
