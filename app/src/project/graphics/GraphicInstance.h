#pragma once
// A graphic clip's instance of a graphic definition (which definition, the clip's own
// parameter values, a time offset into the scene) and the small operations every user of
// graphics shares: finding overrides, the effective media and sound of a clip, the media
// slots, placing the canvas in an output frame, sampling on the graphic's own frame grid
// and the declared script coverage of a font. Pure functions of values; any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "project/graphics/GraphicDefinition.h"

namespace mt::project {

struct GraphicParameterOverride {
  std::string parameterId;
  GraphicParameterValue value;  // its type equals the parameter's

  friend bool operator==(const GraphicParameterOverride&, const GraphicParameterOverride&) = default;
};

// The largest magnitude of a sync offset: 24 hours of ticks.
inline constexpr int64_t kGraphicMaxSyncOffset = 21946982400000000;

struct GraphicInstance {
  uint64_t definitionId = 0;
  std::vector<GraphicParameterOverride> overrides;  // at most one per parameter
  int64_t syncOffset = 0;                           // ticks added to the graphic's local time, |offset| <= 24 h

  friend bool operator==(const GraphicInstance&, const GraphicInstance&) = default;
};

// What a media slot shows.
struct GraphicSlotMedia {
  uint64_t mediaId = 0;  // 0 = nothing
  int64_t sourceIn = kGraphicUnsetTime;
  int64_t sourceOut = kGraphicUnsetTime;

  friend bool operator==(const GraphicSlotMedia&, const GraphicSlotMedia&) = default;
};

// One media slot of a clip.
struct GraphicMediaSlot {
  std::string parameterId;  // the Media parameter
  std::wstring label;
  std::wstring group;
  std::string nodeId;  // the video node drawing it; empty when none
  GraphicVideoFit fit = GraphicVideoFit::Cover;
  GraphicSlotMedia media;

  friend bool operator==(const GraphicMediaSlot&, const GraphicMediaSlot&) = default;
};

// An output pixel = canvas position x scale + offset.
struct GraphicCanvasPlacement {
  double scaleX = 1.0;
  double scaleY = 1.0;
  double offsetX = 0.0;
  double offsetY = 0.0;

  friend bool operator==(const GraphicCanvasPlacement&, const GraphicCanvasPlacement&) = default;
};

// The instance's first override of that parameter id, or null.
const GraphicParameterOverride* FindGraphicOverride(const GraphicInstance& instance,
                                                    std::string_view parameterId) noexcept;

// The media a Media parameter shows on the clip: the override's when it has one of type
// media, else the parameter's default; nothing for a missing or non-media parameter.
GraphicSlotMedia EffectiveGraphicMedia(const GraphicDefinition& definition, const GraphicInstance& instance,
                                       std::string_view parameterId);

// One slot per Media parameter in definition order, with the first video node drawing it.
std::vector<GraphicMediaSlot> GraphicMediaSlots(const GraphicDefinition& definition, const GraphicInstance& instance);

// The sound id a cue plays on the clip (empty: none).
std::string EffectiveGraphicSoundId(const GraphicDefinition& definition, const GraphicInstance& instance,
                                    const GraphicSoundCue& cue);

// The canvas placed in an output frame of that size by the definition's fit and anchor.
GraphicCanvasPlacement PlaceGraphicCanvas(const GraphicDefinition& definition, int32_t outputWidth,
                                          int32_t outputHeight) noexcept;

// With frame quantizing on and a positive frame rate, the start tick of the frame holding
// `ticks`; otherwise `ticks`.
int64_t GraphicSampleTime(const GraphicDefinition& definition, int64_t ticks) noexcept;

// Whether a script code ("Latn", "Cyrl", "Grek", "Hebr", "Arab", "Zsym") covers the code
// point; any other code covers everything.
bool ScriptCovers(std::string_view scriptCode, uint32_t codePoint) noexcept;

// Whether the font's declared scripts cover every character of `text` that is not neutral
// (white space, ASCII digits and punctuation, general punctuation, currency signs). On
// false, *message (when given) names the first uncovered character.
bool GraphicFontSupportsText(const GraphicFontAsset& font, std::wstring_view text, std::string* message = nullptr);

}  // namespace mt::project
