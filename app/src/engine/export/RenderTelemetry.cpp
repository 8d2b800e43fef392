#include "engine/export/RenderTelemetry.h"

#include <algorithm>
#include <limits>

namespace mt::engine {
namespace {

using Clock = GpuRenderTelemetry::Clock;
constexpr uint32_t kMax32 = std::numeric_limits<uint32_t>::max();

uint64_t MicrosBetween(Clock::time_point from, Clock::time_point to) {
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
  return nanos > 0 ? static_cast<uint64_t>(nanos) / 1000 : 0;
}

uint32_t Saturate32(uint64_t value) {
  return value > kMax32 ? kMax32 : static_cast<uint32_t>(value);
}

struct Percentiles {
  uint32_t median = 0, p95 = 0, max = 0;
};

Percentiles Summarize(std::vector<uint32_t> values) {
  Percentiles out;
  if (values.empty()) return out;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  if (n % 2 == 1) {
    out.median = values[n / 2];
  } else {
    const uint32_t low = values[n / 2 - 1];
    const uint32_t high = values[n / 2];
    out.median = low + (high - low) / 2;
  }
  const std::size_t rank = std::min(n, (95 * n + 99) / 100);
  out.p95 = values[rank - 1];
  out.max = values.back();
  return out;
}

}  // namespace

const char* StageName(GpuRenderTelemetry::Stage stage) {
  switch (stage) {
    case GpuRenderTelemetry::Stage::Yield:
      return "yield";
    case GpuRenderTelemetry::Stage::AwaitFrame:
      return "await_frame";
    case GpuRenderTelemetry::Stage::Encode:
      return "encode";
    case GpuRenderTelemetry::Stage::Audio:
      return "audio";
    case GpuRenderTelemetry::Stage::Other:
      return "other";
  }
  return "unknown";
}

uint64_t GpuRenderTelemetry::Snapshot::MeasuredMicros() const {
  uint64_t total = 0;
  for (const StageStats& s : stages) total += s.totalMicros;
  return total;
}

double GpuRenderTelemetry::Snapshot::StageFraction(Stage stage) const {
  const int index = static_cast<int>(stage);
  const uint64_t measured = MeasuredMicros();
  if (index < 0 || index >= kStageCount || measured == 0) return 0.0;
  return static_cast<double>(stages[static_cast<std::size_t>(index)].totalMicros) / static_cast<double>(measured);
}

GpuRenderTelemetry::ScopedStage::ScopedStage(GpuRenderTelemetry& telemetry, Stage stage)
    : telemetry_(telemetry), stage_(stage), start_(telemetry.Time()) {
  telemetry_.EnterStage(stage_, start_);
}

GpuRenderTelemetry::ScopedStage::~ScopedStage() {
  Stop();
}

void GpuRenderTelemetry::ScopedStage::Stop() {
  if (stopped_) return;
  stopped_ = true;
  telemetry_.LeaveStage();
  telemetry_.RecordStage(stage_, MicrosBetween(start_, telemetry_.Time()));
}

GpuRenderTelemetry::GpuRenderTelemetry(Now now) : now_(std::move(now)) {}

Clock::time_point GpuRenderTelemetry::Time() const {
  return now_ ? now_() : Clock::now();
}

void GpuRenderTelemetry::BeginRun(media::MediaWorkTier tier) {
  inStage_.store(false, std::memory_order_release);
  const Clock::time_point now = Time();
  std::lock_guard lock(mutex_);
  hasRun_ = true;
  running_ = true;
  tier_ = tier;
  runStart_ = runEnd_ = frameStart_ = now;
  frameActive_ = false;
  framesSubmitted_ = framesCompleted_ = framesEncoded_ = encodeOverlaps_ = framesMeasured_ = 0;
  stages_ = {};
  frameStageMicros_ = {};
  historyCount_ = historyNext_ = 0;
  queueDepth_ = peakQueueDepth_ = 0;
  countersObserved_ = false;
  counters_ = {};
  encodeConvertMicros_ = encodePacketMicros_ = encodeReadbackMicros_ = encodeColorConvertMicros_ =
      encodeHardwareUploadMicros_ = 0;
  gpuNv12Frames_ = gpuP010Frames_ = 0;
}

void GpuRenderTelemetry::EndRun() {
  inStage_.store(false, std::memory_order_release);
  const Clock::time_point now = Time();
  std::lock_guard lock(mutex_);
  if (!running_) return;
  running_ = false;
  frameActive_ = false;
  runEnd_ = now;
}

void GpuRenderTelemetry::BeginFrame() {
  const Clock::time_point now = Time();
  std::lock_guard lock(mutex_);
  frameStart_ = now;
  frameActive_ = true;
  frameStageMicros_ = {};
}

void GpuRenderTelemetry::RecordLocked(int stage, uint64_t micros) {
  StageStats& s = stages_[static_cast<std::size_t>(stage)];
  s.totalMicros += micros;
  s.samples += 1;
  s.lastMicros = Saturate32(micros);
  s.maxMicros = std::max(s.maxMicros, s.lastMicros);
  if (stage < kMeasuredStageCount) {
    uint32_t& slot = frameStageMicros_[static_cast<std::size_t>(stage)];
    slot = Saturate32(static_cast<uint64_t>(slot) + s.lastMicros);
  }
}

void GpuRenderTelemetry::EndFrame(int64_t frameIndex, uint32_t queueDepth) {
  const Clock::time_point now = Time();
  std::lock_guard lock(mutex_);
  if (!frameActive_) return;
  frameActive_ = false;
  const uint64_t total = MicrosBetween(frameStart_, now);
  uint64_t measured = 0;
  for (uint32_t micros : frameStageMicros_) measured += micros;
  const uint32_t other = Saturate32(measured > total ? 0 : total - measured);
  RecordLocked(static_cast<int>(Stage::Other), other);
  queueDepth_ = queueDepth;
  peakQueueDepth_ = std::max(peakQueueDepth_, queueDepth);
  FrameSample& sample = history_[historyNext_];
  sample.frameIndex = frameIndex;
  sample.totalMicros = Saturate32(total);
  sample.queueDepth = queueDepth;
  sample.stageMicros = frameStageMicros_;
  sample.otherMicros = other;
  historyNext_ = (historyNext_ + 1) % kHistorySize;
  if (historyCount_ < kHistorySize) ++historyCount_;
  ++framesMeasured_;
  frameStageMicros_ = {};
}

void GpuRenderTelemetry::EnterStage(Stage stage, Clock::time_point entered) {
  currentStage_.store(static_cast<int32_t>(stage), std::memory_order_relaxed);
  stageEntered_.store(entered.time_since_epoch().count(), std::memory_order_relaxed);
  inStage_.store(true, std::memory_order_release);
}

void GpuRenderTelemetry::LeaveStage() {
  inStage_.store(false, std::memory_order_release);
}

void GpuRenderTelemetry::RecordStage(Stage stage, uint64_t micros) {
  const int index = static_cast<int>(stage);
  if (index < 0 || index >= kMeasuredStageCount) return;
  std::lock_guard lock(mutex_);
  RecordLocked(index, micros);
}

void GpuRenderTelemetry::CountFrameSubmitted() {
  std::lock_guard lock(mutex_);
  ++framesSubmitted_;
}

void GpuRenderTelemetry::CountFrameCompleted() {
  std::lock_guard lock(mutex_);
  ++framesCompleted_;
}

void GpuRenderTelemetry::CountFrameEncoded() {
  std::lock_guard lock(mutex_);
  ++framesEncoded_;
}

bool GpuRenderTelemetry::CountEncodeOverlapIfActive() {
  std::lock_guard lock(mutex_);
  if (framesCompleted_ != framesEncoded_ + 1 || framesSubmitted_ != framesCompleted_ + 1) return false;
  ++encodeOverlaps_;
  return true;
}

void GpuRenderTelemetry::RecordEncodeSplit(uint64_t convertMicros, uint64_t packetMicros, uint64_t readbackMicros,
                                           uint64_t colorConvertMicros, uint64_t hardwareUploadMicros, bool usedGpuNv12,
                                           bool usedGpuP010) {
  std::lock_guard lock(mutex_);
  encodeConvertMicros_ += convertMicros;
  encodePacketMicros_ += packetMicros;
  encodeReadbackMicros_ += readbackMicros;
  encodeColorConvertMicros_ += colorConvertMicros;
  encodeHardwareUploadMicros_ += hardwareUploadMicros;
  gpuNv12Frames_ += usedGpuNv12 ? 1 : 0;
  gpuP010Frames_ += usedGpuP010 ? 1 : 0;
}

void GpuRenderTelemetry::ObserveRenderStages(const RenderStageCounters& counters) {
  std::lock_guard lock(mutex_);
  countersObserved_ = true;
  counters_ = counters;
}

GpuRenderTelemetry::Snapshot GpuRenderTelemetry::Get() const {
  const bool inStage = inStage_.load(std::memory_order_acquire);
  const int32_t currentStage = currentStage_.load(std::memory_order_relaxed);
  const Clock::time_point entered{Clock::duration{stageEntered_.load(std::memory_order_relaxed)}};
  const Clock::time_point now = Time();
  Snapshot s;
  std::vector<uint32_t> totals;
  std::vector<uint32_t> awaits;
  {
    std::lock_guard lock(mutex_);
    s.hasRun = hasRun_;
    s.running = running_;
    s.tier = static_cast<int32_t>(tier_);
    if (hasRun_) s.runMicros = MicrosBetween(runStart_, running_ ? now : runEnd_);
    s.framesSubmitted = framesSubmitted_;
    s.framesCompleted = framesCompleted_;
    s.framesEncoded = framesEncoded_;
    s.encodeOverlaps = encodeOverlaps_;
    s.framesMeasured = framesMeasured_;
    s.stages = stages_;
    s.inStage = inStage;
    if (currentStage >= 0 && currentStage < kStageCount) s.currentStage = currentStage;
    s.currentStageMicros = inStage ? MicrosBetween(entered, now) : 0;
    s.queueDepth = queueDepth_;
    s.peakQueueDepth = peakQueueDepth_;
    s.countersObserved = countersObserved_;
    s.counters = counters_;
    s.historyCount = historyCount_;
    s.encodeConvertMicros = encodeConvertMicros_;
    s.encodePacketMicros = encodePacketMicros_;
    s.encodeReadbackMicros = encodeReadbackMicros_;
    s.encodeColorConvertMicros = encodeColorConvertMicros_;
    s.encodeHardwareUploadMicros = encodeHardwareUploadMicros_;
    s.gpuNv12Frames = gpuNv12Frames_;
    s.gpuP010Frames = gpuP010Frames_;
    for (uint64_t i = 0; i < historyCount_; ++i) {
      const FrameSample& f = history_[(historyNext_ + kHistorySize - historyCount_ + i) % kHistorySize];
      totals.push_back(f.totalMicros);
      awaits.push_back(f.stageMicros[static_cast<std::size_t>(Stage::AwaitFrame)]);
    }
  }
  const Percentiles frame = Summarize(std::move(totals));
  const Percentiles await = Summarize(std::move(awaits));
  s.frameMicrosMedian = frame.median;
  s.frameMicrosP95 = frame.p95;
  s.frameMicrosMax = frame.max;
  s.awaitMicrosMedian = await.median;
  s.awaitMicrosP95 = await.p95;
  s.awaitMicrosMax = await.max;
  return s;
}

std::vector<GpuRenderTelemetry::FrameSample> GpuRenderTelemetry::History() const {
  std::lock_guard lock(mutex_);
  std::vector<FrameSample> out;
  out.reserve(historyCount_);
  for (uint64_t i = 0; i < historyCount_; ++i)
    out.push_back(history_[(historyNext_ + kHistorySize - historyCount_ + i) % kHistorySize]);
  return out;
}

}  // namespace mt::engine
