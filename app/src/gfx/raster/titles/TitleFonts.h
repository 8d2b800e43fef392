#pragma once
// Which font a title draws with. A title names a family and, optionally, the project
// media item that brought its font file; before layout the family is resolved to one
// that can really be drawn: a font file of the project, an installed family, or a family
// that ships with the application. A family that cannot be found becomes the default
// title family ("Urbanist" when it ships, else "Inter") and the resolution says so, so
// the editor can name the missing font.
//
// Resolutions are cached process-wide (at most 64, emptied when either font catalog
// generation moves). Font files a project brings are probed (a bounded read of their
// table directories) before the text engine maps them: a file that fails the probe is
// left out, never handed to FreeType.
//
// Threads: any thread; one process-wide lock guards the cache.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/text/TextShaping.h"

namespace mt::gfx {

struct TitleFontResolution {
  std::wstring family;         // the family to draw with
  std::wstring missingFamily;  // the requested family when it had to be replaced
  bool substituted = false;    // the requested family is not available

  friend bool operator==(const TitleFontResolution&, const TitleFontResolution&) = default;
};

// The family a title's font resolves to. Never fails.
TitleFontResolution ResolveTitleFont(std::wstring_view family, std::uint64_t fontMediaId);

// "Urbanist" when that family ships with the application, otherwise "Inter".
std::wstring DefaultTitleFontFamily();

// The DOS-style families ("unscii", "Perfect DOS VGA 437 Win", "PxPlus IBM VGA 8x16"),
// whole names compared without regard to case; false for an empty name.
bool IsSuiteDosFontFamily(std::wstring_view family);

// True when the family ships with the application (ignoring case).
bool IsEmbeddedTitleFamily(std::wstring_view family);

// Makes `files` the project's font files. Each file must first pass the font probe
// (a regular TrueType or OpenType file or collection within the probe's size limit whose
// table directory names a family); the others are left out and listed in `refused`
// (when given) with the probe's sentence. Answers the files handed on.
struct RefusedTitleFontFile {
  std::filesystem::path path;
  std::string reason;  // a sentence for the user
};
std::vector<std::filesystem::path> SyncTitleFontFiles(const std::vector<std::filesystem::path>& files,
                                                      std::vector<RefusedTitleFontFile>* refused = nullptr);

// The shipped face of a shipped title family ("Urbanist" and "Satoshi", "Silkscreen",
// the DOS-style families), regular or bold; null for any other family or a face that is
// not present.
std::shared_ptr<zk::text::FontFace> BundledTitleFontFace(std::wstring_view family, bool bold);

// The face a resolved family is drawn with at `size` pixels (at least 1): the project's
// font when `fontMediaId` is not 0 and the family is one of the project's, else the
// shipped face, else the installed family, else the system's sans-serif. Bold is
// synthesized only for a face that is neither the project's nor shipped, italic for any
// face but the project's. Empty when no face at all can be had.
struct TitleFace {
  zk::text::FontRequest request;
  bool mapped = false;    // a project font was asked for
  bool embedded = false;  // the family ships with the application
};
std::optional<TitleFace> TitleFontFace(std::wstring_view family, std::uint64_t fontMediaId, bool bold, bool italic,
                                       float size);

// Entries of the resolution cache (for tests and diagnostics).
std::size_t TitleFontCacheSize();

}  // namespace mt::gfx
