#include "gfx/raster/GraphicSlots.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mt::gfx {
namespace {

using mt::project::GraphicNodeCondition;

double AtLeast(double v, double floor) {
  return std::isnan(v) ? floor : std::max(v, floor);
}
double Degrees(double radians) {
  return radians * 180.0 / std::numbers::pi;
}

}  // namespace

GraphicSlots GraphicSlots::Build(const mt::project::GraphicDefinition& definition,
                                 const std::vector<GraphicMediaFrame>& frames) {
  GraphicSlots slots;
  for (const auto& parameter : definition.parameters) {
    if (parameter.type == mt::project::GraphicParameterType::Media)
      slots.states.emplace(parameter.id, SlotState::Empty);
  }
  for (const GraphicMediaFrame& frame : frames) {
    const auto state = slots.states.find(frame.name);
    if (state == slots.states.end()) continue;
    if (frame.texture != nullptr && !frame.offline) {
      state->second = SlotState::Filled;
      slots.held[frame.name] = frame;
    } else {
      state->second = SlotState::Offline;
    }
  }
  return slots;
}

bool GraphicSlots::Shows(const mt::project::GraphicNode& node) const {
  const auto state = states.find(node.conditionParameterId);
  switch (node.condition) {
    case GraphicNodeCondition::Always:
      return true;
    case GraphicNodeCondition::SlotEmpty:
      return state == states.end() || state->second == SlotState::Empty;
    case GraphicNodeCondition::SlotFilled:
      return state != states.end() && state->second == SlotState::Filled;
    case GraphicNodeCondition::SlotOffline:
      return state != states.end() && state->second == SlotState::Offline;
  }
  return true;
}

bool PlaceSlot(const mt::project::GraphicNode& node, int64_t t, const Affine& m, SlotPlacement& placement,
               std::string& message) {
  const double hw = AtLeast(node.shape.width.Evaluate(t) / 2.0, 0.0);
  const double hh = AtLeast(node.shape.height.Evaluate(t) / 2.0, 0.0);
  if (hw == 0.0 || hh == 0.0) return false;
  const PointD centre{m.tx, m.ty};
  const PointD u{m.a * hw, m.b * hw};
  const PointD v{m.c * hh, m.d * hh};
  const double lu = std::hypot(u.x, u.y);
  const double lv = std::hypot(v.x, v.y);
  if (!(lu > 0.0) || !(lv > 0.0)) return false;
  if (std::fabs(u.x * v.x + u.y * v.y) / (lu * lv) > 0.001) {
    message = "A Graphic video slot cannot carry skew, because its picture is sampled rather than generated.";
    return false;
  }
  if (!(u.x * v.y - v.x * u.y > 0.0)) {
    message = "A Graphic video slot cannot be mirrored, because its picture is sampled rather than generated.";
    return false;
  }
  placement = {centre.x, centre.y, 2.0 * lu, 2.0 * lv, Degrees(std::atan2(u.y, u.x)), lu / hw};
  return true;
}

CompositeEffect FilterEffect(const mt::project::GraphicFilter& filter, int64_t t) {
  CompositeEffect effect;
  effect.parameters[kCompositeEffectMixSlot] = 100.0f;
  auto& p = effect.parameters;
  switch (filter.kind) {
    case mt::project::GraphicFilterKind::DropShadow: {
      const double x = filter.offsetX.Evaluate(t);
      const double y = filter.offsetY.Evaluate(t);
      effect.kind = kEffectDropShadow;
      p[0] = static_cast<float>(std::hypot(x, y));
      p[1] = static_cast<float>(Degrees(std::atan2(y, x)));
      p[2] = static_cast<float>(filter.radius.Evaluate(t));
      p[3] = static_cast<float>(filter.amount.Evaluate(t));
      break;
    }
    case mt::project::GraphicFilterKind::Glow:
      effect.kind = kEffectDropShadow;
      p[2] = static_cast<float>(filter.radius.Evaluate(t));
      p[3] = static_cast<float>(filter.amount.Evaluate(t));
      break;
    case mt::project::GraphicFilterKind::Blur:
      effect.kind = kEffectGaussianBlur;
      p[0] = static_cast<float>(filter.radius.Evaluate(t));
      p[1] = 1.0f;
      break;
    default:
      effect.kind = kEffectBrightnessContrast;
      break;
  }
  return effect;
}

void PlaceSlotPicture(const mt::project::GraphicNode& node, int64_t t, const SlotPlacement& placement,
                      const GraphicMediaFrame& frame, CompositeLayer& layer) {
  const double fw = frame.width;
  const double fh = frame.height;
  double bw = placement.width;
  double bh = placement.height;
  if (node.video.fitBeforeTransform) {
    bw = node.shape.width.Evaluate(t);
    bh = node.shape.height.Evaluate(t);
  }
  const bool contain = node.video.fit == mt::project::GraphicVideoFit::Contain;
  const double s = contain ? std::min(bw / fw, bh / fh) : std::max(bw / fw, bh / fh);
  layer.source = {frame.texture, frame.owner};
  layer.sourceWidth = frame.width;
  layer.sourceHeight = frame.height;
  layer.sourceTransfer = frame.transfer;
  layer.sourcePrimaries = frame.primaries;
  layer.sourcePremultiplied = frame.sourceFlag != 0;
  layer.position = {static_cast<float>(placement.centreX), static_cast<float>(placement.centreY)};
  layer.anchor = {static_cast<float>(fw / 2.0), static_cast<float>(fh / 2.0)};
  layer.scale = {static_cast<float>(placement.width * s / bw), static_cast<float>(placement.height * s / bh)};
  layer.rotationDegrees = static_cast<float>(placement.rotation);
  const double cropX = fw * s > bw ? (fw * s - bw) / (2.0 * fw * s) : 0.0;
  const double cropY = fh * s > bh ? (fh * s - bh) / (2.0 * fh * s) : 0.0;
  layer.crop = {static_cast<float>(cropX), static_cast<float>(cropY), static_cast<float>(cropX),
                static_cast<float>(cropY)};
  const double r = AtLeast(node.shape.cornerRadius.Evaluate(t), 0.0) * placement.scale;
  if (r > 0.0) {
    // The rounded-corner mask: a border of no thickness, no feather and full opacity.
    layer.borderEnabled = true;
    layer.borderRadius = static_cast<float>(r);
    layer.borderThickness = 0.0f;
    layer.borderFeather = 0.0f;
    layer.borderOpacity = 1.0f;
  }
  for (const auto& filter : node.filters) {
    if (filter.enabled) layer.effects.push_back(FilterEffect(filter, t));
  }
}

}  // namespace mt::gfx
