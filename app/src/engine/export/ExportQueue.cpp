#include "engine/export/ExportQueue.h"

#include "engine/export/ProgramExportFrameSource.h"
#include "engine/export/detail/ExportRun.h"
#include "framework/platform/Diagnostics.h"
#include "framework/platform/ThreadClass.h"

#include <algorithm>
#include <utility>

namespace mt::engine {

int32_t ExportEncoderThreads(uint32_t hardwareThreads) {
  if (hardwareThreads == 0) return 0;
  const uint32_t fourFifths = std::max<uint32_t>(hardwareThreads * 4 / 5, 1);
  return static_cast<int32_t>(std::min<uint32_t>(fourFifths, 12));
}

ExportQueue::ExportQueue()
    : frameSourceFactory_(MakeProgramExportFrameSourceFactory()), telemetry_([this] { return Time(); }) {
  worker_ = std::thread([this] { WorkerMain(); });
}

ExportQueue::~ExportQueue() {
  cancelRequested_.store(true);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    pendingRequest_.reset();
  }
  workAvailable_.notify_all();
  if (worker_.joinable()) worker_.join();
  std::lock_guard lock(mutex_);
  previewFrame_.reset();
  completed_.clear();
  graphicsDevice_.reset();
}

ExportQueue::Clock::time_point ExportQueue::Time() const {
  return now_ ? now_() : Clock::now();
}

void ExportQueue::Configure(std::shared_ptr<zk::ui::GraphicsDevice> graphicsDevice,
                            media::IntermediateCache* intermediateCache) {
  std::lock_guard lock(mutex_);
  graphicsDevice_ = std::move(graphicsDevice);
  intermediateCache_ = intermediateCache;
}

void ExportQueue::SetFrameSourceFactory(ExportFrameSourceFactory factory) {
  std::lock_guard lock(mutex_);
  frameSourceFactory_ = std::move(factory);
}

void ExportQueue::SetLogSink(LogSink sink) {
  std::lock_guard lock(mutex_);
  logSink_ = std::move(sink);
}

void ExportQueue::SetClockForTesting(Now now) {
  now_ = std::move(now);
}

void ExportQueue::SetWorkGovernor(media::MediaWorkGovernor* governor, media::MediaWorkTier tier) {
  std::lock_guard lock(mutex_);
  media::MediaWorkGovernor* const oldGovernor = workGovernor_.load();
  const media::MediaWorkTier oldTier = workTier_.load();
  if (oldGovernor == governor && oldTier == tier) return;
  const bool running = running_.load();
  if (running && oldGovernor) oldGovernor->SetWants(oldTier, false);
  workTier_.store(tier);
  workGovernor_.store(governor);
  if (running && governor) governor->SetWants(tier, true);
}

bool ExportQueue::WaitForWorkTurn() {
  if (cancelRequested_.load()) return false;
  return media::WaitForMediaWorkTurn(workGovernor_.load(), workTier_.load(), &cancelRequested_);
}

bool ExportQueue::Start(ExportRequest request) {
  if (request.sequenceId == 0 || request.outputPath.empty()) return false;
  // The status's first guess; the run sets the real count once it knows about audio and loudness.
  const int32_t passCount =
      request.videoRateControl == project::VideoRateControl::Vbr2Pass && !request.exportAsSequence ? 2 : 1;
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || pendingOrRunning_) return false;
    cancelRequested_.store(false);
    progress_.store(0.0);
    elapsedSeconds_.store(0.0);
    remainingSeconds_.store(0.0);
    previewFrame_.reset();
    previewSerial_.store(0);
    status_ = ExportQueueStatus{};
    status_.passCount = passCount;
    pendingRequest_.emplace(std::move(request));
    pendingOrRunning_ = true;
  }
  workAvailable_.notify_all();
  return true;
}

void ExportQueue::Cancel() {
  cancelRequested_.store(true);
}

void ExportQueue::WaitUntilIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !pendingOrRunning_; });
}

ExportQueueStatus ExportQueue::Status() const {
  ExportQueueStatus status;
  {
    std::lock_guard lock(mutex_);
    status = status_;
  }
  status.telemetry = telemetry_.Get();
  return status;
}

void ExportQueue::SetPreviewEnabled(bool enabled) {
  previewEnabled_.store(enabled);
  if (!enabled) {
    std::lock_guard lock(mutex_);
    previewFrame_.reset();
  }
}

std::optional<ExportPreviewFrame> ExportQueue::TakePreviewFrame() {
  std::lock_guard lock(mutex_);
  std::optional<ExportPreviewFrame> frame = std::move(previewFrame_);
  previewFrame_.reset();
  return frame;
}

std::vector<ExportCompleted> ExportQueue::TakeCompleted() {
  std::lock_guard lock(mutex_);
  std::vector<ExportCompleted> out = std::move(completed_);
  completed_.clear();
  return out;
}

void ExportQueue::WorkerMain() {
  zk::platform::SetCurrentThreadNormalPriority();
  while (true) {
    ExportRequest request;
    {
      std::unique_lock lock(mutex_);
      workAvailable_.wait(lock, [this] { return stopping_ || pendingRequest_.has_value(); });
      if (stopping_) {
        pendingOrRunning_ = false;
        idle_.notify_all();
        return;
      }
      request = std::move(*pendingRequest_);
      pendingRequest_.reset();
      running_.store(true);
      if (media::MediaWorkGovernor* governor = workGovernor_.load()) governor->SetWants(workTier_.load(), true);
    }
    telemetry_.BeginRun(workTier_.load());
    ExportCompleted record = ExportRun(*this, std::move(request)).Run();
    telemetry_.EndRun();
    {
      std::lock_guard lock(mutex_);
      if (media::MediaWorkGovernor* governor = workGovernor_.load()) governor->SetWants(workTier_.load(), false);
      running_.store(false);
    }
    progress_.store(record.succeeded ? 1.0 : 0.0);
    elapsedSeconds_.store(record.elapsedSeconds);
    remainingSeconds_.store(0.0);
    {
      std::lock_guard lock(mutex_);
      completed_.push_back(std::move(record));
      pendingOrRunning_ = false;
    }
    idle_.notify_all();
  }
}

}  // namespace mt::engine
