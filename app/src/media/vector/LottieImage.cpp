#include "media/vector/LottieImage.h"

#include "framework/core/Time.h"
#include "framework/platform/RegularFile.h"
#include "media/vector/SvgDocument.h"
#include "project/graphics/LottieImport.h"

#include <rlottie.h>

#include <algorithm>
#include <cmath>

namespace mt::media {
namespace {

// Images named by path resolve under a folder that does not exist, so none is
// read: a path climbing out with ".." fails at the missing folder.
constexpr const char* kNoResources = "/nonexistent-vedir-udedez-lottie-resources/";

// A rate as a reduced ratio: whole rates exactly, others to a thousandth.
zk::Rational RateOf(double fps) {
  if (fps == std::floor(fps)) return {static_cast<int64_t>(fps), 1};
  const int64_t num = std::llround(fps * 1000);
  int64_t a = num, b = 1000;
  while (b != 0) {
    const int64_t t = a % b;
    a = b;
    b = t;
  }
  return {num / a, 1000 / a};
}

}  // namespace

LottieImage::LottieImage() = default;
LottieImage::~LottieImage() = default;

bool LottieImage::Open(const std::filesystem::path& path, int32_t width, int32_t height, GraphicsDeviceRef device) {
  animation_.reset();
  device_ = std::move(device);
  std::string bytes;
  zk::platform::FileReadFailure failure = zk::platform::FileReadFailure::None;
  if (!zk::platform::ReadRegularFile(path, project::kMaxLottieFileBytes, &bytes, &failure)) {
    error_ = failure == zk::platform::FileReadFailure::TooLarge
                 ? "This Lottie is larger than 16 MB. Export a simpler file and import that."
                 : "The Lottie file was not found or could not be read. Check that it was not moved, then try again.";
    return false;
  }
  return OpenBytes(std::move(bytes), path.string(), width, height);
}

bool LottieImage::OpenBytes(std::string bytes, const std::string& name, int32_t width, int32_t height) {
  animation_.reset();
  if (bytes.size() > project::kMaxLottieFileBytes) {
    error_ = "This Lottie is larger than 16 MB. Export a simpler file and import that.";
    return false;
  }
  if (bytes.size() >= 4 && bytes.compare(0, 4, "PK\x03\x04") == 0) {
    error_ = "Vedir Udedez cannot play dotLottie packages yet. Export the animation as Lottie JSON and import that.";
    return false;
  }
  // The key names this load only; nothing is shared between loads.
  animation_ = rlottie::Animation::loadFromData(std::move(bytes), name, kNoResources, false);
  if (!animation_ || animation_->totalFrame() == 0 || !(animation_->frameRate() > 0)) {
    animation_.reset();
    error_ = "Vedir Udedez could not open this Lottie animation. Check that it is a complete Lottie JSON file.";
    return false;
  }
  size_t ownWidth = 0, ownHeight = 0;
  animation_->size(ownWidth, ownHeight);
  width_ = width >= 1 ? width : static_cast<int32_t>(std::min<size_t>(ownWidth, kMaxSvgRasterSide));
  height_ = height >= 1 ? height : static_cast<int32_t>(std::min<size_t>(ownHeight, kMaxSvgRasterSide));
  if (width_ < 1 || height_ < 1 || width_ > kMaxSvgRasterSide || height_ > kMaxSvgRasterSide) {
    animation_.reset();
    error_ = "This Lottie animation has no size Vedir Udedez can draw. Export it at a usual frame size.";
    return false;
  }
  totalFrames_ = animation_->totalFrame();
  rate_ = RateOf(animation_->frameRate());
  duration_ = zk::FrameToTicks(static_cast<int64_t>(totalFrames_), rate_);
  error_.clear();
  return true;
}

std::optional<VideoFrame> LottieImage::DecodeNext(const project::MediaItem& item, int64_t* position) {
  if (!position || !animation_ || *position >= duration_) return std::nullopt;
  const int64_t at = std::max<int64_t>(*position, 0);
  const zk::Rational rate = item.frameRate.num > 0 && item.frameRate.den > 0 ? item.frameRate : rate_;
  const int64_t frameTicks = std::max<int64_t>(1, zk::FrameToTicks(1, rate));
  // The animation's own frame showing at `at`.
  const int64_t frame = std::clamp<int64_t>(zk::TicksToFrame(at, rate_), 0, static_cast<int64_t>(totalFrames_) - 1);
  const size_t stride = static_cast<size_t>(width_) * 4;
  auto pixels = std::make_shared<std::vector<uint8_t>>(stride * static_cast<size_t>(height_), 0);
  // rlottie writes premultiplied ARGB words: B, G, R, A bytes on this machine.
  rlottie::Surface surface(reinterpret_cast<uint32_t*>(pixels->data()), static_cast<size_t>(width_),
                           static_cast<size_t>(height_), stride);
  animation_->renderSync(static_cast<size_t>(frame), surface, true);
  VideoFrame out;
  out.pts = at;
  out.duration = std::min(frameTicks, duration_ - at);
  out.width = width_;
  out.height = height_;
  out.displayWidth = item.width > 0 ? item.width : width_;
  out.displayHeight = item.height > 0 ? item.height : height_;
  out.format = VideoSurfaceFormat::kBgra8;
  out.pixels = std::move(pixels);
  out.stride = static_cast<int32_t>(stride);
  out.color = {project::color_code::kMatrixRgb, project::color_code::kRangeFull, project::color_code::kTransferSrgb,
               project::color_code::kPrimariesBt709, 8};
  *position = at + out.duration;
  return out;
}

}  // namespace mt::media
