#pragma once

// What a decoder was opened for, beyond its path: the media item's file
// identity and the settings that change its pictures (software-only decoding
// and the colour override). Equal items give equal identities; the decoder
// pool, the frame cache key and the source frame worker only compare them.

#include <cstdint>

namespace mt::project {
struct MediaItem;
}

namespace mt::media {

struct DecoderSourceIdentity {
  uint64_t values[5] = {0, 0, 0, 0, 0};
  uint8_t flags[6] = {0, 0, 0, 0, 0, 0};

  static DecoderSourceIdentity FromMedia(const project::MediaItem& item);
  bool ValuesAllZero() const noexcept;
  friend bool operator==(const DecoderSourceIdentity&, const DecoderSourceIdentity&) = default;
};

}  // namespace mt::media
