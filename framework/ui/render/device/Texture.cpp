#include "framework/ui/render/device/Texture.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <new>

namespace zk::ui {
namespace {

std::atomic<std::uint64_t> g_bytesInUse{0};

bool MulFits(std::size_t a, std::size_t b, std::size_t& out) {
  if (a != 0 && b > std::numeric_limits<std::size_t>::max() / a) return false;
  out = a * b;
  return true;
}

// Bytes of one level, or nothing on overflow.
std::optional<std::size_t> LevelBytes(const TextureDescriptor& d, std::uint32_t level) {
  std::size_t n = BytesPerTexel(d.format);
  if (!MulFits(n, MipExtent(d.width, level), n)) return std::nullopt;
  if (!MulFits(n, MipExtent(d.height, level), n)) return std::nullopt;
  if (!MulFits(n, MipExtent(d.depth, level), n)) return std::nullopt;
  return n;
}

std::uint32_t FullChain(const TextureDescriptor& d) {
  std::uint32_t largest = d.width;
  if (d.height > largest) largest = d.height;
  if (d.depth > largest) largest = d.depth;
  std::uint32_t levels = 1;
  while (largest > 1) {
    largest >>= 1;
    ++levels;
  }
  return levels;
}

}  // namespace

std::size_t BytesPerTexel(PixelFormat format) noexcept {
  switch (format) {
    case PixelFormat::Bgra8Unorm:
    case PixelFormat::Bgr10A2Unorm:
    case PixelFormat::Rg16Unorm:
      return 4;
    case PixelFormat::Rgba16Float:
      return 8;
    case PixelFormat::Rgba32Float:
      return 16;
    case PixelFormat::R8Unorm:
      return 1;
    case PixelFormat::Invalid:
      break;
  }
  return 0;
}

std::optional<std::size_t> TextureByteSize(const TextureDescriptor& d) noexcept {
  if (BytesPerTexel(d.format) == 0 || d.width == 0 || d.height == 0 || d.depth == 0) return std::nullopt;
  if (d.mipLevels == 0 || d.mipLevels > FullChain(d)) return std::nullopt;
  std::size_t total = 0;
  for (std::uint32_t level = 0; level < d.mipLevels; ++level) {
    const std::optional<std::size_t> bytes = LevelBytes(d, level);
    if (!bytes || *bytes > std::numeric_limits<std::size_t>::max() - total) return std::nullopt;
    total += *bytes;
  }
  return total;
}

std::uint64_t TextureBytesInUse() noexcept {
  return g_bytesInUse.load(std::memory_order_relaxed);
}

std::shared_ptr<TextureImage> TextureImage::Make(const TextureDescriptor& descriptor) {
  const std::optional<std::size_t> bytes = TextureByteSize(descriptor);
  if (!bytes) return nullptr;
  std::shared_ptr<TextureImage> image(new (std::nothrow) TextureImage());
  if (!image) return nullptr;
  image->descriptor_ = descriptor;
  try {
    image->bytes_.assign(*bytes, 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  g_bytesInUse.fetch_add(*bytes, std::memory_order_relaxed);
  return image;
}

std::shared_ptr<TextureImage> TextureImage::CopyOf(const TextureImage& other) {
  std::shared_ptr<TextureImage> image(new (std::nothrow) TextureImage());
  if (!image) return nullptr;
  image->descriptor_ = other.descriptor_;
  try {
    image->bytes_ = other.bytes_;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  g_bytesInUse.fetch_add(image->bytes_.size(), std::memory_order_relaxed);
  return image;
}

TextureImage::~TextureImage() {
  g_bytesInUse.fetch_sub(bytes_.size(), std::memory_order_relaxed);
}

std::size_t TextureImage::ChainOffset(std::uint32_t level) const {
  std::size_t offset = 0;
  for (std::uint32_t l = 0; l < level && l < descriptor_.mipLevels; ++l) offset += *LevelBytes(descriptor_, l);
  return offset;
}

std::shared_ptr<Texture> Texture::Create(const TextureDescriptor& descriptor, std::uint32_t maxDimension) {
  if (descriptor.width > maxDimension || descriptor.height > maxDimension || descriptor.depth > maxDimension) {
    return nullptr;
  }
  std::shared_ptr<TextureImage> image = TextureImage::Make(descriptor);
  if (!image) return nullptr;
  std::shared_ptr<Texture> texture(new (std::nothrow) Texture(descriptor));
  if (!texture) return nullptr;
  texture->contents_ = std::move(image);
  return texture;
}

std::shared_ptr<const TextureImage> Texture::Contents() const {
  std::lock_guard lock(mutex_);
  return contents_;
}

bool Texture::Publish(std::shared_ptr<const TextureImage> image) {
  if (!image || !(image->Descriptor() == descriptor_)) return false;
  std::lock_guard lock(mutex_);
  contents_ = std::move(image);
  return true;
}

bool Texture::ReplaceRegion(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                            const void* bytes, std::size_t rowBytes) {
  if (bytes == nullptr || width == 0 || height == 0) return false;
  if (std::uint64_t{x} + width > descriptor_.width || std::uint64_t{y} + height > descriptor_.height) return false;
  const std::size_t texel = BytesPerTexel(descriptor_.format);
  const std::size_t span = std::size_t{width} * texel;
  if (rowBytes < span) return false;
  const std::shared_ptr<const TextureImage> current = Contents();
  std::shared_ptr<TextureImage> next = TextureImage::CopyOf(*current);
  if (!next) return false;
  std::uint8_t* base = next->MutableLevel(0);
  const std::size_t pitch = next->RowBytes(0);
  const auto* source = static_cast<const std::uint8_t*>(bytes);
  for (std::uint32_t row = 0; row < height; ++row) {
    std::memcpy(base + (std::size_t{y} + row) * pitch + std::size_t{x} * texel, source + row * rowBytes, span);
  }
  return Publish(std::move(next));
}

}  // namespace zk::ui
