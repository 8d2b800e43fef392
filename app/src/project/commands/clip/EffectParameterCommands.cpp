#include "project/commands/clip/EffectParameterCommands.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "framework/core/Time.h"
#include "project/commands/clip/EffectParameterEdit.h"
#include "project/commands/clip/EffectParameterPath.h"
#include "project/commands/clip/EffectStack.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {

namespace {

// What a command does to one resolved parameter, with the curve time in clip ticks.
using ParameterWork = std::function<EffectWork(ResolvedEffectParameter&, int64_t curveTime)>;

bool CurveTime(const Clip& clip, int64_t sequenceTime, int64_t* out) {
  return zk::CheckedSub(sequenceTime, clip.timelineStart, out);
}

EffectWork WriteClamped(ResolvedEffectParameter& p, double value, int64_t curveTime) {
  return WriteScalar(*p.curve, std::clamp(value, p.minimum, p.maximum), curveTime) ? EffectWork::Changed
                                                                                   : EffectWork::Unchanged;
}

// The one-clip edit: finds clip, effect and parameter, then runs `work`; a failed work
// (EffectWork::NotFound) fails the edit.
SequenceEdit::ExplainedEditFunction OneClipWork(uint64_t clipId, uint64_t effectId, std::wstring path, int64_t time,
                                                ParameterWork work) {
  return [=, path = std::move(path), work = std::move(work)](Project&, Sequence& sequence, Refusal& why) {
    Clip* clip = FindEditableClip(sequence, clipId, why);
    if (clip == nullptr) return EditResult::Failed;
    Effect* effect = clip->FindEffect(effectId);
    if (effect == nullptr) return Refuse(why, RefusalCode::EffectMissing, ClipRef(clipId));
    int64_t curveTime = 0;
    if (!CurveTime(*clip, time, &curveTime)) return Refuse(why, RefusalCode::OutsideProjectRange, ClipRef(clipId));
    ResolvedEffectParameter resolved = ResolveEffectPath(*effect, path);
    if (resolved.curve == nullptr) return Refuse(why, RefusalCode::ParameterMissing, ClipRef(clipId));
    switch (work(resolved, curveTime)) {
      case EffectWork::Changed:
        return EditResult::Changed;
      case EffectWork::Unchanged:
        return EditResult::Unchanged;
      case EffectWork::NotFound:
        break;
    }
    return Refuse(why, RefusalCode::NothingToDo, ClipRef(clipId));
  };
}

SequenceEdit::ExplainedEditFunction ManyClipWork(std::vector<uint64_t> clipIds, uint64_t effectId, std::wstring path,
                                                 int64_t time, ParameterWork work) {
  return [=, clipIds = std::move(clipIds), path = std::move(path), work = std::move(work)](Project&, Sequence& sequence,
                                                                                           Refusal& why) {
    bool outOfRange = false;
    const EditResult result = ForEachDescribedEffect(sequence, clipIds, effectId, why, [&](Clip& clip, Effect& effect) {
      int64_t curveTime = 0;
      if (!CurveTime(clip, time, &curveTime)) {
        outOfRange = true;
        return EffectWork::NotFound;
      }
      ResolvedEffectParameter resolved = ResolveEffectPath(effect, path);
      if (resolved.curve == nullptr) return EffectWork::NotFound;
      const EffectWork done = work(resolved, curveTime);
      return done == EffectWork::NotFound ? EffectWork::Unchanged : done;
    });
    if (result == EditResult::Failed && outOfRange) return Refuse(why, RefusalCode::OutsideProjectRange);
    return result;
  };
}

bool RefusesMany(const std::vector<uint64_t>& clipIds, uint64_t effectId, Refusal* why, ProjectCommandPtr* refusal) {
  if (clipIds.empty()) {
    *refusal = RefuseCommand(why, RefusalCode::NoClipsGiven);
    return true;
  }
  if (effectId == 0) {
    *refusal = RefuseCommand(why, RefusalCode::EffectMissing);
    return true;
  }
  return false;
}

std::wstring CurveLabel(std::wstring label, const std::wstring& path) {
  return label.empty() ? L"Adjust " + path + L" Keyframes" : std::move(label);
}

ParameterWork ReplaceCurve(zk::Curve curve) {
  return [curve = std::move(curve)](ResolvedEffectParameter& p, int64_t) {
    if (*p.curve == curve && p.curve->constant == curve.constant) return EffectWork::Unchanged;
    *p.curve = curve;
    return EffectWork::Changed;
  };
}

// `strict`: a curve already in the asked state fails (one clip) instead of staying.
ParameterWork SwitchAnimation(bool animated, bool strict) {
  return [animated, strict](ResolvedEffectParameter& p, int64_t curveTime) {
    if (p.curve->keys.empty() != animated) return strict ? EffectWork::NotFound : EffectWork::Unchanged;
    if (animated) {
      p.curve->EnableAnimation(curveTime);
    } else {
      p.curve->DisableAnimation(curveTime);
    }
    return EffectWork::Changed;
  };
}

EffectWork Reset(ResolvedEffectParameter& p, int64_t) {
  if (p.curve->keys.empty() && p.curve->constant == p.defaultValue) return EffectWork::Unchanged;
  *p.curve = zk::ConstantCurve(p.defaultValue);
  return EffectWork::Changed;
}

}  // namespace

ProjectCommandPtr SetEffectParameter(uint64_t sequenceId, std::vector<uint64_t> clipIds, uint64_t effectId,
                                     std::wstring path, double value, int64_t time, Refusal* why) {
  ProjectCommandPtr refusal;
  if (RefusesMany(clipIds, effectId, why, &refusal)) return refusal;
  if (!std::isfinite(value)) return RefuseCommand(why, RefusalCode::InvalidValue);
  std::wstring label = ParameterEditLabel(path);
  MultiClipParameterKey key{.clipIds = clipIds, .effectId = effectId, .path = path, .time = time};
  return std::make_unique<MultiClipParameterEdit>(
      std::move(label), sequenceId, std::move(key),
      ManyClipWork(std::move(clipIds), effectId, std::move(path), time,
                   [value](ResolvedEffectParameter& p, int64_t t) { return WriteClamped(p, value, t); }));
}

ProjectCommandPtr SetEffectParameter(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path,
                                     double value, int64_t time, Refusal* why) {
  if (!std::isfinite(value)) return RefuseCommand(why, RefusalCode::InvalidValue);
  std::wstring label = ParameterEditLabel(path);
  return std::make_unique<EffectParameterEdit>(
      std::move(label), sequenceId, clipId, effectId, path, time,
      OneClipWork(clipId, effectId, path, time,
                  [value](ResolvedEffectParameter& p, int64_t t) { return WriteClamped(p, value, t); }));
}

ProjectCommandPtr SetEffectParameters(uint64_t sequenceId, uint64_t clipId, uint64_t effectId,
                                      std::vector<EffectParameterValue> values, int64_t time, std::wstring key,
                                      std::wstring label, Refusal* why) {
  if (values.empty() || key.empty()) return RefuseCommand(why, RefusalCode::ParameterMissing);
  for (const EffectParameterValue& v : values) {
    if (!std::isfinite(v.value)) return RefuseCommand(why, RefusalCode::InvalidValue);
  }
  return std::make_unique<EffectParameterEdit>(
      std::move(label), sequenceId, clipId, effectId, std::move(key), time,
      [=, values = std::move(values)](Project&, Sequence& sequence, Refusal& refusal) {
        Clip* clip = FindEditableClip(sequence, clipId, refusal);
        if (clip == nullptr) return EditResult::Failed;
        Effect* effect = clip->FindEffect(effectId);
        if (effect == nullptr) return Refuse(refusal, RefusalCode::EffectMissing, ClipRef(clipId));
        int64_t curveTime = 0;
        if (!CurveTime(*clip, time, &curveTime)) {
          return Refuse(refusal, RefusalCode::OutsideProjectRange, ClipRef(clipId));
        }
        bool changed = false;
        for (const EffectParameterValue& v : values) {
          ResolvedEffectParameter resolved = ResolveEffectPath(*effect, v.path);
          if (resolved.curve == nullptr) return Refuse(refusal, RefusalCode::ParameterMissing, ClipRef(clipId));
          changed = WriteClamped(resolved, v.value, curveTime) == EffectWork::Changed || changed;
        }
        return changed ? EditResult::Changed : EditResult::Unchanged;
      });
}

ProjectCommandPtr SetEffectParameterCurve(uint64_t sequenceId, std::vector<uint64_t> clipIds, uint64_t effectId,
                                          std::wstring path, zk::Curve curve, std::wstring label, Refusal* why) {
  ProjectCommandPtr refusal;
  if (RefusesMany(clipIds, effectId, why, &refusal)) return refusal;
  label = CurveLabel(std::move(label), path);
  return std::make_unique<SequenceEdit>(
      std::move(label), sequenceId,
      ManyClipWork(std::move(clipIds), effectId, std::move(path), 0, ReplaceCurve(std::move(curve))));
}

ProjectCommandPtr SetEffectParameterCurve(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path,
                                          zk::Curve curve, std::wstring label, Refusal*) {
  label = CurveLabel(std::move(label), path);
  return std::make_unique<SequenceEdit>(
      std::move(label), sequenceId, OneClipWork(clipId, effectId, std::move(path), 0, ReplaceCurve(std::move(curve))));
}

ProjectCommandPtr SetEffectParameterAnimated(uint64_t sequenceId, std::vector<uint64_t> clipIds, uint64_t effectId,
                                             std::wstring path, bool animated, int64_t time, Refusal* why) {
  ProjectCommandPtr refusal;
  if (RefusesMany(clipIds, effectId, why, &refusal)) return refusal;
  return std::make_unique<SequenceEdit>(
      animated ? L"Enable Animation" : L"Disable Animation", sequenceId,
      ManyClipWork(std::move(clipIds), effectId, std::move(path), time, SwitchAnimation(animated, false)));
}

ProjectCommandPtr SetEffectParameterAnimated(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path,
                                             bool animated, int64_t time) {
  return std::make_unique<SequenceEdit>(
      animated ? L"Enable Animation" : L"Disable Animation", sequenceId,
      OneClipWork(clipId, effectId, std::move(path), time, SwitchAnimation(animated, true)));
}

ProjectCommandPtr SetEffectParameterKeyframeAt(uint64_t sequenceId, std::vector<uint64_t> clipIds, uint64_t effectId,
                                               std::wstring path, int64_t time, bool present, Refusal* why) {
  ProjectCommandPtr refusal;
  if (RefusesMany(clipIds, effectId, why, &refusal)) return refusal;
  return std::make_unique<SequenceEdit>(present ? L"Add Keyframe" : L"Delete Keyframe", sequenceId,
                                        ManyClipWork(std::move(clipIds), effectId, std::move(path), time,
                                                     [present](ResolvedEffectParameter& p, int64_t t) {
                                                       zk::Curve& curve = *p.curve;
                                                       if (curve.keys.empty()) return EffectWork::Unchanged;
                                                       if (present) {
                                                         if (curve.KeyAt(t) != nullptr) return EffectWork::Unchanged;
                                                         curve.SetKey(t, curve.Evaluate(t), zk::Interpolation::Linear);
                                                         return EffectWork::Changed;
                                                       }
                                                       return curve.RemoveKeyHolding(t) ? EffectWork::Changed
                                                                                        : EffectWork::Unchanged;
                                                     }));
}

ProjectCommandPtr SetEffectKeyframeInterpolation(uint64_t sequenceId, uint64_t clipId, uint64_t effectId,
                                                 std::wstring path, int64_t time, zk::Interpolation interpolation) {
  return std::make_unique<SequenceEdit>(
      L"Set Interpolation", sequenceId,
      OneClipWork(clipId, effectId, std::move(path), time, [interpolation](ResolvedEffectParameter& p, int64_t t) {
        const zk::Keyframe* key = p.curve->KeyAt(t);
        if (key == nullptr || key->interpolation == interpolation) return EffectWork::NotFound;
        zk::Keyframe changed = *key;
        changed.interpolation = interpolation;
        p.curve->SetKey(changed);
        return EffectWork::Changed;
      }));
}

ProjectCommandPtr RemoveEffectKeyframe(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path,
                                       int64_t time) {
  return std::make_unique<SequenceEdit>(
      L"Delete Keyframe", sequenceId,
      OneClipWork(clipId, effectId, std::move(path), time, [](ResolvedEffectParameter& p, int64_t t) {
        return p.curve->RemoveKeyHolding(t) ? EffectWork::Changed : EffectWork::NotFound;
      }));
}

ProjectCommandPtr ResetEffectParameter(uint64_t sequenceId, std::vector<uint64_t> clipIds, uint64_t effectId,
                                       std::wstring path, Refusal* why) {
  ProjectCommandPtr refusal;
  if (RefusesMany(clipIds, effectId, why, &refusal)) return refusal;
  return std::make_unique<SequenceEdit>(L"Reset Effect Parameter", sequenceId,
                                        ManyClipWork(std::move(clipIds), effectId, std::move(path), 0, Reset));
}

ProjectCommandPtr ResetEffectParameter(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring path) {
  return std::make_unique<SequenceEdit>(L"Reset Effect Parameter", sequenceId,
                                        OneClipWork(clipId, effectId, std::move(path), 0, Reset));
}

}  // namespace mt::project::commands
