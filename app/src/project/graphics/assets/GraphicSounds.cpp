#include "project/graphics/assets/GraphicSounds.h"

#include <system_error>

#include "framework/core/Unicode.h"
#include "project/graphics/assets/ShippedGraphicAssets.h"

namespace mt::project {

namespace {

// This build ships no sound files: a digest no file can have stands where the shipped
// file's would be, so the stamp still changes whenever a real digest arrives.
constexpr char kUnshippedDigest[] = "0000000000000000000000000000000000000000000000000000000000000000";

GraphicSoundAsset Row(const char* id, const wchar_t* name, const char* file, int64_t frames, int64_t anchor) {
  GraphicSoundAsset row;
  row.id = id;
  row.name = name;
  row.assetPath = std::string("bundled://sounds/") + file;
  row.sha256 = kUnshippedDigest;
  row.licenseId = "LicenseRef-VedirUdedez-Bundled";
  row.copyright = "Copyright the Vedir Udedez authors.";
  row.sourceUrl = "Made for Vedir Udedez; no file of this set ships with this build.";
  row.frameCount = frames;
  row.anchorFrame = anchor;
  return row;
}

constexpr std::string_view kPrefix = "bundled://sounds/";

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

const std::vector<GraphicSoundAsset>& BundledGraphicSounds() {
  static const std::vector<GraphicSoundAsset> table = {
      Row("whoosh-air", L"Air Whoosh", "WhooshAir/WhooshAir.wav", 33677, 6674),
      Row("tick-fine", L"Fine Tick", "TickFine/TickFine.wav", 3249, 570),
      Row("click-wood", L"Wood Click", "ClickWood/ClickWood.wav", 7929, 1082),
      Row("impact-soft", L"Soft Impact", "ImpactSoft/ImpactSoft.wav", 20831, 1285),
      Row("riser-short", L"Short Riser", "RiserShort/RiserShort.wav", 43487, 38833),
      Row("sting-bright", L"Bright Sting", "StingBright/StingBright.wav", 39359, 1352),
      Row("bounce-spring", L"Spring Bounce", "BounceSpring/BounceSpring.wav", 20221, 3565),
      Row("pop-soft", L"Soft Pop", "PopSoft/PopSoft.wav", 2133, 362),
      Row("blip-scan", L"Scan Blip", "BlipScan/BlipScan.wav", 2160, 389),
      Row("glitch-hit", L"Glitch Hit", "GlitchHit/GlitchHit.wav", 16175, 1400),
      Row("click-plastic", L"Plastic Click", "PlasticClick/PlasticClick.wav", 4130, 430),
      Row("clack-deep", L"Deep Clack", "DeepClack/DeepClack.wav", 10829, 882),
      Row("click-double", L"Double Click", "DoubleClick/DoubleClick.wav", 9232, 774),
      Row("camera-shutter", L"Camera Shutter", "CameraShutter/CameraShutter.wav", 15486, 3697),
      Row("camera-soft", L"Soft Shutter", "SoftShutter/SoftShutter.wav", 17099, 4089),
      Row("slide-change", L"Slide Change", "SlideChange/SlideChange.wav", 22251, 6247),
      Row("slide-soft", L"Soft Slide Change", "SoftSlideChange/SoftSlideChange.wav", 22251, 6256),
      Row("typewriter-key", L"Typewriter Key", "TypewriterKey/TypewriterKey.wav", 5722, 1387),
      Row("typewriter-line", L"Typewriter Line", "TypewriterLine/TypewriterLine.wav", 26438, 1387),
      Row("typewriter-return", L"Typewriter Return", "TypewriterReturn/TypewriterReturn.wav", 28167, 12885),
      Row("whoosh-short", L"Short Whoosh", "ShortWhoosh/ShortWhoosh.wav", 20159, 4101),
      Row("whoosh-low", L"Low Whoosh", "LowWhoosh/LowWhoosh.wav", 46154, 20418),
      Row("whoosh-silk", L"Silk Whoosh", "SilkWhoosh/SilkWhoosh.wav", 23040, 8296),
      Row("paper-turn", L"Paper Turn", "PaperTurn/PaperTurn.wav", 25439, 3755),
      Row("glass-chime", L"Glass Chime", "GlassChime/GlassChime.wav", 28894, 2256),
      Row("film-burn", L"Film Burn", "FilmBurn/FilmBurn.wav", 55200, 8081),
      Row("light-sweep", L"Light Sweep", "LightSweep/LightSweep.wav", 41411, 8433),
      Row("swish-back", L"Swish Back", "SwishBack/SwishBack.wav", 32841, 6081),
      Row("button-confirm", L"Button Confirm", "ButtonConfirm/ButtonConfirm.wav", 12767, 673),
      Row("muted-knock", L"Muted Knock", "MutedKnock/MutedKnock.wav", 15733, 1444),
  };
  return table;
}

const GraphicSoundAsset* FindBundledGraphicSound(std::string_view id) noexcept {
  for (const GraphicSoundAsset& row : BundledGraphicSounds()) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

std::filesystem::path GraphicSoundFilePath(std::string_view assetPath) {
  if (assetPath.size() < kPrefix.size() || assetPath.substr(0, kPrefix.size()) != kPrefix) return {};
  return ShippedGraphicAssetPath("graphic-sounds/" + std::string(assetPath.substr(kPrefix.size())));
}

GraphicSoundResolution ResolveGraphicSound(std::wstring_view displayName, const GraphicSoundAsset& asset) {
  GraphicSoundResolution resolution;
  if (asset.assetPath.size() >= kPrefix.size() &&
      std::string_view(asset.assetPath).substr(0, kPrefix.size()) == kPrefix) {
    const std::filesystem::path file = GraphicSoundFilePath(asset.assetPath);
    std::error_code ec;
    if (!file.empty() && std::filesystem::is_regular_file(file, ec)) {
      resolution.available = true;
      resolution.file = file;
      return resolution;
    }
    resolution.message = zk::ToUtf8(asset.name) + ", the sound " + zk::ToUtf8(displayName) +
                         " plays, is not installed with this application, so the package will animate without it.";
    return resolution;
  }
  resolution.message =
      "The sound " + asset.id + " of " + zk::ToUtf8(displayName) + " names an unknown source: " + asset.assetPath + ".";
  return resolution;
}

std::string RecommendedTransitionSound(std::string_view id) {
  if (id == "dvSplice") return "glitch-hit";
  if (id == "tapeHandoff") return "slide-soft";
  if (id == "archiveGate") return "film-burn";
  if (id == "phosphorVeil") return "whoosh-silk";
  if (id == "projectorAdvance") return "slide-change";
  if (Contains(id, "slide") || Contains(id, "Slide")) return "slide-change";
  if (Contains(id, "glass") || Contains(id, "Glass")) return "glass-chime";
  if (Contains(id, "Burn") || Contains(id, "burn")) return "film-burn";
  if (Contains(id, "Ray") || Contains(id, "ray") || Contains(id, "light")) return "light-sweep";
  if (Contains(id, "Flare")) return "light-sweep";
  if (Contains(id, "snapshot")) return "camera-shutter";
  if (Contains(id, "channel") || Contains(id, "signal")) return "glitch-hit";
  if (Contains(id, "Smash") || Contains(id, "Stamp")) return "impact-soft";
  return "whoosh-air";
}

}  // namespace mt::project
