#pragma once

// A Lottie animation (Bodymovin JSON) played as a clip: rlottie renders each
// frame on the CPU into premultiplied BGRA at the size the item asks for.
// Images the animation embeds as data are drawn; images it names by path are
// not read, so an animation cannot pull other files into the picture. A
// dotLottie package is refused with a sentence naming the remedy.
//
// One object serves one thread at a time. Failures: false or an empty frame,
// with a whole sentence in LastError().

#include "media/GraphicsDeviceRef.h"
#include "media/VideoFrame.h"
#include "project/MediaItem.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace rlottie {
class Animation;
}

namespace mt::media {

class LottieImage {
 public:
  LottieImage();
  ~LottieImage();
  LottieImage(const LottieImage&) = delete;
  LottieImage& operator=(const LottieImage&) = delete;

  // Loads the animation to render at width x height (its own size for a side
  // below 1). The device is kept for the caller; rendering is on the CPU.
  bool Open(const std::filesystem::path& path, int32_t width, int32_t height, GraphicsDeviceRef device);
  // The same over the file's bytes; `name` tells loads apart.
  bool OpenBytes(std::string bytes, const std::string& name, int32_t width, int32_t height);
  const std::string& LastError() const noexcept { return error_; }

  // The animation's own length (ticks) and rate; 0 and 0/1 before Open.
  int64_t Duration() const noexcept { return duration_; }
  zk::Rational FrameRate() const noexcept { return rate_; }

  // Empty when `position` is null or at or past the duration. Otherwise the
  // frame at *position (pts = that position, duration = the smaller of one
  // frame of the item's rate, else the animation's, and the time left), and
  // the position advances by that duration.
  std::optional<VideoFrame> DecodeNext(const project::MediaItem& item, int64_t* position);

 private:
  std::unique_ptr<rlottie::Animation> animation_;
  GraphicsDeviceRef device_;
  int32_t width_ = 0, height_ = 0;
  int64_t duration_ = 0;
  zk::Rational rate_{0, 1};
  size_t totalFrames_ = 0;
  std::string error_;
};

}  // namespace mt::media
