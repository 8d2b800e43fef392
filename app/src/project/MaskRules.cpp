#include "project/MaskRules.h"

#include <cmath>
#include <cwctype>
#include <set>
#include <string_view>

#include "framework/core/Hash.h"

namespace mt::project {

namespace {

bool CurveValid(const zk::Curve& curve) {
  if (!std::isfinite(curve.constant) || curve.keys.size() > kMaxMaskCurveKeys) return false;
  for (const zk::Keyframe& key : curve.keys) {
    if (!std::isfinite(key.value) || !std::isfinite(key.inHandleX) || !std::isfinite(key.inHandleY) ||
        !std::isfinite(key.outHandleX) || !std::isfinite(key.outHandleY)) {
      return false;
    }
  }
  return true;
}

bool Fail(std::wstring* message, const wchar_t* text) {
  if (message != nullptr) *message = text;
  return false;
}

// Reads "<prefix><n>" at the start of `name` (n from 1) and the rest after "/".
bool ReadIndexed(std::wstring_view& name, std::wstring_view prefix, size_t* index) {
  if (!name.starts_with(prefix)) return false;
  name.remove_prefix(prefix.size());
  size_t n = 0;
  size_t digits = 0;
  while (digits < name.size() && std::iswdigit(name[digits]) && digits < 6) {
    n = n * 10 + static_cast<size_t>(name[digits] - L'0');
    ++digits;
  }
  if (digits == 0 || n == 0 || digits >= name.size() || name[digits] != L'/') return false;
  name.remove_prefix(digits + 1);
  *index = n - 1;
  return true;
}

constexpr std::wstring_view kMaskOptions[] = {L"Enabled", L"Falloff", L"Antialias", L"Direction", L"Invert"};

bool ObjectContourValid(const MaskContour& contour) {
  if (contour.scoreWidth < 1 || contour.scoreWidth > kMaxMaskScoreSide || contour.scoreHeight < 1 ||
      contour.scoreHeight > kMaxMaskScoreSide || contour.model.size() > kMaxMaskModelBytes) {
    return false;
  }
  return contour.scores.size() == static_cast<size_t>(contour.scoreWidth) * static_cast<size_t>(contour.scoreHeight);
}

// Adds the contour's frames to the mask's running counts; false for a frame out of
// bounds or a count past its limit.
bool TrackedFramesValid(const MaskContour& contour, size_t* frameCount, uint64_t* frameScores) {
  const MaskTracking& tracking = contour.tracking;
  *frameCount += tracking.frames->size();
  if (*frameCount > kMaxMaskTrackFrames) return false;
  int64_t previous = tracking.start;
  bool first = true;
  for (const MaskTrackFrame& frame : *tracking.frames) {
    if (frame.time < tracking.start || frame.time >= tracking.end || (!first && frame.time <= previous)) return false;
    first = false;
    previous = frame.time;
    if (!std::isfinite(frame.x) || !std::isfinite(frame.y) || !(frame.confidence >= 0.0f) ||
        !(frame.confidence <= 1.0f)) {
      return false;
    }
    if (!frame.scores.empty() && frame.scores.size() != contour.scores.size()) return false;
    *frameScores += frame.scores.size();
    if (*frameScores > kMaxMaskFrameScores) return false;
  }
  return true;
}

double OptionValue(const Mask& mask, std::wstring_view name) {
  if (name == L"Enabled") return mask.enabled ? 1 : 0;
  if (name == L"Falloff") return static_cast<double>(mask.falloff);
  if (name == L"Antialias") return mask.antialias ? 1 : 0;
  if (name == L"Direction") return static_cast<double>(mask.direction);
  return mask.invert ? 1 : 0;
}

}  // namespace

bool ValidateMask(const Mask& mask, std::wstring* message) {
  if (mask.id == 0 || mask.name.empty() || mask.contours.empty() || mask.contours.size() > kMaxMaskContours) {
    return Fail(message, L"A mask needs an id, a name, and 1-64 contours.");
  }
  bool curvesValid = true;
  Mask copy = mask;  // VisitMaskCurves walks a mutable mask
  VisitMaskCurves(copy, [&curvesValid](zk::Curve& curve) { curvesValid = curvesValid && CurveValid(curve); });
  if (!curvesValid) return Fail(message, L"A mask contour curve is invalid or exceeds 65536 keys.");
  std::set<uint64_t> ids{mask.id};
  for (const MaskContour& contour : mask.contours) {
    if (contour.id == 0 || !ids.insert(contour.id).second) {
      return Fail(message, L"A mask contour has an invalid or duplicate id or type.");
    }
  }
  for (const MaskContour& contour : mask.contours) {
    for (const MaskPoint& point : contour.points) {
      if (point.id == 0 || !ids.insert(point.id).second) {
        return Fail(message, L"Mask point ids must be nonzero and unique.");
      }
    }
  }
  size_t frameCount = 0;
  uint64_t frameScores = 0;
  for (const MaskContour& contour : mask.contours) {
    if (contour.shape == MaskShape::Object && !ObjectContourValid(contour)) {
      return Fail(message, L"An object mask needs a bounded score image and model identity.");
    }
    if (contour.tracking.frames == nullptr) continue;
    if (contour.tracking.frames->empty() || contour.tracking.start >= contour.tracking.end) {
      return Fail(message, L"The tracked mask range is invalid.");
    }
    if (!TrackedFramesValid(contour, &frameCount, &frameScores)) {
      return Fail(message, L"Tracked mask frames exceed their bounds or are invalid.");
    }
  }
  return true;
}

uint64_t MaskTrackFingerprint(const std::vector<MaskTrackFrame>& frames) {
  uint64_t hash = zk::kFnv1a64OffsetBasis;
  auto mix = [&hash](const void* data, size_t size) {
    hash = zk::Fnv1a64(std::string_view(static_cast<const char*>(data), size), hash);
  };
  const uint64_t count = frames.size();
  mix(&count, sizeof count);
  for (const MaskTrackFrame& frame : frames) {
    mix(&frame.time, sizeof frame.time);
    mix(&frame.x, sizeof frame.x);
    mix(&frame.y, sizeof frame.y);
    mix(&frame.confidence, sizeof frame.confidence);
    const uint64_t scores = frame.scores.size();
    mix(&scores, sizeof scores);
    mix(frame.scores.data(), frame.scores.size());
  }
  return hash;
}

uint64_t MaskMemoryCost(const Mask& mask) {
  uint64_t bytes = sizeof(Mask) + mask.name.capacity() * sizeof(wchar_t);
  Mask copy = mask;
  VisitMaskCurves(copy, [&bytes](zk::Curve& curve) { bytes += curve.keys.capacity() * sizeof(zk::Keyframe); });
  for (const MaskContour& contour : mask.contours) {
    bytes += sizeof(MaskContour) + contour.points.capacity() * sizeof(MaskPoint) + contour.scores.capacity() +
             contour.model.capacity();
    if (const auto* frames = contour.tracking.frames.get(); frames != nullptr) {
      for (const MaskTrackFrame& frame : *frames) bytes += sizeof(MaskTrackFrame) + frame.scores.capacity();
    }
  }
  return bytes;
}

bool IsMaskOption(std::wstring_view name) {
  for (std::wstring_view option : kMaskOptions) {
    if (name == option) return true;
  }
  size_t index = 0;
  return ReadIndexed(name, L"Contour ", &index) && name == L"Combine";
}

zk::Curve* ResolveMaskCurve(Mask& mask, std::wstring_view name) {
  if (name == L"Feather") return &mask.feather;
  if (name == L"Expand") return &mask.expand;
  if (name == L"Opacity") return &mask.opacity;
  if (name == L"Threshold") return &mask.threshold;
  if (auto it = mask.optionCurves.find(std::wstring(name)); it != mask.optionCurves.end()) return &it->second;
  size_t c = 0;
  if (!ReadIndexed(name, L"Contour ", &c) || c >= mask.contours.size()) return nullptr;
  MaskContour& contour = mask.contours[c];
  size_t p = 0;
  if (ReadIndexed(name, L"Point ", &p)) {
    if (p >= contour.points.size()) return nullptr;
    MaskPoint& point = contour.points[p];
    if (name == L"X") return &point.x;
    if (name == L"Y") return &point.y;
    if (name == L"In X") return &point.inX;
    if (name == L"In Y") return &point.inY;
    if (name == L"Out X") return &point.outX;
    if (name == L"Out Y") return &point.outY;
    return nullptr;
  }
  if (name == L"Position X") return &contour.x;
  if (name == L"Position Y") return &contour.y;
  if (name == L"Width") return &contour.width;
  if (name == L"Height") return &contour.height;
  if (name == L"Rotation") return &contour.rotation;
  if (name == L"Brush Size") return &contour.brushSize;
  if (name == L"Opacity") return &contour.opacity;
  if (name == L"Blur") return &contour.blur;
  if (auto it = contour.optionCurves.find(std::wstring(name)); it != contour.optionCurves.end()) return &it->second;
  return nullptr;
}

bool EnableMaskOptionAnimation(Mask& mask, std::wstring_view name) {
  if (!IsMaskOption(name)) return false;
  std::wstring_view rest = name;
  size_t c = 0;
  if (ReadIndexed(rest, L"Contour ", &c)) {
    if (c >= mask.contours.size()) return false;
    MaskContour& contour = mask.contours[c];
    auto [it, added] = contour.optionCurves.try_emplace(std::wstring(rest));
    if (added) it->second.SetKey(0, static_cast<double>(contour.combine), zk::Interpolation::Hold);
    return true;
  }
  auto [it, added] = mask.optionCurves.try_emplace(std::wstring(name));
  if (added) it->second.SetKey(0, OptionValue(mask, name), zk::Interpolation::Hold);
  return true;
}

}  // namespace mt::project
