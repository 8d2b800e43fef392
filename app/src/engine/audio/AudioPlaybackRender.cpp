// Chunk rendering of the playback engine: at most 1024 output frames per call, decoded
// clip by clip, run through each clip's effects, mixed, shaped at seams (or by the scrub
// window), guarded and written to the ring.
//
// Two renderers: the default one for sessions at speed 1 whose clips all play forwards
// at their own speed, and the rate renderer for every other session (other speeds,
// reverse play, a clip with a speed change or reversal). Speeds below 1 go through the
// tempo processor so that slow shuttle keeps its pitch.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/AudioChannelInterpretation.h"
#include "engine/audio/AudioClipMix.h"
#include "engine/audio/AudioCrossfades.h"
#include "engine/audio/AudioPlaybackEngine.h"
#include "engine/audio/AudioRateSampling.h"
#include "framework/core/Time.h"

namespace mt::engine {

namespace {

constexpr int64_t kTicksPerSecond = 254016000000;
constexpr int64_t kChunkFrames = 1024;
constexpr int32_t kDrainedTakes = 8;

double SinSquared(double x) {
  const double s = std::sin(x);
  return s * s;
}

bool PlaysAtOwnSpeed(const mt::project::Clip& clip) {
  return clip.speed.rate.num == clip.speed.rate.den && !clip.speed.reverse;
}

}  // namespace

int64_t AudioPlaybackEngine::FrameTicks(int64_t frame) const {
  return plan_.sampleRate < 1 ? 0 : zk::detail::MulDivRound(frame, kTicksPerSecond, plan_.sampleRate);
}

float AudioPlaybackEngine::SeamGain(int64_t framesToEnd) {
  if (seam_ <= 0) return 1.0f;
  const double seam = static_cast<double>(seam_);
  double gain = 1.0;
  if (looping_ && framesToEnd < seam_) {
    gain = SinSquared(std::numbers::pi / 2 * static_cast<double>(std::max<int64_t>(framesToEnd, 0)) / seam);
  }
  if (fadeInLeft_ > 0) {
    gain *= SinSquared(std::numbers::pi / 2 * static_cast<double>(seam_ - fadeInLeft_) / seam);
    --fadeInLeft_;
  }
  return static_cast<float>(gain);
}

float AudioPlaybackEngine::ScrubGain(int64_t offset) const {
  const int64_t grain = rangeEnd_ - start_;
  if (grain <= 0) return 1.0f;
  const double w = (static_cast<double>(offset + (cursor_ - start_)) + 0.5) / static_cast<double>(grain);
  if (w < 0) return 0.0f;
  return static_cast<float>(SinSquared(std::numbers::pi * std::min(w, 1.0)));
}

void AudioPlaybackEngine::ApplyLiveMixOverlay(AudioClipMixJob& job, const AudioClipPlan& clipPlan) {
  job.hostClipId = clipPlan.hostClipId;
  if (clipPlan.hostClipId != 0) job.hostGain = &clipPlan.hostGain;
  job.hostTimelineStart = clipPlan.hostTimelineStart;
  job.hostFadeIn = clipPlan.hostFadeIn;
  job.hostFadeOut = clipPlan.hostFadeOut;
  const uint64_t key = clipPlan.hostClipId != 0 ? clipPlan.hostClipId : clipPlan.clip.id;
  job.overlay = liveMix_.Find(key, &overlay_);
  if (job.overlay != nullptr) {
    livePatchesApplied_.fetch_add(1, std::memory_order_relaxed);
  } else if (liveMix_.HasSlot(key)) {
    livePatchMisses_.fetch_add(1, std::memory_order_relaxed);
  }
}

void AudioPlaybackEngine::FailClip(DecoderState& state, const std::string& text) {
  state.open = false;
  state.decoder.Close();
  RecordError(text, false, state.plan.clip.id);
}

void AudioPlaybackEngine::CountCancellation(const DecoderState& state) {
  if (state.decoder.WasCanceled()) cancelledOpens_.fetch_add(1, std::memory_order_relaxed);
}

size_t AudioPlaybackEngine::WriteToRing(const float* samples, int64_t frames) {
  const size_t written = ring_->Write(samples, static_cast<size_t>(frames));
  chunksRendered_.fetch_add(1, std::memory_order_relaxed);
  framesRendered_.fetch_add(written, std::memory_order_relaxed);
  sessionFramesRendered_.fetch_add(written, std::memory_order_relaxed);
  return written;
}

bool AudioPlaybackEngine::RenderChunk() {
  if (SessionSuperseded()) return false;
  if (ratePath_) return RenderRateChunk();
  if (!ring_ || cursor_ >= rangeEnd_) return false;
  const int32_t channels = plan_.channelCount;
  const int64_t frames = std::min(rangeEnd_ - cursor_, kChunkFrames);
  std::fill_n(mixBuffer_.begin(), frames * channels, 0.0f);
  for (const auto& state : active_) {
    const mt::project::Clip& clip = state->plan.clip;
    if (!clip.enabled || !PlaysAtOwnSpeed(clip)) continue;
    const int64_t windowStart = zk::TicksToSamples(state->decodeClip.timelineStart, plan_.sampleRate);
    const int64_t windowEnd = zk::TicksToSamples(ClipTimelineEnd(state->decodeClip), plan_.sampleRate);
    const int64_t from = std::max(windowStart, cursor_);
    const int64_t to = std::min(windowEnd, cursor_ + frames);
    if (from < to && !MixDefaultSpeedClip(*state, from, to)) return false;
  }
  for (int64_t i = 0; i < frames; ++i) {
    gains_[static_cast<size_t>(i)] = scrub_ ? ScrubGain(i) : SeamGain(rangeEnd_ - (cursor_ + i));
  }
  limiter_.ProcessBlock(mixBuffer_.data(), static_cast<uint64_t>(frames), channels, gains_.data());
  if (SessionSuperseded()) return false;
  const size_t written = WriteToRing(mixBuffer_.data(), frames);
  cursor_ += static_cast<int64_t>(written);
  if (cursor_ >= rangeEnd_ && !looping_) ring_->sourceFinished.store(true);
  return written > 0;
}

bool AudioPlaybackEngine::MixDefaultSpeedClip(DecoderState& state, int64_t from, int64_t to) {
  if (!EnsureDecoderOpen(state)) {
    if (!SessionSuperseded()) return true;  // the clip stays silent
    CountCancellation(state);
    return false;
  }
  const int32_t rate = plan_.sampleRate;
  const int32_t channels = plan_.channelCount;
  const auto width = static_cast<size_t>(channels);
  const mt::project::Clip& clip = state.plan.clip;
  const mt::project::MediaAudioChannels interpretation = state.plan.media.interpretation.audioChannels;
  const int64_t clipStart = zk::TicksToSamples(clip.timelineStart, rate);
  const int64_t latency = AudioEffectLatencyFrames(clip, rate, channels);
  const auto abandoned = [&] {
    if (!state.decoder.WasCanceled() && !SessionSuperseded()) return false;
    CountCancellation(state);
    return true;
  };
  if (from != state.nextPosition) {
    if (!state.decoder.Seek(state.decodeClip.SourceTicksAt(FrameTicks(from)))) {
      if (abandoned()) return false;
      FailClip(state, state.decoder.LastError());
      return true;
    }
    state.effects.Reset();
    if (latency > 0) {
      state.scratch.assign(static_cast<size_t>(latency) * width, 0.0f);
      state.decoder.ReadFrames(state.scratch.data(), static_cast<size_t>(latency));
      if (abandoned()) return false;
      ApplyAudioChannelInterpretation(interpretation, state.scratch.data(), static_cast<uint64_t>(latency), channels);
      state.effects.Process(clip, AudioBlockTime{from - clipStart - latency, 1, rate}, state.scratch.data(),
                            static_cast<uint64_t>(latency), channels);
    }
  }
  const int64_t wanted = to - from;
  float* block = clipBuffer_.data() + static_cast<size_t>(from - cursor_) * width;
  std::fill_n(block, static_cast<size_t>(wanted) * width, 0.0f);
  int64_t count = static_cast<int64_t>(state.decoder.ReadFrames(block, static_cast<size_t>(wanted)));
  if (abandoned()) return false;
  if (count == 0 && !state.decoder.LastError().empty()) {
    state.nextPosition = from;
    FailClip(state, state.decoder.LastError());
    return true;
  }
  // With a latency the block is due in full: a short read leaves its tail silent.
  if (latency > 0 && count < wanted) count = wanted;
  state.nextPosition = from + count;
  if (count == 0) return true;
  ApplyAudioChannelInterpretation(interpretation, block, static_cast<uint64_t>(count), channels);
  state.effects.Process(clip, AudioBlockTime{from - clipStart, 1, rate}, block, static_cast<uint64_t>(count), channels);
  const ActiveAudioTransitions active =
      FindActiveAudioTransitions(plan_.transitions, clip.id, FrameTicks(from), FrameTicks(from + count));
  AudioClipMixJob job;
  job.clip = &clip;
  job.input = block;
  job.output = mixBuffer_.data() + static_cast<size_t>(from - cursor_) * width;
  job.frames = static_cast<uint64_t>(count);
  job.channels = channels;
  job.position = from;
  job.step = 1;
  job.sampleRate = rate;
  job.clipStart = clipStart;
  job.transitions = &active;
  ApplyLiveMixOverlay(job, state.plan);
  MixAudioClipBlock(job);
  return true;
}

bool AudioPlaybackEngine::DeliverTempoOutput(int64_t frames) {
  if (SessionSuperseded()) return false;
  ApplyOutputSeam(tempoBuffer_.data(), static_cast<uint64_t>(frames));
  limiter_.ProcessBlock(tempoBuffer_.data(), static_cast<uint64_t>(frames), plan_.channelCount);
  const size_t written = WriteToRing(tempoBuffer_.data(), frames);
  if (!looping_ && tempo_.OutputFinished() && tempo_.PendingFrames() == 0) ring_->sourceFinished.store(true);
  return written > 0;
}

void AudioPlaybackEngine::ApplyOutputSeam(float* samples, uint64_t frames) {
  if (seam_ < 1) return;
  const double magnitude = std::fabs(speed_);
  const int64_t rest = speed_ < 0 ? cursor_ - rangeBegin_ : rangeEnd_ - cursor_;
  int64_t remaining = tempo_.PendingFrames();
  if (rest > 0) remaining += static_cast<int64_t>(std::ceil(static_cast<double>(rest) / std::max(magnitude, 0.25)));
  const auto width = static_cast<size_t>(plan_.channelCount);
  for (uint64_t i = 0; i < frames; ++i) {
    // Without a loop SeamGain only fades in, since fade-outs belong to loop seams.
    const float gain = SeamGain(static_cast<int64_t>(frames) + remaining - static_cast<int64_t>(i));
    if (gain == 1.0f) continue;
    float* frame = samples + i * width;
    for (size_t c = 0; c < width; ++c) frame[c] *= gain;
  }
}

bool AudioPlaybackEngine::RenderRateChunk() {
  if (SessionSuperseded() || !ring_) return false;
  const double speed = speed_;
  const double magnitude = std::fabs(speed);
  const bool forward = speed >= 0;
  const int32_t rate = plan_.sampleRate;
  const int32_t channels = plan_.channelCount;
  const auto width = static_cast<size_t>(channels);

  if (magnitude < 1.0) {
    int64_t taken = tempo_.Take(tempoBuffer_.data(), kChunkFrames);
    if (taken > 0) {
      emptyTakes_ = 0;
      return DeliverTempoOutput(taken);
    }
    if (AtTimelineBoundary()) {
      std::string error;
      if (!tempo_.Finish(error)) {
        RecordError(error, false);
        return false;
      }
      taken = tempo_.Take(tempoBuffer_.data(), kChunkFrames);
      if (taken > 0) {
        emptyTakes_ = 0;
        return DeliverTempoOutput(taken);
      }
      if (tempo_.OutputFinished()) {
        if (!looping_) ring_->sourceFinished.store(true);
        emptyTakes_ = 0;
        return false;
      }
      if (++emptyTakes_ >= kDrainedTakes) {
        tempoDrained_ = true;
        if (!looping_) ring_->sourceFinished.store(true);
        return false;
      }
      return true;
    }
  }

  const int64_t n = magnitude >= 1.0 ? Step() : 1;
  const int64_t rest = forward ? rangeEnd_ - cursor_ : cursor_ - rangeBegin_;
  int64_t frames = 0;
  if (magnitude < 1.0) {
    frames = std::min(rest, std::max<int64_t>(1, static_cast<int64_t>(std::ceil(magnitude * kChunkFrames))));
  } else {
    frames = std::min(rest < 1 ? 0 : (rest + n - 1) / n, kChunkFrames);
  }
  if (frames < 1) return false;
  std::fill_n(mixBuffer_.begin(), static_cast<size_t>(frames) * width, 0.0f);
  const auto frameAt = [&](int64_t k) { return forward ? cursor_ + k * n : cursor_ - 1 - k * n; };
  const int64_t spanLow = std::min(frameAt(0), frameAt(frames - 1));
  const int64_t spanHigh = std::max(frameAt(0), frameAt(frames - 1));
  const int64_t step = forward ? n : -n;

  for (const auto& owned : active_) {
    DecoderState& state = *owned;
    const mt::project::Clip& clip = state.plan.clip;
    if (!clip.enabled) continue;
    const int64_t windowStart = zk::TicksToSamples(state.decodeClip.timelineStart, rate);
    const int64_t windowEnd = zk::TicksToSamples(ClipTimelineEnd(state.decodeClip), rate);
    if (windowStart > spanHigh || windowEnd <= spanLow) continue;
    if (!EnsureDecoderOpen(state)) {
      if (SessionSuperseded()) {
        CountCancellation(state);
        return false;
      }
      continue;
    }
    if (forward && n == 1 && PlaysAtOwnSpeed(clip)) {
      if (!MixDefaultSpeedClip(state, std::max(windowStart, cursor_), std::min(windowEnd, cursor_ + frames))) {
        return false;
      }
      continue;
    }
    int64_t first = -1;
    int64_t last = -1;
    for (int64_t k = 0; k < frames; ++k) {
      const int64_t at = frameAt(k);
      if (at < windowStart || at >= windowEnd) continue;
      if (first < 0) first = k;
      last = k;
    }
    if (first < 0) continue;
    const int64_t count = last - first + 1;
    const int64_t pf = frameAt(first);
    const int64_t pl = frameAt(last);
    const int64_t low = std::min(pf, pl);
    const int64_t high = std::max(pf, pl);
    const int64_t latency = AudioEffectLatencyFrames(clip, rate, channels);
    const int64_t clipStart = zk::TicksToSamples(clip.timelineStart, rate);
    const mt::project::MediaAudioChannels interpretation = state.plan.media.interpretation.audioChannels;
    const bool jumped = pf != state.nextPosition;
    if (jumped) state.effects.Reset();
    std::fill_n(rateClipBuffer_.begin(), static_cast<size_t>(frames) * width, 0.0f);
    float* block = rateClipBuffer_.data() + static_cast<size_t>(first) * width;
    std::string error;
    bool ok = false;
    const bool preroll = jumped && latency >= 1;
    if (preroll) state.scratch.assign(static_cast<size_t>(latency) * width, 0.0f);
    if (forward && n == 1 && NeedsPitchPreservingTempo(clip)) {
      if (preroll) {
        std::string prerollError;
        if (!state.tempo.Read(state.decoder, interpretation, state.decodeClip, rate, channels, pf,
                              static_cast<int32_t>(latency), state.scratch.data(), sampleScratch_, prerollError)) {
          std::fill(state.scratch.begin(), state.scratch.end(), 0.0f);
        }
        state.effects.Process(clip, AudioBlockTime{pf - clipStart - latency, 1, rate}, state.scratch.data(),
                              static_cast<uint64_t>(latency), channels);
      }
      ok = state.tempo.Read(state.decoder, interpretation, state.decodeClip, rate, channels, pf + latency,
                            static_cast<int32_t>(count), block, sampleScratch_, error);
    } else {
      state.tempo.Reset();
      if (preroll) {
        AudioRateWindow prerollWindow;
        std::string prerollError;
        if (!SampleAudioClipAtRate(state.decoder, interpretation, state.decodeClip, rate, channels, pf, step,
                                   static_cast<int32_t>(latency), state.scratch.data(), sampleScratch_, ratePositions_,
                                   prerollWindow, prerollError)) {
          std::fill(state.scratch.begin(), state.scratch.end(), 0.0f);
        }
        state.effects.Process(clip, AudioBlockTime{pf - latency * step - clipStart, step, rate}, state.scratch.data(),
                              static_cast<uint64_t>(latency), channels);
      }
      AudioRateWindow window;
      ok = SampleAudioClipAtRate(state.decoder, interpretation, state.decodeClip, rate, channels, pf, step,
                                 static_cast<int32_t>(count), block, sampleScratch_, ratePositions_, window, error,
                                 latency);
    }
    if (state.decoder.WasCanceled() || SessionSuperseded()) {
      CountCancellation(state);
      return false;
    }
    if (!ok) {
      FailClip(state, error);
      continue;
    }
    state.nextPosition = pl + step;
    state.effects.Process(clip, AudioBlockTime{pf - clipStart, step, rate}, block, static_cast<uint64_t>(count),
                          channels);
    const ActiveAudioTransitions active =
        FindActiveAudioTransitions(plan_.transitions, clip.id, FrameTicks(low), FrameTicks(high + 1));
    AudioClipMixJob job;
    job.clip = &clip;
    job.input = block;
    job.output = mixBuffer_.data() + static_cast<size_t>(first) * width;
    job.frames = static_cast<uint64_t>(count);
    job.channels = channels;
    job.position = pf;
    job.step = step;
    job.sampleRate = rate;
    job.clipStart = clipStart;
    job.transitions = &active;
    ApplyLiveMixOverlay(job, state.plan);
    MixAudioClipBlock(job);
  }

  for (int64_t k = 0; k < frames; ++k) {
    float gain = 1.0f;
    if (scrub_) {
      gain = ScrubGain(k);
    } else if (magnitude >= 1.0) {
      const int64_t distance = forward ? rangeEnd_ - frameAt(k) : frameAt(k) - rangeBegin_;
      gain = SeamGain(std::max<int64_t>(distance, 0) / n);
    }
    gains_[static_cast<size_t>(k)] = gain;
  }
  if (magnitude >= 1.0) {
    limiter_.ProcessBlock(mixBuffer_.data(), static_cast<uint64_t>(frames), channels, gains_.data());
    if (SessionSuperseded()) return false;
    const auto written = static_cast<int64_t>(WriteToRing(mixBuffer_.data(), frames));
    cursor_ = forward ? std::min(cursor_ + written * n, rangeEnd_) : std::max(cursor_ - written * n, rangeBegin_);
    if (AtPlaybackBoundary() && !looping_) ring_->sourceFinished.store(true);
    return written > 0;
  }
  // Slow play: the tempo processor needs the unclamped mix; only non-finite samples go.
  for (size_t i = 0; i < static_cast<size_t>(frames) * width; ++i) {
    if (!std::isfinite(mixBuffer_[i])) mixBuffer_[i] = 0.0f;
  }
  std::string error;
  if (!tempo_.Push(mixBuffer_.data(), frames, error)) {
    RecordError(error, false);
    return false;
  }
  cursor_ = forward ? std::min(cursor_ + frames, rangeEnd_) : std::max(cursor_ - frames, rangeBegin_);
  const int64_t taken = tempo_.Take(tempoBuffer_.data(), kChunkFrames);
  if (SessionSuperseded()) return false;
  if (taken > 0) return DeliverTempoOutput(taken);
  return true;
}

}  // namespace mt::engine
