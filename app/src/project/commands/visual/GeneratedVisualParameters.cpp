#include "project/commands/visual/GeneratedVisualParameters.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "project/commands/clip/EffectParameterEdit.h"
#include "project/commands/clip/EffectParameterPath.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

// Works on a transient effect over a copy of the clip's list; answers whether it changed
// anything, or Failed through `failed`.
using Work = std::function<EditResult(Effect&, int64_t clipTime)>;

SequenceEdit::ExplainedEditFunction OnGeneratedParameters(uint64_t clipId, int64_t time, Work work) {
  return [clipId, time, work = std::move(work)](Project&, Sequence& sequence, Refusal& why) {
    const Track* track = std::as_const(sequence).FindTrackOfClip(clipId);
    if (track == nullptr) return Refuse(why, RefusalCode::ClipMissing, ClipRef(clipId));
    if (track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(track->Id()));
    const Clip& clip = *track->FindClip(clipId);
    const std::vector<EffectParam>* list = nullptr;
    if (clip.kind == ClipKind::Backdrop) list = &clip.Extras().backdrop.params;
    if (clip.kind == ClipKind::Particle) list = &clip.Extras().particle.params;
    if (list == nullptr) return Refuse(why, RefusalCode::ParameterMissing, ClipRef(clipId));
    Effect transient;
    transient.params = *list;
    const EditResult result = work(transient, time - clip.timelineStart);
    if (result == EditResult::Failed) return Refuse(why, RefusalCode::ParameterMissing, ClipRef(clipId));
    if (result != EditResult::Changed) return result;
    Clip& live = *sequence.FindClip(clipId);
    if (live.kind == ClipKind::Backdrop) {
      live.MutableExtras().backdrop.params = std::move(transient.params);
    } else {
      live.MutableExtras().particle.params = std::move(transient.params);
    }
    return EditResult::Changed;
  };
}

// The work on one path's curve.
Work OnPath(std::wstring path, std::function<bool(ResolvedEffectParameter&, int64_t)> change) {
  return [path = std::move(path), change = std::move(change)](Effect& effect, int64_t clipTime) {
    ResolvedEffectParameter resolved = ResolveEffectPath(effect, path);
    if (resolved.curve == nullptr) return EditResult::Failed;
    return change(resolved, clipTime) ? EditResult::Changed : EditResult::Unchanged;
  };
}

bool WriteClamped(ResolvedEffectParameter& resolved, double value, int64_t clipTime) {
  return WriteScalar(*resolved.curve, std::clamp(value, resolved.minimum, resolved.maximum), clipTime);
}

}  // namespace

ProjectCommandPtr SetGeneratedVisualParameter(uint64_t sequenceId, uint64_t clipId, std::wstring path, double value,
                                              int64_t time) {
  std::wstring label = ParameterEditLabel(path);
  Work work = OnPath(path, [value](ResolvedEffectParameter& r, int64_t t) { return WriteClamped(r, value, t); });
  return std::make_unique<EffectParameterEdit>(std::move(label), sequenceId, clipId, 0, std::move(path), time,
                                               OnGeneratedParameters(clipId, time, std::move(work)));
}

ProjectCommandPtr SetGeneratedVisualParameters(uint64_t sequenceId, uint64_t clipId,
                                               std::vector<EffectParameterValue> values, int64_t time, std::wstring key,
                                               std::wstring label) {
  if (values.empty() || key.empty()) return nullptr;
  if (label.empty()) label = ParameterEditLabel(values.front().path);
  Work work = [values = std::move(values)](Effect& effect, int64_t clipTime) {
    bool changed = false;
    for (const EffectParameterValue& v : values) {
      ResolvedEffectParameter resolved = ResolveEffectPath(effect, v.path);
      if (resolved.curve == nullptr) return EditResult::Failed;
      changed = WriteClamped(resolved, v.value, clipTime) || changed;
    }
    return changed ? EditResult::Changed : EditResult::Unchanged;
  };
  return std::make_unique<EffectParameterEdit>(std::move(label), sequenceId, clipId, 0, std::move(key), time,
                                               OnGeneratedParameters(clipId, time, std::move(work)));
}

ProjectCommandPtr SetGeneratedVisualParameterAnimated(uint64_t sequenceId, uint64_t clipId, std::wstring path,
                                                      bool animated, int64_t time) {
  Work work = OnPath(std::move(path), [animated](ResolvedEffectParameter& r, int64_t t) {
    if (!r.curve->keys.empty() == animated) return false;
    if (animated) {
      r.curve->EnableAnimation(t);
    } else {
      r.curve->DisableAnimation(t);
    }
    return true;
  });
  return std::make_unique<SequenceEdit>(animated ? L"Enable Animation" : L"Disable Animation", sequenceId,
                                        OnGeneratedParameters(clipId, time, std::move(work)));
}

ProjectCommandPtr SetGeneratedVisualParameterKeyframeAt(uint64_t sequenceId, uint64_t clipId, std::wstring path,
                                                        int64_t time, bool present) {
  Work work = OnPath(std::move(path), [present](ResolvedEffectParameter& r, int64_t t) {
    zk::Curve& curve = *r.curve;
    if (present) {
      if (curve.keys.empty() || curve.KeyAt(t) != nullptr) return false;
      curve.SetKeyValue(t, curve.Evaluate(t));
      return true;
    }
    return curve.RemoveKeyHolding(t);
  });
  return std::make_unique<SequenceEdit>(present ? L"Add Keyframe" : L"Delete Keyframe", sequenceId,
                                        OnGeneratedParameters(clipId, time, std::move(work)));
}

ProjectCommandPtr SetGeneratedVisualParameterCurve(uint64_t sequenceId, uint64_t clipId, std::wstring path,
                                                   zk::Curve curve, std::wstring label) {
  if (label.empty()) label = L"Adjust " + path + L" Keyframes";
  Work work = OnPath(std::move(path), [curve = std::move(curve)](ResolvedEffectParameter& r, int64_t) {
    if (*r.curve == curve) return false;
    *r.curve = curve;
    return true;
  });
  return std::make_unique<SequenceEdit>(std::move(label), sequenceId,
                                        OnGeneratedParameters(clipId, 0, std::move(work)));
}

ProjectCommandPtr ResetGeneratedVisualParameter(uint64_t sequenceId, uint64_t clipId, std::wstring path) {
  std::wstring label = L"Reset " + path;
  Work work = OnPath(std::move(path), [](ResolvedEffectParameter& r, int64_t) {
    if (r.curve->keys.empty() && r.curve->constant == r.defaultValue) return false;
    *r.curve = zk::ConstantCurve(r.defaultValue);
    return true;
  });
  return std::make_unique<SequenceEdit>(std::move(label), sequenceId,
                                        OnGeneratedParameters(clipId, 0, std::move(work)));
}

}  // namespace mt::project::commands
