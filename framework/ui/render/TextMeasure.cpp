#include "framework/ui/render/TextMeasure.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/text/LineBreaking.h"
#include "framework/text/Localization.h"
#include "framework/ui/render/detail/TextCaches.h"
#include "framework/ui/theme/Theme.h"

namespace zk::ui {
namespace {

struct MeasureTextKey {
  std::wstring text;
  std::int32_t sizeTenths = 0;
  std::uint8_t bold = 0;
  std::int32_t maxWidthTenths = 0;
  std::uint16_t family = 0;
  std::uint64_t themeGeneration = 0;
  std::uint8_t italic = 0;
  friend bool operator==(const MeasureTextKey&, const MeasureTextKey&) = default;
};

struct MeasureTextKeyHash {
  std::size_t operator()(const MeasureTextKey& k) const noexcept {
    std::size_t h = render::detail::HashText(k.text);
    render::detail::HashCombine(h, static_cast<std::uint32_t>(k.sizeTenths));
    render::detail::HashCombine(h, k.bold);
    render::detail::HashCombine(h, static_cast<std::uint32_t>(k.maxWidthTenths));
    render::detail::HashCombine(h, k.family);
    render::detail::HashCombine(h, k.themeGeneration);
    render::detail::HashCombine(h, k.italic);
    return h;
  }
};

using MeasureCache = render::detail::FifoCache<MeasureTextKey, zk::Size, MeasureTextKeyHash>;

MeasureCache& TheCache() {
  static MeasureCache* cache = new MeasureCache(2048);
  return *cache;
}

std::int32_t Tenths(float v) {
  return static_cast<std::int32_t>(v * 10.0f + 0.5f);
}

}  // namespace

zk::Size MeasureResolvedText(std::wstring_view text, const ResolvedFont& font, float maxWidth) {
  if (text.empty() || !font.face) return {0.0f, 0.0f};
  const text::FontRequest request = font.Request();
  if (maxWidth < kSingleLineWidth) {
    const std::vector<text::WrappedLine> lines = text::WrapText(text, request, maxWidth);
    float width = 0.0f;
    for (const text::WrappedLine& l : lines) width = std::max(width, l.width);
    const float lineHeight = font.face->Metrics(font.size).Height();
    return {width, std::ceil(lineHeight * static_cast<float>(lines.size()))};
  }
  const text::ShapedLine line = text::ShapeLine(text, request);
  return {std::min(line.width, maxWidth), line.metrics.Height()};
}

zk::Size MeasureUiText(std::wstring_view text, float size, bool bold, float maxWidth, FontFamily family, bool translate,
                       bool italic) {
  if (text.empty()) return {0.0f, 0.0f};
  if (size <= 0.0f) size = DefaultTextSize(family);
  MeasureTextKey key;
  key.text = translate ? zk::text::TranslateUiText(text) : std::wstring(text);
  const float width = std::clamp(maxWidth, 1.0f, 1000000.0f);
  key.sizeTenths = Tenths(size);
  key.bold = bold ? 1 : 0;
  key.maxWidthTenths = Tenths(width);
  key.family = static_cast<std::uint16_t>(family);
  key.themeGeneration = ThemeGeneration();
  key.italic = italic ? 1 : 0;
  MeasureCache& cache = TheCache();
  if (const zk::Size* hit = cache.Find(key)) return *hit;
  const ResolvedFont font = ResolveFont(family, size, bold, italic);
  if (!font.face) return {0.0f, 0.0f};  // nothing cached: the next call tries again
  const zk::Size measured = MeasureResolvedText(key.text, font, width);
  cache.Insert(key, measured);
  return measured;
}

float UiTextLineHeight(float size, bool bold, FontFamily family, bool italic) {
  return MeasureUiText(L"Mg", size, bold, 1000000.0f, family, true, italic).height;
}

std::size_t CachedUiTextMeasureCount() {
  return TheCache().Size();
}

}  // namespace zk::ui
