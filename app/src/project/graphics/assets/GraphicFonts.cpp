#include "project/graphics/assets/GraphicFonts.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>

#include "framework/core/Sha256.h"
#include "framework/core/Unicode.h"
#include "framework/platform/FontCatalog.h"
#include "project/graphics/assets/FontFileTables.h"
#include "project/graphics/assets/ShippedGraphicAssets.h"

namespace mt::project {

namespace {

constexpr std::string_view kBundled = "bundled://fonts/";
constexpr std::string_view kEmbedded = "embedded://fonts/";

// This build ships no graphic font files: a digest no file can have stands where the
// shipped file's would be, so any file found at a shipped path is refused.
constexpr char kUnshippedDigest[] = "0000000000000000000000000000000000000000000000000000000000000000";

GraphicFontAsset Row(const char* id, const wchar_t* family, const char* file, std::vector<std::string> scripts) {
  GraphicFontAsset row;
  row.id = id;
  row.family = family;
  row.assetPath = std::string(kBundled) + file;
  row.sha256 = kUnshippedDigest;
  row.licenseId = "OFL-1.1";
  row.copyright = "Copyright the authors of " + zk::ToUtf8(family) + ".";
  row.sourceUrl = "https://openfontlicense.org";
  row.supportedScripts = std::move(scripts);
  return row;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool IsRegularFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// The whole file, or nothing when it cannot be opened, sized or read, is empty or is
// larger than the limit (refused before any byte is read).
std::optional<std::vector<std::byte>> ReadFontFile(const std::filesystem::path& path) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size < 1 || size > kGraphicFontMaxBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::byte> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  if (static_cast<uintmax_t>(in.gcount()) != size) return std::nullopt;
  return bytes;
}

// The digest a shipped address must have: the table's row for the address, else the
// asset's own record (a shipped path the table does not list).
std::string ExpectedDigest(const GraphicFontAsset& asset) {
  for (const GraphicFontAsset& row : BundledGraphicFonts()) {
    if (row.assetPath == asset.assetPath) return row.sha256;
  }
  return asset.sha256;
}

struct BundledFace {
  std::filesystem::path path;
  bool installed = false;
  std::wstring family;
  std::vector<std::byte> cmap;
  uint16_t cmapFormat = 0;
  std::string error;
  uint64_t generation = 0;
  bool available = false;
};

std::mutex& BundledFaceMutex() {
  static std::mutex mutex;
  return mutex;
}

// Called with BundledFaceMutex held. Entries live for the process; failed loads too.
BundledFace& LoadBundledFace(const GraphicFontAsset& asset) {
  static std::map<std::string, BundledFace> faces;
  const auto [at, inserted] = faces.try_emplace(asset.assetPath);
  BundledFace& face = at->second;
  if (!inserted) return face;
  face.path = GraphicFontFilePath(asset.assetPath);
  if (face.path.empty()) {
    face.error = "its file is not installed with this application";
    return face;
  }
  face.installed = IsRegularFile(face.path);
  if (!face.installed) {
    face.error = "its file is missing from " + face.path.parent_path().generic_string();
    return face;
  }
  const std::optional<std::vector<std::byte>> bytes = ReadFontFile(face.path);
  if (!bytes) {
    face.error = "its file could not be read from " + face.path.generic_string();
    return face;
  }
  if (zk::Sha256Hex(std::span<const std::byte>(*bytes)) != ExpectedDigest(asset)) {
    face.error = "its file at " + face.path.generic_string() + " differs from the one this application shipped";
    return face;
  }
  face.family = ReadFamilyName(*bytes);
  if (face.family.empty()) {
    face.error = "its file is not a font this application can read";
    return face;
  }
  CharacterMap map = ChooseCharacterMap(*bytes);
  if (map.format == 0 && map.bytes.empty()) face.error = "its file carries no character map";
  face.cmapFormat = map.format;
  face.cmap = std::move(map.bytes);
  return face;
}

std::string Refusal(const GraphicDefinition& definition, const GraphicFontAsset& asset, const std::string& reason) {
  std::string sentence =
      zk::ToUtf8(asset.family) + ", the face " + zk::ToUtf8(definition.name) + " is designed in, " + reason;
  if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z') sentence[0] = static_cast<char>(sentence[0] - 32);
  return sentence;
}

std::string CannotBeUsed(const BundledFace& face) {
  return "cannot be used: " +
         (face.error.empty() ? "the installed file calls itself " + zk::ToUtf8(face.family) : face.error) + ".";
}

}  // namespace

const std::vector<GraphicFontAsset>& BundledGraphicFonts() {
  static const std::vector<GraphicFontAsset> table = {
      Row("abril-fatface", L"Abril Fatface", "AbrilFatface/AbrilFatface-Regular.ttf", {"Latn"}),
      Row("alfa-slab-one", L"Alfa Slab One", "AlfaSlabOne/AlfaSlabOne-Regular.ttf", {"Latn"}),
      Row("anton", L"Anton", "Anton/Anton-Regular.ttf", {"Latn"}),
      Row("archivo-black", L"Archivo Black", "ArchivoBlack/ArchivoBlack-Regular.ttf", {"Latn"}),
      Row("audiowide", L"Audiowide", "Audiowide/Audiowide-Regular.ttf", {"Latn"}),
      Row("bangers", L"Bangers", "Bangers/Bangers-Regular.ttf", {"Latn"}),
      Row("bebas-neue", L"Bebas Neue", "BebasNeue/BebasNeue-Regular.ttf", {"Latn"}),
      Row("black-ops-one", L"Black Ops One", "BlackOpsOne/BlackOpsOne-Regular.ttf", {"Latn"}),
      Row("bodoni-moda", L"Bodoni Moda", "BodoniModa/BodoniModa-Regular.ttf", {"Latn"}),
      Row("boogaloo", L"Boogaloo", "Boogaloo/Boogaloo-Regular.ttf", {"Latn"}),
      Row("bowlby-one", L"Bowlby One", "BowlbyOne/BowlbyOne-Regular.ttf", {"Latn"}),
      Row("bricolage-grotesque", L"Bricolage Grotesque", "BricolageGrotesque/BricolageGrotesque-Regular.ttf", {"Latn"}),
      Row("bungee", L"Bungee", "Bungee/Bungee-Regular.ttf", {"Latn"}),
      Row("caveat", L"Caveat", "Caveat/Caveat-Regular.ttf", {"Latn", "Cyrl"}),
      Row("concert-one", L"Concert One", "ConcertOne/ConcertOne-Regular.ttf", {"Latn"}),
      Row("eb-garamond", L"EB Garamond", "EBGaramond/EBGaramond-Regular.ttf", {"Latn", "Grek", "Cyrl"}),
      Row("fraunces-144pt", L"Fraunces 144pt", "Fraunces/Fraunces144pt-Regular.ttf", {"Latn"}),
      Row("fredoka", L"Fredoka", "Fredoka/Fredoka-Regular.ttf", {"Latn", "Hebr"}),
      Row("instrument-serif", L"Instrument Serif", "InstrumentSerif/InstrumentSerif-Regular.ttf", {"Latn"}),
      Row("inter", L"Inter", "Inter/Inter-Regular.ttf", {"Latn", "Grek", "Cyrl"}),
      Row("jetbrains-mono", L"JetBrains Mono", "JetBrainsMono/JetBrainsMono-Regular.ttf",
          {"Latn", "Grek", "Cyrl", "Zsym"}),
      Row("limelight", L"Limelight", "Limelight/Limelight-Regular.ttf", {"Latn"}),
      Row("monoton", L"Monoton", "Monoton/Monoton-Regular.ttf", {"Latn"}),
      Row("orbitron", L"Orbitron", "Orbitron/Orbitron-Regular.ttf", {"Latn"}),
      Row("oswald", L"Oswald", "Oswald/Oswald-Regular.ttf", {"Latn", "Cyrl"}),
      Row("pacifico", L"Pacifico", "Pacifico/Pacifico-Regular.ttf", {"Latn", "Cyrl"}),
      Row("poiret-one", L"Poiret One", "PoiretOne/PoiretOne-Regular.ttf", {"Latn"}),
      Row("paytone-one", L"Paytone One", "PaytoneOne/PaytoneOne-Regular.ttf", {"Latn"}),
      Row("press-start-2p", L"Press Start 2P", "PressStart2P/PressStart2P-Regular.ttf", {"Latn"}),
      Row("righteous", L"Righteous", "Righteous/Righteous-Regular.ttf", {"Latn"}),
      Row("russo-one", L"Russo One", "RussoOne/RussoOne-Regular.ttf", {"Latn"}),
      Row("saira-stencil-one", L"Saira Stencil One", "SairaStencilOne/SairaStencilOne-Regular.ttf", {"Latn"}),
      Row("shrikhand", L"Shrikhand", "Shrikhand/Shrikhand-Regular.ttf", {"Latn"}),
      Row("sixtyfour", L"Sixtyfour", "Sixtyfour/Sixtyfour[BLED,SCAN].ttf", {"Latn"}),
      Row("space-grotesk", L"Space Grotesk", "SpaceGrotesk/SpaceGrotesk-Regular.ttf", {"Latn"}),
      Row("space-mono", L"Space Mono", "SpaceMono/SpaceMono-Regular.ttf", {"Latn"}),
      Row("syne", L"Syne", "Syne/Syne-Regular.ttf", {"Latn", "Grek"}),
      Row("titan-one", L"Titan One", "TitanOne/TitanOne-Regular.ttf", {"Latn"}),
      Row("zilla-slab", L"Zilla Slab", "ZillaSlab/ZillaSlab-Regular.ttf", {"Latn"}),
      Row("oswald-bold", L"Oswald", "Oswald/Oswald-Bold.ttf", {"Latn", "Cyrl"}),
      Row("space-grotesk-bold", L"Space Grotesk", "SpaceGrotesk/SpaceGrotesk-Bold.ttf", {"Latn"}),
      Row("syne-extra-bold", L"Syne", "Syne/Syne-ExtraBold.ttf", {"Latn", "Grek"}),
      Row("fraunces-144pt-bold", L"Fraunces 144pt", "Fraunces/Fraunces144pt-Bold.ttf", {"Latn"}),
      Row("zilla-slab-bold", L"Zilla Slab", "ZillaSlab/ZillaSlab-Bold.ttf", {"Latn"}),
      Row("instrument-serif-italic", L"Instrument Serif", "InstrumentSerif/InstrumentSerif-Italic.ttf", {"Latn"}),
      Row("inter-bold", L"Inter", "Inter/Inter-Bold.ttf", {"Latn", "Grek", "Cyrl"}),
      Row("inter-italic", L"Inter", "Inter/Inter-Italic.ttf", {"Latn", "Grek", "Cyrl"}),
      Row("inter-bold-italic", L"Inter", "Inter/Inter-BoldItalic.ttf", {"Latn", "Grek", "Cyrl"}),
  };
  return table;
}

const GraphicFontAsset* FindBundledGraphicFont(std::string_view id) noexcept {
  for (const GraphicFontAsset& row : BundledGraphicFonts()) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

std::filesystem::path GraphicFontFilePath(std::string_view assetPath) {
  if (!StartsWith(assetPath, kBundled)) return {};
  return ShippedGraphicAssetPath("graphic-fonts/" + std::string(assetPath.substr(kBundled.size())));
}

void RegisterBundledGraphicFonts() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::vector<std::filesystem::path> files;
    for (const GraphicFontAsset& row : BundledGraphicFonts()) {
      const std::filesystem::path path = GraphicFontFilePath(row.assetPath);
      if (path.empty() || !IsRegularFile(path)) continue;
      // Only the file that was shipped reaches the text engine.
      const std::optional<std::vector<std::byte>> bytes = ReadFontFile(path);
      if (!bytes || zk::Sha256Hex(std::span<const std::byte>(*bytes)) != row.sha256) continue;
      files.push_back(path);
    }
    zk::platform::SetApplicationFontFiles(std::move(files));
  });
}

GraphicFontResolution ResolveGraphicFont(const GraphicDefinition& definition, const GraphicFontAsset& asset) {
  GraphicFontResolution resolution;
  if (StartsWith(asset.assetPath, kEmbedded)) {
    resolution.usable = zk::platform::FontFamilyAvailable(asset.family);
    if (!resolution.usable) {
      resolution.message =
          Refusal(definition, asset, "is not compiled into this build, so the package cannot be drawn.");
    }
    return resolution;
  }
  if (!StartsWith(asset.assetPath, kBundled)) {
    resolution.message = "The font asset " + asset.id + " of " + zk::ToUtf8(definition.name) +
                         " names an unknown source: " + asset.assetPath + ".";
    return resolution;
  }
  resolution.shipped = true;
  RegisterBundledGraphicFonts();
  std::lock_guard lock(BundledFaceMutex());
  BundledFace& face = LoadBundledFace(asset);
  if (!face.error.empty() || !zk::platform::SameFontFamily(face.family, asset.family)) {
    resolution.message = Refusal(definition, asset, CannotBeUsed(face));
    return resolution;
  }
  const uint64_t generation = zk::platform::MappedFontCollectionGeneration();
  if (generation != face.generation) {
    face.available = zk::platform::MappedFontFamilyAvailable(face.family);
    face.generation = generation;
  }
  resolution.usable = face.available;
  if (!resolution.usable) {
    resolution.message = Refusal(definition, asset,
                                 "is installed but this machine's text engine did not load it, so the package would "
                                 "draw in a substitute.");
  }
  return resolution;
}

bool GraphicFontRendersText(const GraphicDefinition& definition, const GraphicFontAsset& asset, std::wstring_view text,
                            std::string* message) {
  uint32_t missing = 0;
  if (StartsWith(asset.assetPath, kBundled)) {
    std::lock_guard lock(BundledFaceMutex());
    const BundledFace& face = LoadBundledFace(asset);
    if (!face.error.empty() || !zk::platform::SameFontFamily(face.family, asset.family)) {
      if (message != nullptr) *message = Refusal(definition, asset, CannotBeUsed(face));
      return false;
    }
    for (const wchar_t character : text) {
      const uint32_t c = static_cast<uint32_t>(character);
      if (c == 9 || c == 10 || c == 13) continue;
      if (!GlyphPresent(face.cmap, face.cmapFormat, c)) {
        missing = c;
        break;
      }
    }
    if (missing == 0) return true;
  } else if (zk::platform::EmbeddedFontSupportsText(asset.family, text, &missing)) {
    return true;
  }
  if (message != nullptr) {
    if (missing == 0) {
      *message = Refusal(definition, asset, "could not be resolved.");
    } else {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%04X", missing);
      *message = Refusal(definition, asset,
                         std::string("has no glyph for U+") + hex + ". Change the text or choose another package.");
    }
  }
  return false;
}

}  // namespace mt::project
