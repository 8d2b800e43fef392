#pragma once
// The plan of one program frame: everything needed to draw one picture of a
// sequence at one time. The canvas and output formats, the ordered video
// layers (bottom first) with their clips, media, times, placements,
// transitions, captions and problems, and the output processing that export
// adds. A plain value: the builder makes it from the project, the program
// frame queue carries it to its worker, the render and layer decoding read it.
//
// A nested sequence's plan is held by a shared pointer and may be shared
// between copies of a plan. Whoever changes a nested plan inside a plan that
// came from elsewhere first replaces the pointer by a private copy; every
// recursive operation here does so.
//
// Times are ticks (254016000000 a second); sizes are pixels.
// Pure values and pure functions; any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/frames/LayerPlacement.h"
#include "framework/core/Time.h"
#include "framework/look/CubeLut.h"
#include "project/CaptionWordTiming.h"
#include "project/Clip.h"
#include "project/MediaItem.h"
#include "project/Motion.h"
#include "project/TitleText.h"
#include "project/effects/Effect.h"
#include "project/graphics/GraphicDefinition.h"

namespace zk::audio {
struct FeatureTrack;
}

namespace mt::engine {

struct ProgramFramePlan;

enum class ProgramFrameIssueKind : int32_t {
  MediaOffline = 0,
  MediaMissing = 1,
  NoVideoStream = 2,
  DecodeError = 3,  // made while rendering
  SequenceUnavailable = 4,
  GraphicUnavailable = 5,
};

// A problem that replaces a layer's picture with a slate naming it.
struct ProgramFrameIssue {
  ProgramFrameIssueKind kind = ProgramFrameIssueKind::MediaOffline;
  uint64_t sequenceId = 0;  // the sequence of the plan that met the problem
  uint64_t clipId = 0;
  uint64_t mediaId = 0;  // the media item's id, else the clip's source id
  int64_t time = 0;      // the time asked for
  int64_t clipStart = 0;
  int64_t clipEnd = 0;
  std::wstring name;      // what the slate names
  std::string mediaPath;  // UTF-8, when a media item is known
  std::wstring title;     // the slate's headline, e.g. "MEDIA OFFLINE"
  std::wstring remedy;    // the slate's advice
  std::string detail;     // technical detail (UTF-8)

  friend bool operator==(const ProgramFrameIssue&, const ProgramFrameIssue&) = default;
};

// One captions effect of a clip at the plan time.
struct CaptionEffectFrame {
  uint64_t effectId = 0;
  std::optional<project::TitleText> title;  // present when a cue is visible
  int64_t time = 0;                         // plan time
  int64_t cueStart = 0;
  int64_t cueDuration = 0;
  int32_t sourceWidth = 0;  // the size the caption is laid out for
  int32_t sourceHeight = 0;
  double opacityPercent = 100.0;
  std::optional<project::CaptionSpokenState> spokenState;
};

// What a smart transition asks of one side: 0 none, 1 the side's boundary
// frame, 2 a position (0..1) through the transition.
struct TransitionInputRequest {
  int32_t side = 0;  // 0 outgoing, 1 incoming
  int32_t moment = 1;
  double position = 0.0;
};

// One smart transition at the plan time, drawn from two side plans.
struct ProgramSmartTransitionPlan {
  // How a side is drawn when the package cannot be rendered.
  struct LegacyFallbackSide {
    bool enabled = false;
    float opacity = 1.0f;
    int32_t revealMode = 0;
    float revealAmount = 1.0f;
  };

  std::string packageId;
  int32_t packageVersion = 1;
  uint64_t packageSeed = 0;
  float progress = 0.0f;                           // visual progress 0..1
  int64_t time = 0;                                // plan time
  std::vector<float> parameters;                   // the package's parameters at the time, in its order
  std::shared_ptr<ProgramFramePlan> outgoingPlan;  // empty for a side without a clip
  std::shared_ptr<ProgramFramePlan> incomingPlan;
  std::shared_ptr<ProgramFramePlan> outgoingInputPlan;  // the sides at the moments the package asks for
  std::shared_ptr<ProgramFramePlan> incomingInputPlan;
  int64_t outgoingInputTime = 0;
  int64_t incomingInputTime = 0;
  TransitionInputRequest outgoingInput{0, 1, 0.0};
  TransitionInputRequest incomingInput{1, 1, 0.0};
  LegacyFallbackSide outgoingFallback;
  LegacyFallbackSide incomingFallback;
};

enum class ProgramLayerRole : int32_t { Media = 0, Generated = 1, Adjustment = 2, Nested = 3 };

// One layer. A generated layer's picture is made by the program rather than
// decoded. Its kind, as readers tell it (first match wins): adjustment,
// title, graphic, backdrop, particle, visualization, blank, solid, a nested
// plan, otherwise video (media).
struct ProgramVideoLayerPlan {
  // The media bound into one of a graphic's slots.
  struct GraphicSlot {
    std::string slotId;
    project::MediaItem media;  // empty when missing
    int64_t sourceTime = 0;
    bool missing = false;  // missing, offline or without a video stream
  };

  project::MediaItem media;              // a copy; the builder may change its flags, never the project's
  project::Clip clip;                    // a copy; flattened nested layers have their start moved outward
  int64_t sourceTime = 0;                // media time for video, clip source ticks for titles, scene time for graphics
  std::optional<int64_t> animationTime;  // titles only
  float transitionOpacity = 1.0f;        // from transitions and the clip's fade gain, 0..1
  int32_t revealMode = 0;                // gfx CompositeRevealMode (0 none, 1/2 wipes, 3..42 creative, 43..49)
  float revealAmount = 1.0f;
  int32_t kineticIndex = 0;  // 0 zoom in, 1 zoom out, 2 push, 3 slide, 4 whip pan, 5 glide
  float kineticAmount = 0.0f;
  float kineticDirection = 0.0f;  // radians
  float kineticMotionBlur = 0.0f;
  bool solid = false;                                      // a flat fill of fillColor over the whole canvas
  std::array<float, 4> fillColor{0.0f, 0.0f, 0.0f, 1.0f};  // straight RGBA
  bool blank = false;
  bool title = false;  // also captions
  bool graphic = false;
  bool backdrop = false;
  bool particle = false;
  bool visualization = false;  // set together with blank
  std::shared_ptr<const zk::audio::FeatureTrack> audioFeatures;
  double beatsBpm = 0.0;
  double beatsConfidence = 0.0;
  std::vector<double> beatTimes;  // seconds
  bool audioFeaturesPending = false;
  bool adjustment = false;
  std::optional<ProgramFrameIssue> issue;  // replaces the picture with a slate
  std::optional<project::CaptionSpokenState> captionSpokenState;
  std::vector<CaptionEffectFrame> captionEffects;
  std::shared_ptr<const ProgramFramePlan> nestedPlan;  // a nested sequence drawn as this one layer
  std::shared_ptr<ProgramSmartTransitionPlan> smartTransition;
  ProgramLayerRole role = ProgramLayerRole::Media;
  uint64_t nestingClipId = 0;      // the outer clip this layer was flattened through; 0 otherwise
  LayerPlacement nestedPlacement;  // where the nested canvas lands in the outer canvas
  project::Motion nestedMotion;    // the outer clip's motion
  project::Crop nestedCrop;        // the outer clip's crop
  float nestedOpacity = 1.0f;      // product of the outer clips' opacities
  int32_t nestedCanvasWidth = 0;   // the nested sequence's canvas; 0 when not flattened
  int32_t nestedCanvasHeight = 0;
  int64_t nestedLocalTime = 0;  // time inside the outer clip
  bool nestedMotionIsDefault = true;
  int32_t nestedRevealMode = 0;
  float nestedRevealAmount = 1.0f;
  bool cutoutView = false;
  uint64_t bypassEffectId = 0;  // one effect of the clip left out; 0 none
  std::vector<GraphicSlot> graphicSlots;
};

enum class ProgramFrameClass : int32_t {
  Direct = 0,       // one base layer that fills the output unchanged
  SingleLayer = 1,  // one base layer that needs placing, cropping, fading or blending
  Composite = 2,    // everything else
};

struct ProgramFramePlan {
  uint64_t sequenceId = 0;
  int64_t time = 0;         // sequence time of the picture
  uint64_t revision = 0;    // written by the program frame queue; 0 from the builder
  int32_t canvasWidth = 0;  // the sequence's frame, where layers are placed
  int32_t canvasHeight = 0;
  int32_t outputWidth = 0;  // the picture produced
  int32_t outputHeight = 0;
  int32_t outputRotationDegrees = 0;
  bool intermediateOutput = false;  // feeds further processing rather than a viewer
  std::shared_ptr<const std::vector<project::GraphicDefinition>> graphicDefinitions;
  uint8_t outputTransfer = 2;   // project ColorTransfer: 2 bt1886 (4 linear on side plans)
  uint8_t outputPrimaries = 2;  // project ColorPrimaries: 2 bt709
  uint8_t blendSpace = 0;       // 0 linear, 1 gamma
  uint32_t surfaceBitDepth = 8;
  zk::Rational frameRate{24, 1};
  bool frameBlending = false;
  bool maximumRenderQuality = false;
  std::vector<ProgramVideoLayerPlan> layers;  // bottom first
  int32_t frameClass = 2;                     // ProgramFrameClass; 2 until classified
  int32_t toneMappingMode = 0;
  std::array<float, 3> toneMappingValues{};
  bool toneMappingEnabled = false;
  std::optional<project::Effect> outputLook;
  std::shared_ptr<const zk::look::CubeLut> outputLut;
  std::array<float, 3> sdrConformValues{};
  bool sdrConformEnabled = false;
  uint64_t outputProcessingLayerCount = 0;  // layers appended later are not processed
  std::optional<project::Effect> previewEffect;
  std::vector<uint64_t> previewEffectClipIds;
  std::optional<project::TitleAnimation> titleAnimationPreview;
  uint64_t titleAnimationPreviewClipId = 0;
};

// Overlay: role 1, or a title, graphic, backdrop or particle layer. Base:
// any other layer.
bool IsOverlayLayer(const ProgramVideoLayerPlan& layer);

// The frame class (0, 1 or 2) of a plan.
int32_t ClassifyProgramFrame(const ProgramFramePlan& plan);

// Removes overlay and particle layers, also inside (copied) nested plans;
// stores and returns the new class.
int32_t StripProgramOverlayLayers(ProgramFramePlan& plan);

// Whether a rendered playback preview of the base layers is not worth using:
// the remaining base layers are cheap (class below 2), or only overlays exist.
bool RemainderIgnoresTimelinePreview(const ProgramFramePlan& plan);

// True when every overlay and particle layer lies above every base layer.
bool OverlaysSitAboveRemainder(const ProgramFramePlan& plan);

// Replaces `plan` by `live` with `plan`'s bottom layer in place of the live
// base layers (a rendered preview under live overlays).
void MergeLiveOverlaysOntoRemainder(ProgramFramePlan& plan, const ProgramFramePlan& live);

// The raster of a picture the program generates for a layer (a title or a
// graphic): the pixels drawn, the frame its content is laid out in, and the
// nested sequence's size when the layer came from one (else 0 x 0).
struct GeneratedRaster {
  int32_t rasterWidth = 0;
  int32_t rasterHeight = 0;
  int32_t layoutWidth = 0;
  int32_t layoutHeight = 0;
  int32_t nestedWidth = 0;
  int32_t nestedHeight = 0;
  friend bool operator==(const GeneratedRaster&, const GeneratedRaster&) = default;
};

// Output size for generated pictures; a layer flattened from a nested clip is
// drawn at the nested canvas size times a step (0.25 .. 4) just covering its
// placed scale, at most 8192 pixels on its longer edge.
GeneratedRaster GeneratedRasterFor(const ProgramVideoLayerPlan& layer, int32_t canvasWidth, int32_t canvasHeight,
                                   int32_t outputWidth, int32_t outputHeight);

// Divides the plan's output size by `divisor` (below 2 restores the canvas
// size), and gives every nested plan a divided copy of its own.
void ApplyProgramFrameOutputDivisor(ProgramFramePlan& plan, int32_t divisor);

}  // namespace mt::engine
