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
//
// The Apply functions at the end record the request's treatments on one frame
// plan: the output treatments (tone mapping, output Look, SDR conform) with the
// number of layers they finish, then the overlay layers appended on top in the
// order image, name, timecode, captions. Each changes only the plan it is
// given; an overlay whose builder yields nothing leaves the plan as it was.

#include "engine/frames/ProgramFramePlan.h"
#include "framework/core/Time.h"
#include "framework/look/CubeLut.h"
#include "project/Project.h"
#include "project/Sequence.h"
#include "project/exporting/CaptionSidecar.h"
#include "project/exporting/RenderSettings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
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

// Clip ids of the overlay layers; no project clip has them.
inline constexpr uint64_t kTimecodeOverlayClipId = static_cast<uint64_t>(-2);
inline constexpr uint64_t kNameOverlayClipId = static_cast<uint64_t>(-3);
inline constexpr uint64_t kImageOverlayClipId = static_cast<uint64_t>(-4);  // also its media id and source id

// Output treatments: each does nothing unless enabled, and otherwise records
// its values and makes every layer now in the plan the ones it finishes.
// Tone mapping keeps percent values as percent; method 1 and 2 are kept, any
// other becomes 0 (hue preservation).
void ApplyToneMapping(ProgramFramePlan& plan, const project::ToneMappingSettings& toneMapping);
// A .cube source stores `lut` (even an empty one); a built-in source stores
// the named Look preset as an effect, or no effect for a name no Look has.
void ApplyOutputLook(ProgramFramePlan& plan, const project::OutputLookSettings& outputLook,
                     std::shared_ptr<const zk::look::CubeLut> lut);
void ApplySdrConform(ProgramFramePlan& plan, const project::SdrConformSettings& sdrConform);

// The image overlay as a video layer of the media copied under id -4, placed
// by PlaceImageOverlay; nothing without a placement.
std::optional<ProgramVideoLayerPlan> BuildImageOverlayLayer(const ProgramFramePlan& plan,
                                                            const project::ImageOverlaySettings& imageOverlay,
                                                            const project::MediaItem& media);
void ApplyImageOverlay(ProgramFramePlan& plan, const project::ImageOverlaySettings& imageOverlay,
                       const std::optional<project::MediaItem>& media);

// A title layer of white text in a black box laid out by LayOutTextOverlay:
// `boxOpacity` (percent, clamped to 0..100) is the box's alpha, `layerOpacity`
// (percent) the whole layer's.
std::optional<ProgramVideoLayerPlan> BuildTextOverlayLayer(const ProgramFramePlan& plan, const std::wstring& text,
                                                           project::ExportOverlayPosition position, double offsetX,
                                                           double offsetY, double size, double boxOpacity,
                                                           double layerOpacity, uint64_t clipId);

// The name overlay: the box at the settings' opacity, the text opaque,
// wrapped over several lines when LayOutNameOverlay says so.
std::optional<ProgramVideoLayerPlan> BuildNameOverlayLayer(const ProgramFramePlan& plan,
                                                           const project::NameOverlaySettings& nameOverlay,
                                                           const std::filesystem::path& sourcePath,
                                                           const std::filesystem::path& outputPath);
void ApplyNameOverlay(ProgramFramePlan& plan, const project::NameOverlaySettings& nameOverlay,
                      const std::filesystem::path& sourcePath, const std::filesystem::path& outputPath);

// The timecode overlay: the box at 75 %, the layer at the settings' opacity.
std::optional<ProgramVideoLayerPlan> BuildTimecodeOverlayLayer(const ProgramFramePlan& plan,
                                                               const project::TimecodeOverlaySettings& timecodeOverlay,
                                                               int64_t frameTime, int64_t rangeStart,
                                                               zk::Rational sequenceRate, zk::Rational outputRate);
void ApplyTimecodeOverlay(ProgramFramePlan& plan, const project::TimecodeOverlaySettings& timecodeOverlay,
                          int64_t frameTime, int64_t rangeStart, zk::Rational sequenceRate, zk::Rational outputRate);

// Burned-in captions: the broadcast caption style over the span of the cues
// showing at `time`; nothing unless the mode is burn-in and a cue shows.
std::optional<ProgramVideoLayerPlan> BuildCaptionBurnInLayer(const ProgramFramePlan& plan,
                                                             const project::CaptionSettings& caption,
                                                             const project::CaptionTrack& track, int64_t time);
void ApplyCaptionBurnIn(ProgramFramePlan& plan, const project::CaptionSettings& caption,
                        const std::shared_ptr<const project::CaptionTrack>& track, int64_t time);

}  // namespace mt::engine
