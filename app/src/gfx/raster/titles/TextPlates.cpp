#include "gfx/raster/titles/TextPlates.h"

#include <algorithm>
#include <cmath>

#include "framework/platform/FontCatalog.h"

namespace mt::gfx {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Degrees(double radians) {
  return radians * 180.0 / kPi;
}

std::vector<TitleTextRange> UnitRanges(const TitleRenderRequest& request) {
  std::vector<TitleTextRange> ranges;
  ranges.reserve(request.units.size());
  for (const TitleUnitDraw& unit : request.units) ranges.push_back({unit.begin, unit.end});
  return ranges;
}

}  // namespace

TitleRenderRequest TextRequest(const project::GraphicDefinition& definition, const project::GraphicNode& node,
                               const project::GraphicFontAsset& asset, bool shipped, std::int64_t t,
                               const project::GraphicAffine& world, const project::GraphicCanvasPlacement& placement,
                               std::int32_t width, std::int32_t height,
                               const std::vector<TextUnitProgramFrame>* programFrames) {
  const project::GraphicTextNode& text = node.text;
  const double e = std::max(std::min(placement.scaleX, placement.scaleY), 0.0001);
  const double xScale = std::hypot(world.a, world.b);
  double yScale = 0.0;
  double shear = 0.0;
  const double rotation = Degrees(std::atan2(world.b, world.a));
  if (xScale > 1e-6) {
    yScale = (world.a * world.d - world.c * world.b) / xScale;
    shear = (world.a * world.c + world.b * world.d) / (xScale * xScale);
  }
  const double shearAngle = Degrees(std::atan(shear));

  TitleRenderRequest r;
  r.width = width;
  r.height = height;
  r.text = text.text;
  r.fontFamily = asset.family;
  r.fontMediaId = shipped ? kShippedGraphicFontMediaId : 0;
  r.fontSize = static_cast<float>(std::max(e * text.size.Evaluate(t), 1.0));
  r.bold = text.bold;
  r.italic = text.italic;
  r.tracking = static_cast<float>(e * text.tracking.Evaluate(t));
  r.lineHeight = static_cast<float>(std::max(text.lineHeight.Evaluate(t), 0.1));
  const double boxWidth = text.boxWidth.Evaluate(t);
  const double boxHeight = text.boxHeight.Evaluate(t);
  r.boxWidth = boxWidth > 0.0 ? static_cast<float>(e * boxWidth) : static_cast<float>(std::max(width, 1));
  r.boxHeight = boxHeight > 0.0
                    ? static_cast<float>(e * boxHeight)
                    : static_cast<float>(std::max(2.0 * r.fontSize * r.lineHeight, static_cast<double>(height)));
  const double px = placement.offsetX + placement.scaleX * world.tx;
  const double py = placement.offsetY + placement.scaleY * world.ty;
  r.boxX = static_cast<float>(px - r.boxWidth / 2.0);
  r.boxY = static_cast<float>(py - r.boxHeight / 2.0);
  r.wordWrap = boxWidth > 0.0;
  r.align = text.align;
  r.verticalAlign = text.verticalAlign;
  r.fill = node.fill.kind != project::GraphicPaintKind::None ? node.fill.color.Evaluate(t) : zk::Color{0, 0, 0, 0};
  r.strokeEnabled = node.stroke.enabled;
  r.strokeWidth = static_cast<float>(e * node.stroke.width.Evaluate(t));
  r.strokeColor = node.stroke.paint.color.Evaluate(t);
  for (const project::GraphicFilter& filter : node.filters) {
    if (!filter.enabled) continue;
    const bool drop = filter.kind == project::GraphicFilterKind::DropShadow;
    if (!drop && filter.kind != project::GraphicFilterKind::Glow) continue;
    r.shadowEnabled = true;
    r.shadowOffsetX = drop ? static_cast<float>(e * filter.offsetX.Evaluate(t)) : 0.0f;
    r.shadowOffsetY = drop ? static_cast<float>(e * filter.offsetY.Evaluate(t)) : 0.0f;
    r.shadowBlur = static_cast<float>(e * filter.radius.Evaluate(t));
    r.shadowOpacity = static_cast<float>(std::clamp(filter.amount.Evaluate(t), 0.0, 100.0));
    r.shadowColor = filter.color.Evaluate(t);
    break;
  }
  if (text.pointText) {
    r.boxX = static_cast<float>(text.align == kTitleAlignRight    ? px - r.boxWidth
                                : text.align == kTitleAlignCenter ? px - r.boxWidth / 2.0
                                                                  : px);
    r.boxY = static_cast<float>(py);
  }
  if (programFrames != nullptr) {
    for (const TextUnitProgramFrame& f : *programFrames) {
      TitleUnitDraw unit;
      unit.begin = f.begin;
      unit.end = f.end;
      unit.offsetX = static_cast<float>(f.frame.offsetX * placement.scaleY * definition.canvasHeight);
      unit.offsetY = static_cast<float>(f.frame.offsetY * placement.scaleY * definition.canvasHeight);
      unit.scaleX = static_cast<float>(xScale * f.frame.scaleX);
      unit.scaleY = static_cast<float>(yScale * f.frame.scaleY);
      unit.rotation = static_cast<float>(rotation + f.frame.rotation);
      unit.skewX = static_cast<float>(shearAngle + f.frame.skewX);
      unit.skewY = static_cast<float>(f.frame.skewY);
      unit.opacity = static_cast<float>(f.frame.opacity);
      unit.tintWeight = static_cast<float>(f.frame.colorWeight);
      unit.tint = f.frame.color;
      r.units.push_back(unit);
    }
    if (!r.units.empty()) return r;
  }
  TitleUnitDraw whole;
  whole.begin = 0;
  whole.end = static_cast<std::uint32_t>(r.text.size());
  whole.scaleX = static_cast<float>(xScale);
  whole.scaleY = static_cast<float>(yScale);
  whole.rotation = static_cast<float>(rotation);
  whole.skewX = static_cast<float>(shearAngle);
  r.units.push_back(whole);
  return r;
}

TitleRenderRequest TextRequestInOutput(const project::GraphicDefinition& definition, const project::GraphicNode& node,
                                       const project::GraphicFontAsset& asset, bool shipped, std::int64_t t,
                                       const project::GraphicAffine& toOutput, double canvasScaleX, double canvasScaleY,
                                       std::int32_t width, std::int32_t height,
                                       const std::vector<TextUnitProgramFrame>* programFrames) {
  const double sx = std::fabs(canvasScaleX) > 1e-12 ? canvasScaleX : 1.0;
  const double sy = std::fabs(canvasScaleY) > 1e-12 ? canvasScaleY : 1.0;
  const project::GraphicAffine world{toOutput.a / sx, toOutput.b / sy,  toOutput.c / sx,
                                     toOutput.d / sy, toOutput.tx / sx, toOutput.ty / sy};
  return TextRequest(definition, node, asset, shipped, t, world, project::GraphicCanvasPlacement{sx, sy, 0.0, 0.0},
                     width, height, programFrames);
}

bool PlacePointTextBaseline(TitleRasterizer& rasterizer, TitleRenderRequest& request, std::string& error) {
  const std::optional<TitleLayoutMetrics> metrics = rasterizer.Measure(request, {});
  if (!metrics || metrics->lines.empty()) {
    error = "The Graphic point text baseline could not be measured.";
    return false;
  }
  request.boxY = 2.0f * request.boxY - metrics->lines.front().baseline;
  return true;
}

std::optional<TextPixelRect> TextPixelBounds(TitleRasterizer& rasterizer, const TitleRenderRequest& request,
                                             std::int32_t width, std::int32_t height) {
  if (!GraphicTextBoundsEnabled()) return std::nullopt;
  const TextPixelRect nothing{0, 0, 1, 1};
  if (request.units.empty()) return nothing;
  const std::optional<TitleLayoutMetrics> metrics = rasterizer.Measure(request, UnitRanges(request));
  if (!metrics) return std::nullopt;
  bool any = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  double g = 1.0;
  for (std::size_t i = 0; i < metrics->ranges.size(); ++i) {
    const TitleRangeMetrics& range = metrics->ranges[i];
    if (!range.found || range.rect.Empty()) continue;
    const TitleUnitDraw& unit = request.units[std::min(i, request.units.size() - 1)];
    const double cx = 0.5 * (range.rect.left + range.rect.right);
    const double cy = 0.5 * (range.rect.top + range.rect.bottom);
    const double tanX = std::tan(unit.skewX * kPi / 180.0);
    const double tanY = std::tan(unit.skewY * kPi / 180.0);
    const double cs = std::cos(unit.rotation * kPi / 180.0);
    const double sn = std::sin(unit.rotation * kPi / 180.0);
    const double corners[4][2] = {{range.rect.left, range.rect.top},
                                  {range.rect.right, range.rect.top},
                                  {range.rect.left, range.rect.bottom},
                                  {range.rect.right, range.rect.bottom}};
    for (const auto& p : corners) {
      const double dx = (p[0] - cx) * unit.scaleX;
      const double dy = (p[1] - cy) * unit.scaleY;
      const double sx = dx + tanX * dy;
      const double sy = dy + tanY * dx;
      const double x = sx * cs - sy * sn + cx + unit.offsetX;
      const double y = sx * sn + sy * cs + cy + unit.offsetY;
      if (!any) {
        minX = maxX = x;
        minY = maxY = y;
        any = true;
      }
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
    g = std::max({g, std::fabs(static_cast<double>(unit.scaleX)), std::fabs(static_cast<double>(unit.scaleY))});
  }
  if (!any) return nothing;
  double m = static_cast<double>(request.fontSize) * std::max(request.lineHeight, 1.0f) * g + 2.0;
  if (request.strokeEnabled) m += request.strokeWidth * g;
  double mx = 0.0, my = 0.0;
  if (request.shadowEnabled) {
    mx = std::fabs(request.shadowOffsetX) * g + 3.0 * request.shadowBlur * g;
    my = std::fabs(request.shadowOffsetY) * g + 3.0 * request.shadowBlur * g;
  }
  // Clamped in double before conversion, so a far-away unit cannot overflow the ints.
  const auto clampTo = [](double v, std::int32_t hi) {
    return static_cast<std::int32_t>(std::clamp(v, 0.0, static_cast<double>(hi)));
  };
  const std::int32_t x0 = clampTo(std::floor(minX - m - mx), width);
  const std::int32_t y0 = clampTo(std::floor(minY - m - my), height);
  const std::int32_t x1 = clampTo(std::ceil(maxX + m + mx), width);
  const std::int32_t y1 = clampTo(std::ceil(maxY + m + my), height);
  if (x0 < x1 && y0 < y1) return TextPixelRect{x0, y0, x1 - x0, y1 - y0};
  return nothing;
}

bool UnitMotionActive(const TitleUnitDraw& unit) {
  return std::fabs(unit.offsetX) > 0.05f || std::fabs(unit.offsetY) > 0.05f || std::fabs(unit.scaleX - 1.0f) > 0.002f ||
         std::fabs(unit.scaleY - 1.0f) > 0.002f || std::fabs(unit.rotation) > 0.05f || std::fabs(unit.skewX) > 0.05f ||
         std::fabs(unit.skewY) > 0.05f || unit.opacity < 0.995f;
}

TextSpriteKey MakeTextSpriteKey(const TitleRenderRequest& r, std::uint64_t mappedFontGeneration) {
  TextSpriteKey k;
  k.text = r.text;
  k.fontFamily = r.fontFamily;
  k.language = r.language;
  k.fontMediaId = r.fontMediaId;
  k.mappedFontGeneration = mappedFontGeneration;
  k.width = r.width;
  k.height = r.height;
  k.fontSize = r.fontSize;
  k.bold = r.bold;
  k.italic = r.italic;
  k.tracking = r.tracking;
  k.lineHeight = r.lineHeight;
  k.wordWrap = r.wordWrap;
  k.boxX = r.boxX;
  k.boxY = r.boxY;
  k.boxWidth = r.boxWidth;
  k.boxHeight = r.boxHeight;
  k.align = r.align;
  k.verticalAlign = r.verticalAlign;
  k.paddingLeft = r.paddingLeft;
  k.paddingTop = r.paddingTop;
  k.paddingRight = r.paddingRight;
  k.paddingBottom = r.paddingBottom;
  k.fill = r.fill;
  k.strokeEnabled = r.strokeEnabled;
  k.strokeWidth = r.strokeWidth;
  k.strokeColor = r.strokeColor;
  k.shadowEnabled = r.shadowEnabled;
  k.shadowOffsetX = r.shadowOffsetX;
  k.shadowOffsetY = r.shadowOffsetY;
  k.shadowBlur = r.shadowBlur;
  k.shadowOpacity = r.shadowOpacity;
  k.shadowColor = r.shadowColor;
  k.backgroundEnabled = r.backgroundEnabled;
  k.backgroundColor = r.backgroundColor;
  k.backgroundRadius = r.backgroundRadius;
  if (r.units.size() == 1) {
    const TitleUnitDraw& u = r.units.front();
    k.unitBegin = u.begin;
    k.unitEnd = u.end;
    k.skewX = u.skewX;
    k.skewY = u.skewY;
    k.tintWeight = u.tintWeight;
    k.tint = u.tint;
  } else if (r.units.size() > 1) {
    k.unitBegin = 0;
    k.unitEnd = static_cast<std::uint32_t>(r.text.size());
    for (const TitleUnitDraw& u : r.units) {
      k.skewX += u.skewX;
      k.skewY += u.skewY;
      k.begins.push_back(u.begin);
      k.ends.push_back(u.end);
      k.tintWeights.push_back(u.tintWeight);
      k.tints.push_back(u.tint);
    }
  }
  return k;
}

const CachedText* TextPlateCache::Find(const TextSpriteKey& key) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!(entries_[i].key == key)) continue;
    std::swap(entries_[i], entries_.back());
    return &entries_.back();
  }
  return nullptr;
}

void TextPlateCache::Keep(const CachedText& entry) {
  if (entry.texture == nullptr || entry.bytes > kTextPlateCacheBytes) return;
  while (!entries_.empty() &&
         (entries_.size() >= kTextPlateCacheEntries || bytes_ + entry.bytes > kTextPlateCacheBytes)) {
    bytes_ = std::max<std::int64_t>(bytes_ - entries_.front().bytes, 0);
    entries_.erase(entries_.begin());
  }
  entries_.push_back(entry);
  bytes_ += entry.bytes;
}

void TextPlateCache::Clear() {
  entries_.clear();
  bytes_ = 0;
}

bool RasterizeTextPlate(TitleRasterizer& rasterizer, TextPlateCache& cache, TitleRenderRequest request,
                        std::int32_t quality, CachedText& out) {
  const TextSpriteKey key = MakeTextSpriteKey(request, zk::platform::MappedFontCollectionGeneration());
  if (quality == 0) {
    if (const CachedText* hit = cache.Find(key)) {
      out = *hit;
      return true;
    }
  }
  float anchor[2] = {request.width / 2.0f, request.height / 2.0f};
  if (!request.units.empty()) {
    if (const std::optional<TitleLayoutMetrics> metrics = rasterizer.Measure(request, UnitRanges(request))) {
      bool any = false;
      TitleRect u;
      for (const TitleRangeMetrics& range : metrics->ranges) {
        if (!range.found || range.rect.Empty()) continue;
        if (!any) {
          u = range.rect;
          any = true;
        }
        u.left = std::min(u.left, range.rect.left);
        u.top = std::min(u.top, range.rect.top);
        u.right = std::max(u.right, range.rect.right);
        u.bottom = std::max(u.bottom, range.rect.bottom);
      }
      if (any) {
        anchor[0] = 0.5f * (u.left + u.right);
        anchor[1] = 0.5f * (u.top + u.bottom);
      }
    }
  }
  float origin[2] = {0, 0};
  if (const std::optional<TextPixelRect> bounds = TextPixelBounds(rasterizer, request, request.width, request.height)) {
    request.width = bounds->width;
    request.height = bounds->height;
    request.boxX -= static_cast<float>(bounds->x);
    request.boxY -= static_cast<float>(bounds->y);
    origin[0] = static_cast<float>(bounds->x);
    origin[1] = static_cast<float>(bounds->y);
    anchor[0] -= origin[0];
    anchor[1] -= origin[1];
  }
  const std::optional<TitleSurface> surface = rasterizer.Rasterize(request);
  if (!surface) return false;
  out.key = key;
  out.texture = surface->texture;
  out.owner = surface->owner;
  out.width = surface->width;
  out.height = surface->height;
  out.origin[0] = origin[0];
  out.origin[1] = origin[1];
  out.anchor[0] = anchor[0];
  out.anchor[1] = anchor[1];
  out.bytes = static_cast<std::int64_t>(surface->width) * surface->height * 4;
  if (quality == 0) cache.Keep(out);
  return true;
}

bool DrawTextPlates(TitleRasterizer& rasterizer, TextPlateCache& cache, TitleRenderRequest request,
                    std::int32_t quality, float nodeOpacity, std::vector<TextPlateLayer>& layers, std::string& error) {
  layers.clear();
  error.clear();
  const bool anyMoving = std::any_of(request.units.begin(), request.units.end(), UnitMotionActive);
  if (request.units.size() > 1 && anyMoving && GraphicUnitPlatesEnabled()) {
    const float cornerX = request.boxX;
    const float cornerY = request.boxY;
    request.boxX = 0.0f;
    request.boxY = 0.0f;
    const std::vector<TitleUnitDraw> units = request.units;
    std::vector<TextPlateLayer> out;
    for (const TitleUnitDraw& unit : units) {
      TitleRenderRequest plate = request;
      TitleUnitDraw still = unit;
      still.offsetX = still.offsetY = 0.0f;
      still.scaleX = still.scaleY = 1.0f;
      still.rotation = 0.0f;
      still.opacity = 1.0f;
      plate.units.assign(1, still);
      CachedText entry;
      if (!RasterizeTextPlate(rasterizer, cache, std::move(plate), quality, entry)) {
        error = rasterizer.LastError();
        return false;
      }
      TextPlateLayer layer;
      layer.texture = entry.texture;
      layer.owner = entry.owner;
      layer.width = entry.width;
      layer.height = entry.height;
      layer.anchor[0] = entry.anchor[0];
      layer.anchor[1] = entry.anchor[1];
      layer.position[0] = cornerX + entry.origin[0] + entry.anchor[0] + unit.offsetX;
      layer.position[1] = cornerY + entry.origin[1] + entry.anchor[1] + unit.offsetY;
      layer.scale[0] = unit.scaleX;
      layer.scale[1] = unit.scaleY;
      layer.rotation = unit.rotation;
      layer.opacity = nodeOpacity * unit.opacity;
      layer.unitMode = 1;
      out.push_back(std::move(layer));
    }
    layers = std::move(out);
    return true;
  }
  TextPlateLayer layer;
  layer.width = request.width;
  layer.height = request.height;
  if (const std::optional<TextPixelRect> bounds = TextPixelBounds(rasterizer, request, request.width, request.height)) {
    request.width = bounds->width;
    request.height = bounds->height;
    request.boxX -= static_cast<float>(bounds->x);
    request.boxY -= static_cast<float>(bounds->y);
    layer.width = bounds->width;
    layer.height = bounds->height;
    layer.position[0] = static_cast<float>(bounds->x);
    layer.position[1] = static_cast<float>(bounds->y);
  }
  const std::optional<TitleSurface> surface = rasterizer.Rasterize(request);
  if (!surface) {
    error = rasterizer.LastError();
    return false;
  }
  layer.texture = surface->texture;
  layer.owner = surface->owner;
  layer.opacity = nodeOpacity;
  layers.push_back(std::move(layer));
  return true;
}

}  // namespace mt::gfx
