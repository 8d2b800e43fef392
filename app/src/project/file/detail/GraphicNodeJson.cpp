// The node object of a graphic definition and the value objects nodes are made of:
// colours, paints, strokes, filters, outline operators, repeaters and path contours.

#include <memory>

#include "framework/core/EnumKeys.h"
#include "framework/core/Unicode.h"
#include "project/Clip.h"
#include "project/file/detail/SectionJson.h"

namespace mt::project {
namespace {

using NodeKind = GraphicNodeKind;
constexpr zk::EnumKey<NodeKind> kNodeKinds[] = {{NodeKind::Group, "group"},         {NodeKind::Text, "text"},
                                                {NodeKind::Rectangle, "rectangle"}, {NodeKind::Ellipse, "ellipse"},
                                                {NodeKind::Path, "path"},           {NodeKind::Video, "video"},
                                                {NodeKind::Polystar, "polystar"}};
constexpr zk::EnumKey<GraphicNodeRole> kNodeRoles[] = {
    {GraphicNodeRole::Content, "content"},          {GraphicNodeRole::Layer, "layer"},
    {GraphicNodeRole::LayerFolder, "layer-folder"}, {GraphicNodeRole::Cel, "cel"},
    {GraphicNodeRole::GuideLayer, "guide-layer"},   {GraphicNodeRole::MaskLayer, "mask-layer"}};
constexpr zk::EnumKey<GraphicNodeCondition> kConditions[] = {{GraphicNodeCondition::Always, "always"},
                                                             {GraphicNodeCondition::SlotEmpty, "slot-empty"},
                                                             {GraphicNodeCondition::SlotFilled, "slot-filled"},
                                                             {GraphicNodeCondition::SlotOffline, "slot-offline"}};
constexpr zk::EnumKey<GraphicFilterKind> kFilterKinds[] = {{GraphicFilterKind::DropShadow, "dropShadow"},
                                                           {GraphicFilterKind::InnerShadow, "innerShadow"},
                                                           {GraphicFilterKind::Glow, "glow"},
                                                           {GraphicFilterKind::Blur, "blur"},
                                                           {GraphicFilterKind::Bevel, "bevel"}};
constexpr zk::EnumKey<GraphicPaintKind> kPaintKinds[] = {{GraphicPaintKind::None, "none"},
                                                         {GraphicPaintKind::Solid, "solid"},
                                                         {GraphicPaintKind::LinearGradient, "linearGradient"},
                                                         {GraphicPaintKind::RadialGradient, "radialGradient"}};
constexpr zk::EnumKey<GraphicStrokeJoin> kJoins[] = {
    {GraphicStrokeJoin::Miter, "miter"}, {GraphicStrokeJoin::Round, "round"}, {GraphicStrokeJoin::Bevel, "bevel"}};
constexpr zk::EnumKey<GraphicStrokeCap> kCaps[] = {
    {GraphicStrokeCap::Butt, "butt"}, {GraphicStrokeCap::Round, "round"}, {GraphicStrokeCap::Square, "square"}};

// The key of `value`, or the table's first key for a value outside it.
template <class E, size_t N>
const char* KeyOf(const zk::EnumKey<E> (&table)[N], E value) {
  return zk::KeyOf(table, value, table[0].key);
}

void CurveMember(JsonStreamWriter& out, std::string_view key, const zk::Curve& curve) {
  out.Key(key);
  WriteCurve(out, curve);
}

bool Curve(const Json& object, std::string_view key, zk::Curve* curve, std::string* error) {
  return ReadCurve(object[key], curve, error);
}

// Reads the curve only when the key is there.
bool OptionalCurve(const Json& object, std::string_view key, zk::Curve* curve, std::string* error) {
  return !object.Has(key) || ReadCurve(object[key], curve, error);
}

bool IsTick(const Json& value) {
  return value.IsNumber();
}

void WriteStop(JsonStreamWriter& out, const GraphicGradientStop& stop, bool opacity) {
  out.BeginObject();
  if (opacity) {
    CurveMember(out, "alpha", stop.color.alpha);
  } else {
    out.Key("color");
    WriteGraphicColor(out, stop.color);
  }
  CurveMember(out, "offset", stop.offset);
  out.EndObject();
}

void WriteStroke(JsonStreamWriter& out, const GraphicStroke& stroke) {
  out.BeginObject();
  out.Member("cap", KeyOf(kCaps, stroke.cap));
  CurveMember(out, "dashOffset", stroke.dashOffset);
  out.BeginArray("dashPattern");
  for (const zk::Curve& dash : stroke.dashPattern) WriteCurve(out, dash);
  out.EndArray();
  out.Member("enabled", stroke.enabled);
  out.Member("join", KeyOf(kJoins, stroke.join));
  CurveMember(out, "miterLimit", stroke.miterLimit);
  out.Key("paint");
  WriteGraphicPaint(out, stroke.paint);
  CurveMember(out, "width", stroke.width);
  out.EndObject();
}

void WriteOperators(JsonStreamWriter& out, const GraphicOutlineOperators& operators) {
  out.BeginObject();
  CurveMember(out, "roundCorners", operators.roundCorners);
  const GraphicTrim& trim = operators.trim;
  out.BeginObject("trim");
  out.Member("enabled", trim.enabled);
  CurveMember(out, "end", trim.end);
  out.Member("mode", trim.mode == GraphicTrimMode::Sequential ? "sequential" : "simultaneous");
  CurveMember(out, "offset", trim.offset);
  CurveMember(out, "start", trim.start);
  out.EndObject();
  out.EndObject();
}

void WriteRepeater(JsonStreamWriter& out, const GraphicRepeater& r) {
  out.BeginObject();
  CurveMember(out, "anchorX", r.anchorX);
  CurveMember(out, "anchorY", r.anchorY);
  CurveMember(out, "copies", r.copies);
  out.Member("enabled", r.enabled);
  CurveMember(out, "endOpacity", r.endOpacity);
  CurveMember(out, "offset", r.offset);
  CurveMember(out, "positionX", r.positionX);
  CurveMember(out, "positionY", r.positionY);
  CurveMember(out, "rotation", r.rotation);
  CurveMember(out, "scaleX", r.scaleX);
  CurveMember(out, "scaleY", r.scaleY);
  out.Member("stacking",
             r.stacking == GraphicRepeaterStacking::OriginalBehind ? "original-behind" : "original-in-front");
  CurveMember(out, "startOpacity", r.startOpacity);
  out.EndObject();
}

void WriteContour(JsonStreamWriter& out, const GraphicPathContour& contour) {
  out.BeginObject();
  out.Member("closed", contour.closed);
  out.BeginArray("segments");
  for (const GraphicPathSegment& s : contour.segments) {
    out.BeginObject();
    CurveMember(out, "control1X", s.control1X);
    CurveMember(out, "control1Y", s.control1Y);
    CurveMember(out, "control2X", s.control2X);
    CurveMember(out, "control2Y", s.control2Y);
    CurveMember(out, "endX", s.endX);
    CurveMember(out, "endY", s.endY);
    out.EndObject();
  }
  out.EndArray();
  CurveMember(out, "startX", contour.startX);
  CurveMember(out, "startY", contour.startY);
  out.EndObject();
}

void WriteShape(JsonStreamWriter& out, const GraphicShapeNode& shape, bool withReversed) {
  out.BeginObject("shape");
  CurveMember(out, "cornerRadius", shape.cornerRadius);
  CurveMember(out, "height", shape.height);
  if (withReversed && shape.reversed) out.Member("reversed", true);
  CurveMember(out, "width", shape.width);
  out.EndObject();
}

void WriteTextPayload(JsonStreamWriter& out, const GraphicTextNode& text) {
  out.BeginObject("text");
  out.Member("align", TextAlignKey(static_cast<TextAlign>(text.align)));
  out.Member("bold", text.bold);
  if (text.layoutBox) out.Member("boxAlign", TextAlignKey(static_cast<TextAlign>(text.boxAlign)));
  CurveMember(out, "boxHeight", text.boxHeight);
  if (text.layoutBox) {
    out.Member("boxVerticalAlign", TextVerticalAlignKey(static_cast<TextVerticalAlign>(text.boxVerticalAlign)));
  }
  CurveMember(out, "boxWidth", text.boxWidth);
  out.Member("fontAssetId", text.fontAssetId);
  out.Member("italic", text.italic);
  if (text.layoutBox) out.Member("layoutBox", true);
  CurveMember(out, "lineHeight", text.lineHeight);
  if (text.layoutBox) {
    CurveMember(out, "margin", text.margin);
    CurveMember(out, "padding", text.padding);
  }
  out.Member("pointText", text.pointText);
  if (text.program) {
    out.Key("program");
    WriteUnitProgram(out, text.program->groups);
  }
  CurveMember(out, "size", text.size);
  if (!text.suffix.empty()) out.Member("suffix", zk::ToUtf8(text.suffix));
  out.Member("text", zk::ToUtf8(text.text));
  CurveMember(out, "tracking", text.tracking);
  if (text.typewriter) {
    out.Member("typewriter", true);
    CurveMember(out, "typewriterDuration", text.typewriterDuration);
  }
  out.Member("verticalAlign", TextVerticalAlignKey(static_cast<TextVerticalAlign>(text.verticalAlign)));
  out.EndObject();
}

bool ReadGradientStops(const Json& value, bool opacity, std::vector<GraphicGradientStop>* out, std::string* error) {
  for (const Json& element : value.AsArray()) {
    // A stop that is not an object has no message of its own; the paint's is the
    // nearest sentence that names what is wrong.
    if (!element.IsObject()) return Fail(error, "A Graphic paint is invalid.");
    GraphicGradientStop stop;
    if (!Curve(element, "offset", &stop.offset, error)) return false;
    if (opacity) {
      if (!Curve(element, "alpha", &stop.color.alpha, error)) return false;
    } else if (!ReadGraphicColor(element["color"], &stop.color, error)) {
      return false;
    }
    out->push_back(std::move(stop));
  }
  return true;
}

bool ReadFilter(const Json& value, GraphicFilter* out, std::string* error) {
  if (!value.IsObject()) return Fail(error, "Expected a Graphic filter object.");
  GraphicFilter filter;
  filter.enabled = true;
  if (!zk::FromKey(kFilterKinds, value["kind"].AsStringView(), &filter.kind)) {
    return Fail(error, "A Graphic filter has an invalid kind.");
  }
  filter.enabled = value["enabled"].AsBool(true);
  if (!ReadGraphicColor(value["color"], &filter.color, error) || !Curve(value, "amount", &filter.amount, error) ||
      !Curve(value, "radius", &filter.radius, error) || !Curve(value, "offsetX", &filter.offsetX, error) ||
      !Curve(value, "offsetY", &filter.offsetY, error) || !Curve(value, "angle", &filter.angle, error)) {
    return false;
  }
  *out = std::move(filter);
  return true;
}

bool ReadShapeBox(const Json& shape, GraphicShapeNode* out) {
  return shape.IsObject() && Curve(shape, "width", &out->width, nullptr) &&
         Curve(shape, "height", &out->height, nullptr) && Curve(shape, "cornerRadius", &out->cornerRadius, nullptr);
}

bool ReadTextPayload(const Json& value, GraphicTextNode* out, std::string* error) {
  if (!value.IsObject()) return Fail(error, "A Graphic text node has no payload.");
  GraphicTextNode text;
  text.text = value["text"].AsWide();
  text.fontAssetId = value["fontAssetId"].AsString();
  text.suffix = value["suffix"].AsWide();
  text.typewriter = value["typewriter"].AsBool(false);
  if (!OptionalCurve(value, "typewriterDuration", &text.typewriterDuration, error)) return false;
  text.layoutBox = value["layoutBox"].AsBool(false);
  TextAlign align = TextAlign::Center;
  TextVerticalAlign vertical = TextVerticalAlign::Middle;
  if (value.Has("boxAlign")) {
    if (!ReadTextAlign(value["boxAlign"].IsString() ? value["boxAlign"].AsStringView() : "center", &align)) {
      return Fail(error, "A Graphic text node has invalid box alignment.");
    }
    text.boxAlign = static_cast<int32_t>(align);
  }
  if (value.Has("boxVerticalAlign")) {
    if (!ReadVerticalAlign(value["boxVerticalAlign"].IsString() ? value["boxVerticalAlign"].AsStringView() : "middle",
                           &vertical)) {
      return Fail(error, "A Graphic text node has invalid box vertical alignment.");
    }
    text.boxVerticalAlign = static_cast<int32_t>(vertical);
  }
  if (!OptionalCurve(value, "margin", &text.margin, error) || !OptionalCurve(value, "padding", &text.padding, error)) {
    return false;
  }
  if (!ReadTextAlign(value["align"].IsString() ? value["align"].AsStringView() : "center", &align) ||
      !ReadVerticalAlign(value["verticalAlign"].IsString() ? value["verticalAlign"].AsStringView() : "middle",
                         &vertical)) {
    return Fail(error, "A Graphic text node has invalid alignment.");
  }
  text.align = static_cast<int32_t>(align);
  text.verticalAlign = static_cast<int32_t>(vertical);
  text.bold = value["bold"].AsBool(false);
  text.italic = value["italic"].AsBool(false);
  text.pointText = value["pointText"].AsBool(false);
  if (!Curve(value, "size", &text.size, error) || !Curve(value, "tracking", &text.tracking, error) ||
      !Curve(value, "lineHeight", &text.lineHeight, error) || !Curve(value, "boxWidth", &text.boxWidth, error) ||
      !Curve(value, "boxHeight", &text.boxHeight, error)) {
    return false;
  }
  if (value.Has("program")) {
    std::unique_ptr<std::vector<TitleUnitGroup>> groups;
    if (!ReadUnitProgram(value["program"], &groups, error)) return false;
    if (groups) text.program = TitleUnitProgram{std::move(*groups)};
  }
  *out = std::move(text);
  return true;
}

bool ReadPathPayload(const Json& node, GraphicNode& out, std::string* error) {
  const Json& path = node["path"];
  if (!path.IsObject()) return Fail(error, "A Graphic path node has an invalid payload.");
  out.path.nonzeroFill = path["nonzeroFill"].AsBool(false);
  if (path.Has("contours")) {
    if (!path["contours"].IsArray()) return Fail(error, "A Graphic path's contours must be an array.");
    for (const Json& element : path["contours"].AsArray()) {
      GraphicPathContour contour;
      if (!ReadGraphicPathContour(element, &contour, error)) return false;
      out.path.contours.push_back(std::move(contour));
    }
  } else {
    // Files of the single-contour layout keep the contour's keys in the path itself.
    GraphicPathContour contour;
    if (!ReadGraphicPathContour(path, &contour, error)) return false;
    if (!contour.segments.empty()) out.path.contours.push_back(std::move(contour));
  }
  if (path.Has("sources")) {
    if (!path["sources"].IsArray()) return Fail(error, "A Graphic path's sources must be an array.");
    for (const Json& source : path["sources"].AsArray()) {
      if (!source.IsString()) return Fail(error, "A Graphic path source must be an id.");
      out.path.sources.push_back(source.AsString());
    }
  }
  if (node.Has("shape")) {
    const Json& shape = node["shape"];
    if (!ReadShapeBox(shape, &out.shape)) return Fail(error, "A Graphic path's box is invalid.");
    out.shape.reversed = shape["reversed"].AsBool(false);
  }
  return true;
}

bool ReadPayload(const Json& value, GraphicNode& node, std::string* error) {
  switch (node.kind) {
    case GraphicNodeKind::Text:
      return ReadTextPayload(value["text"], &node.text, error);
    case GraphicNodeKind::Rectangle:
    case GraphicNodeKind::Ellipse:
      if (!ReadShapeBox(value["shape"], &node.shape))
        return Fail(error, "A Graphic shape node has an invalid payload.");
      node.shape.reversed = value["shape"]["reversed"].AsBool(false);
      return true;
    case GraphicNodeKind::Path:
      return ReadPathPayload(value, node, error);
    case GraphicNodeKind::Video: {
      const Json& video = value["video"];
      const std::string_view fit = video["fit"].AsStringView();
      if (!video.IsObject() || (fit != "cover" && fit != "contain") || !ReadShapeBox(value["shape"], &node.shape)) {
        return Fail(error, "A Graphic video node has an invalid payload.");
      }
      node.video.fit = fit == "contain" ? GraphicVideoFit::Contain : GraphicVideoFit::Cover;
      node.video.parameterId = video["parameterId"].AsString();
      if (video.Has("fitBeforeTransform")) {
        if (!video["fitBeforeTransform"].IsBool()) {
          return Fail(error, "A Graphic video node has an invalid transform-fit flag.");
        }
        node.video.fitBeforeTransform = video["fitBeforeTransform"].AsBool(false);
      }
      return true;
    }
    case GraphicNodeKind::Polystar: {
      const Json& star = value["polystar"];
      GraphicPolystarNode& p = node.polystar;
      const std::string_view type = star["type"].IsString() ? star["type"].AsStringView() : "star";
      if (!star.IsObject() || (type != "star" && type != "polygon") || !Curve(star, "points", &p.points, nullptr) ||
          !Curve(star, "outerRadius", &p.outerRadius, nullptr) ||
          !Curve(star, "innerRadius", &p.innerRadius, nullptr) ||
          !Curve(star, "outerRoundness", &p.outerRoundness, nullptr) ||
          !Curve(star, "innerRoundness", &p.innerRoundness, nullptr)) {
        return Fail(error, "A Graphic polystar has an invalid payload.");
      }
      p.type = type == "polygon" ? GraphicPolystarType::Polygon : GraphicPolystarType::Star;
      p.reversed = star["reversed"].AsBool(false);
      return true;
    }
    default:
      return true;
  }
}

}  // namespace

void WriteGraphicColor(JsonStreamWriter& out, const GraphicColor& color) {
  out.BeginObject();
  CurveMember(out, "alpha", color.alpha);
  CurveMember(out, "blue", color.blue);
  CurveMember(out, "green", color.green);
  CurveMember(out, "red", color.red);
  out.EndObject();
}

bool ReadGraphicColor(const Json& value, GraphicColor* out, std::string* error) {
  if (!value.IsObject()) return Fail(error, "Expected a Graphic color object.");
  GraphicColor color;
  if (!Curve(value, "red", &color.red, error) || !Curve(value, "green", &color.green, error) ||
      !Curve(value, "blue", &color.blue, error) || !Curve(value, "alpha", &color.alpha, error)) {
    return false;
  }
  *out = std::move(color);
  return true;
}

void WriteGraphicPaint(JsonStreamWriter& out, const GraphicPaint& paint) {
  out.BeginObject();
  out.Key("color");
  WriteGraphicColor(out, paint.color);
  CurveMember(out, "endX", paint.endX);
  CurveMember(out, "endY", paint.endY);
  out.Member("kind", KeyOf(kPaintKinds, paint.kind));
  out.Member("localCoordinates", paint.localCoordinates);
  CurveMember(out, "opacity", paint.opacity);
  out.BeginArray("opacityStops");
  for (const GraphicGradientStop& stop : paint.opacityStops) WriteStop(out, stop, true);
  out.EndArray();
  CurveMember(out, "startX", paint.startX);
  CurveMember(out, "startY", paint.startY);
  out.BeginArray("stops");
  for (const GraphicGradientStop& stop : paint.stops) WriteStop(out, stop, false);
  out.EndArray();
  out.EndObject();
}

bool ReadGraphicPaint(const Json& value, GraphicPaint* out, std::string* error) {
  if (!value.IsObject()) return Fail(error, "Expected a Graphic paint object.");
  GraphicPaint paint;
  paint.localCoordinates = value["localCoordinates"].AsBool(false);
  if (!OptionalCurve(value, "opacity", &paint.opacity, error)) return false;
  if (value.Has("opacityStops")) {
    if (!value["opacityStops"].IsArray()) return Fail(error, "Graphic opacity stops must be an array.");
    if (!ReadGradientStops(value["opacityStops"], true, &paint.opacityStops, error)) return false;
  }
  if (!zk::FromKey(kPaintKinds, value["kind"].AsStringView(), &paint.kind) ||
      !ReadGraphicColor(value["color"], &paint.color, nullptr) || !Curve(value, "startX", &paint.startX, nullptr) ||
      !Curve(value, "startY", &paint.startY, nullptr) || !Curve(value, "endX", &paint.endX, nullptr) ||
      !Curve(value, "endY", &paint.endY, nullptr)) {
    return Fail(error, "A Graphic paint is invalid.");
  }
  if (!value["stops"].IsArray()) return Fail(error, "Graphic paint stops must be an array.");
  if (!ReadGradientStops(value["stops"], false, &paint.stops, error)) return false;
  *out = std::move(paint);
  return true;
}

bool ReadGraphicStroke(const Json& value, GraphicStroke* out, std::string* error) {
  if (!value.IsObject()) return Fail(error, "Expected a Graphic stroke object.");
  GraphicStroke stroke;
  stroke.enabled = value["enabled"].AsBool(false);
  if (!ReadGraphicPaint(value["paint"], &stroke.paint, nullptr) || !Curve(value, "width", &stroke.width, nullptr) ||
      !zk::FromKey(kJoins, value["join"].AsStringView(), &stroke.join) ||
      !zk::FromKey(kCaps, value["cap"].AsStringView(), &stroke.cap) ||
      !Curve(value, "miterLimit", &stroke.miterLimit, nullptr) || !value["dashPattern"].IsArray()) {
    return Fail(error, "A Graphic stroke is invalid.");
  }
  if (!OptionalCurve(value, "dashOffset", &stroke.dashOffset, error)) return false;
  for (const Json& element : value["dashPattern"].AsArray()) {
    zk::Curve dash;
    if (!ReadCurve(element, &dash, error)) return false;
    stroke.dashPattern.push_back(std::move(dash));
  }
  *out = std::move(stroke);
  return true;
}

bool ReadGraphicOperators(const Json& value, GraphicOutlineOperators* out, std::string* error) {
  if (!value.IsObject()) return Fail(error, "Graphic outline operators must be an object.");
  GraphicOutlineOperators operators;
  if (!OptionalCurve(value, "roundCorners", &operators.roundCorners, error)) return false;
  if (value.Has("trim")) {
    const Json& trim = value["trim"];
    const std::string_view mode = trim["mode"].AsStringView();
    if (!trim.IsObject() || (trim.Has("mode") && mode != "sequential" && mode != "simultaneous")) {
      return Fail(error, "A Graphic trim is invalid.");
    }
    GraphicTrim& t = operators.trim;
    if (mode == "sequential") t.mode = GraphicTrimMode::Sequential;
    t.enabled = trim["enabled"].AsBool(false);
    if (!OptionalCurve(trim, "start", &t.start, error) || !OptionalCurve(trim, "end", &t.end, error) ||
        !OptionalCurve(trim, "offset", &t.offset, error)) {
      return false;
    }
  }
  *out = std::move(operators);
  return true;
}

bool ReadGraphicRepeater(const Json& value, GraphicRepeater* out, std::string* error) {
  if (!value.IsObject()) return Fail(error, "A Graphic repeater must be an object.");
  GraphicRepeater r;
  r.enabled = value["enabled"].AsBool(false);
  if (value.Has("stacking")) {
    const std::string_view stacking = value["stacking"].AsStringView();
    if (stacking == "original-behind") {
      r.stacking = GraphicRepeaterStacking::OriginalBehind;
    } else if (stacking != "original-in-front") {
      return Fail(error, "A Graphic repeater has an invalid stacking.");
    }
  }
  if (!OptionalCurve(value, "copies", &r.copies, error) || !OptionalCurve(value, "offset", &r.offset, error) ||
      !OptionalCurve(value, "anchorX", &r.anchorX, error) || !OptionalCurve(value, "anchorY", &r.anchorY, error) ||
      !OptionalCurve(value, "positionX", &r.positionX, error) ||
      !OptionalCurve(value, "positionY", &r.positionY, error) || !OptionalCurve(value, "scaleX", &r.scaleX, error) ||
      !OptionalCurve(value, "scaleY", &r.scaleY, error) || !OptionalCurve(value, "rotation", &r.rotation, error) ||
      !OptionalCurve(value, "startOpacity", &r.startOpacity, error) ||
      !OptionalCurve(value, "endOpacity", &r.endOpacity, error)) {
    return false;
  }
  *out = std::move(r);
  return true;
}

bool ReadGraphicPathContour(const Json& value, GraphicPathContour* out, std::string* error) {
  GraphicPathContour contour;
  if (!value.IsObject() || !Curve(value, "startX", &contour.startX, nullptr) ||
      !Curve(value, "startY", &contour.startY, nullptr) || !value["segments"].IsArray()) {
    return Fail(error, "A Graphic path node has an invalid payload.");
  }
  contour.closed = value["closed"].AsBool(false);
  for (const Json& element : value["segments"].AsArray()) {
    if (!element.IsObject()) return Fail(error, "A Graphic path node has an invalid payload.");
    GraphicPathSegment s;
    if (!Curve(element, "control1X", &s.control1X, error) || !Curve(element, "control1Y", &s.control1Y, error) ||
        !Curve(element, "control2X", &s.control2X, error) || !Curve(element, "control2Y", &s.control2Y, error) ||
        !Curve(element, "endX", &s.endX, error) || !Curve(element, "endY", &s.endY, error)) {
      return false;
    }
    contour.segments.push_back(std::move(s));
  }
  *out = std::move(contour);
  return true;
}

void WriteGraphicNode(JsonStreamWriter& out, const GraphicNode& node) {
  // A kind outside the table is written as a group, without a payload.
  GraphicNodeKind kind = GraphicNodeKind::Group;
  zk::FromKey(kNodeKinds, KeyOf(kNodeKinds, node.kind), &kind);
  const bool conditional = node.condition != GraphicNodeCondition::Always;
  out.BeginObject();
  out.Member("blend", zk::ToUtf8(BlendModeName(static_cast<BlendMode>(node.blend))));
  if (conditional) {
    out.Member("condition", KeyOf(kConditions, node.condition));
    out.Member("conditionParameterId", node.conditionParameterId);
  }
  out.Key("fill");
  WriteGraphicPaint(out, node.fill);
  out.BeginArray("filters");
  for (const GraphicFilter& filter : node.filters) {
    out.BeginObject();
    CurveMember(out, "amount", filter.amount);
    CurveMember(out, "angle", filter.angle);
    out.Key("color");
    WriteGraphicColor(out, filter.color);
    out.Member("enabled", filter.enabled);
    out.Member("kind", KeyOf(kFilterKinds, filter.kind));
    CurveMember(out, "offsetX", filter.offsetX);
    CurveMember(out, "offsetY", filter.offsetY);
    CurveMember(out, "radius", filter.radius);
    out.EndObject();
  }
  out.EndArray();
  out.Member("id", node.id);
  out.Member("kind", KeyOf(kNodeKinds, kind));
  out.Member("locked", node.locked);
  out.Member("name", zk::ToUtf8(node.name));
  CurveMember(out, "opacity", node.opacity);
  if (node.operators != GraphicOutlineOperators{}) {
    out.Key("operators");
    WriteOperators(out, node.operators);
  }
  if (node.outlineOnly) out.Member("outlineOnly", true);
  out.Member("parentId", node.parentId);
  if (kind == GraphicNodeKind::Path) {
    out.BeginObject("path");
    out.BeginArray("contours");
    for (const GraphicPathContour& contour : node.path.contours) WriteContour(out, contour);
    out.EndArray();
    out.Member("nonzeroFill", node.path.nonzeroFill);
    if (!node.path.sources.empty()) {
      out.BeginArray("sources");
      for (const std::string& source : node.path.sources) out.Value(source);
      out.EndArray();
    }
    out.EndObject();
  }
  if (kind == GraphicNodeKind::Polystar) {
    const GraphicPolystarNode& p = node.polystar;
    out.BeginObject("polystar");
    CurveMember(out, "innerRadius", p.innerRadius);
    CurveMember(out, "innerRoundness", p.innerRoundness);
    CurveMember(out, "outerRadius", p.outerRadius);
    CurveMember(out, "outerRoundness", p.outerRoundness);
    CurveMember(out, "points", p.points);
    if (p.reversed) out.Member("reversed", true);
    out.Member("type", p.type == GraphicPolystarType::Polygon ? "polygon" : "star");
    out.EndObject();
  }
  if (node.repeater != GraphicRepeater{}) {
    out.Key("repeater");
    WriteRepeater(out, node.repeater);
  }
  if (node.role != GraphicNodeRole::Content) out.Member("role", KeyOf(kNodeRoles, node.role));
  if (kind == GraphicNodeKind::Rectangle || kind == GraphicNodeKind::Ellipse) WriteShape(out, node.shape, true);
  if (kind == GraphicNodeKind::Path && node.shape != GraphicShapeNode{}) WriteShape(out, node.shape, true);
  if (kind == GraphicNodeKind::Video) WriteShape(out, node.shape, false);
  out.Key("stroke");
  WriteStroke(out, node.stroke);
  if (kind == GraphicNodeKind::Text) WriteTextPayload(out, node.text);
  const GraphicTransform& t = node.transform;
  out.BeginObject("transform");
  CurveMember(out, "anchorX", t.anchorX);
  CurveMember(out, "anchorY", t.anchorY);
  CurveMember(out, "positionX", t.positionX);
  CurveMember(out, "positionY", t.positionY);
  CurveMember(out, "rotation", t.rotation);
  CurveMember(out, "scaleX", t.scaleX);
  CurveMember(out, "scaleY", t.scaleY);
  CurveMember(out, "skewAxis", t.skewAxis);
  CurveMember(out, "skewX", t.skewX);
  CurveMember(out, "skewY", t.skewY);
  out.EndObject();
  if (!node.transformParentId.empty()) out.Member("transformParentId", node.transformParentId);
  if (kind == GraphicNodeKind::Video) {
    out.BeginObject("video");
    out.Member("fit", node.video.fit == GraphicVideoFit::Contain ? "contain" : "cover");
    if (node.video.fitBeforeTransform) out.Member("fitBeforeTransform", true);
    out.Member("parameterId", node.video.parameterId);
    out.EndObject();
  }
  out.Member("visible", node.visible);
  if (node.visibleFrom) out.Member("visibleFrom", *node.visibleFrom);
  if (node.visibleUntil) out.Member("visibleUntil", *node.visibleUntil);
  out.EndObject();
}

bool ReadGraphicNode(const Json& value, GraphicNode* out, std::string* error) {
  if (!value.IsObject()) return Fail(error, "Expected a Graphic node object.");
  GraphicNode node;
  node.id = value["id"].AsString();
  node.parentId = value["parentId"].AsString();
  node.transformParentId = value["transformParentId"].AsString();
  if (!zk::FromKey(kNodeKinds, value["kind"].AsStringView(), &node.kind)) {
    return Fail(error, "A Graphic node has an invalid kind.");
  }
  if (value.Has("role") && !zk::FromKey(kNodeRoles, value["role"].AsStringView(), &node.role)) {
    return Fail(error, "A Graphic node has an invalid role.");
  }
  node.name = value["name"].AsWide();
  node.visible = value["visible"].AsBool(true);
  if (value.Has("visibleFrom")) {
    if (!IsTick(value["visibleFrom"])) return Fail(error, "A Graphic visibility start must be a tick value.");
    node.visibleFrom = value["visibleFrom"].AsInt(0);
  }
  if (value.Has("visibleUntil")) {
    if (!IsTick(value["visibleUntil"])) return Fail(error, "A Graphic visibility end must be a tick value.");
    node.visibleUntil = value["visibleUntil"].AsInt(0);
  }
  node.locked = value["locked"].AsBool(false);
  const Json& transform = value["transform"];
  if (!transform.IsObject()) return Fail(error, "Expected a Graphic transform object.");
  GraphicTransform& t = node.transform;
  if (!Curve(transform, "anchorX", &t.anchorX, error) || !Curve(transform, "anchorY", &t.anchorY, error) ||
      !Curve(transform, "positionX", &t.positionX, error) || !Curve(transform, "positionY", &t.positionY, error) ||
      !Curve(transform, "scaleX", &t.scaleX, error) || !Curve(transform, "scaleY", &t.scaleY, error) ||
      !Curve(transform, "rotation", &t.rotation, error) || !Curve(transform, "skewX", &t.skewX, error) ||
      !Curve(transform, "skewY", &t.skewY, error) || !OptionalCurve(transform, "skewAxis", &t.skewAxis, error)) {
    return false;
  }
  if (!Curve(value, "opacity", &node.opacity, error)) return false;
  if (!ReadGraphicPaint(value["fill"], &node.fill, error)) return false;
  if (!ReadGraphicStroke(value["stroke"], &node.stroke, error)) return false;
  node.blend = static_cast<int32_t>(BlendModeFromName(value["blend"].AsWide(L"Normal")));
  const Json& filters = value["filters"];
  if (!filters.IsArray()) return Fail(error, "Graphic node filters must be an array.");
  for (const Json& element : filters.AsArray()) {
    GraphicFilter filter;
    if (!ReadFilter(element, &filter, error)) return false;
    node.filters.push_back(std::move(filter));
  }
  if (value.Has("condition") && !zk::FromKey(kConditions, value["condition"].AsStringView(), &node.condition)) {
    return Fail(error, "A Graphic node has an invalid condition.");
  }
  node.conditionParameterId = value["conditionParameterId"].AsString();
  if (value.Has("outlineOnly")) {
    if (!value["outlineOnly"].IsBool()) return Fail(error, "A Graphic node's outline-only flag is invalid.");
    node.outlineOnly = value["outlineOnly"].AsBool(false);
  }
  if (value.Has("operators") && !ReadGraphicOperators(value["operators"], &node.operators, error)) return false;
  if (value.Has("repeater") && !ReadGraphicRepeater(value["repeater"], &node.repeater, error)) return false;
  if (!ReadPayload(value, node, error)) return false;
  *out = std::move(node);
  return true;
}

}  // namespace mt::project
