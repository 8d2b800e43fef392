// The probe entry points: the FFmpeg probe with messages for users and the
// GIF correction.

#include "media/probe/MediaProbe.h"

#include "media/MediaClassification.h"
#include "media/probe/AnimatedGifReader.h"
#include "media/probe/VectorMediaProbes.h"
#include "media/probe/detail/ProbeFacts.h"
#include "media/probe/detail/SvgMediaProbe.h"

#include <cerrno>
#include <numeric>
#include <string_view>
#include <system_error>
#include <utility>

#include <sys/stat.h>

namespace mt::media {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDetail = "Decoder detail: ";

bool ContainsErrorText(std::string_view text, std::string_view token) {
  return text.find(token) != std::string_view::npos;
}

// The sentence for a file FFmpeg could not probe; most end with FFmpeg's own
// words after "Decoder detail: ".
std::string MessageForUser(const fs::path& path, const std::string& coreError) {
  auto withDetail = [&](std::string_view sentence) { return std::string(sentence) + std::string(kDetail) + coreError; };
  constexpr std::string_view kFolderPermission =
      "Vedir Udedez does not have permission to read this folder. Check the permissions of the folder this file "
      "is in, then try again. ";
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0) {
    // A folder on the way that may not be searched hides the file; that is a
    // permission to mend, not a missing file.
    if (!path.empty() && (errno == EACCES || errno == EPERM)) return withDetail(kFolderPermission);
    return "The media file was not found or is not a regular file. Check that it was not moved, then choose the "
           "source file again.";
  }
  if (!S_ISREG(status.st_mode)) {
    return "The media file was not found or is not a regular file. Check that it was not moved, then choose the "
           "source file again.";
  }
  if (status.st_size == 0) return "The media file is empty. Recopy or restore the source file, then try again.";
  if (ContainsErrorText(coreError, "Operation not permitted")) return withDetail(kFolderPermission);
  if (ContainsErrorText(coreError, "Permission denied") || ContainsErrorText(coreError, "Access is denied")) {
    return withDetail(
        "Vedir Udedez cannot read this file. Check its permissions and whether another application has locked it, "
        "then try again. ");
  }
  if (ClassifyMediaFile(path) == MediaFileKind::kUnsupported) {
    return withDetail(
        "Vedir Udedez does not recognize this as a video, audio, image, or font file. Choose a supported media "
        "file. ");
  }
  if (ContainsErrorText(coreError, "Invalid data found") || ContainsErrorText(coreError, "End of file")) {
    return withDetail("The media file is damaged or incomplete. Recopy or restore the source file, then try again. ");
  }
  if (ContainsErrorText(coreError, "no supported video or audio streams")) {
    return withDetail(
        "The file contains no video or audio stream Vedir Udedez can edit. Choose a file with a supported media "
        "stream. ");
  }
  return withDetail(
      "Vedir Udedez could not read this media file. Check that it is complete and supported, then try again. ");
}

// FFmpeg times a GIF from its demuxer's view; the GIF's own delays and loop
// count are what the player honours.
void CorrectGif(project::MediaItem& item, const AnimatedGifInfo& gif) {
  if (!gif.valid) return;
  if (gif.frameCount < 2) {
    item.stillImage = true;
    item.animatedImage = false;
    item.animatedImageLoopCount = -1;
    item.frameRate = {25, 1};
    item.duration = item.videoDuration = detail::OneFrameTicks(item.frameRate);
    return;
  }
  item.animatedImage = true;
  item.stillImage = false;
  item.animatedImageLoopCount = gif.loopCount;
  const int64_t centiseconds = gif.DurationCentiseconds();
  if (centiseconds <= 0) return;
  item.duration = item.videoDuration = zk::detail::MulDivRound(centiseconds, zk::kTicksPerSecond, 100);
  const int64_t frames = int64_t{gif.frameCount} * 100;
  const int64_t divisor = std::gcd(frames, centiseconds);
  item.frameRate = {frames / divisor, centiseconds / divisor};
}

}  // namespace

MediaProbeResult ProbeMedia(const fs::path& path) {
  if (IsLottiePath(path)) return ProbeLottieMedia(path, {});
  if (IsSvgPath(path)) return detail::ProbeSvgMedia(path, {});
  if (IsFontPath(path)) return ProbeFontMedia(path);
  CoreMediaProbeResult core = ProbeMediaCore(path);
  if (!core.error.empty()) core.error = MessageForUser(path, core.error);
  MediaProbeResult result = ToProjectResult(std::move(core));
  if (result.error.empty() && IsAnimatedGifPath(path)) CorrectGif(result.item, ReadAnimatedGifInfo(path));
  return result;
}

MediaProbeResult ProbeMedia(const fs::path& path, MediaBytes bytes) {
  const bool lottie = IsLottiePath(path);
  if (lottie || IsSvgPath(path)) {
    std::string text;
    if (bytes) text.assign(bytes->begin(), bytes->end());
    MediaProbeResult result =
        lottie ? ProbeLottieMedia(path, std::move(text)) : detail::ProbeSvgMedia(path, std::move(text));
    result.item.fileSize = bytes ? bytes->size() : 0;
    return result;
  }
  if (IsFontPath(path)) return ProbeFontMedia(path);
  AnimatedGifInfo gif;
  const bool isGif = IsAnimatedGifPath(path) && bytes;
  if (isGif) gif = ReadAnimatedGifInfo(std::span<const uint8_t>(bytes->data(), bytes->size()));
  MediaProbeResult result = ToProjectResult(ProbeMediaCore(path, std::move(bytes)));
  if (result.error.empty() && isGif) CorrectGif(result.item, gif);
  return result;
}

}  // namespace mt::media
