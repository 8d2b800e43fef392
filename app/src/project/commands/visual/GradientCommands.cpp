#include "project/commands/visual/GradientCommands.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>

#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

using GradientChange = std::function<EditResult(Gradient&, const Clip&)>;

// The targeted gradient (detached for writing) and its clip, or null.
Gradient* TargetGradient(Sequence& sequence, const GradientTarget& target, const Clip** clipOut) {
  const Track* track = std::as_const(sequence).FindTrackOfClip(target.clipId);
  if (track == nullptr || track->Read().locked || track->FindClip(target.clipId) == nullptr) return nullptr;
  Clip* clip = sequence.FindClip(target.clipId);
  EffectParam* param = nullptr;
  if (target.generated) {
    std::vector<EffectParam>* params = nullptr;
    if (clip->kind == ClipKind::Backdrop) params = &clip->MutableExtras().backdrop.params;
    if (clip->kind == ClipKind::Particle) params = &clip->MutableExtras().particle.params;
    if (params == nullptr) return nullptr;
    for (EffectParam& candidate : *params) {
      if (candidate.Name() == target.parameter && candidate.Kind() == EffectParamKind::Gradient) {
        param = &candidate;
        break;
      }
    }
  } else {
    Effect* effect = clip->FindEffect(target.effectId);
    param = effect ? effect->Find(target.parameter) : nullptr;
    if (param != nullptr && param->Kind() != EffectParamKind::Gradient) param = nullptr;
  }
  if (param == nullptr) return nullptr;
  *clipOut = clip;
  return &param->gradient.Write();
}

ProjectCommandPtr GradientEdit(std::wstring label, GradientTarget target, GradientChange change) {
  const uint64_t sequenceId = target.sequenceId;
  return std::make_unique<SequenceEdit>(
      std::move(label), sequenceId,
      [target = std::move(target), change = std::move(change)](Project&, Sequence& sequence, Refusal& why) {
        const Clip* clip = nullptr;
        Gradient* gradient = TargetGradient(sequence, target, &clip);
        if (gradient == nullptr) return Refuse(why, RefusalCode::ParameterMissing, ClipRef(target.clipId));
        return change(*gradient, *clip);
      });
}

bool Refusable(const GradientTarget& target) {
  return !target.generated && target.effectId == 0;
}

bool HasStopId(const Gradient& gradient, uint64_t id) {
  return gradient.FindColorStop(id) != nullptr || gradient.FindOpacityStop(id) != nullptr;
}

// Hold when the stops around the position (by offset at the time) start with a Hold stop.
template <typename Stop>
zk::look::GradientStopInterpolation InterpolationBetween(const std::vector<Stop>& stops,
                                                         const std::vector<size_t>& order, double position,
                                                         int64_t time) {
  for (size_t i = 0; i + 1 < order.size(); ++i) {
    const Stop& first = stops[order[i]];
    const Stop& second = stops[order[i + 1]];
    if (first.offset.Evaluate(time) < position && second.offset.Evaluate(time) > position) {
      return first.interpolation == zk::look::GradientStopInterpolation::Hold
                 ? zk::look::GradientStopInterpolation::Hold
                 : zk::look::GradientStopInterpolation::Linear;
    }
  }
  return zk::look::GradientStopInterpolation::Linear;
}

}  // namespace

ProjectCommandPtr AddGradientStop(GradientTarget target, GradientLane lane, uint64_t stopId, double position,
                                  int64_t time) {
  if (stopId == 0 || Refusable(target)) return nullptr;
  return GradientEdit(
      L"Add Gradient Stop", std::move(target), [lane, stopId, position, time](Gradient& gradient, const Clip& clip) {
        const bool color = lane == GradientLane::Color;
        const size_t count = color ? gradient.colorStops.size() : gradient.opacityStops.size();
        if (count >= kMaxGradientStops || HasStopId(gradient, stopId)) return EditResult::Failed;
        const int64_t at = time - clip.timelineStart;
        const double offset = std::clamp(position, 0.0, 100.0);
        const zk::look::GradientSample sample =
            zk::look::SampleGradientRamp(EvaluateGradient(gradient, at), offset / 100.0);
        if (color) {
          GradientColorStop stop;
          stop.id = stopId;
          stop.offset = zk::ConstantCurve(offset);
          stop.red = zk::ConstantCurve(sample.red);
          stop.green = zk::ConstantCurve(sample.green);
          stop.blue = zk::ConstantCurve(sample.blue);
          stop.midpoint = zk::ConstantCurve(50.0);
          stop.interpolation = InterpolationBetween(gradient.colorStops, gradient.ColorOrder(at), offset, at);
          gradient.colorStops.push_back(std::move(stop));
        } else {
          GradientOpacityStop stop;
          stop.id = stopId;
          stop.offset = zk::ConstantCurve(offset);
          stop.alpha = zk::ConstantCurve(sample.alpha * 100.0);
          stop.midpoint = zk::ConstantCurve(50.0);
          stop.interpolation = InterpolationBetween(gradient.opacityStops, gradient.OpacityOrder(at), offset, at);
          gradient.opacityStops.push_back(std::move(stop));
        }
        return EditResult::Changed;
      });
}

ProjectCommandPtr RemoveGradientStop(GradientTarget target, GradientLane lane, uint64_t stopId) {
  if (stopId == 0 || Refusable(target)) return nullptr;
  return GradientEdit(L"Delete Gradient Stop", std::move(target), [lane, stopId](Gradient& gradient, const Clip&) {
    const auto remove = [stopId](auto& stops) {
      if (stops.size() < 2) return EditResult::Failed;
      const auto it = std::find_if(stops.begin(), stops.end(), [stopId](const auto& s) { return s.id == stopId; });
      if (it == stops.end()) return EditResult::Failed;
      stops.erase(it);
      return EditResult::Changed;
    };
    return lane == GradientLane::Color ? remove(gradient.colorStops) : remove(gradient.opacityStops);
  });
}

ProjectCommandPtr SetGradientStopInterpolation(GradientTarget target, GradientLane lane, uint64_t stopId,
                                               zk::look::GradientStopInterpolation interpolation) {
  if (stopId == 0 || Refusable(target)) return nullptr;
  return GradientEdit(L"Set Stop Interpolation", std::move(target),
                      [lane, stopId, interpolation](Gradient& gradient, const Clip&) {
                        zk::look::GradientStopInterpolation* current = nullptr;
                        if (lane == GradientLane::Color) {
                          if (GradientColorStop* stop = gradient.FindColorStop(stopId)) current = &stop->interpolation;
                        } else if (GradientOpacityStop* stop = gradient.FindOpacityStop(stopId)) {
                          current = &stop->interpolation;
                        }
                        if (current == nullptr) return EditResult::Failed;
                        if (*current == interpolation) return EditResult::Unchanged;
                        *current = interpolation;
                        return EditResult::Changed;
                      });
}

ProjectCommandPtr SetGradientProperties(GradientTarget target, GradientPropertyEdit edit) {
  if (Refusable(target)) return nullptr;
  return GradientEdit(L"Set Gradient", std::move(target), [edit](Gradient& gradient, const Clip&) {
    const Gradient before = gradient;
    if (edit.shape) gradient.shape = *edit.shape;
    if (edit.repeat) gradient.repeat = *edit.repeat;
    if (edit.space) gradient.space = *edit.space;
    if (edit.reverse) gradient.reverse = *edit.reverse;
    if (edit.dither) gradient.dither = *edit.dither;
    return gradient == before ? EditResult::Unchanged : EditResult::Changed;
  });
}

ProjectCommandPtr SetGradient(GradientTarget target, Gradient gradient) {
  if (Refusable(target) || gradient.colorStops.size() > kMaxGradientStops ||
      gradient.opacityStops.size() > kMaxGradientStops) {
    return nullptr;
  }
  std::unordered_set<uint64_t> ids;
  for (const GradientColorStop& stop : gradient.colorStops) {
    if (stop.id == 0 || !ids.insert(stop.id).second) return nullptr;
  }
  for (const GradientOpacityStop& stop : gradient.opacityStops) {
    if (stop.id == 0 || !ids.insert(stop.id).second) return nullptr;
  }
  return GradientEdit(L"Apply Gradient", std::move(target),
                      [gradient = std::move(gradient)](Gradient& current, const Clip&) {
                        if (current == gradient) return EditResult::Unchanged;
                        current = gradient;
                        return EditResult::Changed;
                      });
}

}  // namespace mt::project::commands
