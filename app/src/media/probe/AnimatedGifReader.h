#pragma once

// What a GIF file (GIF87a or GIF89a) holds as an animation, learned from its
// block structure without decoding a pixel: how many images, how long each
// is shown and how often the animation loops. Probing uses it to tell a
// one-image GIF (a still) from an animated one and to time the animation.
//
// Pure functions over bytes or a file; any thread. A file that does not parse
// up to its trailer, or holds no image, gives `valid` false; nothing else is
// reported.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace mt::media {

struct AnimatedGifInfo {
  bool valid = false;   // parsed up to the trailer with at least one image
  uint32_t width = 0;   // logical screen size from the header, pixels
  uint32_t height = 0;  // (kept from the header when one of them is 0)
  int32_t frameCount = 0;
  int32_t loopCount = -1;            // from a looping application extension; -1 = none
  std::vector<int32_t> frameDelays;  // one per image, centiseconds, each at least 1

  // Sum of the delays (each below 1 counted as 1), saturated at INT64_MAX;
  // 0 for no delays.
  int64_t DurationCentiseconds() const noexcept;
};

AnimatedGifInfo ReadAnimatedGifInfo(std::span<const uint8_t> bytes);
// Streams the file block by block; a file that cannot be opened gives the
// failure value.
AnimatedGifInfo ReadAnimatedGifInfo(const std::filesystem::path& path);

}  // namespace mt::media
