#pragma once
// Export-time rules about pictures that need no rendered frame: which frames
// must start a key frame (cuts), how many pictures an export produces, the
// private project snapshot an export holds, and the geometry of the overlays
// drawn over the program picture (image, name and timecode overlays, caption
// burn-in span). The frame road turns these numbers into layers of its frame
// plans.
//
// All lengths are pixels of the output size unless a member says canvas units
// (the sequence's frame size, the space layers are placed in). Pure functions,
// any thread.

#include "framework/core/Time.h"
#include "project/Project.h"
#include "project/Sequence.h"
#include "project/exporting/CaptionSidecar.h"
#include "project/exporting/RenderSettings.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mt::engine {

// Frame numbers (at `frameRate`, counted from rangeStart) at which a clip of
// an enabled, unmuted video track starts strictly inside the range; titles,
// graphics, backdrops, particles and captions do not count. Ascending, each
// once, never below 1. A range with rangeStart >= rangeEnd runs to the
// sequence's end.
std::vector<int64_t> ForcedKeyframeFramesAtCuts(const project::Sequence& sequence, int64_t rangeStart, int64_t rangeEnd,
                                                zk::Rational frameRate);

// Pictures an export of `span` ticks in steps of `step` ticks produces: 1 for
// a single still (a still-image codec not written as a sequence, GIF in its
// own container excepted), else span / step rounded up; 0 for a span or step
// that is not positive.
int64_t ExportPictureCount(project::ExportVideoCodec videoCodec, project::ExportContainer container, bool asSequence,
                           int64_t span, int64_t step);

// The encoder's key frame interval: `intervalSeconds` of the rate rounded to
// whole frames within 1 .. 10,000 (0 for a rate that is not positive), or
// `keyFrameDistance` when no interval is set.
int32_t KeyframeIntervalFrames(double intervalSeconds, int32_t keyFrameDistance, zk::Rational frameRate);

// A copy of the project whose shared data no editor change can reach.
project::Project CaptureProjectSnapshotForExport(const project::Project& project);

// The frame and output sizes an overlay is laid out in, with the fallbacks
// applied (a canvas side that is not positive takes the output's, and back).
struct OverlayFrame {
  int32_t canvasWidth = 0, canvasHeight = 0;
  int32_t outputWidth = 0, outputHeight = 0;
};
OverlayFrame ResolveOverlayFrame(int32_t canvasWidth, int32_t canvasHeight, int32_t outputWidth, int32_t outputHeight);

// A text overlay's box (timecode and name overlays), output pixels.
struct TextOverlayBox {
  double fontSize = 0;
  double padX = 0, padY = 0;
  double margin = 0;
  double boxX = 0, boxY = 0;  // top-left corner, offsets included
  double boxWidth = 0, boxHeight = 0;
  bool wraps = false;     // multi-line with word wrap (name overlay)
  int64_t lineCount = 1;  // lines when it wraps
};

// Nothing for empty text or sizes below 1. `size` is percent of the output height.
std::optional<TextOverlayBox> LayOutTextOverlay(const OverlayFrame& frame, const std::wstring& text,
                                                project::ExportOverlayPosition position, double offsetX, double offsetY,
                                                double size);

// The name overlay: its text and box, wrapped when the text holds a line break
// or is wider than the widest box. Nothing unless enabled and non-empty.
struct NameOverlayLayout {
  std::wstring text;
  TextOverlayBox box;
};
std::optional<NameOverlayLayout> LayOutNameOverlay(const OverlayFrame& frame, const project::NameOverlaySettings& name,
                                                   const std::filesystem::path& sourcePath,
                                                   const std::filesystem::path& outputPath);

// Lines of `text` wrapped at `perLine` characters (line feeds cut paragraphs).
int64_t WrappedLineCount(const std::wstring& text, int64_t perLine);

// The timecode overlay's text at `frameTime`; empty unless enabled.
std::wstring TimecodeOverlayText(const project::TimecodeOverlaySettings& timecode, int64_t frameTime,
                                 int64_t rangeStart, zk::Rational sequenceRate, zk::Rational outputRate);

// The image overlay's placement. Nothing unless enabled with a picture of
// positive size in a valid frame.
struct ImageOverlayPlacement {
  double positionX = 0, positionY = 0;  // canvas units
  double anchorX = 0, anchorY = 0;      // media pixels
  bool uniformScale = true;
  double scale = 100;       // percent
  double scaleWidth = 100;  // percent, without uniform scale
  double opacity = 100;     // percent
};
std::optional<ImageOverlayPlacement> PlaceImageOverlay(const OverlayFrame& frame,
                                                       const project::ImageOverlaySettings& image, int32_t mediaWidth,
                                                       int32_t mediaHeight, int32_t mediaVideoStreams);

// The span [start, end) of the cues showing at `time`: latest start to
// earliest end; [time, time + 1) when no cue shows or the span is empty.
struct CueSpan {
  int64_t start = 0;
  int64_t end = 0;
};
CueSpan CaptionCueSpanAt(const project::CaptionTrack& track, int64_t time);

}  // namespace mt::engine
