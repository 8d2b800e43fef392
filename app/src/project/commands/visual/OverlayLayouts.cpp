#include "project/commands/visual/OverlayLayouts.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "project/MotionFitting.h"
#include "project/commands/clip/ClipParameter.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

constexpr std::array<OverlayLayoutEntry, 9> kOverlayLayouts = {{
    {OverlayLayout::CornerLowerRight, "corner_lower_right", L"Corner Lower Right",
     L"Scales the picture to a third of the frame width in the lower right corner"},
    {OverlayLayout::CornerLowerLeft, "corner_lower_left", L"Corner Lower Left",
     L"Scales the picture to a third of the frame width in the lower left corner"},
    {OverlayLayout::CornerUpperRight, "corner_upper_right", L"Corner Upper Right",
     L"Scales the picture to a third of the frame width in the upper right corner"},
    {OverlayLayout::CornerUpperLeft, "corner_upper_left", L"Corner Upper Left",
     L"Scales the picture to a third of the frame width in the upper left corner"},
    {OverlayLayout::SplitLeft, "split_left", L"Split Left",
     L"Fills the left half of the frame with the left half of the picture"},
    {OverlayLayout::SplitRight, "split_right", L"Split Right",
     L"Fills the right half of the frame with the right half of the picture"},
    {OverlayLayout::SplitTop, "split_top", L"Split Top",
     L"Fills the top half of the frame with the top half of the picture"},
    {OverlayLayout::SplitBottom, "split_bottom", L"Split Bottom",
     L"Fills the bottom half of the frame with the bottom half of the picture"},
    {OverlayLayout::FillFrame, "fill_frame", L"Fill Frame",
     L"Puts Position, Scale, Anchor, and Crop back to their defaults so the picture fills the frame"},
}};

constexpr std::array<FrameLayoutEntry, 5> kFrameLayouts = {{
    {FrameLayout::FitToFrame, "fit_to_frame", L"Fit to Frame",
     L"Scales the picture uniformly to fit inside the frame and centers it. Empty edges stay empty."},
    {FrameLayout::CoverFrame, "cover_frame", L"Cover Frame",
     L"Scales the picture uniformly until it covers the frame and centers it. Edges that stick out are cropped."},
    {FrameLayout::ActualSize, "actual_size", L"Actual Size",
     L"Shows the picture at its own pixel size. Position stays where it is."},
    {FrameLayout::CenterHorizontally, "center_horizontally", L"Center Horizontally",
     L"Moves the picture to the horizontal center of the frame without changing its size."},
    {FrameLayout::CenterVertically, "center_vertically", L"Center Vertically",
     L"Moves the picture to the vertical center of the frame without changing its size."},
}};

template <typename Entry, size_t N, typename Layout>
const Entry* EntryOf(const std::array<Entry, N>& table, Layout layout) {
  const auto index = static_cast<int32_t>(layout);
  return index >= 0 && static_cast<size_t>(index) < N ? &table[static_cast<size_t>(index)] : nullptr;
}

void SetConstant(zk::Curve& curve, double value) {
  curve.keys.clear();
  curve.constant = value;
}

bool IsCorner(OverlayLayout layout) {
  return layout >= OverlayLayout::CornerLowerRight && layout <= OverlayLayout::CornerUpperLeft;
}

// Runs `write` over the eligible clips. A clip that is missing or on a locked track is
// skipped (it fails the command when nothing else changed); a sound, transcript or
// unsized picture is passed over.
template <typename Write>
EditResult ForEachEligible(const Project& project, Sequence& sequence, const std::vector<uint64_t>& clipIds,
                           Refusal& why, Write write) {
  bool changed = false;
  bool skipped = false;
  for (uint64_t id : clipIds) {
    const Track* track = std::as_const(sequence).FindTrackOfClip(id);
    if (track == nullptr || track->Read().locked) {
      if (!skipped) {
        why = track == nullptr ? MakeRefusal(RefusalCode::ClipMissing, ClipRef(id))
                               : MakeRefusal(RefusalCode::TrackLocked, TrackRef(track->Id()));
      }
      skipped = true;
      continue;
    }
    const Clip& clip = *track->FindClip(id);
    OverlaySource source;
    if (clip.kind == ClipKind::Audio || clip.kind == ClipKind::Transcript ||
        !OverlaySourceSize(project, sequence, clip, &source)) {
      continue;
    }
    Clip* live = sequence.FindClip(id);
    write(*live, source);
    changed = true;
  }
  if (changed) {
    why = Refusal{};
    return EditResult::Changed;
  }
  return skipped ? EditResult::Failed : EditResult::Unchanged;
}

}  // namespace

std::span<const OverlayLayoutEntry> OverlayLayoutCatalog() {
  return kOverlayLayouts;
}

std::span<const FrameLayoutEntry> FrameLayoutCatalog() {
  return kFrameLayouts;
}

std::wstring OverlayLayoutName(OverlayLayout layout) {
  const OverlayLayoutEntry* entry = EntryOf(kOverlayLayouts, layout);
  return entry ? entry->name : L"Place as Overlay";
}

std::wstring OverlayLayoutDescription(OverlayLayout layout) {
  const OverlayLayoutEntry* entry = EntryOf(kOverlayLayouts, layout);
  return entry ? entry->description : L"";
}

std::string OverlayLayoutKey(OverlayLayout layout) {
  const OverlayLayoutEntry* entry = EntryOf(kOverlayLayouts, layout);
  return entry ? entry->key : "";
}

std::wstring FrameLayoutName(FrameLayout layout) {
  const FrameLayoutEntry* entry = EntryOf(kFrameLayouts, layout);
  return entry ? entry->name : L"Layout in Frame";
}

std::wstring FrameLayoutDescription(FrameLayout layout) {
  const FrameLayoutEntry* entry = EntryOf(kFrameLayouts, layout);
  return entry ? entry->description : L"";
}

std::string FrameLayoutKey(FrameLayout layout) {
  const FrameLayoutEntry* entry = EntryOf(kFrameLayouts, layout);
  return entry ? entry->key : "";
}

bool OverlayLayoutFromKey(std::string_view key, OverlayLayout* out) {
  for (const OverlayLayoutEntry& entry : kOverlayLayouts) {
    if (key == entry.key) {
      if (out) *out = entry.layout;
      return true;
    }
  }
  return false;
}

bool FrameLayoutFromKey(std::string_view key, FrameLayout* out) {
  for (const FrameLayoutEntry& entry : kFrameLayouts) {
    if (key == entry.key) {
      if (out) *out = entry.layout;
      return true;
    }
  }
  return false;
}

bool OverlaySourceSize(const Project& project, const Sequence& sequence, const Clip& clip, OverlaySource* out) {
  if (out == nullptr) return false;
  OverlaySource size;
  const SequenceSettings frame = sequence.Settings();
  if (clip.kind == ClipKind::Nested) {
    const Sequence* nested = project.FindSequence(clip.sourceId);
    if (nested == nullptr) return false;
    const SequenceSettings inner = nested->Settings();
    size = {inner.width, inner.height, inner.width, inner.height};
  } else if (clip.kind == ClipKind::Vuzer) {
    const MediaItem* media = project.FindMedia(clip.sourceId);
    if (media == nullptr || media->width < 1 || media->height < 1) return false;
    const MediaPictureSize shown = MediaDisplaySize(*media);
    size = {shown.width, shown.height, media->width, media->height};
  } else {
    size = {frame.width, frame.height, frame.width, frame.height};
  }
  for (int32_t* value : {&size.displayWidth, &size.displayHeight, &size.sourceWidth, &size.sourceHeight}) {
    *value = std::max(*value, 1);
  }
  *out = size;
  return true;
}

OverlayPlacement ComputeOverlayPlacement(OverlayLayout layout, int32_t frameWidth, int32_t frameHeight,
                                         const OverlaySource& source, ScaleMode scaleMode, double sizePercent,
                                         double marginPercent) {
  const double W = std::max(frameWidth, 1);
  const double H = std::max(frameHeight, 1);
  OverlayPlacement p;
  p.positionX = W / 2;
  p.positionY = H / 2;
  if (layout == OverlayLayout::FillFrame) {
    p.pivotX = W / 2;
    p.pivotY = H / 2;
    return p;
  }
  p.pivotX = source.sourceWidth / 2.0;
  p.pivotY = source.sourceHeight / 2.0;
  const zk::FramingScale fit =
      EvaluateScaleFit(scaleMode, frameWidth, frameHeight, source.displayWidth, source.displayHeight);
  const double w = std::max(fit.x * source.displayWidth, 1.0);
  const double h = std::max(fit.y * source.displayHeight, 1.0);
  switch (layout) {
    case OverlayLayout::SplitLeft:
    case OverlayLayout::SplitRight:
    case OverlayLayout::SplitTop:
    case OverlayLayout::SplitBottom:
      p.scale = 100.0 * std::max(W / w, H / h);
      if (layout == OverlayLayout::SplitLeft) p.cropRight = 50;
      if (layout == OverlayLayout::SplitRight) p.cropLeft = 50;
      if (layout == OverlayLayout::SplitTop) p.cropBottom = 50;
      if (layout == OverlayLayout::SplitBottom) p.cropTop = 50;
      return p;
    default:
      break;
  }
  if (!IsCorner(layout)) return p;
  const double target = sizePercent * W / 100.0;
  p.scale = target / w * 100.0;
  const double insetHeight = h * p.scale / 100.0;
  const double margin = marginPercent * W / 100.0;
  const bool right = layout == OverlayLayout::CornerLowerRight || layout == OverlayLayout::CornerUpperRight;
  const bool lower = layout == OverlayLayout::CornerLowerRight || layout == OverlayLayout::CornerLowerLeft;
  p.positionX = right ? W - margin - target / 2 : margin + target / 2;
  p.positionY = lower ? H - margin - insetHeight / 2 : margin + insetHeight / 2;
  return p;
}

ProjectCommandPtr PlaceAsOverlay(uint64_t sequenceId, std::vector<uint64_t> clipIds, OverlayLayout layout,
                                 double sizePercent, double marginPercent) {
  if (clipIds.empty()) return nullptr;
  const double size = std::clamp(sizePercent, 5.0, 100.0);
  const double margin = std::clamp(marginPercent, 0.0, 40.0);
  std::wstring label = layout == OverlayLayout::FillFrame ? L"Fill Frame" : L"Place as " + OverlayLayoutName(layout);
  return std::make_unique<SequenceEdit>(
      std::move(label), sequenceId,
      [clipIds = std::move(clipIds), layout, size, margin](Project& project, Sequence& sequence, Refusal& why) {
        const SequenceSettings frame = sequence.Settings();
        return ForEachEligible(project, sequence, clipIds, why, [&](Clip& clip, const OverlaySource& source) {
          const OverlayPlacement p = ComputeOverlayPlacement(layout, frame.width, frame.height, source,
                                                             EffectiveScaleMode(clip.motion), size, margin);
          Motion& motion = clip.motion;
          SetConstant(motion.positionX, p.positionX);
          SetConstant(motion.positionY, p.positionY);
          SetConstant(motion.anchorX, p.pivotX);
          SetConstant(motion.anchorY, p.pivotY);
          SetConstant(motion.scale, p.scale);
          SetConstant(motion.scaleWidth, p.scale);
          motion.uniformScale = true;
          SetConstant(clip.crop.left, p.cropLeft);
          SetConstant(clip.crop.top, p.cropTop);
          SetConstant(clip.crop.right, p.cropRight);
          SetConstant(clip.crop.bottom, p.cropBottom);
          motion.positionSpatial.clear();
          motion.positionSpatialAspect = 1.0;
        });
      },
      true);
}

ProjectCommandPtr LayoutInFrame(uint64_t sequenceId, std::vector<uint64_t> clipIds, FrameLayout layout) {
  if (clipIds.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(
      FrameLayoutName(layout), sequenceId,
      [clipIds = std::move(clipIds), layout](Project& project, Sequence& sequence, Refusal& why) {
        const SequenceSettings frame = sequence.Settings();
        const double W = std::max(frame.width, 1);
        const double H = std::max(frame.height, 1);
        return ForEachEligible(project, sequence, clipIds, why, [&](Clip& clip, const OverlaySource& source) {
          MaterializeDefaultMotionAnchor(project, sequence, clip);
          Motion& motion = clip.motion;
          if (layout == FrameLayout::CenterHorizontally || layout == FrameLayout::CenterVertically) {
            const std::vector<int64_t> before = motion.PositionKeyTimes();
            if (layout == FrameLayout::CenterHorizontally) {
              SetConstant(motion.positionX, W / 2);
            } else {
              SetConstant(motion.positionY, H / 2);
            }
            motion.ReconcilePositionSpatialKeys(before);
            return;
          }
          if (layout == FrameLayout::FitToFrame) motion.scaleMode = ScaleMode::AspectFit;
          if (layout == FrameLayout::CoverFrame) motion.scaleMode = ScaleMode::AspectFill;
          if (layout == FrameLayout::ActualSize) motion.scaleMode = ScaleMode::None;
          SetConstant(motion.scale, 100.0);
          SetConstant(motion.scaleWidth, 100.0);
          motion.uniformScale = true;
          SetConstant(motion.anchorX, source.sourceWidth / 2.0);
          SetConstant(motion.anchorY, source.sourceHeight / 2.0);
          if (layout != FrameLayout::ActualSize) {
            SetConstant(motion.positionX, W / 2);
            SetConstant(motion.positionY, H / 2);
          }
          motion.positionSpatial.clear();
          motion.positionSpatialAspect = 1.0;
          for (zk::Curve* crop : {&clip.crop.left, &clip.crop.top, &clip.crop.right, &clip.crop.bottom}) {
            SetConstant(*crop, 0.0);
          }
        });
      },
      true);
}

}  // namespace mt::project::commands
