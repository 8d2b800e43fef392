// The graphic definition object of the document's "graphicDefinitions" array: identity,
// canvas, timing, fonts, sounds, parameters with their typed values, bindings, nodes,
// labels and authoring aids.
//
// A font asset's "assetPath" and "sourceUrl" are stored as text only: reading never
// opens the path nor fetches the address. Fonts are found through the font catalog,
// which checks a file's SHA-256 before the text engine sees it.

#include <algorithm>

#include "framework/core/EnumKeys.h"
#include "framework/core/Unicode.h"
#include "project/file/GraphicDefinitionJson.h"
#include "project/file/detail/SectionJson.h"
#include "project/graphics/GraphicValidation.h"

namespace mt::project {
namespace {

using ParameterType = GraphicParameterType;
constexpr zk::EnumKey<ParameterType> kParameterTypes[] = {
    {ParameterType::Text, "text"},     {ParameterType::Number, "number"}, {ParameterType::Color, "color"},
    {ParameterType::Toggle, "toggle"}, {ParameterType::Choice, "choice"}, {ParameterType::Point, "point"},
    {ParameterType::Sound, "sound"},   {ParameterType::Media, "media"}};
using Anchor = GraphicFitAnchor;
constexpr zk::EnumKey<Anchor> kFitAnchors[] = {{Anchor::TopLeft, "top-left"},        {Anchor::Top, "top"},
                                               {Anchor::TopRight, "top-right"},      {Anchor::Left, "left"},
                                               {Anchor::Center, "center"},           {Anchor::Right, "right"},
                                               {Anchor::BottomLeft, "bottom-left"},  {Anchor::Bottom, "bottom"},
                                               {Anchor::BottomRight, "bottom-right"}};
constexpr zk::EnumKey<GraphicFitMode> kFitModes[] = {{GraphicFitMode::Fit, "fit"},
                                                     {GraphicFitMode::Stretch, "stretch"}};

const char* ParameterTypeKey(GraphicParameterType type) {
  return zk::KeyOf(kParameterTypes, type, "text");
}

void CurveMember(JsonStreamWriter& out, std::string_view key, const zk::Curve& curve) {
  out.Key(key);
  WriteCurve(out, curve);
}

void WriteAuthoring(JsonStreamWriter& out, const GraphicAuthoring& a) {
  out.BeginObject();
  out.BeginObject("grid");
  out.Member("majorEvery", static_cast<int64_t>(a.grid.majorEvery));
  out.Member("snap", a.grid.snap);
  out.Member("spacing", a.grid.spacing);
  out.Member("visible", a.grid.visible);
  out.EndObject();
  out.BeginArray("guideLinks");
  for (const GraphicGuideLink& link : a.guideLinks) {
    out.BeginObject();
    out.Member("guideNodeId", link.guideNodeId);
    out.Member("targetNodeId", link.targetNodeId);
    out.EndObject();
  }
  out.EndArray();
  out.BeginArray("guides");
  for (const GraphicRulerGuide& guide : a.guides) {
    out.BeginObject();
    out.Member("orientation", guide.orientation == 0 ? "horizontal" : "vertical");
    out.Member("position", guide.position);
    out.EndObject();
  }
  out.EndArray();
  out.BeginArray("layers");
  for (const GraphicLayerAuthoring& layer : a.layers) {
    out.BeginObject();
    out.Member("color", static_cast<int64_t>(layer.color));
    out.Member("nodeId", layer.nodeId);
    out.Member("outline", layer.outline);
    out.EndObject();
  }
  out.EndArray();
  out.BeginArray("matchPoints");
  for (const GraphicMatchPoint& point : a.matchPoints) {
    out.BeginObject();
    out.Member("fromTime", point.fromTime);
    out.Member("fromX", point.fromX);
    out.Member("fromY", point.fromY);
    out.Member("label", zk::ToUtf8(point.label));
    out.Member("nodeId", point.nodeId);
    out.Member("toTime", point.toTime);
    out.Member("toX", point.toX);
    out.Member("toY", point.toY);
    out.EndObject();
  }
  out.EndArray();
  out.BeginObject("onion");
  if (a.onion.anchor) out.Member("anchor", *a.onion.anchor);
  out.Member("enabled", a.onion.enabled);
  out.Member("framesAfter", static_cast<int64_t>(a.onion.framesAfter));
  out.Member("framesBefore", static_cast<int64_t>(a.onion.framesBefore));
  out.Member("outlines", a.onion.outlines);
  out.EndObject();
  out.EndObject();
}

bool ReadFont(const Json& value, GraphicFontAsset* out, std::string* error) {
  if (!value.IsObject() || !value["supportedScripts"].IsArray()) return Fail(error, "A Graphic font asset is invalid.");
  GraphicFontAsset font;
  font.id = value["id"].AsString();
  font.family = value["family"].AsWide();
  // Stored as text; never opened or fetched here.
  font.assetPath = value["assetPath"].AsString();
  font.sha256 = value["sha256"].AsString();
  font.licenseId = value["licenseId"].AsString();
  font.copyright = value["copyright"].AsString();
  font.sourceUrl = value["sourceUrl"].AsString();
  for (const Json& script : value["supportedScripts"].AsArray()) font.supportedScripts.push_back(script.AsString());
  *out = std::move(font);
  return true;
}

bool ReadParameter(const Json& value, GraphicParameterDefinition* out, std::string* error) {
  constexpr const char* kInvalid = "A Graphic parameter definition is invalid.";
  if (!value.IsObject() || !value["choices"].IsArray()) return Fail(error, kInvalid);
  GraphicParameterDefinition parameter;
  parameter.id = value["id"].AsString();
  parameter.label = value["label"].AsWide();
  parameter.detail = value["detail"].AsWide();
  parameter.group = value["group"].AsWide();
  if (!ReadGraphicParameterType(value["type"].AsStringView(), &parameter.type)) return Fail(error, kInvalid);
  if (!ReadGraphicParameterValue(value["defaultValue"], &parameter.defaultValue, error)) return false;
  parameter.minimum = value["minimum"].AsDouble(0.0);
  parameter.maximum = value["maximum"].AsDouble(1.0);
  parameter.keyframable = value["keyframable"].AsBool(false);
  for (const Json& choice : value["choices"].AsArray()) parameter.choices.push_back(choice.AsWide());
  *out = std::move(parameter);
  return true;
}

}  // namespace

void ReadGraphicFitMode(std::string_view key, GraphicFitMode* out) {
  zk::FromKey(kFitModes, key, out);
}

void ReadGraphicFitAnchor(std::string_view key, GraphicFitAnchor* out) {
  zk::FromKey(kFitAnchors, key, out);
}

bool ReadGraphicParameterType(std::string_view key, GraphicParameterType* out) {
  return zk::FromKey(kParameterTypes, key, out);
}

void WriteGraphicParameterValue(JsonStreamWriter& out, const GraphicParameterValue& value) {
  // A type outside the table is written as "text" without a payload.
  GraphicParameterType written = static_cast<GraphicParameterType>(-1);
  zk::FromKey(kParameterTypes, zk::KeyOf(kParameterTypes, value.type, ""), &written);
  out.BeginObject();
  if (written == GraphicParameterType::Choice) out.Member("choice", static_cast<int64_t>(value.choice));
  if (written == GraphicParameterType::Color) {
    out.Key("color");
    WriteGraphicColor(out, value.color);
  }
  if (written == GraphicParameterType::Media) out.Member("mediaId", value.mediaId);
  if (written == GraphicParameterType::Number) CurveMember(out, "number", value.number);
  if (written == GraphicParameterType::Sound) out.Member("sound", value.sound);
  if (written == GraphicParameterType::Media) {
    if (value.sourceIn != kGraphicUnsetTime) out.Member("sourceIn", value.sourceIn);
    if (value.sourceOut != kGraphicUnsetTime) out.Member("sourceOut", value.sourceOut);
  }
  if (written == GraphicParameterType::Text) out.Member("text", zk::ToUtf8(value.text));
  if (written == GraphicParameterType::Toggle) out.Member("toggle", value.toggle);
  out.Member("type", ParameterTypeKey(value.type));
  if (written == GraphicParameterType::Point) {
    CurveMember(out, "x", value.x);
    CurveMember(out, "y", value.y);
  }
  out.EndObject();
}

bool ReadGraphicParameterValue(const Json& value, GraphicParameterValue* out, std::string* error) {
  if (!value.IsObject()) return Fail(error, "Expected a Graphic parameter value object.");
  GraphicParameterValue read;
  if (!ReadGraphicParameterType(value["type"].AsStringView(), &read.type)) {
    return Fail(error, "A Graphic parameter value has an invalid type.");
  }
  switch (read.type) {
    case GraphicParameterType::Text:
      read.text = value["text"].AsWide();
      break;
    case GraphicParameterType::Number:
      if (!ReadCurve(value["number"], &read.number, error)) return false;
      break;
    case GraphicParameterType::Color:
      if (!ReadGraphicColor(value["color"], &read.color, error)) return false;
      break;
    case GraphicParameterType::Toggle:
      read.toggle = value["toggle"].AsBool(false);
      break;
    case GraphicParameterType::Choice:
      read.choice = static_cast<int32_t>(value["choice"].AsInt(0));
      break;
    case GraphicParameterType::Point:
      if (!ReadCurve(value["x"], &read.x, error) || !ReadCurve(value["y"], &read.y, error)) return false;
      break;
    case GraphicParameterType::Sound:
      read.sound = value["sound"].AsString();
      break;
    case GraphicParameterType::Media:
      read.mediaId = static_cast<uint64_t>(value["mediaId"].AsInt(0));
      if (value.Has("sourceIn")) read.sourceIn = value["sourceIn"].AsInt(kGraphicUnsetTime);
      if (value.Has("sourceOut")) read.sourceOut = value["sourceOut"].AsInt(kGraphicUnsetTime);
      break;
  }
  *out = std::move(read);
  return true;
}

bool ReadGraphicAuthoring(const Json& value, GraphicAuthoring* out, std::string* error) {
  auto arrayOrAbsent = [&value](std::string_view key) { return !value.Has(key) || value[key].IsArray(); };
  auto objectOrAbsent = [&value](std::string_view key) { return !value.Has(key) || value[key].IsObject(); };
  if (!value.IsObject() || !arrayOrAbsent("layers") || !arrayOrAbsent("guides") || !arrayOrAbsent("matchPoints") ||
      !arrayOrAbsent("guideLinks") || !objectOrAbsent("grid") || !objectOrAbsent("onion")) {
    return Fail(error, "A Graphic definition's authoring state is invalid.");
  }
  GraphicAuthoring a;
  for (const Json& element : value["layers"].AsArray()) {
    if (!element.IsObject()) return Fail(error, "A Graphic layer's authoring state is invalid.");
    GraphicLayerAuthoring layer;
    layer.nodeId = element["nodeId"].AsString();
    const int64_t color = element["color"].AsInt(0);
    layer.color = color >= 0 && color <= 9 ? static_cast<int32_t>(color) : 0;
    layer.outline = element["outline"].AsBool(false);
    a.layers.push_back(std::move(layer));
  }
  for (const Json& element : value["guides"].AsArray()) {
    const std::string_view orientation = element["orientation"].AsStringView();
    if (!element.IsObject() || !element["position"].IsNumber() ||
        (orientation != "vertical" && orientation != "horizontal")) {
      return Fail(error, "A Graphic ruler guide is invalid.");
    }
    a.guides.push_back({orientation == "vertical" ? 1 : 0, element["position"].AsDouble(0.0)});
  }
  if (const Json& grid = value["grid"]; grid.IsObject()) {
    a.grid.visible = grid["visible"].AsBool(false);
    a.grid.snap = grid["snap"].AsBool(false);
    a.grid.spacing = grid["spacing"].AsDouble(10.0);
    a.grid.majorEvery = static_cast<int32_t>(std::clamp<int64_t>(grid["majorEvery"].AsInt(10), -1, 100000));
  }
  if (const Json& onion = value["onion"]; onion.IsObject()) {
    a.onion.enabled = onion["enabled"].AsBool(false);
    a.onion.outlines = onion["outlines"].AsBool(false);
    a.onion.framesBefore = static_cast<int32_t>(std::clamp<int64_t>(onion["framesBefore"].AsInt(2), -1, 1000000));
    a.onion.framesAfter = static_cast<int32_t>(std::clamp<int64_t>(onion["framesAfter"].AsInt(2), -1, 1000000));
    if (onion.Has("anchor")) {
      if (!onion["anchor"].IsNumber()) return Fail(error, "A Graphic onion skin anchor is invalid.");
      a.onion.anchor = onion["anchor"].AsInt(0);
    }
  }
  for (const Json& element : value["matchPoints"].AsArray()) {
    if (!element.IsObject()) return Fail(error, "A Graphic Match Point is invalid.");
    GraphicMatchPoint point;
    point.nodeId = element["nodeId"].AsString();
    point.label = element["label"].AsWide();
    point.fromTime = element["fromTime"].AsInt(0);
    point.toTime = element["toTime"].AsInt(0);
    point.fromX = element["fromX"].AsDouble(0.0);
    point.fromY = element["fromY"].AsDouble(0.0);
    point.toX = element["toX"].AsDouble(0.0);
    point.toY = element["toY"].AsDouble(0.0);
    a.matchPoints.push_back(std::move(point));
  }
  for (const Json& element : value["guideLinks"].AsArray()) {
    if (!element.IsObject()) return Fail(error, "A Graphic guide link is invalid.");
    a.guideLinks.push_back({element["guideNodeId"].AsString(), element["targetNodeId"].AsString()});
  }
  *out = std::move(a);
  return true;
}

void WriteGraphicDefinition(JsonStreamWriter& out, const GraphicDefinition& d) {
  out.BeginObject();
  if (d.authoring != GraphicAuthoring{}) {
    out.Key("authoring");
    WriteAuthoring(out, d.authoring);
  }
  out.BeginArray("bindings");
  for (const GraphicParameterBinding& b : d.bindings) {
    out.BeginObject();
    out.Member("nodeId", b.nodeId);
    out.Member("offset", b.offset);
    out.Member("parameterId", b.parameterId);
    out.Member("property", b.property);
    out.Member("scale", b.scale);
    out.EndObject();
  }
  out.EndArray();
  out.Member("canvasHeight", static_cast<int64_t>(d.canvasHeight));
  out.Member("canvasWidth", static_cast<int64_t>(d.canvasWidth));
  out.Member("category", zk::ToUtf8(d.category));
  out.Member("defaultDuration", d.defaultDuration);
  if (!d.description.empty()) out.Member("description", zk::ToUtf8(d.description));
  out.Member("fit", d.fit == GraphicFitMode::Stretch ? "stretch" : "fit");
  out.Member("fitAnchor", zk::KeyOf(kFitAnchors, d.fitAnchor, "center"));
  out.BeginArray("fonts");
  for (const GraphicFontAsset& font : d.fonts) {
    out.BeginObject();
    out.Member("assetPath", font.assetPath);
    out.Member("copyright", font.copyright);
    out.Member("family", zk::ToUtf8(font.family));
    out.Member("id", font.id);
    out.Member("licenseId", font.licenseId);
    out.Member("sha256", font.sha256);
    out.Member("sourceUrl", font.sourceUrl);
    out.BeginArray("supportedScripts");
    for (const std::string& script : font.supportedScripts) out.Value(script);
    out.EndArray();
    out.EndObject();
  }
  out.EndArray();
  if (d.frameQuantize) out.Member("frameQuantize", true);
  if (d.frameRate.num != 0) {
    out.Key("frameRate");
    WriteRational(out, d.frameRate);
  }
  out.Member("id", d.id);
  out.Member("introDuration", d.introDuration);
  if (!d.labels.empty()) {
    out.BeginArray("labels");
    for (const GraphicLabel& label : d.labels) {
      out.BeginObject();
      out.Member("name", zk::ToUtf8(label.name));
      out.Member("time", label.time);
      out.EndObject();
    }
    out.EndArray();
  }
  out.Member("name", zk::ToUtf8(d.name));
  out.BeginArray("nodes");
  for (const GraphicNode& node : d.nodes) WriteGraphicNode(out, node);
  out.EndArray();
  out.Member("outroDuration", d.outroDuration);
  out.BeginArray("parameters");
  for (const GraphicParameterDefinition& p : d.parameters) {
    out.BeginObject();
    out.BeginArray("choices");
    for (const std::wstring& choice : p.choices) out.Value(zk::ToUtf8(choice));
    out.EndArray();
    out.Key("defaultValue");
    WriteGraphicParameterValue(out, p.defaultValue);
    if (!p.detail.empty()) out.Member("detail", zk::ToUtf8(p.detail));
    out.Member("group", zk::ToUtf8(p.group));
    out.Member("id", p.id);
    out.Member("keyframable", p.keyframable);
    out.Member("label", zk::ToUtf8(p.label));
    out.Member("maximum", p.maximum);
    out.Member("minimum", p.minimum);
    out.Member("type", ParameterTypeKey(p.type));
    out.EndObject();
  }
  out.EndArray();
  out.Member("presetId", d.presetId);
  out.Member("presetVersion", static_cast<int64_t>(d.presetVersion));
  out.BeginArray("sounds");
  for (const GraphicSoundCue& cue : d.sounds) {
    out.BeginObject();
    out.Member("eventTime", cue.eventTime);
    out.Member("gainDb", cue.gainDb);
    out.Member("id", cue.id);
    out.Member("name", zk::ToUtf8(cue.name));
    out.Member("parameterId", cue.parameterId);
    out.Member("soundId", cue.soundId);
    out.EndObject();
  }
  out.EndArray();
  out.Member("sourceHash", d.sourceHash);
  if (d.stageColor != zk::Color{1.0f, 1.0f, 1.0f, 1.0f}) {
    out.Key("stageColor");
    WriteColor(out, d.stageColor);
  }
  out.EndObject();
}

bool ReadGraphicDefinitionFields(const Json& value, GraphicDefinition* out, std::string* error) {
  if (out == nullptr || !value.IsObject()) return Fail(error, "Expected a Graphic definition object.");
  GraphicDefinition d;
  if (!ReadDocumentId(value["id"], "Graphic definition", &d.id, error)) return false;
  d.presetId = value["presetId"].AsString();
  const int64_t version = value["presetVersion"].AsInt(0);
  if (version < 0 || version > 4294967295) {
    return Fail(error, "A Graphic definition has a preset version outside the range a project can hold.");
  }
  d.presetVersion = static_cast<uint32_t>(version);
  d.sourceHash = value["sourceHash"].AsString();
  d.name = value["name"].AsWide();
  d.description = value["description"].AsWide();
  d.category = value["category"].AsWide();
  const int64_t width = value["canvasWidth"].AsInt(0);
  const int64_t height = value["canvasHeight"].AsInt(0);
  if (width < 1 || width > 16384 || height < 1 || height > 16384) {
    return Fail(error, "A Graphic definition has invalid canvas dimensions.");
  }
  d.canvasWidth = static_cast<int32_t>(width);
  d.canvasHeight = static_cast<int32_t>(height);
  if (value["fit"].IsString()) ReadGraphicFitMode(value["fit"].AsStringView(), &d.fit);
  if (value["fitAnchor"].IsString()) ReadGraphicFitAnchor(value["fitAnchor"].AsStringView(), &d.fitAnchor);
  d.defaultDuration = value["defaultDuration"].AsInt(0);
  d.introDuration = value["introDuration"].AsInt(0);
  d.outroDuration = value["outroDuration"].AsInt(0);
  if (!value["fonts"].IsArray() || !value["parameters"].IsArray() || !value["bindings"].IsArray() ||
      !value["nodes"].IsArray()) {
    return Fail(error, "A Graphic definition is missing a required collection.");
  }
  for (const Json& element : value["fonts"].AsArray()) {
    GraphicFontAsset font;
    if (!ReadFont(element, &font, error)) return false;
    d.fonts.push_back(std::move(font));
  }
  for (const Json& element : value["sounds"].AsArray()) {
    if (!element.IsObject()) return Fail(error, "A Graphic sound cue is invalid.");
    d.sounds.push_back({element["id"].AsString(), element["name"].AsWide(), element["soundId"].AsString(),
                        element["parameterId"].AsString(), element["eventTime"].AsInt(0),
                        element["gainDb"].AsDouble(0.0)});
  }
  for (const Json& element : value["parameters"].AsArray()) {
    GraphicParameterDefinition parameter;
    if (!ReadParameter(element, &parameter, error)) return false;
    d.parameters.push_back(std::move(parameter));
  }
  for (const Json& element : value["bindings"].AsArray()) {
    if (!element.IsObject()) return Fail(error, "A Graphic parameter binding is invalid.");
    d.bindings.push_back({element["parameterId"].AsString(), element["nodeId"].AsString(),
                          element["property"].AsString(), element["scale"].AsDouble(1.0),
                          element["offset"].AsDouble(0.0)});
  }
  d.nodes.reserve(value["nodes"].Size());
  for (const Json& element : value["nodes"].AsArray()) {
    GraphicNode node;
    if (!ReadGraphicNode(element, &node, error)) return false;
    d.nodes.push_back(std::move(node));
  }
  if (value.Has("frameRate") && !ReadRational(value["frameRate"], &d.frameRate, error)) return false;
  if (value.Has("frameQuantize")) {
    if (!value["frameQuantize"].IsBool()) return Fail(error, "A Graphic frame quantize flag is invalid.");
    d.frameQuantize = value["frameQuantize"].AsBool(false);
  }
  if (value.Has("stageColor") && !ReadColor(value["stageColor"], &d.stageColor, error)) return false;
  if (value.Has("labels")) {
    if (!value["labels"].IsArray()) return Fail(error, "Graphic labels must be an array.");
    for (const Json& element : value["labels"].AsArray()) {
      if (!element.IsObject() || !element["time"].IsNumber()) return Fail(error, "A Graphic label is invalid.");
      d.labels.push_back({element["name"].AsWide(), element["time"].AsInt(0)});
    }
  }
  if (value.Has("authoring") && !ReadGraphicAuthoring(value["authoring"], &d.authoring, error)) return false;
  if (!ValidateGraphicDefinition(d, error)) return false;
  *out = std::move(d);
  return true;
}

bool ReadGraphicDefinition(const Json& value, GraphicDefinition* out, Project& project, std::string* error) {
  GraphicDefinition definition;
  if (!ReadGraphicDefinitionFields(value, &definition, error)) return false;
  NoteDocumentId(project, definition.id);
  if (out) *out = std::move(definition);
  return true;
}

Json SerializeGraphicDefinition(const GraphicDefinition& definition) {
  std::string text;
  JsonStreamWriter out(&text);
  WriteGraphicDefinition(out, definition);
  Json value;
  Json::Parse(text, &value, nullptr);
  return value;
}

bool DeserializeGraphicDefinition(const Json& value, GraphicDefinition* out, std::string* error) {
  return ReadGraphicDefinitionFields(value, out, error);
}

}  // namespace mt::project
