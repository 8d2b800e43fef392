#pragma once
// The audio feature track of one audio stream of a media file (the bands,
// levels, waveform and beats that music visualizations draw), built by
// decoding the stream, and its cache file in a folder of feature files.
//
// This is the builder's first form: the whole stream is decoded at its own
// rate (two channels at most) in one go; no voice-activity track is made.
//
// Threads: any; one call at a time per builder call. Nothing throws.

#include "framework/audio/FeatureTrack.h"
#include "project/MediaItem.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace mt::media {

class AudioFeatureBuilder {
 public:
  // The cache file of (item, stream) in `folder`: named from a hash of the
  // file's path, identity, size and stamps and the stream, so a changed file
  // gets a new name. Empty for an empty folder.
  static std::filesystem::path CachePathFor(const std::filesystem::path& folder, const project::MediaItem& item,
                                            int32_t audioStream);
  // Nothing for a missing or unusable file (a cache miss).
  static std::optional<zk::audio::FeatureTrack> LoadFromDisk(const std::filesystem::path& path);
  static bool WriteToDisk(const std::filesystem::path& path, const zk::audio::FeatureTrack& track);

  // Decodes the stream and analyses it. Nothing on failure, with the reason
  // in `error` (may be null); nothing and no reason when `cancel` was set.
  // `progress` (may be empty) gets the fraction done when the duration is known.
  static std::optional<zk::audio::FeatureTrack> Build(const project::MediaItem& item, int32_t audioStream,
                                                      const std::function<void(double)>& progress,
                                                      const std::atomic<bool>* cancel, std::string* error);
};

}  // namespace mt::media
