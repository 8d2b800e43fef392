// Requests, the render loop and the error slot of the playback engine. Sessions and the
// clock are in AudioPlaybackSession.cpp, chunk rendering in AudioPlaybackRender.cpp and
// the decoder lists in AudioPlaybackDecoders.cpp.
#include "engine/audio/AudioPlaybackEngine.h"

#include <algorithm>
#include <chrono>

#include "framework/core/Unicode.h"

namespace mt::engine {

namespace {

// Retained decoders are freed after this long without any work.
constexpr auto kIdleRelease = std::chrono::seconds(5);
// The render thread rechecks the device this often while the ring is full.
constexpr auto kFullRingWait = std::chrono::milliseconds(2);
constexpr size_t kChunkFrames = 1024;

}  // namespace

AudioPlaybackEngine::AudioPlaybackEngine() : AudioPlaybackEngine(zk::audio::AudioDevice::Create()) {}

AudioPlaybackEngine::AudioPlaybackEngine(std::unique_ptr<zk::audio::AudioDevice> device) : device_(std::move(device)) {
  thread_ = std::thread([this] { RenderLoop(); });
}

AudioPlaybackEngine::~AudioPlaybackEngine() {
  {
    std::lock_guard lock(mutex_);
    shuttingDown_ = true;
    pending_.reset();
    stopRequested_ = true;
    requestGeneration_.fetch_add(1);
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void AudioPlaybackEngine::Configure(mt::media::IntermediateCache* cache) {
  std::lock_guard lock(mutex_);
  cache_ = cache;
}

void AudioPlaybackEngine::SetPreferredDevice(std::string deviceId) {
  std::lock_guard lock(mutex_);
  preferredDevice_ = std::move(deviceId);
}

void AudioPlaybackEngine::Post(StartRequest request) {
  {
    std::lock_guard lock(mutex_);
    request.deviceId = preferredDevice_;
    pending_ = std::move(request);
    stopRequested_ = false;
    const uint64_t generation = requestGeneration_.fetch_add(1) + 1;
    pendingStartGeneration_.store(generation);
  }
  wake_.notify_one();
}

void AudioPlaybackEngine::Start(AudioSequencePlan plan, int64_t start) {
  StartAtRate(std::move(plan), start, 1.0);
}

void AudioPlaybackEngine::StartAtRate(AudioSequencePlan plan, int64_t start, double rate) {
  StartRequest request;
  request.plan = std::move(plan);
  request.start = std::max<int64_t>(start, 0);
  request.rate = rate;
  Post(std::move(request));
}

void AudioPlaybackEngine::StartLooping(AudioSequencePlan plan, int64_t start, int64_t loopStart, int64_t loopEnd) {
  StartLoopingAtRate(std::move(plan), start, loopStart, loopEnd, 1.0);
}

void AudioPlaybackEngine::StartLoopingAtRate(AudioSequencePlan plan, int64_t start, int64_t loopStart, int64_t loopEnd,
                                             double rate) {
  StartRequest request;
  request.plan = std::move(plan);
  request.start = start;
  request.loopStart = loopStart;
  request.loopEnd = loopEnd;
  request.looping = true;
  request.rate = rate;
  Post(std::move(request));
}

void AudioPlaybackEngine::StartScrubGrain(AudioSequencePlan plan, int64_t centre, int64_t grain) {
  StartRequest request;
  request.plan = std::move(plan);
  request.start = std::max<int64_t>(centre, 0);
  request.grain = grain < 2 ? 1 : grain;
  Post(std::move(request));
}

void AudioPlaybackEngine::StartProject(mt::project::Project project, uint64_t sequenceId, int64_t start,
                                       bool ignoreOptimized) {
  StartProjectAtRate(std::move(project), sequenceId, start, 1.0, ignoreOptimized);
}

void AudioPlaybackEngine::StartProjectAtRate(mt::project::Project project, uint64_t sequenceId, int64_t start,
                                             double rate, bool ignoreOptimized) {
  liveMix_.ClearAll();
  StartRequest request;
  request.project = std::move(project);
  request.sequenceId = sequenceId;
  request.ignoreOptimized = ignoreOptimized;
  request.start = std::max<int64_t>(start, 0);
  request.rate = rate;
  Post(std::move(request));
}

void AudioPlaybackEngine::StartProjectLooping(mt::project::Project project, uint64_t sequenceId, int64_t start,
                                              int64_t loopStart, int64_t loopEnd, bool ignoreOptimized) {
  StartProjectLoopingAtRate(std::move(project), sequenceId, start, loopStart, loopEnd, 1.0, ignoreOptimized);
}

void AudioPlaybackEngine::StartProjectLoopingAtRate(mt::project::Project project, uint64_t sequenceId, int64_t start,
                                                    int64_t loopStart, int64_t loopEnd, double rate,
                                                    bool ignoreOptimized) {
  liveMix_.ClearAll();
  StartRequest request;
  request.project = std::move(project);
  request.sequenceId = sequenceId;
  request.ignoreOptimized = ignoreOptimized;
  request.start = start;
  request.loopStart = loopStart;
  request.loopEnd = loopEnd;
  request.looping = true;
  request.rate = rate;
  Post(std::move(request));
}

void AudioPlaybackEngine::StartProjectScrubGrain(mt::project::Project project, uint64_t sequenceId, int64_t centre,
                                                 int64_t grain) {
  liveMix_.ClearAll();
  StartRequest request;
  request.project = std::move(project);
  request.sequenceId = sequenceId;
  request.start = std::max<int64_t>(centre, 0);
  request.grain = std::max<int64_t>(grain, 1);
  Post(std::move(request));
}

bool AudioPlaybackEngine::PublishLiveMix(uint64_t clipId, const zk::Curve& gain, const zk::Curve& pan, int64_t fadeIn,
                                         int64_t fadeOut) {
  return liveMix_.Publish(clipId, gain, pan, fadeIn, fadeOut);
}

void AudioPlaybackEngine::ClearLiveMix() {
  liveMix_.ClearAll();
}

void AudioPlaybackEngine::Stop() {
  liveMix_.ClearAll();
  {
    std::lock_guard lock(mutex_);
    pending_.reset();
    stopRequested_ = true;
    requestGeneration_.fetch_add(1);
    pendingStartGeneration_.store(0);
  }
  wake_.notify_one();
}

void AudioPlaybackEngine::ReleaseDecodersForPath(const std::filesystem::path& path) {
  if (path.empty()) return;
  {
    std::lock_guard lock(mutex_);
    releasePending_.push_back(path);
  }
  wake_.notify_one();
}

bool AudioPlaybackEngine::IdleForPath(const std::filesystem::path& path) const {
  if (path.empty()) return true;
  std::lock_guard lock(mutex_);
  const auto holds = [&](const std::vector<std::filesystem::path>& list) {
    return std::find(list.begin(), list.end(), path) != list.end();
  };
  return !holds(releasePending_) && !holds(releasing_);
}

bool AudioPlaybackEngine::Idle() const {
  std::lock_guard lock(mutex_);
  if (pending_ || stopRequested_ || workerBusy_.load(std::memory_order_acquire) ||
      processingGeneration_.load(std::memory_order_acquire) != 0) {
    return false;
  }
  return !playing_.load(std::memory_order_acquire);
}

bool AudioPlaybackEngine::AudioRunning() const noexcept {
  return playing_.load(std::memory_order_acquire) &&
         startedGeneration_.load(std::memory_order_acquire) == requestGeneration_.load(std::memory_order_acquire);
}

bool AudioPlaybackEngine::AudioPreparing() const noexcept {
  const uint64_t generation = requestGeneration_.load(std::memory_order_acquire);
  return generation != 0 && generation == pendingStartGeneration_.load(std::memory_order_acquire);
}

std::optional<std::string> AudioPlaybackEngine::TakeError(bool* deviceStopped, uint64_t* clipId) {
  if (!errorPending_.load(std::memory_order_acquire)) return std::nullopt;
  std::unique_lock lock(errorMutex_, std::try_to_lock);
  if (!lock.owns_lock()) return std::nullopt;
  errorPending_.store(false, std::memory_order_release);
  if (errorGeneration_ != requestGeneration_.load(std::memory_order_acquire)) {
    errorText_.clear();
    return std::nullopt;
  }
  if (deviceStopped != nullptr) *deviceStopped = errorDeviceStopped_;
  if (clipId != nullptr) *clipId = errorClipId_;
  return std::move(errorText_);
}

std::optional<std::wstring> AudioPlaybackEngine::TakeErrorText(bool* deviceStopped, uint64_t* clipId) {
  std::optional<std::string> text = TakeError(deviceStopped, clipId);
  if (!text) return std::nullopt;
  return zk::ToWide(*text);
}

void AudioPlaybackEngine::RecordError(const std::string& text, bool deviceStopped, uint64_t clipId) {
  std::lock_guard lock(errorMutex_);
  errorText_ = text;
  errorDeviceStopped_ = deviceStopped;
  errorClipId_ = clipId;
  const uint64_t processing = processingGeneration_.load(std::memory_order_acquire);
  errorGeneration_ = processing != 0 ? processing : sessionGeneration_;
  errorPending_.store(true, std::memory_order_release);
}

AudioPlaybackDiagnostics AudioPlaybackEngine::GetDiagnostics() const {
  AudioPlaybackDiagnostics d;
  std::lock_guard lock(mutex_);
  d.requestGeneration = requestGeneration_.load();
  d.processingGeneration = processingGeneration_.load();
  d.startedGeneration = startedGeneration_.load();
  d.supersededSessions = supersededSessions_.load();
  d.cancelledDecoderOpens = cancelledOpens_.load();
  d.reusedDecoders = reusedDecoders_.load();
  d.startPending = pending_.has_value();
  d.startLatencyMicros = startLatencyMicros_.load();
  d.planBuildMicros = planBuildMicros_.load();
  d.decoderOpenMicros = decoderOpenMicros_.load();
  d.prefillMicros = prefillMicros_.load();
  d.deviceStartMicros = deviceStartMicros_.load();
  d.decoderOpens = decoderOpens_.load();
  d.decoderOpensAtStart = decoderOpensAtStart_.load();
  d.livePatchesApplied = livePatchesApplied_.load();
  d.livePatchMisses = livePatchMisses_.load();
  d.chunksRendered = chunksRendered_.load();
  d.framesRendered = framesRendered_.load();
  d.sessionFramesRendered = sessionFramesRendered_.load();
  return d;
}

void AudioPlaybackEngine::WaitBriefly(uint64_t generation) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, kFullRingWait, [&] {
    return shuttingDown_ || stopRequested_ || pending_.has_value() || !releasePending_.empty() ||
           requestGeneration_.load() != generation;
  });
}

void AudioPlaybackEngine::RenderLoop() {
  for (;;) {
    std::unique_lock lock(mutex_);
    const auto nothingToDo = [&] {
      return !sessionActive_ && !pending_ && !stopRequested_ && releasePending_.empty() && !shuttingDown_;
    };
    if (nothingToDo()) {
      if (retained_.empty()) {
        wake_.wait(lock, [&] { return !nothingToDo(); });
      } else if (!wake_.wait_for(lock, kIdleRelease, [&] { return !nothingToDo(); })) {
        lock.unlock();
        retained_.clear();
        continue;
      }
    }
    workerBusy_.store(true, std::memory_order_release);
    if (shuttingDown_) {
      lock.unlock();
      StopSession();
      retained_.clear();
      active_.clear();
      workerBusy_.store(false, std::memory_order_release);
      return;
    }
    const uint64_t generation = requestGeneration_.load();
    std::optional<StartRequest> request = std::move(pending_);
    pending_.reset();
    const bool stop = std::exchange(stopRequested_, false);
    releasing_.insert(releasing_.end(), releasePending_.begin(), releasePending_.end());
    releasePending_.clear();
    const std::vector<std::filesystem::path> paths = releasing_;
    lock.unlock();

    if (stop) StopSession();
    if (!paths.empty()) {
      DropDecodersForPaths(paths);
      std::lock_guard relock(mutex_);
      releasing_.clear();
    }
    if (request) {
      if (sessionActive_ && startedGeneration_.load() != generation) supersededSessions_.fetch_add(1);
      processingGeneration_.store(generation);
      const bool started = StartSession(std::move(*request), generation);
      processingGeneration_.store(0);
      if (!started && requestGeneration_.load() != generation) supersededSessions_.fetch_add(1);
      uint64_t expected = generation;
      pendingStartGeneration_.compare_exchange_strong(expected, 0);
    }
    if (sessionActive_) {
      if (requestGeneration_.load() != generation) {
        supersededSessions_.fetch_add(1);
        StopSession();
      } else {
        clockPlayed_.store(device_->PlayedFrames(), std::memory_order_release);
        clockUnderruns_.store(device_->Underruns(), std::memory_order_release);
        const bool running = device_->Running();
        const bool atBoundary = AtPlaybackBoundary();
        const auto endHeard = [&] {
          const uint64_t total = SessionOutputFrames();
          return total < 1 || device_->PlayedFrames() >= total;
        };
        if (running && !atBoundary && ring_->WritableFrames() >= kChunkFrames) {
          // A chunk that writes nothing (a broken tempo graph) must not spin the thread.
          if (!RenderChunk()) WaitBriefly(generation);
        } else if (running && looping_ && atBoundary) {
          if (!RewindLoop()) StopSession();
        } else if (running && !looping_ && atBoundary && endHeard()) {
          StopSession();
        } else if (running) {
          WaitBriefly(generation);
        } else if (!looping_ && atBoundary && endHeard()) {
          StopSession();
        } else {
          std::string reason = device_->StopReason();
          if (reason.empty()) reason = kOutputStoppedText;
          RecordError(reason + kReconnectOutputText, true);
          StopSession();
        }
      }
    }
    workerBusy_.store(false, std::memory_order_release);
  }
}

}  // namespace mt::engine
