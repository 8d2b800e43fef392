#include "media/vector/SvgDocument.h"

#include "framework/core/Time.h"
#include "framework/platform/RegularFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include <cairo.h>
#include <librsvg/rsvg.h>

namespace mt::media {
namespace {

constexpr std::string_view kUnreadable =
    "This SVG could not be read. Check that it is a complete SVG file, then try again.";

struct HandleDeleter {
  void operator()(RsvgHandle* handle) const noexcept { g_object_unref(handle); }
};
using HandlePtr = std::unique_ptr<RsvgHandle, HandleDeleter>;

// Parses from memory with no base location: relative and file references
// resolve to nothing, so the drawing cannot read other files.
HandlePtr ParseSvg(const std::string& text, std::string* error) {
  GError* gerror = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &gerror);
  if (!handle) {
    *error = std::string(kUnreadable);
    if (gerror && gerror->message && *gerror->message) *error += std::string(" ") + gerror->message;
    if (gerror) g_error_free(gerror);
    return nullptr;
  }
  return HandlePtr(handle);
}

// The drawing's own size in pixels: its width and height when they are
// absolute lengths, else its view box, else the extent of what it draws.
bool IntrinsicSize(RsvgHandle* handle, double* width, double* height) {
  rsvg_handle_set_dpi(handle, 96.0);
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle, width, height) && *width > 0 && *height > 0) return true;
  gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
  RsvgLength w{}, h{};
  RsvgRectangle viewBox{};
  rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &viewBox);
  if (hasViewBox && viewBox.width > 0 && viewBox.height > 0) {
    *width = viewBox.width;
    *height = viewBox.height;
    return true;
  }
  RsvgRectangle ink{}, logical{};
  if (rsvg_handle_get_geometry_for_layer(handle, nullptr, &viewBox, &ink, &logical, nullptr) && logical.width > 0 &&
      logical.height > 0) {
    *width = logical.x + logical.width;
    *height = logical.y + logical.height;
    return true;
  }
  return false;
}

int32_t RoundedSide(double value) {
  if (!(value < static_cast<double>(kMaxSvgRasterSide) * 64)) return kMaxSvgRasterSide * 64;
  return std::max<int32_t>(1, static_cast<int32_t>(std::lround(value)));
}

std::string_view LocalName(std::string_view name) {
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Element names met in the text that this renderer does not draw, in order
// first met. Comments, CDATA sections and declarations are skipped.
std::vector<std::string> FeaturesNotDrawn(std::string_view text) {
  std::vector<std::string> features;
  auto add = [&](std::string_view feature) {
    if (std::find(features.begin(), features.end(), feature) == features.end()) features.emplace_back(feature);
  };
  size_t at = 0;
  while ((at = text.find('<', at)) != std::string_view::npos) {
    const std::string_view rest = text.substr(at + 1);
    if (rest.starts_with("!--")) {
      const size_t end = text.find("-->", at + 4);
      if (end == std::string_view::npos) break;
      at = end + 3;
      continue;
    }
    if (rest.starts_with("![CDATA[")) {
      const size_t end = text.find("]]>", at + 9);
      if (end == std::string_view::npos) break;
      at = end + 3;
      continue;
    }
    size_t length = 0;
    while (length < rest.size() && std::strchr(" \t\r\n/>", rest[length]) == nullptr) ++length;
    const std::string_view name = LocalName(rest.substr(0, length));
    if (name == "animate" || name == "set" || name == "animateTransform" || name == "animateMotion" ||
        name == "animateColor") {
      add("SVG animation (SMIL)");
    } else if (name == "script") {
      add("SVG scripts");
    } else if (name == "foreignObject") {
      add("SVG foreign objects");
    }
    at += 1 + std::max<size_t>(length, 1);
  }
  return features;
}

// Reads an SVG file whole; empty with *error set when it cannot be used.
std::string ReadSvgFile(const std::filesystem::path& path, std::string* error) {
  std::string bytes;
  zk::platform::FileReadFailure failure = zk::platform::FileReadFailure::None;
  if (path.empty() || !zk::platform::ReadRegularFile(path, kMaxSvgFileBytes, &bytes, &failure)) {
    if (failure == zk::platform::FileReadFailure::TooLarge) {
      *error = "This SVG is larger than 16 MB. Export a simpler file and import that.";
    } else if (failure == zk::platform::FileReadFailure::Unreadable) {
      *error = "The SVG file is empty or could not be read.";
    } else {
      *error = "The SVG file was not found or is not a regular file.";
    }
    return {};
  }
  if (bytes.empty()) *error = "The SVG file is empty or could not be read.";
  return bytes;
}

}  // namespace

SvgProbe ProbeSvgBytes(std::string text) {
  SvgProbe probe;
  HandlePtr handle = ParseSvg(text, &probe.error);
  if (!handle) return probe;
  double width = 0, height = 0;
  if (!IntrinsicSize(handle.get(), &width, &height)) {
    probe.error = std::string(kUnreadable) + " The drawing has no size.";
    return probe;
  }
  probe.width = RoundedSide(width);
  probe.height = RoundedSide(height);
  probe.featuresNotDrawn = FeaturesNotDrawn(text);
  if (std::find(probe.featuresNotDrawn.begin(), probe.featuresNotDrawn.end(), "SVG animation (SMIL)") !=
      probe.featuresNotDrawn.end()) {
    probe.note = "SMIL animation is not evaluated by this version of Vedir Udedez.";
  }
  return probe;
}

SvgProbe ProbeSvgFile(const std::filesystem::path& path) {
  SvgProbe probe;
  std::string text = ReadSvgFile(path, &probe.error);
  if (!probe.error.empty()) return probe;
  return ProbeSvgBytes(std::move(text));
}

SvgRaster RasterizeSvgBytes(const std::string& text, int32_t width, int32_t height) {
  SvgRaster raster;
  HandlePtr handle = ParseSvg(text, &raster.error);
  if (!handle) return raster;
  if (width < 1 || height < 1) {
    double w = 0, h = 0;
    if (!IntrinsicSize(handle.get(), &w, &h)) {
      raster.error = std::string(kUnreadable) + " The drawing has no size.";
      return raster;
    }
    width = RoundedSide(w);
    height = RoundedSide(h);
  }
  if (width > kMaxSvgRasterSide || height > kMaxSvgRasterSide) {
    raster.error = "This SVG is larger than Vedir Udedez will draw. Set a smaller size for it, then try again.";
    return raster;
  }
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  auto pixels = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
  // Cairo's ARGB32 is premultiplied and native-endian: B, G, R, A bytes here.
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(pixels->data(), CAIRO_FORMAT_ARGB32, width, height, stride);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  GError* gerror = nullptr;
  const bool drawn = rsvg_handle_render_document(handle.get(), cr, &viewport, &gerror);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  if (!drawn) {
    raster.error = "Vedir Udedez could not rasterize this SVG.";
    if (gerror && gerror->message && *gerror->message) raster.error += std::string(" ") + gerror->message;
    if (gerror) g_error_free(gerror);
    return raster;
  }
  raster.pixels = std::move(pixels);
  raster.width = width;
  raster.height = height;
  raster.stride = stride;
  return raster;
}

SvgRaster RasterizeSvgFile(const std::filesystem::path& path, int32_t width, int32_t height) {
  SvgRaster raster;
  const std::string text = ReadSvgFile(path, &raster.error);
  if (!raster.error.empty()) return raster;
  return RasterizeSvgBytes(text, width, height);
}

VideoFrame MakeSvgVideoFrame(const SvgRaster& raster, const project::MediaItem& item) {
  VideoFrame frame;
  frame.pts = 0;
  const zk::Rational rate = item.frameRate.num > 0 && item.frameRate.den > 0 ? item.frameRate : zk::Rational{25, 1};
  frame.duration = zk::FrameToTicks(1, rate);
  frame.width = raster.width;
  frame.height = raster.height;
  frame.displayWidth = item.width > 0 ? item.width : raster.width;
  frame.displayHeight = item.height > 0 ? item.height : raster.height;
  frame.format = VideoSurfaceFormat::kBgra8;
  frame.pixels = raster.pixels;
  frame.stride = raster.stride;
  frame.color = {project::color_code::kMatrixRgb, project::color_code::kRangeFull, project::color_code::kTransferSrgb,
                 project::color_code::kPrimariesBt709, 8};
  return frame;
}

bool SvgAnimation::Open(const std::filesystem::path& path, int32_t width, int32_t height) {
  raster_ = RasterizeSvgFile(path, width, height);
  if (!raster_.Ok()) {
    error_ = raster_.error.empty() ? "Vedir Udedez could not rasterize this SVG." : raster_.error;
    raster_ = {};
    return false;
  }
  error_.clear();
  return true;
}

std::optional<VideoFrame> SvgAnimation::DecodeNext(const project::MediaItem& item, int64_t* position) {
  if (!position) return std::nullopt;
  const int64_t duration = std::max<int64_t>(item.duration, zk::kTicksPerSecond / 30);
  if (*position >= duration) return std::nullopt;
  if (!raster_.Ok()) {
    error_ = "Vedir Udedez could not rasterize this SVG.";
    return std::nullopt;
  }
  const zk::Rational rate = item.frameRate.num > 0 && item.frameRate.den > 0 ? item.frameRate : zk::Rational{25, 1};
  const int64_t frameTicks = std::max<int64_t>(1, zk::FrameToTicks(1, rate));
  const int64_t at = std::max<int64_t>(0, *position) / frameTicks * frameTicks;
  VideoFrame frame = MakeSvgVideoFrame(raster_, item);
  frame.pts = at;
  frame.duration = frameTicks;
  *position = at + frameTicks;
  return frame;
}

}  // namespace mt::media
