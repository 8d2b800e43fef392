#include "engine/frames/ClipFootprint.h"

#include <algorithm>
#include <cmath>

#include "engine/frames/LayerPlacement.h"

namespace mt::engine {

namespace {

double QuadArea(const std::array<std::array<float, 2>, 4>& c) {
  double sum = 0.0;
  for (int i = 0; i < 4; ++i) {
    const auto& a = c[i];
    const auto& b = c[(i + 1) % 4];
    sum += static_cast<double>(a[0]) * b[1] - static_cast<double>(b[0]) * a[1];
  }
  return std::fabs(sum) * 0.5;
}

}  // namespace

bool ClipFootprint::Contains(std::array<float, 2> point) const {
  if (!valid || QuadArea(corners) < 1.0) return false;
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    const auto& a = corners[i];
    const auto& b = corners[(i + 1) % 4];
    const double cross = (static_cast<double>(b[0]) - a[0]) * (static_cast<double>(point[1]) - a[1]) -
                         (static_cast<double>(b[1]) - a[1]) * (static_cast<double>(point[0]) - a[0]);
    if (std::fabs(cross) < 0.001) continue;  // on this edge's line
    const int s = cross > 0 ? 1 : -1;
    if (sign == 0)
      sign = s;
    else if (s != sign)
      return false;
  }
  return true;
}

ClipFootprint ClipFootprintAt(const project::Project& project, const project::Sequence& sequence,
                              const project::Clip& clip, int64_t time) {
  const auto& settings = sequence.Read().settings;
  int32_t sw = std::max(settings.width, 1);
  int32_t sh = std::max(settings.height, 1);
  int32_t width = sw;
  int32_t height = sh;
  project::MediaItem media;
  if (clip.kind == project::ClipKind::Nested) {
    const project::Sequence* nested = project.FindSequence(clip.sourceId);
    if (!nested) return {};
    width = std::max(nested->Read().settings.width, 1);
    height = std::max(nested->Read().settings.height, 1);
  } else if (clip.kind == project::ClipKind::Vuzer) {
    const project::MediaItem* found = project.FindMedia(clip.sourceId);
    if (!found) return {};
    media = *found;
    if (found->width > 0 && found->height > 0) {
      width = found->width;
      height = found->height;
    }
  }
  const int64_t local = time - clip.timelineStart;
  const bool generated = clip.kind != project::ClipKind::Vuzer && clip.kind != project::ClipKind::Nested;
  const LayerPlacement p = PlaceVideoLayer(clip.motion, media, width, height, sw, sh, sw, sh, local,
                                           PlacementSource{generated, clip.kind == project::ClipKind::Vuzer});
  double left = clip.crop.left.Evaluate(local) / 100.0;
  double right = 1.0 - clip.crop.right.Evaluate(local) / 100.0;
  double top = clip.crop.top.Evaluate(local) / 100.0;
  double bottom = 1.0 - clip.crop.bottom.Evaluate(local) / 100.0;
  if (right <= left || bottom <= top) return {};
  double extent = 0.0;
  for (const project::Effect& effect : clip.effects) {
    if (!effect.enabled || effect.type != project::EffectType::Border) continue;
    const double thickness = std::max(effect.Evaluate(L"Thickness", local), 0.0);
    const double offset = std::clamp(effect.Evaluate(L"Offset", local), -100.0, 100.0) / 100.0;
    extent = std::max(extent, std::max(0.5 * thickness * (1.0 - offset), 0.0));
  }
  if (extent > 0.0) {
    const double dx = extent / std::max<double>(std::fabs(p.scaleX), 0.0001) / width;
    const double dy = extent / std::max<double>(std::fabs(p.scaleY), 0.0001) / height;
    left -= dx;
    right += dx;
    top -= dy;
    bottom += dy;
  }
  const double radians = p.rotation * 3.14159265358979323846 / 180.0;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  auto map = [&](double x, double y) {
    const double ux = p.scaleX * (x - p.anchorX);
    const double uy = p.scaleY * (y - p.anchorY);
    return std::array<float, 2>{static_cast<float>(p.positionX + ux * c - uy * s),
                                static_cast<float>(p.positionY + ux * s + uy * c)};
  };
  ClipFootprint footprint;
  footprint.corners = {map(left * width, top * height), map(right * width, top * height),
                       map(right * width, bottom * height), map(left * width, bottom * height)};
  footprint.valid = QuadArea(footprint.corners) >= 1.0;
  return footprint;
}

uint64_t PickProgramClipAt(const project::Project& project, const project::Sequence& sequence, int64_t time,
                           std::array<float, 2> point, project::EffectDomain domain) {
  const std::vector<const project::Track*> order = sequence.CompositeOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const project::Track* track = *it;
    if (!track || !track->Read().enabled || track->Read().locked) continue;
    const project::Clip* clip = track->ClipAt(time);
    if (!clip || !clip->enabled) continue;
    if ((domain == project::EffectDomain::Audio) != (clip->kind == project::ClipKind::Audio)) continue;
    if (ClipFootprintAt(project, sequence, *clip, time).Contains(point)) return clip->id;
  }
  return 0;
}

}  // namespace mt::engine
