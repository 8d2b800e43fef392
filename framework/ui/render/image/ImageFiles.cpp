#include "framework/ui/render/image/ImageFiles.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <lcms2.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/demux.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

#include "framework/platform/DurableFile.h"

namespace zk::ui {
namespace {

// Embedded profiles beyond this are not colour profiles anyone ships.
constexpr std::size_t kMaxProfileBytes = std::size_t{4} << 20;
// Memory libjpeg may use for its own work areas beyond the output.
constexpr long kJpegWorkMemory = 64L << 20;
// Ancillary chunks a PNG may make libpng hold (text, profiles).
constexpr png_alloc_size_t kPngChunkMemory = 8u << 20;

// Sizes the output; false (never an exception) when memory cannot be had.
bool AllocatePixels(DecodedImage& image, std::int64_t width, std::int64_t height) {
  try {
    image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
  } catch (const std::bad_alloc&) {
    image.pixels.clear();
    return false;
  }
  image.width = static_cast<std::int32_t>(width);
  image.height = static_cast<std::int32_t>(height);
  return true;
}

DecodedImage Empty() {
  return {};
}

// Converts straight BGRA pixels from an embedded profile to sRGB in place. A
// profile that cannot be read or is not an RGB profile leaves the pixels as
// they are.
void ConvertToSrgb(DecodedImage& image, const std::uint8_t* profile, std::size_t size) {
  if (profile == nullptr || size == 0 || size > kMaxProfileBytes || image.pixels.empty()) return;
  cmsHPROFILE source = cmsOpenProfileFromMem(profile, static_cast<cmsUInt32Number>(size));
  if (source == nullptr) return;
  if (cmsGetColorSpace(source) == cmsSigRgbData) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (srgb != nullptr) {
      cmsHTRANSFORM transform =
          cmsCreateTransform(source, TYPE_BGRA_8, srgb, TYPE_BGRA_8, INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA);
      if (transform != nullptr) {
        const std::size_t width = static_cast<std::size_t>(image.width);
        for (std::int32_t y = 0; y < image.height; ++y) {
          std::uint32_t* row = image.pixels.data() + static_cast<std::size_t>(y) * width;
          cmsDoTransform(transform, row, row, static_cast<cmsUInt32Number>(width));
        }
        cmsDeleteTransform(transform);
      }
      cmsCloseProfile(srgb);
    }
  }
  cmsCloseProfile(source);
}

void Premultiply(DecodedImage& image) {
  for (std::uint32_t& p : image.pixels) {
    const std::uint32_t a = p >> 24;
    if (a == 255) continue;
    if (a == 0) {
      p = 0;
      continue;
    }
    const std::uint32_t b = ((p & 0xFF) * a + 127) / 255;
    const std::uint32_t g = (((p >> 8) & 0xFF) * a + 127) / 255;
    const std::uint32_t r = (((p >> 16) & 0xFF) * a + 127) / 255;
    p = (a << 24) | (r << 16) | (g << 8) | b;
  }
}

bool HasSignature(const std::uint8_t* bytes, std::size_t size, const char* signature, std::size_t length) {
  return size >= length && std::memcmp(bytes, signature, length) == 0;
}

std::uint32_t ReadBigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// ---- PNG ------------------------------------------------------------------------

// The inflated iCCP profile of a PNG, found by walking its chunks up to the
// first image data; empty when there is none or it is damaged.
std::vector<std::uint8_t> PngProfile(const std::uint8_t* bytes, std::size_t size) {
  std::vector<std::uint8_t> profile;
  std::size_t at = 8;
  while (at + 12 <= size) {
    const std::uint32_t length = ReadBigEndian32(bytes + at);
    if (length > size - at - 12) break;
    const std::uint8_t* type = bytes + at + 4;
    const std::uint8_t* data = bytes + at + 8;
    if (std::memcmp(type, "IDAT", 4) == 0) break;
    if (std::memcmp(type, "iCCP", 4) == 0) {
      const std::uint8_t* nameEnd =
          static_cast<const std::uint8_t*>(std::memchr(data, 0, std::min<std::size_t>(length, 80)));
      if (nameEnd == nullptr || nameEnd + 2 > data + length || nameEnd[1] != 0) break;
      const std::uint8_t* compressed = nameEnd + 2;
      uLongf inflated = kMaxProfileBytes;
      try {
        profile.resize(kMaxProfileBytes);
      } catch (const std::bad_alloc&) {
        return {};
      }
      if (uncompress(profile.data(), &inflated, compressed, static_cast<uLong>(data + length - compressed)) != Z_OK) {
        return {};
      }
      profile.resize(inflated);
      return profile;
    }
    at += std::size_t{length} + 12;
  }
  return profile;
}

DecodedImage DecodePng(const std::uint8_t* bytes, std::size_t size) {
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes, size) == 0) return Empty();
  DecodedImage out;
  if (!DecodeFits(image.width, image.height, size) || !AllocatePixels(out, image.width, image.height)) {
    png_image_free(&image);
    return Empty();
  }
  image.format = PNG_FORMAT_BGRA;
  if (png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return Empty();
  }
  const std::vector<std::uint8_t> profile = PngProfile(bytes, size);
  ConvertToSrgb(out, profile.data(), profile.size());
  Premultiply(out);
  return out;
}

// ---- JPEG -----------------------------------------------------------------------

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void JpegFail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
void JpegQuiet(j_common_ptr, int) {}
void JpegNoMessage(j_common_ptr) {}

void InstallJpegErrors(JpegError& error) {
  jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegFail;
  error.manager.emit_message = JpegQuiet;
  error.manager.output_message = JpegNoMessage;
}

// Reads the header, checks the size and sizes `out`; the scanlines follow in
// DecodeJpegPixels. Split so that no object with a destructor lives between
// setjmp and a longjmp.
bool DecodeJpegInto(const std::uint8_t* bytes, std::size_t size, DecodedImage& out, std::vector<std::uint8_t>& icc) {
  jpeg_decompress_struct info;
  JpegError error;
  InstallJpegErrors(error);
  info.err = &error.manager;
  std::uint8_t* volatile row = nullptr;
  JOCTET* volatile profile = nullptr;
  if (setjmp(error.jump) != 0) {
    std::free(row);
    std::free(profile);
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kJpegWorkMemory;
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
  jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  if (!DecodeFits(info.image_width, info.image_height, size) ||
      !AllocatePixels(out, info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  JOCTET* iccData = nullptr;
  unsigned int iccLength = 0;
  if (jpeg_read_icc_profile(&info, &iccData, &iccLength)) profile = iccData;
  jpeg_start_decompress(&info);
  row = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(info.output_width) * 4));
  if (row == nullptr) longjmp(error.jump, 1);
  while (info.output_scanline < info.output_height) {
    const JDIMENSION y = info.output_scanline;
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&info, rows, 1);
    std::uint32_t* target = out.pixels.data() + static_cast<std::size_t>(y) * info.output_width;
    for (JDIMENSION x = 0; x < info.output_width; ++x) {
      const std::uint8_t* p = row + x * 4;
      if (cmyk) {
        // Adobe writes CMYK inverted: each byte is 255 minus the ink.
        const std::uint32_t k = p[3];
        const std::uint32_t r = (p[0] * k + 127) / 255, g = (p[1] * k + 127) / 255, b = (p[2] * k + 127) / 255;
        target[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
      } else {
        target[x] = 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
      }
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::free(row);
  if (profile != nullptr && !cmyk) {
    try {
      icc.assign(profile, profile + iccLength);
    } catch (const std::bad_alloc&) {
      icc.clear();
    }
  }
  std::free(profile);
  return true;
}

DecodedImage DecodeJpeg(const std::uint8_t* bytes, std::size_t size) {
  DecodedImage out;
  std::vector<std::uint8_t> icc;
  if (!DecodeJpegInto(bytes, size, out, icc)) return Empty();
  ConvertToSrgb(out, icc.data(), icc.size());
  return out;
}

// ---- GIF ------------------------------------------------------------------------

struct GifSource {
  const std::uint8_t* bytes;
  std::size_t size;
  std::size_t at;
};

int GifRead(GifFileType* file, GifByteType* buffer, int length) {
  auto* source = static_cast<GifSource*>(file->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), source->size - source->at);
  std::memcpy(buffer, source->bytes + source->at, n);
  source->at += n;
  return static_cast<int>(n);
}

// The first frame drawn on a transparent canvas of the logical screen size.
DecodedImage DecodeGif(const std::uint8_t* bytes, std::size_t size) {
  GifSource source{bytes, size, 0};
  int error = 0;
  GifFileType* file = DGifOpen(&source, GifRead, &error);
  if (file == nullptr) return Empty();
  DecodedImage out;
  bool ok = false;
  int transparent = -1;
  std::vector<GifPixelType> line;
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(file, &record) == GIF_ERROR) break;
    if (record == TERMINATE_RECORD_TYPE) break;
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* extension = nullptr;
      if (DGifGetExtension(file, &code, &extension) == GIF_ERROR) break;
      if (code == GRAPHICS_EXT_FUNC_CODE && extension != nullptr && extension[0] >= 4 && (extension[1] & 1) != 0) {
        transparent = extension[4];
      }
      while (extension != nullptr) {
        if (DGifGetExtensionNext(file, &extension) == GIF_ERROR) break;
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(file) == GIF_ERROR) break;
    const std::int64_t screenWidth = std::max<std::int64_t>(file->SWidth, 1);
    const std::int64_t screenHeight = std::max<std::int64_t>(file->SHeight, 1);
    const GifImageDesc& desc = file->Image;
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : file->SColorMap;
    if (map == nullptr || desc.Width <= 0 || desc.Height <= 0 || !DecodeFits(screenWidth, screenHeight, size) ||
        !DecodeFits(desc.Width, desc.Height, size) || !AllocatePixels(out, screenWidth, screenHeight)) {
      break;
    }
    try {
      line.resize(static_cast<std::size_t>(desc.Width));
    } catch (const std::bad_alloc&) {
      break;
    }
    // Interlaced frames arrive in four passes of rows.
    static constexpr int kOffsets[4] = {0, 4, 2, 1};
    static constexpr int kSteps[4] = {8, 8, 4, 2};
    std::vector<int> rows;
    if (desc.Interlace) {
      for (int pass = 0; pass < 4; ++pass) {
        for (int y = kOffsets[pass]; y < desc.Height; y += kSteps[pass]) rows.push_back(y);
      }
    } else {
      for (int y = 0; y < desc.Height; ++y) rows.push_back(y);
    }
    ok = true;
    for (int y : rows) {
      if (DGifGetLine(file, line.data(), desc.Width) == GIF_ERROR) {
        ok = false;
        break;
      }
      const std::int64_t row = desc.Top + y;
      if (row < 0 || row >= screenHeight) continue;
      for (int x = 0; x < desc.Width; ++x) {
        const std::int64_t column = desc.Left + x;
        const int index = line[static_cast<std::size_t>(x)];
        if (column < 0 || column >= screenWidth || index == transparent || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        out.pixels[static_cast<std::size_t>(row * screenWidth + column)] =
            0xFF000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
      }
    }
    break;  // only the first frame is read
  }
  DGifCloseFile(file, &error);
  if (!ok) return Empty();
  return out;
}

// ---- WebP -----------------------------------------------------------------------

DecodedImage DecodeWebp(const std::uint8_t* bytes, std::size_t size) {
  int width = 0;
  int height = 0;
  if (WebPGetInfo(bytes, size, &width, &height) == 0) return Empty();
  DecodedImage out;
  if (!DecodeFits(width, height, size) || !AllocatePixels(out, width, height)) return Empty();
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  if (WebPDecodeBGRAInto(bytes, size, reinterpret_cast<std::uint8_t*>(out.pixels.data()), stride * height,
                         static_cast<int>(stride)) == nullptr) {
    return Empty();
  }
  WebPData data{bytes, size};
  if (WebPDemuxer* demux = WebPDemux(&data)) {
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(demux, "ICCP", 1, &chunk) != 0) {
      ConvertToSrgb(out, chunk.chunk.bytes, chunk.chunk.size);
      WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demux);
  }
  Premultiply(out);
  return out;
}

// ---- encoders -------------------------------------------------------------------

// Straight BGRA rows, packed, from the caller's pixels.
bool StraightRows(const std::uint8_t* pixels, int width, int height, int stride, bool premultiplied,
                  std::vector<std::uint8_t>& rows) {
  try {
    rows.resize(static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    std::uint8_t* o = rows.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
    std::memcpy(o, in, static_cast<std::size_t>(width) * 4);
    if (!premultiplied) continue;
    for (int x = 0; x < width; ++x, o += 4) {
      const unsigned a = o[3];
      if (a == 255) continue;
      if (a == 0) {
        o[0] = o[1] = o[2] = 0;
        continue;
      }
      for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>(std::min(255u, (o[c] * 255u + a / 2) / a));
    }
  }
  return true;
}

bool EncodePng(const std::uint8_t* pixels, int width, int height, int stride, bool premultiplied,
               std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> rows;
  if (!StraightRows(pixels, width, height, stride, premultiplied, rows)) return false;
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t length = 0;
  if (png_image_write_get_memory_size(image, length, 0, rows.data(), 0, nullptr) == 0 || length == 0) return false;
  try {
    out.resize(length);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (png_image_write_to_memory(&image, out.data(), &length, 0, rows.data(), 0, nullptr) == 0) {
    out.clear();
    return false;
  }
  out.resize(length);
  return !out.empty();
}

bool EncodeJpegInto(const std::uint8_t* pixels, int width, int height, int stride, int quality, unsigned char** buffer,
                    unsigned long* length) {
  jpeg_compress_struct info;
  JpegError error;
  InstallJpegErrors(error);
  info.err = &error.manager;
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, buffer, length);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRX;  // alpha is not stored
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row[1] = {const_cast<std::uint8_t*>(pixels) + static_cast<std::size_t>(info.next_scanline) * stride};
    jpeg_write_scanlines(&info, row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

bool DecodeFits(std::int64_t width, std::int64_t height, std::uint64_t encodedBytes) noexcept {
  if (width <= 0 || height <= 0) return false;
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  if (pixels > kMaxDecodedPixels) return false;
  const std::uint64_t plausible = std::min(encodedBytes, kMaxDecodedPixels) * kMaxExpansion;
  return pixels * 4 <= std::max(plausible, kDecodeBudgetFloorBytes);
}

DecodedImage DecodeImageBytes(const void* data, std::size_t size) {
  if (data == nullptr || size == 0) return Empty();
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (HasSignature(bytes, size, "\x89PNG\r\n\x1a\n", 8)) return DecodePng(bytes, size);
  if (HasSignature(bytes, size, "\xFF\xD8\xFF", 3)) return DecodeJpeg(bytes, size);
  if (HasSignature(bytes, size, "GIF87a", 6) || HasSignature(bytes, size, "GIF89a", 6)) return DecodeGif(bytes, size);
  if (size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WEBP", 4) == 0) {
    return DecodeWebp(bytes, size);
  }
  return Empty();
}

DecodedImage LoadImageFile(const std::filesystem::path& file) {
  if (file.empty()) return Empty();
  std::ifstream in(file, std::ios::binary);
  if (!in) return Empty();
  std::error_code ec;
  const std::uintmax_t length = std::filesystem::file_size(file, ec);
  if (ec || length == 0 || length > (std::uintmax_t{1} << 32)) return Empty();
  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(length));
  } catch (const std::bad_alloc&) {
    return Empty();
  }
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return Empty();
  return DecodeImageBytes(bytes.data(), bytes.size());
}

bool EncodeImageBytes(const void* pixels, int width, int height, int stride, bool premultiplied,
                      ImageEncodeFormat format, int quality, std::vector<std::uint8_t>& out) {
  out.clear();
  if (pixels == nullptr || width <= 0 || height <= 0 || stride < 0 ||
      static_cast<std::int64_t>(stride) < static_cast<std::int64_t>(width) * 4) {
    return false;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(pixels);
  if (format != ImageEncodeFormat::Jpeg) return EncodePng(bytes, width, height, stride, premultiplied, out);
  // JPEG keeps no alpha: premultiplied pixels are stored as they show over
  // black, straight ones with their colour unchanged.
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  const bool ok = EncodeJpegInto(bytes, width, height, stride, std::clamp(quality, 1, 100), &buffer, &length);
  if (ok && buffer != nullptr && length > 0) {
    try {
      out.assign(buffer, buffer + length);
    } catch (const std::bad_alloc&) {
      out.clear();
    }
  }
  std::free(buffer);
  return ok && !out.empty();
}

bool SavePngFile(const std::filesystem::path& file, const void* pixels, int width, int height, bool premultiplied) {
  if (width <= 0 || height <= 0 || pixels == nullptr || file.empty()) return false;
  if (static_cast<std::int64_t>(width) * 4 > 0x7FFFFFFF) return false;
  return zk::platform::CreateFileAtomically(file, [&](const std::filesystem::path& staging) {
    std::vector<std::uint8_t> bytes;
    if (!EncodeImageBytes(pixels, width, height, width * 4, premultiplied, ImageEncodeFormat::Png, 0, bytes)) {
      return false;
    }
    std::FILE* f = std::fopen(staging.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
  });
}

}  // namespace zk::ui
