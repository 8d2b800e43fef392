#include "project/effects/GradientJson.h"

#include <cmath>
#include <initializer_list>
#include <set>
#include <string_view>
#include <utility>

namespace mt::project {
namespace {

using zk::look::GradientRepeat;
using zk::look::GradientShape;
using zk::look::GradientSpace;
using zk::look::GradientStopInterpolation;
using zk::platform::Json;

bool Fail(std::string* error, const char* message) {
  if (error != nullptr) *error = message;
  return false;
}

bool AllFinite(std::initializer_list<double> values) {
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

constexpr std::string_view kShapeWords[] = {"linear", "radial", "angular", "reflected", "diamond"};
constexpr std::string_view kRepeatWords[] = {"clamp", "repeat", "mirror"};
constexpr std::string_view kSpaceWords[] = {"srgb", "linear", "oklab"};
constexpr std::string_view kStopInterpolationWords[] = {"linear", "smooth", "hold"};

template <class Enum, std::size_t N>
std::string_view WordOf(const std::string_view (&words)[N], Enum value) {
  const auto index = static_cast<std::int64_t>(value);
  return index >= 0 && static_cast<std::size_t>(index) < N ? words[index] : words[0];
}

// A missing member keeps `*out`; an unknown word fails.
template <class Enum, std::size_t N>
bool ReadWord(const Json& value, const std::string_view (&words)[N], Enum* out) {
  if (value.IsNull()) return true;
  if (!value.IsString()) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (words[i] == value.AsStringView()) {
      *out = static_cast<Enum>(i);
      return true;
    }
  }
  return false;
}

// A missing member keeps `*out`.
bool ReadOptionalCurve(const Json& value, zk::Curve* out) {
  return value.IsNull() || CurveFromJson(value, out, nullptr);
}

bool ReadStopCommon(const Json& value, std::uint64_t* id, GradientStopInterpolation* interpolation) {
  if (!value.IsObject()) return false;
  const Json& idValue = value["id"];
  if (!idValue.IsInteger()) return false;
  *id = idValue.AsUint(0);
  if (*id == 0) return false;
  return ReadWord(value["interpolation"], kStopInterpolationWords, interpolation);
}

bool ReadColorStop(const Json& value, GradientColorStop* out) {
  GradientColorStop stop = MakeGradientColorStop(0, 0, 1, 1, 1);
  if (!ReadStopCommon(value, &stop.id, &stop.interpolation)) return false;
  if (!CurveFromJson(value["offset"], &stop.offset, nullptr) || !CurveFromJson(value["red"], &stop.red, nullptr) ||
      !CurveFromJson(value["green"], &stop.green, nullptr) || !CurveFromJson(value["blue"], &stop.blue, nullptr) ||
      !ReadOptionalCurve(value["midpoint"], &stop.midpoint)) {
    return false;
  }
  *out = std::move(stop);
  return true;
}

bool ReadOpacityStop(const Json& value, GradientOpacityStop* out) {
  GradientOpacityStop stop = MakeGradientOpacityStop(0, 0, 100);
  if (!ReadStopCommon(value, &stop.id, &stop.interpolation)) return false;
  if (!CurveFromJson(value["offset"], &stop.offset, nullptr) || !CurveFromJson(value["alpha"], &stop.alpha, nullptr) ||
      !ReadOptionalCurve(value["midpoint"], &stop.midpoint)) {
    return false;
  }
  *out = std::move(stop);
  return true;
}

}  // namespace

Json CurveToJson(const zk::Curve& curve) {
  Json keys = Json::MakeArray();
  for (const zk::Keyframe& key : curve.keys) {
    const char* interpolation = "linear";
    if (key.interpolation == zk::Interpolation::Hold) interpolation = "hold";
    if (key.interpolation == zk::Interpolation::Bezier) interpolation = "bezier";
    Json k = Json::MakeObject();
    k.Set("inHandleX", key.inHandleX)
        .Set("inHandleY", key.inHandleY)
        .Set("interpolation", interpolation)
        .Set("outHandleX", key.outHandleX)
        .Set("outHandleY", key.outHandleY)
        .Set("time", key.time)
        .Set("value", key.value);
    keys.Push(std::move(k));
  }
  Json out = Json::MakeObject();
  out.Set("constant", curve.constant).Set("keys", std::move(keys));
  return out;
}

bool CurveFromJson(const Json& value, zk::Curve* out, std::string* error) {
  if (out == nullptr || !value.IsObject()) return Fail(error, "Expected a curve object.");
  zk::Curve curve;
  curve.constant = value["constant"].AsDouble(0.0);
  if (!std::isfinite(curve.constant)) return Fail(error, "A curve constant is not finite.");
  const Json& keys = value["keys"];
  if (!keys.IsNull() && !keys.IsArray()) return Fail(error, "Curve keys must be an array.");
  for (const Json& element : keys.AsArray()) {
    if (!element.IsObject()) return Fail(error, "A curve key is not an object.");
    zk::Keyframe key;
    key.time = element["time"].AsInt(0);
    key.value = element["value"].AsDouble(0.0);
    const Json& interpolationValue = element["interpolation"];
    const std::string_view interpolation =
        interpolationValue.IsString() ? interpolationValue.AsStringView() : std::string_view("linear");
    if (interpolation == "linear") {
      key.interpolation = zk::Interpolation::Linear;
    } else if (interpolation == "bezier") {
      key.interpolation = zk::Interpolation::Bezier;
    } else if (interpolation == "hold") {
      key.interpolation = zk::Interpolation::Hold;
    } else {
      return Fail(error, "A curve key has an unknown interpolation.");
    }
    key.outHandleX = element["outHandleX"].AsDouble(zk::kDefaultHandleX);
    key.outHandleY = element["outHandleY"].AsDouble(zk::kDefaultHandleY);
    key.inHandleX = element["inHandleX"].AsDouble(zk::kDefaultHandleX);
    key.inHandleY = element["inHandleY"].AsDouble(zk::kDefaultHandleY);
    if (!AllFinite({key.value, key.outHandleX, key.outHandleY, key.inHandleX, key.inHandleY})) {
      return Fail(error, "A curve key contains a non-finite value.");
    }
    curve.SetKey(key);
  }
  *out = std::move(curve);
  return true;
}

Json GradientToJson(const Gradient& g) {
  Json colorStops = Json::MakeArray();
  for (const GradientColorStop& s : g.colorStops) {
    Json stop = Json::MakeObject();
    stop.Set("id", s.id)
        .Set("offset", CurveToJson(s.offset))
        .Set("red", CurveToJson(s.red))
        .Set("green", CurveToJson(s.green))
        .Set("blue", CurveToJson(s.blue))
        .Set("midpoint", CurveToJson(s.midpoint))
        .Set("interpolation", WordOf(kStopInterpolationWords, s.interpolation));
    colorStops.Push(std::move(stop));
  }
  Json opacityStops = Json::MakeArray();
  for (const GradientOpacityStop& s : g.opacityStops) {
    Json stop = Json::MakeObject();
    stop.Set("id", s.id)
        .Set("offset", CurveToJson(s.offset))
        .Set("alpha", CurveToJson(s.alpha))
        .Set("midpoint", CurveToJson(s.midpoint))
        .Set("interpolation", WordOf(kStopInterpolationWords, s.interpolation));
    opacityStops.Push(std::move(stop));
  }
  Json out = Json::MakeObject();
  out.Set("shape", WordOf(kShapeWords, g.shape))
      .Set("repeat", WordOf(kRepeatWords, g.repeat))
      .Set("space", WordOf(kSpaceWords, g.space))
      .Set("reverse", g.reverse)
      .Set("dither", g.dither)
      .Set("angle", CurveToJson(g.angle))
      .Set("centerX", CurveToJson(g.centerX))
      .Set("centerY", CurveToJson(g.centerY))
      .Set("scale", CurveToJson(g.scale))
      .Set("aspect", CurveToJson(g.aspect))
      .Set("colorStops", std::move(colorStops))
      .Set("opacityStops", std::move(opacityStops));
  return out;
}

bool GradientFromJson(const Json& value, Gradient* out, std::string* error) {
  if (out == nullptr || !value.IsObject()) return Fail(error, "Expected a gradient object.");
  Gradient g;
  if (!ReadWord(value["shape"], kShapeWords, &g.shape) || !ReadWord(value["repeat"], kRepeatWords, &g.repeat) ||
      !ReadWord(value["space"], kSpaceWords, &g.space)) {
    return Fail(error, "Expected a gradient object.");
  }
  g.reverse = value["reverse"].AsBool(false);
  g.dither = value["dither"].AsBool(true);
  if (!ReadOptionalCurve(value["angle"], &g.angle) || !ReadOptionalCurve(value["centerX"], &g.centerX) ||
      !ReadOptionalCurve(value["centerY"], &g.centerY) || !ReadOptionalCurve(value["scale"], &g.scale) ||
      !ReadOptionalCurve(value["aspect"], &g.aspect)) {
    return Fail(error, "A gradient has an invalid geometry curve.");
  }
  const Json& colors = value["colorStops"];
  const Json& opacities = value["opacityStops"];
  if ((!colors.IsNull() && !colors.IsArray()) || (!opacities.IsNull() && !opacities.IsArray())) {
    return Fail(error, "Gradient stops must be arrays.");
  }
  if (colors.Size() > kMaxStoredGradientStops || opacities.Size() > kMaxStoredGradientStops) {
    return Fail(error, "A gradient carries too many stops.");
  }
  std::set<std::uint64_t> ids;
  for (const Json& element : colors.AsArray()) {
    GradientColorStop stop;
    if (!ReadColorStop(element, &stop)) return Fail(error, "A gradient color stop is invalid.");
    if (!ids.insert(stop.id).second) return Fail(error, "A gradient repeats a stop id.");
    g.colorStops.push_back(std::move(stop));
  }
  for (const Json& element : opacities.AsArray()) {
    GradientOpacityStop stop;
    if (!ReadOpacityStop(element, &stop)) return Fail(error, "A gradient opacity stop is invalid.");
    if (!ids.insert(stop.id).second) return Fail(error, "A gradient repeats a stop id.");
    g.opacityStops.push_back(std::move(stop));
  }
  *out = std::move(g);
  return true;
}

}  // namespace mt::project
