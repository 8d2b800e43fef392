#pragma once
// Image files and encoded image bytes turned into pixels and back.
//
// Every decoder answers one pixel layout: 8 bits a channel, bytes in memory
// B, G, R, A (a little-endian word reads 0xAARRGGBB), colour in sRGB (an
// embedded colour profile is converted), colour premultiplied by alpha, rows
// top first and packed (stride = width × 4). PNG, JPEG, GIF (its first frame)
// and WebP are read. Every failure yields the empty image (no pixels, width 0,
// height 0); no reason is given.
//
// A decoder never lets a file demand more memory than it could honestly
// describe: the dimensions are read and checked before any pixel is decoded,
// an image above 2^30 pixels is refused, and so is one whose pixels would take
// more than kDecodeBudgetFloorBytes unless the encoded bytes are large enough
// to plausibly hold it (kMaxExpansion decoded bytes for each encoded byte,
// the most any of the formats read can expand). Allocation failures are
// answered as failures, never thrown.
//
// The encoders take the same byte order with alpha premultiplied or straight,
// as the caller says. SavePngFile publishes the file only when it is whole
// (through the durable atomic create): a failed save leaves any file already
// at the path as it was.
//
// Threads: no shared state; any thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace zk::ui {

struct DecodedImage {
  std::vector<std::uint32_t> pixels;  // width × height words, rows top first
  std::int32_t width = 0;
  std::int32_t height = 0;

  bool Empty() const { return pixels.empty(); }
};

enum class ImageEncodeFormat : std::int32_t {
  Png = 0,   // lossless; the quality is ignored
  Jpeg = 1,  // lossy; quality 1..100
};

inline constexpr std::uint64_t kMaxDecodedPixels = std::uint64_t{1} << 30;
inline constexpr std::uint64_t kDecodeBudgetFloorBytes = std::uint64_t{256} << 20;
inline constexpr std::uint64_t kMaxExpansion = 33024;  // deflate's 1032:1 times 32 bytes from one packed byte

// Whether an image of width × height may be decoded from `encodedBytes` bytes
// of input: both sides positive, at most 2^30 pixels, and its pixel memory
// within the larger of kDecodeBudgetFloorBytes and encodedBytes × kMaxExpansion.
bool DecodeFits(std::int64_t width, std::int64_t height, std::uint64_t encodedBytes) noexcept;

// The first image of a file; an empty path touches nothing.
DecodedImage LoadImageFile(const std::filesystem::path& file);
// The first image of the bytes of an image file; null or 0 bytes yield the
// empty image. The bytes are not referenced after the call.
DecodedImage DecodeImageBytes(const void* bytes, std::size_t size);

// Encodes width × height pixels whose rows are `stride` bytes apart (only the
// first width × 4 bytes of each are read). `out` is emptied first and stays
// empty on failure: null pixels, a side of 0 or less, a stride below width × 4
// or an encoder error. JPEG quality is clamped to 1..100; any format value
// other than Jpeg encodes PNG.
bool EncodeImageBytes(const void* pixels, int width, int height, int stride, bool premultiplied,
                      ImageEncodeFormat format, int quality, std::vector<std::uint8_t>& out);

// Writes packed pixels (stride width × 4) as a PNG file, published whole or
// not at all. False for a side of 0 or less, null pixels, an empty path or
// any failure to encode or publish.
bool SavePngFile(const std::filesystem::path& file, const void* pixels, int width, int height, bool premultiplied);

}  // namespace zk::ui
