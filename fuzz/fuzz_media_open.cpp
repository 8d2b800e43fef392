// Feeds arbitrary bytes to the media decoders as a file, as a user's file
// would arrive: the video decoder opens it and pulls a few pictures, the audio
// decoder opens it and reads a few blocks, and the picture timing scan reads
// its timestamps. Laws: no crash or undefined behaviour; a failure leaves a
// message; every picture keeps the CPU BGRA invariant and every block stays
// inside the buffer it was given.

#include "media/decode/AudioDecoder.h"
#include "media/decode/FrameTiming.h"
#include "media/decode/VideoDecoder.h"
#include "project/MediaItem.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

const std::filesystem::path& InputPath() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vu-fuzz-media-" + std::to_string(::getpid()) + ".mp4");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  mt::project::MediaItem item;
  item.path = InputPath();

  mt::media::VideoDecoder video;
  if (video.Open(item, nullptr, nullptr)) {
    for (int i = 0; i < 8; ++i) {
      auto frame = video.DecodeNext();
      if (!frame) break;
      Check(!frame->hardware);
      Check(mt::media::IsCpuBgraFrame(*frame));
    }
    video.Seek(0);
    (void)video.DecodeNext();
  } else {
    Check(!video.LastError().empty());
  }

  mt::media::AudioDecoder audio;
  if (audio.Open(InputPath(), -1, 48000, 2, nullptr, {})) {
    std::vector<float> block(2 * 1024 + 1, 0.0f);
    block.back() = 12345.0f;  // a sentinel past the block
    for (int i = 0; i < 8; ++i) {
      const size_t got = audio.ReadFrames(block.data(), 1024);
      Check(got <= 1024);
      Check(block.back() == 12345.0f);
      if (got == 0) break;
    }
  } else {
    Check(!audio.LastError().empty());
  }

  const auto scan = mt::media::ScanFrameTiming(InputPath(), 10000);
  Check(scan.index.picture_starts.size() <= 10000);
  Check(std::is_sorted(scan.index.picture_starts.begin(), scan.index.picture_starts.end()));
  return 0;
}
