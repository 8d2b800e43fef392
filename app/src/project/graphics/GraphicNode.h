#pragma once
// The scene of a graphic definition: a flat list of nodes. Containment is by id (a node
// names its group in parentId) and every parent comes before its children, so one pass in
// list order meets each group before its contents. A node has one kind and carries the
// members of every kind; only its own kind's members matter, the others keep their
// defaults. Everything animatable is a zk::Curve of the graphic's local time.
//
// Units: canvas pixels with y down; rotations and angles degrees; scales and opacities
// percent (100 = unchanged) unless a member says otherwise.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/Curve.h"
#include "project/graphics/GraphicColor.h"
#include "project/graphics/TitleUnitProgram.h"

namespace mt::project {

enum class GraphicNodeKind : int32_t {
  Group = 0,
  Text = 1,
  Rectangle = 2,
  Ellipse = 3,
  Path = 4,
  Video = 5,
  Polystar = 6,
};

// The layer role of a group; every other kind is content.
enum class GraphicNodeRole : int32_t {
  Content = 0,
  Layer = 1,        // top level or inside a layer folder
  LayerFolder = 2,  // top level or inside a layer folder
  Cel = 3,          // inside a layer, guide layer or mask layer
  GuideLayer = 4,   // contents are guides, not drawn
  MaskLayer = 5,
};

// When a node draws, by the state of the Media parameter it watches.
enum class GraphicNodeCondition : int32_t {
  Always = 0,
  SlotEmpty = 1,
  SlotFilled = 2,
  SlotOffline = 3,
};

struct GraphicTransform {
  zk::Curve anchorX;
  zk::Curve anchorY;
  zk::Curve positionX;
  zk::Curve positionY;
  zk::Curve scaleX = zk::ConstantCurve(100.0);  // percent
  zk::Curve scaleY = zk::ConstantCurve(100.0);
  zk::Curve rotation;  // degrees
  zk::Curve skewX;     // degrees
  zk::Curve skewY;
  zk::Curve skewAxis;  // degrees

  friend bool operator==(const GraphicTransform&, const GraphicTransform&) = default;
};

struct GraphicGradientStop {
  zk::Curve offset;
  GraphicColor color;

  friend bool operator==(const GraphicGradientStop&, const GraphicGradientStop&) = default;
};

enum class GraphicPaintKind : int32_t { None = 0, Solid = 1, LinearGradient = 2, RadialGradient = 3 };

struct GraphicPaint {
  GraphicPaintKind kind = GraphicPaintKind::None;
  bool localCoordinates = false;  // gradient points in the node's local coordinates
  GraphicColor color;             // solid colour
  zk::Curve startX;
  zk::Curve startY;
  zk::Curve endX = zk::ConstantCurve(1.0);
  zk::Curve endY;
  std::vector<GraphicGradientStop> stops;         // a gradient needs two or more
  std::vector<GraphicGradientStop> opacityStops;  // offset and the colour's alpha only
  zk::Curve opacity = zk::ConstantCurve(1.0);     // 0..1

  friend bool operator==(const GraphicPaint&, const GraphicPaint&) = default;
};

enum class GraphicStrokeJoin : int32_t { Miter = 0, Round = 1, Bevel = 2 };
enum class GraphicStrokeCap : int32_t { Butt = 0, Round = 1, Square = 2 };

struct GraphicStroke {
  bool enabled = false;
  GraphicPaint paint;
  zk::Curve width;
  GraphicStrokeJoin join = GraphicStrokeJoin::Miter;
  GraphicStrokeCap cap = GraphicStrokeCap::Butt;
  zk::Curve miterLimit = zk::ConstantCurve(4.0);  // never below 1
  std::vector<zk::Curve> dashPattern;             // dash and gap lengths
  zk::Curve dashOffset;

  friend bool operator==(const GraphicStroke&, const GraphicStroke&) = default;
};

enum class GraphicFilterKind : int32_t { DropShadow = 0, InnerShadow = 1, Glow = 2, Blur = 3, Bevel = 4 };

struct GraphicFilter {
  GraphicFilterKind kind = GraphicFilterKind::DropShadow;
  bool enabled = false;
  GraphicColor color;
  zk::Curve amount;
  zk::Curve radius;
  zk::Curve offsetX;
  zk::Curve offsetY;
  zk::Curve angle;

  friend bool operator==(const GraphicFilter&, const GraphicFilter&) = default;
};

struct GraphicTextNode {
  std::wstring text;
  std::wstring suffix;  // appended after text when the node resolves
  bool typewriter = false;
  zk::Curve typewriterDuration = zk::ConstantCurve(1.6);  // seconds
  bool layoutBox = false;                                 // lay the text out in a box on the canvas
  int32_t boxAlign = 1;                                   // 0 left, 1 center, 2 right, 3 justify
  int32_t boxVerticalAlign = 1;                           // 0 top, 1 middle, 2 bottom
  zk::Curve margin = zk::ConstantCurve(120.0);
  zk::Curve padding;
  std::string fontAssetId;  // a GraphicFontAsset of the definition
  zk::Curve size = zk::ConstantCurve(96.0);
  zk::Curve tracking;
  zk::Curve lineHeight = zk::ConstantCurve(1.0);  // a multiple
  zk::Curve boxWidth;
  zk::Curve boxHeight;
  int32_t align = 1;          // 0 left, 1 center, 2 right, 3 justify
  int32_t verticalAlign = 1;  // 0 top, 1 middle, 2 bottom
  bool bold = false;
  bool italic = false;
  bool pointText = false;
  std::optional<TitleUnitProgram> program;  // per-unit animation; absent by default

  friend bool operator==(const GraphicTextNode&, const GraphicTextNode&) = default;
};

struct GraphicShapeNode {
  zk::Curve width = zk::ConstantCurve(100.0);
  zk::Curve height = zk::ConstantCurve(100.0);
  zk::Curve cornerRadius;
  bool reversed = false;  // the outline runs the other way

  friend bool operator==(const GraphicShapeNode&, const GraphicShapeNode&) = default;
};

// A cubic Bezier from the previous point.
struct GraphicPathSegment {
  zk::Curve control1X;
  zk::Curve control1Y;
  zk::Curve control2X;
  zk::Curve control2Y;
  zk::Curve endX;
  zk::Curve endY;

  friend bool operator==(const GraphicPathSegment&, const GraphicPathSegment&) = default;
};

struct GraphicPathContour {
  zk::Curve startX;
  zk::Curve startY;
  bool closed = false;
  std::vector<GraphicPathSegment> segments;

  friend bool operator==(const GraphicPathContour&, const GraphicPathContour&) = default;
};

struct GraphicPathNode {
  bool nonzeroFill = false;  // non-zero winding instead of even-odd
  std::vector<GraphicPathContour> contours;
  std::vector<std::string> sources;  // a compound path takes its outline from these nodes

  friend bool operator==(const GraphicPathNode&, const GraphicPathNode&) = default;
};

enum class GraphicVideoFit : int32_t { Cover = 0, Contain = 1 };

struct GraphicVideoNode {
  std::string parameterId;  // the Media parameter whose picture the slot draws
  GraphicVideoFit fit = GraphicVideoFit::Cover;
  bool fitBeforeTransform = false;

  friend bool operator==(const GraphicVideoNode&, const GraphicVideoNode&) = default;
};

enum class GraphicPolystarType : int32_t { Star = 0, Polygon = 1 };

struct GraphicPolystarNode {
  GraphicPolystarType type = GraphicPolystarType::Star;
  zk::Curve points = zk::ConstantCurve(5.0);
  zk::Curve outerRadius = zk::ConstantCurve(50.0);
  zk::Curve innerRadius = zk::ConstantCurve(25.0);
  zk::Curve outerRoundness;  // percent
  zk::Curve innerRoundness;
  bool reversed = false;

  friend bool operator==(const GraphicPolystarNode&, const GraphicPolystarNode&) = default;
};

enum class GraphicTrimMode : int32_t { Simultaneous = 0, Sequential = 1 };

struct GraphicTrim {
  bool enabled = false;
  zk::Curve start;                           // percent of the length
  zk::Curve end = zk::ConstantCurve(100.0);  // percent of the length
  zk::Curve offset;                          // degrees: 360 = the whole length
  GraphicTrimMode mode = GraphicTrimMode::Simultaneous;

  friend bool operator==(const GraphicTrim&, const GraphicTrim&) = default;
};

// Round corners and trim applied to outlines; in use when the trim is enabled or
// roundCorners is animated or not 0 (OutlineOperatorsInUse).
struct GraphicOutlineOperators {
  zk::Curve roundCorners;  // corner rounding radius
  GraphicTrim trim;

  friend bool operator==(const GraphicOutlineOperators&, const GraphicOutlineOperators&) = default;
};

enum class GraphicRepeaterStacking : int32_t { OriginalInFront = 0, OriginalBehind = 1 };

// Repetition of a group's contents (groups only).
struct GraphicRepeater {
  bool enabled = false;
  zk::Curve copies = zk::ConstantCurve(3.0);
  zk::Curve offset;
  zk::Curve anchorX;
  zk::Curve anchorY;
  zk::Curve positionX = zk::ConstantCurve(100.0);
  zk::Curve positionY;
  zk::Curve scaleX = zk::ConstantCurve(100.0);
  zk::Curve scaleY = zk::ConstantCurve(100.0);
  zk::Curve rotation;
  zk::Curve startOpacity = zk::ConstantCurve(100.0);
  zk::Curve endOpacity = zk::ConstantCurve(100.0);
  GraphicRepeaterStacking stacking = GraphicRepeaterStacking::OriginalInFront;

  friend bool operator==(const GraphicRepeater&, const GraphicRepeater&) = default;
};

struct GraphicNode {
  std::string id;                 // unique in the definition
  std::string parentId;           // the containing group; empty = top level
  std::string transformParentId;  // the node whose transform this follows; empty = parentId
  GraphicNodeKind kind = GraphicNodeKind::Group;
  GraphicNodeRole role = GraphicNodeRole::Content;
  std::wstring name;  // not empty
  bool visible = true;
  std::optional<int64_t> visibleFrom;   // ticks; unset = from the beginning
  std::optional<int64_t> visibleUntil;  // ticks; unset = to the end; half-open window
  bool locked = false;
  GraphicTransform transform;
  zk::Curve opacity = zk::ConstantCurve(100.0);  // percent
  int32_t blend = 0;                             // a BlendMode (Clip.h); 0 Normal
  GraphicPaint fill;
  GraphicStroke stroke;
  std::vector<GraphicFilter> filters;
  GraphicTextNode text;
  GraphicShapeNode shape;  // rectangle, ellipse, video slot; the box of a path
  GraphicPathNode path;
  GraphicVideoNode video;
  GraphicPolystarNode polystar;
  bool outlineOnly = false;  // serves only as an outline other paths draw
  GraphicOutlineOperators operators;
  GraphicRepeater repeater;
  GraphicNodeCondition condition = GraphicNodeCondition::Always;
  std::string conditionParameterId;  // the watched Media parameter

  friend bool operator==(const GraphicNode&, const GraphicNode&) = default;
};

// One flag per node, in list order: whether the node is a guide layer or inside one
// (through parents that come earlier in the list).
std::vector<bool> GraphicNodesInGuides(const std::vector<GraphicNode>& nodes);

// The operators are in use: the trim is enabled, or roundCorners has keys or a constant
// other than 0.
bool OutlineOperatorsInUse(const GraphicOutlineOperators& operators) noexcept;

}  // namespace mt::project
