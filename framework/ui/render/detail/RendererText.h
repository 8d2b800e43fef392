#pragma once
// The renderer's text and icon state: the measure, trim, line and paragraph caches,
// the tinted icon cache of the immediate path and the glyph atlas of the display-list
// path. Only the renderer's sources include this.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/text/TextShaping.h"
#include "framework/ui/render/GlyphAtlas.h"
#include "framework/ui/render/Renderer.h"
#include "framework/ui/render/detail/TextCaches.h"

namespace zk::ui::render {

struct TextLayoutKey {
  std::wstring text;
  float maxWidth = 0.0f;
  std::int32_t sizeTenths = 0;
  std::int32_t bold = 0;
  std::int32_t italic = 0;
  std::int32_t family = 0;
  std::uint64_t themeGeneration = 0;
  friend bool operator==(const TextLayoutKey&, const TextLayoutKey&) = default;
};
struct TextLayoutKeyHash {
  std::size_t operator()(const TextLayoutKey& k) const noexcept {
    std::size_t h = detail::HashText(k.text);
    detail::HashCombine(h, detail::FloatBits(k.maxWidth));
    detail::HashCombine(h, static_cast<std::uint32_t>(k.sizeTenths));
    detail::HashCombine(h, static_cast<std::uint32_t>(k.bold));
    detail::HashCombine(h, static_cast<std::uint32_t>(k.italic));
    detail::HashCombine(h, static_cast<std::uint32_t>(k.family));
    detail::HashCombine(h, k.themeGeneration);
    return h;
  }
};

struct TextLineKey {
  std::wstring text;
  float width = 0.0f;
  float red = 0.0f, green = 0.0f, blue = 0.0f, alpha = 0.0f;
  std::int32_t sizeTenths = 0;
  std::int32_t bold = 0;
  std::int32_t italic = 0;
  std::int32_t family = 0;
  std::int32_t ellipsis = 0;
  std::uint64_t themeGeneration = 0;
  friend bool operator==(const TextLineKey&, const TextLineKey&) = default;
};
struct TextLineKeyHash {
  std::size_t operator()(const TextLineKey& k) const noexcept {
    std::size_t h = detail::HashText(k.text);
    for (float f : {k.width, k.red, k.green, k.blue, k.alpha}) detail::HashCombine(h, detail::FloatBits(f));
    for (std::int32_t v : {k.sizeTenths, k.bold, k.italic, k.family, k.ellipsis}) {
      detail::HashCombine(h, static_cast<std::uint32_t>(v));
    }
    detail::HashCombine(h, k.themeGeneration);
    return h;
  }
};
struct HeldTextLine {
  text::ShapedLine line;
  double width = 0.0, ascent = 0.0, descent = 0.0, leading = 0.0;
};

struct ParagraphKey {
  std::wstring text;
  float width = 0.0f, height = 0.0f;
  std::int32_t sizeTenths = 0;
  std::int32_t bold = 0;
  std::int32_t alignment = 0;
  std::int32_t family = 0;
  std::uint64_t themeGeneration = 0;
  friend bool operator==(const ParagraphKey&, const ParagraphKey&) = default;
};
struct ParagraphKeyHash {
  std::size_t operator()(const ParagraphKey& k) const noexcept {
    std::size_t h = detail::HashText(k.text);
    detail::HashCombine(h, detail::FloatBits(k.width));
    detail::HashCombine(h, detail::FloatBits(k.height));
    for (std::int32_t v : {k.sizeTenths, k.bold, k.alignment, k.family}) {
      detail::HashCombine(h, static_cast<std::uint32_t>(v));
    }
    detail::HashCombine(h, k.themeGeneration);
    return h;
  }
};
struct ParagraphLine {
  float top = 0.0f;  // below the rectangle's top
  float lineHeight = 0.0f;
  std::wstring text;
};
struct ParagraphLayout {
  float height = 0.0f;  // the frame height used
  std::vector<ParagraphLine> lines;
};

struct IconTintKey {
  const char* markup = nullptr;
  std::int32_t pixelWidth = 0;
  std::int32_t pixelHeight = 0;
  std::uint32_t rgba = 0;
  friend bool operator==(const IconTintKey&, const IconTintKey&) = default;
};
struct IconTintKeyHash {
  std::size_t operator()(const IconTintKey& k) const noexcept {
    std::size_t h = std::hash<const void*>()(k.markup);
    detail::HashCombine(h, static_cast<std::uint32_t>(k.pixelWidth));
    detail::HashCombine(h, static_cast<std::uint32_t>(k.pixelHeight));
    detail::HashCombine(h, k.rgba);
    return h;
  }
};
// A tinted icon: premultiplied BGRA words, pixelWidth × pixelHeight.
struct TintedIcon {
  std::vector<std::uint32_t> pixels;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

inline constexpr std::size_t kTextCacheCapacity = 2048;
inline constexpr std::size_t kParagraphCacheCapacity = 4096;
inline constexpr std::size_t kIconTintCapacity = 512;

struct TextState {
  detail::FifoCache<TextLayoutKey, zk::Size, TextLayoutKeyHash> measures{kTextCacheCapacity};
  detail::FifoCache<TextLayoutKey, TextTrimMetrics, TextLayoutKeyHash> trims{kTextCacheCapacity};
  detail::FifoCache<TextLineKey, HeldTextLine, TextLineKeyHash> lines{kTextCacheCapacity};
  std::unordered_map<ParagraphKey, ParagraphLayout, ParagraphKeyHash> paragraphs;
  detail::FifoCache<IconTintKey, TintedIcon, IconTintKeyHash> iconTints{kIconTintCapacity};
  GlyphAtlas atlas;

  // Everything held in device pixels of the old scale.
  void ClearForScale() {
    measures.Clear();
    trims.Clear();
    lines.Clear();
  }
};

}  // namespace zk::ui::render
