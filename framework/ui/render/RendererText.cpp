// The renderer's text operations: measuring (with the per-renderer cache), single lines,
// paragraphs, numbers drawn cell by cell, and trimming with "...". Each drawing
// operation records text runs when a display list is being recorded (the glyph atlas
// rasterizes them later) and draws at once with the coverage rasterizer when the
// renderer has an immediate bitmap.

#include <algorithm>
#include <charconv>
#include <cmath>

#include "framework/text/LineBreaking.h"
#include "framework/text/Localization.h"
#include "framework/ui/render/GpuRenderPath.h"
#include "framework/ui/render/Renderer.h"
#include "framework/ui/render/TextMeasure.h"
#include "framework/ui/render/detail/RendererImpl.h"
#include "framework/ui/render/detail/RendererText.h"
#include "framework/ui/theme/Theme.h"

namespace zk::ui {
namespace {

std::int32_t Tenths(float v) {
  return static_cast<std::int32_t>(v * 10.0f + 0.5f);
}

// Decimal digits of the integer part, from std::to_chars (never the process locale).
std::wstring IntegerText(float v) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(v));
  if (ec != std::errc()) return L"0";
  return std::wstring(buffer, end);
}

std::uint16_t TextFlags(bool bold, bool italic, bool ellipsis, zk::TextAlignment align, zk::ParagraphAlignment valign) {
  return static_cast<std::uint16_t>((bold ? 1u : 0u) | (italic ? 2u : 0u) | (ellipsis ? 4u : 0u) |
                                    (static_cast<unsigned>(align) & 3u) << 3 |
                                    (static_cast<unsigned>(valign) & 3u) << 5);
}

bool IsTrailingWhite(wchar_t c) {
  return c == L'\t' || c == L'\n' || c == L'\r' || c == L' ';
}

// Lines of a paragraph laid out in a frame as wide as the rectangle: a paragraph that
// overflows by at most one line grows the frame to show it.
render::ParagraphLayout LayOutParagraph(const std::wstring& text, const zk::Rect& rect, const ResolvedFont& font) {
  render::ParagraphLayout layout;
  layout.height = rect.height;
  if (!font.face) return layout;
  const std::vector<text::WrappedLine> lines = text::WrapText(text, font.Request(), rect.width);
  const float lineHeight = font.face->Metrics(font.size).Height();
  const float suggested = lineHeight * static_cast<float>(lines.size());
  if (suggested > rect.height && suggested - rect.height <= lineHeight) layout.height = std::ceil(suggested);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const float top = lineHeight * static_cast<float>(i);
    if (top + lineHeight > layout.height + 0.01f) break;  // the frame lays out whole lines only
    std::wstring line = text.substr(lines[i].first, lines[i].length);
    while (!line.empty() && IsTrailingWhite(line.back())) line.pop_back();
    if (line.empty()) continue;
    layout.lines.push_back({top, lineHeight, std::move(line)});
  }
  return layout;
}

float AlignedX(const zk::Rect& rect, float width, zk::TextAlignment align) {
  if (align == zk::TextAlignment::Center) return rect.x + (rect.width - width) * 0.5f;
  if (align == zk::TextAlignment::Trailing) return rect.x + rect.width - width;
  return rect.x;
}

}  // namespace

render::TextState& Renderer::Text() {
  if (text_ == nullptr) text_ = std::make_unique<render::TextState>();
  return *text_;
}

void Renderer::AttachGlyphAtlas() {
  if (gpuPath_ == nullptr) return;
  Text().atlas.SetScale(scale_);
  gpuPath_->SetGlyphAtlas(&Text().atlas);
}

// ---- measurement ----------------------------------------------------------------------

zk::Size Renderer::MeasureText(std::wstring_view text, float size, bool bold, float maxWidth, FontFamily family,
                               bool italic, TextKind kind) {
  if (text.empty()) return {0.0f, 0.0f};
  render::TextLayoutKey key;
  key.text = kind == TextKind::Ui && translateUiText ? zk::text::TranslateUiText(text) : std::wstring(text);
  key.maxWidth = maxWidth;
  key.sizeTenths = Tenths(size);
  key.bold = bold ? 1 : 0;
  key.italic = italic ? 1 : 0;
  key.family = static_cast<std::int32_t>(family);
  key.themeGeneration = ThemeGeneration();
  textMeasures += 1;
  render::TextState& t = Text();
  if (const zk::Size* hit = t.measures.Find(key)) {
    textMeasureCacheHits += 1;
    textMeasureHits += 1;
    return *hit;
  }
  const ResolvedFont font = ResolveFont(family, size, bold, italic);
  if (!font.face) return {0.0f, 0.0f};
  const zk::Size measured = MeasureResolvedText(key.text, font, maxWidth);
  t.measures.Insert(key, measured);
  return measured;
}

float Renderer::MonoAdvance(float size) {
  const ResolvedFont font = MonoFont(size, false, false);
  if (!font.face) return 0.0f;
  return text::ShapeLine(L"0123456789", font.Request()).width / 10.0f;
}

float Renderer::MonoLineHeight(float size) {
  const ResolvedFont font = MonoFont(size, false, false);
  if (!font.face) return 0.0f;
  return text::ShapeLine(L"Mg", font.Request()).metrics.Height();
}

void Renderer::NoteTextFit(std::wstring_view text, const zk::Rect& rect, float size, bool bold, FontFamily family,
                           bool italic, TextKind kind) {
  if (!textFitAudit || text.empty() || !(rect.width > 0.0f)) return;
  if (textFitRegion.width > 0.0f) {
    const float cx = rect.x + rect.width / 2.0f, cy = rect.y + rect.height / 2.0f;
    if (cx < textFitRegion.x || cx >= textFitRegion.x + textFitRegion.width || cy < textFitRegion.y ||
        cy >= textFitRegion.y + textFitRegion.height) {
      return;
    }
  }
  const float needed = MeasureText(text, size, bold, 1000000.0f, family, italic, kind).width;
  if (needed <= rect.width + 0.5f) return;
  std::wstring note = kind == TextKind::Ui && translateUiText ? zk::text::TranslateUiText(text) : std::wstring(text);
  note += L" needs ";
  note += IntegerText(needed + 0.5f);
  note += L" dip in ";
  note += IntegerText(rect.width + 0.5f);
  textFitNotes.push_back(std::move(note));
}

std::size_t Renderer::CachedTextMeasureCount() const {
  return text_ ? text_->measures.Size() : 0;
}
std::size_t Renderer::CachedTextTrimCount() const {
  return text_ ? text_->trims.Size() : 0;
}
std::size_t Renderer::CachedTextLayoutCount() const {
  return text_ ? text_->lines.Size() : 0;
}
std::size_t Renderer::CachedParagraphCount() const {
  return text_ ? text_->paragraphs.size() : 0;
}

// ---- single lines ---------------------------------------------------------------------------

void Renderer::DrawText(std::wstring_view text, const zk::Rect& rect, const zk::Color& color, float size, bool bold,
                        zk::TextAlignment align, zk::ParagraphAlignment valign, bool ellipsis, FontFamily family,
                        bool italic, TextKind kind) {
  if (text.empty() || !(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
  if (text.find(L'\n') != std::wstring_view::npos) {
    DrawParagraph(text, rect, color, size, bold, align, family, kind);
    return;
  }
  NoteTextFit(text, rect, size, bold, family, italic, kind);
  if (size <= 0.0f) size = DefaultTextSize(family);
  textDraws += 1;
  textChars += text.size();
  if (countPaintOps) paintOps.texts += 1;
  std::wstring shown = kind == TextKind::Ui && translateUiText ? zk::text::TranslateUiText(text) : std::wstring(text);
  if (currentList_ != nullptr) {
    std::wstring trimmed;
    const bool cut = ellipsis && TrimLocalizedText(shown, rect.width, size, bold, family, italic, trimmed);
    currentList_->AddText(rect, render::PackColor(color), cut ? trimmed : shown, size,
                          static_cast<std::uint16_t>(family), TextFlags(bold, italic, ellipsis, align, valign));
  }
  if (HasContext()) DrawTextLineImmediate(shown, rect, color, size, bold, align, valign, ellipsis, family, italic);
}

void Renderer::DrawTextLineImmediate(const std::wstring& text, const zk::Rect& rect, const zk::Color& color, float size,
                                     bool bold, zk::TextAlignment align, zk::ParagraphAlignment valign, bool ellipsis,
                                     FontFamily family, bool italic) {
  const float opacity = CgOpacity();
  render::TextLineKey key;
  key.text = text;
  key.width = rect.width;
  key.red = color.r;
  key.green = color.g;
  key.blue = color.b;
  key.alpha = color.a * opacity;
  key.sizeTenths = Tenths(size);
  key.bold = bold ? 1 : 0;
  key.italic = italic ? 1 : 0;
  key.family = static_cast<std::int32_t>(family);
  key.ellipsis = ellipsis ? 1 : 0;
  key.themeGeneration = ThemeGeneration();
  render::TextState& t = Text();
  const render::HeldTextLine* held = t.lines.Find(key);
  if (held == nullptr) {
    const ResolvedFont font = ResolveFont(family, size, bold, italic);
    if (!font.face) return;
    render::HeldTextLine line;
    line.line = text::ShapeLine(text, font.Request());
    if (ellipsis && line.line.width > rect.width) {
      std::wstring trimmed;
      if (TrimLocalizedText(text, rect.width, size, bold, family, italic, trimmed)) {
        line.line = text::ShapeLine(trimmed, font.Request());
      }
    }
    line.width = line.line.width;
    line.ascent = line.line.metrics.ascent;
    line.descent = line.line.metrics.descent;
    line.leading = line.line.metrics.leading;
    held = &t.lines.Insert(key, std::move(line));
  }
  if (Suppressed(kSuppressText)) return;
  const float width = static_cast<float>(held->width);
  const float ascent = static_cast<float>(held->ascent), descent = static_cast<float>(held->descent);
  const float x = AlignedX(rect, width, align);
  float baseline = rect.y + ascent;
  if (valign == zk::ParagraphAlignment::Center) baseline += (rect.height - ascent - descent) * 0.5f;
  if (valign == zk::ParagraphAlignment::Far) baseline = rect.y + rect.height - descent;
  // Never cut accents and descenders that reach a point beyond the rectangle; always
  // clip horizontally.
  const float top = std::min(rect.y, baseline - ascent - 1.0f);
  const float bottom = std::max(rect.y + rect.height, baseline + descent + 1.0f);
  raster::Canvas& c = *impl_->context;
  c.Save();
  c.ClipToRect({rect.x, top, rect.width, bottom - top});
  raster::Path path(c.UserTolerance());
  render::detail::OutlinePath sink(path);
  held->line.Outline(x, baseline, sink);
  c.FillPath(path, raster::FillRule::NonZero, {color.r, color.g, color.b, color.a * opacity});
  c.Restore();
}

// ---- paragraphs --------------------------------------------------------------------------

void Renderer::DrawParagraph(std::wstring_view text, const zk::Rect& rect, const zk::Color& color, float size,
                             bool bold, zk::TextAlignment align, FontFamily family, TextKind kind) {
  if (text.empty() || !(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
  textParagraphs += 1;
  const std::wstring shown =
      kind == TextKind::Ui && translateUiText ? zk::text::TranslateUiText(text) : std::wstring(text);
  if (size <= 0.0f) size = DefaultTextSize(family);
  const ResolvedFont font = ResolveFont(family, size, bold, false);
  const std::uint16_t flags = TextFlags(bold, false, false, align, zk::ParagraphAlignment::Near);
  auto record = [&](const render::ParagraphLayout& layout) {
    if (layout.lines.empty() || currentList_ == nullptr) return;
    currentList_->PushClip({rect.x, rect.y, rect.width, layout.height});
    for (const render::ParagraphLine& line : layout.lines) {
      currentList_->AddText({rect.x, rect.y + line.top, rect.width, line.lineHeight}, render::PackColor(color),
                            line.text, size, static_cast<std::uint16_t>(family), flags);
    }
    currentList_->PopClip();
  };
  if (gpuPath_ != nullptr && currentList_ != nullptr) {
    render::ParagraphKey key{shown,
                             rect.width,
                             rect.height,
                             Tenths(size),
                             bold ? 1 : 0,
                             static_cast<int>(align),
                             static_cast<std::int32_t>(family),
                             ThemeGeneration()};
    render::TextState& t = Text();
    auto it = t.paragraphs.find(key);
    if (it == t.paragraphs.end()) {
      if (t.paragraphs.size() >= render::kParagraphCacheCapacity) t.paragraphs.clear();
      it = t.paragraphs.emplace(std::move(key), LayOutParagraph(shown, rect, font)).first;
    }
    record(it->second);
    return;
  }
  if (!HasContext()) return;
  const render::ParagraphLayout layout = LayOutParagraph(shown, rect, font);
  record(layout);
  if (Suppressed(kSuppressParagraph) || !font.face) return;
  raster::Canvas& c = *impl_->context;
  c.Save();
  c.ClipToRect({rect.x, rect.y, rect.width, layout.height});
  raster::Path path(c.UserTolerance());
  render::detail::OutlinePath sink(path);
  for (const render::ParagraphLine& line : layout.lines) {
    const text::ShapedLine shaped = text::ShapeLine(line.text, font.Request());
    shaped.Outline(AlignedX(rect, shaped.width, align), rect.y + line.top + shaped.metrics.ascent, sink);
  }
  c.FillPath(path, raster::FillRule::NonZero, {color.r, color.g, color.b, color.a * CgOpacity()});
  c.Restore();
}

// ---- numbers -----------------------------------------------------------------------------

void Renderer::DrawNumericText(std::wstring_view text, const zk::Rect& rect, const zk::Color& color, float size,
                               bool bold, zk::TextAlignment align, zk::ParagraphAlignment valign, FontFamily family,
                               bool italic) {
  if (text.empty() || !(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
  const bool numeric =
      text.size() <= 64 && std::all_of(text.begin(), text.end(), [](wchar_t c) {
        return (c >= L'0' && c <= L'9') || c == L':' || c == L' ' || c == L'+' || c == L'-' || c == L'.' || c == L'/';
      });
  if (!numeric) {
    DrawText(text, rect, color, size, bold, align, valign, true, family, italic, TextKind::Ui);
    return;
  }
  std::vector<float> widths;
  float total = 0.0f;
  for (wchar_t c : text) {
    const float w = std::max(
        1.0f, MeasureText(std::wstring_view(&c, 1), size, bold, 1000000.0f, family, italic, TextKind::Ui).width);
    widths.push_back(w);
    total += w;
  }
  float x = AlignedX(rect, total, align);
  PushClip(rect);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // One point wider than the advance so that no glyph is cut or trimmed.
    DrawText(text.substr(i, 1), {x, rect.y, widths[i] + 1.0f, rect.height}, color, size, bold,
             zk::TextAlignment::Leading, valign, false, family, italic, TextKind::Ui);
    x += widths[i];
  }
  PopClip();
}

// ---- trimming ----------------------------------------------------------------------------

bool Renderer::MeasureTrimStops(const std::wstring& text, float size, bool bold, FontFamily family, bool italic,
                                TextTrimMetrics& metrics) {
  if (text.empty()) return false;
  const ResolvedFont font = ResolveFont(family, size, bold, italic);
  if (!font.face) return false;
  const text::ShapedLine line = text::ShapeLine(text, font.Request());
  const std::vector<float> offsets = line.PenOffsets();
  metrics.stops.clear();
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    metrics.stops.push_back({offsets[i], static_cast<std::uint32_t>(i + 1)});
  }
  metrics.width = line.width;
  metrics.ellipsisWidth = text::ShapeLine(TrimEllipsisText(), font.Request()).width;
  return true;
}

bool Renderer::TrimLocalizedText(const std::wstring& text, float maxWidth, float size, bool bold, FontFamily family,
                                 bool italic, std::wstring& out) {
  if (!(maxWidth > 0.0f) || text.empty() || text.find(L'\n') != std::wstring::npos) return false;
  if (size <= 0.0f) size = DefaultTextSize(family);
  textTrims += 1;
  render::TextLayoutKey key{
      text, 0.0f, Tenths(size), bold ? 1 : 0, italic ? 1 : 0, static_cast<std::int32_t>(family), ThemeGeneration()};
  render::TextState& t = Text();
  const TextTrimMetrics* metrics = t.trims.Find(key);
  if (metrics != nullptr) {
    textTrimHits += 1;
  } else {
    TextTrimMetrics measured;
    if (!MeasureTrimStops(text, size, bold, family, italic, measured)) return false;
    metrics = &t.trims.Insert(key, std::move(measured));
  }
  if (metrics->width <= maxWidth + 0.5f || metrics->stops.empty()) return false;
  const float limit = maxWidth - metrics->ellipsisWidth;
  const auto first = std::upper_bound(metrics->stops.begin(), metrics->stops.end(), limit,
                                      [](float l, const TextTrimMetrics::Stop& s) { return l < s.offset; });
  std::size_t keep = first == metrics->stops.begin() ? 0 : std::prev(first)->count;
  keep = std::min(keep, text.size());
  while (keep > 0 && (text[keep - 1] == L' ' || text[keep - 1] == L'\t')) --keep;
  out = text.substr(0, keep);
  out += TrimEllipsisText();
  return true;
}

std::wstring Renderer::TrimTextToWidth(std::wstring_view text, float maxWidth, float size, bool bold, FontFamily family,
                                       bool italic, TextKind kind) {
  const std::wstring t = kind == TextKind::Ui ? zk::text::TranslateUiText(text) : std::wstring(text);
  std::wstring out;
  return TrimLocalizedText(t, maxWidth, size, bold, family, italic, out) ? out : t;
}

}  // namespace zk::ui
