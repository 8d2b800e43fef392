#include "engine/export/ProgramExportFrameSource.h"

#include "engine/export/ExportTreatments.h"
#include "engine/frames/FramePlanBuilder.h"
#include "engine/frames/LayerDecoding.h"
#include "engine/frames/ProgramFrameQueue.h"
#include "framework/core/Unicode.h"
#include "framework/ui/render/device/GraphicsDevice.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace mt::engine {
namespace {

// Waits are cut into slices this long so a cancel is seen promptly.
constexpr std::chrono::milliseconds kCancelPoll{20};
// A direct decoder not used for this many frames is closed.
constexpr uint64_t kDirectDecoderIdleFrames = 30;

// A frame whose plan is one media layer shown as it is, at the output size
// and 8 bits: its decoded picture is the composite, so it skips the
// compositor.
bool DrawsDirect(const ProgramFramePlan& plan) {
  if (plan.frameClass != static_cast<int32_t>(ProgramFrameClass::Direct) || plan.layers.size() != 1 ||
      plan.surfaceBitDepth != 8 || plan.outputRotationDegrees != 0 || plan.frameBlending)
    return false;
  const ProgramVideoLayerPlan& layer = plan.layers.front();
  return !layer.issue && layer.role == ProgramLayerRole::Media && layer.media.width == plan.outputWidth &&
         layer.media.height == plan.outputHeight && plan.canvasWidth == plan.outputWidth &&
         plan.canvasHeight == plan.outputHeight;
}

// Decodes the frames that draw direct on a thread of its own, one at a time,
// keeping a decoder per clip from frame to frame. A frame it cannot answer
// exactly (a decode failure, a picture of another size) comes back empty,
// and the source renders it on the frame road instead, which also reports
// what went wrong.
class DirectDecoder {
 public:
  DirectDecoder(std::shared_ptr<zk::ui::GraphicsDevice> device, media::IntermediateCache* cache)
      : device_(std::move(device)), cache_(cache), thread_([this] { Main(); }) {}
  ~DirectDecoder() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  bool Busy() const {
    std::lock_guard lock(mutex_);
    return job_.has_value() || result_.has_value() || running_;
  }

  void Post(ProgramFramePlan plan) {
    {
      std::lock_guard lock(mutex_);
      job_ = std::move(plan);
    }
    wake_.notify_all();
  }

  // The finished frame (an empty optional inside when it must go to the
  // road), or nothing when `timeout` passed first.
  std::optional<std::optional<media::VideoFrame>> Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!done_.wait_for(lock, timeout, [this] { return result_.has_value(); })) return std::nullopt;
    std::optional<std::optional<media::VideoFrame>> out = std::move(result_);
    result_.reset();
    return out;
  }

  // Drops a waiting job and the result of a finished one; a running one
  // finishes and is dropped too.
  void Drop() {
    std::unique_lock lock(mutex_);
    job_.reset();
    done_.wait(lock, [this] { return !running_; });
    result_.reset();
  }

  StageTimings Timings() const {
    std::lock_guard lock(mutex_);
    return timings_;
  }
  uint64_t Decoded() const {
    std::lock_guard lock(mutex_);
    return decoded_;
  }

 private:
  void Main() {
    while (true) {
      ProgramFramePlan plan;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || job_.has_value(); });
        if (stopping_) return;
        plan = std::move(*job_);
        job_.reset();
        running_ = true;
      }
      StageTimings timings;
      uint64_t decoded = 0;
      std::optional<media::VideoFrame> frame = Decode(plan, timings, decoded);
      {
        std::lock_guard lock(mutex_);
        running_ = false;
        timings_.decodeMicros += timings.decodeMicros;
        timings_.convertMicros += timings.convertMicros;
        timings_.openMicros += timings.openMicros;
        timings_.decoderOpens += timings.decoderOpens;
        decoded_ += decoded;
        if (!job_) result_ = std::move(frame);  // a job posted since supersedes this one
      }
      done_.notify_all();
    }
  }

  std::optional<media::VideoFrame> Decode(const ProgramFramePlan& plan, StageTimings& timings, uint64_t& decoded) {
    const ProgramVideoLayerPlan& layer = plan.layers.front();
    ++stamp_;
    std::unique_ptr<DecoderState>& state = decoders_[layer.clip.id];
    if (!state) {
      state = std::make_unique<DecoderState>();
      state->key = layer.clip.id;
    }
    state->lastUse = stamp_;
    LayerDecodeEnvironment env;
    env.device = device_;
    env.intermediateCache = cache_;
    env.waitForConversion = true;
    env.timings = &timings;
    env.context = {true, plan.canvasWidth, plan.canvasHeight, plan.outputWidth, plan.outputHeight, plan.time};
    env.framesDecoded = &decoded;
    std::optional<media::VideoFrame> frame = DecodeLayer(*state, layer, env);
    for (auto it = decoders_.begin(); it != decoders_.end();) {
      if (it->second->lastUse + kDirectDecoderIdleFrames < stamp_) {
        it = decoders_.erase(it);
      } else {
        ++it;
      }
    }
    if (!frame || !media::IsCpuBgraFrame(*frame) || frame->width != plan.outputWidth ||
        frame->height != plan.outputHeight)
      return std::nullopt;
    const size_t row = static_cast<size_t>(frame->width) * 4;
    std::shared_ptr<zk::ui::GraphicsTexture> texture;
    if (static_cast<size_t>(frame->stride) == row) {
      texture = device_->CreateBgra8Texture(frame->pixels->data(), frame->width, frame->height);
    } else {
      std::vector<uint8_t> tight(row * static_cast<size_t>(frame->height));
      for (int32_t y = 0; y < frame->height; ++y)
        std::memcpy(tight.data() + row * static_cast<size_t>(y),
                    frame->pixels->data() + static_cast<size_t>(frame->stride) * static_cast<size_t>(y), row);
      texture = device_->CreateBgra8Texture(tight.data(), frame->width, frame->height);
    }
    if (!texture || !texture->NativeTexture()) return std::nullopt;
    media::VideoFrame out;
    out.pts = plan.time;
    out.width = frame->width;
    out.height = frame->height;
    out.hardware = true;
    out.format = media::VideoSurfaceFormat::kBgra8;
    out.nativeBuffer = texture->NativeTexture();
    out.retained = texture;
    out.color.matrix = project::color_code::kMatrixRgb;
    out.color.range = project::color_code::kRangeFull;
    out.color.transfer = plan.outputTransfer;
    out.color.primaries = plan.outputPrimaries;
    out.color.bitDepth = 8;
    return out;
  }

  const std::shared_ptr<zk::ui::GraphicsDevice> device_;
  media::IntermediateCache* const cache_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::optional<ProgramFramePlan> job_;
  std::optional<std::optional<media::VideoFrame>> result_;
  bool running_ = false;
  bool stopping_ = false;
  StageTimings timings_;
  uint64_t decoded_ = 0;
  // Touched by the thread only.
  std::map<uint64_t, std::unique_ptr<DecoderState>> decoders_;
  uint64_t stamp_ = 0;
  std::thread thread_;  // last: starts when everything above is ready
};

class ProgramExportFrameSource final : public ExportFrameSource {
 public:
  ProgramExportFrameSource(const ExportFrameSourceSetup& setup, int32_t lanes)
      : request_(*setup.request), shape_(setup.shape), direct_(setup.graphicsDevice, setup.intermediateCache) {
    sequence_ = request_.project.FindSequence(request_.sequenceId);
    if (sequence_) {
      const int64_t duration = sequence_->Duration();
      const int64_t end = request_.rangeEnd > shape_.rangeStart ? std::min(request_.rangeEnd, duration) : duration;
      if (shape_.frameTicks > 0 && end > shape_.rangeStart)
        frameCount_ = (end - shape_.rangeStart + shape_.frameTicks - 1) / shape_.frameTicks;
    }
    options_.includeCaptions = !request_.stripOverlays;
    options_.featureStore = setup.featureStore;
    for (int32_t i = 0; i < lanes; ++i) {
      auto lane = std::make_unique<Lane>();
      lane->queue.Configure(setup.graphicsDevice, setup.intermediateCache, ProgramFrameWorkload::Offline);
      lane->queue.SetFeatureStore(setup.featureStore);
      lanes_.push_back(std::move(lane));
    }
  }

  ~ProgramExportFrameSource() override {
    for (auto& lane : lanes_) lane->queue.CancelOutstanding();
  }

  uint64_t Request(int64_t frameIndex, int64_t time) override {
    if (!sequence_ || frameIndex < 0) return 0;
    auto found = inFlight_.find(frameIndex);
    if (found == inFlight_.end() || found->second.time != time) {
      DropInFlight();
      if (!Post(frameIndex, time)) return 0;
      found = inFlight_.find(frameIndex);
    }
    TopUp(frameIndex + 1);
    const uint64_t serial = nextSerial_++;
    found->second.serial = serial;
    return serial;
  }

  WaitResult Wait(uint64_t serial, const std::atomic<bool>& cancel, std::chrono::milliseconds slice,
                  ExportFrameCompletion& out) override {
    auto entry = std::find_if(inFlight_.begin(), inFlight_.end(),
                              [serial](const auto& pair) { return pair.second.serial == serial; });
    if (entry == inFlight_.end()) {
      out = ExportFrameCompletion{};
      out.error = "The export asked for a frame that was never requested.";
      return WaitResult::Completed;
    }
    const auto end = std::chrono::steady_clock::now() + slice;
    while (true) {
      if (cancel.load()) return WaitResult::Canceled;
      const auto now = std::chrono::steady_clock::now();
      if (now >= end) return WaitResult::Pending;
      const auto poll =
          std::min<std::chrono::milliseconds>(kCancelPoll, std::chrono::ceil<std::chrono::milliseconds>(end - now));
      const int64_t frameIndex = entry->first;
      if (entry->second.direct) {
        std::optional<std::optional<media::VideoFrame>> done = direct_.Wait(poll);
        if (!done) continue;
        if (!*done) {
          // Not answerable directly: the road renders it and says why.
          const uint64_t serialOfFrame = entry->second.serial;
          const int64_t time = entry->second.time;
          inFlight_.erase(entry);
          if (!PostToRoad(frameIndex, time, PlanAt(time))) {
            out = ExportFrameCompletion{};
            out.error = "The export compositor could not take the frame.";
            return WaitResult::Completed;
          }
          entry = inFlight_.find(frameIndex);
          entry->second.serial = serialOfFrame;
          continue;
        }
        inFlight_.erase(entry);
        out = ExportFrameCompletion{};
        out.picture = std::move(**done);
        ++directFrames_;
        TopUp(frameIndex + 1);
        return WaitResult::Completed;
      }
      Lane& lane = *lanes_[entry->second.lane];
      std::optional<ProgramFrameQueue::Completed> done = lane.queue.WaitForCompleted(entry->second.laneSerial, poll);
      if (!done) continue;
      lane.busy = false;
      inFlight_.erase(entry);
      Convert(std::move(*done), out);
      TopUp(frameIndex + 1);
      return WaitResult::Completed;
    }
  }

  RenderStageCounters Diagnostics() const override {
    RenderStageCounters c;
    for (const auto& lane : lanes_) {
      const ProgramFrameQueue::Diagnostics d = lane->queue.GetDiagnostics();
      c.completedRequests += d.completedRequests;
      c.decodedFrames += d.framesDecoded;
      c.decoderOpens += d.decoderOpens;
      c.openMicros += d.openMicrosTotal;
      c.seekDecodeMicros += d.decodeMicrosTotal;
      c.convertMicros += d.convertMicrosTotal;
      c.compositeMicros += d.compositeMicrosTotal;
      c.requestMicros += d.requestMicrosTotal;
    }
    const StageTimings direct = direct_.Timings();
    c.completedRequests += directFrames_;
    c.decodedFrames += direct_.Decoded();
    c.decoderOpens += direct.decoderOpens;
    c.openMicros += direct.openMicros;
    c.seekDecodeMicros += direct.decodeMicros;
    c.convertMicros += direct.convertMicros;
    c.pendingRequests = static_cast<uint32_t>(inFlight_.size());
    return c;
  }

 private:
  struct Lane {
    ProgramFrameQueue queue;
    bool busy = false;
  };
  struct InFlight {
    int64_t time = 0;
    size_t lane = 0;
    uint64_t laneSerial = 0;
    uint64_t serial = 0;  // 0 while nobody asked for it
    bool direct = false;  // decoded by the direct decoder
  };

  ProgramFramePlan PlanAt(int64_t time) const {
    ProgramFramePlan plan = BuildProgramFramePlan(request_.project, *sequence_, time, options_);
    plan.outputWidth = shape_.outputWidth;
    plan.outputHeight = shape_.outputHeight;
    plan.outputRotationDegrees = shape_.rotation;
    plan.surfaceBitDepth = static_cast<uint32_t>(shape_.surfaceBitDepth);
    plan.frameRate = shape_.frameRate;
    plan.maximumRenderQuality = request_.useMaximumRenderQuality;
    plan.frameBlending = request_.timeInterpolation == project::TimeInterpolation::FrameBlending;
    if (request_.stripOverlays) StripProgramOverlayLayers(plan);
    ApplyToneMapping(plan, request_.toneMapping);
    ApplyOutputLook(plan, request_.outputLook, request_.outputLookLut);
    ApplySdrConform(plan, request_.sdrConform);
    if (!request_.stripOverlays) {
      ApplyImageOverlay(plan, request_.imageOverlay, request_.imageOverlayMedia);
      ApplyNameOverlay(plan, request_.nameOverlay, request_.overlaySourcePath, request_.outputPath);
      ApplyTimecodeOverlay(plan, request_.timecodeOverlay, time, shape_.rangeStart, sequence_->FrameRate(),
                           shape_.frameRate);
      ApplyCaptionBurnIn(plan, request_.caption, request_.captionTrack, time);
    }
    plan.frameClass = ClassifyProgramFrame(plan);
    return plan;
  }

  bool Post(int64_t frameIndex, int64_t time) {
    ProgramFramePlan plan = PlanAt(time);
    if (DrawsDirect(plan)) {
      if (direct_.Busy()) return false;
      InFlight entry;
      entry.time = time;
      entry.direct = true;
      direct_.Post(std::move(plan));
      inFlight_[frameIndex] = entry;
      return true;
    }
    return PostToRoad(frameIndex, time, std::move(plan));
  }

  bool PostToRoad(int64_t frameIndex, int64_t time, ProgramFramePlan plan) {
    const size_t lane = static_cast<size_t>(frameIndex) % lanes_.size();
    if (lanes_[lane]->busy) return false;
    InFlight entry;
    entry.time = time;
    entry.lane = lane;
    entry.laneSerial = lanes_[lane]->queue.Request(std::move(plan), true, false);
    if (entry.laneSerial == 0) return false;
    lanes_[lane]->busy = true;
    inFlight_[frameIndex] = entry;
    return true;
  }

  // Starts the frames from `first` on that fit in free lanes, in order.
  void TopUp(int64_t first) {
    for (int64_t i = first; i < first + static_cast<int64_t>(lanes_.size()) && i < frameCount_; ++i) {
      if (inFlight_.count(i)) continue;
      if (!Post(i, shape_.rangeStart + i * shape_.frameTicks)) break;
    }
  }

  void DropInFlight() {
    direct_.Drop();
    for (auto& lane : lanes_) {
      if (!lane->busy) continue;
      lane->queue.CancelOutstanding();
      lane->queue.TakeCompleted();
      lane->busy = false;
    }
    inFlight_.clear();
  }

  void Convert(ProgramFrameQueue::Completed done, ExportFrameCompletion& out) const {
    out = ExportFrameCompletion{};
    out.error = std::move(done.error);
    out.hardwareDecoded = done.hardwareDecoded;
    if (done.frame && done.frame->nativeBuffer) out.picture = std::move(done.frame);
    for (const ProgramFrameIssue& issue : done.issues) {
      ExportFrameIssue e;
      e.code = static_cast<int32_t>(issue.kind);
      e.position[0] = issue.time;
      e.position[1] = issue.clipStart;
      e.position[2] = issue.clipEnd;
      e.mediaName = issue.name;
      e.detail = zk::ToWide(issue.detail);
      e.hint = issue.remedy;
      e.mediaPath = issue.mediaPath;
      out.issues.push_back(std::move(e));
    }
  }

  const ExportRequest& request_;
  const ExportFrameShape shape_;
  const project::Sequence* sequence_ = nullptr;
  int64_t frameCount_ = 0;
  FramePlanOptions options_;
  std::vector<std::unique_ptr<Lane>> lanes_;
  std::map<int64_t, InFlight> inFlight_;  // by frame index
  uint64_t nextSerial_ = 1;
  uint64_t directFrames_ = 0;
  DirectDecoder direct_;
};

}  // namespace

std::unique_ptr<ExportFrameSource> MakeProgramExportFrameSource(const ExportFrameSourceSetup& setup, int32_t lanes) {
  if (!setup.request || !setup.graphicsDevice) return nullptr;
  const int32_t count = std::clamp(lanes < 1 ? kDefaultExportRenderLanes : lanes, 1, 8);
  return std::make_unique<ProgramExportFrameSource>(setup, count);
}

ExportFrameSourceFactory MakeProgramExportFrameSourceFactory(int32_t lanes) {
  return [lanes](const ExportFrameSourceSetup& setup) { return MakeProgramExportFrameSource(setup, lanes); };
}

}  // namespace mt::engine
