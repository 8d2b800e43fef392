#pragma once

// Probing: what the editor learns about a media file before using it.
//
// ProbeMedia is the one call that turns an importable file into a media item
// with the file's facts (streams, durations, frame rate, geometry, codec,
// colour, rotation, descriptive metadata) or an error text. Lottie, SVG and
// font files go to their own probes (VectorMediaProbes.h); everything else
// goes through FFmpeg (ProbeMediaCore), turns FFmpeg's failures into sentences a
// user can act on, and corrects what FFmpeg reports for GIF files from the
// GIF's own block structure (AnimatedGifReader.h). ProbeMediaCore is the bare
// FFmpeg probe: the export queue names a finished export's profile with it.
//
// Failures never throw: a result is a success exactly when `error` is empty,
// and a failed result keeps the facts gathered so far (`offline` stays true
// while the file could not be opened and analysed).
//
// No state is kept between calls; any thread, several calls at a time.

#include "project/MediaItem.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace mt::media {

// The whole file in memory (the intermediate cache's RAM copy).
using MediaBytes = std::shared_ptr<const std::vector<uint8_t>>;

// The facts of one probed file. Times are ticks (254016000000 a second).
struct MediaInfo {
  std::filesystem::path path;
  std::wstring name;              // last component of `path`
  uint64_t identityHigh = 0;      // device number of the file's identity
  uint64_t identityLow = 0;       // hash of the identity's file id text
  int64_t fileSize = 0;           // bytes
  int64_t sourceWriteStamp = 0;   // modification time, ns since the epoch
  int64_t sourceChangeStamp = 0;  // status-change time, ns since the epoch
  int64_t duration = 0;           // whole file
  int64_t videoDuration = 0;      // chosen video stream
  zk::Rational frameRate{0, 1};   // chosen video stream, reduced; 0/1 = unknown
  int32_t width = 0, height = 0;  // pixels, never negative
  int32_t videoStreams = 0;       // attached pictures included
  int32_t audioStreams = 0;
  int32_t sampleRate = 0;    // Hz, first audio stream
  int32_t channelCount = 0;  // first audio stream
  std::wstring codec;        // chosen video stream's codec, else the first audio stream's
  std::wstring pixelFormat;
  int32_t videoBitDepth = 0;                     // largest component depth of the pixel format
  int32_t codecProfile = -99, codecLevel = -99;  // -99 = unknown
  zk::Rational pixelAspect{1, 1};
  project::MediaFieldOrder fieldOrder = project::MediaFieldOrder::Progressive;
  project::MediaAlphaMode alphaMode = project::MediaAlphaMode::Straight;
  int32_t rotationDegrees = 0;  // clockwise rotation needed for display, 0..359
  project::ColorInfo color;
  project::MediaMetadata metadata;
  bool offline = true;  // false once the container's streams were read

  friend bool operator==(const MediaInfo&, const MediaInfo&) = default;
};

struct CoreMediaProbeResult {
  MediaInfo info;
  std::string error;  // UTF-8; empty on success
};

struct MediaProbeResult {
  std::filesystem::path path;
  project::MediaItem item;
  std::string error;  // UTF-8; empty on success
};

// The FFmpeg probe of a file on disk. Messages (each whole): "The loaded FFmpeg
// libraries are unsupported or enable GPL/nonfree components.", "The media file
// does not exist or is not a regular file.", "FFmpeg could not allocate a format
// context.", "FFmpeg could not open the media: " / "FFmpeg could not read stream
// metadata: " + FFmpeg's text, "The file has no supported video or audio
// streams." (then `offline` is false).
CoreMediaProbeResult ProbeMediaCore(const std::filesystem::path& path);
// The same over the whole file in memory; `path` only names it (its extension
// decides whether it is a still image). The file system is not consulted.
// Further messages: "The RAM media asset is empty.", "FFmpeg could not allocate
// a RAM media buffer.", "FFmpeg could not allocate a RAM media context.",
// "FFmpeg could not open RAM media: " + FFmpeg's text.
CoreMediaProbeResult ProbeMediaCore(const std::filesystem::path& path, MediaBytes bytes);

// A core result as a project media item. A still image (by its path) without
// a frame rate gets 25/1, and its duration becomes one frame.
MediaProbeResult ToProjectResult(CoreMediaProbeResult core);

// The probe for imports and refreshes: a failed FFmpeg probe gets a sentence
// for users naming the remedy, most of them ending in "Decoder detail: " and
// FFmpeg's text.
MediaProbeResult ProbeMedia(const std::filesystem::path& path);
// The memory form keeps the core probe's error text as it is.
MediaProbeResult ProbeMedia(const std::filesystem::path& path, MediaBytes bytes);

// The still-image rule applied to an existing item: `stillImage` from its
// path's kind; a still image without a frame rate gets 25/1 and a duration of
// one frame.
void NormalizeStillImageMetadata(project::MediaItem& item);

}  // namespace mt::media
