#pragma once
// Test helpers of the encoding layer: pattern textures on the processor
// graphics device, and ffprobe's view of a written file.

#include "framework/ui/render/device/GraphicsDevice.h"
#include "framework/ui/render/device/Texture.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace mt::media::test {

inline std::shared_ptr<zk::ui::GraphicsDevice> TestDevice() {
  static std::shared_ptr<zk::ui::GraphicsDevice> device = zk::ui::GraphicsDevice::CreateDefault(true, true, 0, {});
  return device;
}

// A moving colour pattern: frame `index` of a width x height BGRA picture.
inline std::vector<uint8_t> PatternPixels(int width, int height, int index) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
      p[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
      p[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
      p[2] = static_cast<uint8_t>((x + y + index * 8) & 0xFF);
      p[3] = 255;
    }
  }
  return pixels;
}

// A texture of the given format (Bgra8Unorm or Bgr10A2Unorm) holding the pattern.
inline std::shared_ptr<zk::ui::Texture> PatternTexture(int width, int height, int index,
                                                       zk::ui::PixelFormat format = zk::ui::PixelFormat::Bgra8Unorm) {
  zk::ui::TextureDescriptor d;
  d.format = format;
  d.width = static_cast<uint32_t>(width);
  d.height = static_cast<uint32_t>(height);
  std::shared_ptr<zk::ui::Texture> texture = zk::ui::Texture::Create(d);
  std::shared_ptr<zk::ui::TextureImage> image = zk::ui::TextureImage::Make(d);
  const std::vector<uint8_t> bgra = PatternPixels(width, height, index);
  uint8_t* out = image->MutableLevel(0);
  for (size_t i = 0; i < bgra.size(); i += 4) {
    if (format == zk::ui::PixelFormat::Bgr10A2Unorm) {
      const uint32_t word = (static_cast<uint32_t>(bgra[i]) << 2) | (static_cast<uint32_t>(bgra[i + 1]) << 12) |
                            (static_cast<uint32_t>(bgra[i + 2]) << 22) | (3u << 30);
      std::memcpy(out + i, &word, 4);
    } else {
      std::memcpy(out + i, &bgra[i], 4);
    }
  }
  texture->Publish(std::move(image));
  return texture;
}

// What a shell command prints on its standard output.
inline std::string CommandOutput(const std::string& command) {
  std::string text;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  ::pclose(pipe);
  return text;
}

// ffprobe's flat report of a file's format and streams ("streams.stream.0.codec_name=...").
inline std::string Probe(const std::filesystem::path& path) {
  return CommandOutput("ffprobe -v error -show_format -show_streams -of flat '" + path.string() + "' 2>&1");
}

inline bool HaveFfprobe() {
  return std::system("ffprobe -hide_banner -version >/dev/null 2>&1") == 0;
}

}  // namespace mt::media::test
