#include "project/commands/clip/ClipParameter.h"

#include "project/MediaItem.h"

namespace mt::project {

namespace {

constexpr const wchar_t* kParameterNames[] = {
    L"Position X", L"Position Y", L"Scale",      L"Scale X",    L"Rotation",    L"Pivot X", L"Pivot Y",
    L"Offset U",   L"Offset V",   L"Velocity U", L"Velocity V", L"Tile U",      L"Tile V",  L"UV Rotation",
    L"Opacity",    L"Crop Left",  L"Crop Top",   L"Crop Right", L"Crop Bottom", L"Volume",  L"Pan",
};
static_assert(std::size(kParameterNames) == kLastParamId + 1);

bool InTable(ParamId id) noexcept {
  const auto value = static_cast<int32_t>(id);
  return value >= 0 && value <= kLastParamId;
}

bool IsAudioParameter(ParamId id) noexcept {
  return id == ParamId::Volume || id == ParamId::Pan;
}

// The one mapping from parameter to member, shared by both overloads of CurveFor.
template <typename ClipT>
auto* CurveOf(ClipT& clip, ParamId id) noexcept {
  using CurveT = std::conditional_t<std::is_const_v<ClipT>, const zk::Curve, zk::Curve>;
  CurveT* none = nullptr;
  if (!InTable(id) || (clip.kind == ClipKind::Audio) != IsAudioParameter(id)) return none;
  auto& m = clip.motion;
  switch (id) {
    case ParamId::PositionX:
      return &m.positionX;
    case ParamId::PositionY:
      return &m.positionY;
    case ParamId::Scale:
      return &m.scale;
    case ParamId::ScaleX:
      return &m.scaleWidth;
    case ParamId::Rotation:
      return &m.rotation;
    case ParamId::PivotX:
      return &m.anchorX;
    case ParamId::PivotY:
      return &m.anchorY;
    case ParamId::OffsetU:
      return &m.uv.offsetU;
    case ParamId::OffsetV:
      return &m.uv.offsetV;
    case ParamId::VelocityU:
      return &m.uv.velocityU;
    case ParamId::VelocityV:
      return &m.uv.velocityV;
    case ParamId::TileU:
      return &m.uv.tileU;
    case ParamId::TileV:
      return &m.uv.tileV;
    case ParamId::UvRotation:
      return &m.uv.rotation;
    case ParamId::Opacity:
      return &clip.opacity;
    case ParamId::CropLeft:
      return &clip.crop.left;
    case ParamId::CropTop:
      return &clip.crop.top;
    case ParamId::CropRight:
      return &clip.crop.right;
    case ParamId::CropBottom:
      return &clip.crop.bottom;
    case ParamId::Volume:
      return &clip.audio.gainDb;
    case ParamId::Pan:
      return &clip.audio.pan;
  }
  return none;
}

}  // namespace

const wchar_t* ParameterName(ParamId id) noexcept {
  return InTable(id) ? kParameterNames[static_cast<int32_t>(id)] : L"Parameter";
}

bool ParameterAppliesToClip(const Clip& clip, ParamId id) noexcept {
  return CurveFor(clip, id) != nullptr;
}

zk::Curve* CurveFor(Clip& clip, ParamId id) noexcept {
  return CurveOf(clip, id);
}

const zk::Curve* CurveFor(const Clip& clip, ParamId id) noexcept {
  return CurveOf(clip, id);
}

}  // namespace mt::project

namespace mt::project::commands {

const Clip* ReachableClip(const Sequence& sequence, uint64_t clipId, Refusal* why) {
  const Track* track = sequence.FindTrackOfClip(clipId);
  const Clip* clip = track != nullptr ? track->FindClip(clipId) : nullptr;
  if (clip == nullptr) {
    Refuse(why, RefusalCode::ClipMissing, ClipRef(clipId));
    return nullptr;
  }
  if (track->Read().locked) {
    Refuse(why, RefusalCode::TrackLocked, TrackRef(track->Read().id));
    return nullptr;
  }
  return clip;
}

zk::Curve WithValueAt(const zk::Curve& curve, double value, int64_t time) {
  zk::Curve copy = curve;
  if (copy.keys.empty()) {
    copy.constant = value;
  } else {
    copy.SetKeyValue(time, value);
  }
  return copy;
}

Motion DefaultMotionFor(int32_t width, int32_t height) {
  Motion motion;
  motion.positionX = motion.anchorX = zk::ConstantCurve(0.5 * width);
  motion.positionY = motion.anchorY = zk::ConstantCurve(0.5 * height);
  return motion;
}

bool MaterializeDefaultMotionAnchor(const Project& project, const Sequence& sequence, Clip& clip) {
  if (clip.kind == ClipKind::Audio || clip.kind == ClipKind::Transcript) return false;
  const SequenceSettings settings = sequence.Settings();
  // A touched transform keeps its pivot.
  if (!clip.motion.IsDefaultFor(settings.width, settings.height)) return false;

  int64_t width = settings.width;
  int64_t height = settings.height;
  if (clip.kind == ClipKind::Nested) {
    if (const Sequence* nested = project.FindSequence(clip.sourceId)) {
      const SequenceSettings inner = nested->Settings();
      width = inner.width;
      height = inner.height;
    }
  } else if (clip.kind == ClipKind::Vuzer) {
    const MediaItem* media = project.FindMedia(clip.sourceId);
    if (media != nullptr && media->width > 0 && media->height > 0) {
      width = media->width;
      height = media->height;
    }
  }
  const double pivotX = 0.5 * static_cast<double>(width >= 2 ? width : 1);
  const double pivotY = 0.5 * static_cast<double>(height >= 2 ? height : 1);
  if (clip.motion.anchorX.constant == pivotX && clip.motion.anchorY.constant == pivotY) return false;
  clip.motion.anchorX = zk::ConstantCurve(pivotX);
  clip.motion.anchorY = zk::ConstantCurve(pivotY);
  return true;
}

}  // namespace mt::project::commands
