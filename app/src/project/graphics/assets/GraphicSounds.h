#pragma once
// The 30 short sound effects that ship with the application: graphic sound cues name
// them by id; transitions, the sound effects panel and automation place them as audio
// clips, aligning each sound's accent (its anchor frame) with the moment it belongs to.
// Files are 16-bit PCM stereo WAV at 48 kHz; a frame is 5,292,000 ticks.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mt::project {

struct GraphicSoundAsset {
  std::string id;
  std::wstring name;
  std::string assetPath;  // "bundled://sounds/<folder>/<file>.wav"
  std::string sha256;     // of the shipped file; all zeros where this build ships none
  std::string licenseId;
  std::string copyright;
  std::string sourceUrl;
  int32_t sampleRate = 48000;
  int32_t channels = 2;
  int64_t frameCount = 0;
  int64_t anchorFrame = 0;  // where the accent falls

  friend bool operator==(const GraphicSoundAsset&, const GraphicSoundAsset&) = default;
};

struct GraphicSoundResolution {
  bool available = false;
  std::filesystem::path file;  // empty unless available
  std::string message;         // why not; empty when available
};

// The table in its fixed order; built once, never changed.
const std::vector<GraphicSoundAsset>& BundledGraphicSounds();
// The first row whose id equals `id` byte for byte, or null.
const GraphicSoundAsset* FindBundledGraphicSound(std::string_view id) noexcept;
// The shipped file of a "bundled://sounds/" address; empty for any other address.
std::filesystem::path GraphicSoundFilePath(std::string_view assetPath);
// Looks at the disk at every call. `displayName` names whatever plays the sound.
GraphicSoundResolution ResolveGraphicSound(std::wstring_view displayName, const GraphicSoundAsset& asset);
// The sound that suits a transition package; always an id of the table.
std::string RecommendedTransitionSound(std::string_view transitionId);

}  // namespace mt::project
