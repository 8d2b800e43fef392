#include "framework/core/EmbeddedResources.h"

#include <array>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace zk {

// ---- Image registry ------------------------------------------------------------

namespace {

struct ImageRegistry {
  std::mutex mutex;
  std::vector<std::span<const EmbeddedImage>> spans;
  std::unordered_map<std::string_view, const EmbeddedImage*> byName;
};

ImageRegistry& Registry() {
  static ImageRegistry registry;
  return registry;
}

}  // namespace

bool RegisterEmbeddedImages(std::span<const EmbeddedImage> images) {
  ImageRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  registry.spans.push_back(images);
  for (const EmbeddedImage& image : images) {
    if (image.name.empty() || image.data == nullptr || image.size == 0) continue;
    registry.byName.try_emplace(image.name, &image);  // an earlier record stays
  }
  return true;
}

const EmbeddedImage* FindEmbeddedImage(std::string_view name) {
  if (name.empty()) return nullptr;
  ImageRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  const auto it = registry.byName.find(name);
  return it == registry.byName.end() ? nullptr : it->second;
}

std::size_t EmbeddedImageCount() {
  ImageRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  return registry.byName.size();
}

// ---- Font table ----------------------------------------------------------------

namespace {

// Which installed font file stands behind each name. Families the system's
// packages lack are served by a free font of the same role: the geometric
// title face by DejaVu Sans, the pixel display face and the block-graphics
// terminal face by DejaVu Sans Mono. Inter comes as OpenType (CFF outlines).
struct FontSource {
  std::string_view name;
  const char* file;
};

constexpr std::array<FontSource, 13> kFontSources = {{
    {"Inter-Regular.ttf", "/usr/share/fonts/opentype/inter/Inter-Regular.otf"},
    {"Inter-Bold.ttf", "/usr/share/fonts/opentype/inter/Inter-Bold.otf"},
    {"Inter-Italic.ttf", "/usr/share/fonts/opentype/inter/Inter-Italic.otf"},
    {"Inter-BoldItalic.ttf", "/usr/share/fonts/opentype/inter/Inter-BoldItalic.otf"},
    {"Urbanist-Regular.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {"Urbanist-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
    {"Urbanist-Italic.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf"},
    {"Urbanist-BoldItalic.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf"},
    {"Silkscreen-Regular.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
    {"Silkscreen-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"},
    {"unscii-16.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
    {"JetBrainsMono-Regular.ttf", "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf"},
    {"JetBrainsMono-ExtraBold.ttf", "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-ExtraBold.ttf"},
}};

std::vector<std::uint8_t> ReadWholeFile(const char* path) {
  std::vector<std::uint8_t> bytes;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return bytes;
  std::uint8_t chunk[65536];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) bytes.clear();
  return bytes;
}

struct FontTable {
  std::array<std::vector<std::uint8_t>, kFontSources.size()> store;
  std::array<EmbeddedFont, kFontSources.size()> records;

  FontTable() {
    for (std::size_t i = 0; i < kFontSources.size(); ++i) {
      store[i] = ReadWholeFile(kFontSources[i].file);
      records[i].name = kFontSources[i].name;
      records[i].data = store[i].empty() ? nullptr : store[i].data();
      records[i].size = store[i].size();
    }
  }
};

}  // namespace

std::span<const EmbeddedFont> EmbeddedFontResources() {
  static const FontTable table;  // read once, thread-safely, on first use
  return table.records;
}

const EmbeddedFont* FindEmbeddedFont(std::string_view name) {
  for (const EmbeddedFont& font : EmbeddedFontResources()) {
    if (font.name == name) return &font;
  }
  return nullptr;
}

}  // namespace zk
