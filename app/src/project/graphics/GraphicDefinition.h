#pragma once
// A motion-graphic definition stored in a project: a template of a fixed-size canvas, a
// default length with entrance and exit spans, user-facing parameters, bindings that carry
// parameter values into node properties, a flat node list (GraphicNode.h), the fonts its
// text needs, sound cues, timeline labels and the authoring tools' state. Graphic clips
// name a definition by id and override its parameters through a GraphicInstance.
//
// Plain values without back pointers: records refer to each other by string id, copies
// are deep, a moved-from record is valid and empty. Ids are UTF-8; text a person reads is
// wide (32-bit characters). Times are ticks (zk::kTicksPerSecond a second); colour
// channels 0..1. The checks of a definition are in GraphicValidation.h.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Color.h"
#include "framework/core/Curve.h"
#include "framework/core/Time.h"
#include "project/graphics/GraphicNode.h"

namespace mt::project {

// How the canvas meets the output frame.
enum class GraphicFitMode : int32_t {
  Fit = 0,      // uniform scale, letterboxed by the anchor
  Stretch = 1,  // independent x and y scale
};

// Where a fitted canvas sits in the frame: a 3 x 3 grid, row by row.
enum class GraphicFitAnchor : int32_t {
  TopLeft = 0,
  Top = 1,
  TopRight = 2,
  Left = 3,
  Center = 4,
  Right = 5,
  BottomLeft = 6,
  Bottom = 7,
  BottomRight = 8,
};

// A font a text node may name in its fontAssetId.
struct GraphicFontAsset {
  std::string id;
  std::wstring family;    // the family name the font file declares
  std::string assetPath;  // "bundled://fonts/...", "embedded://fonts/..."
  std::string sha256;     // of the font file, 64 hexadecimal digits
  std::string licenseId;
  std::string copyright;
  std::string sourceUrl;
  std::vector<std::string> supportedScripts;  // ISO 15924 codes ("Latn", "Cyrl", ...); not empty

  friend bool operator==(const GraphicFontAsset&, const GraphicFontAsset&) = default;
};

// A sound the graphic plays at a time of its own timeline.
struct GraphicSoundCue {
  std::string id;
  std::wstring name;
  std::string soundId;      // a shipped sound; empty = no default sound
  std::string parameterId;  // a Sound parameter choosing the sound per clip; empty = always soundId
  int64_t eventTime = 0;    // ticks, 0..defaultDuration
  double gainDb = 0.0;      // -60..12

  friend bool operator==(const GraphicSoundCue&, const GraphicSoundCue&) = default;
};

// The kind of a parameter and of a value given for it.
enum class GraphicParameterType : int32_t {
  Text = 0,
  Number = 1,
  Color = 2,
  Toggle = 3,
  Choice = 4,
  Point = 5,
  Sound = 6,
  Media = 7,
};

// The "unset" source time of a media value.
inline constexpr int64_t kGraphicUnsetTime = INT64_MIN;

// A tagged value: only the member of `type` matters.
struct GraphicParameterValue {
  GraphicParameterType type = GraphicParameterType::Text;
  std::wstring text;
  zk::Curve number;
  GraphicColor color;
  bool toggle = false;
  int32_t choice = 0;  // index into the parameter's choices
  zk::Curve x;
  zk::Curve y;
  std::string sound;                     // a shipped sound id; empty = none
  uint64_t mediaId = 0;                  // a project media item; 0 = none
  int64_t sourceIn = kGraphicUnsetTime;  // ticks of the media item shown; unset by default
  int64_t sourceOut = kGraphicUnsetTime;

  friend bool operator==(const GraphicParameterValue&, const GraphicParameterValue&) = default;
};

// A parameter a definition offers.
struct GraphicParameterDefinition {
  std::string id;
  std::wstring label;  // not empty
  std::wstring group;
  GraphicParameterType type = GraphicParameterType::Text;
  GraphicParameterValue defaultValue;  // its type equals `type`
  double minimum = 0.0;                // range of number and point values (both coordinates)
  double maximum = 0.0;
  bool keyframable = false;
  std::vector<std::wstring> choices;  // of a choice parameter
  std::wstring detail;

  friend bool operator==(const GraphicParameterDefinition&, const GraphicParameterDefinition&) = default;
};
using GraphicParameter = GraphicParameterDefinition;

// Carries one parameter into one node property: a number arrives as value x scale +
// offset. The accepted property paths are listed in GraphicValidation.h.
struct GraphicParameterBinding {
  std::string parameterId;
  std::string nodeId;
  std::string property;  // "position.x", "fill.color", "text", ...
  double scale = 1.0;
  double offset = 0.0;

  friend bool operator==(const GraphicParameterBinding&, const GraphicParameterBinding&) = default;
};

// A named time on the graphic's timeline: unique non-empty name, 0 <= time < defaultDuration.
struct GraphicLabel {
  std::wstring name;
  int64_t time = 0;

  friend bool operator==(const GraphicLabel&, const GraphicLabel&) = default;
};

struct GraphicLayerAuthoring {
  std::string nodeId;  // a node of the definition, each at most once
  int32_t color = 0;   // swatch index 0..9
  bool outline = false;

  friend bool operator==(const GraphicLayerAuthoring&, const GraphicLayerAuthoring&) = default;
};

struct GraphicRulerGuide {
  int32_t orientation = 0;  // 0 horizontal, any other value vertical (written as 1)
  double position = 0.0;    // canvas pixels, |position| <= 1000000

  friend bool operator==(const GraphicRulerGuide&, const GraphicRulerGuide&) = default;
};

struct GraphicGrid {
  bool visible = false;
  bool snap = false;
  double spacing = 10.0;    // pixels, 0 < spacing <= 16384
  int32_t majorEvery = 10;  // 1..1000: every n-th line is a major line

  friend bool operator==(const GraphicGrid&, const GraphicGrid&) = default;
};

struct GraphicOnionSkin {
  bool enabled = false;
  bool outlines = false;
  int32_t framesBefore = 2;  // 0..100000
  int32_t framesAfter = 2;
  std::optional<int64_t> anchor;  // ticks, >= 0 when set

  friend bool operator==(const GraphicOnionSkin&, const GraphicOnionSkin&) = default;
};

// A path morph match point.
struct GraphicMatchPoint {
  std::string nodeId;    // a path node
  std::wstring label;    // not empty
  int64_t fromTime = 0;  // ticks, 0 <= fromTime < toTime
  int64_t toTime = 0;
  double fromX = 0.0;
  double fromY = 0.0;
  double toX = 0.0;
  double toY = 0.0;

  friend bool operator==(const GraphicMatchPoint&, const GraphicMatchPoint&) = default;
};

// Joins a node inside a guide layer to a node that renders.
struct GraphicGuideLink {
  std::string guideNodeId;
  std::string targetNodeId;

  friend bool operator==(const GraphicGuideLink&, const GraphicGuideLink&) = default;
};

// The state of the authoring tools, kept with the definition.
struct GraphicAuthoring {
  std::vector<GraphicLayerAuthoring> layers;
  std::vector<GraphicRulerGuide> guides;
  GraphicGrid grid;
  GraphicOnionSkin onion;
  std::vector<GraphicMatchPoint> matchPoints;
  std::vector<GraphicGuideLink> guideLinks;

  // Equal to a default-constructed state (the project file omits it; validation skips it).
  bool Empty() const;

  friend bool operator==(const GraphicAuthoring&, const GraphicAuthoring&) = default;
};

struct GraphicDefinition {
  uint64_t id = 0;       // project document id; 0 = none
  std::string presetId;  // the preset it came from; Lottie scenes start with "lottie."
  uint32_t presetVersion = 1;
  std::string sourceHash;  // SHA-256 of the source, 64 hexadecimal digits
  std::wstring name;
  std::wstring category;
  int32_t canvasWidth = 1920;  // pixels, 1..16384
  int32_t canvasHeight = 1080;
  GraphicFitMode fit = GraphicFitMode::Fit;
  GraphicFitAnchor fitAnchor = GraphicFitAnchor::Center;
  int64_t defaultDuration = 0;  // ticks, > 0
  int64_t introDuration = 0;    // ticks, >= 0; intro + outro <= defaultDuration
  int64_t outroDuration = 0;
  std::vector<GraphicFontAsset> fonts;
  std::vector<GraphicSoundCue> sounds;  // ordered by time
  std::vector<GraphicParameterDefinition> parameters;
  std::vector<GraphicParameterBinding> bindings;
  std::vector<GraphicNode> nodes;  // parents before children
  std::wstring description;
  zk::Rational frameRate{0, 1};  // numerator 0 = none
  bool frameQuantize = false;    // sample on the graphic's own frame grid
  zk::Color stageColor{1.0f, 1.0f, 1.0f, 1.0f};
  std::vector<GraphicLabel> labels;  // ordered by time
  GraphicAuthoring authoring;

  friend bool operator==(const GraphicDefinition&, const GraphicDefinition&) = default;
};

// True when `definition.presetId` names a Lottie scene (at least 7 bytes, starting with
// "lottie.").
bool IsLottieDefinition(const GraphicDefinition& definition) noexcept;

// The first parameter, node or font whose id equals `id` byte for byte, or null.
const GraphicParameterDefinition* FindGraphicParameter(const GraphicDefinition& definition,
                                                       std::string_view id) noexcept;
const GraphicNode* FindGraphicNode(const GraphicDefinition& definition, std::string_view id) noexcept;
const GraphicFontAsset* FindGraphicFont(const GraphicDefinition& definition, std::string_view id) noexcept;

// Removes every sound cue, every Sound parameter and every binding of such a parameter
// (the rest keep their order). True when there was a cue or a Sound parameter.
bool RemoveGraphicAudio(GraphicDefinition& definition);

}  // namespace mt::project
