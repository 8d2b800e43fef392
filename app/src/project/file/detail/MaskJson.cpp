// The mask object of a clip's "masks" array, in its full form (the file, automation's
// mask operations) and its summary form (automation readback, without score images and
// tracked frames).

#include <cmath>
#include <limits>
#include <memory>

#include "framework/core/EnumKeys.h"
#include "framework/core/Unicode.h"
#include "project/MaskRules.h"
#include "project/file/MaskJson.h"
#include "project/file/detail/SectionJson.h"

namespace mt::project {
namespace {

constexpr size_t kMaxMaskOptionCurves = 5;
constexpr size_t kMaxContourOptionCurves = 2;
constexpr size_t kMaxMaskPoints = 4096;

constexpr zk::EnumKey<MaskShape> kShapeKeys[] = {{MaskShape::Rectangle, "rectangle"},
                                                 {MaskShape::Ellipse, "ellipse"},
                                                 {MaskShape::Path, "path"},
                                                 {MaskShape::Brush, "brush"},
                                                 {MaskShape::Object, "object"}};
constexpr zk::EnumKey<MaskCombine> kCombineKeys[] = {{MaskCombine::Add, "add"},
                                                     {MaskCombine::Subtract, "subtract"},
                                                     {MaskCombine::Intersect, "intersect"},
                                                     {MaskCombine::Replace, "replace"},
                                                     {MaskCombine::Exclude, "exclude"}};

// A value outside the table is written as the empty string, which the reader refuses.
const char* MaskShapeKey(MaskShape shape) {
  return zk::KeyOf(kShapeKeys, shape, "");
}

const char* MaskCombineKey(MaskCombine combine) {
  return zk::KeyOf(kCombineKeys, combine, "");
}

// The running totals of one mask read, checked as they grow so that a read stops at
// the first excess, before the excess is allocated.
struct MaskReadCounts {
  ReadBudget* budget = nullptr;  // the document's decoded-byte budget
  uint64_t keys = 0;
  size_t points = 0;
  size_t frames = 0;
  uint64_t frameScores = 0;
};

bool ReadBudgetedCurve(const Json& object, std::string_view key, zk::Curve* curve, MaskReadCounts& counts,
                       std::string* error) {
  if (!object.Has(key)) return true;
  const Json& value = object[key];
  counts.keys += value["keys"].IsArray() ? value["keys"].Size() : 0;
  if (counts.keys > kMaxMaskCurveKeys) return Fail(error, "A mask exceeds the 65536-key animation limit.");
  return ReadCurve(value, curve, error);
}

bool ReadOptionCurves(const Json& object, size_t limit, std::map<std::wstring, zk::Curve>* out, MaskReadCounts& counts,
                      std::string* error) {
  if (!object.Has("optionCurves")) return true;
  const Json& curves = object["optionCurves"];
  if (!curves.IsObject() || curves.Size() > limit) return Fail(error, "Invalid mask option curves.");
  for (const auto& [name, value] : curves.AsObject()) {
    zk::Curve curve;
    if (!ReadBudgetedCurve(curves, name, &curve, counts, error)) return false;
    (*out)[zk::ToWide(name)] = std::move(curve);
  }
  return true;
}

// A score image stored as packed text or as a plain array of `count` values 0..255.
// Both forms are charged to the document's budget before anything is allocated: the
// packed form is what a few bytes of run-length text can blow up.
enum class ScoreRead { Ok, Invalid, BadValue, OverBudget };

ScoreRead ReadScores(const Json& value, size_t count, std::vector<uint8_t>* out, ReadBudget* budget) {
  if (value.IsString()) {
    if (DecodeMaskScores(value.AsStringView(), count, *out, budget)) return ScoreRead::Ok;
    return budget != nullptr && budget->exceeded ? ScoreRead::OverBudget : ScoreRead::Invalid;
  }
  if (!value.IsArray()) return ScoreRead::Invalid;
  if (value.Size() != count) return ScoreRead::Invalid;
  if (budget != nullptr && !budget->Take(count)) return ScoreRead::OverBudget;
  std::vector<uint8_t> scores;
  scores.reserve(count);
  for (const Json& element : value.AsArray()) {
    const int64_t score = element.AsInt(-1);
    if (score < 0 || score > 255) return ScoreRead::BadValue;
    scores.push_back(static_cast<uint8_t>(score));
  }
  *out = std::move(scores);
  return ScoreRead::Ok;
}

bool ReadPoint(const Json& value, MaskPoint* out, MaskReadCounts& counts, std::string* error) {
  if (!value.IsObject()) return Fail(error, "The mask point id is invalid.");
  MaskPoint point;
  if (!ReadDocumentId(value["id"], "mask point", &point.id, error)) return false;
  if (point.id == 0) return Fail(error, "The mask point id is invalid.");
  if (!ReadBudgetedCurve(value, "x", &point.x, counts, error) ||
      !ReadBudgetedCurve(value, "y", &point.y, counts, error) ||
      !ReadBudgetedCurve(value, "inX", &point.inX, counts, error) ||
      !ReadBudgetedCurve(value, "inY", &point.inY, counts, error) ||
      !ReadBudgetedCurve(value, "outX", &point.outX, counts, error) ||
      !ReadBudgetedCurve(value, "outY", &point.outY, counts, error)) {
    return false;
  }
  *out = std::move(point);
  return true;
}

bool ReadTracking(const Json& value, MaskContour& contour, MaskReadCounts& counts, std::string* error) {
  if (!value.IsObject() || !value["frames"].IsArray()) return Fail(error, "Tracked mask data is invalid.");
  MaskTracking tracking;
  tracking.start = value["start"].AsInt(0);
  tracking.end = value["end"].AsInt(0);
  tracking.identityHigh = static_cast<uint64_t>(value["identityHigh"].AsInt(0));
  tracking.identityLow = static_cast<uint64_t>(value["identityLow"].AsInt(0));
  auto frames = std::make_shared<std::vector<MaskTrackFrame>>();
  for (const Json& element : value["frames"].AsArray()) {
    if (++counts.frames > kMaxMaskTrackFrames || !element.IsObject()) {
      return Fail(error, "Tracked masks exceed the sample limit.");
    }
    MaskTrackFrame frame;
    frame.time = element["time"].AsInt(0);
    frame.x = static_cast<float>(element["x"].AsDouble(0.0));
    frame.y = static_cast<float>(element["y"].AsDouble(0.0));
    frame.confidence = static_cast<float>(element["confidence"].AsDouble(0.0));
    const Json& scores = element["scores"];
    const bool emptyArray = scores.IsArray() && scores.Size() == 0;
    if (!scores.IsNull() && !emptyArray) {
      if (scores.IsArray() && scores.Size() != contour.scores.size()) {
        return Fail(error, "Tracked masks exceed the score budget.");
      }
      // The mask's own limit first, so a frame past it is refused before it is decoded.
      if (counts.frameScores + contour.scores.size() > kMaxMaskFrameScores) {
        return Fail(error, "Tracked masks exceed the score budget.");
      }
      switch (ReadScores(scores, contour.scores.size(), &frame.scores, counts.budget)) {
        case ScoreRead::Ok:
          break;
        case ScoreRead::OverBudget:
          return Fail(error, ReadBudget::Message());
        default:
          return Fail(error, "Tracked mask score is invalid.");
      }
    }
    counts.frameScores += frame.scores.size();
    if (counts.frameScores > kMaxMaskFrameScores) return Fail(error, "Tracked masks exceed the score budget.");
    frames->push_back(std::move(frame));
  }
  tracking.fingerprint = MaskTrackFingerprint(*frames);
  tracking.frames = std::shared_ptr<const std::vector<MaskTrackFrame>>(std::move(frames));
  contour.tracking = std::move(tracking);
  return true;
}

bool ReadContour(const Json& value, MaskContour* out, MaskReadCounts& counts, std::string* error) {
  // What an absent key keeps: the reader's own defaults, not the model's.
  MaskContour contour;
  contour.shape = MaskShape::Ellipse;
  contour.width.constant = 0.5;
  contour.height.constant = 0.5;
  contour.brushSize.constant = 24.0;
  if (!ReadOptionCurves(value, kMaxContourOptionCurves, &contour.optionCurves, counts, error)) return false;
  if (value.Has("scores")) {
    const int64_t width = value["scoreWidth"].AsInt(0);
    const int64_t height = value["scoreHeight"].AsInt(0);
    if (width < 1 || width > kMaxMaskScoreSide || height < 1 || height > kMaxMaskScoreSide) {
      return Fail(error, "The object mask score image is invalid.");
    }
    contour.scoreWidth = static_cast<int32_t>(width);
    contour.scoreHeight = static_cast<int32_t>(height);
    contour.model = value["model"].AsString();
    contour.analyzedSourceTime = value["analyzedSourceTime"].AsInt(0);
    switch (ReadScores(value["scores"], static_cast<size_t>(width * height), &contour.scores, counts.budget)) {
      case ScoreRead::Ok:
        break;
      case ScoreRead::BadValue:
        return Fail(error, "An object mask score is invalid.");
      case ScoreRead::OverBudget:
        return Fail(error, ReadBudget::Message());
      case ScoreRead::Invalid:
        return Fail(error, "The object mask score image is invalid.");
    }
  }
  if (!value.IsObject()) return Fail(error, "The mask contour id, shape, or combine mode is invalid.");
  if (!ReadDocumentId(value["id"], "mask contour", &contour.id, error)) return false;
  if (contour.id == 0 || !zk::FromKey(kShapeKeys, value["shape"].AsStringView(), &contour.shape) ||
      !zk::FromKey(kCombineKeys, value["combine"].IsString() ? value["combine"].AsStringView() : "add",
                   &contour.combine)) {
    return Fail(error, "The mask contour id, shape, or combine mode is invalid.");
  }
  contour.enabled = value["enabled"].AsBool(true);
  if (!ReadBudgetedCurve(value, "x", &contour.x, counts, error) ||
      !ReadBudgetedCurve(value, "y", &contour.y, counts, error) ||
      !ReadBudgetedCurve(value, "width", &contour.width, counts, error) ||
      !ReadBudgetedCurve(value, "height", &contour.height, counts, error) ||
      !ReadBudgetedCurve(value, "rotation", &contour.rotation, counts, error) ||
      !ReadBudgetedCurve(value, "brushSize", &contour.brushSize, counts, error) ||
      !ReadBudgetedCurve(value, "opacity", &contour.opacity, counts, error) ||
      !ReadBudgetedCurve(value, "blur", &contour.blur, counts, error)) {
    return false;
  }
  const Json& points = value["points"];
  if (!points.IsNull() && !points.IsArray()) return Fail(error, "Mask points must be an array.");
  counts.points += points.Size();
  if (counts.points > kMaxMaskPoints) return Fail(error, "A mask exceeds the 4096-point limit.");
  contour.points.reserve(points.Size());
  for (const Json& element : points.AsArray()) {
    MaskPoint point;
    if (!ReadPoint(element, &point, counts, error)) return false;
    contour.points.push_back(std::move(point));
  }
  contour.analyzedSourceTime = value["analyzedSourceTime"].AsInt(0);
  if (const Json& tracking = value["tracking"]; !tracking.IsNull()) {
    if (!ReadTracking(tracking, contour, counts, error)) return false;
  }
  *out = std::move(contour);
  return true;
}

void WriteOptionCurves(JsonStreamWriter& out, const std::map<std::wstring, zk::Curve>& curves) {
  // Keys in the byte order of their UTF-8 form, which the wide order need not be.
  std::map<std::string, const zk::Curve*> ordered;
  for (const auto& [name, curve] : curves) ordered[zk::ToUtf8(name)] = &curve;
  out.BeginObject("optionCurves");
  for (const auto& [name, curve] : ordered) {
    out.Key(name);
    WriteCurve(out, *curve);
  }
  out.EndObject();
}

void WriteContour(JsonStreamWriter& out, const MaskContour& contour, bool full) {
  const bool object = contour.shape == MaskShape::Object;
  out.BeginObject();
  out.Member("analyzedSourceTime", contour.analyzedSourceTime);
  out.Key("blur");
  WriteCurve(out, contour.blur);
  out.Key("brushSize");
  WriteCurve(out, contour.brushSize);
  out.Member("combine", MaskCombineKey(contour.combine));
  out.Member("enabled", contour.enabled);
  out.Key("height");
  WriteCurve(out, contour.height);
  out.Member("id", contour.id);
  if (object) out.Member("model", contour.model);
  out.Key("opacity");
  WriteCurve(out, contour.opacity);
  WriteOptionCurves(out, contour.optionCurves);
  out.BeginArray("points");
  for (const MaskPoint& point : contour.points) {
    out.BeginObject();
    out.Member("id", point.id);
    out.Key("inX");
    WriteCurve(out, point.inX);
    out.Key("inY");
    WriteCurve(out, point.inY);
    out.Key("outX");
    WriteCurve(out, point.outX);
    out.Key("outY");
    WriteCurve(out, point.outY);
    out.Key("x");
    WriteCurve(out, point.x);
    out.Key("y");
    WriteCurve(out, point.y);
    out.EndObject();
  }
  out.EndArray();
  out.Key("rotation");
  WriteCurve(out, contour.rotation);
  if (object) {
    out.Member("scoreHeight", static_cast<int64_t>(contour.scoreHeight));
    out.Member("scoreWidth", static_cast<int64_t>(contour.scoreWidth));
    out.Member("scores", full ? EncodeMaskScores(contour.scores) : std::string());
  }
  out.Member("shape", MaskShapeKey(contour.shape));
  if (const std::vector<MaskTrackFrame>* frames = contour.tracking.frames.get()) {
    uint64_t review = 0;
    for (const MaskTrackFrame& frame : *frames) review += frame.confidence <= 0.0f ? 1 : 0;
    out.BeginObject("tracking");
    out.Member("end", contour.tracking.end);
    out.Member("frameCount", static_cast<uint64_t>(frames->size()));
    out.BeginArray("frames");
    for (size_t i = 0; full && i < frames->size(); ++i) {
      const MaskTrackFrame& frame = (*frames)[i];
      out.BeginObject();
      out.Member("confidence", static_cast<double>(frame.confidence));
      if (!frame.scores.empty()) out.Member("scores", EncodeMaskScores(frame.scores));
      out.Member("time", frame.time);
      out.Member("x", static_cast<double>(frame.x));
      out.Member("y", static_cast<double>(frame.y));
      out.EndObject();
    }
    out.EndArray();
    out.Member("identityHigh", static_cast<int64_t>(contour.tracking.identityHigh));
    out.Member("identityLow", static_cast<int64_t>(contour.tracking.identityLow));
    out.Member("reviewFrames", review);
    out.Member("start", contour.tracking.start);
    out.EndObject();
  }
  out.Key("width");
  WriteCurve(out, contour.width);
  out.Key("x");
  WriteCurve(out, contour.x);
  out.Key("y");
  WriteCurve(out, contour.y);
  out.EndObject();
}

}  // namespace

void WriteMask(JsonStreamWriter& out, const Mask& mask, bool full) {
  out.BeginObject();
  out.Member("antialias", mask.antialias);
  out.BeginArray("contours");
  for (const MaskContour& contour : mask.contours) WriteContour(out, contour, full);
  out.EndArray();
  out.Member("direction", static_cast<int64_t>(mask.direction));
  out.Member("enabled", mask.enabled);
  out.Key("expand");
  WriteCurve(out, mask.expand);
  out.Member("falloff", static_cast<int64_t>(mask.falloff));
  out.Key("feather");
  WriteCurve(out, mask.feather);
  out.Member("id", mask.id);
  out.Member("invert", mask.invert);
  out.Member("name", zk::ToUtf8(mask.name));
  out.Key("opacity");
  WriteCurve(out, mask.opacity);
  WriteOptionCurves(out, mask.optionCurves);
  out.Key("threshold");
  WriteCurve(out, mask.threshold);
  out.Member("version", int64_t{1});
  out.EndObject();
}

bool ReadMask(const Json& value, Mask* out, ReadBudget* budget, std::string* error) {
  const Json& contours = value["contours"];
  if (out == nullptr || !value.IsObject() || value["version"].AsInt(0) != 1 || !contours.IsArray() ||
      contours.Size() > kMaxMaskContours) {
    return Fail(error, "The mask version or contour list is invalid.");
  }
  Mask mask;
  MaskReadCounts counts;
  counts.budget = budget;
  if (!ReadDocumentId(value["id"], "mask", &mask.id, error)) return false;
  if (mask.id == 0) return Fail(error, "A mask id must be positive.");
  mask.name = value["name"].AsWide();
  mask.enabled = value["enabled"].AsBool(true);
  mask.antialias = value["antialias"].AsBool(true);
  mask.invert = value["invert"].AsBool(false);
  const int64_t falloff = value["falloff"].AsInt(0);
  const int64_t direction = value["direction"].AsInt(0);
  if (falloff < 0 || falloff > 3 || direction < 0 || direction > 2) {
    return Fail(error, "The mask falloff or feather direction is invalid.");
  }
  mask.falloff = static_cast<MaskFalloff>(falloff);
  mask.direction = static_cast<MaskFeatherDirection>(direction);
  if (!ReadOptionCurves(value, kMaxMaskOptionCurves, &mask.optionCurves, counts, error) ||
      !ReadBudgetedCurve(value, "threshold", &mask.threshold, counts, error) ||
      !ReadBudgetedCurve(value, "feather", &mask.feather, counts, error) ||
      !ReadBudgetedCurve(value, "expand", &mask.expand, counts, error) ||
      !ReadBudgetedCurve(value, "opacity", &mask.opacity, counts, error)) {
    return false;
  }
  mask.contours.reserve(contours.Size());
  for (const Json& element : contours.AsArray()) {
    MaskContour contour;
    if (!ReadContour(element, &contour, counts, error)) return false;
    mask.contours.push_back(std::move(contour));
  }
  std::wstring message;
  if (!ValidateMask(mask, &message)) return Fail(error, zk::ToUtf8(message));
  *out = std::move(mask);
  return true;
}

Json SerializeMask(const Mask& mask) {
  std::string text;
  JsonStreamWriter out(&text);
  WriteMask(out, mask, true);
  Json value;
  Json::Parse(text, &value, nullptr);
  return value;
}

Json SerializeMaskSummary(const Mask& mask) {
  std::string text;
  JsonStreamWriter out(&text);
  WriteMask(out, mask, false);
  Json value;
  Json::Parse(text, &value, nullptr);
  return value;
}

bool DeserializeMask(const Json& value, Mask* out, std::string* error) {
  // Outside a document the mask's own limits bound what it may unpack.
  return ReadMask(value, out, nullptr, error);
}

}  // namespace mt::project
