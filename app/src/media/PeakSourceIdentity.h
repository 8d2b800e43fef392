#pragma once

// The file an analysis result (waveform peaks, audio features, a cutout still) was
// made from: the media item's path and the five numbers that change whenever the
// file does. Results travel with it so a reader can tell whether they still belong
// to the item as it is now; analysis cache file names are formed from the same
// numbers.

#include <cstdint>
#include <filesystem>

namespace mt::project {
struct MediaItem;
}

namespace mt::media {

struct PeakSourceIdentity {
  std::filesystem::path path;
  uint64_t identityHigh = 0;
  uint64_t identityLow = 0;
  uint64_t fileSize = 0;
  uint64_t sourceWriteStamp = 0;
  uint64_t sourceChangeStamp = 0;

  static PeakSourceIdentity FromMedia(const project::MediaItem& item);

  // Whether a result carrying this identity belongs to `item` as it is now.
  bool Matches(const project::MediaItem& item) const;

  friend bool operator==(const PeakSourceIdentity&, const PeakSourceIdentity&) = default;
};

// Orders sources by path (path comparison), then by the five numbers in their order,
// each compared unsigned; for ordered maps of sources.
bool PeakSourceLess(const PeakSourceIdentity& a, const PeakSourceIdentity& b);

}  // namespace mt::media
