#include "engine/audio/OfflineAudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioChannelInterpretation.h"
#include "engine/audio/AudioClipMix.h"
#include "engine/audio/AudioCrossfades.h"
#include "engine/audio/AudioEffectProcessor.h"
#include "engine/audio/AudioRateSampling.h"
#include "framework/core/Time.h"

namespace mt::engine {

namespace {

constexpr int64_t kTicksPerSecond = 254016000000;
constexpr int32_t kLowestRate = 8000;
constexpr int32_t kMostChannels = 8;

// Keeps a runaway mix from reaching the encoder: full scale at most, silence for NaN.
void GuardOutput(float* samples, size_t count) noexcept {
  for (size_t i = 0; i < count; ++i) {
    samples[i] = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
  }
}

}  // namespace

OfflineAudioMixer::OfflineAudioMixer() = default;
OfflineAudioMixer::~OfflineAudioMixer() = default;

bool OfflineAudioMixer::Open(AudioSequencePlan plan, mt::media::IntermediateCache* cache, int64_t from, int64_t to) {
  plan_ = std::move(plan);
  cache_ = cache;
  states_.clear();
  sourceScratch_.clear();
  clipBuffer_.clear();
  ratePositions_.clear();
  lastError_.clear();
  plan_.sampleRate = std::max(plan_.sampleRate, kLowestRate);
  plan_.channelCount = std::clamp(plan_.channelCount, 1, kMostChannels);
  const int64_t duration = std::max<int64_t>(plan_.duration, 0);
  from = std::clamp<int64_t>(from, 0, duration);
  to = (from < to && to <= duration) ? to : duration;
  cursor_ = zk::TicksToSamples(from, plan_.sampleRate);
  end_ = zk::TicksToSamples(to, plan_.sampleRate);
  if (cursor_ >= end_) {
    lastError_ = "The export audio range is empty.";
    return false;
  }
  for (const AudioClipPlan& entry : plan_.clips) {
    auto state = std::make_unique<DecoderState>();
    state->plan = entry;
    state->decodeClip = BuildAudioTransitionDecodeClip(entry.clip, entry.media.duration, plan_.transitions);
    states_.push_back(std::move(state));
  }
  return true;
}

uint64_t OfflineAudioMixer::OpenDecoderCount() const noexcept {
  return static_cast<uint64_t>(
      std::count_if(states_.begin(), states_.end(), [](const auto& state) { return state->decoder.IsOpen(); }));
}

void OfflineAudioMixer::Fail(DecoderState& state, const std::string& error) {
  state.failed = true;
  if (lastError_.empty()) lastError_ = error;
}

uint64_t OfflineAudioMixer::Render(float* out, uint64_t frames) {
  if (out == nullptr || frames == 0 || cursor_ >= end_) return 0;
  const int64_t count = std::min<int64_t>(end_ - cursor_, static_cast<int64_t>(std::min<uint64_t>(frames, INT32_MAX)));
  const size_t samples = static_cast<size_t>(count) * static_cast<size_t>(plan_.channelCount);
  std::fill(out, out + samples, 0.0f);
  sourceScratch_.resize(samples);
  clipBuffer_.resize(samples);
  for (const auto& state : states_) {
    if (state->failed || !state->plan.clip.enabled) continue;
    RenderClip(*state, out, count);
  }
  GuardOutput(out, samples);
  cursor_ += count;
  return static_cast<uint64_t>(count);
}

void OfflineAudioMixer::RenderClip(DecoderState& state, float* out, int64_t frames) {
  const int32_t rate = plan_.sampleRate;
  const int32_t channels = plan_.channelCount;
  const auto width = static_cast<size_t>(channels);
  const mt::project::Clip& clip = state.plan.clip;
  const mt::project::Clip& decode = state.decodeClip;
  const int64_t clipStart = zk::TicksToSamples(clip.timelineStart, rate);
  const int64_t windowStart = zk::TicksToSamples(decode.timelineStart, rate);
  const int64_t windowEnd = zk::TicksToSamples(ClipTimelineEnd(decode), rate);
  int64_t first = std::max(windowStart, cursor_);
  int64_t last = std::min(windowEnd, cursor_ + frames);  // exclusive
  if (first >= last) {
    if (cursor_ >= windowEnd && state.decoder.IsOpen()) state.decoder.Close();
    return;
  }
  if (!state.decoder.IsOpen()) {
    if (!state.decoder.Open(AudioPlanMediaPath(state.plan.media), clip.streamIndex, rate, channels, cache_, {})) {
      Fail(state, state.decoder.LastError());
      return;
    }
  }
  const int64_t latency = AudioEffectLatencyFrames(clip, rate, channels);
  std::fill(clipBuffer_.begin(), clipBuffer_.end(), 0.0f);
  const mt::project::MediaAudioChannels interpretation = state.plan.media.interpretation.audioChannels;
  const zk::Rational speed = clip.speed.rate;
  std::string error;
  // After a jump the effects start fresh and swallow their latency's worth of sound from
  // the jump point, so that their delayed output lines up with the block.
  const auto effectsAfterJump = [&] {
    state.effects.Reset();
    if (latency <= 0) return;
    state.effects.Process(clip, AudioBlockTime{first - latency - clipStart, 1, rate}, state.preroll.data(),
                          static_cast<uint64_t>(latency), channels);
  };
  if (latency > 0) state.preroll.assign(static_cast<size_t>(latency) * width, 0.0f);
  if (speed.num != speed.den || clip.speed.reverse) {
    if (NeedsPitchPreservingTempo(clip)) {
      if (first != state.nextPosition) {
        if (latency > 0 &&
            !state.tempo.Read(state.decoder, interpretation, decode, rate, channels, first,
                              static_cast<int32_t>(latency), state.preroll.data(), state.scratch, error)) {
          Fail(state, error);
          return;
        }
        effectsAfterJump();
      }
      float* into = clipBuffer_.data() + static_cast<size_t>(first - cursor_) * width;
      if (!state.tempo.Read(state.decoder, interpretation, decode, rate, channels, first + latency,
                            static_cast<int32_t>(last - first), into, state.scratch, error)) {
        Fail(state, error);
        return;
      }
      state.nextPosition = last;
    } else {
      state.tempo.Reset();
      AudioRateWindow window;
      if (first != state.nextPosition) {
        if (latency > 0 && !SampleAudioClipAtRate(state.decoder, interpretation, decode, rate, channels, first, 1,
                                                  static_cast<int32_t>(latency), state.preroll.data(), sourceScratch_,
                                                  ratePositions_, window, error)) {
          Fail(state, error);
          return;
        }
        effectsAfterJump();
      }
      if (!SampleAudioClipAtRate(state.decoder, interpretation, decode, rate, channels, cursor_, 1,
                                 static_cast<int32_t>(frames), clipBuffer_.data(), sourceScratch_, ratePositions_,
                                 window, error, latency)) {
        Fail(state, error);
        return;
      }
      if (window.firstFrame < 0 || window.lastFrame < window.firstFrame) return;
      state.nextPosition = cursor_ + window.lastFrame + 1;
      first = cursor_ + window.firstFrame;
      last = cursor_ + window.lastFrame + 1;
    }
  } else {
    if (first != state.nextPosition) {
      const int64_t at = zk::detail::MulDivRound(first, kTicksPerSecond, rate);
      if (!state.decoder.Seek(decode.SourceTicksAt(at))) {
        Fail(state, state.decoder.LastError());
        return;
      }
      if (latency > 0) {
        state.decoder.ReadFrames(state.preroll.data(), static_cast<size_t>(latency));
        ApplyAudioChannelInterpretation(interpretation, state.preroll.data(), static_cast<uint64_t>(latency), channels);
      }
      effectsAfterJump();
    }
    float* into = clipBuffer_.data() + static_cast<size_t>(first - cursor_) * width;
    const size_t read = state.decoder.ReadFrames(into, static_cast<size_t>(last - first));
    if (read == 0 && !state.decoder.LastError().empty()) {
      Fail(state, state.decoder.LastError());
      return;
    }
    // With a latency the block is due in full: a short read leaves its tail silent.
    const int64_t count = latency <= 0 ? static_cast<int64_t>(read) : last - first;
    if (count == 0) return;
    state.nextPosition = first + count;
    last = first + count;
    ApplyAudioChannelInterpretation(interpretation, into, static_cast<uint64_t>(count), channels);
  }
  state.effects.Process(clip, AudioBlockTime{first - clipStart, 1, rate},
                        clipBuffer_.data() + static_cast<size_t>(first - cursor_) * width,
                        static_cast<uint64_t>(last - first), channels);

  const int64_t fromTick = zk::detail::MulDivRound(first, kTicksPerSecond, rate);
  const int64_t toTick = zk::detail::MulDivRound(last, kTicksPerSecond, rate);
  const ActiveAudioTransitions active = FindActiveAudioTransitions(plan_.transitions, clip.id, fromTick, toTick);
  AudioClipMixJob job;
  job.clip = &clip;
  job.input = clipBuffer_.data() + static_cast<size_t>(first - cursor_) * width;
  job.output = out + static_cast<size_t>(first - cursor_) * width;
  job.frames = static_cast<uint64_t>(last - first);
  job.channels = channels;
  job.position = first;
  job.step = 1;
  job.sampleRate = rate;
  job.clipStart = clipStart;
  job.transitions = &active;
  MixAudioClipBlock(job);
}

}  // namespace mt::engine
