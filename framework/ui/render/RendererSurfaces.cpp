// Pictures in the interface without a copy through the interface's own image
// store: on the display-list path the picture's texture is adopted into the
// image table; on the immediate path a hole is cut into the bitmap and the
// picture is composed under it when the frame is shown.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/ui/render/GpuRenderPath.h"
#include "framework/ui/render/Renderer.h"
#include "framework/ui/render/detail/RendererImpl.h"

namespace zk::ui {
namespace {

bool HasArea(const zk::Rect& r) {
  return r.width > 0.0f && r.height > 0.0f;
}

bool UsablePicture(const Texture* texture, int width, int height) {
  if (texture == nullptr || width < 1 || height < 1) return false;
  const TextureDescriptor& d = texture->Descriptor();
  return d.width == static_cast<std::uint32_t>(width) && d.height == static_cast<std::uint32_t>(height) &&
         d.depth == 1 && (d.format == PixelFormat::Bgra8Unorm || d.format == PixelFormat::Bgr10A2Unorm);
}

// The texture's first level as BGRA8 words (10-bit channels keep their top 8 bits).
std::vector<std::uint32_t> PictureWords(const Texture& texture) {
  std::vector<std::uint32_t> words;
  const std::shared_ptr<const TextureImage> image = texture.Contents();
  if (image == nullptr) return words;
  const std::uint32_t w = image->Width();
  const std::uint32_t h = image->Height();
  words.resize(static_cast<std::size_t>(w) * h);
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* row = image->Level(0) + y * image->RowBytes();
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint32_t v = 0;
      std::memcpy(&v, row + x * 4, 4);
      if (texture.Format() == PixelFormat::Bgr10A2Unorm) {
        const std::uint32_t b = (v & 0x3FF) >> 2, g = ((v >> 10) & 0x3FF) >> 2, r = ((v >> 20) & 0x3FF) >> 2;
        const std::uint32_t a = ((v >> 30) & 3) * 85;
        v = (a << 24) | (r << 16) | (g << 8) | b;
      }
      words[static_cast<std::size_t>(y) * w + x] = v;
    }
  }
  return words;
}

// Image coordinates (0..1 over the source) to the unit destination square,
// for a picture turned clockwise by quarter turns.
zk::Matrix3x2 RotationOf(SurfaceRotation rotation) {
  switch (rotation) {
    case SurfaceRotation::Rotate90:
      return {0, 1, -1, 0, 1, 0};
    case SurfaceRotation::Rotate180:
      return {-1, 0, 0, -1, 1, 1};
    case SurfaceRotation::Rotate270:
      return {0, -1, 1, 0, 0, 1};
    case SurfaceRotation::None:
    default:
      return {};
  }
}

}  // namespace

std::array<zk::Point, 4> TransformedCorners(const zk::Rect& r, const zk::Matrix3x2& m) {
  return {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}), m.Apply({r.x, r.y + r.height}),
          m.Apply({r.x + r.width, r.y + r.height})};
}

bool Renderer::DrawPresentationSurface(Texture* texture, int width, int height, const zk::Rect& dest, float opacity,
                                       SurfaceRotation rotation) {
  if (gpuPath_ != nullptr) {
    if (height < 1 || width < 1 || texture == nullptr || currentList_ == nullptr || !HasArea(dest)) return false;
    const std::uint32_t slot = gpuPath_->AdoptMetalTexture(texture, texture, width, height, 0);
    if (slot == render::kNoImage) {
      currentList_->unsupportedCount += 1;
      return false;
    }
    impl_->presentationDrawsThisFrame += 1;
    if (Suppressed(kSuppressImage)) return true;
    const float cx = dest.x + dest.width * 0.5f;
    const float cy = dest.y + dest.height * 0.5f;
    zk::Rect image = dest;
    bool pushed = true;
    switch (rotation) {
      case SurfaceRotation::Rotate90:
        PushTransform({0, 1, -1, 0, cx + cy, cy - cx});
        image = {cx - dest.height * 0.5f, cy - dest.width * 0.5f, dest.height, dest.width};
        break;
      case SurfaceRotation::Rotate180:
        PushTransform({-1, 0, 0, -1, 2 * cx, 2 * cy});
        break;
      case SurfaceRotation::Rotate270:
        PushTransform({0, -1, 1, 0, cx - cy, cx + cy});
        image = {cx - dest.height * 0.5f, cy - dest.width * 0.5f, dest.height, dest.width};
        break;
      case SurfaceRotation::None:
        pushed = false;
        break;
      default:
        PushTransform(zk::Matrix3x2{});
        break;
    }
    currentList_->AddImageRegion(image, slot, opacity, 0, 0, 1, 1, false);
    if (pushed) PopTransform();
    return true;
  }
  if (impl_ == nullptr || !HasContext() || !UsablePicture(texture, width, height) || !HasArea(dest)) return false;
  const float o = std::clamp(opacity * CgOpacity(), 0.0f, 1.0f);
  if (o == 0.0f) return true;
  raster::Canvas& c = *impl_->context;
  c.Save();
  c.SetBlendMode(raster::BlendMode::DestinationOut);
  c.FillRect(dest, {0, 0, 0, o});
  c.Restore();
  impl_->presentationDraws.push_back({texture->shared_from_this(),
                                      TransformedCorners(dest, CurrentTransform()),
                                      {0, 0, 1, 1},
                                      {0, 0, static_cast<float>(width_) / scale_, static_cast<float>(height_) / scale_},
                                      o,
                                      rotation});
  return true;
}

bool Renderer::DrawPresentationSurfaceRegion(Texture* texture, int width, int height, const zk::Rect& source,
                                             const zk::Rect& dest, const zk::Matrix3x2& transform, const zk::Rect& clip,
                                             float opacity) {
  if (gpuPath_ != nullptr) {
    if (!HasArea(source) || !HasArea(dest) || !HasArea(clip) || width < 1 || height < 1 || texture == nullptr ||
        currentList_ == nullptr) {
      return false;
    }
    const std::uint32_t slot = gpuPath_->AdoptMetalTexture(texture, texture, width, height, 0);
    if (slot == render::kNoImage) {
      currentList_->unsupportedCount += 1;
      return false;
    }
    impl_->presentationDrawsThisFrame += 1;
    if (Suppressed(kSuppressImage)) return true;
    PushClip(clip);
    PushTransform(transform);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    currentList_->AddImageRegion(dest, slot, opacity, source.x / w, source.y / h, (source.x + source.width) / w,
                                 (source.y + source.height) / h, false);
    PopTransform();
    PopClip();
    return true;
  }
  if (impl_ == nullptr || !HasContext() || !HasArea(source) || !HasArea(dest) || !HasArea(clip) ||
      !UsablePicture(texture, width, height)) {
    return false;
  }
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float x0 = std::max(source.x, 0.0f), y0 = std::max(source.y, 0.0f);
  const float x1 = std::min(source.x + source.width, w), y1 = std::min(source.y + source.height, h);
  if (!(x1 > x0) || !(y1 > y0)) return false;
  const float o = std::clamp(opacity * CgOpacity(), 0.0f, 1.0f);
  if (o == 0.0f) return true;
  const zk::Matrix3x2 m = transform * CurrentTransform();
  raster::Canvas& c = *impl_->context;
  c.Save();
  c.ClipToRect(clip);
  c.ConcatTransform(transform);
  c.SetBlendMode(raster::BlendMode::DestinationOut);
  c.FillRect(dest, {0, 0, 0, o});
  c.Restore();
  const zk::Rect bounds = CurrentTransform().TransformBounds(clip);
  const float tw = static_cast<float>(width_) / scale_, th = static_cast<float>(height_) / scale_;
  const float left = std::max(bounds.x, 0.0f), top = std::max(bounds.y, 0.0f);
  const float right = std::min(bounds.x + bounds.width, tw), bottom = std::min(bounds.y + bounds.height, th);
  if (right > left && bottom > top) {
    impl_->presentationDraws.push_back({texture->shared_from_this(),
                                        TransformedCorners(dest, m),
                                        {x0 / w, y0 / h, (x1 - x0) / w, (y1 - y0) / h},
                                        {left, top, right - left, bottom - top},
                                        o,
                                        SurfaceRotation::None});
  }
  return true;
}

void Renderer::ComposePictures(std::vector<std::uint8_t>& out, bool backdrop) const {
  std::vector<std::uint32_t> target(static_cast<std::size_t>(width_) * height_, 0xFF000000u);
  raster::Canvas canvas(target.data(), static_cast<int>(width_), static_cast<int>(height_), width_);
  const zk::Rect whole{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
  if (backdrop) {
    const std::vector<std::uint32_t> words = PictureWords(*impl_->backdropTexture);
    if (!words.empty())
      canvas.DrawImage({words.data(), static_cast<int>(width_), static_cast<int>(height_), width_, true}, whole);
  }
  for (const Impl::PresentationDraw& draw : impl_->presentationDraws) {
    const std::vector<std::uint32_t> words = PictureWords(*draw.texture);
    if (words.empty()) continue;
    const int tw = static_cast<int>(draw.texture->Width());
    const int th = static_cast<int>(draw.texture->Height());
    canvas.Save();
    canvas.SetTransform({});
    canvas.ClipToRect(
        {draw.clip.x * scale_, draw.clip.y * scale_, draw.clip.width * scale_, draw.clip.height * scale_});
    // The unit square onto the corners (in pixels), the picture turned inside it.
    const zk::Point tl = draw.corners[0], tr = draw.corners[1], bl = draw.corners[2];
    canvas.SetTransform({(tr.x - tl.x) * scale_, (tr.y - tl.y) * scale_, (bl.x - tl.x) * scale_, (bl.y - tl.y) * scale_,
                         tl.x * scale_, tl.y * scale_});
    canvas.ConcatTransform(RotationOf(draw.rotation));
    canvas.SetAlpha(draw.opacity);
    const zk::Rect source{draw.source.x * static_cast<float>(tw), draw.source.y * static_cast<float>(th),
                          draw.source.width * static_cast<float>(tw), draw.source.height * static_cast<float>(th)};
    canvas.DrawImage({words.data(), tw, th, static_cast<std::size_t>(tw), false}, {0, 0, 1, 1}, source);
    canvas.Restore();
  }
  canvas.SetInterpolation(raster::Interpolation::None);
  canvas.DrawImage(
      {impl_->bitmap.data(), static_cast<int>(width_), static_cast<int>(height_), impl_->rowPitch / 4, false}, whole);
  out.resize(target.size() * 4);
  std::memcpy(out.data(), target.data(), out.size());
}

}  // namespace zk::ui
