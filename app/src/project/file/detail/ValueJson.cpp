// Document ids and the three value encodings every section uses: rationals, colours
// and animation curves.

#include <cmath>
#include <cstdlib>

#include "project/file/detail/SectionJson.h"

#include "project/effects/GradientJson.h"

namespace mt::project {
namespace {

bool AllFinite(std::initializer_list<double> values) {
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

uint64_t Gcd(uint64_t a, uint64_t b) {
  while (b != 0) {
    uint64_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// Magnitude of a signed value as unsigned, INT64_MIN included.
uint64_t Magnitude(int64_t v) {
  return v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

}  // namespace

bool ReadDocumentId(const Json& value, const char* label, uint64_t* out, std::string* error) {
  const std::string name = label ? label : "";
  if (value.AsInt(0) < 0) {
    Fail(error, "A " + name + " has a negative id, which is not an id.");
    return false;
  }
  const uint64_t id = value.AsUint(0);
  if (id > kMaxProjectId) {
    Fail(error, "A " + name + " has an id outside the range a project can hold.");
    return false;
  }
  if (out) *out = id;
  return true;
}

void NoteDocumentId(Project& project, uint64_t id) {
  const uint64_t capped = id > kMaxProjectId ? kMaxProjectId : id;
  if (capped <= project.IdCounter()) return;
  project.EnsureUnique();
  project.NoteId(capped);
}

void WriteRational(JsonStreamWriter& out, const zk::Rational& rational) {
  out.BeginObject();
  out.Member("den", rational.den);
  out.Member("num", rational.num);
  out.EndObject();
}

bool ReadRational(const Json& value, zk::Rational* out, std::string* error) {
  if (!value.IsObject()) {
    Fail(error, "Expected a rational object.");
    return false;
  }
  const int64_t num = value["num"].AsInt(0);
  const int64_t den = value["den"].AsInt(1);
  if (den == 0) {
    Fail(error, "A rational denominator is zero.");
    return false;
  }
  const uint64_t g = Gcd(Magnitude(num), Magnitude(den));
  // With g >= 1 the magnitudes divide exactly; the sign moves to the numerator. The
  // one value that cannot be negated (INT64_MIN with g == 1) is kept saturated.
  uint64_t numMag = Magnitude(num) / g;
  const uint64_t denMag = Magnitude(den) / g;
  const bool negative = (num < 0) != (den < 0) && num != 0;
  constexpr uint64_t kMaxMag = static_cast<uint64_t>(INT64_MAX);
  int64_t resultNum = 0;
  if (negative) {
    resultNum = numMag > kMaxMag ? INT64_MIN : -static_cast<int64_t>(numMag);
  } else {
    if (numMag > kMaxMag) numMag = kMaxMag;
    resultNum = static_cast<int64_t>(numMag);
  }
  const int64_t resultDen = denMag > kMaxMag ? INT64_MAX : static_cast<int64_t>(denMag);
  if (out) *out = zk::Rational{resultNum, resultDen};
  return true;
}

void WriteColor(JsonStreamWriter& out, const zk::Color& color) {
  out.BeginObject();
  out.Member("a", static_cast<double>(color.a));
  out.Member("b", static_cast<double>(color.b));
  out.Member("g", static_cast<double>(color.g));
  out.Member("r", static_cast<double>(color.r));
  out.EndObject();
}

bool ReadColor(const Json& value, zk::Color* out, std::string* error) {
  if (!value.IsObject()) {
    Fail(error, "Expected a color object.");
    return false;
  }
  double c[4] = {value["r"].AsDouble(0.0), value["g"].AsDouble(0.0), value["b"].AsDouble(0.0),
                 value["a"].AsDouble(1.0)};
  if (!AllFinite({c[0], c[1], c[2], c[3]})) {
    Fail(error, "A color contains a non-finite component.");
    return false;
  }
  for (double& v : c) v = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
  if (out) {
    *out = zk::Color{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                     static_cast<float>(c[3])};
  }
  return true;
}

void WriteCurve(JsonStreamWriter& out, const zk::Curve& curve) {
  out.BeginObject();
  out.Member("constant", curve.constant);
  out.BeginArray("keys");
  for (const zk::Keyframe& key : curve.keys) {
    const char* interpolation = "linear";
    if (key.interpolation == zk::Interpolation::Hold) interpolation = "hold";
    if (key.interpolation == zk::Interpolation::Bezier) interpolation = "bezier";
    out.BeginObject();
    out.Member("inHandleX", key.inHandleX);
    out.Member("inHandleY", key.inHandleY);
    out.Member("interpolation", interpolation);
    out.Member("outHandleX", key.outHandleX);
    out.Member("outHandleY", key.outHandleY);
    out.Member("time", key.time);
    out.Member("value", key.value);
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

bool ReadCurve(const Json& value, zk::Curve* out, std::string* error) {
  return CurveFromJson(value, out, error);
}

}  // namespace mt::project
