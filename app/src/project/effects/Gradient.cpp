#include "project/effects/Gradient.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "framework/core/Curve.h"

namespace mt::project {
namespace {

using zk::look::GradientRepeat;
using zk::look::GradientShape;
using zk::look::GradientSpace;
using zk::look::GradientStopInterpolation;

constexpr std::wstring_view kColorStopPrefix = L"Color Stop ";
constexpr std::wstring_view kOpacityStopPrefix = L"Opacity Stop ";

// Reads "<digits>/<field>" after a stop prefix. False for no digits, a
// non-digit before the "/", a value of 0 or one that does not fit in 64 bits.
bool ParseStopPath(std::wstring_view rest, std::uint64_t& id, std::wstring_view& field) {
  const std::size_t slash = rest.find(L'/');
  if (slash == 0 || slash == rest.npos) return false;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < slash; ++i) {
    const wchar_t c = rest[i];
    if (c < L'0' || c > L'9') return false;
    const auto digit = static_cast<std::uint64_t>(c - L'0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
    value = value * 10 + digit;
  }
  if (value == 0) return false;
  id = value;
  field = rest.substr(slash + 1);
  return true;
}

template <class Stops>
std::vector<std::size_t> OrderByOffset(const Stops& stops, std::int64_t time) {
  std::vector<double> offsets;
  offsets.reserve(stops.size());
  for (const auto& stop : stops) offsets.push_back(stop.offset.Evaluate(time));
  std::vector<std::size_t> order(stops.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return offsets[a] < offsets[b]; });
  return order;
}

struct GeometryCurve {
  std::wstring_view path;
  zk::Curve Gradient::*member;
};
constexpr GeometryCurve kGeometry[] = {
    {L"Angle", &Gradient::angle}, {L"Center X", &Gradient::centerX}, {L"Center Y", &Gradient::centerY},
    {L"Scale", &Gradient::scale}, {L"Aspect", &Gradient::aspect},
};

}  // namespace

Gradient::Gradient()
    : angle(zk::ConstantCurve(0.0)),
      centerX(zk::ConstantCurve(50.0)),
      centerY(zk::ConstantCurve(50.0)),
      scale(zk::ConstantCurve(100.0)),
      aspect(zk::ConstantCurve(100.0)) {}

GradientColorStop* Gradient::FindColorStop(std::uint64_t id) {
  return const_cast<GradientColorStop*>(static_cast<const Gradient&>(*this).FindColorStop(id));
}
const GradientColorStop* Gradient::FindColorStop(std::uint64_t id) const {
  if (id == 0) return nullptr;
  for (const GradientColorStop& stop : colorStops) {
    if (stop.id == id) return &stop;
  }
  return nullptr;
}
GradientOpacityStop* Gradient::FindOpacityStop(std::uint64_t id) {
  return const_cast<GradientOpacityStop*>(static_cast<const Gradient&>(*this).FindOpacityStop(id));
}
const GradientOpacityStop* Gradient::FindOpacityStop(std::uint64_t id) const {
  if (id == 0) return nullptr;
  for (const GradientOpacityStop& stop : opacityStops) {
    if (stop.id == id) return &stop;
  }
  return nullptr;
}

std::vector<std::size_t> Gradient::ColorOrder(std::int64_t time) const {
  return OrderByOffset(colorStops, time);
}
std::vector<std::size_t> Gradient::OpacityOrder(std::int64_t time) const {
  return OrderByOffset(opacityStops, time);
}

bool operator==(const GradientColorStop& a, const GradientColorStop& b) {
  return a.id == b.id && a.offset == b.offset && a.red == b.red && a.green == b.green && a.blue == b.blue &&
         a.midpoint == b.midpoint && a.interpolation == b.interpolation;
}
bool operator==(const GradientOpacityStop& a, const GradientOpacityStop& b) {
  return a.id == b.id && a.offset == b.offset && a.alpha == b.alpha && a.midpoint == b.midpoint &&
         a.interpolation == b.interpolation;
}
bool operator==(const Gradient& a, const Gradient& b) {
  return a.shape == b.shape && a.repeat == b.repeat && a.space == b.space && a.reverse == b.reverse &&
         a.dither == b.dither && a.angle == b.angle && a.centerX == b.centerX && a.centerY == b.centerY &&
         a.scale == b.scale && a.aspect == b.aspect && a.colorStops == b.colorStops && a.opacityStops == b.opacityStops;
}

zk::look::GradientRamp EvaluateGradient(const Gradient& g, std::int64_t t) {
  zk::look::GradientRamp ramp;
  ramp.shape = g.shape;
  ramp.repeat = g.repeat;
  ramp.space = g.space;
  ramp.reverse = g.reverse;
  ramp.dither = g.dither;
  ramp.angle = g.angle.Evaluate(t);
  ramp.centerX = g.centerX.Evaluate(t);
  ramp.centerY = g.centerY.Evaluate(t);
  ramp.scale = g.scale.Evaluate(t);
  ramp.aspect = g.aspect.Evaluate(t);
  ramp.colorStops.reserve(g.colorStops.size());
  for (const GradientColorStop& s : g.colorStops) {
    ramp.colorStops.push_back({s.offset.Evaluate(t), s.red.Evaluate(t), s.green.Evaluate(t), s.blue.Evaluate(t),
                               s.midpoint.Evaluate(t), s.interpolation});
  }
  ramp.opacityStops.reserve(g.opacityStops.size());
  for (const GradientOpacityStop& s : g.opacityStops) {
    ramp.opacityStops.push_back({s.offset.Evaluate(t), s.alpha.Evaluate(t), s.midpoint.Evaluate(t), s.interpolation});
  }
  return ramp;
}

double GradientPositionCoordinate(const Gradient& gradient, std::int64_t time, double x, double y, double frameAspect) {
  return zk::look::GradientPositionCoordinate(EvaluateGradient(gradient, time), x, y, frameAspect);
}

zk::look::GradientSample SampleGradient(const Gradient& gradient, std::int64_t time, double position) {
  return zk::look::SampleGradientRamp(EvaluateGradient(gradient, time), position);
}

zk::look::GradientSample SampleGradientAt(const Gradient& gradient, std::int64_t time, double x, double y,
                                          double frameAspect) {
  return zk::look::SampleGradientRampAt(EvaluateGradient(gradient, time), x, y, frameAspect);
}

zk::Color GradientColorAt(const Gradient& gradient, std::int64_t time, double position) {
  return zk::look::GradientRampColorAt(EvaluateGradient(gradient, time), position);
}

double NormalizeGradientCoordinate(const Gradient& gradient, double position) {
  zk::look::GradientRamp folding;
  folding.repeat = gradient.repeat;
  folding.reverse = gradient.reverse;
  return zk::look::NormalizeGradientCoordinate(folding, position);
}

std::uint64_t NextGradientStopId(const Gradient& gradient) {
  std::uint64_t largest = 0;
  for (const auto& stop : gradient.colorStops) largest = std::max(largest, stop.id);
  for (const auto& stop : gradient.opacityStops) largest = std::max(largest, stop.id);
  return largest + 1;
}

std::vector<std::uint64_t> GradientStopIds(const Gradient& gradient) {
  std::vector<std::uint64_t> ids;
  ids.reserve(gradient.colorStops.size() + gradient.opacityStops.size());
  for (const auto& stop : gradient.colorStops) ids.push_back(stop.id);
  for (const auto& stop : gradient.opacityStops) ids.push_back(stop.id);
  return ids;
}

GradientColorStop MakeGradientColorStop(std::uint64_t id, double offset, double red, double green, double blue) {
  GradientColorStop stop;
  stop.id = id;
  stop.offset = zk::ConstantCurve(offset);
  stop.red = zk::ConstantCurve(red);
  stop.green = zk::ConstantCurve(green);
  stop.blue = zk::ConstantCurve(blue);
  stop.midpoint = zk::ConstantCurve(50.0);
  return stop;
}

GradientOpacityStop MakeGradientOpacityStop(std::uint64_t id, double offset, double alpha) {
  GradientOpacityStop stop;
  stop.id = id;
  stop.offset = zk::ConstantCurve(offset);
  stop.alpha = zk::ConstantCurve(alpha);
  stop.midpoint = zk::ConstantCurve(50.0);
  return stop;
}

Gradient MakeFlatGradient(double red, double green, double blue) {
  Gradient g;
  g.colorStops = {MakeGradientColorStop(1, 0.0, red, green, blue), MakeGradientColorStop(2, 100.0, red, green, blue)};
  g.opacityStops = {MakeGradientOpacityStop(3, 0.0, 100.0), MakeGradientOpacityStop(4, 100.0, 100.0)};
  return g;
}

Gradient MakeValueGradient() {
  Gradient g;
  g.space = GradientSpace::SRgb;
  g.colorStops = {MakeGradientColorStop(1, 0.0, 0.0, 0.0, 0.0), MakeGradientColorStop(2, 100.0, 1.0, 1.0, 1.0)};
  g.opacityStops = {MakeGradientOpacityStop(3, 0.0, 100.0), MakeGradientOpacityStop(4, 100.0, 100.0)};
  return g;
}

Gradient MakeFadeGradient(double red, double green, double blue) {
  Gradient g = MakeFlatGradient(red, green, blue);
  g.opacityStops[1].alpha = zk::ConstantCurve(0.0);
  return g;
}

Gradient MakeDefaultGradient() {
  return MakeFadeGradient(0.0, 0.0, 0.0);
}

namespace {
constexpr std::wstring_view kShapeNames[] = {L"Linear", L"Radial", L"Angular", L"Reflected", L"Diamond"};
constexpr std::wstring_view kRepeatNames[] = {L"Clamp", L"Repeat", L"Mirror"};
constexpr std::wstring_view kSpaceNames[] = {L"sRGB", L"Linear", L"Oklab"};
constexpr std::wstring_view kInterpolationNames[] = {L"Linear", L"Smooth", L"Hold"};

template <class Enum, std::size_t N>
std::wstring_view NameOf(const std::wstring_view (&names)[N], Enum value, Enum fallback) {
  const auto index = static_cast<std::int32_t>(value);
  if (index < 0 || static_cast<std::size_t>(index) >= N) return names[static_cast<std::size_t>(fallback)];
  return names[static_cast<std::size_t>(index)];
}

template <class Enum, std::size_t N>
bool FromName(const std::wstring_view (&names)[N], std::wstring_view name, Enum& out) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) {
      out = static_cast<Enum>(i);
      return true;
    }
  }
  return false;
}
}  // namespace

std::wstring_view GradientShapeName(GradientShape shape) {
  return NameOf(kShapeNames, shape, GradientShape::Linear);
}
std::wstring_view GradientRepeatName(GradientRepeat repeat) {
  return NameOf(kRepeatNames, repeat, GradientRepeat::Clamp);
}
std::wstring_view GradientSpaceName(GradientSpace space) {
  return NameOf(kSpaceNames, space, GradientSpace::Oklab);
}
std::wstring_view StopInterpolationName(GradientStopInterpolation interpolation) {
  return NameOf(kInterpolationNames, interpolation, GradientStopInterpolation::Linear);
}

bool GradientShapeFromName(std::wstring_view name, GradientShape& out) {
  return FromName(kShapeNames, name, out);
}
bool GradientRepeatFromName(std::wstring_view name, GradientRepeat& out) {
  return FromName(kRepeatNames, name, out);
}
bool GradientSpaceFromName(std::wstring_view name, GradientSpace& out) {
  return FromName(kSpaceNames, name, out);
}
bool StopInterpolationFromName(std::wstring_view name, GradientStopInterpolation& out) {
  return FromName(kInterpolationNames, name, out);
}

const zk::Curve* ResolveGradientCurve(const Gradient& g, std::wstring_view path) {
  const std::size_t slash = path.find(L'/');
  if (slash != path.npos && slash + 1 < path.size()) {
    std::uint64_t id = 0;
    std::wstring_view field;
    if (path.starts_with(kColorStopPrefix)) {
      if (!ParseStopPath(path.substr(kColorStopPrefix.size()), id, field)) return nullptr;
      const GradientColorStop* stop = g.FindColorStop(id);
      if (stop == nullptr) return nullptr;
      if (field == L"Offset") return &stop->offset;
      if (field == L"Red") return &stop->red;
      if (field == L"Green") return &stop->green;
      if (field == L"Blue") return &stop->blue;
      if (field == L"Midpoint") return &stop->midpoint;
      return nullptr;
    }
    if (path.starts_with(kOpacityStopPrefix)) {
      if (!ParseStopPath(path.substr(kOpacityStopPrefix.size()), id, field)) return nullptr;
      const GradientOpacityStop* stop = g.FindOpacityStop(id);
      if (stop == nullptr) return nullptr;
      if (field == L"Offset") return &stop->offset;
      if (field == L"Opacity") return &stop->alpha;
      if (field == L"Midpoint") return &stop->midpoint;
      return nullptr;
    }
    return nullptr;
  }
  if (slash != path.npos) path = path.substr(0, slash);  // a single trailing "/"
  for (const GeometryCurve& geometry : kGeometry) {
    if (geometry.path == path) return &(g.*geometry.member);
  }
  return nullptr;
}

zk::Curve* ResolveGradientCurve(Gradient& gradient, std::wstring_view path) {
  return const_cast<zk::Curve*>(ResolveGradientCurve(static_cast<const Gradient&>(gradient), path));
}

std::vector<GradientCurveEntry> GradientCurvePaths(const Gradient& g, std::int64_t time) {
  std::vector<GradientCurveEntry> entries = {
      {L"Angle", L"Angle", 0, 360, 0, 0.5, false, true},
      {L"Center X", L"Center X", -200, 300, 50, 0.3, true, false},
      {L"Center Y", L"Center Y", -200, 300, 50, 0.3, true, false},
      {L"Scale", L"Scale", 1, 400, 100, 0.4, true, false},
      {L"Aspect", L"Aspect", 10, 400, 100, 0.4, true, false},
  };
  struct Field {
    const wchar_t* name;
    double minimum, maximum, defaultValue, step;
    bool percent;
  };
  constexpr Field kColorFields[] = {
      {L"Offset", 0, 100, 0, 0.3, true}, {L"Red", 0, 1, 1, 0.005, false},     {L"Green", 0, 1, 1, 0.005, false},
      {L"Blue", 0, 1, 1, 0.005, false},  {L"Midpoint", 1, 99, 50, 0.3, true},
  };
  constexpr Field kOpacityFields[] = {
      {L"Offset", 0, 100, 0, 0.3, true},
      {L"Opacity", 0, 100, 100, 0.4, true},
      {L"Midpoint", 1, 99, 50, 0.3, true},
  };
  std::size_t k = 0;
  for (std::size_t index : g.ColorOrder(time)) {
    ++k;
    const std::wstring stopPath = std::wstring(kColorStopPrefix) + std::to_wstring(g.colorStops[index].id) + L"/";
    for (const Field& f : kColorFields) {
      entries.push_back({stopPath + f.name, L"Color " + std::to_wstring(k) + L" " + f.name, f.minimum, f.maximum,
                         f.defaultValue, f.step, f.percent, false});
    }
  }
  k = 0;
  for (std::size_t index : g.OpacityOrder(time)) {
    ++k;
    const std::wstring stopPath = std::wstring(kOpacityStopPrefix) + std::to_wstring(g.opacityStops[index].id) + L"/";
    for (const Field& f : kOpacityFields) {
      entries.push_back({stopPath + f.name, L"Opacity " + std::to_wstring(k) + L" " + f.name, f.minimum, f.maximum,
                         f.defaultValue, f.step, f.percent, false});
    }
  }
  return entries;
}

}  // namespace mt::project
