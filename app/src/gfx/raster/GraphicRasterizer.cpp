#include "gfx/raster/GraphicRasterizer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <unordered_map>

#include "gfx/compositor/VideoCompositor.h"
#include "gfx/raster/GraphicGroupSurfaces.h"
#include "gfx/raster/GraphicNodeBoxes.h"
#include "gfx/raster/GraphicShapeGpu.h"
#include "gfx/raster/ShapeCache.h"
#include "gfx/raster/ShapeCoverage.h"
#include "project/graphics/GraphicResolution.h"

namespace mt::gfx {
namespace {

using mt::project::GraphicNode;
using mt::project::GraphicNodeKind;

std::atomic<bool> gTextBounds{true};
std::atomic<bool> gUnitPlates{true};

int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Adds the time since construction to a counter when it goes out of scope.
class Timed {
 public:
  explicit Timed(int64_t& counter) : counter_(counter), start_(NowMicros()) {}
  ~Timed() { counter_ += NowMicros() - start_; }
  Timed(const Timed&) = delete;
  Timed& operator=(const Timed&) = delete;

 private:
  int64_t& counter_;
  int64_t start_;
};

struct CpuShape {
  std::shared_ptr<zk::ui::GraphicsTexture> texture;
};

struct GroupSurface {
  CompositeRequest request;
  int parent = -1;
  size_t placeholder = 0;
  int64_t bytes = 0;  // finished group results its layers reference
};

struct GroupState {
  double opacity = 1.0;  // passed to the children
  bool visible = true;
};

enum class Outcome { Done, Failed, OverBudget };

CompositeLayer StartLayer(int32_t width, int32_t height, double opacity, int32_t blend) {
  CompositeLayer layer;
  layer.sourceWidth = width;
  layer.sourceHeight = height;
  layer.sourcePremultiplied = true;  // every plate the rasterizer makes is premultiplied
  layer.opacity = static_cast<float>(opacity);
  layer.blendMode = static_cast<uint32_t>(std::max(blend, 0));
  return layer;
}

void DropTexturelessLayers(std::vector<CompositeLayer>& layers) {
  layers.erase(
      std::remove_if(layers.begin(), layers.end(), [](const CompositeLayer& l) { return l.source.texture == nullptr; }),
      layers.end());
}

}  // namespace

void SetGraphicTextBoundsEnabledForTesting(bool enabled) {
  gTextBounds.store(enabled);
}
void SetGraphicUnitPlatesEnabledForTesting(bool enabled) {
  gUnitPlates.store(enabled);
}
bool GraphicTextBoundsEnabled() {
  return gTextBounds.load();
}
bool GraphicUnitPlatesEnabled() {
  return gUnitPlates.load();
}

struct GraphicRasterizer::Impl {
  std::shared_ptr<zk::ui::GraphicsDevice> device;
  VideoCompositor compositor;
  std::unique_ptr<GraphicTextPlates> text;
  std::string lastError;
  ShapeCache<CpuShape> cpuCache;
  ShapeCache<GpuShapePlate> gpuCache;
  std::shared_ptr<zk::ui::GraphicsTexture> transparent;
  int32_t transparentWidth = 0;
  int32_t transparentHeight = 0;
  GraphicShapeGpu shapeGpu;
  GraphicShapeRasterStats stats;
  bool budgetRetry = false;
  uint64_t composites = 0;

  Outcome Fail(std::string text) {
    lastError = std::move(text);
    return Outcome::Failed;
  }

  std::optional<CompositeSurface> Composite(const CompositeRequest& request) {
    ++composites;
    auto result = compositor.Composite(request, true);
    if (!result) lastError = compositor.LastError();
    return result;
  }

  Outcome DrawShape(const GraphicNode& node, int64_t t, const Affine& transform, const GraphicRenderRequest& request,
                    bool inSurface, CompositeLayer& layer, bool& drawn);
  Outcome Render(const GraphicRenderRequest& request, const std::vector<GraphicNode>& nodes, int64_t t,
                 std::optional<GraphicSurface>& out);
  std::optional<GraphicSurface> RenderWithRetry(const GraphicRenderRequest& request,
                                                const std::vector<GraphicNode>& nodes, int64_t t);
};

Outcome GraphicRasterizer::Impl::DrawShape(const GraphicNode& node, int64_t t, const Affine& transform,
                                           const GraphicRenderRequest& request, bool inSurface, CompositeLayer& layer,
                                           bool& drawn) {
  drawn = false;
  ShapeBox box;
  {
    Timed timer(stats.shape_bounds_us);
    box = ShapePixelBounds(node, t, transform, request.width, request.height);
  }
  if (box.width < 1 || box.height < 1) return Outcome::Done;
  if (inSurface && 16 * static_cast<int64_t>(box.width) * box.height > kGraphicSurfaceBudget) {
    return Outcome::OverBudget;
  }
  ShapeRaster raster;
  {
    Timed timer(stats.shape_resolve_us);
    raster = ResolveShape(node, t, transform, box);
  }
  NormalizeShapeRaster(raster);
  if (raster.dashOverflow) return Fail("The Graphic dashed stroke exceeds the contour work limit.");

  CompositeTextureRef source;
  if (request.gpuShapes) {
    const GpuShapePlate* hit = nullptr;
    {
      Timed timer(stats.shape_lookup_us);
      hit = gpuCache.Find(raster);
    }
    if (hit != nullptr) {
      ++stats.gpu_shape_hits;
      source = {hit->texture, hit->owner};
    } else {
      std::optional<GpuShapePlate> plate;
      {
        Timed timer(stats.shape_record_us);
        plate = shapeGpu.Rasterize(ToGpuDraw(raster));
      }
      if (plate) {
        source = {plate->texture, plate->owner};
        gpuCache.Keep(raster, *plate, plate->texture != nullptr);
        ++stats.gpu_shapes;
      }
    }
  }
  if (source.texture == nullptr) {
    Timed timer(stats.shape_cpufill_us);
    const CpuShape* cached = cpuCache.Find(raster);
    if (cached != nullptr) {
      source = {cached->texture->NativeTexture(), cached->texture};
    } else {
      const std::vector<uint8_t> pixels = RasterizeShape(raster);
      auto texture = device->CreateBgra8Texture(pixels.data(), box.width, box.height);
      if (!texture) return Fail("The graphics device could not upload a Graphic shape.");
      source = {texture->NativeTexture(), texture};
      cpuCache.Keep(raster, CpuShape{texture}, true);
      ++stats.cpu_shapes;
    }
  }
  layer.source = source;
  layer.sourceWidth = box.width;
  layer.sourceHeight = box.height;
  layer.position = {static_cast<float>(box.x), static_cast<float>(box.y)};
  for (const auto& filter : node.filters) {
    if (filter.enabled) layer.effects.push_back(FilterEffect(filter, t));
  }
  drawn = true;
  return Outcome::Done;
}

Outcome GraphicRasterizer::Impl::Render(const GraphicRenderRequest& request, const std::vector<GraphicNode>& nodes,
                                        int64_t t, std::optional<GraphicSurface>& out) {
  const auto& definition = *request.definition;
  const int32_t width = request.width;
  const int32_t height = request.height;
  const GraphicSlots slots = GraphicSlots::Build(definition, request.mediaFrames);
  const auto holding = HoldingPass(nodes, slots);
  const auto placement = mt::project::PlaceGraphicCanvas(definition, width, height);
  std::string message;
  const auto world = WorldTransforms(nodes, t, message);
  if (!message.empty()) return Fail(message);

  std::vector<GroupSurface> surfaces(1);
  surfaces[0].request.width = width;
  surfaces[0].request.height = height;
  surfaces[0].request.transparentBackground = request.compositeOption;
  const bool canvas = CanvasSurfaceNeeded(definition, placement, width, height);
  const int64_t canvasPixels = canvas ? CanvasPixels(definition, placement) : 0;
  if (canvas) {
    surfaces[0].request.layers.push_back(StartLayer(width, height, 1.0, 0));
    GroupSurface canvasSurface;
    canvasSurface.request = surfaces[0].request;
    canvasSurface.request.layers.clear();
    canvasSurface.parent = 0;
    canvasSurface.placeholder = 0;
    surfaces.push_back(std::move(canvasSurface));
  }
  const int root = canvas ? 1 : 0;
  std::unordered_map<std::string, GroupState> groups;
  std::unordered_map<std::string, int> groupSurface;
  const double sx = placement.scaleX, sy = placement.scaleY, ox = placement.offsetX, oy = placement.offsetY;

  for (const GraphicNode& node : nodes) {
    double inherited = 1.0;
    bool parentVisible = true;
    int target = root;
    if (!node.parentId.empty()) {
      const auto group = groups.find(node.parentId);
      const auto into = groupSurface.find(node.parentId);
      if (group == groups.end() || into == groupSurface.end() || into->second < 0 ||
          into->second >= static_cast<int>(surfaces.size())) {
        return Fail("A Graphic node lost its parent group.");
      }
      inherited = group->second.opacity;
      parentVisible = group->second.visible;
      target = into->second;
    }
    const auto found = world.find(node.id);
    if (found == world.end()) return Fail("A Graphic node lost its transform.");
    const Affine& w = found->second;
    double own = node.opacity.Evaluate(t) / 100.0;
    own = std::isnan(own) ? 0.0 : std::clamp(own, 0.0, 1.0);
    const double opacity = inherited * own;
    const bool visible = parentVisible && node.visible && slots.Shows(node);

    if (node.kind == GraphicNodeKind::Group) {
      if (!node.filters.empty()) return Fail("Graphic group filters are not supported yet.");
      const auto held = holding.find(node.id);
      double childOpacity = opacity;
      int childSurface = target;
      if (GroupWantsIsolation(opacity, visible, node.blend, held == holding.end() ? nullptr : &held->second)) {
        const bool grant = !budgetRetry || BudgetGrantsIsolation(surfaces.size(), canvas, canvasPixels, width, height);
        if (grant) {
          ++stats.isolated_groups;
          auto& parentLayers = surfaces[static_cast<size_t>(target)].request.layers;
          parentLayers.push_back(StartLayer(width, height, opacity, node.blend));
          GroupSurface surface;
          surface.request.width = width;
          surface.request.height = height;
          surface.request.transparentBackground = request.compositeOption;
          surface.parent = target;
          surface.placeholder = parentLayers.size() - 1;
          surfaces.push_back(std::move(surface));
          childSurface = static_cast<int>(surfaces.size()) - 1;
          childOpacity = 1.0;
        } else {
          ++stats.flattened_groups;
        }
      }
      groups[node.id] = {childOpacity, visible};
      groupSurface[node.id] = childSurface;
      continue;
    }
    if (!(opacity > 0.0) || !visible) continue;

    CompositeLayer layer = StartLayer(width, height, opacity, node.blend);
    for (const auto& filter : node.filters) {
      if (filter.enabled && (filter.kind == mt::project::GraphicFilterKind::InnerShadow ||
                             filter.kind == mt::project::GraphicFilterKind::Bevel)) {
        return Fail("Inner shadow and bevel Graphic filters are not supported yet.");
      }
    }
    const Affine transform{w.a * sx, w.b * sy, w.c * sx, w.d * sy, ox + sx * w.tx, oy + sy * w.ty};
    auto& layers = surfaces[static_cast<size_t>(target)].request.layers;

    if (node.kind == GraphicNodeKind::Video) {
      const auto frame = slots.held.find(node.video.parameterId);
      SlotPlacement slot;
      std::string refusal;
      if (frame != slots.held.end() && PlaceSlot(node, t, transform, slot, refusal)) {
        if (frame->second.width < 1 || frame->second.height < 1) continue;
        PlaceSlotPicture(node, t, slot, frame->second, layer);
        layers.push_back(std::move(layer));
        continue;
      }
    }
    if (node.kind == GraphicNodeKind::Text) {
      if (!text) return Fail("Graphic text cannot be drawn, because this build has no title renderer.");
      GraphicTextPlateRequest textRequest;
      textRequest.definition = &definition;
      textRequest.node = &node;
      textRequest.time = t;
      textRequest.transform = transform;
      textRequest.canvasScaleX = sx;
      textRequest.canvasScaleY = sy;
      textRequest.width = width;
      textRequest.height = height;
      textRequest.quality = request.quality;
      textRequest.textBounds = gTextBounds.load();
      textRequest.unitPlates = gUnitPlates.load();
      textRequest.layer = layer;
      std::string error;
      if (!text->AppendTextLayers(textRequest, layers, error)) return Fail(error);
      continue;
    }
    const bool shape = node.kind == GraphicNodeKind::Rectangle || node.kind == GraphicNodeKind::Ellipse ||
                       node.kind == GraphicNodeKind::Path || node.kind == GraphicNodeKind::Video;
    if (!shape) continue;
    bool drawn = false;
    const Outcome outcome = DrawShape(node, t, transform, request, target != 0, layer, drawn);
    if (outcome != Outcome::Done) return outcome;
    if (drawn) layers.push_back(std::move(layer));
  }

  if (request.gpuShapes) {
    bool flushed = false;
    {
      Timed timer(stats.shape_flush_us);
      flushed = shapeGpu.Flush();
    }
    if (!flushed) return Fail("The GPU could not submit this Graphic's shapes.");
  }

  int64_t bytesAlive = 0;
  for (size_t s = surfaces.size(); s-- > 1;) {
    GroupSurface& surface = surfaces[s];
    auto& layers = surface.request.layers;
    DropTexturelessLayers(layers);
    if (layers.empty()) continue;
    PixelRect reach = LayerReach(layers, width, height);
    if (canvas && s == 1) {
      const auto edge = [](double v) { return static_cast<int32_t>(std::clamp(std::round(v), -2.0e9, 2.0e9)); };
      reach.x0 = std::max(reach.x0, edge(ox));
      reach.y0 = std::max(reach.y0, edge(oy));
      reach.x1 = std::min(reach.x1, edge(ox + definition.canvasWidth * sx));
      reach.y1 = std::min(reach.y1, edge(oy + definition.canvasHeight * sy));
    }
    const int32_t w = reach.x1 - reach.x0;
    const int32_t h = reach.y1 - reach.y0;
    if (w < 1 || h <= 0) {
      bytesAlive -= surface.bytes;
      layers.clear();
      continue;
    }
    if (bytesAlive + 16 * static_cast<int64_t>(w) * h > kGraphicSurfaceBudget) return Outcome::OverBudget;
    surface.request.width = w;
    surface.request.height = h;
    for (CompositeLayer& l : layers) {
      l.position[0] -= static_cast<float>(reach.x0);
      l.position[1] -= static_cast<float>(reach.y0);
    }
    std::optional<CompositeSurface> result;
    {
      Timed timer(stats.group_comp_us);
      result = Composite(surface.request);
    }
    if (!result) return Outcome::Failed;
    GroupSurface& parent = surfaces[static_cast<size_t>(surface.parent)];
    CompositeLayer& placeholder = parent.request.layers[surface.placeholder];
    placeholder.source = {result->texture, result->owner};
    placeholder.sourceWidth = w;
    placeholder.sourceHeight = h;
    placeholder.position = {static_cast<float>(reach.x0), static_cast<float>(reach.y0)};
    const int64_t resultBytes = 4 * static_cast<int64_t>(w) * h;
    parent.bytes += resultBytes;
    bytesAlive += resultBytes - surface.bytes;
    layers.clear();
  }

  auto& finalLayers = surfaces[0].request.layers;
  DropTexturelessLayers(finalLayers);
  GraphicSurface surface;
  surface.width = width;
  surface.height = height;
  if (finalLayers.empty()) {
    if (!transparent || transparentWidth != width || transparentHeight != height) {
      const std::vector<uint8_t> zeros(static_cast<size_t>(width) * height * 4, 0);
      transparent = device->CreateBgra8Texture(zeros.data(), width, height);
      if (!transparent) {
        transparentWidth = transparentHeight = 0;
        return Fail("The graphics device could not create a transparent Graphic.");
      }
      transparentWidth = width;
      transparentHeight = height;
    }
    surface.texture = transparent->NativeTexture();
    surface.owner = transparent;
  } else {
    std::optional<CompositeSurface> result;
    {
      Timed timer(stats.final_comp_us);
      result = Composite(surfaces[0].request);
    }
    if (!result) return Outcome::Failed;
    surface.texture = result->texture;
    surface.owner = result->owner;
  }
  out = std::move(surface);
  return Outcome::Done;
}

std::optional<GraphicSurface> GraphicRasterizer::Impl::RenderWithRetry(const GraphicRenderRequest& request,
                                                                       const std::vector<GraphicNode>& nodes,
                                                                       int64_t t) {
  const int64_t isolated = stats.isolated_groups;
  const int64_t flattened = stats.flattened_groups;
  std::optional<GraphicSurface> out;
  Outcome outcome = Render(request, nodes, t, out);
  // Plates recorded by a failed attempt may already sit in the kernel cache: commit them.
  if (outcome != Outcome::Done && request.gpuShapes) shapeGpu.Flush();
  if (outcome == Outcome::OverBudget) {
    stats.isolated_groups = isolated;
    stats.flattened_groups = flattened;
    budgetRetry = true;
    out.reset();
    outcome = Render(request, nodes, t, out);
    budgetRetry = false;
    if (outcome != Outcome::Done && request.gpuShapes) shapeGpu.Flush();
    if (outcome == Outcome::OverBudget) {
      lastError = "Graphic isolated groups exceed the intermediate surface budget.";
      return std::nullopt;
    }
  }
  if (outcome != Outcome::Done) return std::nullopt;
  return out;
}

GraphicRasterizer::GraphicRasterizer() : impl_(std::make_unique<Impl>()) {}
GraphicRasterizer::~GraphicRasterizer() = default;

void GraphicRasterizer::Configure(std::shared_ptr<zk::ui::GraphicsDevice> device) {
  Impl& d = *impl_;
  if (device == d.device) return;
  d.cpuCache.Clear();
  d.gpuCache.Clear();
  d.transparent.reset();
  d.transparentWidth = d.transparentHeight = 0;
  d.device = device;
  d.compositor.Configure(device);
  if (d.text) d.text->Configure(device);
  d.shapeGpu.Configure(device);
}

void GraphicRasterizer::SetTextPlates(std::unique_ptr<GraphicTextPlates> textPlates) {
  impl_->text = std::move(textPlates);
  if (impl_->text && impl_->device) impl_->text->Configure(impl_->device);
}

std::optional<GraphicSurface> GraphicRasterizer::Rasterize(const GraphicRenderRequest& request) {
  Impl& d = *impl_;
  d.lastError.clear();
  if (!d.device || request.width <= 0 || request.height <= 0 || request.definition == nullptr ||
      request.instance == nullptr) {
    d.lastError = "The Graphic render request is incomplete.";
    return std::nullopt;
  }
  const int64_t t = mt::project::GraphicSampleTime(*request.definition, request.time);
  if (t != request.time) {
    GraphicRenderRequest sampled = request;
    sampled.time = t;
    return Rasterize(sampled);
  }
  std::vector<GraphicNode> nodes;
  std::string message;
  if (!mt::project::ResolveGraphicNodes(*request.definition, *request.instance, t, &nodes, &message)) {
    d.lastError = message;
    return std::nullopt;
  }
  return d.RenderWithRetry(request, nodes, t);
}

std::optional<GraphicSurface> GraphicRasterizer::RasterizeNodes(const GraphicRenderRequest& request,
                                                                const std::vector<GraphicNode>& nodes) {
  Impl& d = *impl_;
  d.lastError.clear();
  if (!d.device || request.width <= 0 || request.height <= 0 || request.definition == nullptr ||
      request.instance == nullptr) {
    d.lastError = "The Graphic render request is incomplete.";
    return std::nullopt;
  }
  return d.RenderWithRetry(request, nodes, request.time);
}

const std::string& GraphicRasterizer::LastError() const {
  return impl_->lastError;
}
GraphicShapeRasterStats GraphicRasterizer::GetShapeRasterStats() const {
  return impl_->stats;
}

void GraphicRasterizer::ResetShapeRasterStats() {
  impl_->stats = {};
  impl_->shapeGpu.ResetStats();
}

size_t GraphicRasterizer::CachedShapeCount() const {
  return impl_->cpuCache.Size();
}
size_t GraphicRasterizer::CachedGpuShapeCount() const {
  return impl_->gpuCache.Size();
}
uint64_t GraphicRasterizer::CompositeCalls() const {
  return impl_->composites;
}

}  // namespace mt::gfx
