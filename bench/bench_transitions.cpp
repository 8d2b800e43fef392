// What the interactive transition and effect questions cost: the fit of a transition
// at a cut of a long track (gestures and drop previews ask it on every pointer move),
// the fit of an addition with its linked sound tracks, and the identity and cost of a
// Look effect (asked per clip and frame by the planners).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "project/Project.h"
#include "project/commands/timeline/TransitionFit.h"
#include "project/effects/EffectIdentity.h"
#include "project/effects/MakeEffect.h"

namespace {

using mt::project::Project;
using mt::project::Sequence;
using mt::project::TransitionAlignment;
using mt::project::TransitionType;
constexpr int64_t kFrame = 10160640000;  // one frame at 25 fps
constexpr int64_t F(int64_t frames) {
  return frames * kFrame;
}
constexpr uint64_t kMedia = 2;

// V1 and A1 with `count` linked clips of 10 frames each, cut to cut, showing frames
// 100..110 of a 60 s file.
struct LongTrack {
  Project project;
  uint64_t seq = 0, v1 = 0;
};

LongTrack MakeLongTrack(int64_t count) {
  LongTrack t;
  mt::project::MediaItem media;
  media.id = kMedia;
  media.path = "/media/a.mov";
  media.duration = 60 * zk::kTicksPerSecond;
  media.videoDuration = media.duration;
  media.videoStreams = media.audioStreams = 1;
  t.project.AddMedia(media, 0);
  Sequence sequence;
  sequence.Write().id = 10;
  t.v1 = 11;
  sequence.AddVideoTrack(t.v1, L"V1");
  sequence.AddAudioTrack(12, L"A1");
  uint64_t id = 100;
  for (mt::project::Track* track : sequence.AllTracks()) {
    std::vector<mt::project::Clip> clips;
    for (int64_t i = 0; i < count; ++i) {
      mt::project::Clip clip;
      clip.id = id++;
      clip.kind = track->Id() == t.v1 ? mt::project::ClipKind::Vuzer : mt::project::ClipKind::Audio;
      clip.sourceId = kMedia;
      clip.sourceIn = F(100);
      clip.sourceOut = F(110);
      clip.timelineStart = F(10 * i);
      clip.timelineDuration = F(10);
      clip.linkGroupId = static_cast<uint64_t>(i + 1);
      clips.push_back(std::move(clip));
    }
    track->InsertBatch(std::move(clips));
  }
  t.project.NoteId(id);
  t.seq = t.project.AddSequence(std::move(sequence), 0)->Id();
  return t;
}

void BM_EvaluateTransitionFit(benchmark::State& state) {
  const LongTrack t = MakeLongTrack(state.range(0));
  const Sequence& sequence = *t.project.FindSequence(t.seq);
  const auto& track = *sequence.FindTrack(t.v1);
  const int64_t cut = F(10 * (state.range(0) / 2));
  for (auto _ : state) {
    benchmark::DoNotOptimize(mt::project::commands::EvaluateTransitionFit(
        t.project, sequence, track, cut, TransitionType::crossDissolve, F(10), TransitionAlignment::centered, 0));
  }
}
BENCHMARK(BM_EvaluateTransitionFit)->Arg(100)->Arg(10000);

void BM_EvaluateAddTransitionFit(benchmark::State& state) {
  const LongTrack t = MakeLongTrack(state.range(0));
  const Sequence& sequence = *t.project.FindSequence(t.seq);
  const int64_t cut = F(10 * (state.range(0) / 2));
  for (auto _ : state) {
    benchmark::DoNotOptimize(mt::project::commands::EvaluateAddTransitionFit(
        t.project, sequence, t.v1, cut, TransitionType::crossDissolve, F(10), TransitionAlignment::centered));
  }
}
BENCHMARK(BM_EvaluateAddTransitionFit)->Arg(100)->Arg(10000);

void BM_LookCompositeCost(benchmark::State& state) {
  mt::project::Effect look = mt::project::MakeEffect(mt::project::EffectType::Look, 1);
  look.params[3].value.constant += 1;  // away from its defaults, so the cost is looked up
  for (auto _ : state) benchmark::DoNotOptimize(mt::project::VideoEffectCompositeCost(look, 0));
}
BENCHMARK(BM_LookCompositeCost);

}  // namespace

BENCHMARK_MAIN();
