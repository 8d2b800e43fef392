// The SVG, Lottie and font routes of the probe entry points.

#include "media/probe/VectorMediaProbes.h"

#include "framework/core/Unicode.h"
#include "media/MediaClassification.h"
#include "media/probe/detail/ProbeFacts.h"
#include "media/probe/detail/SvgMediaProbe.h"
#include "media/vector/OpenTypeFontProbe.h"
#include "media/vector/SvgDocument.h"

#include <system_error>
#include <utility>

namespace mt::media {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNotFound =
    "The media file was not found or is not a regular file. Check that it was not moved, then choose the source "
    "file again.";

MediaProbeResult Started(const fs::path& path) {
  MediaProbeResult result;
  result.path = path;
  result.item.path = path;
  result.item.name = zk::PathToWide(path.filename());
  return result;
}

// The picture every SVG and Lottie item is drawn as.
void ApplyRenderedPicture(project::MediaItem& item, const wchar_t* codec) {
  item.videoStreams = 1;
  item.codec = codec;
  item.pixelFormat = L"bgra";
  item.videoBitDepth = 8;
  item.pixelAspect = {1, 1};
  item.geometryKnown = true;
  item.fieldOrder = project::MediaFieldOrder::Progressive;
  item.alphaMode = project::MediaAlphaMode::Premultiplied;
  item.rotationDegrees = 0;
  item.color = {project::color_code::kMatrixRgb, project::color_code::kRangeFull, project::color_code::kTransferSrgb,
                project::color_code::kPrimariesBt709, 8};
  item.offline = false;
}

void ApplyFileIdentity(project::MediaItem& item, const fs::path& path) {
  const detail::ProbedFileIdentity identity = detail::ReadProbedFileIdentity(path);
  item.identityHigh = identity.identityHigh;
  item.identityLow = identity.identityLow;
  item.fileSize = static_cast<uint64_t>(std::max<int64_t>(0, identity.fileSize));
  item.sourceWriteStamp = identity.sourceWriteStamp;
  item.sourceChangeStamp = identity.sourceChangeStamp;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

}  // namespace

namespace detail {

MediaProbeResult ProbeSvgMedia(const fs::path& path, std::string bytes) {
  MediaProbeResult result = Started(path);
  project::MediaItem& item = result.item;
  const bool given = !bytes.empty();
  const SvgProbe svg = given ? ProbeSvgBytes(std::move(bytes)) : ProbeSvgFile(path);
  if (!svg.error.empty() || svg.width <= 0 || svg.height <= 0) {
    result.error = svg.error;
    return result;
  }
  item.width = svg.width;
  item.height = svg.height;
  ApplyRenderedPicture(item, L"svg");
  if (!svg.featuresNotDrawn.empty()) {
    bool animated = false;
    for (const std::string& name : svg.featuresNotDrawn) {
      animated = animated || name.starts_with("SVG animation") || name == "SVG scripts";
    }
    std::string description = "Some SVG features are not drawn: " + Joined(svg.featuresNotDrawn);
    description += animated ? ". This SVG is currently shown as a still image; its animation is not evaluated."
                            : ". Convert those to paths for a complete picture.";
    if (!svg.note.empty()) description += " " + svg.note;
    item.metadata.description = zk::ToWide(description);
  }
  if (!given) ApplyFileIdentity(item, path);
  if (svg.duration > 0) {
    item.stillImage = false;
    item.frameRate = {30, 1};
    item.duration = item.videoDuration = svg.duration;
  } else {
    item.stillImage = ClassifyMediaFile(path) == MediaFileKind::kStillImage;
    if (item.stillImage) {
      if (item.frameRate.num == 0 || item.frameRate.den == 0) item.frameRate = {25, 1};
      item.duration = item.videoDuration = OneFrameTicks(item.frameRate);
    }
  }
  return result;
}

}  // namespace detail

void ApplyLottieProbe(project::MediaItem& item, const project::LottieProbe& probe) {
  item.width = probe.width;
  item.height = probe.height;
  ApplyRenderedPicture(item, L"lottie");
  item.stillImage = false;
  item.frameRate = probe.frameRate;
  item.duration = item.videoDuration = probe.duration;
  if (!probe.featuresNotDrawn.empty()) {
    item.metadata.description =
        zk::ToWide("Some Lottie features are not drawn: " + Joined(probe.featuresNotDrawn) + ".");
  }
}

MediaProbeResult ProbeLottieMedia(const fs::path& path, std::string bytes) {
  MediaProbeResult result = Started(path);
  const project::LottieProbe lottie =
      bytes.empty() ? project::ProbeLottieFile(path) : project::ProbeLottieBytes(std::move(bytes), result.item.name);
  if (!lottie.error.empty()) {
    result.error = lottie.error;
    return result;
  }
  if (lottie.width < 1 || lottie.height < 1 || lottie.duration <= 0) {
    result.error = "Vedir Udedez could not read this Lottie file.";
    return result;
  }
  ApplyLottieProbe(result.item, lottie);
  ApplyFileIdentity(result.item, path);
  return result;
}

MediaProbeResult ProbeFontMedia(const fs::path& path) {
  MediaProbeResult result = Started(path);
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(path, ec) || ec) {
    result.error = kNotFound;
    return result;
  }
  OpenTypeFontProbe font = ProbeOpenTypeFont(path);
  if (!font.error.empty() || font.familyNames.empty()) {
    result.error =
        font.error.empty() ? "The file is not a TrueType or OpenType font Vedir Udedez can read." : font.error;
    return result;
  }
  project::MediaItem& item = result.item;
  item.fontFamilies = std::move(font.familyNames);
  item.stillImage = false;
  item.duration = item.videoDuration = 0;
  item.codec = L"opentype";
  item.geometryKnown = true;
  item.offline = false;
  ApplyFileIdentity(item, path);
  return result;
}

}  // namespace mt::media
