#include "gfx/raster/titles/TitleRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwctype>

#include "framework/ui/render/device/GpuWrites.h"
#include "framework/ui/render/raster/Canvas.h"
#include "gfx/raster/titles/TitleScene.h"
#include "gfx/raster/titles/TitleSceneBuild.h"
#include "gfx/raster/titles/TitleSceneGpu.h"
#include "gfx/raster/titles/TitleSceneInks.h"

namespace mt::gfx {

namespace {

using titlescene::Affine;

constexpr double kDegrees = 0.017453292;

bool IsWhite(wchar_t c) {
  return std::iswspace(static_cast<wint_t>(c)) != 0;
}

zk::Color Mix(const zk::Color& fill, const zk::Color& tint, float weight) {
  const float w = std::clamp(weight, 0.0f, 1.0f);
  return {fill.r + (tint.r - fill.r) * w, fill.g + (tint.g - fill.g) * w, fill.b + (tint.b - fill.b) * w,
          std::clamp(fill.a + (tint.a - fill.a) * w, 0.0f, 1.0f)};
}

// The unit's transform about centre c: scale, shear, rotate, then move by its offset.
Affine UnitTransform(const TitleUnitDraw& unit, float cx, float cy) {
  const auto tanX = static_cast<float>(std::tan(unit.skewX * kDegrees));
  const auto tanY = static_cast<float>(std::tan(unit.skewY * kDegrees));
  const double theta = unit.rotation * kDegrees;
  const auto cs = static_cast<float>(std::cos(theta));
  const auto sn = static_cast<float>(std::sin(theta));
  return Affine::Translate(-cx, -cy)
      .Then(Affine::Scale(unit.scaleX, unit.scaleY))
      .Then(Affine{1.0f, tanY, tanX, 1.0f, 0.0f, 0.0f})
      .Then(Affine{cs, sn, -sn, cs, 0.0f, 0.0f})
      .Then(Affine::Translate(cx + unit.offsetX, cy + unit.offsetY));
}

// A unit's drawable range: [begin, trimmed end), or false when nothing is left.
bool UnitRange(const TitleRenderRequest& request, const TitleUnitDraw& unit, std::uint32_t& end) {
  if (unit.end <= unit.begin || unit.end > request.text.size() || !(unit.opacity > 0.001f)) return false;
  end = unit.end;
  while (end > unit.begin && IsWhite(request.text[end - 1])) --end;
  return end > unit.begin;
}

// The part of [begin, end) inside a line, trailing white space and line breaks removed.
bool LinePart(const TitleRenderRequest& request, const TitleFrameLine& line, std::uint32_t begin, std::uint32_t end,
              std::uint32_t& b, std::uint32_t& e) {
  b = std::max(begin, line.begin);
  e = std::min(end, line.end);
  while (e > b && IsWhite(request.text[e - 1])) --e;
  return e > b;
}

class PathSink final : public zk::text::OutlineSink {
 public:
  explicit PathSink(zk::ui::raster::Path& path) : path_(path) {}
  void MoveTo(float x, float y) override {
    path_.MoveTo({x, y});
    cx_ = x;
    cy_ = y;
  }
  void LineTo(float x, float y) override {
    path_.LineTo({x, y});
    cx_ = x;
    cy_ = y;
  }
  void QuadTo(float qx, float qy, float x, float y) override {
    for (int i = 1; i <= kSteps; ++i) {
      const float t = static_cast<float>(i) / kSteps;
      const float u = 1.0f - t;
      path_.LineTo({u * u * cx_ + 2 * u * t * qx + t * t * x, u * u * cy_ + 2 * u * t * qy + t * t * y});
    }
    cx_ = x;
    cy_ = y;
  }
  void CubicTo(float ax, float ay, float bx, float by, float x, float y) override {
    for (int i = 1; i <= kSteps; ++i) {
      const float t = static_cast<float>(i) / kSteps;
      const float u = 1.0f - t;
      path_.LineTo({u * u * u * cx_ + 3 * u * u * t * ax + 3 * u * t * t * bx + t * t * t * x,
                    u * u * u * cy_ + 3 * u * u * t * ay + 3 * u * t * t * by + t * t * t * y});
    }
    cx_ = x;
    cy_ = y;
  }
  void Close() override { path_.Close(); }

 private:
  static constexpr int kSteps = 16;
  zk::ui::raster::Path& path_;
  float cx_ = 0.0f;
  float cy_ = 0.0f;
};

// The outlines of a line's glyphs whose index lies in [begin, end) (begin < 0: all).
void LineOutlines(const TitleFrameLine& line, std::int64_t begin, std::int64_t end, zk::ui::raster::Path& path) {
  PathSink sink(path);
  const zk::text::ShapedLine& shaped = line.shaped;
  for (const zk::text::ShapedGlyph& glyph : shaped.glyphs) {
    const std::int64_t at = static_cast<std::int64_t>(line.begin) + glyph.cluster;
    if (begin >= 0 && (at < begin || at >= end)) continue;
    if (glyph.face >= shaped.faces.size() || shaped.faces[glyph.face].face == nullptr) continue;
    const zk::text::ShapedFace& face = shaped.faces[glyph.face];
    face.face->Outline(glyph.glyph, shaped.size, face.synthesis, static_cast<float>(line.x) + glyph.x,
                       static_cast<float>(line.baseline) + glyph.y, sink);
  }
}

zk::Matrix3x2 ToMatrix(const Affine& m) {
  return {m.a, m.b, m.c, m.d, m.tx, m.ty};
}

// One box blur pass of radius r over an alpha plane, horizontally then vertically.
void BoxBlur(std::vector<float>& plane, int w, int h, int r) {
  if (r <= 0) return;
  std::vector<float> tmp(plane.size());
  const float norm = 1.0f / static_cast<float>(2 * r + 1);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float s = 0.0f;
      for (int k = -r; k <= r; ++k) {
        const int xx = x + k;
        if (xx >= 0 && xx < w) s += plane[static_cast<std::size_t>(y) * w + xx];
      }
      tmp[static_cast<std::size_t>(y) * w + x] = s * norm;
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float s = 0.0f;
      for (int k = -r; k <= r; ++k) {
        const int yy = y + k;
        if (yy >= 0 && yy < h) s += tmp[static_cast<std::size_t>(yy) * w + x];
      }
      plane[static_cast<std::size_t>(y) * w + x] = s * norm;
    }
  }
}

}  // namespace

bool TitleReferencePathSelected() {
  const char* value = std::getenv("MT_TITLE_REFERENCE");
  return value != nullptr && value[0] == '1';
}

struct TitleRasterizer::Impl {
  std::shared_ptr<zk::ui::GraphicsDevice> device;
  std::string lastError;
  std::shared_ptr<TitleTexturePool> pool = std::make_shared<TitleTexturePool>();
  std::vector<std::uint32_t> referencePixels;
  TitleSceneGpu drawer;
  SceneInks inks;
  titlescene::Scene scene;
  titlescene::Built built;

  std::optional<TitleSurface> Fail(const char* text) {
    lastError = text;
    return std::nullopt;
  }

  std::vector<TitleRect> Plates(const TitleRenderRequest& request, const TitleLayout& layout) const {
    std::vector<TitleRect> plates;
    if (request.backgroundFit != kTitleBackgroundBox) {
      plates = detail::TitleBackgroundPlates(request, MeasureBuiltTitleLayout(request, layout, {}));
    }
    if (plates.empty()) {
      plates.push_back({static_cast<float>(layout.boxX), static_cast<float>(layout.boxY),
                        static_cast<float>(layout.boxX + layout.boxWidth),
                        static_cast<float>(layout.boxY + layout.boxHeight)});
    }
    return plates;
  }

  std::optional<TitleSurface> DrawScene(const TitleRenderRequest& request);
  std::optional<TitleSurface> DrawReference(const TitleRenderRequest& request);
};

std::optional<TitleSurface> TitleRasterizer::Impl::DrawScene(const TitleRenderRequest& request) {
  TitleLayout layout;
  if (!BuildTitleLayout(request, layout)) return Fail(kTitleLayoutFailed);
  lastError.clear();
  scene.width = request.width;
  scene.height = request.height;
  scene.plates.clear();
  scene.inks.clear();
  scene.images.clear();
  if (request.backgroundEnabled) {
    for (const TitleRect& r : Plates(request, layout)) scene.plates.push_back({r.left, r.top, r.right, r.bottom});
    scene.plateColor = request.backgroundColor;
    scene.plateRadius = std::max(request.backgroundRadius, 0.0f);
  }
  scene.shadowEnabled = request.shadowEnabled;
  scene.shadowColor = request.shadowColor;
  scene.shadowOpacity = request.shadowOpacity / 100.0f;
  scene.shadowBlur = request.shadowBlur;
  scene.shadowOffset[0] = request.shadowOffsetX;
  scene.shadowOffset[1] = request.shadowOffsetY;
  scene.strokeEnabled = request.strokeEnabled && request.strokeWidth > 0.0f;
  scene.strokeColor = request.strokeColor;
  scene.strokeWidth = request.strokeWidth;
  const ScenePoint origin{static_cast<float>(std::floor(layout.textX)), static_cast<float>(std::floor(layout.textY))};

  if (request.units.empty()) {
    titlescene::Ink ink;
    ink.color = request.fill;
    ink.opacity = 1.0f;
    for (const TitleFrameLine& line : layout.lines) inks.AddLine(ink, line, -1, 0, Affine{}, origin);
    scene.inks.push_back(std::move(ink));
  } else {
    for (const TitleUnitDraw& unit : request.units) {
      std::uint32_t end = 0;
      if (!UnitRange(request, unit, end)) continue;
      TitleRect box;
      std::uint32_t first = 0, last = 0;
      if (!RangeBoxInFrame(layout.lines, unit.begin, end, box, &first, &last)) continue;
      titlescene::Ink ink;
      ink.color = Mix(request.fill, unit.tint, unit.tintWeight);
      ink.color.a = std::clamp(
          request.fill.a + (unit.tint.a - request.fill.a) * std::clamp(unit.tintWeight, 0.0f, 1.0f), 0.0f, 1.0f);
      ink.opacity = std::clamp(unit.opacity, 0.0f, 1.0f);
      const Affine transform =
          UnitTransform(unit, 0.5f * (box.left + box.right) - origin.x, 0.5f * (box.top + box.bottom) - origin.y);
      for (std::uint32_t i = first; i <= last && i < layout.lines.size(); ++i) {
        std::uint32_t b = 0, e = 0;
        if (LinePart(request, layout.lines[i], unit.begin, end, b, e)) {
          inks.AddLine(ink, layout.lines[i], b, e, transform, origin);
        }
      }
      if (!ink.shapes.empty() || !ink.colorParts.empty()) scene.inks.push_back(std::move(ink));
    }
  }
  std::string error;
  if (!titlescene::Build(scene, &built, &error)) {
    lastError = error;
    return std::nullopt;
  }
  std::optional<TitleSurface> surface = drawer.Draw(scene, built);
  if (!surface) {
    lastError = drawer.LastError().empty() ? "The shared GPU could not render the title texture." : drawer.LastError();
  }
  return surface;
}

std::optional<TitleSurface> TitleRasterizer::Impl::DrawReference(const TitleRenderRequest& request) {
  const int w = request.width;
  const int h = request.height;
  const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  if (referencePixels.size() < pixels) referencePixels.resize(pixels);
  std::fill_n(referencePixels.begin(), pixels, 0u);
  zk::ui::raster::Canvas canvas(referencePixels.data(), w, h, static_cast<std::size_t>(w));
  TitleLayout layout;
  if (!BuildTitleLayout(request, layout)) return Fail(kTitleLayoutFailed);

  if (request.backgroundEnabled) {
    zk::Color color = request.backgroundColor;
    color.a = std::clamp(color.a, 0.0f, 1.0f);
    for (const TitleRect& r : Plates(request, layout)) {
      zk::ui::raster::Path path;
      const float radius =
          std::min(std::max(request.backgroundRadius, 0.0f), 0.5f * std::min(r.right - r.left, r.bottom - r.top));
      path.AddRoundedRect({r.left, r.top, r.right - r.left, r.bottom - r.top}, radius);
      canvas.FillPath(path, zk::ui::raster::FillRule::NonZero, color);
    }
  }

  // Pieces of text to draw: each with its transform, colour and opacity.
  struct Piece {
    zk::ui::raster::Path path;
    zk::Matrix3x2 transform;
    zk::Color color;
    float opacity = 1.0f;
  };
  std::vector<Piece> pieces;
  if (request.units.empty()) {
    Piece piece;
    for (const TitleFrameLine& line : layout.lines) LineOutlines(line, -1, 0, piece.path);
    piece.color = request.fill;
    pieces.push_back(std::move(piece));
  } else {
    for (const TitleUnitDraw& unit : request.units) {
      std::uint32_t end = 0;
      if (!UnitRange(request, unit, end)) continue;
      TitleRect box;
      std::uint32_t first = 0, last = 0;
      if (!RangeBoxInFrame(layout.lines, unit.begin, end, box, &first, &last)) continue;
      Piece piece;
      for (std::uint32_t i = first; i <= last && i < layout.lines.size(); ++i) {
        std::uint32_t b = 0, e = 0;
        if (LinePart(request, layout.lines[i], unit.begin, end, b, e)) LineOutlines(layout.lines[i], b, e, piece.path);
      }
      piece.transform = ToMatrix(UnitTransform(unit, 0.5f * (box.left + box.right), 0.5f * (box.top + box.bottom)));
      piece.color = Mix(request.fill, unit.tint, unit.tintWeight);
      piece.opacity = std::clamp(unit.opacity, 0.0f, 1.0f);
      pieces.push_back(std::move(piece));
    }
  }

  if (request.shadowEnabled && request.shadowOpacity > 0.0f) {
    // The text's fill coverage, blurred and moved, under the text and its outline.
    std::vector<std::uint32_t> mask(pixels, 0u);
    zk::ui::raster::Canvas shadowCanvas(mask.data(), w, h, static_cast<std::size_t>(w));
    const auto dx = static_cast<int>(std::lround(request.shadowOffsetX));
    const auto dy = static_cast<int>(std::lround(request.shadowOffsetY));
    for (const Piece& piece : pieces) {
      shadowCanvas.Save();
      shadowCanvas.SetTransform(ToMatrix(Affine{1, 0, 0, 1, 0, 0}));
      shadowCanvas.ConcatTransform(piece.transform);
      shadowCanvas.SetAlpha(piece.opacity);
      shadowCanvas.FillPath(piece.path, zk::ui::raster::FillRule::NonZero, {1, 1, 1, 1});
      shadowCanvas.Restore();
    }
    std::vector<float> alpha(pixels, 0.0f);
    for (std::size_t i = 0; i < pixels; ++i) alpha[i] = static_cast<float>(mask[i] >> 24) / 255.0f;
    const float blur = std::clamp(request.shadowBlur, 0.0f, 24.0f);
    const int radius = static_cast<int>(std::lround(blur / 3.0f));
    for (int pass = 0; pass < 3; ++pass) BoxBlur(alpha, w, h, radius);
    zk::Color color = request.shadowColor;
    color.a = std::clamp(color.a * std::min(request.shadowOpacity / 100.0f, 1.0f), 0.0f, 1.0f);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int sx = x - dx;
        const int sy = y - dy;
        if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
        const float a = alpha[static_cast<std::size_t>(sy) * w + sx];
        if (a <= 0.0f) continue;
        canvas.FillRect({static_cast<float>(x), static_cast<float>(y), 1.0f, 1.0f},
                        {color.r, color.g, color.b, color.a * a});
      }
    }
  }

  for (const Piece& piece : pieces) {
    canvas.Save();
    canvas.ConcatTransform(piece.transform);
    canvas.SetAlpha(piece.opacity);
    if (request.strokeEnabled && request.strokeWidth > 0.0f) {
      zk::ui::raster::StrokeStyle style;
      style.width = 2.0f * request.strokeWidth;
      style.join = zk::ui::raster::LineJoin::Round;
      style.cap = zk::ui::raster::LineCap::Round;
      zk::Color stroke = request.strokeColor;
      stroke.a = std::clamp(stroke.a, 0.0f, 1.0f);
      canvas.StrokePath(piece.path, style, stroke);
    }
    canvas.FillPath(piece.path, zk::ui::raster::FillRule::NonZero, piece.color);
    canvas.Restore();
  }

  std::shared_ptr<zk::ui::Texture> texture = pool->Take(w, h);
  if (texture == nullptr) {
    zk::ui::TextureDescriptor descriptor;
    descriptor.width = static_cast<std::uint32_t>(w);
    descriptor.height = static_cast<std::uint32_t>(h);
    texture = device->Device()->NewTexture(descriptor);
  }
  if (texture == nullptr) return Fail("Metal could not allocate the title texture.");
  if (!texture->ReplaceRegion(0, 0, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                              referencePixels.data(), static_cast<std::size_t>(w) * 4)) {
    return Fail("Metal could not allocate the title texture.");
  }
  // A reused texture may still carry a record of the scene drawer's earlier write.
  zk::ui::NoteMetalGpuWrite(texture.get(), nullptr);
  return TitleTexturePool::Issue(pool, std::move(texture), w, h);
}

TitleRasterizer::TitleRasterizer() : impl_(std::make_unique<Impl>()) {}

TitleRasterizer::~TitleRasterizer() = default;

void TitleRasterizer::Configure(std::shared_ptr<zk::ui::GraphicsDevice> device) {
  if (device == impl_->device) return;
  // New pools rather than emptied ones: a surface of the old device released later
  // returns to the old pool, which no longer exists, so it is released, not reused.
  impl_->pool->Clear();
  impl_->pool = std::make_shared<TitleTexturePool>();
  impl_->device = std::move(device);
  impl_->drawer.Configure(impl_->device);
}

std::optional<TitleSurface> TitleRasterizer::Rasterize(const TitleRenderRequest& request) {
  impl_->lastError.clear();
  if (impl_->device == nullptr || request.width <= 0 || request.height <= 0) return impl_->Fail(kTitleRequestInvalid);
  if (impl_->device->NativeDevice() == nullptr) {
    return impl_->Fail("The shared GPU does not expose a Metal title device.");
  }
  if (TitleReferencePathSelected()) return impl_->DrawReference(request);
  return impl_->DrawScene(request);
}

std::optional<TitleLayoutMetrics> TitleRasterizer::Measure(const TitleRenderRequest& request,
                                                           const std::vector<TitleTextRange>& ranges) {
  return MeasureTitleLayout(request, ranges, impl_->lastError);
}

const std::string& TitleRasterizer::LastError() const {
  return impl_->lastError;
}

TitleTextureCounters TitleRasterizer::Diagnostics() const {
  TitleTextureCounters counters = impl_->pool->Counters();
  counters += impl_->drawer.Diagnostics();
  return counters;
}

}  // namespace mt::gfx
