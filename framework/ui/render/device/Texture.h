#pragma once
// Textures of the processor graphics device: typed images in memory.
//
// A Texture is the identity that producers and consumers share (what other
// parts of the program call the native texture): its descriptor (format,
// size, depth, mip levels, usage) is fixed at creation, and its contents are
// an immutable TextureImage held by a shared pointer. A write never changes an
// image in place: the writer fills a new image and publishes it, swapping the
// pointer, so a job that took the contents earlier keeps reading the image it
// was given. Ordering between a writer's job and later readers is the GPU
// write registry's business (GpuWrites.h). A writer's job does:
//
//   std::shared_ptr<TextureImage> image = TextureImage::Make(texture->Descriptor());
//   ... fill image->MutableLevel(0) ...
//   texture->Publish(std::move(image));
//
// Formats and their bytes per texel, channel order in memory:
//   Bgra8Unorm     4  blue, green, red, alpha (8 bits each)
//   Bgr10A2Unorm   4  one little-endian word: blue bits 0-9, green 10-19, red 20-29, alpha 30-31
//   Rgba16Float    8  red, green, blue, alpha as IEEE binary16
//   Rgba32Float   16  red, green, blue, alpha as IEEE binary32
//   Rg16Unorm      4  red, green (16 bits each)
//   R8Unorm        1  red
// Rows are tight (width × bytes per texel), top row first; a 3-D texture holds
// its depth slices one after the other; mip level n is max(1, size >> n) on
// each axis and follows level n - 1.
//
// Sizes are computed in size_t and checked: a descriptor whose bytes do not
// fit, or whose dimensions exceed the caller's limit, creates nothing.
//
// Threads: a Texture may be shared by any threads; Contents and Publish are
// safe to call concurrently (they exchange the pointer under a small lock).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zk::ui {

enum class PixelFormat : std::uint8_t {
  Invalid = 0,
  Bgra8Unorm = 1,
  Bgr10A2Unorm = 2,
  Rgba16Float = 3,
  Rgba32Float = 4,
  Rg16Unorm = 5,
  R8Unorm = 6,
};

// Bytes per texel; 0 for Invalid or an unknown value.
std::size_t BytesPerTexel(PixelFormat format) noexcept;

enum TextureUsage : std::uint32_t {
  kUsageShaderRead = 1,
  kUsageRenderTarget = 2,
  kUsageShaderWrite = 4,
};

struct TextureDescriptor {
  PixelFormat format = PixelFormat::Bgra8Unorm;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t depth = 1;      // 1 for a 2-D texture
  std::uint32_t mipLevels = 1;  // at least 1, at most the full chain
  std::uint32_t usage = kUsageShaderRead;
  bool cpuVisible = true;  // shared storage: read back by a direct copy

  friend bool operator==(const TextureDescriptor&, const TextureDescriptor&) = default;
};

// Size of one mip level along an axis.
constexpr std::uint32_t MipExtent(std::uint32_t size, std::uint32_t level) noexcept {
  const std::uint32_t e = level >= 32 ? 0 : size >> level;
  return e == 0 ? 1 : e;
}

// Bytes of the whole image (all levels, all slices); nothing when the
// descriptor is invalid (zero size, unknown format, more levels than the
// chain) or the count does not fit in size_t.
std::optional<std::size_t> TextureByteSize(const TextureDescriptor& descriptor) noexcept;

// Process-wide bytes held by live texture images: the device's allocated size.
std::uint64_t TextureBytesInUse() noexcept;

// The immutable contents of a texture (mutable only until published).
class TextureImage {
 public:
  // A zero-filled image; null when the descriptor is invalid or memory runs out.
  static std::shared_ptr<TextureImage> Make(const TextureDescriptor& descriptor);
  // A copy of `other`'s bytes, to write into before publishing.
  static std::shared_ptr<TextureImage> CopyOf(const TextureImage& other);
  ~TextureImage();
  TextureImage(const TextureImage&) = delete;
  TextureImage& operator=(const TextureImage&) = delete;

  const TextureDescriptor& Descriptor() const { return descriptor_; }
  std::uint32_t Width(std::uint32_t level = 0) const { return MipExtent(descriptor_.width, level); }
  std::uint32_t Height(std::uint32_t level = 0) const { return MipExtent(descriptor_.height, level); }
  std::uint32_t Depth(std::uint32_t level = 0) const { return MipExtent(descriptor_.depth, level); }
  std::size_t RowBytes(std::uint32_t level = 0) const { return Width(level) * BytesPerTexel(descriptor_.format); }
  // Offset of a level's first byte.
  std::size_t LevelOffset(std::uint32_t level) const { return level == 0 ? 0 : ChainOffset(level); }
  const std::uint8_t* Level(std::uint32_t level) const { return bytes_.data() + LevelOffset(level); }
  std::uint8_t* MutableLevel(std::uint32_t level) { return bytes_.data() + LevelOffset(level); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t>& MutableBytes() { return bytes_; }

 private:
  TextureImage() = default;
  std::size_t ChainOffset(std::uint32_t level) const;
  TextureDescriptor descriptor_;
  std::vector<std::uint8_t> bytes_;
};

class Texture : public std::enable_shared_from_this<Texture> {
 public:
  // A texture with zero-filled contents; null when the descriptor is invalid,
  // wider, higher or deeper than `maxDimension`, or memory runs out.
  static std::shared_ptr<Texture> Create(const TextureDescriptor& descriptor, std::uint32_t maxDimension = 16384);
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  const TextureDescriptor& Descriptor() const { return descriptor_; }
  std::uint32_t Width() const { return descriptor_.width; }
  std::uint32_t Height() const { return descriptor_.height; }
  PixelFormat Format() const { return descriptor_.format; }

  // The current contents.
  std::shared_ptr<const TextureImage> Contents() const;
  // Swaps in new contents; false (nothing changes) when the image is null or
  // its descriptor differs from the texture's.
  bool Publish(std::shared_ptr<const TextureImage> image);
  // Replaces a region of level 0 (slice 0) from rows of `rowBytes` bytes by
  // publishing a modified copy; false for a region outside the texture or
  // rows shorter than the region. One writer at a time: two concurrent
  // replacements may each publish a copy without the other's region.
  bool ReplaceRegion(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height, const void* bytes,
                     std::size_t rowBytes);

 private:
  explicit Texture(const TextureDescriptor& descriptor) : descriptor_(descriptor) {}
  TextureDescriptor descriptor_;
  mutable std::mutex mutex_;
  std::shared_ptr<const TextureImage> contents_;
};

}  // namespace zk::ui
