#pragma once

// Decodes single frames of one media item on a worker thread for a viewer
// that shows a source directly. The UI thread posts the wanted item and time;
// only the latest request matters, and older ones are abandoned as soon as a
// newer one arrives. The worker keeps its decoder open between requests,
// decodes forward instead of seeking when the new time is close ahead, swaps
// decoders through the shared decoder pool when the source changes, and while
// the viewer plays forward it decodes the following frames ahead, up to the
// run depth.
//
// A request whose time is not reached within 600 decoded pictures (a very
// long group of pictures) is delivered without a frame, flagged as not
// reached, with a sentence naming the remedy: never a wrong picture reported
// as the right one.
//
// Threads: the UI thread calls every member; the worker holds the lock only
// to take work and deliver. Supersession is read from an atomic between
// steps, so a new request stops the current work within one decode.

#include "media/GraphicsDeviceRef.h"
#include "media/VideoFrame.h"
#include "project/MediaItem.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace mt::media {

class DecoderPool;
class IntermediateCache;

struct VideoPlaybackHint {
  bool playing = false;
  double rate = 0;  // negative when playing backwards
};

class VideoFrameQueue {
 public:
  static constexpr int kMaxPicturesPerRequest = 600;

  struct Completed {
    uint64_t serial = 0;
    uint64_t mediaId = 0;
    int64_t time = 0;  // ticks asked for
    std::optional<VideoFrame> frame;
    bool hardware_decoded = false;
    bool reached = true;  // false: the picture at `time` was not reached
    std::string error;    // empty on success
  };

  struct Diagnostics {
    uint64_t active_serial = 0, decoded_pictures = 0, superseded = 0, request_pending = 0;
  };

  VideoFrameQueue();
  ~VideoFrameQueue();
  VideoFrameQueue(const VideoFrameQueue&) = delete;
  VideoFrameQueue& operator=(const VideoFrameQueue&) = delete;

  void Configure(GraphicsDeviceRef device, IntermediateCache* cache);
  void SetDecoderPool(DecoderPool* pool);
  void SetPlaybackRunDepth(uint64_t depth);
  // Negative times ask for 0. Returns the request's serial.
  uint64_t Request(const project::MediaItem& item, int64_t time, VideoPlaybackHint hint);
  // Up to `max` results, oldest first.
  std::vector<Completed> TakeCompleted(size_t max);
  bool IsSuperseded(uint64_t serial) const;
  Diagnostics GetDiagnostics() const;

 private:
  struct Work {
    uint64_t serial = 0;
    project::MediaItem item;
    int64_t time = 0;
    VideoPlaybackHint hint;
  };
  struct Worker;

  void WorkerMain();

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::optional<Work> pending_;
  std::optional<Work> continuation_;
  std::vector<Completed> completed_;
  GraphicsDeviceRef device_;
  IntermediateCache* cache_ = nullptr;
  DecoderPool* pool_ = nullptr;
  uint64_t run_depth_ = 1;
  uint64_t next_serial_ = 1;
  bool stop_ = false;
  std::atomic<uint64_t> latest_serial_{0};
  std::atomic<uint64_t> active_serial_{0};
  std::atomic<uint64_t> decoded_pictures_{0};
  std::atomic<uint64_t> superseded_{0};
  std::thread thread_;
};

}  // namespace mt::media
