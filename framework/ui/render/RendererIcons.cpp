// Interface icons: the display-list path records the markup and the glyph atlas
// rasterizes it; the immediate path rasterizes the icon at its pixel size with the same
// path reader, tints it and keeps it in a small cache (512 entries, oldest insertion
// first out, keyed by the markup's address, pixel size and colour).

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/ui/render/IconPath.h"
#include "framework/ui/render/Renderer.h"
#include "framework/ui/render/detail/RendererImpl.h"
#include "framework/ui/render/detail/RendererText.h"

namespace zk::ui {
namespace {

std::uint32_t Channel(float v) {
  return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

std::uint32_t Rgba(const zk::Color& c) {
  return Channel(c.r) << 24 | Channel(c.g) << 16 | Channel(c.b) << 8 | Channel(c.a);
}

}  // namespace

void Renderer::DrawSvgIcon(const char* markup, const zk::Rect& dest, const zk::Color& color) {
  if (countPaintOps) paintOps.icons += 1;
  const bool area = dest.width > 0.0f && dest.height > 0.0f;
  if (markup == nullptr || !area) return;
  if (currentList_ != nullptr) currentList_->AddIconMarkup(dest, render::PackColor(color), markup);
  if (!HasContext() || Suppressed(kSuppressIcon)) return;
  const zk::Size box = render::ParseSvgViewBox(markup);
  const float g = std::min(dest.height / box.height, dest.width / box.width);
  const float w = box.width * g, h = box.height * g;
  const zk::Rect icon{dest.x + (dest.width - w) / 2.0f, dest.y + (dest.height - h) / 2.0f, w, h};
  const int pw = std::max(1, static_cast<int>(std::lround(w * scale_)));
  const int ph = std::max(1, static_cast<int>(std::lround(h * scale_)));
  const render::IconTintKey key{markup, pw, ph, Rgba(color)};
  render::TextState& t = Text();
  const render::TintedIcon* tinted = t.iconTints.Find(key);
  if (tinted == nullptr) {
    std::vector<std::uint8_t> coverage;
    if (!render::RasterizeIcon(markup, pw, ph, coverage)) return;  // nothing cached: tried again next time
    render::TintedIcon made;
    made.width = pw;
    made.height = ph;
    made.pixels.resize(coverage.size());
    const float r = std::clamp(color.r, 0.0f, 1.0f), gr = std::clamp(color.g, 0.0f, 1.0f);
    const float b = std::clamp(color.b, 0.0f, 1.0f), a = std::clamp(color.a, 0.0f, 1.0f);
    for (std::size_t i = 0; i < coverage.size(); ++i) {
      // The icon's coverage keeps its shape; the colour replaces its own (premultiplied).
      const float alpha = a * static_cast<float>(coverage[i]) / 255.0f;
      made.pixels[i] = static_cast<std::uint32_t>(alpha * 255.0f + 0.5f) << 24 |
                       static_cast<std::uint32_t>(r * alpha * 255.0f + 0.5f) << 16 |
                       static_cast<std::uint32_t>(gr * alpha * 255.0f + 0.5f) << 8 |
                       static_cast<std::uint32_t>(b * alpha * 255.0f + 0.5f);
    }
    tinted = &t.iconTints.Insert(key, std::move(made));
  }
  raster::Canvas& c = *impl_->context;
  c.Save();
  c.SetAlpha(CgOpacity());
  c.SetInterpolation(raster::Interpolation::High);
  c.DrawImage({tinted->pixels.data(), tinted->width, tinted->height, static_cast<std::size_t>(tinted->width), false},
              icon);
  c.Restore();
}

std::size_t Renderer::CachedIconTintCount() const {
  return text_ ? text_->iconTints.Size() : 0;
}

bool Renderer::IconTintCached(const char* markup, int pixelWidth, int pixelHeight, const zk::Color& color) const {
  return text_ != nullptr && text_->iconTints.Find({markup, pixelWidth, pixelHeight, Rgba(color)}) != nullptr;
}

}  // namespace zk::ui
