#pragma once
// Renders one frame plan into one picture on the shared graphics device: walks
// the layers bottom first, obtains each layer's picture (a decoded media
// frame, a fill, a nested plan, the two sides of a smart transition, or an
// issue slate), turns it into a compositor layer and composites the stack.
//
// The renderer belongs to one program frame worker and keeps, across frames,
// what can be reused: a decoder state per clip (the main decoder set), cached
// slate pictures, clip plates (ClipPlates.h), and the compositor. Everything it touches is stamped with
// the worker's frame counter; Sweep retires what the last frame did not use.
//
// Failures: the result's error holds the first error text (a failed final
// composite replaces it); a layer whose media cannot be decoded shows the
// "MEDIA DECODE ERROR" slate and adds its issue. Threads: the worker only.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/frames/ClipPlates.h"
#include "engine/frames/LayerDecoding.h"
#include "engine/frames/PlaybackPrefetch.h"
#include "engine/frames/PlaybackRun.h"
#include "engine/frames/ProgramFramePlan.h"
#include "framework/ui/render/device/GraphicsDevice.h"
#include "gfx/compositor/TransitionRenderer.h"
#include "gfx/compositor/VideoCompositor.h"
#include "media/VideoFrame.h"
#include "project/graphics/GraphicDefinition.h"
#include "project/graphics/GraphicInstance.h"

namespace mt::media {
class DecoderPool;
}

namespace mt::gfx {
class GraphicRasterizer;
class TitleRasterizer;
}  // namespace mt::gfx

namespace mt::engine {

struct RenderedPlan {
  std::optional<media::VideoFrame> frame;  // the composite; empty when nothing was produced
  bool hardwareDecoded = true;             // every media frame came from a hardware decoder and no slate was drawn
  bool playerSurface = false;              // the composite of a plan in class Direct
  bool provisional = false;                // a layer delivered an intermediate frame under the Publish walk
  bool provisionalFar = false;             // a layer delivered a provisional frame under the Provisional walk
  bool superseded = false;                 // the request was superseded; nothing else is meaningful
  std::vector<ProgramFrameIssue> issues;
  std::string error;  // UTF-8
};

// A slate picture: tight BGRA rows, top first.
struct SlatePicture {
  std::vector<uint8_t> pixels;
  int32_t width = 0;
  int32_t height = 0;
};

// Draws a slate title at width x height; empty when it cannot.
using SlateRasterizer =
    std::function<std::optional<SlatePicture>(const project::TitleText& title, int32_t width, int32_t height)>;

// The slate drawn while no title rasterizer is configured: the title's
// opaque background box.
std::optional<SlatePicture> DrawSlateBackground(const project::TitleText& title, int32_t width, int32_t height);

// Counts a render adds to (the worker publishes them).
struct PlanRenderCounters {
  uint64_t framesDecoded = 0;
  uint64_t prefetchMisses = 0;   // a decoder had to be made while playing
  uint64_t coarseWanted = 0;     // a decode for a scrub step of half a second or more
  uint64_t coarseEligible = 0;   // a decode allowed to answer provisionally
  uint64_t coarseAnswers = 0;    // a provisional frame returned under the Provisional walk
  uint64_t clipPlateHits = 0;    // a media layer drawn from a kept clip plate
  uint64_t clipPlateMisses = 0;  // an eligible media layer whose plate had to be composited
};

// What one of the renderer's swept picture caches holds after the last sweep.
struct SurfaceCacheStats {
  uint64_t entries = 0;
  uint64_t bytes = 0;
  uint64_t evictions = 0;  // since the renderer was made
};

// What one render needs from the request being served.
struct PlanRenderRequest {
  bool renderEmpty = false;
  bool readBack = false;             // the composite is waited for (the worker copies it)
  bool usedTimelinePreview = false;  // issues end the render instead of drawing slates
  ProgramPlaybackHint playbackHint;
  bool interactive = true;       // the queue serves a viewer
  bool firstRender = true;       // the worker's first render of this request
  bool allowProvisional = true;  // false for the render that follows an early picture
  bool isRetry = false;          // the retry of a request answered provisionally
  int64_t scrubStepTicks = 0;    // this time minus the previous request's of the sequence
  // Hands a frame walked past to the client early (the Publish walk).
  std::function<void(const media::VideoFrame&)> publishProvisional;
  std::function<bool()> superseded;  // cheap, thread-safe
  StageTimings* timings = nullptr;
  uint64_t frameStamp = 0;  // the worker's frame counter
  PlanRenderCounters* counters = nullptr;
};

// Whether a request's plan may show a provisional frame while a seek walks:
// a single media layer shown as it is (or nothing at all).
bool ProvisionalSeekEligible(const ProgramFramePlan& plan);
// The same for a composite with exactly one media layer (fills, titles and
// slates aside), on a request's first render.
bool CompositedProvisionalSeekEligible(const ProgramFramePlan& plan);

// The content hash of a blank clip's plate: its straight RGBA colour and its
// raster size. Equal colours at equal sizes hash equal; any component differs,
// the hash differs.
uint64_t PlateContentHash(const std::array<float, 4>& rgba, int32_t width, int32_t height);

// A transition picture (or one side's) as a compositor layer filling the
// width x height output exactly, stretched when the aspect ratios differ.
gfx::CompositeLayer BuildTransitionLayer(const media::VideoFrame& picture, int32_t width, int32_t height);

class PlanRenderer {
 public:
  PlanRenderer();
  ~PlanRenderer();
  PlanRenderer(const PlanRenderer&) = delete;
  PlanRenderer& operator=(const PlanRenderer&) = delete;

  // Binds the renderer to a device; a different device drops everything
  // bound to the old one (decoders, slates, compositor state).
  void Configure(std::shared_ptr<zk::ui::GraphicsDevice> device, media::IntermediateCache* intermediateCache,
                 media::FrameCache* frameCache, media::DecoderPool* decoderPool);
  void SetSlateRasterizer(SlateRasterizer rasterizer);

  RenderedPlan Render(const ProgramFramePlan& plan, const PlanRenderRequest& request);

  // Retires every decoder not used at `frameStamp`: one whose file another
  // decoder still reads is returned for retirement, the others are parked in
  // the decoder pool (when one is set) or returned. Evicts slates, clip plates,
  // graphic pictures and blank plates idle for 120 frames or over their 64 MiB
  // budgets.
  std::vector<std::unique_ptr<DecoderState>> Sweep(uint64_t frameStamp);
  // Makes every decoder decode optimized copies again.
  void ClearOptimizedBypass();
  // Takes a decoder prepared elsewhere for its clip (its key), stamped with
  // `frameStamp`; hands it back when this renderer already has one.
  std::unique_ptr<DecoderState> AdoptDecoder(std::unique_ptr<DecoderState> state, uint64_t frameStamp);
  // Where every open decoder stands, anchored at program time `anchor`.
  std::vector<PrefetchDecoderPosition> DecoderPositions(int64_t anchor) const;

  size_t DecoderCountForTest() const { return decoders_.size(); }
  uint64_t SlateRasterizesForTest() const { return slateRasterizes_; }
  uint64_t PlateRasterizesForTest() const { return plateRasterizes_; }
  uint64_t GraphicRasterizesForTest() const { return graphicRasterizes_; }
  // The graphic surface cache as the last sweep left it.
  SurfaceCacheStats GraphicSurfaceStats() const { return graphicStats_; }
  // The clip plate cache as the last sweep left it.
  SurfaceCacheStats ClipPlateStats() const { return clipPlateStats_; }
  gfx::VideoCompositor& Compositor() { return compositor_; }
  // Draws the pictures of smart transitions from their rendered sides.
  gfx::TransitionRenderer& Transitions() { return transitions_; }

 private:
  struct SurfaceEntry {
    uint64_t hash = 0;
    std::shared_ptr<zk::ui::GraphicsTexture> texture;
    int32_t width = 0;
    int32_t height = 0;
    uint64_t lastUse = 0;
  };
  // A graphic clip's picture. The hash folds the cheap inputs; the copies of the
  // definition and instance make an equal hash of different content redraw too.
  struct GraphicEntry {
    uint64_t hash = 0;
    project::GraphicDefinition definition;
    project::GraphicInstance instance;
    zk::ui::Texture* texture = nullptr;
    std::shared_ptr<void> owner;
    int32_t width = 0;
    int32_t height = 0;
    uint64_t lastUse = 0;
  };
  class Pass;

  // The clip's decoder, else an idle one of the same file, else one from the
  // decoder pool, else a new one.
  DecoderState& DecoderFor(const ProgramVideoLayerPlan& layer, uint64_t frameStamp, const PlanRenderRequest& request);

  std::shared_ptr<zk::ui::GraphicsDevice> device_;
  media::IntermediateCache* intermediateCache_ = nullptr;
  media::FrameCache* frameCache_ = nullptr;
  media::DecoderPool* decoderPool_ = nullptr;
  gfx::VideoCompositor compositor_;
  std::map<uint64_t, std::unique_ptr<DecoderState>> decoders_;          // by clip id
  std::map<uint64_t, std::unique_ptr<DecoderState>> blendDecoders_;     // the next frame, by clip id
  std::map<uint64_t, std::unique_ptr<DecoderState>> exposureDecoders_;  // slow-shutter samples, by clip id
  // A transition side at a second moment, by clip id, so the main decoders
  // stay where the sides' main pictures left them.
  std::map<uint64_t, std::unique_ptr<DecoderState>> auxiliaryDecoders_;
  gfx::TransitionRenderer transitions_;
  std::map<uint64_t, ClipPlateState> clipPlates_;  // by ClipPlateCacheKey
  SurfaceCacheStats clipPlateStats_;
  std::map<uint64_t, SurfaceEntry> plates_;                    // blank clips' solid plates, by clip id
  std::map<uint64_t, SurfaceEntry> slates_;                    // by clip id
  std::shared_ptr<zk::ui::GraphicsTexture> transparentPlate_;  // 1 x 1, the plate of generator layers
  SlateRasterizer slateRasterizer_;
  uint64_t slateRasterizes_ = 0;
  uint64_t plateRasterizes_ = 0;
  std::unique_ptr<gfx::TitleRasterizer> titles_;  // made by the first title layer
  std::map<uint64_t, GraphicEntry> graphics_;     // by clip id
  // The media of graphics' slots, by clip id in decimal, "/", slot id.
  std::map<std::string, std::unique_ptr<DecoderState>> graphicSlotDecoders_;
  SurfaceCacheStats graphicStats_;
  uint64_t graphicRasterizes_ = 0;
  std::unique_ptr<gfx::GraphicRasterizer> graphicRasterizer_;  // made by the first graphic layer
};

}  // namespace mt::engine
