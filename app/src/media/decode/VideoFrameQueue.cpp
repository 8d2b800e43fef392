#include "media/decode/VideoFrameQueue.h"

#include "framework/core/Time.h"
#include "framework/platform/ThreadClass.h"
#include "media/DecoderSourceIdentity.h"
#include "media/decode/DecoderPool.h"
#include "media/decode/GpuVideoConverter.h"
#include "media/decode/VideoDecoder.h"

#include <algorithm>
#include <limits>

namespace mt::media {
namespace {

constexpr int64_t kDefaultPictureTicks = 8467200000;   // 1/30 s
constexpr int64_t kMinimumReuseWindow = 127008000000;  // 0.5 s

const char* const kNotReachedMessage =
    "Vedir Udedez decoded 600 pictures without reaching this time. Optimize the media for editing so that every "
    "picture can be reached directly.";

}  // namespace

// The worker's own state, kept from request to request.
struct VideoFrameQueue::Worker {
  VideoDecoder decoder;
  GpuVideoConverter converter;
  GraphicsDeviceRef device;
  bool deviceSet = false;
  std::filesystem::path path;
  DecoderSourceIdentity identity;
  int64_t position = kUnknownDecoderPosition;
  int width = 0, height = 0, bitDepth = 0;
};

VideoFrameQueue::VideoFrameQueue() {
  thread_ = std::thread([this] { WorkerMain(); });
}

VideoFrameQueue::~VideoFrameQueue() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    pending_.reset();
    latest_serial_.store(std::numeric_limits<uint64_t>::max());
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void VideoFrameQueue::Configure(GraphicsDeviceRef device, IntermediateCache* cache) {
  std::lock_guard lock(mutex_);
  device_ = std::move(device);
  cache_ = cache;
}

void VideoFrameQueue::SetDecoderPool(DecoderPool* pool) {
  std::lock_guard lock(mutex_);
  pool_ = pool;
}

void VideoFrameQueue::SetPlaybackRunDepth(uint64_t depth) {
  {
    std::lock_guard lock(mutex_);
    run_depth_ = std::max<uint64_t>(depth, 1);
  }
  cv_.notify_all();
}

uint64_t VideoFrameQueue::Request(const project::MediaItem& item, int64_t time, VideoPlaybackHint hint) {
  uint64_t serial = 0;
  {
    std::lock_guard lock(mutex_);
    serial = next_serial_++;
    pending_ = Work{serial, item, std::max<int64_t>(time, 0), hint};
    latest_serial_.store(serial);
  }
  cv_.notify_all();
  return serial;
}

std::vector<VideoFrameQueue::Completed> VideoFrameQueue::TakeCompleted(size_t max) {
  std::vector<Completed> taken;
  {
    std::lock_guard lock(mutex_);
    const size_t n = std::min(max, completed_.size());
    if (n == 0) return taken;
    taken.assign(std::make_move_iterator(completed_.begin()), std::make_move_iterator(completed_.begin() + n));
    completed_.erase(completed_.begin(), completed_.begin() + static_cast<std::ptrdiff_t>(n));
  }
  cv_.notify_all();
  return taken;
}

bool VideoFrameQueue::IsSuperseded(uint64_t serial) const {
  return serial < latest_serial_.load();
}

VideoFrameQueue::Diagnostics VideoFrameQueue::GetDiagnostics() const {
  Diagnostics d;
  d.active_serial = active_serial_.load();
  d.decoded_pictures = decoded_pictures_.load();
  d.superseded = superseded_.load();
  std::lock_guard lock(mutex_);
  d.request_pending = pending_ ? 1 : 0;
  return d;
}

void VideoFrameQueue::WorkerMain() {
  zk::platform::SetCurrentThreadInteractivePriority();
  Worker w;
  for (;;) {
    Work work;
    DecoderPool* pool = nullptr;
    GraphicsDeviceRef device;
    IntermediateCache* cache = nullptr;
    bool aheadAllowed = false;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [this] { return stop_ || pending_ || (continuation_ && completed_.size() < run_depth_); });
      if (stop_) return;
      if (pending_) {
        work = std::move(*pending_);
        pending_.reset();
        continuation_.reset();
      } else {
        work = std::move(*continuation_);
        continuation_.reset();
      }
      pool = pool_;
      device = device_;
      cache = cache_;
      aheadAllowed = run_depth_ > 1;
      active_serial_.store(work.serial);
    }
    auto abandon = [&] {
      active_serial_.store(0);
      superseded_.fetch_add(1);
    };

    if (!w.deviceSet || w.device != device) {
      w.decoder.Close();
      w.path.clear();
      w.identity = {};
      w.position = kUnknownDecoderPosition;
      w.converter.Configure(device);
      w.device = device;
      w.deviceSet = true;
    }

    Completed result;
    result.serial = work.serial;
    result.mediaId = work.item.id;
    result.time = work.time;
    if (IsSuperseded(work.serial)) {
      abandon();
      continue;
    }
    const project::MediaItem& item = work.item;
    const bool optimized = item.optimizedState == project::OptimizedMediaState::Ready && !item.optimizedPath.empty();
    const std::filesystem::path source = optimized ? item.optimizedPath : item.path;
    const DecoderSourceIdentity identity = DecoderSourceIdentity::FromMedia(item);
    const int64_t d = (item.frameRate.num != 0 && item.frameRate.den != 0)
                          ? zk::detail::MulDivRound(item.frameRate.den, zk::kTicksPerSecond, item.frameRate.num)
                          : kDefaultPictureTicks;
    const int64_t window = std::max<int64_t>(zk::SaturatingMul(8, d), kMinimumReuseWindow);

    if (!w.decoder.IsOpen() || w.path != source || !(w.identity == identity)) {
      if (pool && w.decoder.IsOpen() && !w.path.empty()) {
        auto parked = std::make_unique<ParkedDecoder>();
        parked->path = w.path;
        parked->identity = w.identity;
        parked->position = w.position;
        parked->decoder = std::move(w.decoder);
        parked->device = w.device;
        parked->bytes = EstimateDecoderBytes(w.width, w.height, w.bitDepth);
        pool->Park(std::move(parked));
        w.decoder = VideoDecoder();
      }
      w.decoder.Close();
      w.path.clear();
      std::unique_ptr<ParkedDecoder> reused =
          pool ? pool->Acquire(source, work.time, window, device, identity) : nullptr;
      if (reused) {
        w.decoder = std::move(reused->decoder);
        w.path = reused->path;
        w.identity = reused->identity;
        w.position = reused->position;
      } else if (w.decoder.Open(item, device, cache)) {
        w.path = source;
        w.identity = identity;
        w.position = kUnknownDecoderPosition;
      } else {
        result.error = w.decoder.LastError();
        w.identity = {};
        w.position = kUnknownDecoderPosition;
      }
      w.width = item.width;
      w.height = item.height;
      w.bitDepth = item.videoBitDepth;
    }

    if (result.error.empty()) {
      if (w.position == kUnknownDecoderPosition || work.time < w.position || work.time - w.position > window) {
        if (!w.decoder.Seek(work.time)) result.error = w.decoder.LastError();
        w.position = kUnknownDecoderPosition;
      }
    }
    if (IsSuperseded(work.serial)) {
      abandon();
      continue;
    }

    bool abandoned = false;
    if (result.error.empty()) {
      for (int decoded = 1; decoded <= kMaxPicturesPerRequest; ++decoded) {
        if (IsSuperseded(work.serial)) {
          abandoned = true;
          break;
        }
        std::optional<VideoFrame> picture = w.decoder.DecodeNext();
        if (!picture) {
          result.error =
              w.decoder.LastError().empty() ? "No video frame was available at this time." : w.decoder.LastError();
          break;
        }
        decoded_pictures_.fetch_add(1);
        w.position = zk::SaturatingAdd(picture->pts, std::max<int64_t>(picture->duration, 1));
        const bool reached = w.position > work.time;
        if (reached) {
          if (IsSuperseded(work.serial)) {
            abandoned = true;
            break;
          }
          result.frame = w.converter.Convert(*picture, true);
          if (!result.frame) result.error = w.converter.LastError();
          break;
        }
        if (decoded == kMaxPicturesPerRequest) {
          result.reached = false;
          result.error = kNotReachedMessage;
        }
      }
    }
    if (abandoned) {
      abandon();
      continue;
    }
    result.hardware_decoded = w.decoder.HardwareAccelerated();

    {
      std::lock_guard lock(mutex_);
      active_serial_.store(0);
      if (IsSuperseded(work.serial)) {
        superseded_.fetch_add(1);
        continuation_.reset();
        continue;
      }
      continuation_.reset();
      if (work.hint.playing && work.hint.rate >= 0 && aheadAllowed && result.frame) {
        const int64_t next = w.position != kUnknownDecoderPosition ? w.position : zk::SaturatingAdd(work.time, d);
        if (!(item.duration >= 1 && next >= item.duration)) {
          continuation_ = Work{work.serial, item, next, work.hint};
        }
      }
      completed_.push_back(std::move(result));
    }
  }
}

}  // namespace mt::media
