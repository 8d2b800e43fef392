#pragma once
// What makes two audio decoders of a playback engine interchangeable: the file they read,
// the stream, the output format, the file's identity when it was last verified and the
// intermediate cache they read through. A retained decoder is handed to a new session only
// for an equal source, so a rewritten file (another size or write stamp) is always
// reopened.
//
// Pure values; any thread.

#include <cstdint>
#include <filesystem>

#include "project/Clip.h"
#include "project/MediaItem.h"

namespace mt::media {
class IntermediateCache;
}

namespace mt::engine {

struct AudioDecoderSource {
  std::filesystem::path path;  // the optimized copy when it is ready and named, else the media file
  int32_t streamIndex = -1;
  int32_t sampleRate = 0;
  int32_t channels = 0;
  uint64_t identityHigh = 0;
  uint64_t identityLow = 0;
  uint64_t fileSize = 0;
  uint64_t sourceWriteStamp = 0;
  uint64_t sourceChangeStamp = 0;
  int64_t duration = 0;  // ticks
  const mt::media::IntermediateCache* cache = nullptr;

  // Paths compare as paths; every other field must be equal.
  friend bool operator==(const AudioDecoderSource&, const AudioDecoderSource&) = default;
};

AudioDecoderSource DescribeAudioDecoderSource(const mt::project::MediaItem& item, const mt::project::Clip& clip,
                                              int32_t sampleRate, int32_t channels,
                                              const mt::media::IntermediateCache* cache);

}  // namespace mt::engine
