#include "gfx/raster/titles/TitleFonts.h"

#include <mutex>
#include <unordered_map>

#include "framework/core/Unicode.h"
#include "framework/platform/FontCatalog.h"
#include "framework/text/FontMatcher.h"
#include "media/vector/OpenTypeFontProbe.h"

namespace mt::gfx {

namespace {

struct CacheKey {
  std::wstring family;
  std::uint64_t fontMediaId = 0;
  friend bool operator==(const CacheKey&, const CacheKey&) = default;
};

struct CacheKeyHash {
  std::size_t operator()(const CacheKey& key) const noexcept {
    std::size_t h = std::hash<std::wstring>()(key.family);
    h ^= h * 64 + 0x9e3779b9u + h / 4 + static_cast<std::size_t>(key.fontMediaId);
    return h;
  }
};

constexpr std::size_t kCacheLimit = 64;

struct ResolutionCache {
  std::mutex mutex;
  std::unordered_map<CacheKey, TitleFontResolution, CacheKeyHash> entries;
  std::uint64_t catalogGeneration = 0;
  std::uint64_t mappedGeneration = 0;
};

ResolutionCache& Cache() {
  static ResolutionCache cache;
  return cache;
}

bool Same(std::wstring_view a, std::wstring_view b) {
  return zk::platform::SameFontFamily(a, b);
}

bool IsUrbanistAlias(std::wstring_view family) {
  return Same(family, L"Urbanist") || Same(family, L"Satoshi");
}

TitleFontResolution ResolveUncached(std::wstring_view family, std::uint64_t fontMediaId) {
  TitleFontResolution out;
  if (family.empty() || IsUrbanistAlias(family)) {
    out.family = DefaultTitleFontFamily();
    return out;
  }
  if (IsSuiteDosFontFamily(family)) {
    out.family = IsEmbeddedTitleFamily(L"unscii") ? std::wstring(L"unscii") : DefaultTitleFontFamily();
    return out;
  }
  if (fontMediaId != 0 && zk::platform::MappedFontFamilyAvailable(family)) {
    out.family = std::wstring(family);
    return out;
  }
  if (zk::platform::FontFamilyAvailable(family)) {
    out.family = std::wstring(family);
    return out;
  }
  out.family = DefaultTitleFontFamily();
  out.missingFamily = std::wstring(family);
  out.substituted = true;
  return out;
}

}  // namespace

bool IsEmbeddedTitleFamily(std::wstring_view family) {
  if (family.empty()) return false;
  for (const std::wstring& name : zk::platform::EmbeddedFontFamilies()) {
    if (Same(name, family)) return true;
  }
  return false;
}

std::wstring DefaultTitleFontFamily() {
  return IsEmbeddedTitleFamily(L"Urbanist") ? L"Urbanist" : L"Inter";
}

bool IsSuiteDosFontFamily(std::wstring_view family) {
  if (family.empty()) return false;
  return Same(family, L"unscii") || Same(family, L"Perfect DOS VGA 437 Win") || Same(family, L"PxPlus IBM VGA 8x16");
}

TitleFontResolution ResolveTitleFont(std::wstring_view family, std::uint64_t fontMediaId) {
  ResolutionCache& cache = Cache();
  // Held for the whole lookup, resolution and insertion, so that two threads asking for
  // one family never resolve it against two generations.
  std::lock_guard lock(cache.mutex);
  const std::uint64_t catalogGeneration = zk::platform::FontCatalogGeneration();
  const std::uint64_t mappedGeneration = zk::platform::MappedFontCollectionGeneration();
  if (catalogGeneration != cache.catalogGeneration || mappedGeneration != cache.mappedGeneration) {
    cache.entries.clear();
    cache.catalogGeneration = catalogGeneration;
    cache.mappedGeneration = mappedGeneration;
  }
  CacheKey key{std::wstring(family), fontMediaId};
  if (auto it = cache.entries.find(key); it != cache.entries.end()) return it->second;
  TitleFontResolution resolution = ResolveUncached(family, fontMediaId);
  if (cache.entries.size() >= kCacheLimit) cache.entries.clear();
  cache.entries.emplace(std::move(key), resolution);
  return resolution;
}

std::size_t TitleFontCacheSize() {
  std::lock_guard lock(Cache().mutex);
  return Cache().entries.size();
}

std::vector<std::filesystem::path> SyncTitleFontFiles(const std::vector<std::filesystem::path>& files,
                                                      std::vector<RefusedTitleFontFile>* refused) {
  std::vector<std::filesystem::path> accepted;
  accepted.reserve(files.size());
  for (const std::filesystem::path& file : files) {
    // The probe reads at most its size limit and checks the table directories, so a
    // truncated, oversized or foreign file never reaches FreeType's mapping.
    const media::OpenTypeFontProbe probe = media::ProbeOpenTypeFont(file);
    if (!probe.error.empty() || probe.familyNames.empty()) {
      if (refused != nullptr) {
        refused->push_back({file, probe.error.empty() ? "The file is not a font Vedir Udedez can read." : probe.error});
      }
      continue;
    }
    accepted.push_back(file);
  }
  zk::platform::SetApplicationFontFiles(accepted);
  return accepted;
}

std::shared_ptr<zk::text::FontFace> BundledTitleFontFace(std::wstring_view family, bool bold) {
  const char* name = nullptr;
  if (IsUrbanistAlias(family)) {
    name = bold ? "Urbanist-Bold" : "Urbanist-Regular";
  } else if (Same(family, L"Silkscreen")) {
    name = bold ? "Silkscreen-Bold" : "Silkscreen-Regular";
  } else if (IsSuiteDosFontFamily(family)) {
    name = "unscii-16";
  }
  return name != nullptr ? zk::text::ShippedFace(name) : nullptr;
}

std::optional<TitleFace> TitleFontFace(std::wstring_view family, std::uint64_t fontMediaId, bool bold, bool italic,
                                       float size) {
  TitleFace out;
  out.request.size = size < 1.0f ? 1.0f : size;
  out.request.bold = bold;
  out.request.italic = italic;
  const std::string utf8 = zk::ToUtf8(family);
  std::shared_ptr<zk::text::FontFace> face;
  zk::text::Synthesis synthesis = zk::text::Synthesis::None;
  if (fontMediaId != 0 && zk::platform::MappedFontFamilyAvailable(family)) {
    out.mapped = true;
    // The project's own file, in the nearest face it has; never synthesized.
    face = zk::text::InstalledFace(utf8, bold, italic).face;
  }
  if (face == nullptr && IsEmbeddedTitleFamily(family)) {
    out.embedded = true;
    face = BundledTitleFontFace(family, bold);
  }
  if (face == nullptr) {
    zk::text::FaceChoice choice = zk::text::InstalledFace(utf8, bold, italic);
    if (choice.face == nullptr) choice = zk::text::InstalledFace("sans-serif", bold, italic);
    face = std::move(choice.face);
  }
  if (face == nullptr) return std::nullopt;
  const zk::text::Synthesis missing = zk::text::MissingStyles(*face, bold, italic);
  if (zk::text::HasBold(missing) && !out.mapped && !out.embedded) synthesis = synthesis | zk::text::Synthesis::Bold;
  if (zk::text::HasItalic(missing) && !out.mapped) synthesis = synthesis | zk::text::Synthesis::Italic;
  out.request.face = std::move(face);
  out.request.synthesis = synthesis;
  return out;
}

}  // namespace mt::gfx
