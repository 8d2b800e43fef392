// Feeds arbitrary bytes as a media file to the probe, both from disk (with the
// user's sentences and the GIF correction) and from memory, and to the GIF
// block reader. Laws: no crash or undefined behaviour; facts stay within
// their ranges; the two GIF readers agree.

#include "media/probe/AnimatedGifReader.h"
#include "media/probe/MediaProbe.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::filesystem::path InputPath(const char* extension) {
  return std::filesystem::temp_directory_path() / ("vu-fuzz-probe-" + std::to_string(::getpid()) + extension);
}

void CheckFacts(const mt::media::MediaProbeResult& result) {
  const auto& item = result.item;
  Check(item.width >= 0 && item.height >= 0);
  Check(item.rotationDegrees >= 0 && item.rotationDegrees < 360);
  Check(item.frameRate.num >= 0 && item.frameRate.den >= 1);
  Check(item.pixelAspect.num > 0 && item.pixelAspect.den > 0);
  Check(item.videoStreams >= 0 && item.audioStreams >= 0);
  if (!item.offline && result.error.empty()) Check(item.videoStreams + item.audioStreams > 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte chooses the name the bytes arrive under, since the name
  // decides still-image and GIF handling.
  static const char* const kExtensions[] = {".mp4", ".gif", ".png", ".mkv"};
  const char* extension = kExtensions[size > 0 ? data[0] % 4 : 0];
  const std::filesystem::path path = InputPath(extension);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  const mt::media::MediaProbeResult fromFile = mt::media::ProbeMedia(path);
  CheckFacts(fromFile);

  auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
  const mt::media::MediaProbeResult fromMemory = mt::media::ProbeMedia(path, bytes);
  CheckFacts(fromMemory);

  const auto gifFromBytes = mt::media::ReadAnimatedGifInfo(std::span<const uint8_t>(data, size));
  const auto gifFromFile = mt::media::ReadAnimatedGifInfo(path);
  Check(gifFromBytes.valid == gifFromFile.valid);
  Check(gifFromBytes.frameDelays == gifFromFile.frameDelays);
  Check(gifFromBytes.loopCount == gifFromFile.loopCount);
  Check(static_cast<size_t>(gifFromBytes.frameCount) == gifFromBytes.frameDelays.size());
  std::filesystem::remove(path);
  return 0;
}
