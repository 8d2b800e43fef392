#include "gfx/raster/titles/TitleLayout.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "framework/text/LineBreaking.h"

namespace mt::gfx {

namespace {

bool IsBreak(wchar_t c) {
  return c == L'\n' || c == L'\r';
}

bool IsWhite(wchar_t c) {
  return std::iswspace(static_cast<wint_t>(c)) != 0;
}

// A line of the text before shaping: [begin, end) without its breaks, next = after them.
struct LineSpan {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  std::uint32_t next = 0;
};

// Paragraphs end at a line feed, a carriage return or both; a break at the very end of
// the text opens no further line.
std::vector<LineSpan> Paragraphs(const std::wstring& text) {
  std::vector<LineSpan> out;
  const auto n = static_cast<std::uint32_t>(text.size());
  std::uint32_t start = 0;
  while (start < n) {
    std::uint32_t i = start;
    while (i < n && !IsBreak(text[i])) ++i;
    std::uint32_t next = i;
    if (next < n && text[next] == L'\r') ++next;
    if (next < n && text[next] == L'\n' && (next == i || text[i] == L'\r')) ++next;
    out.push_back({start, i, next});
    start = next;
  }
  return out;
}

// Sum of the advances of the trailing white space of a shaped line.
double TrailingWhiteAdvance(const std::wstring& text, const TitleFrameLine& line) {
  double w = 0.0;
  for (std::uint32_t i = line.end; i > line.begin; --i) {
    if (!IsWhite(text[i - 1])) break;
    const std::size_t k = i - 1 - line.begin;
    if (k < line.shaped.charAdvances.size()) w += line.shaped.charAdvances[k];
  }
  return w;
}

void ApplyTracking(TitleFrameLine& line, float tracking) {
  if (std::fabs(tracking) <= 0.001f) return;
  // Each character is followed by the extra spacing, in visual order.
  std::uint32_t clusters = 0;
  bool first = true;
  std::uint32_t last = 0;
  for (zk::text::ShapedGlyph& glyph : line.shaped.glyphs) {
    if (!first && glyph.cluster != last) ++clusters;
    first = false;
    last = glyph.cluster;
    glyph.x += tracking * static_cast<float>(clusters);
  }
  for (float& advance : line.shaped.charAdvances) advance += tracking;
  line.shaped.width += tracking * static_cast<float>(line.shaped.charAdvances.size());
}

// Spreads the space a wrapped line leaves among its inner spaces, so the line reaches
// `target`; the last line of a paragraph and right-to-left lines stay as they are.
double Justify(TitleFrameLine& line, const std::wstring& text, double visibleWidth, double target) {
  if (line.rightToLeft || !(target > visibleWidth)) return visibleWidth;
  std::uint32_t visibleEnd = line.end;
  while (visibleEnd > line.begin && IsWhite(text[visibleEnd - 1])) --visibleEnd;
  std::vector<std::uint32_t> spacesBefore(line.end - line.begin + 1, 0);
  std::uint32_t spaces = 0;
  for (std::uint32_t i = line.begin; i < line.end; ++i) {
    spacesBefore[i - line.begin] = spaces;
    if (i < visibleEnd && text[i] == L' ') ++spaces;
  }
  spacesBefore[line.end - line.begin] = spaces;
  if (spaces == 0) return visibleWidth;
  const auto extra = static_cast<float>((target - visibleWidth) / spaces);
  for (zk::text::ShapedGlyph& glyph : line.shaped.glyphs) {
    const std::uint32_t k = std::min<std::uint32_t>(glyph.cluster, line.end - line.begin);
    glyph.x += extra * static_cast<float>(spacesBefore[k]);
  }
  for (std::uint32_t i = line.begin; i < visibleEnd; ++i) {
    const std::size_t k = i - line.begin;
    if (text[i] == L' ' && k < line.shaped.charAdvances.size()) line.shaped.charAdvances[k] += extra;
  }
  line.shaped.width += extra * static_cast<float>(spaces);
  return target;
}

bool RunsRightToLeft(const zk::text::ShapedLine& shaped) {
  for (std::size_t i = 1; i < shaped.glyphs.size(); ++i) {
    if (shaped.glyphs[i].cluster < shaped.glyphs[i - 1].cluster) return true;
  }
  return false;
}

}  // namespace

bool BuildTitleLayout(const TitleRenderRequest& request, TitleLayout& layout) {
  layout = TitleLayout{};
  layout.text = request.text;
  const double width = request.width;
  const double hPad = static_cast<double>(request.paddingLeft) + request.paddingRight;
  const double wrapWidth = request.boxWidth > 0.0f ? request.boxWidth : 0.8 * width;
  layout.boxWidth = wrapWidth;
  double referenceHeight = request.height;
  if (request.hugText && !request.wordWrap) {
    layout.layoutWidth = std::max(4.0 * width - hPad, 1.0);
  } else {
    layout.layoutWidth = std::max(wrapWidth - hPad, 1.0);
    if (!request.hugText && request.boxHeight > 0.0f) referenceHeight = request.boxHeight;
  }
  layout.layoutHeight = std::max(referenceHeight - request.paddingTop - request.paddingBottom, 1.0);

  const float size = std::max(request.fontSize, 1.0f);
  layout.font = ResolveTitleFont(request.fontFamily, request.fontMediaId);
  std::optional<TitleFace> face =
      TitleFontFace(layout.font.family, request.fontMediaId, request.bold, request.italic, size);
  if (!face) return false;
  layout.face = std::move(*face);
  const zk::text::FontRequest& font = layout.face.request;

  // Lines: paragraphs, wrapped at word boundaries within the layout width when asked.
  const std::wstring& text = request.text;
  for (const LineSpan& paragraph : Paragraphs(text)) {
    std::vector<LineSpan> pieces;
    if (request.wordWrap && paragraph.end > paragraph.begin) {
      const std::wstring_view body(text.data() + paragraph.begin, paragraph.end - paragraph.begin);
      const std::vector<zk::text::WrappedLine> wrapped =
          zk::text::WrapText(body, font, static_cast<float>(layout.layoutWidth));
      for (const zk::text::WrappedLine& w : wrapped) {
        const auto b = static_cast<std::uint32_t>(paragraph.begin + w.first);
        const auto e = static_cast<std::uint32_t>(paragraph.begin + w.first + w.length);
        pieces.push_back({b, e, e});
      }
      if (pieces.empty()) pieces.push_back({paragraph.begin, paragraph.end, paragraph.end});
      pieces.back().next = paragraph.next;
    } else {
      pieces.push_back(paragraph);
    }
    for (std::size_t p = 0; p < pieces.size(); ++p) {
      const LineSpan& piece = pieces[p];
      TitleFrameLine line;
      line.begin = piece.begin;
      line.end = piece.end;
      line.rangeEnd = piece.next;
      line.shaped = zk::text::ShapeLine(std::wstring_view(text.data() + piece.begin, piece.end - piece.begin), font);
      ApplyTracking(line, request.tracking);
      line.rightToLeft = RunsRightToLeft(line.shaped);
      line.justify =
          request.wordWrap && EffectiveTitleAlign(request.align) == kTitleAlignJustified && p + 1 < pieces.size();
      layout.lines.push_back(std::move(line));
    }
  }

  const double pitch = static_cast<double>(size) * std::max(request.lineHeight, 0.1f);
  layout.contentHeight = pitch * static_cast<double>(layout.lines.size());
  std::vector<double> visibleWidths;
  visibleWidths.reserve(layout.lines.size());
  for (TitleFrameLine& line : layout.lines) {
    double w = std::max(0.0, static_cast<double>(line.shaped.width) - TrailingWhiteAdvance(text, line));
    if (line.justify) w = Justify(line, text, w, layout.layoutWidth);
    visibleWidths.push_back(w);
    layout.widestLine = std::max(layout.widestLine, w);
  }

  const std::int32_t align = EffectiveTitleAlign(request.align);
  double textLeft = 0.0;
  double textTop = 0.0;
  if (!request.hugText) {
    layout.boxX = request.boxX;
    layout.boxY = request.boxY;
    layout.boxHeight = request.boxHeight > 0.0f ? static_cast<double>(request.boxHeight)
                                                : request.paddingTop + layout.contentHeight + request.paddingBottom;
    textLeft = static_cast<double>(request.boxX) + request.paddingLeft;
    const double spare = layout.layoutHeight - layout.contentHeight;
    const double offset = request.verticalAlign == 0 ? 0.0 : request.verticalAlign == 2 ? spare : 0.5 * spare;
    textTop = static_cast<double>(request.boxY) + request.paddingTop + offset;
  } else {
    const double huggedWidth = request.paddingLeft + layout.widestLine + request.paddingRight;
    const double huggedHeight = request.paddingTop + layout.contentHeight + request.paddingBottom;
    const double fx = align == kTitleAlignCenter ? 0.5 : align == kTitleAlignRight ? 1.0 : 0.0;
    const double fy = request.verticalAlign == 0 ? 0.0 : request.verticalAlign == 2 ? 1.0 : 0.5;
    const double referenceBox = request.boxHeight > 0.0f ? static_cast<double>(request.boxHeight) : huggedHeight;
    layout.boxX = request.boxX + fx * (wrapWidth - huggedWidth);
    layout.boxY = request.boxY + fy * (referenceBox - huggedHeight);
    layout.boxWidth = huggedWidth;
    layout.boxHeight = huggedHeight;
    textLeft = layout.boxX + request.paddingLeft - fx * (layout.layoutWidth - layout.widestLine);
    textTop = layout.boxY + request.paddingTop;
  }
  layout.textX = textLeft;
  layout.textY = textTop;
  layout.textWidth = layout.layoutWidth;
  layout.textHeight = std::max(layout.contentHeight, 1.0);

  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    TitleFrameLine& line = layout.lines[i];
    const double spare = layout.layoutWidth - visibleWidths[i];
    const double offset = align == kTitleAlignCenter ? 0.5 * spare : align == kTitleAlignRight ? spare : 0.0;
    line.x = textLeft + offset;
    line.top = textTop + static_cast<double>(i) * pitch;
    line.bottom = line.top + pitch;
    line.baseline = line.top + 0.8 * size;
  }
  return true;
}

bool RangeBoxInFrame(const std::vector<TitleFrameLine>& lines, std::uint32_t begin, std::uint32_t end, TitleRect& rect,
                     std::uint32_t* firstLine, std::uint32_t* lastLine) {
  bool any = false;
  double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
  std::uint32_t first = 0, last = 0;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const TitleFrameLine& line = lines[index];
    const std::uint32_t lineEnd = std::max(line.rangeEnd, line.end);
    if (end <= line.begin || begin >= lineEnd || begin >= end) continue;
    const std::uint32_t b = std::max(begin, line.begin);
    const std::uint32_t e = std::min(end, lineEnd);
    const std::vector<float>& advances = line.shaped.charAdvances;
    const auto caret = [&](std::uint32_t at) {
      double x = 0.0;
      const std::size_t upto = std::min<std::size_t>(at - line.begin, advances.size());
      for (std::size_t k = 0; k < upto; ++k) x += advances[k];
      return x;
    };
    double x0 = caret(b);
    double x1 = caret(e);
    if (x0 > x1) std::swap(x0, x1);
    if (line.rightToLeft) {
      bool found = false;
      double g0 = 0.0, g1 = 0.0;
      for (const zk::text::ShapedGlyph& glyph : line.shaped.glyphs) {
        const std::uint32_t at = line.begin + glyph.cluster;
        if (at < b || at >= e) continue;
        const double gl = glyph.x;
        const double gr = static_cast<double>(glyph.x) + glyph.advance;
        g0 = found ? std::min(g0, std::min(gl, gr)) : std::min(gl, gr);
        g1 = found ? std::max(g1, std::max(gl, gr)) : std::max(gl, gr);
        found = true;
      }
      if (found) {
        x0 = g0;
        x1 = g1;
      }
    }
    x0 += line.x;
    x1 += line.x;
    if (!any) {
      left = x0;
      right = x1;
      top = line.top;
      bottom = line.bottom;
      first = static_cast<std::uint32_t>(index);
      any = true;
    }
    left = std::min(left, x0);
    right = std::max(right, x1);
    top = std::min(top, line.top);
    bottom = std::max(bottom, line.bottom);
    last = static_cast<std::uint32_t>(index);
  }
  if (!any || !(left < right) || !(top < bottom)) return false;
  rect = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right), static_cast<float>(bottom)};
  if (firstLine != nullptr) *firstLine = first;
  if (lastLine != nullptr) *lastLine = last;
  return true;
}

TitleLayoutMetrics MeasureBuiltTitleLayout(const TitleRenderRequest& request, const TitleLayout& layout,
                                           const std::vector<TitleTextRange>& ranges) {
  TitleLayoutMetrics metrics;
  metrics.plate = {static_cast<float>(layout.boxX), static_cast<float>(layout.boxY),
                   static_cast<float>(layout.boxX + layout.boxWidth),
                   static_cast<float>(layout.boxY + layout.boxHeight)};
  metrics.boxWidth = static_cast<float>(layout.boxWidth);
  metrics.boxHeight = static_cast<float>(layout.boxHeight);
  if (request.hugText) {
    metrics.textBox = {metrics.plate.left + request.paddingLeft, metrics.plate.top + request.paddingTop,
                       metrics.plate.right - request.paddingRight, metrics.plate.bottom - request.paddingBottom};
  } else {
    const float left = request.boxX + request.paddingLeft;
    const float top = request.boxY + request.paddingTop;
    metrics.textBox = {left, top, left + static_cast<float>(layout.layoutWidth),
                       top + static_cast<float>(layout.layoutHeight)};
  }
  const std::wstring& text = request.text;
  const auto length = static_cast<std::uint32_t>(text.size());
  const std::int32_t align = EffectiveTitleAlign(request.align);
  if (!text.empty()) {
    for (const TitleFrameLine& line : layout.lines) {
      TitleLineMetrics out;
      out.begin = line.begin;
      std::uint32_t end = line.end;
      while (end > out.begin && IsBreak(text[end - 1])) --end;
      out.end = end;
      std::uint32_t visible = end;
      while (visible > out.begin && IsWhite(text[visible - 1])) --visible;
      TitleRect box;
      const float anchor = align == kTitleAlignCenter  ? 0.5f * (metrics.textBox.left + metrics.textBox.right)
                           : align == kTitleAlignRight ? metrics.textBox.right
                                                       : metrics.textBox.left;
      out.rect.left = out.rect.right = anchor;
      if (visible > out.begin && RangeBoxInFrame(layout.lines, out.begin, visible, box)) {
        out.rect.left = box.left;
        out.rect.right = box.right;
      }
      out.rect.top = static_cast<float>(line.top);
      out.rect.bottom = static_cast<float>(line.bottom);
      out.baseline = static_cast<float>(line.baseline);
      metrics.lines.push_back(out);
    }
  }
  for (const TitleTextRange& range : ranges) {
    TitleRangeMetrics out;
    out.begin = range.begin;
    out.end = range.end;
    if (range.begin < range.end && range.end <= length) {
      std::uint32_t end = range.end;
      while (end > range.begin && IsWhite(text[end - 1])) --end;
      TitleRect box;
      std::uint32_t first = 0, last = 0;
      if (end > range.begin && RangeBoxInFrame(layout.lines, range.begin, end, box, &first, &last)) {
        out.found = true;
        out.rect = box;
        out.firstLine = first;
        out.lastLine = last;
      }
    }
    metrics.ranges.push_back(out);
  }
  detail::FinishTitleLayoutMetrics(metrics);
  return metrics;
}

std::optional<TitleLayoutMetrics> MeasureTitleLayout(const TitleRenderRequest& request,
                                                     const std::vector<TitleTextRange>& ranges, std::string& error) {
  error.clear();
  if (request.width <= 0 || request.height <= 0) {
    error = kTitleRequestInvalid;
    return std::nullopt;
  }
  TitleLayout layout;
  if (!BuildTitleLayout(request, layout)) {
    error = kTitleLayoutFailed;
    return std::nullopt;
  }
  return MeasureBuiltTitleLayout(request, layout, ranges);
}

namespace detail {

void FinishTitleLayoutMetrics(TitleLayoutMetrics& metrics) {
  const TitleRect& box = metrics.textBox;
  if (metrics.lines.empty()) {
    metrics.paragraph = {box.left, box.top, box.left, box.top};
    metrics.lastLineFitting = -1;
    metrics.overflows = false;
    return;
  }
  TitleRect p = metrics.lines.front().rect;
  for (const TitleLineMetrics& line : metrics.lines) {
    p.left = std::min(p.left, line.rect.left);
    p.top = std::min(p.top, line.rect.top);
    p.right = std::max(p.right, line.rect.right);
    p.bottom = std::max(p.bottom, line.rect.bottom);
  }
  metrics.paragraph = p;
  metrics.lastLineFitting = -1;
  for (std::size_t i = 0; i < metrics.lines.size(); ++i) {
    if (!(metrics.lines[i].rect.bottom <= box.bottom + 0.01f)) break;
    metrics.lastLineFitting = static_cast<std::int32_t>(i);
  }
  metrics.overflows = p.left < box.left - 0.01f || p.top < box.top - 0.01f || p.right > box.right + 0.01f ||
                      p.bottom > box.bottom + 0.01f;
}

std::vector<TitleRect> TitleBackgroundPlates(const TitleRenderRequest& request, const TitleLayoutMetrics& metrics) {
  std::vector<TitleRect> plates;
  if (request.backgroundFit != kTitleBackgroundText && request.backgroundFit != kTitleBackgroundLines) return plates;
  const float padL = std::max(request.paddingLeft, 0.0f);
  const float padT = std::max(request.paddingTop, 0.0f);
  const float padR = std::max(request.paddingRight, 0.0f);
  const float padB = std::max(request.paddingBottom, 0.0f);
  std::vector<TitleRect> rects;
  for (const TitleLineMetrics& line : metrics.lines) {
    if (!line.rect.Empty()) rects.push_back(line.rect);
  }
  if (rects.empty()) return plates;
  if (request.backgroundFit == kTitleBackgroundText) {
    TitleRect u = rects.front();
    for (const TitleRect& r : rects) {
      u.left = std::min(u.left, r.left);
      u.top = std::min(u.top, r.top);
      u.right = std::max(u.right, r.right);
      u.bottom = std::max(u.bottom, r.bottom);
    }
    plates.push_back({u.left - padL, u.top - padT, u.right + padR, u.bottom + padB});
    return plates;
  }
  for (std::size_t i = 0; i < rects.size(); ++i) {
    TitleRect r{rects[i].left - padL, rects[i].top, rects[i].right + padR, rects[i].bottom};
    if (i == 0) r.top -= padT;
    if (i + 1 == rects.size()) r.bottom += padB;
    plates.push_back(r);
  }
  return plates;
}

}  // namespace detail

}  // namespace mt::gfx
