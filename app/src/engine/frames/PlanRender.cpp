#include "engine/frames/PlanRender.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/frames/CompositeLayerAssembly.h"
#include "engine/frames/IssueSlate.h"
#include "engine/frames/LayerEffects.h"
#include "engine/frames/LayerPlacement.h"
#include "engine/frames/WorkerCaches.h"
#include "framework/core/Hash.h"
#include "gfx/raster/GraphicRasterizer.h"
#include "gfx/raster/titles/TitleRasterizer.h"
#include "gfx/raster/titles/TitleRequestBuilder.h"
#include "gfx/raster/titles/TitleTextPlateProvider.h"
#include "media/cache/FrameCache.h"
#include "media/decode/DecoderPool.h"
#include "project/effects/SmartTransition.h"
#include "project/effects/TimeEffects.h"
#include "project/exporting/ColorInfo.h"

namespace mt::engine {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t kOutputFrameTicks = 8467200000;  // 1/30 s

uint64_t MicrosSince(Clock::time_point start) {
  return static_cast<uint64_t>(
      std::max<int64_t>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count(), 0));
}

float DitherSeedFor(int64_t time) {
  uint64_t x = static_cast<uint64_t>(time) * 0x9e3779b97f4a7c15ull;
  x ^= x >> 29;
  x *= 0xbf58476d1ce4e5b9ull;
  const uint64_t seed = ((x >> 32) ^ x) & 0xffff;
  return static_cast<float>(seed) / 65536.0f;
}

uint64_t HashTitle(const project::TitleText& title, int32_t width, int32_t height) {
  uint64_t h = std::hash<std::wstring>{}(title.text);
  auto mix = [&h](uint64_t v) { zk::HashCombine(h, v); };
  mix(static_cast<uint64_t>(width));
  mix(static_cast<uint64_t>(height));
  mix(static_cast<uint64_t>(title.fontSize * 1000.0));
  return h;
}

int64_t LocalTime(const ProgramFramePlan& plan, const project::Clip& clip) {
  return std::clamp<int64_t>(plan.time - clip.timelineStart, 0, std::max<int64_t>(clip.timelineDuration, 0));
}

// Tight BGRA rows of a CPU frame, or null.
std::shared_ptr<zk::ui::GraphicsTexture> UploadFrame(zk::ui::GraphicsDevice& device, const media::VideoFrame& frame) {
  if (!media::IsCpuBgraFrame(frame)) return nullptr;
  const size_t row = static_cast<size_t>(frame.width) * 4;
  if (static_cast<size_t>(frame.stride) == row)
    return device.CreateBgra8Texture(frame.pixels->data(), frame.width, frame.height);
  std::vector<uint8_t> tight(row * static_cast<size_t>(frame.height));
  for (int32_t y = 0; y < frame.height; ++y)
    std::memcpy(tight.data() + row * y, frame.pixels->data() + static_cast<size_t>(frame.stride) * y, row);
  return device.CreateBgra8Texture(tight.data(), frame.width, frame.height);
}

// A texture made by the compositor, as a frame that carries it.
media::VideoFrame SurfaceFrame(const gfx::CompositeSurface& surface, const ProgramFramePlan& plan) {
  media::VideoFrame frame;
  frame.pts = plan.time;
  frame.duration = kOutputFrameTicks;
  frame.width = surface.width;
  frame.height = surface.height;
  frame.hardware = true;
  frame.format = media::VideoSurfaceFormat::kBgra8;
  frame.nativeBuffer = surface.texture;
  frame.retained = surface.owner;
  frame.color.matrix = project::color_code::kMatrixRgb;
  frame.color.range = project::color_code::kRangeFull;
  frame.color.transfer = plan.outputTransfer;
  frame.color.primaries = plan.outputPrimaries;
  frame.color.bitDepth = static_cast<uint8_t>(std::min<uint32_t>(plan.surfaceBitDepth, 255));
  return frame;
}

// A flat plate of a straight sRGB colour, premultiplied as generated pictures
// are read.
std::shared_ptr<zk::ui::GraphicsTexture> MakeSolidPlate(zk::ui::GraphicsDevice& device,
                                                        const std::array<float, 4>& rgba, int32_t width,
                                                        int32_t height) {
  if (width < 1 || height < 1) return nullptr;
  auto unit = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); };
  const float a = unit(rgba[3]);
  auto byte = [](float v) { return static_cast<uint8_t>(std::lround(v * 255.0f)); };
  const uint8_t px[4] = {byte(unit(rgba[2]) * a), byte(unit(rgba[1]) * a), byte(unit(rgba[0]) * a), byte(a)};
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) std::memcpy(pixels.data() + i, px, 4);
  return device.CreateBgra8Texture(pixels.data(), width, height);
}

// The memory an entry holds: its recorded size, else 4 bytes a pixel.
template <class Entry>
uint64_t EntryBytes(const Entry& entry) {
  if constexpr (requires { entry.bytes; }) {
    return entry.bytes;
  } else {
    return entry.width >= 1 && entry.height >= 1
               ? static_cast<uint64_t>(entry.width) * static_cast<uint64_t>(entry.height) * 4
               : 0;
  }
}

// Evicts idle entries and, over the budget, the least recently used; adds
// the evictions to `stats` and stores what is left.
template <class Cache>
void SweepSurfaces(Cache& cache, uint64_t frameStamp, SurfaceCacheStats* stats = nullptr) {
  std::vector<TitleSurfaceCacheEntry> entries;
  uint64_t total = 0;
  bool stale = false;
  for (const auto& [key, entry] : cache) {
    const uint64_t bytes = EntryBytes(entry);
    entries.push_back({key, entry.lastUse, bytes});
    total += bytes;
    stale = stale || (entry.lastUse < frameStamp && frameStamp - entry.lastUse > kSurfaceCacheIdleFrames);
  }
  if (total > kSurfaceCacheBudgetBytes || stale) {
    for (uint64_t key :
         TitleSurfaceCacheEvictions(entries, frameStamp, kSurfaceCacheBudgetBytes, kSurfaceCacheIdleFrames)) {
      auto found = cache.find(key);
      if (found == cache.end()) continue;
      total -= EntryBytes(found->second);
      cache.erase(found);
      if (stats) ++stats->evictions;
    }
  }
  if (stats) {
    stats->entries = cache.size();
    stats->bytes = total;
  }
}

// The layer's transition reveal and kinetic move, for layers that are not
// placed through the layer assembly.
void SetRevealAndKinetic(const ProgramVideoLayerPlan& layer, gfx::CompositeLayer& out) {
  out.revealMode = static_cast<uint32_t>(std::max(layer.revealMode, 0));
  out.revealProgress = layer.revealAmount;
  out.revealVariant = layer.kineticIndex;
  out.revealAmount = layer.kineticAmount;
  out.revealDirection = layer.kineticDirection;
  out.revealMotionBlur = layer.kineticMotionBlur;
}

}  // namespace

uint64_t PlateContentHash(const std::array<float, 4>& rgba, int32_t width, int32_t height) {
  auto bits = [](float v) {
    if (v == 0.0f) return uint64_t{0};  // +0 and -0 alike
    const double d = v;
    uint64_t u = 0;
    std::memcpy(&u, &d, sizeof u);
    return u;
  };
  uint64_t seed = bits(rgba[0]);
  auto combine = [&seed](uint64_t v) { zk::HashCombine(seed, v); };
  combine(bits(rgba[1]));
  combine(bits(rgba[2]));
  combine(bits(rgba[3]));
  combine(static_cast<uint64_t>(static_cast<int64_t>(width)));
  combine(static_cast<uint64_t>(static_cast<int64_t>(height)));
  return seed;
}

bool ProvisionalSeekEligible(const ProgramFramePlan& plan) {
  if (plan.previewEffect || plan.titleAnimationPreview || ClassifyProgramFrame(plan) != 0) return false;
  for (const ProgramVideoLayerPlan& layer : plan.layers)
    if (layer.role == ProgramLayerRole::Generated || layer.title || layer.graphic || layer.backdrop || layer.particle)
      return false;
  return true;
}

bool CompositedProvisionalSeekEligible(const ProgramFramePlan& plan) {
  if (plan.layers.empty() || ProvisionalSeekEligible(plan)) return false;
  int counted = 0;
  for (const ProgramVideoLayerPlan& layer : plan.layers) {
    if (layer.nestedPlan) return false;
    if (layer.solid || layer.title || layer.graphic || layer.backdrop || layer.particle || layer.blank ||
        layer.adjustment || layer.issue)
      continue;
    ++counted;
  }
  return counted == 1;
}

std::optional<SlatePicture> DrawSlateBackground(const project::TitleText& title, int32_t width, int32_t height) {
  if (width < 1 || height < 1) return std::nullopt;
  SlatePicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<size_t>(width) * height * 4);
  const auto& c = title.backgroundColor;
  auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  const uint8_t px[4] = {byte(c.b), byte(c.g), byte(c.r), byte(title.backgroundEnabled ? c.a : 0.0f)};
  for (size_t i = 0; i < picture.pixels.size(); i += 4) std::memcpy(picture.pixels.data() + i, px, 4);
  return picture;
}

// One render of one plan: the request being filled and the result.
class PlanRenderer::Pass {
 public:
  Pass(PlanRenderer& r, const ProgramFramePlan& plan, const PlanRenderRequest& request, bool auxiliary = false)
      : r_(r), plan_(plan), request_(request), auxiliary_(auxiliary) {}

  RenderedPlan Run();

 private:
  bool Superseded() const { return request_.superseded && request_.superseded(); }
  void Fail(std::string text) {
    if (result_.error.empty()) result_.error = std::move(text);
  }
  int32_t CanvasWidth() const { return plan_.canvasWidth > 0 ? plan_.canvasWidth : plan_.outputWidth; }
  int32_t CanvasHeight() const { return plan_.canvasHeight > 0 ? plan_.canvasHeight : plan_.outputHeight; }

  // The layer's picture, drawn from `texture`, as a compositor layer.
  gfx::CompositeLayer FinishLayer(const ProgramVideoLayerPlan& layer, const media::VideoFrame& picture,
                                  zk::ui::Texture* texture, std::shared_ptr<void> owner);
  // false: the render ends (superseded)
  bool MediaLayer(const ProgramVideoLayerPlan& layer);
  bool NestedLayer(const ProgramVideoLayerPlan& layer);
  bool SmartTransitionLayer(const ProgramVideoLayerPlan& layer);
  void SolidLayer(const ProgramVideoLayerPlan& layer);
  // A blank clip: a cached plate of its colour, placed like any clip.
  void BlankPlateLayer(const ProgramVideoLayerPlan& layer);
  void AdjustmentLayer(const ProgramVideoLayerPlan& layer);
  // A decoder of `set` for the layer's clip, made on first need.
  DecoderState& SideDecoder(std::map<uint64_t, std::unique_ptr<DecoderState>>& set, const ProgramVideoLayerPlan& layer);
  // The layer's frame at `sourceTime` through `state`, walking silently.
  std::optional<media::VideoFrame> DecodeAside(DecoderState& state, const ProgramVideoLayerPlan& layer,
                                               int64_t sourceTime);
  // Frame blending and slow shutter; false when the request was superseded.
  bool BlendNextFrame(const ProgramVideoLayerPlan& layer, const media::VideoFrame& frame, gfx::CompositeLayer& out);
  bool SlowShutter(const ProgramVideoLayerPlan& layer, const media::VideoFrame& frame,
                   const std::shared_ptr<zk::ui::GraphicsTexture>& texture, gfx::CompositeLayer& out);
  // Draws an eligible layer from its clip plate, compositing the plate on a
  // miss; a plate that cannot be made leaves the layer as it is.
  void ClipPlate(const ProgramVideoLayerPlan& layer, gfx::CompositeLayer& out);
  bool GeneratorLayer(const ProgramVideoLayerPlan& layer);
  bool TitleLayer(const ProgramVideoLayerPlan& layer);
  // Draws a graphic clip; a graphic that cannot be drawn shows its issue slate.
  void GraphicLayer(const ProgramVideoLayerPlan& layer);
  bool Slate(const ProgramVideoLayerPlan& layer, const ProgramFrameIssue& issue);
  void OutputProcessing();
  // `auxiliary`: decode through the second-moment decoders.
  std::optional<media::VideoFrame> RenderInner(const ProgramFramePlan& plan, bool* superseded, bool auxiliary = false);
  // A smart transition's input, when the picture has a texture.
  void AddTransitionInput(gfx::TransitionRenderRequest& request, gfx::TransitionInputSide side,
                          gfx::TransitionInputMoment moment, double position,
                          const std::optional<media::VideoFrame>& picture) const;
  // A side drawn in place of a transition that could not be rendered.
  void AddLegacyFallbackLayer(const ProgramSmartTransitionPlan::LegacyFallbackSide& side,
                              const std::optional<media::VideoFrame>& picture);

  // The seek walk of this request's media decodes (step by step: playing,
  // read-back and offline requests never answer provisionally).
  void DecideWalk();

  PlanRenderer& r_;
  const ProgramFramePlan& plan_;
  const PlanRenderRequest& request_;
  const bool auxiliary_;
  RenderedPlan result_;
  gfx::CompositeRequest composite_;
  SeekWalkPolicy walkPolicy_ = SeekWalkPolicy::Off;
  bool publishes_ = false;
  std::map<uint64_t, int> sharedSources_;  // video clips per source media
};

void PlanRenderer::Pass::DecideWalk() {
  const int64_t step = request_.scrubStepTicks;
  const bool coarse = step >= kWalkLimitFloor || step <= -kWalkLimitFloor;
  bool eligible = false;
  if (!request_.playbackHint.playing && !request_.readBack && request_.interactive && request_.allowProvisional) {
    publishes_ = ProvisionalSeekEligible(plan_);
    eligible = publishes_ || (request_.firstRender && CompositedProvisionalSeekEligible(plan_));
  }
  if (request_.counters && coarse) ++request_.counters->coarseWanted;
  if (!eligible) {
    walkPolicy_ = SeekWalkPolicy::Off;
    publishes_ = false;
    return;
  }
  if (request_.counters) ++request_.counters->coarseEligible;
  walkPolicy_ = coarse && !request_.isRetry ? SeekWalkPolicy::Provisional : SeekWalkPolicy::Publish;
}

gfx::CompositeLayer PlanRenderer::Pass::FinishLayer(const ProgramVideoLayerPlan& layer,
                                                    const media::VideoFrame& picture, zk::ui::Texture* texture,
                                                    std::shared_ptr<void> owner) {
  media::VideoFrame drawable = picture;
  drawable.hardware = true;
  drawable.format = media::VideoSurfaceFormat::kBgra8;
  drawable.nativeBuffer = texture;
  drawable.retained = std::move(owner);
  const project::Effect* preview = nullptr;
  if (plan_.previewEffect && std::find(plan_.previewEffectClipIds.begin(), plan_.previewEffectClipIds.end(),
                                       layer.clip.id) != plan_.previewEffectClipIds.end())
    preview = &*plan_.previewEffect;
  return BuildCompositeLayer(layer, drawable, CanvasWidth(), CanvasHeight(), plan_.outputWidth, plan_.outputHeight,
                             plan_.time, preview);
}

void PlanRenderer::Pass::AdjustmentLayer(const ProgramVideoLayerPlan& layer) {
  if (composite_.layers.empty()) return;  // nothing below to adjust
  const project::Clip& clip = layer.clip;
  const int64_t local = LocalTime(plan_, clip);
  const project::Effect* preview = nullptr;
  if (plan_.previewEffect && std::find(plan_.previewEffectClipIds.begin(), plan_.previewEffectClipIds.end(), clip.id) !=
                                 plan_.previewEffectClipIds.end())
    preview = &*plan_.previewEffect;
  gfx::CompositeLayer out;
  out.adjustment = true;
  out.sourceWidth = plan_.outputWidth;
  out.sourceHeight = plan_.outputHeight;
  out.sourceTransfer = gfx::CompositeTransfer::Linear;
  out.effects = BuildLayerEffects(clip, layer.media, layer.sourceTime, plan_.outputWidth, plan_.outputHeight, local,
                                  plan_.time, preview, EffectPreviewFlags{layer.cutoutView, layer.bypassEffectId});
  if (out.effects.empty()) return;  // an adjustment without effects changes nothing
  out.opacity = layer.transitionOpacity * layer.nestedOpacity *
                static_cast<float>(std::clamp(clip.opacity.Evaluate(local) / 100.0, 0.0, 1.0));
  out.blendMode = static_cast<uint32_t>(clip.blendMode);
  out.crop = {static_cast<float>(clip.crop.left.Evaluate(local) / 100.0),
              static_cast<float>(clip.crop.top.Evaluate(local) / 100.0),
              static_cast<float>(clip.crop.right.Evaluate(local) / 100.0),
              static_cast<float>(clip.crop.bottom.Evaluate(local) / 100.0)};
  SetRevealAndKinetic(layer, out);
  composite_.layers.push_back(std::move(out));
}

bool PlanRenderer::Pass::GeneratorLayer(const ProgramVideoLayerPlan& layer) {
  // The generator effect draws the picture; the plate only gives it its size.
  if (!r_.transparentPlate_) {
    const uint8_t clear[4] = {0, 0, 0, 0};
    r_.transparentPlate_ = r_.device_->CreateBgra8Texture(clear, 1, 1);
    if (!r_.transparentPlate_) return false;
  }
  const GeneratedRaster raster =
      GeneratedRasterFor(layer, CanvasWidth(), CanvasHeight(), plan_.outputWidth, plan_.outputHeight);
  media::VideoFrame plate;
  plate.width = raster.rasterWidth;
  plate.height = raster.rasterHeight;
  plate.displayWidth = raster.nestedWidth;
  plate.displayHeight = raster.nestedHeight;
  plate.color.transfer = project::color_code::kTransferSrgb;
  plate.color.primaries = project::color_code::kPrimariesBt709;
  gfx::CompositeLayer out =
      FinishLayer(layer, plate, r_.transparentPlate_->NativeTexture(), r_.transparentPlate_->SharedTexture());
  composite_.layers.push_back(std::move(out));
  return true;
}

bool PlanRenderer::Pass::TitleLayer(const ProgramVideoLayerPlan& layer) {
  // The title is laid out and drawn at the generated raster's size, then placed like
  // any picture the program draws at output size.
  const GeneratedRaster raster =
      GeneratedRasterFor(layer, CanvasWidth(), CanvasHeight(), plan_.outputWidth, plan_.outputHeight);
  if (raster.rasterWidth <= 0 || raster.rasterHeight <= 0 || !r_.device_) return false;
  const project::TitleText title = ScaleTitleForOutput(layer.clip.Extras().title, CanvasWidth(), CanvasHeight(),
                                                       raster.rasterWidth, raster.rasterHeight);
  const int64_t local = layer.animationTime.value_or(layer.sourceTime);
  const std::wstring text = title.VisibleTextAt(local, project::ClipTimelineEnd(layer.clip) - layer.clip.timelineStart);
  if (!r_.titles_) {
    r_.titles_ = std::make_unique<gfx::TitleRasterizer>();
    r_.titles_->Configure(r_.device_);
  }
  const std::optional<gfx::TitleSurface> surface =
      r_.titles_->Rasterize(gfx::TitleRequestFor(title, text, raster.rasterWidth, raster.rasterHeight));
  if (!surface) return false;
  media::VideoFrame picture;
  picture.width = surface->width;
  picture.height = surface->height;
  picture.color.transfer = project::color_code::kTransferSrgb;
  picture.color.primaries = project::color_code::kPrimariesBt709;
  composite_.layers.push_back(
      FinishLayer(layer, picture, static_cast<zk::ui::Texture*>(surface->texture), surface->owner));
  return true;
}

void PlanRenderer::Pass::GraphicLayer(const ProgramVideoLayerPlan& layer) {
  const project::GraphicInstance& instance = layer.clip.Extras().graphic;
  const project::GraphicDefinition* definition = nullptr;
  if (plan_.graphicDefinitions) {
    for (const project::GraphicDefinition& candidate : *plan_.graphicDefinitions)
      if (candidate.id == instance.definitionId) {
        definition = &candidate;
        break;
      }
  }
  if (!definition) {
    Fail("The Graphic definition snapshot is missing from the render plan.");
    return;
  }
  if (!r_.device_) return;
  GraphicEntry& entry = r_.graphics_[layer.clip.id];
  entry.lastUse = request_.frameStamp;
  const GeneratedRaster raster =
      GeneratedRasterFor(layer, CanvasWidth(), CanvasHeight(), plan_.outputWidth, plan_.outputHeight);
  // Each slot's picture at its own time; a slot whose media cannot be shown is
  // passed as offline so the graphic draws its own stand-in.
  std::vector<gfx::GraphicMediaFrame> slotFrames;
  for (const ProgramVideoLayerPlan::GraphicSlot& slot : layer.graphicSlots) {
    gfx::GraphicMediaFrame frame;
    frame.name = slot.slotId;
    frame.offline = true;
    if (!slot.missing) {
      std::unique_ptr<DecoderState>& state = r_.graphicSlotDecoders_[std::to_string(layer.clip.id) + "/" + slot.slotId];
      if (!state) {
        state = std::make_unique<DecoderState>();
        state->converter.Configure(r_.device_);
        state->key = layer.clip.id;
      }
      state->lastUse = request_.frameStamp;
      ProgramVideoLayerPlan source;
      source.media = slot.media;
      source.sourceTime = slot.sourceTime;
      LayerDecodeEnvironment env;
      env.device = r_.device_;
      env.intermediateCache = r_.intermediateCache_;
      env.waitForConversion = true;
      env.cancelled = request_.superseded;
      env.timings = request_.timings;
      uint64_t decoded = 0;
      env.framesDecoded = &decoded;
      std::optional<media::VideoFrame> picture = DecodeLayer(*state, source, env);
      if (request_.counters) request_.counters->framesDecoded += decoded;
      if (Superseded()) {
        result_.superseded = true;
        return;
      }
      if (picture && picture->nativeBuffer) {
        frame.texture = static_cast<zk::ui::Texture*>(picture->nativeBuffer);
        frame.owner = picture->retained;
      } else if (picture) {
        std::shared_ptr<zk::ui::GraphicsTexture> texture = UploadFrame(*r_.device_, *picture);
        if (texture) {
          frame.texture = texture->NativeTexture();
          frame.owner = texture;
        }
      }
      if (frame.texture) {
        frame.offline = false;
        frame.width = picture->width;
        frame.height = picture->height;
        frame.transfer = CompositeTransferOf(picture->color.transfer);
        frame.primaries = CompositePrimariesOf(picture->color.primaries);
      }
    }
    slotFrames.push_back(std::move(frame));
  }
  const bool lottie = definition->presetId.starts_with("lottie.");
  const bool highQuality = request_.readBack || (!lottie && !request_.playbackHint.playing);
  uint64_t hash = 0;
  for (const uint64_t value :
       {definition->id, static_cast<uint64_t>(raster.rasterWidth), static_cast<uint64_t>(raster.rasterHeight),
        static_cast<uint64_t>(layer.sourceTime), plan_.revision, static_cast<uint64_t>(highQuality),
        static_cast<uint64_t>(layer.graphicSlots.size())})
    zk::HashCombine(hash, value);
  for (const ProgramVideoLayerPlan::GraphicSlot& slot : layer.graphicSlots)
    for (const uint64_t value : {std::hash<std::string>{}(slot.slotId), slot.media.id,
                                 static_cast<uint64_t>(slot.sourceTime), static_cast<uint64_t>(slot.missing)})
      zk::HashCombine(hash, value);
  if (!entry.texture || entry.hash != hash || !(entry.instance == instance) || !(entry.definition == *definition)) {
    ++r_.graphicRasterizes_;
    if (!r_.graphicRasterizer_) {
      r_.graphicRasterizer_ = std::make_unique<gfx::GraphicRasterizer>();
      r_.graphicRasterizer_->SetTextPlates(gfx::MakeTitleTextPlates());
      r_.graphicRasterizer_->Configure(r_.device_);
    }
    gfx::GraphicRenderRequest graphic;
    graphic.width = raster.rasterWidth;
    graphic.height = raster.rasterHeight;
    graphic.time = layer.sourceTime;
    graphic.quality = highQuality ? 1 : 0;
    graphic.definition = definition;
    graphic.instance = &instance;
    graphic.mediaFrames = std::move(slotFrames);
    std::optional<gfx::GraphicSurface> surface = r_.graphicRasterizer_->Rasterize(graphic);
    if (!surface || !surface->texture) {
      // The old picture, if any, stays for a later frame with its content.
      const std::string error = r_.graphicRasterizer_->LastError().empty()
                                    ? std::string("The Graphic could not be drawn.")
                                    : r_.graphicRasterizer_->LastError();
      Fail(error);
      ProgramFrameIssue issue;
      issue.kind = ProgramFrameIssueKind::GraphicUnavailable;
      issue.sequenceId = plan_.sequenceId;
      issue.clipId = layer.clip.id;
      issue.time = plan_.time;
      issue.clipStart = layer.clip.timelineStart;
      issue.clipEnd = project::ClipTimelineEnd(layer.clip);
      issue.name = definition->name;
      issue.title =
          definition->name.empty() ? L"This package could not be drawn" : definition->name + L" could not be drawn";
      issue.remedy = L"Check the Graphic's source assets and reduce its render size or complexity, then retry.";
      issue.detail = error;
      // A graphic that fails is dropped with its issue; no slate stands in for it.
      result_.issues.push_back(std::move(issue));
      return;
    }
    entry.hash = hash;
    entry.definition = *definition;
    entry.instance = instance;
    entry.texture = surface->texture;
    entry.owner = surface->owner;
    entry.width = surface->width;
    entry.height = surface->height;
  }
  media::VideoFrame picture;
  picture.width = entry.width;
  picture.height = entry.height;
  picture.displayWidth = raster.nestedWidth;
  picture.displayHeight = raster.nestedHeight;
  picture.color.transfer = project::color_code::kTransferSrgb;
  picture.color.primaries = project::color_code::kPrimariesBt709;
  composite_.layers.push_back(FinishLayer(layer, picture, entry.texture, entry.owner));
}

void PlanRenderer::Pass::SolidLayer(const ProgramVideoLayerPlan& layer) {
  gfx::CompositeLayer out;
  out.solid = true;
  out.solidColor = layer.fillColor;
  out.opacity = layer.transitionOpacity * layer.nestedOpacity;
  SetRevealAndKinetic(layer, out);
  composite_.layers.push_back(std::move(out));
}

void PlanRenderer::Pass::BlankPlateLayer(const ProgramVideoLayerPlan& layer) {
  SurfaceEntry& entry = r_.plates_[layer.clip.id];
  entry.lastUse = request_.frameStamp;
  const GeneratedRaster raster =
      GeneratedRasterFor(layer, CanvasWidth(), CanvasHeight(), plan_.outputWidth, plan_.outputHeight);
  const uint64_t hash = PlateContentHash(layer.fillColor, raster.rasterWidth, raster.rasterHeight);
  if (!entry.texture || entry.hash != hash) {
    ++r_.plateRasterizes_;
    std::shared_ptr<zk::ui::GraphicsTexture> texture =
        MakeSolidPlate(*r_.device_, layer.fillColor, raster.rasterWidth, raster.rasterHeight);
    if (!texture) {  // the entry keeps what it had
      Fail("The graphics device could not make the plate of a blank clip; free some video memory and retry.");
      return;
    }
    entry.texture = std::move(texture);
    entry.hash = hash;
    entry.width = raster.rasterWidth;
    entry.height = raster.rasterHeight;
  }
  media::VideoFrame picture;
  picture.width = entry.width;
  picture.height = entry.height;
  picture.displayWidth = raster.nestedWidth;
  picture.displayHeight = raster.nestedHeight;
  picture.color.transfer = project::color_code::kTransferSrgb;
  picture.color.primaries = project::color_code::kPrimariesBt709;
  composite_.layers.push_back(FinishLayer(layer, picture, entry.texture->NativeTexture(), entry.texture));
}

bool PlanRenderer::Pass::Slate(const ProgramVideoLayerPlan& layer, const ProgramFrameIssue& issue) {
  const SlateSize size =
      SlateSizeFor(layer.media, CanvasWidth(), CanvasHeight(), plan_.outputWidth, plan_.outputHeight);
  const project::TitleText title = SlateTitleFor(issue, size.width, size.height);
  SurfaceEntry& entry = r_.slates_[layer.clip.id];
  entry.lastUse = request_.frameStamp;
  const uint64_t hash = HashTitle(title, size.width, size.height);
  if (!entry.texture || entry.hash != hash) {
    ++r_.slateRasterizes_;
    const SlateRasterizer& draw = r_.slateRasterizer_ ? r_.slateRasterizer_ : SlateRasterizer(DrawSlateBackground);
    std::optional<SlatePicture> picture = draw(title, size.width, size.height);
    std::shared_ptr<zk::ui::GraphicsTexture> texture;
    if (picture && picture->width >= 1 && picture->height >= 1)
      texture = r_.device_->CreateBgra8Texture(picture->pixels.data(), picture->width, picture->height);
    if (!texture) {
      entry.texture.reset();
      return false;
    }
    entry.texture = std::move(texture);
    entry.hash = hash;
    entry.width = size.width;
    entry.height = size.height;
  }
  // The slate stands where the layer's source would be, without its effects:
  // the anchor, in source pixels, is restated in slate pixels, and a shrunk
  // slate of an unscaled clip is scaled back up to the source's extent.
  ProgramVideoLayerPlan copy = layer;
  copy.clip.effects.clear();
  const project::Motion& motion = layer.clip.motion;
  const int64_t t = LocalTime(plan_, layer.clip);
  const bool standard = motion.IsDefaultFor(CanvasWidth(), CanvasHeight());
  const double anchorX = standard ? size.sourceWidth / 2.0 : motion.anchorX.Evaluate(t);
  const double anchorY = standard ? size.sourceHeight / 2.0 : motion.anchorY.Evaluate(t);
  copy.clip.motion.anchorX = zk::ConstantCurve(anchorX * entry.width / size.sourceWidth);
  copy.clip.motion.anchorY = zk::ConstantCurve(anchorY * entry.height / size.sourceHeight);
  if (size.shrink < 1.0 && motion.scaleMode == project::ScaleMode::None) {
    copy.clip.motion.scale = zk::ConstantCurve(motion.scale.Evaluate(t) / size.shrink);
    copy.clip.motion.scaleWidth = zk::ConstantCurve(motion.scaleWidth.Evaluate(t) / size.shrink);
  }
  media::VideoFrame picture;
  picture.width = entry.width;
  picture.height = entry.height;
  picture.color.transfer = project::color_code::kTransferSrgb;
  picture.color.primaries = project::color_code::kPrimariesBt709;
  composite_.layers.push_back(FinishLayer(copy, picture, entry.texture->NativeTexture(), entry.texture));
  result_.hardwareDecoded = false;
  result_.issues.push_back(issue);
  return true;
}

bool PlanRenderer::Pass::MediaLayer(const ProgramVideoLayerPlan& layer) {
  DecoderState& state =
      auxiliary_ ? SideDecoder(r_.auxiliaryDecoders_, layer) : r_.DecoderFor(layer, request_.frameStamp, request_);
  state.freeAt = project::ClipTimelineEnd(layer.clip);
  const bool playing = request_.playbackHint.playing;
  const bool backward = layer.clip.speed.reverse || request_.playbackHint.speed < 0;
  const bool shared = layer.clip.kind == project::ClipKind::Vuzer && sharedSources_[layer.clip.sourceId] >= 2;
  LayerDecodeEnvironment env;
  env.device = r_.device_;
  env.intermediateCache = r_.intermediateCache_;
  env.frameCache = r_.frameCache_;
  env.waitForConversion = true;
  env.cancelled = request_.superseded;
  env.timings = request_.timings;
  env.context = {true, CanvasWidth(), CanvasHeight(), plan_.outputWidth, plan_.outputHeight, plan_.time};
  env.cacheUse.lookup = !request_.readBack && (shared || !playing || backward);
  env.cacheUse.warm = !request_.readBack && (backward || !playing);
  env.cacheUse.deepWarm = backward && playing;
  env.longWalk = playing && request_.playbackHint.speed > 0 && !request_.readBack && !layer.clip.speed.reverse;
  env.walkPolicy = walkPolicy_;
  if (walkPolicy_ == SeekWalkPolicy::Publish && publishes_) env.onIntermediate = request_.publishProvisional;
  bool provisional = false;
  env.provisional = &provisional;
  uint64_t decoded = 0;
  env.framesDecoded = &decoded;
  std::optional<media::VideoFrame> frame = DecodeLayer(state, layer, env);
  if (request_.counters) request_.counters->framesDecoded += decoded;
  if (Superseded()) return false;
  if (provisional) {
    if (walkPolicy_ == SeekWalkPolicy::Provisional) {
      result_.provisionalFar = true;
      if (request_.counters) ++request_.counters->coarseAnswers;
    } else {
      result_.provisional = true;
    }
  }
  std::shared_ptr<zk::ui::GraphicsTexture> texture;
  if (frame) texture = UploadFrame(*r_.device_, *frame);
  if (!frame || !texture) {
    std::string text = state.decoder.LastError();
    if (text.empty() && frame) text = "The decoded frame could not be uploaded to the graphics device.";
    if (text.empty()) text = state.converter.LastError();
    const ProgramFrameIssue issue = MakeDecodeIssue(plan_, layer, text);
    if (request_.usedTimelinePreview) {
      result_.error = issue.detail.empty() ? "The cached playback preview could not be decoded." : issue.detail;
      return false;
    }
    if (!Slate(layer, issue)) Fail(issue.detail);
    return true;
  }
  if (!state.decoder.HardwareAccelerated()) result_.hardwareDecoded = false;
  gfx::CompositeLayer out = FinishLayer(layer, *frame, texture->NativeTexture(), texture);
  if (plan_.frameBlending && !BlendNextFrame(layer, *frame, out)) return false;
  if (!SlowShutter(layer, *frame, texture, out)) return false;
  if (!provisional) ClipPlate(layer, out);  // a walked-past frame is not worth a plate
  composite_.layers.push_back(std::move(out));
  return true;
}

void PlanRenderer::Pass::ClipPlate(const ProgramVideoLayerPlan& layer, gfx::CompositeLayer& out) {
  const bool busy = request_.playbackHint.playing || !request_.interactive;
  if (!ClipPlateEligible(layer, plan_, request_.readBack, busy)) return;
  const int32_t w = out.sourceWidth;
  const int32_t h = out.sourceHeight;
  if (!out.source.texture || w < 1 || h < 1) return;
  const uint64_t key = ClipPlateCacheKey(MakeClipPlateKey(layer, plan_, w, h), layer.sourceTime, w, h);
  constexpr auto kTransfer = gfx::CompositeTransfer::Linear;
  constexpr auto kPrimaries = gfx::CompositePrimaries::Bt709;
  if (auto found = r_.clipPlates_.find(key); found != r_.clipPlates_.end() && found->second.surface.texture &&
                                             found->second.surface.width == w && found->second.surface.height == h) {
    found->second.lastUse = request_.frameStamp;
    ApplyPlatedSurface(out, found->second.surface, kTransfer, kPrimaries);
    if (request_.counters) ++request_.counters->clipPlateHits;
    return;
  }
  if (request_.counters) ++request_.counters->clipPlateMisses;
  gfx::CompositeRequest plate;
  plate.width = w;
  plate.height = h;
  plate.transparentBackground = true;  // the layer alone, to be laid over others
  plate.ditherSeed = composite_.ditherSeed;
  plate.outputTransfer = kTransfer;
  plate.outputPrimaries = kPrimaries;
  plate.blendSpace = composite_.blendSpace;
  plate.maximumQuality = composite_.maximumQuality;
  plate.bitDepth = 16;
  plate.layers.push_back(ClipPlateCompositeLayer(out, w, h));
  const bool wait = request_.readBack || r_.device_->UiSubmissionRecentlyActive();
  const auto start = Clock::now();
  std::optional<gfx::CompositeSurface> surface = r_.compositor_.Composite(plate, wait);
  if (request_.timings) request_.timings->compositeMicros += MicrosSince(start);
  if (!surface || !surface->texture || surface->width != w || surface->height != h) return;
  ClipPlateState& kept = r_.clipPlates_[key];
  kept.surface = *surface;
  kept.lastUse = request_.frameStamp;
  kept.bytes = ClipPlateBytes(w, h);
  ApplyPlatedSurface(out, kept.surface, kTransfer, kPrimaries);
}

DecoderState& PlanRenderer::Pass::SideDecoder(std::map<uint64_t, std::unique_ptr<DecoderState>>& set,
                                              const ProgramVideoLayerPlan& layer) {
  std::unique_ptr<DecoderState>& state = set[layer.clip.id];
  if (!state) {
    state = std::make_unique<DecoderState>();
    state->converter.Configure(r_.device_);
    state->key = layer.clip.id;
  }
  state->lastUse = request_.frameStamp;
  return *state;
}

std::optional<media::VideoFrame> PlanRenderer::Pass::DecodeAside(DecoderState& state,
                                                                 const ProgramVideoLayerPlan& layer,
                                                                 int64_t sourceTime) {
  ProgramVideoLayerPlan copy = layer;
  copy.sourceTime = sourceTime;
  LayerDecodeEnvironment env;
  env.device = r_.device_;
  env.intermediateCache = r_.intermediateCache_;
  env.waitForConversion = true;
  env.cancelled = request_.superseded;
  env.timings = request_.timings;
  env.context = {true, CanvasWidth(), CanvasHeight(), plan_.outputWidth, plan_.outputHeight, plan_.time};
  uint64_t decoded = 0;
  env.framesDecoded = &decoded;
  std::optional<media::VideoFrame> frame = DecodeLayer(state, copy, env);
  if (request_.counters) request_.counters->framesDecoded += decoded;
  return frame;
}

bool PlanRenderer::Pass::BlendNextFrame(const ProgramVideoLayerPlan& layer, const media::VideoFrame& frame,
                                        gfx::CompositeLayer& out) {
  const int64_t dur = std::max<int64_t>(frame.duration, 1);
  const double f = static_cast<double>(layer.sourceTime - frame.pts) / static_cast<double>(dur);
  if (!(f > 0.00001) || frame.pts + dur >= layer.media.duration) return true;
  DecoderState& state = SideDecoder(r_.blendDecoders_, layer);
  std::optional<media::VideoFrame> next = DecodeAside(state, layer, frame.pts + dur);
  if (Superseded()) return false;
  if (!next || next->width != frame.width || next->height != frame.height) return true;
  std::shared_ptr<zk::ui::GraphicsTexture> texture = UploadFrame(*r_.device_, *next);
  if (!texture) return true;
  if (!state.decoder.HardwareAccelerated()) result_.hardwareDecoded = false;
  out.frameBlendSource = {texture->NativeTexture(), texture};
  out.frameBlendWeight = static_cast<float>(std::min(1.0, f));
  return true;
}

bool PlanRenderer::Pass::SlowShutter(const ProgramVideoLayerPlan& layer, const media::VideoFrame& frame,
                                     const std::shared_ptr<zk::ui::GraphicsTexture>& texture,
                                     gfx::CompositeLayer& out) {
  const project::Clip& clip = layer.clip;
  const project::Effect* effect = nullptr;
  for (const project::Effect& e : clip.effects)
    if (e.enabled && e.type == project::EffectType::SlowShutter) {
      effect = &e;
      break;
    }
  if (!effect || clip.freezeFrame || layer.media.stillImage) return true;
  const int64_t t = LocalTime(plan_, clip);
  const double mix = std::clamp(effect->Evaluate(L"Mix", t) / 100.0, 0.0, 1.0);
  out.shutterMix = static_cast<float>(mix);
  out.shutterGlow = static_cast<float>(std::clamp(effect->Evaluate(L"Glow", t) / 100.0, 0.0, 1.0));
  zk::Rational rate = layer.media.interpretation.frameRate;
  if (rate.num == 0 || rate.den == 0) rate = layer.media.frameRate;
  if (!(mix > 0.0001) || rate.num == 0 || rate.den == 0) return true;
  const int32_t count =
      project::SlowShutterFrameCount(static_cast<int32_t>(std::lround(effect->Evaluate(L"Shutter", t))),
                                     static_cast<double>(rate.num) / static_cast<double>(rate.den));
  const bool hold = effect->Evaluate(L"Hold", t) >= 0.5;
  const int64_t fd = zk::detail::MulDivRound(1, rate.den * 254016000000, rate.num);
  const int64_t last = clip.sourceOut > clip.sourceIn ? clip.sourceOut - 1 : clip.sourceIn;
  int64_t times[gfx::CompositeLayer::kMaxTemporalSamples];
  const int32_t n = project::CollectSlowShutterSampleTimes(layer.sourceTime, fd, clip.sourceIn, last, count, hold,
                                                           times, gfx::CompositeLayer::kMaxTemporalSamples);
  DecoderState& state = SideDecoder(r_.exposureDecoders_, layer);
  const uint64_t key = media::FrameCache::MakeSourceKey(LayerSourcePath(layer.media),
                                                        media::DecoderSourceIdentity::FromMedia(layer.media),
                                                        frame.width, frame.height, frame.format, 0);
  if (key != state.exposureKey) {
    state.exposureSamples.clear();
    state.exposureKey = key;
  }
  const int64_t nd = NominalFrameDuration(layer.media);
  std::vector<DecoderState::ExposureSample> kept;
  for (int32_t i = 0; i < n && out.temporalSampleCount < gfx::CompositeLayer::kMaxTemporalSamples; ++i) {
    const int64_t s = times[i];
    DecoderState::ExposureSample sample;
    if (s == layer.sourceTime) {
      sample = {frame.pts, frame.pts + std::max<int64_t>(frame.duration, 1), texture->NativeTexture(), texture};
    } else {
      const int64_t probe = s + nd / 8;
      auto found = std::find_if(state.exposureSamples.begin(), state.exposureSamples.end(),
                                [&](const auto& e) { return e.start <= probe && probe < e.end; });
      if (found != state.exposureSamples.end()) {
        sample = *found;
      } else {
        std::optional<media::VideoFrame> decoded = DecodeAside(state, layer, s);
        if (Superseded()) return false;
        if (!decoded || decoded->width != frame.width || decoded->height != frame.height) continue;
        std::shared_ptr<zk::ui::GraphicsTexture> sampleTexture = UploadFrame(*r_.device_, *decoded);
        if (!sampleTexture) continue;
        sample = {decoded->pts, decoded->pts + std::max<int64_t>(decoded->duration, 1), sampleTexture->NativeTexture(),
                  sampleTexture};
      }
    }
    out.temporalSamples[static_cast<size_t>(out.temporalSampleCount++)] = {sample.surface, sample.owner};
    kept.push_back(std::move(sample));
  }
  state.exposureSamples = std::move(kept);
  return true;
}

std::optional<media::VideoFrame> PlanRenderer::Pass::RenderInner(const ProgramFramePlan& plan, bool* superseded,
                                                                 bool auxiliary) {
  PlanRenderRequest inner = request_;
  inner.renderEmpty = false;
  inner.allowProvisional = false;  // the walk follows the request's own plan
  inner.readBack = true;           // the picture is read by this render's composite
  RenderedPlan got = Pass(r_, plan, inner, auxiliary || auxiliary_).Run();
  *superseded = got.superseded;
  if (got.superseded) return std::nullopt;
  if (!got.hardwareDecoded) result_.hardwareDecoded = false;
  if (result_.error.empty()) result_.error = std::move(got.error);
  result_.issues.insert(result_.issues.end(), got.issues.begin(), got.issues.end());
  return std::move(got.frame);
}

bool PlanRenderer::Pass::NestedLayer(const ProgramVideoLayerPlan& layer) {
  ProgramFramePlan copy = *layer.nestedPlan;
  copy.outputTransfer = project::color_code::kTransferLinear;
  copy.outputPrimaries = project::color_code::kPrimariesBt709;
  copy.surfaceBitDepth = plan_.surfaceBitDepth;
  copy.intermediateOutput = true;
  bool superseded = false;
  std::optional<media::VideoFrame> picture = RenderInner(copy, &superseded);
  if (superseded) return false;
  if (!picture || !picture->nativeBuffer) return true;
  media::VideoFrame drawn = *picture;
  drawn.color.transfer = project::color_code::kTransferLinear;
  drawn.color.primaries = project::color_code::kPrimariesBt709;
  gfx::CompositeLayer out =
      FinishLayer(layer, drawn, static_cast<zk::ui::Texture*>(picture->nativeBuffer), picture->retained);
  composite_.layers.push_back(std::move(out));
  return true;
}

gfx::CompositeLayer BuildTransitionLayer(const media::VideoFrame& picture, int32_t width, int32_t height) {
  gfx::CompositeLayer out;
  out.source = {static_cast<zk::ui::Texture*>(picture.nativeBuffer), picture.retained};
  out.sourceWidth = picture.width;
  out.sourceHeight = picture.height;
  out.sourceTransfer = CompositeTransferOf(picture.color.transfer);
  out.sourcePrimaries = CompositePrimariesOf(picture.color.primaries);
  out.sourcePremultiplied = true;  // composites leave premultiplied
  out.position = {width / 2.0f, height / 2.0f};
  out.anchor = {picture.width / 2.0f, picture.height / 2.0f};
  out.scale = {static_cast<float>(width) / static_cast<float>(std::max(picture.width, 1)),
               static_cast<float>(height) / static_cast<float>(std::max(picture.height, 1))};
  return out;
}

void PlanRenderer::Pass::AddTransitionInput(gfx::TransitionRenderRequest& request, gfx::TransitionInputSide side,
                                            gfx::TransitionInputMoment moment, double position,
                                            const std::optional<media::VideoFrame>& picture) const {
  if (!picture || !picture->nativeBuffer) return;
  gfx::TransitionInputFrame input;
  input.side = side;
  input.moment = moment;
  input.position = position;
  input.picture = {static_cast<zk::ui::Texture*>(picture->nativeBuffer), picture->retained};
  input.width = picture->width;
  input.height = picture->height;
  input.transfer = CompositeTransferOf(picture->color.transfer);
  input.primaries = CompositePrimariesOf(picture->color.primaries);
  input.last = true;
  request.inputs.push_back(std::move(input));
}

void PlanRenderer::Pass::AddLegacyFallbackLayer(const ProgramSmartTransitionPlan::LegacyFallbackSide& side,
                                                const std::optional<media::VideoFrame>& picture) {
  if (!side.enabled || !picture || !picture->nativeBuffer) return;
  gfx::CompositeLayer out = BuildTransitionLayer(*picture, plan_.outputWidth, plan_.outputHeight);
  out.opacity = side.opacity;
  out.revealMode = static_cast<uint32_t>(std::max(side.revealMode, 0));
  out.revealProgress = side.revealAmount;
  composite_.layers.push_back(std::move(out));
}

bool PlanRenderer::Pass::SmartTransitionLayer(const ProgramVideoLayerPlan& layer) {
  const ProgramSmartTransitionPlan& smart = *layer.smartTransition;
  if (!project::FindRenderTransitionPackage(smart.packageId)) return true;  // an unknown package draws nothing

  bool superseded = false;
  auto render = [&](const std::shared_ptr<ProgramFramePlan>& plan, bool auxiliary) {
    std::optional<media::VideoFrame> picture;
    if (!plan || superseded) return picture;
    // Each side renders with its own settings (the plan builder plans them
    // in linear light); the inputs say what they hold.
    return RenderInner(*plan, &superseded, auxiliary);
  };
  const std::optional<media::VideoFrame> a = render(smart.outgoingPlan, false);
  const std::optional<media::VideoFrame> b = render(smart.incomingPlan, false);
  // A second moment planned as the main plan itself is the main picture.
  const std::optional<media::VideoFrame> a2 =
      smart.outgoingInputPlan == smart.outgoingPlan ? a : render(smart.outgoingInputPlan, true);
  const std::optional<media::VideoFrame> b2 =
      smart.incomingInputPlan == smart.incomingPlan ? b : render(smart.incomingInputPlan, true);
  if (superseded) return false;

  gfx::TransitionRenderRequest request;
  request.packageId = smart.packageId;
  request.parameters = smart.parameters;
  request.time = smart.time;
  request.progress = static_cast<double>(smart.progress);
  request.seed = smart.packageSeed;
  request.width = std::max(plan_.outputWidth, 1);
  request.height = std::max(plan_.outputHeight, 1);
  request.bitDepth = 16;  // linear light bands at 8 bits
  using Side = gfx::TransitionInputSide;
  using Moment = gfx::TransitionInputMoment;
  AddTransitionInput(request, Side::Outgoing, Moment::Main, 0.0, a);
  AddTransitionInput(request, Side::Incoming, Moment::Main, 0.0, b);
  if (smart.outgoingInputPlan) {
    const TransitionInputRequest& in = smart.outgoingInput;
    AddTransitionInput(request, static_cast<Side>(in.side == 1 ? 1 : 0),
                       static_cast<Moment>(std::clamp(in.moment, 0, 2)), in.position, a2);
  }
  if (smart.incomingInputPlan) {
    const TransitionInputRequest& in = smart.incomingInput;
    AddTransitionInput(request, static_cast<Side>(in.side == 1 ? 1 : 0),
                       static_cast<Moment>(std::clamp(in.moment, 0, 2)), in.position, b2);
  }

  if (std::optional<gfx::TransitionPicture> drawn = r_.transitions_.Render(request)) {
    media::VideoFrame picture;
    picture.pts = plan_.time;
    picture.width = drawn->surface.width;
    picture.height = drawn->surface.height;
    picture.hardware = true;
    picture.format = media::VideoSurfaceFormat::kBgra8;
    picture.nativeBuffer = drawn->surface.texture;
    picture.retained = drawn->surface.owner;
    picture.color.transfer = project::color_code::kTransferLinear;
    picture.color.primaries = project::color_code::kPrimariesBt709;
    picture.color.bitDepth = static_cast<uint8_t>(std::clamp(drawn->bitDepth, 8, 255));
    composite_.layers.push_back(BuildTransitionLayer(picture, plan_.outputWidth, plan_.outputHeight));
    return true;
  }
  Fail("Smart Transition " + smart.packageId + ": " + r_.transitions_.LastError());
  if (smart.outgoingFallback.enabled || smart.incomingFallback.enabled) {
    AddLegacyFallbackLayer(smart.outgoingFallback, a);
    AddLegacyFallbackLayer(smart.incomingFallback, b);
  } else if (const std::optional<media::VideoFrame>& cut = smart.progress < 0.5f ? a : b; cut && cut->nativeBuffer) {
    composite_.layers.push_back(
        BuildTransitionLayer(*cut, plan_.outputWidth, plan_.outputHeight));  // a cut at the midpoint
  }
  return true;
}

void PlanRenderer::Pass::OutputProcessing() {
  composite_.toneMapEnabled = plan_.toneMappingEnabled;
  composite_.toneMapMethod = std::clamp(plan_.toneMappingMode - 1, 0, 2);
  composite_.toneMapExposure = plan_.toneMappingValues[0];
  composite_.toneMapHighlightSaturation = plan_.toneMappingValues[1];
  composite_.toneMapKnee = plan_.toneMappingValues[2];
  composite_.outputLut = plan_.outputLut;
  composite_.outputGradeEnabled = plan_.sdrConformEnabled;
  composite_.outputGradeExposure = plan_.sdrConformValues[0];
  composite_.outputGradeContrast = plan_.sdrConformValues[1];
  composite_.outputGradeSoftness = plan_.sdrConformValues[2];
  composite_.outputEffectBoundary = composite_.layers.size();
}

RenderedPlan PlanRenderer::Pass::Run() {
  if (Superseded()) {
    result_.superseded = true;
    return result_;
  }
  if (plan_.layers.empty() && !request_.renderEmpty) return result_;
  if (!r_.device_) {
    result_.error = "No shared GPU is configured for Program playback.";
    return result_;
  }
  DecideWalk();
  for (const ProgramVideoLayerPlan& layer : plan_.layers)
    if (layer.clip.kind == project::ClipKind::Vuzer) ++sharedSources_[layer.clip.sourceId];
  composite_.width = std::max(plan_.outputWidth, 1);
  composite_.height = std::max(plan_.outputHeight, 1);
  composite_.ditherSeed = DitherSeedFor(plan_.time);
  composite_.outputTransfer = CompositeTransferOf(plan_.outputTransfer);
  composite_.outputPrimaries = CompositePrimariesOf(plan_.outputPrimaries);
  composite_.blendSpace = plan_.blendSpace == 1 ? gfx::CompositeBlendSpace::Gamma : gfx::CompositeBlendSpace::Linear;
  composite_.bitDepth = static_cast<int32_t>(plan_.surfaceBitDepth);
  composite_.maximumQuality = plan_.maximumRenderQuality;
  const bool processing = plan_.toneMappingEnabled || plan_.outputLook || plan_.outputLut || plan_.sdrConformEnabled;

  for (size_t i = 0; i < plan_.layers.size(); ++i) {
    if (Superseded()) {
      result_.superseded = true;
      return result_;
    }
    if (processing && i == plan_.outputProcessingLayerCount) OutputProcessing();
    const ProgramVideoLayerPlan& layer = plan_.layers[i];
    if (layer.issue) {
      if (request_.usedTimelinePreview) {
        result_.error = layer.issue->detail.empty() ? "The cached playback preview is invalid." : layer.issue->detail;
        result_.frame.reset();
        return result_;
      }
      if (!Slate(layer, *layer.issue)) Fail("The media diagnostic slate could not be rendered.");
      continue;
    }
    if (layer.solid) {
      SolidLayer(layer);
      continue;
    }
    if (layer.clip.id == 0 && !layer.smartTransition && !layer.nestedPlan) continue;
    if (layer.blank) {
      BlankPlateLayer(layer);
      continue;
    }
    if (layer.adjustment) {
      AdjustmentLayer(layer);
      continue;
    }
    if (layer.backdrop || layer.particle) {
      if (!GeneratorLayer(layer)) Fail("The graphics device could not make the generator plate.");
      continue;
    }
    if (layer.graphic) {
      GraphicLayer(layer);
      if (result_.superseded) return result_;
      continue;
    }
    if (layer.title && TitleLayer(layer)) continue;
    if (layer.title) {
      // Titles need the title rasterizer.
      ProgramFrameIssue issue;
      issue.kind = ProgramFrameIssueKind::GraphicUnavailable;
      issue.sequenceId = plan_.sequenceId;
      issue.clipId = layer.clip.id;
      issue.time = plan_.time;
      issue.clipStart = layer.clip.timelineStart;
      issue.clipEnd = project::ClipTimelineEnd(layer.clip);
      issue.name = layer.clip.name;
      issue.title =
          layer.clip.name.empty() ? L"This package could not be drawn" : layer.clip.name + L" could not be drawn";
      issue.remedy = L"Check the Graphic's source assets and reduce its render size or complexity, then retry.";
      issue.detail = "Titles and graphics cannot be drawn without their rasterizers.";
      result_.issues.push_back(std::move(issue));
      continue;
    }
    if (layer.smartTransition) {
      if (!SmartTransitionLayer(layer)) {
        result_.superseded = true;
        return result_;
      }
      continue;
    }
    if (layer.nestedPlan) {
      if (!NestedLayer(layer)) {
        result_.superseded = true;
        return result_;
      }
      continue;
    }
    if (!MediaLayer(layer)) {
      if (!request_.usedTimelinePreview) result_.superseded = true;
      result_.frame.reset();
      return result_;
    }
  }
  if (processing && plan_.outputProcessingLayerCount >= plan_.layers.size()) OutputProcessing();
  if (!request_.renderEmpty && composite_.layers.empty()) return result_;
  if (plan_.outputRotationDegrees != 0) ApplyProgramOutputRotation(composite_, plan_.outputRotationDegrees);
  if (Superseded()) {
    result_.superseded = true;
    return result_;
  }
  const bool wait = request_.readBack || r_.device_->UiSubmissionRecentlyActive();
  const auto start = Clock::now();
  std::optional<gfx::CompositeSurface> surface = r_.compositor_.Composite(composite_, wait);
  if (request_.timings) request_.timings->compositeMicros += MicrosSince(start);
  if (!surface) {
    result_.error = r_.compositor_.LastError();
    return result_;
  }
  if (Superseded()) {
    result_.superseded = true;
    return result_;
  }
  result_.frame = SurfaceFrame(*surface, plan_);
  result_.playerSurface = ClassifyProgramFrame(plan_) == 0;
  return result_;
}

PlanRenderer::PlanRenderer() = default;
PlanRenderer::~PlanRenderer() = default;

void PlanRenderer::Configure(std::shared_ptr<zk::ui::GraphicsDevice> device,
                             media::IntermediateCache* intermediateCache, media::FrameCache* frameCache,
                             media::DecoderPool* decoderPool) {
  if (device != device_) {
    decoders_.clear();
    blendDecoders_.clear();
    exposureDecoders_.clear();
    auxiliaryDecoders_.clear();
    slates_.clear();
    // A plate lives on the device that drew it; another device cannot read it.
    clipPlates_.clear();
    clipPlateStats_.entries = 0;
    clipPlateStats_.bytes = 0;
    plates_.clear();
    transparentPlate_.reset();
    compositor_.Configure(device);
    transitions_.Configure(device);
    graphics_.clear();
    graphicSlotDecoders_.clear();
    if (titles_) titles_->Configure(device);
    if (graphicRasterizer_) graphicRasterizer_->Configure(device);
    device_ = std::move(device);
  }
  intermediateCache_ = intermediateCache;
  frameCache_ = frameCache;
  decoderPool_ = decoderPool;
}

void PlanRenderer::SetSlateRasterizer(SlateRasterizer rasterizer) {
  slateRasterizer_ = std::move(rasterizer);
  slates_.clear();
}

RenderedPlan PlanRenderer::Render(const ProgramFramePlan& plan, const PlanRenderRequest& request) {
  return Pass(*this, plan, request).Run();
}

DecoderState& PlanRenderer::DecoderFor(const ProgramVideoLayerPlan& layer, uint64_t frameStamp,
                                       const PlanRenderRequest& request) {
  StageTimings* timings = request.timings;
  const uint64_t key = layer.clip.id;
  auto found = decoders_.find(key);
  if (found != decoders_.end()) {
    found->second->lastUse = frameStamp;
    return *found->second;
  }
  const std::filesystem::path path = LayerSourcePath(layer.media);
  const media::DecoderSourceIdentity identity = media::DecoderSourceIdentity::FromMedia(layer.media);
  const int64_t maxForward = WalkLimit(NominalFrameDuration(layer.media), false);
  // An idle decoder of the same file (not used by this frame) is adopted.
  std::vector<media::DecoderReuseCandidate> candidates;
  std::vector<uint64_t> keys;
  for (auto& [k, state] : decoders_) {
    media::DecoderReuseCandidate c;
    c.openOnDevice = state->decoder.IsOpen();
    c.identityMatches = state->openIdentity == identity;
    c.busy = state->lastUse == frameStamp;
    c.path = &state->openPath;
    c.position = state->nextSourceTime == kNoTime ? media::kUnknownDecoderPosition : state->nextSourceTime;
    if (state->heldFrame) {
      c.lastFrameStart = state->heldFrame->pts;
      c.lastFrameEnd = state->heldFrame->pts + std::max<int64_t>(state->heldFrame->duration, 1);
    }
    c.parkStamp = state->lastUse;
    candidates.push_back(c);
    keys.push_back(k);
  }
  const int chosen = media::ChooseDecoderToReuse(candidates, path, layer.sourceTime, maxForward);
  std::unique_ptr<DecoderState> state;
  if (chosen >= 0) {
    auto it = decoders_.find(keys[static_cast<size_t>(chosen)]);
    state = std::move(it->second);
    decoders_.erase(it);
    if (timings) ++timings->decoderReuses;
  } else if (decoderPool_ && device_) {
    if (auto parked = decoderPool_->Acquire(path, layer.sourceTime, maxForward, device_, identity)) {
      state = std::make_unique<DecoderState>();
      state->converter.Configure(device_);
      state->openPath = parked->path;
      state->openIdentity = parked->identity;
      state->nextSourceTime = parked->position == media::kUnknownDecoderPosition ? kNoTime : parked->position;
      state->heldFrame = std::move(parked->lastFrame);
      state->decoder = std::move(parked->decoder);
      if (timings) ++timings->decoderReuses;
    }
  }
  if (!state) {
    state = std::make_unique<DecoderState>();
    state->converter.Configure(device_);
    if (request.playbackHint.playing && request.counters) ++request.counters->prefetchMisses;
  }
  state->key = key;
  state->lastUse = frameStamp;
  DecoderState& ref = *state;
  decoders_[key] = std::move(state);
  return ref;
}

std::vector<std::unique_ptr<DecoderState>> PlanRenderer::Sweep(uint64_t frameStamp) {
  std::vector<std::unique_ptr<DecoderState>> retired;
  for (auto it = decoders_.begin(); it != decoders_.end();) {
    if (it->second->lastUse == frameStamp) {
      ++it;
      continue;
    }
    std::unique_ptr<DecoderState> state = std::move(it->second);
    it = decoders_.erase(it);
    const bool shared = std::any_of(decoders_.begin(), decoders_.end(), [&](const auto& other) {
      return other.second->decoder.IsOpen() && other.second->openPath == state->openPath;
    });
    if (!shared && decoderPool_ && device_ && state->decoder.IsOpen()) {
      int32_t w = 0;
      int32_t h = 0;
      if (state->heldFrame) {
        w = state->heldFrame->displayWidth > 0 ? state->heldFrame->displayWidth : state->heldFrame->width;
        h = state->heldFrame->displayHeight > 0 ? state->heldFrame->displayHeight : state->heldFrame->height;
      }
      auto parked = std::make_unique<media::ParkedDecoder>();
      parked->bytes = media::EstimateDecoderBytes(w, h, state->heldFrame ? static_cast<int>(state->bitDepth) : 0);
      parked->path = state->openPath;
      parked->identity = state->openIdentity;
      parked->position = state->nextSourceTime == kNoTime ? media::kUnknownDecoderPosition : state->nextSourceTime;
      parked->lastFrame = std::move(state->heldFrame);
      parked->decoder = std::move(state->decoder);
      parked->device = device_;
      decoderPool_->Park(std::move(parked));
      continue;
    }
    if (state->decoder.IsOpen()) retired.push_back(std::move(state));
  }
  transitions_.StepResidency();
  for (auto it = auxiliaryDecoders_.begin(); it != auxiliaryDecoders_.end();) {
    if (it->second->lastUse == frameStamp) {
      ++it;
      continue;
    }
    if (it->second->decoder.IsOpen()) retired.push_back(std::move(it->second));
    it = auxiliaryDecoders_.erase(it);
  }
  for (auto* set : {&blendDecoders_, &exposureDecoders_})
    std::erase_if(*set, [frameStamp](const auto& entry) { return entry.second->lastUse != frameStamp; });
  std::erase_if(graphicSlotDecoders_, [frameStamp](const auto& entry) { return entry.second->lastUse != frameStamp; });
  // Title and graphic pictures first, then clip plates, then generated plates.
  SweepSurfaces(slates_, frameStamp);
  SweepSurfaces(graphics_, frameStamp, &graphicStats_);
  SweepSurfaces(clipPlates_, frameStamp, &clipPlateStats_);
  SweepSurfaces(plates_, frameStamp);
  return retired;
}

std::unique_ptr<DecoderState> PlanRenderer::AdoptDecoder(std::unique_ptr<DecoderState> state, uint64_t frameStamp) {
  if (!state || decoders_.count(state->key) != 0) return state;
  state->lastUse = frameStamp;
  const uint64_t key = state->key;
  decoders_[key] = std::move(state);
  return nullptr;
}

std::vector<PrefetchDecoderPosition> PlanRenderer::DecoderPositions(int64_t anchor) const {
  std::vector<PrefetchDecoderPosition> positions;
  for (const auto& [key, state] : decoders_) {
    if (!state->decoder.IsOpen()) continue;
    positions.push_back({key, state->openPath, state->nextSourceTime, state->freeAt, anchor});
  }
  return positions;
}

void PlanRenderer::ClearOptimizedBypass() {
  for (auto* set : {&decoders_, &blendDecoders_, &exposureDecoders_, &auxiliaryDecoders_})
    for (auto& [key, state] : *set) state->bypassOptimized = false;
}

}  // namespace mt::engine
