#include "engine/frames/ProgramFrameQueue.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/frames/FramePlanBuilder.h"

namespace mt::engine {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t kMaxTicks = std::numeric_limits<int64_t>::max();
constexpr int64_t kMinTicks = std::numeric_limits<int64_t>::min();

std::atomic<int> g_traceLane{0};

int64_t MicrosBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration_cast<std::chrono::microseconds>(b - a).count();
}

uint32_t Saturate32(uint64_t v) {
  return v >= 0xffffffffull ? 0xffffffffu : static_cast<uint32_t>(v);
}

constexpr const char* kTraceHeader =
    "sequence,ticks,width,height,layers,player,hardware,preview,open_us,decode_us,convert_us,composite_us,plan_us,"
    "prepare_us,render_us,retire_us,total_us,graphic_rasters,title_rasters,cpu_shapes,gpu_shapes,gpu_shape_hits,"
    "shape_bounds_us,shape_resolve_us,shape_lookup_us,shape_record_us,shape_flush_us,shape_cpufill_us,group_comp_us,"
    "final_comp_us,graphic_us,title_us,mask_us,seeks,decoded_frames\n";

}  // namespace

int OpenProgramTraceFile(const std::filesystem::path& directory, std::filesystem::path* opened) {
  for (int attempt = 0; attempt < 10000; ++attempt) {
    const int lane = g_traceLane.fetch_add(1);
    const std::filesystem::path path = directory / ("program-" + std::to_string(lane) + ".csv");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      if (opened) *opened = path;
      return fd;
    }
    if (errno != EEXIST) return -1;  // a file or a link is there: take the next lane
  }
  return -1;
}

struct ProgramFrameQueue::RequestValue {
  uint64_t serial = 0;
  ProgramFramePlan plan;
  std::optional<project::Project> project;
  uint64_t sequenceId = 0;
  int64_t ticks = 0;
  uint64_t revision = 0;
  bool originalMediaOnly = false;
  std::optional<project::Effect> previewEffect;
  std::vector<uint64_t> previewEffectClips;
  std::optional<project::TitleAnimation> previewTitleAnimation;
  uint64_t previewTitleClipId = 0;
  int32_t outputDivisor = 1;
  bool readBack = false;
  bool renderEmpty = false;
  std::optional<uint8_t> colorTransfer;
  ProgramPlaybackHint playbackHint;
  bool softwareDecodeOptimized = false;
  uint64_t hiddenClipId = 0;
  bool isRetry = false;
};

// Everything the worker keeps from request to request.
struct ProgramFrameQueue::Worker {
  struct Run {
    bool active = false;
    RequestValue request;  // the run's fields; ticks is the next frame's time
  };

  PlanRenderer renderer;
  std::shared_ptr<zk::ui::GraphicsDevice> device;
  bool speedMeasured = false;
  uint64_t frameCounter = 0;
  uint64_t lastRevision = std::numeric_limits<uint64_t>::max();
  Run run;
  std::optional<std::filesystem::path> traceDir;
  bool traceOpened = false;
  std::FILE* trace = nullptr;
  int traceRows = 0;

  ~Worker() {
    if (trace) std::fclose(trace);
  }
};

ProgramFrameQueue::ProgramFrameQueue(SpeedProbe speedProbe) : speedProbe_(std::move(speedProbe)) {
  worker_ = std::thread([this] { WorkerMain(); });
}

ProgramFrameQueue::~ProgramFrameQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    pending_.reset();
    retry_.reset();
    cancelRequested_ = true;
    supersedingSerial_.store(std::numeric_limits<uint64_t>::max(), std::memory_order_release);
  }
  requestSignal_.notify_one();
  completionSignal_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void ProgramFrameQueue::Configure(std::shared_ptr<zk::ui::GraphicsDevice> device,
                                  media::IntermediateCache* intermediateCache, ProgramFrameWorkload workload) {
  std::lock_guard lock(mutex_);
  device_ = std::move(device);
  intermediateCache_ = intermediateCache;
  workload_ = workload;
}

void ProgramFrameQueue::SetPlaybackRunDepth(uint64_t depth) {
  {
    std::lock_guard lock(mutex_);
    runDepth_ = std::max<uint64_t>(depth, 1);
  }
  requestSignal_.notify_one();
}

void ProgramFrameQueue::SetDecoderPool(media::DecoderPool* pool) {
  std::lock_guard lock(mutex_);
  decoderPool_ = pool;
}

void ProgramFrameQueue::SetFrameCache(media::FrameCache* cache) {
  std::lock_guard lock(mutex_);
  frameCache_ = cache;
}

void ProgramFrameQueue::SetFeatureStore(FeatureStore* store) {
  std::lock_guard lock(mutex_);
  featureStore_ = store;
}

void ProgramFrameQueue::SetSlateRasterizer(SlateRasterizer rasterizer) {
  std::lock_guard lock(mutex_);
  slateRasterizer_ = std::move(rasterizer);
  slateRasterizerChanged_ = true;
}

uint64_t ProgramFrameQueue::Request(ProgramFramePlan plan, bool renderEmpty, bool readBack) {
  uint64_t serial = 0;
  {
    std::lock_guard lock(mutex_);
    serial = nextSerial_++;
    preparation_ = PlaybackPreparation{};
    auto request = std::make_unique<RequestValue>();
    request->serial = serial;
    request->plan = std::move(plan);
    request->renderEmpty = renderEmpty;
    request->readBack = readBack;
    pending_ = std::move(request);
    postedSerial_ = serial;
    supersedingSerial_.store(serial, std::memory_order_release);
  }
  requestSignal_.notify_one();
  completionSignal_.notify_all();
  return serial;
}

uint64_t ProgramFrameQueue::RequestProjectFrame(ProjectFrameRequest in) {
  uint64_t serial = 0;
  {
    std::lock_guard lock(mutex_);
    serial = nextSerial_++;
    preparation_ = PlaybackPreparation{};
    runFrameDuration_ = 0;
    if (in.playbackHint.playing) {
      const bool reverse = in.playbackHint.speed < 0;
      preparation_ = {
          PreparationState::Preparing, serial, in.sequenceId, in.revision, in.ticks, in.ticks, in.ticks, reverse};
      runReverse_ = reverse;
    }
    auto request = std::make_unique<RequestValue>();
    request->serial = serial;
    request->project = std::move(in.project);
    request->sequenceId = in.sequenceId;
    request->ticks = in.ticks;
    request->revision = in.revision;
    request->originalMediaOnly = in.originalMediaOnly;
    request->previewEffect = std::move(in.previewEffect);
    request->previewEffectClips = std::move(in.previewEffectClips);
    request->previewTitleAnimation = std::move(in.previewTitleAnimation);
    request->previewTitleClipId = in.previewTitleClipId;
    request->outputDivisor = in.outputDivisor;
    request->readBack = in.readBack;
    request->renderEmpty = in.renderEmpty;
    request->colorTransfer = in.colorTransfer;
    request->playbackHint = in.playbackHint;
    request->softwareDecodeOptimized = in.softwareDecodeOptimized;
    request->hiddenClipId = in.hiddenClipId;
    pending_ = std::move(request);
    postedSerial_ = serial;
    supersedingSerial_.store(serial, std::memory_order_release);
  }
  requestSignal_.notify_one();
  completionSignal_.notify_all();
  return serial;
}

void ProgramFrameQueue::CancelOutstanding() {
  {
    std::lock_guard lock(mutex_);
    pending_.reset();
    retry_.reset();
    cancelRequested_ = true;
    postedSerial_ = 0;
    preparation_ = PlaybackPreparation{};
    supersedingSerial_.store(nextSerial_, std::memory_order_release);
  }
  requestSignal_.notify_one();
  completionSignal_.notify_all();
}

std::vector<ProgramFrameQueue::Completed> ProgramFrameQueue::TakeCompleted() {
  std::vector<Completed> out;
  {
    std::lock_guard lock(mutex_);
    out.swap(completed_);
  }
  requestSignal_.notify_one();  // a waiting run may continue
  return out;
}

std::optional<ProgramFrameQueue::Completed> ProgramFrameQueue::WaitForCompleted(uint64_t serial,
                                                                                std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    for (auto it = completed_.begin(); it != completed_.end(); ++it) {
      if (it->serial == serial && !it->provisional) {
        Completed found = std::move(*it);
        completed_.erase(it);
        lock.unlock();
        requestSignal_.notify_one();
        return found;
      }
    }
    if (stopping_ || (IsSuperseded(serial) && activeSerial_.load() != serial)) return std::nullopt;
    if (completionSignal_.wait_until(lock, deadline) == std::cv_status::timeout) return std::nullopt;
  }
}

ProgramFrameQueue::PlaybackPreparation ProgramFrameQueue::Preparation() const {
  std::lock_guard lock(mutex_);
  return preparation_;
}

ProgramFrameQueue::Diagnostics ProgramFrameQueue::GetDiagnostics() const {
  Diagnostics d;
  d.activeSerial = activeSerial_.load();
  d.framesDecoded = framesDecoded_.load();
  d.supersededRequests = supersededRequests_.load();
  {
    std::lock_guard lock(mutex_);
    d.pendingRequest = pending_ ? 1 : 0;
  }
  d.completedRequests = completedRequests_.load();
  d.decoderOpens = decoderOpens_.load();
  d.decoderReuses = decoderReuses_.load();
  d.openMicrosTotal = openMicrosTotal_.load();
  d.decodeMicrosTotal = decodeMicrosTotal_.load();
  d.convertMicrosTotal = convertMicrosTotal_.load();
  d.compositeMicrosTotal = compositeMicrosTotal_.load();
  d.requestMicrosTotal = requestMicrosTotal_.load();
  d.lastOpenMicros = lastOpenMicros_.load();
  d.lastDecodeMicros = lastDecodeMicros_.load();
  d.lastConvertMicros = lastConvertMicros_.load();
  d.lastCompositeMicros = lastCompositeMicros_.load();
  d.lastTotalMicros = lastTotalMicros_.load();
  d.titleRasterizes = titleRasterizes_.load();
  return d;
}

void ProgramFrameQueue::WorkerMain() {
  Worker w;
  if (const char* dir = std::getenv(kProgramTraceDirVariable); dir && *dir) w.traceDir = std::filesystem::path(dir);

  for (;;) {
    RequestValue request;
    std::shared_ptr<zk::ui::GraphicsDevice> device;
    media::IntermediateCache* intermediateCache = nullptr;
    media::DecoderPool* decoderPool = nullptr;
    media::FrameCache* frameCache = nullptr;
    FeatureStore* featureStore = nullptr;
    ProgramFrameWorkload workload = ProgramFrameWorkload::Interactive;
    uint64_t runDepth = 1;
    std::optional<SlateRasterizer> newSlateRasterizer;
    {
      // Take a request: the posted one, a retry, or the next frame of a run.
      std::unique_lock lock(mutex_);
      bool taken = false;
      while (!taken) {
        if (stopping_) return;
        if (pending_) {
          request = std::move(*pending_);
          pending_.reset();
        } else if (retry_) {
          request = *retry_;
        } else if (cancelRequested_) {
          w.run.active = false;
          cancelRequested_ = false;
          continue;
        } else if (w.run.active && completed_.size() < runDepth_) {
          request = w.run.request;
          taken = true;
          break;
        } else {
          requestSignal_.wait(lock);
          continue;
        }
        retry_.reset();
        cancelRequested_ = false;
        w.run.active = false;
        taken = true;
      }
      device = device_;
      intermediateCache = intermediateCache_;
      decoderPool = decoderPool_;
      frameCache = frameCache_;
      featureStore = featureStore_;
      workload = workload_;
      runDepth = runDepth_;
      if (slateRasterizerChanged_) {
        newSlateRasterizer = slateRasterizer_;
        slateRasterizerChanged_ = false;
      }
    }
    if (newSlateRasterizer) w.renderer.SetSlateRasterizer(std::move(*newSlateRasterizer));
    if (request.revision != w.lastRevision) {
      w.renderer.ClearOptimizedBypass();
      w.lastRevision = request.revision;
    }

    const auto start = Clock::now();
    StageTimings timings;
    std::string error;
    const uint64_t serial = request.serial;
    activeSerial_.store(serial);
    ProgramFramePlan plan = std::move(request.plan);

    // Plan stage.
    if (request.project) {
      const project::Sequence* sequence = request.project->FindSequence(request.sequenceId);
      if (sequence) {
        FramePlanOptions options;
        options.originalMediaOnly = request.originalMediaOnly;
        options.softwareDecodeOptimized = request.softwareDecodeOptimized;
        options.hiddenClipId = request.hiddenClipId;
        options.includeCaptions = true;
        options.featureStore = featureStore;
        options.keepNestedPlans = request.readBack;
        plan = BuildProgramFramePlan(*request.project, *sequence, request.ticks, options);
        if (request.colorTransfer) plan.outputTransfer = *request.colorTransfer;
        ApplyProgramFrameOutputDivisor(plan, request.outputDivisor);
        plan.revision = request.revision;
      } else {
        error = "The requested sequence no longer exists.";
        plan = ProgramFramePlan{};
        plan.sequenceId = request.sequenceId;
        plan.time = request.ticks;
        plan.revision = request.revision;
      }
      const ProgramPlaybackHint& hint = request.playbackHint;
      if (hint.playing && sequence) {
        const zk::Rational rate = sequence->FrameRate();
        const bool looping = hint.loop && hint.loopStart < hint.loopEnd;
        std::lock_guard lock(mutex_);
        if (preparation_.serial == serial && runFrameDuration_ == 0) {
          runFrameDuration_ = (rate.num == 0 || rate.den == 0) ? 1 : std::max<int64_t>(SequenceFrameTicks(rate), 1);
          preparation_.targetTicks =
              PlaybackPreparationTarget(preparation_.startTicks, runFrameDuration_, hint.speed, runDepth,
                                        sequence->Duration(), looping, hint.loopStart, hint.loopEnd);
        }
      }
      if (hint.playing && sequence && runDepth >= 2) {
        const zk::Rational rate = sequence->FrameRate();
        std::optional<int64_t> next = NextPlaybackSample(request.ticks, rate, hint.speed, sequence->Duration(),
                                                         hint.loop, hint.loopStart, hint.loopEnd);
        const int64_t m = (rate.num == 0 || rate.den == 0) ? 0 : SequenceFrameTicks(rate);
        if (next) {
          if (auto hold = PlayerHoldSpanOf(plan, m))
            next = NextPlaybackSampleAfterHold(request.ticks, *hold, rate, hint.speed, sequence->Duration(), hint.loop,
                                               hint.loopStart, hint.loopEnd);
        }
        if (next) {
          w.run.active = true;
          w.run.request = request;  // previews are copied before they are consumed below
          w.run.request.plan = ProgramFramePlan{};
          w.run.request.ticks = *next;
          w.run.request.readBack = false;
          w.run.request.renderEmpty = false;
          w.run.request.colorTransfer.reset();
        } else {
          w.run.active = false;
        }
      } else if (!hint.playing) {
        w.run.active = false;
      }
      request.project.reset();
    } else {
      w.run.active = false;
    }
    const auto planEnd = Clock::now();
    if (IsSuperseded(serial)) {
      activeSerial_.store(0);
      ++supersededRequests_;
      continue;
    }
    ApplyRequestPreviewToPlan(request.previewEffect, request.previewEffectClips, request.previewTitleAnimation,
                              request.previewTitleClipId, plan);
    const std::optional<PlayerHoldSpan> hold = PlayerHoldSpanOf(plan, 0);

    if (device != w.device) {
      w.device = device;
      w.speedMeasured = false;
    }
    w.renderer.Configure(device, intermediateCache, frameCache, decoderPool);
    if (workload == ProgramFrameWorkload::Offline && device && !w.speedMeasured && speedProbe_) {
      w.speedMeasured = true;
      if (std::optional<double> ratio = speedProbe_(w.renderer.Compositor(), device))
        speedRatio_.store(std::max(*ratio, 1.0));
    }
    ++w.frameCounter;

    const auto renderStart = Clock::now();
    Completed result;
    result.serial = serial;
    result.sequenceId = plan.sequenceId;
    result.ticks = plan.time;
    result.revision = plan.revision;
    bool dropped = false;
    const uint64_t slatesBefore = w.renderer.SlateRasterizesForTest();
    if (!error.empty()) {
      result.error = error;
    } else if (!device) {
      result.error = "No shared GPU is configured for Program playback.";
    } else if (!plan.layers.empty() || request.renderEmpty) {
      uint64_t decoded = 0;
      PlanRenderRequest renderRequest;
      renderRequest.renderEmpty = request.renderEmpty;
      renderRequest.readBack = request.readBack;
      renderRequest.superseded = [this, serial] { return IsSuperseded(serial); };
      renderRequest.timings = &timings;
      renderRequest.frameStamp = w.frameCounter;
      renderRequest.framesDecoded = &decoded;
      RenderedPlan rendered = w.renderer.Render(plan, renderRequest);
      framesDecoded_ += decoded;
      if (rendered.superseded || IsSuperseded(serial)) {
        dropped = true;
      } else {
        if (request.readBack && rendered.frame && rendered.frame->nativeBuffer) {
          auto bytes = std::make_shared<std::vector<uint8_t>>();
          if (device->ReadBgra8(rendered.frame->nativeBuffer, rendered.frame->width, rendered.frame->height,
                                bytes.get())) {
            media::VideoFrame& f = *rendered.frame;
            f.pixels = std::move(bytes);
            f.stride = f.width * 4;
            f.hardware = false;
            f.nativeBuffer = nullptr;
          } else {
            rendered.frame.reset();
            if (rendered.error.empty()) rendered.error = "The composed frame could not be copied from the GPU.";
          }
        }
        if (IsSuperseded(serial)) dropped = true;
        result.frame = std::move(rendered.frame);
        result.hardwareDecoded = rendered.hardwareDecoded;
        result.playerSurface = rendered.playerSurface;
        result.issues = std::move(rendered.issues);
        result.error = std::move(rendered.error);
        if (hold && hold->start < hold->end) {
          result.holdStart = hold->start;
          result.holdEnd = hold->end;
        }
      }
    }
    titleRasterizes_ += w.renderer.SlateRasterizesForTest() - slatesBefore;
    if (dropped) {
      activeSerial_.store(0);
      ++supersededRequests_;
      continue;
    }
    const auto renderEnd = Clock::now();
    w.renderer.Sweep(w.frameCounter);
    const auto end = Clock::now();

    result.openMicros = timings.openMicros;
    result.decodeMicros = timings.decodeMicros;
    result.convertMicros = timings.convertMicros;
    result.compositeMicros = timings.compositeMicros;
    result.planMicros = MicrosBetween(start, planEnd);
    result.prepareMicros = MicrosBetween(planEnd, renderStart);
    result.renderMicros = MicrosBetween(renderStart, renderEnd);
    result.retireMicros = MicrosBetween(renderEnd, end);
    result.totalMicros = MicrosBetween(start, end);

    // The trace: playing frames only, in a file of this worker's own.
    if (w.traceDir && request.playbackHint.playing && w.traceRows < kMaxTraceRows) {
      if (!w.traceOpened) {
        w.traceOpened = true;
        const int fd = OpenProgramTraceFile(*w.traceDir, nullptr);
        if (fd >= 0) {
          w.trace = ::fdopen(fd, "w");
          if (!w.trace)
            ::close(fd);
          else
            std::fputs(kTraceHeader, w.trace);
        }
      }
      if (w.trace) {
        std::fprintf(
            w.trace,
            "%llu,%lld,%d,%d,%zu,%d,%d,%d,%llu,%llu,%llu,%llu,%lld,%lld,%lld,%lld,%lld,0,%llu,0,0,0,0,0,0,0,0,0,"
            "0,0,0,0,0,%d,%d\n",
            static_cast<unsigned long long>(result.sequenceId), static_cast<long long>(result.ticks), plan.outputWidth,
            plan.outputHeight, plan.layers.size(), result.playerSurface ? 1 : 0, result.hardwareDecoded ? 1 : 0,
            result.usedTimelinePreview ? 1 : 0, static_cast<unsigned long long>(result.openMicros),
            static_cast<unsigned long long>(result.decodeMicros), static_cast<unsigned long long>(result.convertMicros),
            static_cast<unsigned long long>(result.compositeMicros), static_cast<long long>(result.planMicros),
            static_cast<long long>(result.prepareMicros), static_cast<long long>(result.renderMicros),
            static_cast<long long>(result.retireMicros), static_cast<long long>(result.totalMicros),
            static_cast<unsigned long long>(titleRasterizes_.load()), timings.seeks, timings.decodedFrames);
        std::fflush(w.trace);
        ++w.traceRows;
      }
    }

    ++completedRequests_;
    decoderOpens_ += timings.decoderOpens;
    decoderReuses_ += timings.decoderReuses;
    openMicrosTotal_ += timings.openMicros;
    decodeMicrosTotal_ += timings.decodeMicros;
    convertMicrosTotal_ += timings.convertMicros;
    compositeMicrosTotal_ += timings.compositeMicros;
    requestMicrosTotal_ += static_cast<uint64_t>(std::max<int64_t>(result.totalMicros, 0));
    lastOpenMicros_ = Saturate32(timings.openMicros);
    lastDecodeMicros_ = Saturate32(timings.decodeMicros);
    lastConvertMicros_ = Saturate32(timings.convertMicros);
    lastCompositeMicros_ = Saturate32(timings.compositeMicros);
    lastTotalMicros_ = Saturate32(static_cast<uint64_t>(std::max<int64_t>(result.totalMicros, 0)));

    {
      std::lock_guard lock(mutex_);
      activeSerial_.store(0);
      if (IsSuperseded(serial)) {
        ++supersededRequests_;
        continue;
      }
      if (preparation_.serial == serial && preparation_.state == PreparationState::Preparing && !result.provisional) {
        if (!result.error.empty()) {
          preparation_.state = PreparationState::Failed;
        } else if (runFrameDuration_ >= 1) {
          const bool held = result.holdStart < result.holdEnd;
          if (!runReverse_) {
            const int64_t step =
                result.ticks > kMaxTicks - runFrameDuration_ ? kMaxTicks : result.ticks + runFrameDuration_;
            const int64_t reached = std::max(step, held ? result.holdEnd : result.ticks);
            preparation_.reachedTicks = std::max(preparation_.reachedTicks, reached);
            if (reached >= preparation_.targetTicks) preparation_.state = PreparationState::Ready;
          } else {
            const int64_t step =
                result.ticks < kMinTicks + runFrameDuration_ ? kMinTicks : result.ticks - runFrameDuration_;
            const int64_t reached = std::min(step, held ? result.holdStart : result.ticks);
            preparation_.reachedTicks = std::min(preparation_.reachedTicks, reached);
            if (reached <= preparation_.targetTicks) preparation_.state = PreparationState::Ready;
          }
        }
      }
      completed_.push_back(std::move(result));
    }
    completionSignal_.notify_all();
  }
}

}  // namespace mt::engine
