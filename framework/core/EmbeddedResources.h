#pragma once
// Resources the program carries: the registry of named images (the
// application registers its images at start-up; the UI and the splash look
// them up by name) and the table of the fonts that ship with the program.
//
// On this platform the fonts are not compiled into the executable: each name
// of the table is served by a font file of the system's font packages, read
// once, on the first call to EmbeddedFontResources (or FindEmbeddedFont), and
// kept for the rest of the run. The table's names are the lookup keys callers
// use; which file stands behind each name is listed in EmbeddedResources.cpp.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zk {

// One named resource. The bytes are owned elsewhere and live as long as the
// process (constant data of the executable, or the font table's store).
struct EmbeddedImage {
  std::string_view name;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

// Font records have the same shape: file name, bytes, size.
using EmbeddedFont = EmbeddedImage;

// Adds the records of `images` to the process-wide registry; records with an
// empty name, null data or size 0 are skipped, and a name already registered
// keeps its earlier record. The span's records must outlive the process's use
// of them. May be called more than once, from any thread. Always true.
bool RegisterEmbeddedImages(std::span<const EmbeddedImage> images);

// The registered record of that exact name, or null (an empty name finds nothing).
const EmbeddedImage* FindEmbeddedImage(std::string_view name);

// Number of names in the registry.
std::size_t EmbeddedImageCount();

// The 13 font records, in this order: "Inter-Regular.ttf", "Inter-Bold.ttf",
// "Inter-Italic.ttf", "Inter-BoldItalic.ttf", "Urbanist-Regular.ttf",
// "Urbanist-Bold.ttf", "Urbanist-Italic.ttf", "Urbanist-BoldItalic.ttf",
// "Silkscreen-Regular.ttf", "Silkscreen-Bold.ttf", "unscii-16.ttf",
// "JetBrainsMono-Regular.ttf", "JetBrainsMono-ExtraBold.ttf". A record whose
// file is not installed has null data and size 0. Thread-safe; the first
// call reads the files.
std::span<const EmbeddedFont> EmbeddedFontResources();

// The font record whose name equals `name` exactly (case-sensitive), or null.
const EmbeddedFont* FindEmbeddedFont(std::string_view name);

}  // namespace zk
