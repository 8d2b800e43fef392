#include "project/graphics/assets/ShippedGraphicAssets.h"

#include <mutex>

#include "framework/platform/AppPaths.h"
#include "framework/platform/ShippedAssets.h"
#include "project/graphics/assets/GraphicFonts.h"
#include "project/graphics/assets/GraphicSounds.h"

namespace mt::project {

namespace {

constexpr std::string_view kFillerList = "fillers/en-US.txt";

// The compiled-in blob: the files back to back, and their index.
constexpr char kBlob[] =
    "# Filler words that filler removal enables by default.\n"
    "um\nuh\numm\nuhh\nerm\ner\nah\nhmm\nmmm\nmm\n"
    "\n"
    "# Suggestions that are offered but disabled by default\n"
    "- you know\n- I mean\n- like\n- sort of\n- kind of\n- basically\n- actually\n- literally\n- right?\n";
constexpr zk::platform::CompiledAssetEntry kIndex[] = {{"fillers/en-US.txt", 0, sizeof kBlob - 1}};

zk::platform::CompiledAssets Compiled() {
  return {std::as_bytes(std::span<const char>(kBlob, sizeof kBlob - 1)), kIndex};
}

std::string AfterPrefix(const std::string& assetPath, std::string_view prefix) {
  return assetPath.substr(prefix.size());
}

std::mutex& ShippedMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

const std::vector<std::string>& ShippedGraphicAssetPaths() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> list;
    for (const GraphicFontAsset& font : BundledGraphicFonts()) {
      list.push_back("graphic-fonts/" + AfterPrefix(font.assetPath, "bundled://fonts/"));
    }
    for (const GraphicSoundAsset& sound : BundledGraphicSounds()) {
      list.push_back("graphic-sounds/" + AfterPrefix(sound.assetPath, "bundled://sounds/"));
    }
    return list;
  }();
  return paths;
}

std::string ShippedGraphicAssetStamp() {
  std::string stamp = "zoa-shipped-v1\n";
  stamp += std::to_string(ShippedGraphicAssetPaths().size()) + "\n";
  for (const std::string& path : ShippedGraphicAssetPaths()) stamp += path + "\n";
  for (const GraphicSoundAsset& sound : BundledGraphicSounds()) stamp += sound.sha256 + "\n";
  return stamp;
}

void EnsureShippedGraphicAssets() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::optional<zk::platform::AppPaths> paths = zk::platform::ResolveAppPaths();
    if (!paths) return;
    std::lock_guard lock(ShippedMutex());
    zk::platform::ShippedAssetSet set;
    set.resourceDirectory = paths->resourceDirectory;
    set.extractionRoot = paths->dataDirectory / "shipped";
    set.expected = ShippedGraphicAssetPaths();
    set.extras = {std::string(kFillerList)};
    set.stamp = ShippedGraphicAssetStamp();
    set.compiled = Compiled();
    zk::platform::ExtractShippedAssets(set);
  });
}

std::filesystem::path ShippedGraphicAssetPath(std::string_view relative) {
  EnsureShippedGraphicAssets();
  const std::optional<zk::platform::AppPaths> paths = zk::platform::ResolveAppPaths();
  if (!paths) return {};
  return zk::platform::FindShippedAsset(paths->resourceDirectory, paths->dataDirectory / "shipped", relative);
}

std::filesystem::path ShippedFillerVocabularyPath() {
  return ShippedGraphicAssetPath(kFillerList);
}

std::vector<std::byte> LoadCompiledShippedAsset(std::string_view name) {
  return zk::platform::LoadCompiledAsset(Compiled(), name);
}

}  // namespace mt::project
