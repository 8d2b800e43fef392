#pragma once
// The pictures of an export come from a frame source: the program frame road
// renders the frame plan of each exported time (with the export's treatments
// and overlays) on its own threads, while the export worker encodes the frame
// before it. The export run asks for one frame ahead and waits for each in
// turn:
//
//   Request(frame 0)
//   Request(frame 1) .. encode 0 .. Request(frame 2) .. encode 1 .. ...
//
// A source is made per run by the queue's ExportFrameSourceFactory from the
// request and the run's resolved picture (ExportFrameShape); it lives until
// the run ends.
//
// Threads: Request, Wait, Diagnostics and TakeTitleFontSubstitutions are called
// on the export worker only. Rendering happens wherever the source likes.

#include "engine/audio/FeatureStore.h"
#include "engine/export/ExportRequest.h"
#include "engine/export/RenderTelemetry.h"
#include "media/VideoFrame.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk::ui {
class GraphicsDevice;
}
namespace mt::media {
class IntermediateCache;
}

namespace mt::engine {

// What the frame source reports about a source that could not be drawn.
struct ExportFrameIssue {
  int32_t code = -1;         // 0 offline media, 1 missing media, 2 no video stream, 3 decode failure,
                             // 4 invalid nested sequence, 5 invalid graphic definition
  int64_t position[3] = {};  // the frame's timeline position and the affected clip range, ticks
  std::wstring mediaName;    // the slate's title
  std::wstring detail;
  std::wstring hint;
  std::string mediaPath;  // UTF-8
  std::string message;    // UTF-8; may be empty
};

struct ExportFrameCompletion {
  std::optional<media::VideoFrame> picture;  // a native frame: nativeBuffer is the device's zk::ui::Texture
  bool hardwareDecoded = false;              // its sources were decoded in hardware
  std::string error;                         // non-empty: the frame failed
  std::vector<ExportFrameIssue> issues;
};

// The picture every frame of a run has, resolved by the run.
struct ExportFrameShape {
  int64_t rangeStart = 0;        // ticks
  int64_t frameTicks = 0;        // ticks of one output frame
  zk::Rational frameRate{0, 1};  // the output rate
  int32_t outputWidth = 0;       // before the rotation swap
  int32_t outputHeight = 0;
  int32_t rotation = 0;         // 0, 90, 180 or 270
  int32_t surfaceBitDepth = 8;  // what the encoder takes: 8 (BGRA8) or 10 (BGR10A2)
};

class ExportFrameSource {
 public:
  enum class WaitResult { Completed, Canceled, Pending };

  virtual ~ExportFrameSource() = default;

  // Queues the picture of sequence time `time` (frame `frameIndex` of the
  // pass); returns its serial, 0 when no request could be made.
  virtual uint64_t Request(int64_t frameIndex, int64_t time) = 0;
  // Waits up to `slice` for the frame of `serial`: Completed (with `out`
  // filled), Canceled when `cancel` was set, or Pending when the slice ended.
  virtual WaitResult Wait(uint64_t serial, const std::atomic<bool>& cancel, std::chrono::milliseconds slice,
                          ExportFrameCompletion& out) = 0;
  // Cumulative counters for the render telemetry.
  virtual RenderStageCounters Diagnostics() const { return {}; }
  virtual std::vector<ExportFontSubstitution> TakeTitleFontSubstitutions() { return {}; }
};

struct ExportFrameSourceSetup {
  const ExportRequest* request = nullptr;  // lives as long as the source
  ExportFrameShape shape;
  std::shared_ptr<zk::ui::GraphicsDevice> graphicsDevice;
  media::IntermediateCache* intermediateCache = nullptr;
  FeatureStore* featureStore = nullptr;  // the export's own, with every drawn source's features
};

using ExportFrameSourceFactory = std::function<std::unique_ptr<ExportFrameSource>(const ExportFrameSourceSetup&)>;

}  // namespace mt::engine
