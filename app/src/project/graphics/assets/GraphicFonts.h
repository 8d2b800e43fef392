#pragma once
// The fonts motion graphics draw with: the fixed table of the 48 shipped faces, the
// mapping from a font asset's address to its file, registration of the shipped files
// with the platform's text engine, and the two questions the graphic rasterizer asks of a
// definition's font: can it be used at all, and does it have a glyph for every character
// of a text. Refusals are one sentence naming the font, the graphic and the reason.
//
// A shipped face is verified against the SHA-256 of the file that was shipped before its
// bytes go anywhere: files under the data folder are writable by the user, and a file
// that differs is refused rather than handed to the text engine. Any thread may call;
// faces are read once per process and address, under one lock.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "project/graphics/GraphicDefinition.h"

namespace mt::project {

// Files larger than this are refused unread.
inline constexpr uintmax_t kGraphicFontMaxBytes = 64ull * 1024 * 1024;

// The table in its fixed order (registration and listings walk it from the top).
const std::vector<GraphicFontAsset>& BundledGraphicFonts();
// The first row whose id equals `id` byte for byte, or null.
const GraphicFontAsset* FindBundledGraphicFont(std::string_view id) noexcept;
// The shipped file of a "bundled://fonts/" address; empty for any other address or a
// rejected path.
std::filesystem::path GraphicFontFilePath(std::string_view assetPath);
// Hands the shipped files that are present and match their digests to the text engine,
// once per process.
void RegisterBundledGraphicFonts();

struct GraphicFontResolution {
  bool usable = false;
  bool shipped = false;  // a "bundled://fonts/" address, drawn with the registered files
  std::string message;   // the refusal; empty when usable
};

GraphicFontResolution ResolveGraphicFont(const GraphicDefinition& definition, const GraphicFontAsset& asset);

// Whether every character of `text` can be drawn (tab, line feed and carriage return
// always can). On false, *message (when given) receives the refusal.
bool GraphicFontRendersText(const GraphicDefinition& definition, const GraphicFontAsset& asset, std::wstring_view text,
                            std::string* message = nullptr);

}  // namespace mt::project
