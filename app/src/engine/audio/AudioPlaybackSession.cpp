// Sessions of the playback engine: set-up from a start request, tear-down, loop rewinds,
// the end of the played range and the playback clock.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/audio/AudioPlaybackEngine.h"
#include "framework/core/Time.h"

namespace mt::engine {

namespace {

constexpr int64_t kTicksPerSecond = 254016000000;
constexpr int32_t kLowestRate = 8000;
constexpr int32_t kMostChannels = 8;
constexpr int64_t kChunkFrames = 1024;
constexpr double kSlowestSpeed = 0.25;
constexpr double kFastestSpeed = 32.0;

using Clock = std::chrono::steady_clock;

uint64_t MicrosSince(Clock::time_point since) {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - since).count());
}

int64_t CeilDiv(int64_t a, int64_t b) {
  return b <= 0 ? 0 : (a + b - 1) / b;
}

// Speeds below a quarter play at 1 (a shuttle that slow is a pause); from 1 up speeds
// are whole numbers so that the renderer steps over whole timeline frames.
double SettleSpeed(double rate) {
  if (!std::isfinite(rate) || std::fabs(rate) < kSlowestSpeed) return 1.0;
  double magnitude = std::min(std::fabs(rate), kFastestSpeed);
  if (magnitude >= 1.0) magnitude = std::max(1.0, std::round(magnitude));
  return rate < 0 ? -magnitude : magnitude;
}

bool ClipChangesSpeed(const mt::project::Clip& clip) {
  return clip.speed.rate.num != clip.speed.rate.den || clip.speed.reverse;
}

}  // namespace

int64_t AudioPlaybackEngine::Step() const {
  return std::max<int64_t>(1, static_cast<int64_t>(std::round(std::fabs(speed_))));
}

bool AudioPlaybackEngine::SessionSuperseded() const {
  return sessionGeneration_ == 0 || sessionGeneration_ != requestGeneration_.load(std::memory_order_acquire);
}

bool AudioPlaybackEngine::AtTimelineBoundary() const {
  return speed_ < 0 ? cursor_ <= rangeBegin_ : cursor_ >= rangeEnd_;
}

bool AudioPlaybackEngine::AtPlaybackBoundary() const {
  if (!AtTimelineBoundary()) return false;
  return std::fabs(speed_) >= 1.0 || tempoDrained_ || (tempo_.OutputFinished() && tempo_.PendingFrames() == 0);
}

uint64_t AudioPlaybackEngine::SessionOutputFrames() const {
  const int64_t span = speed_ < 0 ? start_ - rangeBegin_ : rangeEnd_ - start_;
  if (span <= 0) return 0;
  const double magnitude = std::fabs(speed_);
  if (magnitude < 1.0) return static_cast<uint64_t>(std::ceil(static_cast<double>(span) / std::max(magnitude, 0.25)));
  return static_cast<uint64_t>(CeilDiv(span, Step()));
}

int64_t AudioPlaybackEngine::RemainingOutputFrames() const {
  const int64_t rest = speed_ < 0 ? cursor_ - rangeBegin_ : rangeEnd_ - cursor_;
  const double magnitude = std::fabs(speed_);
  if (magnitude >= 1.0) return rest <= 0 ? 0 : CeilDiv(rest, Step());
  const int64_t pending = tempo_.PendingFrames();
  if (rest > 0) return pending + static_cast<int64_t>(std::ceil(static_cast<double>(rest) / magnitude));
  if (pending > 0) return pending;
  return !tempo_.OutputFinished() && !tempoDrained_ ? kChunkFrames : 0;
}

bool AudioPlaybackEngine::StartSession(StartRequest request, uint64_t generation) {
  const Clock::time_point began = Clock::now();
  startLatencyMicros_.store(0);
  planBuildMicros_.store(0);
  decoderOpenMicros_.store(0);
  prefillMicros_.store(0);
  deviceStartMicros_.store(0);
  decoderOpens_.store(0);
  decoderOpensAtStart_.store(0);
  StopSession();
  sessionFramesRendered_.store(0);
  const auto moved = [&] { return requestGeneration_.load() != generation; };
  if (moved()) return false;
  sessionGeneration_ = generation;

  if (request.project) {
    const mt::project::Sequence* sequence = request.project->FindSequence(request.sequenceId);
    if (sequence == nullptr) {
      RecordError(kMissingAudioSequenceText, false);
      sessionGeneration_ = 0;
      return false;
    }
    const Clock::time_point building = Clock::now();
    request.plan = BuildAudioPlan(*request.project, *sequence, request.ignoreOptimized);
    planBuildMicros_.store(MicrosSince(building));
    request.project.reset();
    if (moved()) {
      sessionGeneration_ = 0;
      return false;
    }
  }
  // Every failure below leaves no session: StopSession resets what was set up.
  const auto fail = [&] {
    StopSession();
    return false;
  };
  if (!device_ || request.plan.clips.empty() || request.plan.duration <= 0) return fail();

  plan_ = std::move(request.plan);
  plan_.sampleRate = std::max(plan_.sampleRate, kLowestRate);
  plan_.channelCount = std::clamp(plan_.channelCount, 1, kMostChannels);
  const int32_t rate = plan_.sampleRate;
  const int32_t channels = plan_.channelCount;
  speed_ = SettleSpeed(request.rate);
  ratePath_ = speed_ != 1.0 || std::any_of(plan_.clips.begin(), plan_.clips.end(),
                                           [](const AudioClipPlan& entry) { return ClipChangesSpeed(entry.clip); });

  const int64_t total = zk::TicksToSamples(plan_.duration, rate);
  const auto frames = [&](int64_t ticks) { return zk::TicksToSamples(ticks, rate); };
  if (request.grain >= 1) {
    const int64_t grain = std::min(total, std::max<int64_t>(1, frames(request.grain)));
    const int64_t begin =
        std::clamp<int64_t>(frames(request.start) - grain / 2, 0, std::max<int64_t>(total - grain, 0));
    rangeBegin_ = begin;
    rangeEnd_ = begin + grain;
    start_ = begin;
    scrub_ = true;
    looping_ = false;
    speed_ = 1.0;
    ratePath_ = std::any_of(plan_.clips.begin(), plan_.clips.end(),
                            [](const AudioClipPlan& entry) { return ClipChangesSpeed(entry.clip); });
    if (rangeEnd_ <= rangeBegin_) return fail();
  } else if (request.looping) {
    rangeBegin_ = std::clamp<int64_t>(frames(request.loopStart), 0, total);
    rangeEnd_ = std::clamp<int64_t>(frames(request.loopEnd), 0, total);
    if (rangeEnd_ <= rangeBegin_) return fail();
    start_ = std::clamp(frames(request.start), rangeBegin_, rangeEnd_);
    if (start_ == rangeEnd_ && speed_ > 0) start_ = rangeBegin_;
    if (start_ == rangeBegin_ && speed_ < 0) start_ = rangeEnd_;
    looping_ = true;
  } else {
    start_ = std::clamp<int64_t>(frames(request.start), 0, total);
    rangeBegin_ = 0;
    rangeEnd_ = total;
  }
  cursor_ = start_;
  const bool atEdge = speed_ < 0 ? cursor_ <= rangeBegin_ : cursor_ >= rangeEnd_;
  if (atEdge && AtPlaybackBoundary()) return fail();

  seam_ = scrub_ ? 0 : std::max<int64_t>(1, static_cast<int64_t>(rate) * 5 / 1000);
  const bool atLeavingEdge = speed_ < 0 ? cursor_ >= rangeEnd_ : cursor_ <= rangeBegin_;
  fadeInLeft_ = atLeavingEdge ? 0 : seam_;
  emptyTakes_ = 0;
  tempoDrained_ = false;
  clockPlayed_.store(0);
  clockUnderruns_.store(0);
  limiter_.ResetRuns();

  for (const AudioClipPlan& entry : plan_.clips) {
    if (moved()) return fail();
    CreateDecoderState(entry);
  }
  if (moved()) return fail();

  ring_ = std::make_unique<zk::audio::AudioRingBuffer>(static_cast<size_t>(2) * static_cast<size_t>(rate), channels);
  const size_t chunkSamples = static_cast<size_t>(kChunkFrames) * static_cast<size_t>(channels);
  mixBuffer_.assign(chunkSamples, 0.0f);
  clipBuffer_.assign(chunkSamples, 0.0f);
  rateClipBuffer_.assign(chunkSamples, 0.0f);
  tempoBuffer_.assign(chunkSamples, 0.0f);
  gains_.assign(static_cast<size_t>(kChunkFrames), 1.0f);
  ratePositions_.assign(static_cast<size_t>(kChunkFrames), 0.0);

  if (std::fabs(speed_) < 1.0) {
    std::string error;
    if (!tempo_.Configure(rate, channels, std::fabs(speed_), error)) {
      RecordError(error, false);
      return fail();
    }
  }

  const int64_t capacity = static_cast<int64_t>(ring_->Capacity());
  int64_t target = std::min(std::max<int64_t>(static_cast<int64_t>(rate) * 200 / 1000, kChunkFrames), capacity / 2);
  if (!looping_) target = std::min(target, std::max<int64_t>(RemainingOutputFrames(), 0));
  const Clock::time_point prefilling = Clock::now();
  while (static_cast<int64_t>(ring_->ReadableFrames()) < target) {
    if (moved()) return fail();
    if (AtPlaybackBoundary()) {
      if (!looping_) break;
      if (!RewindLoop()) break;
    }
    if (!RenderChunk()) break;
  }
  prefillMicros_.store(MicrosSince(prefilling));
  if (moved() || ring_->ReadableFrames() == 0) return fail();

  const Clock::time_point starting = Clock::now();
  device_->SetPreferredDevice(request.deviceId);
  if (!device_->Start(rate, channels, ring_.get())) {
    if (moved()) return fail();
    const std::string& reason = device_->LastError();
    RecordError(reason.empty() ? std::string(kOutputFailedText) : reason, false);
    return fail();
  }
  const zk::audio::AudioDeviceInfo active = device_->ActiveDevice();
  if (!request.deviceId.empty() && active.deviceId != request.deviceId) {
    device_->Stop();
    RecordError(kSelectedOutputFailedText, false);
    return fail();
  }
  deviceStartMicros_.store(MicrosSince(starting));
  if (moved()) {
    device_->Stop();
    return fail();
  }

  clockStartTicks_.store(zk::detail::MulDivRound(start_, kTicksPerSecond, rate), std::memory_order_release);
  clockRate_.store(rate, std::memory_order_release);
  clockStart_.store(start_, std::memory_order_release);
  clockBegin_.store(rangeBegin_, std::memory_order_release);
  clockEnd_.store(rangeEnd_, std::memory_order_release);
  clockLooping_.store(looping_, std::memory_order_release);
  clockSpeed_.store(speed_, std::memory_order_release);
  clockPlayed_.store(0, std::memory_order_release);
  sessionActive_ = true;
  startedGeneration_.store(generation, std::memory_order_release);
  startLatencyMicros_.store(MicrosSince(began));
  decoderOpensAtStart_.store(decoderOpens_.load());
  playing_.store(true, std::memory_order_release);
  return true;
}

void AudioPlaybackEngine::StopSession() {
  if (device_) {
    // Only a device this session started has counts worth keeping for the clock.
    // The clock keeps what was heard up to now, as PositionTicks extrapolated it while
    // the session ran (so the position never steps back at a stop), but never more than
    // the session had to play.
    if (sessionActive_) {
      uint64_t played = std::max(device_->PlayedFrames(), device_->PlayedFramesAt(zk::audio::AudioClock::now()));
      if (!looping_) played = std::min(played, SessionOutputFrames());
      clockPlayed_.store(played, std::memory_order_release);
      clockUnderruns_.store(device_->Underruns(), std::memory_order_release);
    }
    device_->Stop();
  }
  sessionActive_ = false;
  playing_.store(false, std::memory_order_release);
  startedGeneration_.store(0, std::memory_order_release);
  RetainDecoders();
  ring_.reset();
  mixBuffer_.clear();
  clipBuffer_.clear();
  rateClipBuffer_.clear();
  tempoBuffer_.clear();
  gains_.clear();
  ratePositions_.clear();
  tempo_.Reset();
  plan_ = AudioSequencePlan{};
  scrub_ = false;
  looping_ = false;
  ratePath_ = false;
  speed_ = 1.0;
  sessionGeneration_ = 0;
  seam_ = 0;
  fadeInLeft_ = 0;
  emptyTakes_ = 0;
  tempoDrained_ = false;
}

bool AudioPlaybackEngine::RewindLoop() {
  fadeInLeft_ = seam_;
  cursor_ = speed_ < 0 ? rangeEnd_ : rangeBegin_;
  for (const auto& state : active_) {
    state->nextPosition = -1;
    state->effects.Reset();
    state->tempo.Reset();
  }
  tempo_.Reset();
  emptyTakes_ = 0;
  tempoDrained_ = false;
  if (std::fabs(speed_) < 1.0) {
    std::string error;
    if (!tempo_.Configure(plan_.sampleRate, plan_.channelCount, std::fabs(speed_), error)) {
      RecordError(error, false);
      return false;
    }
  }
  return true;
}

int64_t AudioPlaybackEngine::PositionTicks() const {
  const int32_t rate = clockRate_.load(std::memory_order_acquire);
  const bool live =
      playing_.load(std::memory_order_acquire) &&
      startedGeneration_.load(std::memory_order_acquire) == requestGeneration_.load(std::memory_order_acquire) &&
      device_ != nullptr;
  const uint64_t played =
      live ? device_->PlayedFramesAt(zk::audio::AudioClock::now()) : clockPlayed_.load(std::memory_order_acquire);
  const double speed = clockSpeed_.load(std::memory_order_acquire);
  const int64_t start = clockStart_.load(std::memory_order_acquire);
  const int64_t begin = clockBegin_.load(std::memory_order_acquire);
  const int64_t end = clockEnd_.load(std::memory_order_acquire);
  const bool looping = clockLooping_.load(std::memory_order_acquire);
  const auto toTicks = [&](int64_t frame) {
    return rate < 1 ? int64_t{0} : zk::detail::MulDivRound(frame, kTicksPerSecond, rate);
  };
  const auto advance = static_cast<int64_t>(std::round(std::fabs(speed) * static_cast<double>(played)));
  if (looping) {
    const int64_t period = std::max<int64_t>(end - begin, 1);
    if (speed >= 0) {
      const int64_t ahead = std::max<int64_t>(end - start, 0);
      return toTicks(advance < ahead ? start + advance : begin + (advance - ahead) % period);
    }
    const int64_t behind = std::max<int64_t>(start - begin, 0);
    return toTicks(advance < behind ? start - advance : end - (advance - behind) % period);
  }
  if (speed == 1.0) {
    const int64_t startTicks = clockStartTicks_.load(std::memory_order_acquire);
    if (rate < 1) return startTicks;
    return startTicks + zk::detail::MulDivRound(static_cast<int64_t>(played), kTicksPerSecond, rate);
  }
  return toTicks(speed >= 0 ? std::min(start + advance, end) : std::max(start - advance, begin));
}

}  // namespace mt::engine
