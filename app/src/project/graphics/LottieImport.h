#pragma once
// Recognising and importing Lottie animations (Bodymovin JSON) and dotLottie archives.
//
// This build recognises Lottie files and reads them with the importer's size and
// readability rules, but has no converter from Lottie layers to graphic nodes yet: every
// import that gets past reading the file answers an error, and callers keep the file as
// the media item it was. An import succeeded exactly when `error` is empty and the
// definition's preset id is not empty; callers test both.
//
// Pure functions of their input (the file's bytes); any thread; never throw.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Time.h"
#include "project/graphics/GraphicDefinition.h"

namespace mt::project {

struct LottieImport {
  GraphicDefinition definition;  // default (empty preset id) when the import failed
  zk::Rational frame_rate{0, 1};
  std::vector<std::string> skipped_features;  // UTF-8, each once, in order first met
  std::string error;                          // UTF-8 sentence for the user; empty on success
};

// Files above this size are refused (exactly this size is read).
inline constexpr uint64_t kMaxLottieFileBytes = 16u * 1024u * 1024u;

// A ZIP archive (dotLottie), or text that after a byte-order mark and blanks opens with
// "{" and mentions the keys "layers" and "fr" and one of "ip", "op" or "w".
bool LooksLikeLottieJson(std::string_view bytes);
// ".lottie" by its extension alone (any case); ".json" when its content (at most
// kMaxLottieFileBytes) passes LooksLikeLottieJson; anything else false.
bool LooksLikeLottieFile(const std::filesystem::path& path);
// Reads and converts the file; see above for what this build can convert.
LottieImport ImportLottieFile(const std::filesystem::path& path);

// What the media probe learns of a Lottie animation played as a clip: its size, rate,
// length and name, and the features the player does not draw (text layers, expressions,
// layer effects). Read from the Bodymovin JSON header ("w", "h", "fr", "ip", "op", "nm");
// a dotLottie archive is refused with a sentence saying how to get a JSON file instead.
struct LottieProbe {
  int32_t width = 0, height = 0;
  zk::Rational frameRate{30, 1};
  int64_t duration = 0;                       // ticks, ("op" - "ip") frames at "fr"
  std::wstring name;                          // "nm", else the display name given
  std::string error;                          // UTF-8 sentence for the user; empty on success
  std::vector<std::string> featuresNotDrawn;  // UTF-8, each once, in order first met
};
LottieProbe ProbeLottieFile(const std::filesystem::path& path);
// `name` is the file's display name, kept when the animation names none.
LottieProbe ProbeLottieBytes(std::string bytes, std::wstring name);

}  // namespace mt::project
