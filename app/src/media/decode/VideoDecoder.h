#pragma once

// Turns one media item into a sequence of VideoFrame values: the picture
// reader behind the viewers, renders, the decoder pool, the frame queues and
// the analysis workers. One decoder serves one source at a time and is driven
// by one thread.
//
// A Lottie animation is played by LottieImage, an SVG item marked as a still
// image is rasterized once, and another SVG item is played by SvgAnimation
// (media/vector); every other file goes through FFmpeg.
//
// Media is read through FFmpeg's demuxers and decoders with frame and slice
// threads, from the file or from the intermediate cache's RAM copy. Local
// files are opened with the "file" protocol only and without the demuxers of
// playlists and concatenation lists. A hardware device is used when the
// hardware backend (HardwareDecode.h) allows it, with a software fallback on
// failure. Software pictures come out as CPU BGRA frames converted by
// libswscale with the stream's colour details; hardware pictures as
// bi-planar YUV surfaces for GpuVideoConverter.
//
// Opening tries first with the media item's probed facts (skipping stream
// analysis when they still match the file) and small probe limits, then once
// more with full analysis. Seeking goes to the key frame at or before the
// time; the caller decodes forward to the picture it wants.
//
// Failures: false or an empty frame with a whole sentence in LastError()
// (UTF-8; FFmpeg's own text of the error appended where FFmpeg failed). The
// decoder stays usable. A read failure mid-file still delivers the pictures
// the codec holds, then ends with the message kept.

#include "media/GraphicsDeviceRef.h"
#include "media/VideoFrame.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace mt::project {
struct MediaItem;
}

namespace mt::media {

class IntermediateCache;

class VideoDecoder {
 public:
  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(VideoDecoder&&) noexcept;
  VideoDecoder& operator=(VideoDecoder&&) noexcept;
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // Closes, then opens the item's file (its optimized copy when that is
  // ready). `device` and `cache` may be null.
  bool Open(const project::MediaItem& item, GraphicsDeviceRef device, IntermediateCache* cache);
  void Close();
  bool IsOpen() const;
  // A still image keeps returning its one picture whatever the time.
  bool Seek(int64_t ticks);
  std::optional<VideoFrame> DecodeNext();
  bool HardwareAccelerated() const;
  bool OpenedFromCachedParameters() const;
  const std::string& LastError() const;
  // Drops the recycled pixel buffers (before the decoder is parked).
  void ReleaseRecycledPictures();
  uint64_t RecycledPicturesForTest() const;
  const GraphicsDeviceRef& Device() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Process-wide settings (for start-up and tests) and statistics. The counters
// are atomics: decoders on many threads open at once.
void SetVideoDecoderCachedParametersEnabled(bool enabled);
bool VideoDecoderCachedParametersEnabled();
uint64_t VideoDecoderCachedParameterOpenCount();
uint64_t VideoDecoderAnalyzedOpenCount();
void ResetVideoDecoderOpenCounts();
void SetVideoDecoderHardwareThreadCount(int threads);  // negatives become 0
int VideoDecoderHardwareThreadCount();
void SetVideoDecoderSoftwareScalerThreadsForTest(int threads);  // 0: from the processor, at most 4
uint64_t VideoDecoderSharedHardwareDeviceCount();

}  // namespace mt::media
