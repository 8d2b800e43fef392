#include "framework/ui/render/GlyphAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/ui/render/FontFamilies.h"
#include "framework/ui/render/IconPath.h"
#include "framework/ui/render/detail/TextCaches.h"
#include "framework/ui/render/raster/Canvas.h"
#include "framework/ui/theme/Theme.h"

namespace zk::ui::render {

struct GlyphAtlas::Shaped {
  ResolvedFont font;  // at the pixel size
  text::ShapedLine line;
  bool inked = false;
  float box[4] = {0, 0, 0, 0};  // ink bounds in pixels, y down from the baseline
  float scale = 1.0f;
};

struct GlyphAtlas::GlyphFont {
  std::shared_ptr<text::FontFace> face;
  text::Synthesis synthesis = text::Synthesis::None;
};

struct GlyphAtlas::GlyphSlot {
  std::uint32_t x = 0, y = 0, w = 0, h = 0;  // w 0: a blank glyph
  std::int16_t left = 0, top = 0;            // pixels from the pen
};

namespace {

constexpr std::size_t kShapedCapacity = 4096;

// Coverage of an outline drawn with the pen moved by (dx, dy), w × h bytes.
template <typename Draw>
std::vector<std::uint8_t> Rasterize(std::uint32_t w, std::uint32_t h, Draw&& draw) {
  std::vector<std::uint32_t> bgra(static_cast<std::size_t>(w) * h, 0u);
  raster::Canvas canvas(bgra.data(), static_cast<int>(w), static_cast<int>(h), w);
  raster::Path path(canvas.UserTolerance());
  detail::OutlinePath sink(path);
  draw(sink);
  canvas.FillPath(path, raster::FillRule::NonZero, {1, 1, 1, 1});
  std::vector<std::uint8_t> coverage(bgra.size());
  for (std::size_t i = 0; i < bgra.size(); ++i) coverage[i] = static_cast<std::uint8_t>(bgra[i] >> 24);
  return coverage;
}

}  // namespace

std::size_t RunKeyHash::operator()(const RunKey& k) const noexcept {
  std::size_t h = detail::HashText(k.text);
  detail::HashCombine(h, detail::FloatBits(k.pixelSize));
  detail::HashCombine(h, k.family);
  detail::HashCombine(h, k.styleFlags);
  detail::HashCombine(h, k.themeGeneration);
  return h;
}

GlyphAtlas::GlyphAtlas() : pixels_(std::size_t{Width} * Height, 0), themeGeneration_(ThemeGeneration()) {
  ResetPacking();
  generation_ = 0;
}

GlyphAtlas::~GlyphAtlas() = default;

void GlyphAtlas::ResetPacking() {
  cursorX_ = 1;
  shelfY_ = 1;
  shelfHeight_ = 0;
  full_ = false;
  dirtyRowBegin_ = 0;
  dirtyRowEnd_ = Height;
  generation_ += 1;
}

void GlyphAtlas::Forget() {
  std::fill(pixels_.begin(), pixels_.end(), 0);
  runs_.clear();
  shaped_.clear();
  glyphs_.clear();
  glyphHandles_.clear();
  ResetPacking();
}

bool GlyphAtlas::Reserve(std::uint32_t w, std::uint32_t h, std::uint32_t& x, std::uint32_t& y) {
  if (w == 0 || w > kMaxExtent || h == 0) return false;
  if (cursorX_ + w > Width - 1) {
    cursorX_ = 1;
    shelfY_ += shelfHeight_ + 1;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h > Height - 1) {
    full_ = true;
    return false;
  }
  x = cursorX_;
  y = shelfY_;
  cursorX_ += w + 1;
  shelfHeight_ = std::max(shelfHeight_, h);
  dirtyRowBegin_ = std::min(dirtyRowBegin_, y);
  dirtyRowEnd_ = std::max(dirtyRowEnd_, y + h);
  generation_ += 1;
  return true;
}

void GlyphAtlas::BeginFrame() {
  if (ThemeGeneration() != themeGeneration_) {
    themeGeneration_ = ThemeGeneration();
    glyphByGlyph_ = false;
    Forget();
  } else if (full_) {
    overflows_ += 1;
    glyphByGlyph_ = true;
    Forget();
  }
}

void GlyphAtlas::Reset() {
  // The batcher found the atlas full mid-frame and builds the frame again.
  overflows_ += 1;
  glyphByGlyph_ = true;
  Forget();
}

void GlyphAtlas::Clear() {
  glyphByGlyph_ = false;
  Forget();
}

void GlyphAtlas::MarkUploaded() {
  dirtyRowBegin_ = Height;
  dirtyRowEnd_ = 0;
}

void GlyphAtlas::Copy(const std::vector<std::uint8_t>& coverage, std::uint32_t w, std::uint32_t h, std::uint32_t x,
                      std::uint32_t y) {
  for (std::uint32_t row = 0; row < h; ++row) {
    std::memcpy(pixels_.data() + std::size_t{y + row} * RowPitch + x, coverage.data() + std::size_t{row} * w, w);
  }
}

GlyphRunPlacement GlyphAtlas::PlaceOf(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) const {
  GlyphRunPlacement p;
  p.valid = true;
  p.uv[0] = static_cast<float>(x) / Width;
  p.uv[1] = static_cast<float>(y) / Height;
  p.uv[2] = static_cast<float>(x + w) / Width;
  p.uv[3] = static_cast<float>(y + h) / Height;
  return p;
}

const GlyphAtlas::Shaped* GlyphAtlas::ShapeRun(const DisplayList& list, const TextRunRef& run, float scale) {
  const std::wstring_view text = list.TextOf(run);
  if (text.empty() || !(run.size > 0.0f)) return nullptr;
  const float s = scale > 0.0f ? scale : 1.0f;
  RunKey key{std::wstring(text), run.size * s, run.family, static_cast<std::uint16_t>(run.textFlags & 3u),
             ThemeGeneration()};
  auto it = shaped_.find(key);
  if (it != shaped_.end()) return it->second.get();
  // Shaping results are only a shortcut between LayOut and Acquire: bounded, and
  // dropped whole when full (nothing holds on to them between calls).
  if (shaped_.size() >= kShapedCapacity) shaped_.clear();
  auto shaped = std::make_unique<Shaped>();
  shaped->scale = s;
  shaped->font = ResolveFont(static_cast<FontFamily>(run.family), key.pixelSize, (run.textFlags & 1u) != 0,
                             (run.textFlags & 2u) != 0);
  if (!shaped->font.face) return nullptr;
  shaped->line = text::ShapeLine(text, shaped->font.Request());
  shaped->inked = shaped->line.InkBounds(shaped->box);
  return shaped_.emplace(std::move(key), std::move(shaped)).first->second.get();
}

const LaidRunText* GlyphAtlas::LayOut(const DisplayList& list, const TextRunRef& run) {
  const Shaped* shaped = ShapeRun(list, run, laidScale_);
  if (shaped == nullptr || !shaped->inked) return nullptr;
  const float inkWidth = std::ceil(shaped->box[2]) - std::floor(shaped->box[0]);
  if (!glyphByGlyph_ && inkWidth <= static_cast<float>(kMaxExtent)) return nullptr;
  const float s = shaped->scale;
  laid_ = LaidRunText{};
  laid_.width = shaped->line.width / s;
  laid_.height = shaped->line.metrics.Height() / s;
  const float baseline = shaped->line.metrics.ascent / s;
  for (const text::ShapedGlyph& g : shaped->line.glyphs) {
    const text::ShapedFace& sf = shaped->line.faces[g.face];
    auto font = std::find_if(fonts_.begin(), fonts_.end(),
                             [&](const GlyphFont& f) { return f.face == sf.face && f.synthesis == sf.synthesis; });
    if (font == fonts_.end()) font = fonts_.insert(fonts_.end(), GlyphFont{sf.face, sf.synthesis});
    if (laid_.runs.empty() || laid_.runs.back().font != &*font) {
      laid_.runs.push_back({&*font, run.size, static_cast<std::uint32_t>(laid_.glyphs.size()), 0});
    }
    laid_.glyphs.push_back({g.x / s, baseline + g.y / s, static_cast<std::uint16_t>(g.glyph)});
    laid_.runs.back().glyphCount += 1;
  }
  return &laid_;
}

bool GlyphAtlas::AcquireGlyph(const void* font, std::uint16_t glyph, float pixelSize, int phase,
                              std::uint32_t /*flags*/, CoverageGlyph& out) {
  const auto* f = static_cast<const GlyphFont*>(font);
  if (f == nullptr || !f->face || !(pixelSize > 0.0f)) return false;
  phase = std::clamp(phase, 0, 3);
  std::string key(sizeof(font) + sizeof(glyph) + sizeof(pixelSize) + sizeof(phase), '\0');
  std::memcpy(key.data(), &font, sizeof(font));
  std::memcpy(key.data() + sizeof(font), &glyph, sizeof(glyph));
  std::memcpy(key.data() + sizeof(font) + sizeof(glyph), &pixelSize, sizeof(pixelSize));
  std::memcpy(key.data() + sizeof(font) + sizeof(glyph) + sizeof(pixelSize), &phase, sizeof(phase));
  out = CoverageGlyph{};
  if (auto it = glyphHandles_.find(key); it != glyphHandles_.end()) {
    ++hits_;
    const GlyphSlot& g = glyphs_[it->second - 1];
    out = {g.w == 0 ? 0u : it->second, g.left, g.top, static_cast<std::uint16_t>(g.w), static_cast<std::uint16_t>(g.h)};
    return true;
  }
  ++misses_;
  const float pen = static_cast<float>(phase) * 0.25f;
  float box[4];
  GlyphSlot slot;
  if (f->face->OutlineBounds(glyph, pixelSize, f->synthesis, box) && box[2] > box[0] && box[3] > box[1]) {
    const float left = std::floor(box[0] + pen), top = std::floor(box[1]);
    slot.left = static_cast<std::int16_t>(left);
    slot.top = static_cast<std::int16_t>(top);
    slot.w = static_cast<std::uint32_t>(std::ceil(box[2] + pen) - left);
    slot.h = static_cast<std::uint32_t>(std::ceil(box[3]) - top);
    if (full_ || !Reserve(slot.w, slot.h, slot.x, slot.y)) return false;
    Copy(Rasterize(slot.w, slot.h,
                   [&](detail::OutlinePath& sink) {
                     f->face->Outline(glyph, pixelSize, f->synthesis, pen - left, -top, sink);
                   }),
         slot.w, slot.h, slot.x, slot.y);
  }
  glyphs_.push_back(slot);  // blank glyphs are remembered too, with no coverage
  const auto handle = static_cast<std::uint32_t>(glyphs_.size());
  glyphHandles_.emplace(std::move(key), handle);
  out = {slot.w == 0 ? 0u : handle, slot.left, slot.top, static_cast<std::uint16_t>(slot.w),
         static_cast<std::uint16_t>(slot.h)};
  return true;
}

std::size_t GlyphAtlas::GlyphCount() const {
  return glyphs_.size();
}

bool GlyphAtlas::GlyphUv(std::uint32_t handle, float* uv) const {
  if (handle == 0 || handle > glyphs_.size()) return false;
  const GlyphSlot& g = glyphs_[handle - 1];
  const GlyphRunPlacement p = PlaceOf(g.x, g.y, g.w, g.h);
  std::copy(p.uv, p.uv + 4, uv);
  return true;
}

GlyphRunPlacement GlyphAtlas::Acquire(const DisplayList& list, const TextRunRef& run, float scale) {
  const std::wstring_view text = list.TextOf(run);
  if (text.empty() || !(run.size > 0.0f)) return {};
  const float s = scale > 0.0f ? scale : 1.0f;
  const RunKey key{std::wstring(text), run.size * s, run.family, static_cast<std::uint16_t>(run.textFlags & 3u),
                   ThemeGeneration()};
  if (auto it = runs_.find(key); it != runs_.end()) {
    ++hits_;
    return it->second;
  }
  ++misses_;
  if (full_) return {};
  const Shaped* shaped = ShapeRun(list, run, s);
  if (shaped == nullptr || !shaped->inked) return {};  // blank runs are asked again each frame
  const float left = std::floor(shaped->box[0]), top = std::floor(shaped->box[1]);
  const float right = std::ceil(shaped->box[2]), bottom = std::ceil(shaped->box[3]);
  const auto w = static_cast<std::uint32_t>(right - left);
  const auto h = static_cast<std::uint32_t>(bottom - top);
  if (w == 0 || h == 0) return {};
  std::uint32_t x = 0, y = 0;
  if (!Reserve(w, h, x, y)) return {};
  Copy(Rasterize(w, h, [&](detail::OutlinePath& sink) { shaped->line.Outline(-left, -top, sink); }), w, h, x, y);
  GlyphRunPlacement p = PlaceOf(x, y, w, h);
  p.width = static_cast<float>(w) / s;
  p.height = static_cast<float>(h) / s;
  p.originX = left / s;
  p.inkTop = (shaped->line.metrics.ascent + top) / s;
  p.advance = shaped->line.width / s;
  p.lineHeight = shaped->line.metrics.Height() / s;
  runs_.emplace(key, p);
  return p;
}

GlyphRunPlacement GlyphAtlas::AcquireIcon(std::string_view markup, float size, float scale) {
  scratch_.assign(markup);
  return AcquireIcon(scratch_.c_str(), size, scale);
}

GlyphRunPlacement GlyphAtlas::AcquireIcon(const char* markup, float size, float scale) {
  if (markup == nullptr || !(size > 0.0f)) return {};
  const float s = scale > 0.0f ? scale : 1.0f;
  const auto n = static_cast<std::uint32_t>(size * s + 0.5f);
  if (n == 0) return {};
  const std::string_view bytes(markup);
  RunKey key{std::wstring(bytes.begin(), bytes.end()), static_cast<float>(n), 0xFFFF, 0, 0};
  if (auto it = runs_.find(key); it != runs_.end()) {
    ++hits_;
    return it->second;
  }
  ++misses_;
  if (full_) return {};
  std::vector<std::uint8_t> coverage;
  if (!RasterizeIcon(bytes, static_cast<int>(n), static_cast<int>(n), coverage)) return {};
  std::uint32_t x = 0, y = 0;
  if (!Reserve(n, n, x, y)) return {};
  Copy(coverage, n, n, x, y);
  GlyphRunPlacement p = PlaceOf(x, y, n, n);
  p.width = p.height = static_cast<float>(n) / s;
  runs_.emplace(std::move(key), p);
  return p;
}

}  // namespace zk::ui::render
