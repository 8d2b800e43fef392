#pragma once
// Runs exports one at a time on a worker thread of its own.
//
// Callers hand it an ExportRequest with Start, watch it through lock-free
// progress figures, a status record and the latest preview frame, may cancel
// it, and collect finished ExportCompleted records with TakeCompleted on their
// own schedule. Only one request can be pending or running: a second Start is
// refused, not queued.
//
//   Idle --Start--> Pending --worker takes it--> Running --record appended--> Idle
//
// A run (ExportRun.cpp) checks the request against its sequence, warms the
// sources, mixes the audio (optionally through a loudness pass of its own),
// renders and encodes the pictures one frame ahead through the frame source,
// writes a staging file published atomically (or, for an image sequence, a
// staging folder published frame by frame) and installs the sidecars. Every
// failure ends up as a sentence in the record's `error`; nothing throws.
// Nothing of a failed or canceled export is left behind, and the destination
// is either as it was or the complete new file.
//
// While a run writes, its staging file (or folder) is recorded in the process
// staging journal (zk::platform::ProcessStagingJournal), so a process killed
// mid-export leaves nothing the next start-up does not remove.
//
// Threads: Start, Cancel, Status, TakePreviewFrame, TakeCompleted and the
// atomic readers from any thread. The mutex guards the pending request, the
// completed list, the status and the preview frame and is never held while
// rendering or encoding.

#include "engine/export/ExportFrameSource.h"
#include "engine/export/ExportRequest.h"
#include "engine/export/RenderTelemetry.h"
#include "media/MediaWorkGovernor.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zk::ui {
class GraphicsDevice;
}
namespace mt::media {
class IntermediateCache;
}

namespace mt::engine {

struct ExportQueueStatus {
  std::wstring message;  // empty after Start, then the phase ("Analyzing Loudness") or the encoder's name
  int32_t pass = 1;      // 1-based pass now running
  int32_t passCount = 1;
  bool hardwareDecoded = false;
  bool gpuCompositing = false;
  bool hardwareEncoding = false;
  uint64_t cacheBudgetBytes = 0;
  uint64_t cacheBytesUsed = 0;
  int64_t warmedFiles = 0;
  double warmSeconds = 0.0;
  double framesPerSecond = 0.0;
  bool cpuMeasured = false;
  double cpuSeconds = 0.0;
  double cpuLoad = 0.0;
  bool gpuMemorySampled = false;
  uint64_t gpuMemoryBudget = 0;
  uint64_t gpuMemoryAtStart = 0;
  uint64_t gpuMemoryPeak = 0;
  uint64_t gpuMemoryGrowth = 0;
  GpuRenderTelemetry::Snapshot telemetry;
};

// The thread count an export gives a software video encoder on a machine of
// `hardwareThreads`: four fifths of them, at most 12, at least 1; 0 (the
// encoder's own choice) when the count is unknown. libx264 left to itself
// takes about one and a half threads a core and runs slower for it, and the
// rest of the machine decodes and composites the frames ahead.
int32_t ExportEncoderThreads(uint32_t hardwareThreads);

class ExportQueue {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;
  using LogSink = std::function<void(std::wstring_view line)>;

  // A frame that takes longer than this to render gets a watchdog log line.
  static constexpr std::chrono::seconds kSlowFrameWarning{60};

  // Starts the worker thread at once.
  ExportQueue();
  // Cancels a running export, discards a pending one and joins the worker.
  ~ExportQueue();
  ExportQueue(const ExportQueue&) = delete;
  ExportQueue& operator=(const ExportQueue&) = delete;

  // Takes effect at the next run. `intermediateCache` is not owned.
  void Configure(std::shared_ptr<zk::ui::GraphicsDevice> graphicsDevice, media::IntermediateCache* intermediateCache);
  // How the pictures of a run are rendered; takes effect at the next run.
  // A new queue renders through the program frame road
  // (MakeProgramExportFrameSourceFactory); an empty factory refuses to run.
  void SetFrameSourceFactory(ExportFrameSourceFactory factory);
  // Where the run's log lines go (the slow-frame watchdog); empty: the
  // diagnostic trail. Takes effect at the next run.
  void SetLogSink(LogSink sink);
  // The clock of elapsed times, the watchdog and the telemetry (tests); empty:
  // the steady clock. Only before the first Start.
  void SetClockForTesting(Now now);
  // The governor is not owned.
  void SetWorkGovernor(media::MediaWorkGovernor* governor, media::MediaWorkTier tier);

  // False when the sequence id is 0 or the output path is empty, when the
  // queue is stopping, or when a run is going or a request is pending.
  bool Start(ExportRequest request);
  void Cancel();
  void WaitUntilIdle();

  bool Running() const { return running_.load(); }
  double Progress() const { return progress_.load(); }
  double ElapsedSeconds() const { return elapsedSeconds_.load(); }
  double EstimatedRemainingSeconds() const { return remainingSeconds_.load(); }
  ExportQueueStatus Status() const;

  void SetPreviewEnabled(bool enabled);
  std::optional<ExportPreviewFrame> TakePreviewFrame();
  std::vector<ExportCompleted> TakeCompleted();

 private:
  friend class ExportRun;

  void WorkerMain();
  bool WaitForWorkTurn();
  Clock::time_point Time() const;

  mutable std::mutex mutex_;
  std::condition_variable workAvailable_;
  std::condition_variable idle_;
  std::optional<ExportRequest> pendingRequest_;
  std::vector<ExportCompleted> completed_;
  std::shared_ptr<zk::ui::GraphicsDevice> graphicsDevice_;
  media::IntermediateCache* intermediateCache_ = nullptr;
  ExportFrameSourceFactory frameSourceFactory_;
  LogSink logSink_;
  Now now_;
  std::atomic<bool> cancelRequested_{false};
  std::atomic<bool> running_{false};
  std::atomic<media::MediaWorkGovernor*> workGovernor_{nullptr};
  std::atomic<media::MediaWorkTier> workTier_{media::MediaWorkTier::kBackgroundExport};
  std::atomic<double> progress_{0.0};
  std::atomic<double> elapsedSeconds_{0.0};
  std::atomic<double> remainingSeconds_{0.0};
  std::atomic<bool> previewEnabled_{false};
  std::atomic<uint64_t> previewSerial_{0};
  std::optional<ExportPreviewFrame> previewFrame_;
  ExportQueueStatus status_;
  GpuRenderTelemetry telemetry_;
  bool stopping_ = false;
  bool pendingOrRunning_ = false;
  std::thread worker_;
};

}  // namespace mt::engine
