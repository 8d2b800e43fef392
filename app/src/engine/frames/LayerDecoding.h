#pragma once
// Turns one video layer of a frame plan into a converted picture for its
// source time, keeping a decoder per layer from frame to frame.
//
// For each request the layer's decoder state answers, cheapest first: the
// frame it already holds when that covers the time; the shared frame cache;
// the open decoder walking forward (within the walk limit: 8 frames or 0.5 s,
// longer in long-walk mode); a seek to the time and a walk from the key frame
// before it. A walk decodes at most 600 frames. Frames are converted to the
// size the layer is drawn at before compositing.
//
//   held [t0, t1)   next            target
//   ----|====|------|------ walk ------>|    (target - next <= walk limit)
//
// Failures are "no frame" (cancelled, the file could not be opened, sought or
// decoded, nothing lies at the time); the decoder's or converter's last error
// says why. A decoder state is used by one thread at a time and moved whole
// between owners.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/frames/ProgramFramePlan.h"
#include "framework/ui/render/device/Texture.h"
#include "media/DecoderSourceIdentity.h"
#include "media/GraphicsDeviceRef.h"
#include "media/VideoFrame.h"
#include "media/decode/GpuVideoConverter.h"
#include "media/decode/VideoDecoder.h"

namespace mt::media {
class FrameCache;
class IntermediateCache;
}  // namespace mt::media

namespace mt::engine {

inline constexpr int64_t kNoTime = std::numeric_limits<int64_t>::min();
inline constexpr int64_t kTicksPerSecond = 254016000000;
inline constexpr int64_t kWalkLimitFloor = 127008000000;  // 0.5 s
inline constexpr int kMaxWalkSteps = 600;

// Per-request counters that decoding and the render fill.
struct StageTimings {
  int32_t seeks = 0;
  int32_t decodedFrames = 0;
  uint64_t openMicros = 0;
  uint64_t decodeMicros = 0;  // seek and decode
  uint64_t convertMicros = 0;
  uint64_t compositeMicros = 0;
  uint32_t decoderOpens = 0;
  uint32_t decoderReuses = 0;
};

// The sizes a decoded frame is converted for; unused when not enabled.
struct LayerConversionContext {
  bool enabled = false;
  int32_t canvasWidth = 0;
  int32_t canvasHeight = 0;
  int32_t outputWidth = 0;
  int32_t outputHeight = 0;
  int64_t time = 0;  // program time being rendered
};

struct FrameCacheUse {
  bool lookup = false;    // look frames up and store converted frames
  bool warm = false;      // also store frames walked past shortly before the target
  bool deepWarm = false;  // with warm: store more of them
};

// What to do with frames decoded before the target while walking to it.
enum class SeekWalkPolicy : int32_t {
  Off = 0,          // walk silently
  Publish = 1,      // after 8 ms, hand the best frame so far to the callback once and keep walking
  Provisional = 2,  // stop at the first such frame and return it, flagged provisional
};

// The decoder context of one layer, kept by the render worker (keyed by clip
// id) or the prefetch thread.
struct DecoderState {
  uint64_t key = 0;  // clip id
  std::filesystem::path openPath;
  media::DecoderSourceIdentity openIdentity;
  int64_t nextSourceTime = kNoTime;  // end of the last decoded frame; none after open and seeks
  int64_t freeAt = 0;                // program time at which the clip ends
  uint32_t bitDepth = 0;
  int32_t lastFrameWidth = 0;  // coded size of the last decoded frame
  int32_t lastFrameHeight = 0;
  uint64_t lastUse = 0;  // the worker's frame counter at the last use
  std::optional<media::VideoFrame> heldFrame;
  int64_t heldCutoutStamp = 0;
  media::VideoDecoder decoder;
  media::GpuVideoConverter converter;
  bool bypassOptimized = false;  // the optimized copy failed: decode the media file itself

  // A converted frame kept for slow-shutter sampling.
  struct ExposureSample {
    int64_t start = 0;  // source ticks
    int64_t end = 0;    // exclusive
    zk::ui::Texture* surface = nullptr;
    std::shared_ptr<void> owner;  // keeps the surface alive
  };
  std::vector<ExposureSample> exposureSamples;
  uint64_t exposureKey = 0;  // the frame cache source key the samples belong to
};

// What one decode call may use.
struct LayerDecodeEnvironment {
  media::GraphicsDeviceRef device;
  media::IntermediateCache* intermediateCache = nullptr;
  media::FrameCache* frameCache = nullptr;  // may be null
  bool waitForConversion = true;
  std::function<bool()> cancelled;  // true = give up; cheap and thread-safe
  StageTimings* timings = nullptr;
  LayerConversionContext context;
  FrameCacheUse cacheUse;
  SeekWalkPolicy walkPolicy = SeekWalkPolicy::Off;
  std::function<void(const media::VideoFrame&)> onIntermediate;  // may be empty
  bool* provisional = nullptr;                                   // set when the result is provisional; may be null
  bool longWalk = false;                                         // allow a longer forward walk before seeking
  uint64_t* framesDecoded = nullptr;  // a counter of the owner, added to atomically by the owner's thread
};

// The frame length of the layer's media: its interpreted rate, else its
// stream rate, else 1/30 s.
int64_t NominalFrameDuration(const project::MediaItem& media);

// The farthest a decoder walks forward instead of seeking: the larger of 8
// frames and 0.5 s; in long-walk mode up to 120 frames or 4 s.
int64_t WalkLimit(int64_t frameDuration, bool longWalk);

// The file the layer decodes: its optimized copy when that is ready, else
// the media file.
std::filesystem::path LayerSourcePath(const project::MediaItem& media);

// One attempt with the layer exactly as given.
std::optional<media::VideoFrame> DecodeConfiguredLayer(DecoderState& state, const ProgramVideoLayerPlan& layer,
                                                       const LayerDecodeEnvironment& env);

// DecodeConfiguredLayer with the optimized-media fallback: an optimized copy
// that cannot be decoded is bypassed for the media file itself until the
// state's bypassOptimized is cleared.
std::optional<media::VideoFrame> DecodeLayer(DecoderState& state, const ProgramVideoLayerPlan& layer,
                                             const LayerDecodeEnvironment& env);

// ---- The walk, apart from files, for the rules above.

// A decoder as the walk drives it.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual bool Seek(int64_t sourceTime) = 0;
  virtual std::optional<media::VideoFrame> DecodeNext() = 0;
  virtual const std::string& LastError() const = 0;
};

struct WalkRequest {
  int64_t sourceTime = 0;     // the layer's source time
  int64_t frameDuration = 1;  // at least 1
  bool longWalk = false;
  SeekWalkPolicy policy = SeekWalkPolicy::Off;
};

// What the walk needs around it: conversion (an empty result fails it),
// cancellation, the intermediate callback, frame cache warming and counting.
struct WalkHooks {
  std::function<std::optional<media::VideoFrame>(const media::VideoFrame&)> convert;
  std::function<bool()> cancelled;
  std::function<void(const media::VideoFrame&)> onIntermediate;
  // Asked before warming with a walked-past frame: (frames ahead, frames
  // stored so far, their conversion micros, micros since the walk began).
  std::function<bool(uint64_t, int, uint64_t, uint64_t)> mayWarm;
  std::function<void(const media::VideoFrame&)> counted;       // every decoded frame
  std::function<std::chrono::steady_clock::time_point()> now;  // empty: the steady clock
};

struct WalkOutcome {
  std::optional<media::VideoFrame> frame;
  bool provisional = false;
  int seeks = 0;
  uint64_t convertMicros = 0;
};

// Positions the decoder state for `request` (seek or walk) and decodes up to
// the frame that covers target = source time + duration / 8. Reads and
// updates nextSourceTime, heldFrame and the last decoded size of `state`.
WalkOutcome WalkToSourceTime(FrameSource& source, DecoderState& state, const WalkRequest& request,
                             const WalkHooks& hooks);

}  // namespace mt::engine
