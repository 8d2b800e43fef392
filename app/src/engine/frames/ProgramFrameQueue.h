#pragma once
// Renders program frames (the composed picture of a sequence at one time) on
// a worker thread of its own and hands the finished frames back.
//
// A client posts a request (a ready plan, or a project, sequence and time
// from which the worker builds the plan) and gets a serial, 1 upward. The
// queue holds at most one waiting request: posting replaces it and
// supersedes every older serial, so the worker drops it, or its result, as
// soon as it notices. Finished frames are appended to the completed list in
// the order they finish; a tick stage takes them (TakeCompleted) or a
// blocking client waits for one serial (WaitForCompleted).
//
// A request with a playing hint starts a playback run: after its frame the
// worker renders the following frames by itself while fewer than the run
// depth of results wait in the completed list. Frames of one run carry the
// run's serial.
//
// With VEDIRUDEDEZ_PROGRAM_TRACE_DIR set, each worker writes one CSV row per
// playing frame to a new file "program-<lane>.csv" there (at most 100,000
// rows); the file is created new, never replacing or following a link.
//
// Threads: every public member may be called from any thread. The worker
// holds the main lock only to take requests and publish results, never while
// planning or rendering.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/frames/LayerDecoding.h"
#include "engine/frames/PlanRender.h"
#include "engine/frames/PlaybackPrefetch.h"
#include "engine/frames/PlaybackRun.h"
#include "engine/frames/ProgramFramePlan.h"
#include "framework/ui/render/device/GraphicsDevice.h"
#include "gfx/compositor/VideoCompositor.h"
#include "media/VideoFrame.h"
#include "project/Project.h"

namespace mt::media {
class DecoderPool;
class FrameCache;
class IntermediateCache;
}  // namespace mt::media

namespace mt::engine {

class FeatureStore;

enum class ProgramFrameWorkload : int32_t { Interactive = 0, Offline = 1 };

// The name of the environment variable that turns the per-frame trace on.
inline constexpr const char* kProgramTraceDirVariable = "VEDIRUDEDEZ_PROGRAM_TRACE_DIR";
inline constexpr int kMaxTraceRows = 100000;

class ProgramFrameQueue {
 public:
  // A project request: what the worker builds the plan from.
  struct ProjectFrameRequest {
    project::Project project;
    uint64_t sequenceId = 0;
    int64_t ticks = 0;
    uint64_t revision = 0;  // the caller's stamp, copied into the plan and the result
    bool originalMediaOnly = false;
    std::optional<project::Effect> previewEffect;
    std::vector<uint64_t> previewEffectClips;
    int32_t outputDivisor = 1;
    bool readBack = false;  // copy the picture into CPU memory; nested plans kept whole
    bool renderEmpty = false;
    ProgramPlaybackHint playbackHint;
    bool softwareDecodeOptimized = false;
    uint64_t hiddenClipId = 0;
    std::optional<project::TitleAnimation> previewTitleAnimation;
    uint64_t previewTitleClipId = 0;
    std::optional<uint8_t> colorTransfer;  // replaces the plan's output transfer
  };

  struct Completed {
    uint64_t serial = 0;
    bool provisional = false;  // another result for the same request follows
    uint64_t sequenceId = 0;
    int64_t ticks = 0;
    uint64_t revision = 0;
    std::optional<media::VideoFrame> frame;
    bool hardwareDecoded = false;
    bool usedTimelinePreview = false;
    bool playerSurface = false;
    int64_t holdStart = 0;  // the picture stays valid over [holdStart, holdEnd); both 0 when none
    int64_t holdEnd = 0;
    std::vector<ProgramFrameIssue> issues;
    uint64_t openMicros = 0, decodeMicros = 0, convertMicros = 0, compositeMicros = 0;
    int64_t planMicros = 0, prepareMicros = 0, renderMicros = 0, retireMicros = 0, totalMicros = 0;
    std::string error;  // UTF-8; empty on success
  };

  enum class PreparationState : int32_t { Preparing = 0, Ready = 1, Failed = 2, Idle = 3 };
  struct PlaybackPreparation {
    PreparationState state = PreparationState::Idle;
    uint64_t serial = 0;
    uint64_t sequenceId = 0;
    uint64_t revision = 0;
    int64_t startTicks = 0;
    int64_t targetTicks = 0;   // how far the worker must have rendered before playback may start
    int64_t reachedTicks = 0;  // how far it has rendered
    bool reverse = false;
  };

  struct Diagnostics {
    uint64_t activeSerial = 0;
    uint64_t framesDecoded = 0;
    uint64_t supersededRequests = 0;
    uint64_t pendingRequest = 0;
    uint64_t completedRequests = 0;
    uint64_t decoderOpens = 0;
    uint64_t decoderReuses = 0;
    uint64_t openMicrosTotal = 0, decodeMicrosTotal = 0, convertMicrosTotal = 0, compositeMicrosTotal = 0,
             requestMicrosTotal = 0;
    uint32_t lastOpenMicros = 0, lastDecodeMicros = 0, lastConvertMicros = 0, lastCompositeMicros = 0,
             lastTotalMicros = 0;
    uint64_t titleRasterizes = 0;
    uint64_t prefetchMisses = 0, coarseWanted = 0, coarseEligible = 0, coarseAnswers = 0;
    // Clip plates: layers drawn from a kept plate, plates composited, and the
    // cache after the last sweep (entries, bytes, evictions so far).
    uint64_t clipPlateHits = 0, clipPlateMisses = 0;
    uint64_t clipPlates = 0, clipPlateBytes = 0, clipPlateEvictions = 0;
    uint64_t prefetchOpens = 0, prefetchAdoptions = 0, prefetchPoolReuses = 0, prefetchParked = 0, prefetchCovered = 0;
    uint64_t prefetchOpenMicros = 0, prefetchDecodeMicros = 0, prefetchConvertMicros = 0;
  };

  // Measures the compositor once per device for offline work; may be empty.
  using SpeedProbe =
      std::function<std::optional<double>(gfx::VideoCompositor&, const std::shared_ptr<zk::ui::GraphicsDevice>&)>;

  // Starts the worker thread.
  explicit ProgramFrameQueue(SpeedProbe speedProbe = {});
  ~ProgramFrameQueue();
  ProgramFrameQueue(const ProgramFrameQueue&) = delete;
  ProgramFrameQueue& operator=(const ProgramFrameQueue&) = delete;

  void Configure(std::shared_ptr<zk::ui::GraphicsDevice> device, media::IntermediateCache* intermediateCache,
                 ProgramFrameWorkload workload);
  void SetPlaybackRunDepth(uint64_t depth);
  void SetDecoderPool(media::DecoderPool* pool);
  void SetFrameCache(media::FrameCache* cache);
  void SetFeatureStore(FeatureStore* store);
  void SetSlateRasterizer(SlateRasterizer rasterizer);
  // Layers of these clips show their cutout matte view (from the next request).
  void SetCutoutViewClips(std::vector<uint64_t> clipIds);
  // One effect of one clip left out of rendered frames; 0 and 0 for none.
  void SetPreviewBypassEffect(uint64_t clipId, uint64_t effectId);
  // Starts the prefetch thread the first time it is turned on: while playing
  // it opens and positions decoders for the clips at the next cuts, which the
  // worker adopts when they come on screen. Turning it off keeps the thread.
  void EnablePrefetch(bool on);

  uint64_t Request(ProgramFramePlan plan, bool renderEmpty, bool readBack);
  uint64_t RequestProjectFrame(ProjectFrameRequest request);
  // A picture for frame export and automation images: read back, drawn even
  // when empty, in sRGB.
  uint64_t RequestStillFrame(project::Project project, uint64_t sequenceId, int64_t ticks, uint64_t revision);
  // Supersedes every request and ends a playback run.
  void CancelOutstanding();

  std::vector<Completed> TakeCompleted();
  // The oldest `max` results (all when there are fewer); nothing for 0.
  std::vector<Completed> TakeCompleted(size_t max);
  // Waits until a final result for `serial` is published (taking it out of
  // the completed list), or until it is superseded or the time runs out.
  std::optional<Completed> WaitForCompleted(uint64_t serial, std::chrono::milliseconds timeout);
  // The same without a time limit: returns empty as soon as `serial` is 0 or
  // no longer the last posted one, the queue stops, or `cancel` reads true
  // (checked at least every 10 ms).
  std::optional<Completed> WaitForCompleted(uint64_t serial, const std::atomic<bool>& cancel);

  PlaybackPreparation Preparation() const;
  // The preparation of `serial` when it is the last posted request and the
  // one being prepared; otherwise Idle with every field 0.
  PlaybackPreparation GetPlaybackPreparation(uint64_t serial) const;
  // Whether `serial` was superseded by a later post, a cancel or destruction.
  bool IsSuperseded(uint64_t serial) const { return serial < supersedingSerial_.load(std::memory_order_acquire); }
  Diagnostics GetDiagnostics() const;
  // The measured ratio of the compositor's speed (at least 1); 0 until measured.
  double CompositorSpeedRatio() const { return speedRatio_.load(); }

 private:
  // The final (not provisional) result of `serial`, taken out of the completed list and
  // the worker woken, the lock released; nothing (lock held) when it is not there yet.
  std::optional<Completed> TakeFinalLocked(uint64_t serial, std::unique_lock<std::mutex>& lock);
  struct RequestValue;
  struct Worker;
  struct PrefetchWork {
    std::shared_ptr<const project::Project> project;
    uint64_t sequenceId = 0;
    int64_t position = 0;  // the playhead: the frame just rendered
    bool originalMediaOnly = false;
    bool softwareDecodeOptimized = false;
    ProgramPlaybackHint playback;
    int32_t outputDivisor = 1;
    std::vector<PrefetchDecoderPosition> positions;  // the worker's open decoders
  };

  void WorkerMain();
  // Appends a provisional result for `serial` unless it was superseded.
  void PublishEarly(uint64_t serial, const ProgramFramePlan& plan, const media::VideoFrame& frame, bool hardwareDecoded,
                    bool playerSurface, const std::vector<ProgramFrameIssue>& issues);
  void PrefetchMain();
  void PostPrefetchWork(PrefetchWork work);
  // Drops waiting work and the prepared decoders (parked when `park`).
  void CancelPrefetch(bool park);
  // The prepared decoders for these clips, taken out of the ready list.
  std::vector<std::unique_ptr<DecoderState>> TakePrefetchedDecoders(const std::vector<uint64_t>& clipIds);
  // Hands decoders to the prefetch thread to be destroyed there; those it
  // does not take (more than 8 waiting, or no thread) stay with the caller.
  void DeferDecoderRetirement(std::vector<std::unique_ptr<DecoderState>>& states);
  void ParkPrefetchDecoder(std::unique_ptr<DecoderState> state, media::DecoderPool* pool,
                           const std::shared_ptr<zk::ui::GraphicsDevice>& device);
  const SpeedProbe speedProbe_;
  mutable std::mutex mutex_;
  std::condition_variable requestSignal_;
  std::condition_variable completionSignal_;
  std::unique_ptr<RequestValue> pending_;
  std::unique_ptr<RequestValue> retry_;
  std::vector<Completed> completed_;
  PlaybackPreparation preparation_;
  int64_t runFrameDuration_ = 0;
  bool runReverse_ = false;
  std::shared_ptr<zk::ui::GraphicsDevice> device_;
  media::IntermediateCache* intermediateCache_ = nullptr;
  media::DecoderPool* decoderPool_ = nullptr;
  media::FrameCache* frameCache_ = nullptr;
  FeatureStore* featureStore_ = nullptr;
  SlateRasterizer slateRasterizer_;
  bool slateRasterizerChanged_ = false;
  std::vector<uint64_t> cutoutViewClips_;
  uint64_t bypassClipId_ = 0;
  uint64_t bypassEffectId_ = 0;
  ProgramFrameWorkload workload_ = ProgramFrameWorkload::Interactive;
  uint64_t runDepth_ = 1;
  uint64_t lastSequenceId_ = 0;  // the previous project request, for scrub steps
  int64_t lastTicks_ = kNoTime;
  uint64_t nextSerial_ = 1;
  uint64_t postedSerial_ = 0;
  bool stopping_ = false;
  bool cancelRequested_ = false;
  bool runActive_ = false;  // mirrored from the worker's run state for the wait condition
  std::atomic<uint64_t> supersedingSerial_{0};
  std::atomic<uint64_t> activeSerial_{0};
  std::atomic<double> speedRatio_{0.0};

  std::atomic<uint64_t> framesDecoded_{0}, supersededRequests_{0}, completedRequests_{0}, decoderOpens_{0},
      decoderReuses_{0}, openMicrosTotal_{0}, decodeMicrosTotal_{0}, convertMicrosTotal_{0}, compositeMicrosTotal_{0},
      requestMicrosTotal_{0}, titleRasterizes_{0};
  std::atomic<uint64_t> prefetchMisses_{0}, coarseWanted_{0}, coarseEligible_{0}, coarseAnswers_{0};
  std::atomic<uint64_t> clipPlateHits_{0}, clipPlateMisses_{0}, clipPlates_{0}, clipPlateBytes_{0},
      clipPlateEvictions_{0};
  std::atomic<uint32_t> lastOpenMicros_{0}, lastDecodeMicros_{0}, lastConvertMicros_{0}, lastCompositeMicros_{0},
      lastTotalMicros_{0};

  std::thread worker_;

  // The prefetch side; its lock is never held while the main lock is taken.
  std::mutex prefetchMutex_;
  std::condition_variable prefetchWake_;
  std::optional<PrefetchWork> pendingPrefetch_;
  std::vector<std::unique_ptr<DecoderState>> readyDecoders_;
  std::vector<std::unique_ptr<DecoderState>> retiringDecoders_;
  bool prefetchEnabled_ = false;
  std::atomic<bool> prefetchStopping_{false};
  std::atomic<uint64_t> prefetchGeneration_{0};
  std::atomic<uint64_t> prefetchOpens_{0}, prefetchAdoptions_{0}, prefetchPoolReuses_{0}, prefetchParked_{0},
      prefetchCovered_{0}, prefetchOpenMicros_{0}, prefetchDecodeMicros_{0}, prefetchConvertMicros_{0};
  std::thread prefetchThread_;
};

// Opens `directory`/program-<lane>.csv for a new trace: lanes are taken from
// a process-wide counter until a file that did not exist is created (never
// following a link, never replacing a file). -1 when none could be made.
int OpenProgramTraceFile(const std::filesystem::path& directory, std::filesystem::path* opened);

// Draws a sequence at `ticks` at width x height (each at least 1) through
// `queue` and waits for the CPU picture. Empty when the sequence is gone or
// the picture could not be drawn (`*error`, when given, says why), or when
// `cancel` was set (the error is left as it was).
std::optional<media::VideoFrame> RenderSequenceFrameToCpu(ProgramFrameQueue& queue, const project::Project& project,
                                                          uint64_t sequenceId, int64_t ticks, int32_t width,
                                                          int32_t height, bool includeCaptions, bool intermediateOutput,
                                                          const std::atomic<bool>& cancel, std::string* error);

}  // namespace mt::engine
