#pragma once
// Copies a clip's audio over a range of its media file into a WAV file of
// 32-bit float samples, for the sound editor to work on: the media item's
// audio is decoded at its sample rate and channel count (48 kHz stereo when
// it gives none), from the range start, and streamed to the file.
//
// The file is written to its staging path and judged before it is
// published: only a whole range replaces what is at `outputPath` (the plain
// form), or is handed back in `stagedPath` for the caller to commit (the
// staged form). A short, failed or canceled extract leaves nothing behind,
// so an earlier good extract at `outputPath` stays.
//
// Runs on the caller's thread; another thread cancels by setting `cancel`,
// which is read before every block and while decoding.

#include "project/MediaItem.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace mt::media {

struct AudioExtractResult {
  bool succeeded = false;
  int64_t framesWritten = 0;         // frames the file holds (also for a short extract)
  std::filesystem::path stagedPath;  // staged form, on success: the finished file to commit
  std::wstring message;              // why it failed or was canceled; empty on success
};

// The best audio stream when the item has video, stream 0 otherwise.
AudioExtractResult WriteAudioExtract(const project::MediaItem& media, int64_t rangeStart, int64_t rangeEnd,
                                     const std::filesystem::path& outputPath, const std::atomic<bool>& cancel);

// `streamIndex` below 0 picks the best audio stream.
AudioExtractResult WriteAudioExtractStaged(const project::MediaItem& media, int streamIndex, int64_t rangeStart,
                                           int64_t rangeEnd, const std::filesystem::path& outputPath,
                                           const std::atomic<bool>& cancel);

}  // namespace mt::media
