#pragma once
// Where an export's time goes while its worker renders and encodes frames:
// time waiting for rendered frames, encoding, mixing audio, yielding to other
// media work and everything else; counts that show whether rendering
// overlapped with encoding; the encoder's own time split; the frame source's
// cumulative counters; and a ring of the last 256 frames for median, 95th
// percentile and maximum figures.
//
// Threads: the export worker writes; any thread reads copies (Get, History).
// One mutex guards everything except the live stage (which stage is open now
// and since when), which the writer publishes without the lock: stage and
// start time first, then the atomic flag; readers read the flag first.

#include "media/MediaWorkGovernor.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace mt::engine {

// Cumulative diagnostics of the frame source, copied after each frame.
struct RenderStageCounters {
  uint64_t completedRequests = 0;
  uint64_t decodedFrames = 0;
  uint64_t decoderOpens = 0;
  uint64_t openMicros = 0;
  uint64_t seekDecodeMicros = 0;
  uint64_t convertMicros = 0;
  uint64_t compositeMicros = 0;
  uint64_t requestMicros = 0;
  uint32_t pendingRequests = 0;
  friend bool operator==(const RenderStageCounters&, const RenderStageCounters&) = default;
};

class GpuRenderTelemetry {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  enum class Stage : int32_t { Yield = 0, AwaitFrame = 1, Encode = 2, Audio = 3, Other = 4 };
  static constexpr int kStageCount = 5;
  static constexpr int kMeasuredStageCount = 4;  // Other is the rest of each frame
  static constexpr std::size_t kHistorySize = 256;

  struct StageStats {
    uint64_t totalMicros = 0;
    uint64_t samples = 0;
    uint32_t lastMicros = 0;
    uint32_t maxMicros = 0;
    friend bool operator==(const StageStats&, const StageStats&) = default;
  };

  struct FrameSample {
    int64_t frameIndex = 0;
    uint32_t totalMicros = 0;
    uint32_t queueDepth = 0;
    std::array<uint32_t, kMeasuredStageCount> stageMicros{};  // yield, await_frame, encode, audio
    uint32_t otherMicros = 0;
    friend bool operator==(const FrameSample&, const FrameSample&) = default;
  };

  struct Snapshot {
    bool hasRun = false;
    bool running = false;
    int32_t tier = 3;
    uint64_t runMicros = 0;
    uint64_t framesSubmitted = 0;
    uint64_t framesCompleted = 0;
    uint64_t framesEncoded = 0;
    uint64_t encodeOverlaps = 0;
    uint64_t framesMeasured = 0;
    std::array<StageStats, kStageCount> stages{};
    bool inStage = false;
    int32_t currentStage = 4;
    uint64_t currentStageMicros = 0;
    uint32_t queueDepth = 0;
    uint32_t peakQueueDepth = 0;
    uint32_t frameMicrosMedian = 0;
    uint32_t frameMicrosP95 = 0;
    uint32_t frameMicrosMax = 0;
    uint32_t awaitMicrosMedian = 0;
    uint32_t awaitMicrosP95 = 0;
    uint32_t awaitMicrosMax = 0;
    bool countersObserved = false;
    RenderStageCounters counters;
    uint64_t historyCount = 0;
    uint64_t encodeConvertMicros = 0;
    uint64_t encodePacketMicros = 0;
    uint64_t encodeReadbackMicros = 0;
    uint64_t encodeColorConvertMicros = 0;
    uint64_t encodeHardwareUploadMicros = 0;
    uint64_t gpuNv12Frames = 0;
    uint64_t gpuP010Frames = 0;

    // The five stages' total time.
    uint64_t MeasuredMicros() const;
    // A stage's share of MeasuredMicros(); 0 when nothing was measured. `stage` 0 to 4.
    double StageFraction(Stage stage) const;
  };

  // Times the open stage between construction and Stop() or destruction
  // (whichever comes first; the second does nothing).
  class ScopedStage {
   public:
    ScopedStage(GpuRenderTelemetry& telemetry, Stage stage);
    ~ScopedStage();
    ScopedStage(const ScopedStage&) = delete;
    ScopedStage& operator=(const ScopedStage&) = delete;
    void Stop();

   private:
    GpuRenderTelemetry& telemetry_;
    Stage stage_;
    Clock::time_point start_;
    bool stopped_ = false;
  };

  // An empty clock means the steady clock (tests pass their own).
  explicit GpuRenderTelemetry(Now now = {});

  void BeginRun(media::MediaWorkTier tier);
  void EndRun();
  void BeginFrame();
  // Closes the frame begun by BeginFrame (nothing without one). `queueDepth`:
  // 1 when the next frame was already submitted when this one finished.
  void EndFrame(int64_t frameIndex, uint32_t queueDepth);

  void EnterStage(Stage stage, Clock::time_point entered);
  void LeaveStage();
  void RecordStage(Stage stage, uint64_t micros);

  void CountFrameSubmitted();
  void CountFrameCompleted();
  void CountFrameEncoded();
  // True (and one overlap counted) while a completed frame waits to be encoded
  // and the next frame is already being rendered.
  bool CountEncodeOverlapIfActive();
  void RecordEncodeSplit(uint64_t convertMicros, uint64_t packetMicros, uint64_t readbackMicros,
                         uint64_t colorConvertMicros, uint64_t hardwareUploadMicros, bool usedGpuNv12,
                         bool usedGpuP010);
  void ObserveRenderStages(const RenderStageCounters& counters);

  Snapshot Get() const;
  // The measured frames of the ring, oldest first.
  std::vector<FrameSample> History() const;

  Clock::time_point Time() const;

 private:
  void RecordLocked(int stage, uint64_t micros);

  Now now_;
  mutable std::mutex mutex_;
  bool hasRun_ = false;
  bool running_ = false;
  media::MediaWorkTier tier_ = media::MediaWorkTier::kBackgroundExport;
  Clock::time_point runStart_{}, runEnd_{}, frameStart_{};
  bool frameActive_ = false;
  uint64_t framesSubmitted_ = 0, framesCompleted_ = 0, framesEncoded_ = 0, encodeOverlaps_ = 0, framesMeasured_ = 0;
  std::array<StageStats, kStageCount> stages_{};
  std::array<uint32_t, kMeasuredStageCount> frameStageMicros_{};
  std::array<FrameSample, kHistorySize> history_{};
  uint64_t historyCount_ = 0;
  uint64_t historyNext_ = 0;
  uint32_t queueDepth_ = 0, peakQueueDepth_ = 0;
  bool countersObserved_ = false;
  RenderStageCounters counters_;
  uint64_t encodeConvertMicros_ = 0, encodePacketMicros_ = 0, encodeReadbackMicros_ = 0, encodeColorConvertMicros_ = 0,
           encodeHardwareUploadMicros_ = 0;
  uint64_t gpuNv12Frames_ = 0, gpuP010Frames_ = 0;
  std::atomic<bool> inStage_{false};
  std::atomic<int32_t> currentStage_{4};
  std::atomic<Clock::rep> stageEntered_{0};
};

// "yield", "await_frame", "encode", "audio", "other"; "unknown" for any other value.
const char* StageName(GpuRenderTelemetry::Stage stage);

}  // namespace mt::engine
