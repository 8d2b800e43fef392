// Image operations: caller-owned pixels drawn by key and version, textures by
// handle, sprites from a texture. On the display-list path pixels go into the
// render path's image table and an image command refers to the slot; on the
// immediate path the renderer keeps its own copy and draws it at once.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "framework/core/AppInfo.h"
#include "framework/core/EmbeddedResources.h"
#include "framework/core/Unicode.h"
#include "framework/ui/render/GpuRenderPath.h"
#include "framework/ui/render/Renderer.h"
#include "framework/ui/render/detail/RendererImpl.h"
#include "framework/ui/render/image/ImageFiles.h"

namespace zk::ui {
namespace {

bool HasArea(const zk::Rect& r) {
  return r.width > 0.0f && r.height > 0.0f;
}

struct Uv {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

Uv UvOf(const zk::Rect* source, float w, float h) {
  if (source == nullptr || !HasArea(*source) || !(w > 0.0f) || !(h > 0.0f)) return {};
  return {source->x / w, source->y / h, (source->x + source->width) / w, (source->y + source->height) / h};
}

raster::Interpolation InterpolationFor(ImageSampling sampling, const zk::Rect& dest, const zk::Rect& source,
                                       float imageWidth, float imageHeight) {
  if (sampling == ImageSampling::Nearest) return raster::Interpolation::None;
  if (sampling != ImageSampling::Smooth) return raster::Interpolation::Low;
  const float sw = source.width > 0.0f ? source.width : imageWidth;
  const float sh = source.height > 0.0f ? source.height : imageHeight;
  const float reduction = std::min(dest.height / sh, dest.width / sw);
  return reduction < 0.95f ? raster::Interpolation::High : raster::Interpolation::Low;
}

std::uint8_t EncodeSrgb(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  const float e = c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
  return static_cast<std::uint8_t>(255.0f * e + 0.5f);
}

float HalfToFloat(std::uint16_t h) {
  const std::uint32_t sign = (h >> 15) & 1;
  const std::uint32_t exponent = (h >> 10) & 0x1F;
  const std::uint32_t mantissa = h & 0x3FF;
  float v;
  if (exponent == 0) {
    v = std::ldexp(static_cast<float>(mantissa), -24);
  } else if (exponent == 31) {
    v = mantissa == 0 ? INFINITY : NAN;
  } else {
    v = std::ldexp(static_cast<float>(mantissa | 0x400), static_cast<int>(exponent) - 25);
  }
  return sign ? -v : v;
}

}  // namespace

std::uint32_t Renderer::CreateTexture(const void* pixels, int width, int height, ImageAlpha alpha) {
  if (width <= 0 || height <= 0 || pixels == nullptr || impl_ == nullptr) return 0;
  if (gpuPath_ != nullptr) {
    const std::uint32_t handle = nextTextureHandle_++;
    auto record = std::make_unique<Impl::GpuTexture>();
    record->width = width;
    record->height = height;
    const std::uint32_t slot =
        gpuPath_->AcquireImage(record.get(), pixels, width, height, 1, alpha == ImageAlpha::Premultiplied, false);
    if (slot == render::kNoImage) return 0;  // the handle number stays used
    record->imageIndex = slot;
    impl_->gpuTextures[handle] = std::move(record);
    return handle;
  }
  Impl::Held held;
  try {
    held.pixels.assign(static_cast<const std::uint32_t*>(pixels),
                       static_cast<const std::uint32_t*>(pixels) + static_cast<std::size_t>(width) * height);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  held.width = width;
  held.height = height;
  held.alpha = alpha;
  const std::uint32_t handle = nextTextureHandle_++;
  impl_->imagesByHandle[handle] = std::move(held);
  return handle;
}

std::uint32_t Renderer::CreateLinearTexture(const std::uint16_t* rgb, int width, int height) {
  if (width <= 0 || height <= 0 || rgb == nullptr || impl_ == nullptr) return 0;
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    for (int c = 0; c < 3; ++c) {
      bgra[i * 4 + (2 - c)] = EncodeSrgb(std::min(static_cast<float>(rgb[i * 3 + c]) / 65535.0f, 1.0f));
    }
    bgra[i * 4 + 3] = 255;
  }
  return CreateTexture(bgra.data(), width, height, ImageAlpha::Opaque);
}

std::uint32_t Renderer::CreateLinearTextureHalf(const std::uint16_t* rgbaHalf, int width, int height) {
  if (width <= 0 || height <= 0 || rgbaHalf == nullptr || impl_ == nullptr) return 0;
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    for (int c = 0; c < 3; ++c) {
      float v = HalfToFloat(rgbaHalf[i * 4 + c]);
      if (std::isnan(v)) v = 0.0f;
      bgra[i * 4 + (2 - c)] = EncodeSrgb(v);
    }
    bgra[i * 4 + 3] = 255;
  }
  return CreateTexture(bgra.data(), width, height, ImageAlpha::Opaque);
}

bool Renderer::UpdateTexture(std::uint32_t handle, const void* pixels, int width, int height) {
  if (pixels == nullptr || impl_ == nullptr) return false;
  if (gpuPath_ != nullptr) {
    auto found = impl_->gpuTextures.find(handle);
    if (found == impl_->gpuTextures.end() || found->second->width != width || found->second->height != height) {
      return false;
    }
    Impl::GpuTexture& record = *found->second;
    record.version += 1;
    // Updates always arrive premultiplied.
    record.imageIndex = gpuPath_->AcquireImage(&record, pixels, width, height, record.version, true, false);
    return record.imageIndex != render::kNoImage;
  }
  auto found = impl_->imagesByHandle.find(handle);
  if (found == impl_->imagesByHandle.end() || width <= 0 || height <= 0 || found->second.width != width ||
      found->second.height != height) {
    return false;
  }
  std::memcpy(found->second.pixels.data(), pixels, static_cast<std::size_t>(width) * height * 4);
  return true;
}

void Renderer::ReleaseTexture(std::uint32_t handle) {
  if (impl_ == nullptr) return;
  auto found = impl_->gpuTextures.find(handle);
  if (found != impl_->gpuTextures.end()) {
    if (gpuPath_ != nullptr) gpuPath_->ReleaseImage(found->second.get());
    impl_->gpuTextures.erase(found);
    return;
  }
  impl_->imagesByHandle.erase(handle);
}

SizeF Renderer::TextureSize(std::uint32_t handle) const {
  if (impl_ == nullptr) return {};
  if (auto g = impl_->gpuTextures.find(handle); g != impl_->gpuTextures.end()) {
    return {static_cast<float>(g->second->width), static_cast<float>(g->second->height)};
  }
  if (auto h = impl_->imagesByHandle.find(handle); h != impl_->imagesByHandle.end()) {
    return {static_cast<float>(h->second.width), static_cast<float>(h->second.height)};
  }
  return {};
}

void Renderer::DrawTexture(std::uint32_t handle, const zk::Rect& dest, const zk::Rect* source, float opacity,
                           ImageSampling sampling) {
  if (countPaintOps) paintOps.images += 1;
  if (!HasArea(dest) || Suppressed(kSuppressImage) || impl_ == nullptr) return;
  const SizeF size = TextureSize(handle);
  const Uv uv = UvOf(source, size.width, size.height);
  if (gpuPath_ != nullptr) {
    auto found = impl_->gpuTextures.find(handle);
    if (currentList_ == nullptr) return;
    if (found == impl_->gpuTextures.end() || found->second->imageIndex == render::kNoImage) {
      currentList_->unsupportedCount += 1;
      return;
    }
    currentList_->AddImageRegion(dest, found->second->imageIndex, opacity, uv.u0, uv.v0, uv.u1, uv.v1,
                                 sampling == ImageSampling::Nearest);
    return;
  }
  auto found = impl_->imagesByHandle.find(handle);
  if (!HasContext() || found == impl_->imagesByHandle.end()) return;
  const zk::Rect crop = source != nullptr && HasArea(*source) ? *source : zk::Rect{};
  raster::Canvas& c = *impl_->context;
  c.Save();
  c.SetInterpolation(InterpolationFor(sampling, dest, crop, size.width, size.height));
  c.SetAlpha(CgOpacity() * opacity);
  c.DrawImage(found->second.View(), dest, crop);
  c.Restore();
}

bool Renderer::DrawTextureAdjusted(std::uint32_t handle, const zk::Rect& dest, const zk::Rect& source,
                                   const ColorMatrix& matrix) {
  if (gpuPath_ == nullptr || impl_ == nullptr || currentList_ == nullptr || !HasArea(source)) return false;
  auto found = impl_->gpuTextures.find(handle);
  if (found == impl_->gpuTextures.end() || found->second->imageIndex == render::kNoImage || found->second->width <= 0 ||
      found->second->height <= 0) {
    return false;
  }
  const Impl::GpuTexture& t = *found->second;
  const Uv uv = UvOf(&source, static_cast<float>(t.width), static_cast<float>(t.height));
  currentList_->AddImageGraded(dest, t.imageIndex, 1.0f, uv.u0, uv.v0, uv.u1, uv.v1, &matrix.rows[0][0], t.linear,
                               false);
  return true;
}

void Renderer::DrawSprites(std::uint32_t handle, const Sprite* sprites, std::size_t count, ImageSampling sampling) {
  if (sprites == nullptr || count == 0 || impl_ == nullptr) return;
  if (countPaintOps) paintOps.images += static_cast<std::uint32_t>(count);
  if (gpuPath_ != nullptr) {
    auto found = impl_->gpuTextures.find(handle);
    if (found == impl_->gpuTextures.end() || found->second->imageIndex == render::kNoImage) {
      if (currentList_ != nullptr) currentList_->unsupportedCount += static_cast<std::uint32_t>(count);
      return;
    }
    const Impl::GpuTexture& t = *found->second;
    if (currentList_ == nullptr || Suppressed(kSuppressImage) || t.width <= 0 || t.height <= 0) return;
    for (std::size_t i = 0; i < count; ++i) {
      const Sprite& s = sprites[i];
      if (!HasArea(s.dest)) continue;
      Uv uv = UvOf(&s.source, static_cast<float>(t.width), static_cast<float>(t.height));
      if (s.flipX) std::swap(uv.u0, uv.u1);
      if (s.flipY) std::swap(uv.v0, uv.v1);
      const bool nearest = sampling == ImageSampling::Nearest;
      if (s.tint.r < 0.999f || s.tint.g < 0.999f || s.tint.b < 0.999f) {
        const float grade[20] = {s.tint.r, 0, 0, 0, 0, s.tint.g, 0, 0, 0, 0, s.tint.b, 0, 0, 0, 0, 1, 0, 0, 0, 0};
        currentList_->AddImageGraded(s.dest, t.imageIndex, s.tint.a, uv.u0, uv.v0, uv.u1, uv.v1, grade, false, nearest);
      } else {
        currentList_->AddImageRegion(s.dest, t.imageIndex, s.tint.a, uv.u0, uv.v0, uv.u1, uv.v1, nearest);
      }
    }
    return;
  }
  auto found = impl_->imagesByHandle.find(handle);
  if (!HasContext() || found == impl_->imagesByHandle.end()) return;
  raster::Canvas& c = *impl_->context;
  for (std::size_t i = 0; i < count; ++i) {
    const Sprite& s = sprites[i];
    // A sprite without a source rectangle has nothing to cut on this path.
    if (!HasArea(s.dest) || !HasArea(s.source)) continue;
    const zk::Rect source{std::round(s.source.x), std::round(s.source.y), std::round(s.source.width),
                          std::round(s.source.height)};
    if (!HasArea(source)) continue;
    c.Save();
    c.SetInterpolation(sampling == ImageSampling::Nearest ? raster::Interpolation::None : raster::Interpolation::Low);
    c.SetAlpha(CgOpacity() * s.tint.a);
    // Flips mirror the picture inside its destination.
    c.ConcatTransform({s.flipX ? -1.0f : 1.0f, 0.0f, 0.0f, s.flipY ? -1.0f : 1.0f,
                       s.flipX ? 2.0f * s.dest.x + s.dest.width : 0.0f,
                       s.flipY ? 2.0f * s.dest.y + s.dest.height : 0.0f});
    const zk::Color tint{s.tint.r, s.tint.g, s.tint.b, 1.0f};
    const bool tinted = s.tint.r < 1.0f || s.tint.g < 1.0f || s.tint.b < 1.0f;
    c.DrawImage(found->second.View(), s.dest, source, tinted ? &tint : nullptr);
    c.Restore();
  }
}

void Renderer::DrawImage(const ImageDraw& draw, const zk::Rect& dest) {
  if (draw.pixels == nullptr || draw.key == nullptr || draw.width <= 0 || draw.height <= 0 || !HasArea(dest)) return;
  if (draw.tiled) {
    DrawTiledImage(draw, dest);
    return;
  }
  if (countPaintOps) paintOps.images += 1;
  if (impl_ == nullptr || Suppressed(kSuppressImage)) return;
  const Uv uv = UvOf(&draw.source, static_cast<float>(draw.width), static_cast<float>(draw.height));
  if (gpuPath_ != nullptr) {
    const std::uint32_t slot = gpuPath_->AcquireImage(draw.key, draw.pixels, draw.width, draw.height, draw.version,
                                                      draw.alpha == ImageAlpha::Premultiplied, false);
    if (currentList_ == nullptr) return;
    if (slot == render::kNoImage) {
      currentList_->unsupportedCount += 1;
      return;
    }
    currentList_->AddImageRegion(dest, slot, draw.opacity, uv.u0, uv.v0, uv.u1, uv.v1,
                                 draw.sampling == ImageSampling::Nearest);
    return;
  }
  if (!HasContext()) return;
  Impl::Held& held = impl_->imagesByKey[draw.key];
  if (held.pixels.empty() || held.version != draw.version || held.width != draw.width || held.height != draw.height ||
      held.alpha != draw.alpha) {
    try {
      held.pixels.assign(
          static_cast<const std::uint32_t*>(draw.pixels),
          static_cast<const std::uint32_t*>(draw.pixels) + static_cast<std::size_t>(draw.width) * draw.height);
    } catch (const std::bad_alloc&) {
      impl_->imagesByKey.erase(draw.key);
      return;
    }
    held.width = draw.width;
    held.height = draw.height;
    held.version = draw.version;
    held.alpha = draw.alpha;
  }
  const zk::Rect crop = HasArea(draw.source) ? draw.source : zk::Rect{};
  raster::Canvas& c = *impl_->context;
  c.Save();
  c.SetInterpolation(
      InterpolationFor(draw.sampling, dest, crop, static_cast<float>(draw.width), static_cast<float>(draw.height)));
  c.SetAlpha(CgOpacity() * draw.opacity);
  c.DrawImage(held.View(), dest, crop);
  c.Restore();
}

void Renderer::DrawImage(const void* pixels, int width, int height, std::uint64_t version, const void* key,
                         const zk::Rect& dest, float opacity) {
  ImageDraw draw;
  draw.pixels = pixels;
  draw.width = width;
  draw.height = height;
  draw.version = version;
  draw.key = key;
  draw.opacity = opacity;
  DrawImage(draw, dest);
}

void Renderer::DrawTiledImage(const ImageDraw& draw, const zk::Rect& area) {
  if (draw.pixels == nullptr || draw.key == nullptr || draw.width <= 0 || draw.height <= 0 || !HasArea(area)) return;
  const float density = std::max(scale_, 1.0f);
  const float tw = static_cast<float>(draw.width) / density;
  const float th = static_cast<float>(draw.height) / density;
  if (!(tw > 0.0f) || !(th > 0.0f)) return;
  // The column and row through the tile origin that start at or before the area.
  auto align = [](float origin, float start, float tile) {
    if (origin > start) origin -= tile * std::ceil((origin - start) / tile);
    if (start >= origin + tile) origin += tile * std::floor((start - origin) / tile);
    return origin;
  };
  const float ox = align(draw.tileOrigin.x, area.x, tw);
  const float oy = align(draw.tileOrigin.y, area.y, th);
  ImageDraw tile = draw;
  tile.tiled = false;
  tile.source = {};
  PushClip(area);
  for (float y = oy; y < area.y + area.height; y += th) {
    for (float x = ox; x < area.x + area.width; x += tw) {
      if (x + tw > area.x && y + th > area.y) DrawImage(tile, {x, y, tw, th});
    }
  }
  PopClip();
}

}  // namespace zk::ui

namespace zk::ui {
namespace {

// The decoded resource image of this thread's cache; null when there is none.
const DecodedImage* LoadBundleImage(int resource) {
  thread_local std::unordered_map<int, std::unique_ptr<DecodedImage>> cache;
  if (auto found = cache.find(resource); found != cache.end()) return found->second.get();
  std::unique_ptr<DecodedImage> image;
  const std::wstring name = zk::BundleImageName(resource);
  if (!name.empty()) {
    const std::string utf8 = zk::ToUtf8(name);
    DecodedImage decoded;
    if (const zk::EmbeddedImage* embedded = zk::FindEmbeddedImage(utf8)) {
      decoded = DecodeImageBytes(embedded->data, embedded->size);
    } else {
      std::error_code ec;
      const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
      if (!ec) {
        const std::filesystem::path file = exe.parent_path() / (utf8 + ".png");
        if (std::filesystem::exists(file, ec)) decoded = LoadImageFile(file);
      }
    }
    if (!decoded.Empty()) image = std::make_unique<DecodedImage>(std::move(decoded));
  }
  const DecodedImage* answer = image.get();
  cache.emplace(resource, std::move(image));
  return answer;
}

}  // namespace

SizeF Renderer::ResourceImageSize(int resource) {
  const DecodedImage* image = LoadBundleImage(resource);
  if (image == nullptr) return {};
  return {static_cast<float>(image->width), static_cast<float>(image->height)};
}

void Renderer::DrawResourceImage(int resource, const zk::Rect& dest, float opacity) {
  if (!(dest.width > 0.0f) || !(dest.height > 0.0f) || !(opacity > 0.0f)) return;
  const DecodedImage* image = LoadBundleImage(resource);
  if (image == nullptr) return;
  if (countPaintOps) paintOps.images += 1;
  if (impl_ == nullptr || Suppressed(kSuppressImage)) return;
  if (gpuPath_ != nullptr) {
    const std::uint32_t slot =
        gpuPath_->AcquireImage(image, image->pixels.data(), image->width, image->height, 1, true, false);
    if (currentList_ == nullptr) return;
    if (slot == render::kNoImage) {
      currentList_->unsupportedCount += 1;
      return;
    }
    currentList_->AddImageRegion(dest, slot, opacity, 0, 0, 1, 1, false);
    return;
  }
  if (!HasContext()) return;
  raster::Canvas& c = *impl_->context;
  c.Save();
  c.SetAlpha(opacity * CgOpacity());
  c.DrawImage({image->pixels.data(), image->width, image->height, static_cast<std::size_t>(image->width), false}, dest);
  c.Restore();
}

}  // namespace zk::ui
