#pragma once

// SVG drawings as the editor uses them: a summary for the probe (size, what is
// not drawn), a raster in premultiplied BGRA at a chosen size, and that raster
// as a video frame. Drawing is librsvg's into a cairo image surface. The text
// is parsed from memory with no base location, so a drawing never pulls in
// other files or network resources by reference.
//
// SMIL animation and scripts are not evaluated: a drawing that has them is
// summarized as a still picture whose feature list names them, and a player
// asked for frames of it (SvgAnimation) draws the still picture at every
// position.
//
// Failures come back in an error text (whole sentences); any thread; no state
// is shared between calls or objects.

#include "media/VideoFrame.h"
#include "project/MediaItem.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mt::media {

inline constexpr uint64_t kMaxSvgFileBytes = 16u * 1024u * 1024u;
// Rasters larger than this on either side are refused.
inline constexpr int32_t kMaxSvgRasterSide = 16384;

struct SvgProbe {
  int32_t width = 0, height = 0;              // pixels; at least 1 each when the text parsed
  int64_t duration = 0;                       // ticks; 0 for a still drawing (always, here)
  std::string note;                           // added after the feature message
  std::string error;                          // UTF-8; empty on success
  std::vector<std::string> featuresNotDrawn;  // each once, in order first met
};

// Summarizes SVG text. Messages: "This SVG could not be read. Check that it is
// a complete SVG file, then try again." followed by the parser's own words.
SvgProbe ProbeSvgBytes(std::string text);
// Reads the file (at most kMaxSvgFileBytes). Further messages: "The SVG file
// was not found or is not a regular file.", "The SVG file is empty or could not
// be read.", "This SVG is larger than 16 MB. Export a simpler file and import
// that."
SvgProbe ProbeSvgFile(const std::filesystem::path& path);

struct SvgRaster {
  std::shared_ptr<const std::vector<uint8_t>> pixels;  // premultiplied BGRA rows of `stride` bytes
  int32_t width = 0, height = 0, stride = 0;
  std::string error;  // empty on success

  bool Ok() const noexcept { return width > 0 && height > 0 && pixels != nullptr; }
};

// Draws the text into a raster of width x height, the drawing fitted inside
// keeping its aspect; a size below 1 takes the drawing's own size.
SvgRaster RasterizeSvgBytes(const std::string& text, int32_t width, int32_t height);
SvgRaster RasterizeSvgFile(const std::filesystem::path& path, int32_t width, int32_t height);

// The raster as a frame: pts 0, one frame of the item's rate (1/25 s without
// one), display size the item's where positive, sRGB full-range colour.
VideoFrame MakeSvgVideoFrame(const SvgRaster& raster, const project::MediaItem& item);

// Frames of an SVG item over time. Open rasterizes once; DecodeNext hands out
// that picture at each frame position until the item's duration (at least a
// thirtieth of a second) is reached.
class SvgAnimation {
 public:
  bool Open(const std::filesystem::path& path, int32_t width, int32_t height);
  const std::string& LastError() const noexcept { return error_; }
  // Empty when `position` is null or at or past the duration. Otherwise the
  // position is clamped at 0 and rounded down to a whole frame of the item's
  // rate (25 a second without one); the frame carries it as pts, and the
  // position advances by one frame.
  std::optional<VideoFrame> DecodeNext(const project::MediaItem& item, int64_t* position);

 private:
  SvgRaster raster_;
  std::string error_;
};

}  // namespace mt::media
