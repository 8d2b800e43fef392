#include "engine/export/ProgramExportFrameSource.h"

#include "engine/export/ExportTreatments.h"
#include "engine/frames/FramePlanBuilder.h"
#include "engine/frames/ProgramFrameQueue.h"
#include "framework/core/Unicode.h"

#include <algorithm>
#include <map>
#include <vector>

namespace mt::engine {
namespace {

// Waits are cut into slices this long so a cancel is seen promptly.
constexpr std::chrono::milliseconds kCancelPoll{20};

class ProgramExportFrameSource final : public ExportFrameSource {
 public:
  ProgramExportFrameSource(const ExportFrameSourceSetup& setup, int32_t lanes)
      : request_(*setup.request), shape_(setup.shape) {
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
    Lane& lane = *lanes_[entry->second.lane];
    const auto end = std::chrono::steady_clock::now() + slice;
    while (true) {
      if (cancel.load()) return WaitResult::Canceled;
      const auto now = std::chrono::steady_clock::now();
      if (now >= end) return WaitResult::Pending;
      std::optional<ProgramFrameQueue::Completed> done = lane.queue.WaitForCompleted(
          entry->second.laneSerial,
          std::min<std::chrono::milliseconds>(kCancelPoll, std::chrono::ceil<std::chrono::milliseconds>(end - now)));
      if (!done) continue;
      const int64_t frameIndex = entry->first;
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
    const size_t lane = static_cast<size_t>(frameIndex) % lanes_.size();
    if (lanes_[lane]->busy) return false;
    InFlight entry;
    entry.time = time;
    entry.lane = lane;
    entry.laneSerial = lanes_[lane]->queue.Request(PlanAt(time), true, false);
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
