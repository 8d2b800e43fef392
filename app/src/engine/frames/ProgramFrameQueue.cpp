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
#include "engine/frames/WorkerCaches.h"
#include "media/cache/IntermediateCache.h"
#include "media/decode/DecoderPool.h"
#include "project/exporting/ColorInfo.h"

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

// Every clip id of the plan, nested plans and transition sides included.
void CollectPlanClipIds(const ProgramFramePlan& plan, std::vector<uint64_t>& ids) {
  for (const ProgramVideoLayerPlan& layer : plan.layers) {
    if (layer.clip.id != 0 && std::find(ids.begin(), ids.end(), layer.clip.id) == ids.end())
      ids.push_back(layer.clip.id);
    if (layer.nestedPlan) CollectPlanClipIds(*layer.nestedPlan, ids);
    if (layer.smartTransition) {
      if (layer.smartTransition->outgoingPlan) CollectPlanClipIds(*layer.smartTransition->outgoingPlan, ids);
      if (layer.smartTransition->incomingPlan) CollectPlanClipIds(*layer.smartTransition->incomingPlan, ids);
    }
  }
}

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
  int64_t scrubStepTicks = 0;  // this time minus the previous project request's of the sequence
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
  {
    std::lock_guard lock(prefetchMutex_);
    prefetchStopping_.store(true);
    ++prefetchGeneration_;
    pendingPrefetch_.reset();
  }
  prefetchWake_.notify_all();
  if (prefetchThread_.joinable()) prefetchThread_.join();
}

void ProgramFrameQueue::PublishEarly(uint64_t serial, const ProgramFramePlan& plan, const media::VideoFrame& frame,
                                     bool hardwareDecoded, bool playerSurface,
                                     const std::vector<ProgramFrameIssue>& issues) {
  Completed early;
  early.serial = serial;
  early.provisional = true;
  early.sequenceId = plan.sequenceId;
  early.ticks = plan.time;
  early.revision = plan.revision;
  early.frame = frame;
  early.hardwareDecoded = hardwareDecoded;
  early.playerSurface = playerSurface;
  early.issues = issues;
  {
    std::lock_guard lock(mutex_);
    if (IsSuperseded(serial)) return;
    completed_.push_back(std::move(early));
  }
  completionSignal_.notify_all();
}

void ProgramFrameQueue::EnablePrefetch(bool on) {
  std::lock_guard lock(prefetchMutex_);
  if (on == prefetchEnabled_) return;
  prefetchEnabled_ = on;
  if (on && !prefetchThread_.joinable()) prefetchThread_ = std::thread([this] { PrefetchMain(); });
}

void ProgramFrameQueue::PostPrefetchWork(PrefetchWork work) {
  {
    std::lock_guard lock(prefetchMutex_);
    if (!prefetchEnabled_ || prefetchStopping_.load()) return;
    pendingPrefetch_ = std::move(work);
  }
  prefetchWake_.notify_one();
}

void ProgramFrameQueue::CancelPrefetch(bool park) {
  std::vector<std::unique_ptr<DecoderState>> taken;
  {
    std::lock_guard lock(prefetchMutex_);
    if (!prefetchEnabled_) return;
    ++prefetchGeneration_;
    pendingPrefetch_.reset();
    taken.swap(readyDecoders_);
  }
  if (!park || taken.empty()) return;
  media::DecoderPool* pool = nullptr;
  std::shared_ptr<zk::ui::GraphicsDevice> device;
  {
    std::lock_guard lock(mutex_);
    pool = decoderPool_;
    device = device_;
  }
  for (auto& state : taken) ParkPrefetchDecoder(std::move(state), pool, device);
}

std::vector<std::unique_ptr<DecoderState>> ProgramFrameQueue::TakePrefetchedDecoders(
    const std::vector<uint64_t>& clipIds) {
  std::vector<std::unique_ptr<DecoderState>> taken;
  std::lock_guard lock(prefetchMutex_);
  for (auto it = readyDecoders_.begin(); it != readyDecoders_.end();) {
    if (std::find(clipIds.begin(), clipIds.end(), (*it)->key) != clipIds.end()) {
      taken.push_back(std::move(*it));
      it = readyDecoders_.erase(it);
    } else {
      ++it;
    }
  }
  return taken;
}

void ProgramFrameQueue::DeferDecoderRetirement(std::vector<std::unique_ptr<DecoderState>>& states) {
  bool moved = false;
  {
    std::lock_guard lock(prefetchMutex_);
    if (!prefetchEnabled_ || prefetchStopping_.load()) return;
    for (auto& state : states) {
      if (!state || retiringDecoders_.size() >= 8) continue;
      retiringDecoders_.push_back(std::move(state));
      moved = true;
    }
  }
  if (moved) prefetchWake_.notify_one();
}

void ProgramFrameQueue::ParkPrefetchDecoder(std::unique_ptr<DecoderState> state, media::DecoderPool* pool,
                                            const std::shared_ptr<zk::ui::GraphicsDevice>& device) {
  if (!state || !pool || !device || !state->decoder.IsOpen()) return;
  auto parked = std::make_unique<media::ParkedDecoder>();
  int32_t w = 0;
  int32_t h = 0;
  if (state->heldFrame) {
    w = state->heldFrame->displayWidth > 0 ? state->heldFrame->displayWidth : state->heldFrame->width;
    h = state->heldFrame->displayHeight > 0 ? state->heldFrame->displayHeight : state->heldFrame->height;
  }
  parked->bytes = media::EstimateDecoderBytes(w, h, state->heldFrame ? static_cast<int>(state->bitDepth) : 0);
  parked->path = std::move(state->openPath);
  parked->identity = state->openIdentity;
  parked->position = state->nextSourceTime == kNoTime ? media::kUnknownDecoderPosition : state->nextSourceTime;
  parked->lastFrame = std::move(state->heldFrame);
  parked->decoder = std::move(state->decoder);
  parked->device = device;
  pool->Park(std::move(parked));
  ++prefetchParked_;
}

void ProgramFrameQueue::PrefetchMain() {
  for (;;) {
    std::optional<PrefetchWork> work;
    std::vector<std::unique_ptr<DecoderState>> retired;
    {
      std::unique_lock lock(prefetchMutex_);
      prefetchWake_.wait(
          lock, [&] { return prefetchStopping_.load() || pendingPrefetch_.has_value() || !retiringDecoders_.empty(); });
      if (prefetchStopping_.load()) break;
      retired.swap(retiringDecoders_);
      work = std::move(pendingPrefetch_);
      pendingPrefetch_.reset();
    }
    if (!work) continue;  // the retired decoders close here, off the render thread
    std::shared_ptr<zk::ui::GraphicsDevice> device;
    media::IntermediateCache* intermediateCache = nullptr;
    media::DecoderPool* pool = nullptr;
    media::FrameCache* frameCache = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      device = device_;
      intermediateCache = intermediateCache_;
      pool = decoderPool_;
      frameCache = frameCache_;
    }
    const project::Sequence* sequence = work->project ? work->project->FindSequence(work->sequenceId) : nullptr;
    if (!device || !sequence) continue;
    if (intermediateCache) {
      for (const project::Track* track : sequence->AllTracks()) {
        const project::Clip* clip = track ? track->ClipAt(work->position) : nullptr;
        const project::MediaItem* media = clip ? work->project->FindMedia(clip->sourceId) : nullptr;
        if (media && !LayerSourcePath(*media).empty()) intermediateCache->WarmFile(LayerSourcePath(*media), 8388608);
      }
    }
    const uint64_t generation = prefetchGeneration_.load(std::memory_order_acquire);
    const uint64_t renderOpens = decoderOpens_.load();
    const double g = renderOpens == 0 ? 0.0 : static_cast<double>(openMicrosTotal_.load()) / renderOpens / 1e6;
    const uint64_t opens = prefetchOpens_.load();
    const double f = opens == 0 ? 0.0
                                : static_cast<double>(prefetchOpenMicros_.load() + prefetchDecodeMicros_.load() +
                                                      prefetchConvertMicros_.load()) /
                                      opens / 1e6;
    const ProgramPlaybackHint& hint = work->playback;
    const int64_t horizon = PrefetchHorizon(g, f, hint.speed);
    const std::vector<ProgramPrefetchTarget> targets = BuildProgramPrefetchTargets(
        *work->project, *sequence, work->position, horizon, hint.speed, hint.loop, hint.loopStart, hint.loopEnd,
        work->originalMediaOnly, work->softwareDecodeOptimized);
    work->project.reset();
    auto abandoned = [&] {
      if (prefetchStopping_.load() || prefetchGeneration_.load(std::memory_order_acquire) != generation) return true;
      std::lock_guard lock(prefetchMutex_);
      return pendingPrefetch_.has_value();
    };
    if (abandoned()) continue;
    // Prune prepared decoders whose clip is no longer ahead.
    std::vector<std::unique_ptr<DecoderState>> pruned;
    std::vector<PrefetchDecoderPosition> positions = std::move(work->positions);
    {
      std::lock_guard lock(prefetchMutex_);
      for (auto it = readyDecoders_.begin(); it != readyDecoders_.end();) {
        const bool wanted = std::any_of(targets.begin(), targets.end(),
                                        [&](const ProgramPrefetchTarget& t) { return t.clipId == (*it)->key; });
        if (!wanted) {
          pruned.push_back(std::move(*it));
          it = readyDecoders_.erase(it);
        } else {
          positions.push_back({(*it)->key, (*it)->openPath, (*it)->nextSourceTime, (*it)->freeAt, kNoTime});
          ++it;
        }
      }
    }
    for (auto& state : pruned) ParkPrefetchDecoder(std::move(state), pool, device);
    for (const ProgramPrefetchTarget& target : targets) {
      if (abandoned()) break;
      const int64_t walk = WalkLimit(NominalFrameDuration(target.media), false);
      const int covered = PrefetchCoverFor(target, positions, work->position, walk);
      if (covered >= 0) {
        positions[static_cast<size_t>(covered)] =
            AdvancePrefetchPosition(positions[static_cast<size_t>(covered)], target);
        ++prefetchCovered_;
        continue;
      }
      {
        std::lock_guard lock(prefetchMutex_);
        if (readyDecoders_.size() > 7) break;
        uint64_t bytes = 0;
        for (const auto& ready : readyDecoders_) {
          int32_t w = 0;
          int32_t h = 0;
          if (ready->heldFrame) {
            w = ready->heldFrame->displayWidth > 0 ? ready->heldFrame->displayWidth : ready->heldFrame->width;
            h = ready->heldFrame->displayHeight > 0 ? ready->heldFrame->displayHeight : ready->heldFrame->height;
          }
          bytes += media::EstimateDecoderBytes(w, h, ready->heldFrame ? static_cast<int>(ready->bitDepth) : 0);
        }
        const uint64_t next =
            media::EstimateDecoderBytes(target.media.width, target.media.height, target.media.videoBitDepth);
        if (!readyDecoders_.empty() && bytes + next > 402653184ull) break;
      }
      auto state = std::make_unique<DecoderState>();
      state->key = target.clipId;
      state->freeAt = target.clipEnd;
      state->converter.Configure(device);
      if (pool) {
        if (auto parked = pool->Acquire(LayerSourcePath(target.media), target.sourceTime, walk, device,
                                        media::DecoderSourceIdentity::FromMedia(target.media))) {
          state->openPath = parked->path;
          state->openIdentity = parked->identity;
          state->nextSourceTime = parked->position == media::kUnknownDecoderPosition ? kNoTime : parked->position;
          state->heldFrame = std::move(parked->lastFrame);
          state->decoder = std::move(parked->decoder);
          ++prefetchPoolReuses_;
        }
      }
      ProgramVideoLayerPlan layer;
      layer.media = target.media;
      layer.sourceTime = target.sourceTime;
      layer.clip.id = target.clipId;
      layer.clip.motion = target.motion;
      layer.clip.timelineStart = 0;
      layer.clip.timelineDuration = target.clipTime + 1;
      const int32_t divisor = std::max(work->outputDivisor, 1);
      StageTimings timings;
      LayerDecodeEnvironment env;
      env.device = device;
      env.intermediateCache = intermediateCache;
      env.frameCache = frameCache;
      env.waitForConversion = false;
      env.cancelled = [&] {
        return prefetchStopping_.load() || prefetchGeneration_.load(std::memory_order_acquire) != generation;
      };
      env.timings = &timings;
      env.context = {target.canvasWidth > 0 && target.canvasHeight > 0,
                     target.canvasWidth,
                     target.canvasHeight,
                     std::max(1, target.canvasWidth / divisor),
                     std::max(1, target.canvasHeight / divisor),
                     target.clipTime};
      const std::optional<media::VideoFrame> frame = DecodeLayer(*state, layer, env);
      prefetchOpenMicros_ += timings.openMicros;
      prefetchDecodeMicros_ += timings.decodeMicros;
      prefetchConvertMicros_ += timings.convertMicros;
      prefetchOpens_ += timings.decoderOpens;
      if (!frame || env.cancelled()) {
        ParkPrefetchDecoder(std::move(state), pool, device);
        continue;
      }
      PrefetchDecoderPosition mine{state->key, state->openPath, state->nextSourceTime, state->freeAt, kNoTime};
      positions.push_back(AdvancePrefetchPosition(mine, target));
      bool kept = false;
      {
        std::lock_guard lock(prefetchMutex_);
        if (prefetchGeneration_.load() == generation) {
          readyDecoders_.push_back(std::move(state));
          kept = true;
        }
      }
      if (!kept) ParkPrefetchDecoder(std::move(state), pool, device);
    }
  }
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
    if (in.readBack || in.playbackHint.playing) {
      lastSequenceId_ = 0;
      lastTicks_ = kNoTime;
    } else {
      request->scrubStepTicks = in.sequenceId == lastSequenceId_ && lastTicks_ != kNoTime ? in.ticks - lastTicks_ : 0;
      lastSequenceId_ = in.sequenceId;
      lastTicks_ = in.ticks;
    }
    pending_ = std::move(request);
    postedSerial_ = serial;
    supersedingSerial_.store(serial, std::memory_order_release);
  }
  requestSignal_.notify_one();
  completionSignal_.notify_all();
  return serial;
}

void ProgramFrameQueue::SetCutoutViewClips(std::vector<uint64_t> clipIds) {
  std::lock_guard lock(mutex_);
  cutoutViewClips_ = std::move(clipIds);
}

void ProgramFrameQueue::SetPreviewBypassEffect(uint64_t clipId, uint64_t effectId) {
  std::lock_guard lock(mutex_);
  bypassClipId_ = clipId;
  bypassEffectId_ = effectId;
}

uint64_t ProgramFrameQueue::RequestStillFrame(project::Project project, uint64_t sequenceId, int64_t ticks,
                                              uint64_t revision) {
  ProjectFrameRequest request;
  request.project = std::move(project);
  request.sequenceId = sequenceId;
  request.ticks = ticks;
  request.revision = revision;
  request.readBack = true;
  request.renderEmpty = true;
  request.colorTransfer = project::color_code::kTransferSrgb;
  return RequestProjectFrame(std::move(request));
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

std::vector<ProgramFrameQueue::Completed> ProgramFrameQueue::TakeCompleted(size_t max) {
  std::vector<Completed> out;
  {
    std::lock_guard lock(mutex_);
    const size_t n = std::min(max, completed_.size());
    if (n == 0) return out;
    if (n == completed_.size()) {
      out.swap(completed_);
    } else {
      out.assign(std::make_move_iterator(completed_.begin()), std::make_move_iterator(completed_.begin() + n));
      completed_.erase(completed_.begin(), completed_.begin() + static_cast<std::ptrdiff_t>(n));
    }
  }
  requestSignal_.notify_one();  // a waiting run may continue
  return out;
}

std::optional<ProgramFrameQueue::Completed> ProgramFrameQueue::TakeFinalLocked(uint64_t serial,
                                                                               std::unique_lock<std::mutex>& lock) {
  for (auto it = completed_.begin(); it != completed_.end(); ++it) {
    if (it->serial == serial && !it->provisional) {
      Completed found = std::move(*it);
      completed_.erase(it);
      lock.unlock();
      requestSignal_.notify_one();
      return found;
    }
  }
  return std::nullopt;
}

std::optional<ProgramFrameQueue::Completed> ProgramFrameQueue::WaitForCompleted(uint64_t serial,
                                                                                const std::atomic<bool>& cancel) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (std::optional<Completed> found = TakeFinalLocked(serial, lock)) return found;
    if (serial == 0 || serial != postedSerial_ || stopping_ || cancel.load(std::memory_order_acquire))
      return std::nullopt;
    completionSignal_.wait_for(lock, std::chrono::milliseconds(10));
  }
}

std::optional<ProgramFrameQueue::Completed> ProgramFrameQueue::WaitForCompleted(uint64_t serial,
                                                                                std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (std::optional<Completed> found = TakeFinalLocked(serial, lock)) return found;
    if (stopping_ || (IsSuperseded(serial) && activeSerial_.load() != serial)) return std::nullopt;
    if (completionSignal_.wait_until(lock, deadline) == std::cv_status::timeout) return std::nullopt;
  }
}

ProgramFrameQueue::PlaybackPreparation ProgramFrameQueue::Preparation() const {
  std::lock_guard lock(mutex_);
  return preparation_;
}

ProgramFrameQueue::PlaybackPreparation ProgramFrameQueue::GetPlaybackPreparation(uint64_t serial) const {
  std::lock_guard lock(mutex_);
  if (serial != 0 && serial == postedSerial_ && serial == preparation_.serial) return preparation_;
  return PlaybackPreparation{};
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
  d.prefetchMisses = prefetchMisses_.load();
  d.coarseWanted = coarseWanted_.load();
  d.coarseEligible = coarseEligible_.load();
  d.coarseAnswers = coarseAnswers_.load();
  d.clipPlateHits = clipPlateHits_.load();
  d.clipPlateMisses = clipPlateMisses_.load();
  d.clipPlates = clipPlates_.load();
  d.clipPlateBytes = clipPlateBytes_.load();
  d.clipPlateEvictions = clipPlateEvictions_.load();
  d.prefetchOpens = prefetchOpens_.load();
  d.prefetchAdoptions = prefetchAdoptions_.load();
  d.prefetchPoolReuses = prefetchPoolReuses_.load();
  d.prefetchParked = prefetchParked_.load();
  d.prefetchCovered = prefetchCovered_.load();
  d.prefetchOpenMicros = prefetchOpenMicros_.load();
  d.prefetchDecodeMicros = prefetchDecodeMicros_.load();
  d.prefetchConvertMicros = prefetchConvertMicros_.load();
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
    std::vector<uint64_t> cutoutViewClips;
    uint64_t bypassClipId = 0;
    uint64_t bypassEffectId = 0;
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
      cutoutViewClips = cutoutViewClips_;
      bypassClipId = bypassClipId_;
      bypassEffectId = bypassEffectId_;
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
    std::shared_ptr<const project::Project> prefetchProject;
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
        if (!cutoutViewClips.empty() || bypassEffectId != 0)
          for (ProgramVideoLayerPlan& layer : plan.layers) {
            if (std::find(cutoutViewClips.begin(), cutoutViewClips.end(), layer.clip.id) != cutoutViewClips.end())
              layer.cutoutView = true;
            if (bypassClipId != 0 && layer.clip.id == bypassClipId) layer.bypassEffectId = bypassEffectId;
          }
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
      if (hint.playing) prefetchProject = std::make_shared<const project::Project>(*request.project);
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
      if (w.device) CancelPrefetch(false);  // prepared decoders belong to the old device
      w.device = device;
      w.speedMeasured = false;
    }
    w.renderer.Configure(device, intermediateCache, frameCache, decoderPool);
    if (workload == ProgramFrameWorkload::Offline && device && !w.speedMeasured) {
      w.speedMeasured = true;
      const std::optional<double> ratio = speedProbe_ ? speedProbe_(w.renderer.Compositor(), device)
                                                      : MeasureCompositorSpeedRatio(w.renderer.Compositor(), device);
      if (ratio) speedRatio_.store(std::max(*ratio, 1.0));
    }
    ++w.frameCounter;
    const bool playing = request.playbackHint.playing;
    if (playing) {
      // Decoders the prefetch thread prepared for clips of this frame.
      std::vector<uint64_t> clipIds;
      CollectPlanClipIds(plan, clipIds);
      std::vector<std::unique_ptr<DecoderState>> spare;
      for (auto& state : TakePrefetchedDecoders(clipIds)) {
        if (auto back = w.renderer.AdoptDecoder(std::move(state), w.frameCounter))
          spare.push_back(std::move(back));
        else
          ++prefetchAdoptions_;
      }
      DeferDecoderRetirement(spare);
    } else {
      CancelPrefetch(true);
    }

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
      PlanRenderCounters counters;
      PlanRenderRequest renderRequest;
      renderRequest.renderEmpty = request.renderEmpty;
      renderRequest.readBack = request.readBack;
      renderRequest.playbackHint = request.playbackHint;
      renderRequest.interactive = workload == ProgramFrameWorkload::Interactive;
      renderRequest.isRetry = request.isRetry;
      renderRequest.scrubStepTicks = request.scrubStepTicks;
      renderRequest.superseded = [this, serial] { return IsSuperseded(serial); };
      renderRequest.timings = &timings;
      renderRequest.frameStamp = w.frameCounter;
      renderRequest.counters = &counters;
      const ProgramFramePlan& shown = plan;
      bool earlyPublished = false;
      renderRequest.publishProvisional = [&](const media::VideoFrame& frame) {
        PublishEarly(serial, shown, frame, false, false, {});
        earlyPublished = true;
      };
      RenderedPlan rendered = w.renderer.Render(plan, renderRequest);
      if (rendered.provisional && rendered.frame && !rendered.superseded && !IsSuperseded(serial)) {
        // The early picture now, the exact one when this second render ends.
        if (!earlyPublished)
          PublishEarly(serial, plan, *rendered.frame, rendered.hardwareDecoded, rendered.playerSurface,
                       rendered.issues);
        renderRequest.firstRender = false;
        renderRequest.allowProvisional = false;
        rendered = w.renderer.Render(plan, renderRequest);
      }
      framesDecoded_ += counters.framesDecoded;
      prefetchMisses_ += counters.prefetchMisses;
      coarseWanted_ += counters.coarseWanted;
      coarseEligible_ += counters.coarseEligible;
      coarseAnswers_ += counters.coarseAnswers;
      clipPlateHits_ += counters.clipPlateHits;
      clipPlateMisses_ += counters.clipPlateMisses;
      if (rendered.provisionalFar && !rendered.superseded && !IsSuperseded(serial)) {
        // Answered from a frame walked past: render the plan again, exactly.
        auto again = std::make_unique<RequestValue>(request);
        again->plan = plan;
        again->project.reset();
        again->isRetry = true;
        std::lock_guard lock(mutex_);
        if (!pending_) retry_ = std::move(again);
      }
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
        result.provisional = rendered.provisionalFar;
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
    if (playing && prefetchProject) {
      PrefetchWork work;
      work.project = std::move(prefetchProject);
      work.sequenceId = request.sequenceId;
      work.position = plan.time;
      work.originalMediaOnly = request.originalMediaOnly;
      work.softwareDecodeOptimized = request.softwareDecodeOptimized;
      work.playback = request.playbackHint;
      work.outputDivisor = request.outputDivisor;
      work.positions = w.renderer.DecoderPositions(plan.time);
      PostPrefetchWork(std::move(work));
    }
    std::vector<std::unique_ptr<DecoderState>> retired = w.renderer.Sweep(w.frameCounter);
    DeferDecoderRetirement(retired);
    retired.clear();  // what the prefetch thread did not take closes here
    const SurfaceCacheStats plates = w.renderer.ClipPlateStats();
    clipPlates_.store(plates.entries);
    clipPlateBytes_.store(plates.bytes);
    clipPlateEvictions_.store(plates.evictions);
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

std::optional<media::VideoFrame> RenderSequenceFrameToCpu(ProgramFrameQueue& queue, const project::Project& project,
                                                          uint64_t sequenceId, int64_t ticks, int32_t width,
                                                          int32_t height, bool includeCaptions, bool intermediateOutput,
                                                          const std::atomic<bool>& cancel, std::string* error) {
  const project::Sequence* sequence = project.FindSequence(sequenceId);
  if (!sequence) {
    if (error) *error = "The sequence this picture comes from is gone.";
    return std::nullopt;
  }
  FramePlanOptions options;
  options.originalMediaOnly = true;
  options.includeCaptions = includeCaptions;
  options.keepNestedPlans = true;
  ProgramFramePlan plan = BuildProgramFramePlan(project, *sequence, ticks, options);
  plan.outputWidth = std::max(width, 1);
  plan.outputHeight = std::max(height, 1);
  plan.intermediateOutput = intermediateOutput;
  std::optional<ProgramFrameQueue::Completed> result =
      queue.WaitForCompleted(queue.Request(std::move(plan), true, true), cancel);
  if (!result || cancel.load(std::memory_order_acquire)) return std::nullopt;
  if (result->frame && result->frame->pixels) return std::move(result->frame);
  if (error) *error = result->error.empty() ? "The picture could not be drawn." : result->error;
  return std::nullopt;
}

}  // namespace mt::engine
