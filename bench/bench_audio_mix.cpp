// The audio mix engine: the offline mixer over a 10-minute, 8-track sequence (its
// real-time factor is reported as "rtf", seconds of audio per second of work), mixing
// one 1024-frame playback chunk of 32 clips with gain keys, pan and fades, and the
// playback engine rendering whole chunks of 32 decoded clips into its ring (decode,
// effects, mix, seams and output guard) at speed 1 and at speed 2, paced by a null
// device on a manual clock.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <thread>
#include <vector>

#include "engine/audio/AudioClipMix.h"
#include "engine/audio/AudioMixPlan.h"
#include "engine/audio/AudioPlaybackEngine.h"
#include "engine/audio/OfflineAudioMixer.h"
#include "framework/audio/devices/NullAudioDevice.h"
#include "framework/core/Time.h"
#include "support/AudioRampFixture.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int64_t kMinute = 60 * zk::kTicksPerSecond;

const std::filesystem::path& MinuteOfStereo() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path p = std::filesystem::temp_directory_path() / "vu-bench-audio-mix-minute.wav";
    std::vector<float> samples(static_cast<size_t>(kRate) * 60 * 2);
    for (size_t i = 0; i < samples.size() / 2; ++i) {
      samples[2 * i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 440.0 * i / kRate));
      samples[2 * i + 1] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 330.0 * i / kRate));
    }
    zk::test::WriteFloatWav(p, kRate, 2, samples);
    return p;
  }();
  return path;
}

// Eight tracks of ten one-minute clips each, with a gain key pair and a pan per clip.
mt::engine::AudioSequencePlan TenMinutesEightTracks() {
  mt::engine::AudioSequencePlan plan;
  plan.duration = 10 * kMinute;
  mt::project::MediaItem media;
  media.id = 1;
  media.path = MinuteOfStereo();
  media.duration = kMinute;
  media.audioStreams = 1;
  uint64_t id = 100;
  for (int track = 0; track < 8; ++track) {
    for (int minute = 0; minute < 10; ++minute) {
      mt::engine::AudioClipPlan entry;
      entry.media = media;
      entry.clip.id = id++;
      entry.clip.kind = mt::project::ClipKind::Audio;
      entry.clip.sourceId = 1;
      entry.clip.sourceOut = kMinute;
      entry.clip.timelineStart = minute * kMinute;
      entry.clip.timelineDuration = kMinute;
      entry.clip.audio.gainDb.SetKey(0, -6.0, zk::Interpolation::Linear);
      entry.clip.audio.gainDb.SetKey(kMinute, -12.0, zk::Interpolation::Linear);
      entry.clip.audio.pan = zk::ConstantCurve(track * 20.0 - 70.0);
      plan.clips.push_back(entry);
    }
  }
  return plan;
}

void BM_OfflineMixTenMinutesEightTracks(benchmark::State& state) {
  const mt::engine::AudioSequencePlan plan = TenMinutesEightTracks();
  std::vector<float> block(4096 * 2);
  double seconds = 0.0;
  for (auto _ : state) {
    mt::engine::OfflineAudioMixer mixer;
    mixer.Open(plan, nullptr, 0, 0);
    while (!mixer.AtEnd()) mixer.Render(block.data(), 4096);
    benchmark::DoNotOptimize(block.data());
    seconds += 600.0;
  }
  state.counters["rtf"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OfflineMixTenMinutesEightTracks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_MixChunkOf32Clips(benchmark::State& state) {
  constexpr uint64_t kFrames = 1024;
  std::vector<mt::project::Clip> clips(32);
  for (size_t i = 0; i < clips.size(); ++i) {
    clips[i].id = i + 1;
    clips[i].timelineDuration = kMinute;
    clips[i].fadeIn = zk::kTicksPerSecond;
    clips[i].audio.gainDb.SetKey(0, 0.0, zk::Interpolation::Linear);
    clips[i].audio.gainDb.SetKey(kMinute, -20.0, zk::Interpolation::Linear);
    clips[i].audio.pan.SetKey(0, -50.0, zk::Interpolation::Linear);
    clips[i].audio.pan.SetKey(kMinute, 50.0, zk::Interpolation::Linear);
  }
  std::vector<float> input(kFrames * 2, 0.25f);
  std::vector<float> output(kFrames * 2);
  for (auto _ : state) {
    std::fill(output.begin(), output.end(), 0.0f);
    for (const mt::project::Clip& clip : clips) {
      mt::engine::AudioClipMixJob job;
      job.clip = &clip;
      job.input = input.data();
      job.output = output.data();
      job.frames = kFrames;
      job.channels = 2;
      job.position = 12000;
      job.sampleRate = kRate;
      mt::engine::MixAudioClipBlock(job);
    }
    benchmark::DoNotOptimize(output.data());
  }
}
BENCHMARK(BM_MixChunkOf32Clips)->Unit(benchmark::kMicrosecond);

// Thirty-two tracks, each one clip of the minute file over the first 30 seconds.
mt::engine::AudioSequencePlan ThirtyTwoClips() {
  mt::engine::AudioSequencePlan plan = TenMinutesEightTracks();
  plan.duration = 30 * zk::kTicksPerSecond;
  plan.clips.resize(32);
  for (size_t i = 0; i < plan.clips.size(); ++i) {
    mt::project::Clip& clip = plan.clips[i].clip;
    clip.id = 1000 + i;
    clip.timelineStart = 0;
    clip.timelineDuration = 30 * zk::kTicksPerSecond;
    clip.sourceIn = static_cast<int64_t>(i) * zk::kTicksPerSecond / 4;
    clip.sourceOut = clip.sourceIn + clip.timelineDuration;
    clip.fadeIn = zk::kTicksPerSecond;
  }
  return plan;
}

// Each iteration lets the device play one chunk and waits until the render thread has
// written the next one, so the time per iteration is the engine's cost of one chunk.
void BM_PlaybackChunksOf32Clips(benchmark::State& state) {
  const double rate = static_cast<double>(state.range(0));
  zk::audio::NullPlaybackOptions options;
  options.mode = zk::audio::NullClockMode::Manual;
  auto owned = std::make_unique<zk::audio::NullPlaybackDevice>(options);
  zk::audio::NullPlaybackDevice* device = owned.get();
  mt::engine::AudioPlaybackEngine engine(std::move(owned));
  engine.StartAtRate(ThirtyTwoClips(), 0, rate);
  while (!engine.AudioRunning()) std::this_thread::yield();
  // Start measuring once the render thread has filled the ring (two seconds) and waits
  // for the device.
  while (engine.GetDiagnostics().framesRendered + 1024 <= 2 * kRate) std::this_thread::yield();
  const auto later = zk::audio::AudioClock::now() + std::chrono::hours(1);
  uint64_t chunks = 0;
  for (auto _ : state) {
    const uint64_t before = engine.GetDiagnostics().framesRendered;
    if (!device->Pump(1024, later)) {
      state.SkipWithError("the session ended before the benchmark did");
      break;
    }
    while (engine.AudioRunning() && engine.GetDiagnostics().framesRendered < before + 1024) std::this_thread::yield();
    ++chunks;
  }
  state.counters["rtf"] = benchmark::Counter(static_cast<double>(chunks) * 1024.0 / kRate, benchmark::Counter::kIsRate);
  engine.Stop();
}
BENCHMARK(BM_PlaybackChunksOf32Clips)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(400);

}  // namespace

BENCHMARK_MAIN();
