#include "project/commands/clip/ParameterCurves.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "framework/core/Time.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {

namespace {

bool KeyFinite(const zk::Keyframe& k) noexcept {
  return std::isfinite(k.value) && std::isfinite(k.inHandleX) && std::isfinite(k.inHandleY) &&
         std::isfinite(k.outHandleX) && std::isfinite(k.outHandleY);
}

// A curve the model can hold: finite numbers and keys in strictly increasing time (key
// lookups search by time and would miss keys of an unsorted list).
bool CurveUsable(const zk::Curve& curve) noexcept {
  if (!std::isfinite(curve.constant)) return false;
  for (size_t i = 0; i < curve.keys.size(); ++i) {
    if (!KeyFinite(curve.keys[i])) return false;
    if (i > 0 && curve.keys[i - 1].time >= curve.keys[i].time) return false;
  }
  return true;
}

bool ChangesUsable(const std::vector<ParameterCurveChange>& changes) noexcept {
  return std::all_of(changes.begin(), changes.end(),
                     [](const ParameterCurveChange& c) { return CurveUsable(c.curve); });
}

bool HasKeyAt(const zk::Curve& curve, int64_t time) noexcept {
  return curve.KeyAt(time) != nullptr;
}

// Spatial keys on X or Y key times, in strictly increasing time, with finite tangents.
bool PathUsable(const zk::Curve& x, const zk::Curve& y, const std::vector<SpatialPositionKey>& keys) noexcept {
  for (size_t i = 0; i < keys.size(); ++i) {
    const SpatialPositionKey& k = keys[i];
    if (!std::isfinite(k.outTangentX) || !std::isfinite(k.outTangentY) || !std::isfinite(k.inTangentX) ||
        !std::isfinite(k.inTangentY)) {
      return false;
    }
    if (i > 0 && keys[i - 1].time >= k.time) return false;
    if (!HasKeyAt(x, k.time) && !HasKeyAt(y, k.time)) return false;
  }
  return true;
}

bool KnownInterpolation(zk::Interpolation interpolation) noexcept {
  return interpolation == zk::Interpolation::Hold || interpolation == zk::Interpolation::Linear ||
         interpolation == zk::Interpolation::Bezier;
}

// What an edit came to on one clip.
enum class Outcome { Unreachable, NoCurve, NoKey, Unchanged, Changed };

// Runs `change(clip, clipTime)` on a copy of the reachable clip and writes the copy back
// when it reports Changed, so that a pivot settled for a write that turned out to change
// nothing is not kept. A clip time outside the tick range makes the clip unreachable.
template <typename Change>
Outcome OnClip(Sequence& sequence, uint64_t clipId, int64_t time, Refusal* why, Change change) {
  const Clip* current = ReachableClip(sequence, clipId, why);
  if (current == nullptr) return Outcome::Unreachable;
  int64_t clipTime = 0;
  if (!zk::CheckedSub(time, current->timelineStart, &clipTime)) {
    Refuse(why, RefusalCode::OutsideProjectRange, ClipRef(clipId));
    return Outcome::Unreachable;
  }
  Clip clip = *current;
  const Outcome outcome = change(clip, clipTime);
  if (outcome == Outcome::Changed) *sequence.FindClip(clipId) = std::move(clip);
  return outcome;
}

// The one-clip result: a missing curve or key fails with its own code.
EditResult OneClipResult(Outcome outcome, uint64_t clipId, Refusal& why) {
  switch (outcome) {
    case Outcome::Unreachable:
      return EditResult::Failed;
    case Outcome::NoCurve:
      return Refuse(why, RefusalCode::ParameterMissing, ClipRef(clipId));
    case Outcome::NoKey:
      return Refuse(why, RefusalCode::KeyframeMissing, ClipRef(clipId));
    case Outcome::Unchanged:
      return EditResult::Unchanged;
    case Outcome::Changed:
      return EditResult::Changed;
  }
  return EditResult::Failed;
}

// The many-clip result: changed when any clip changed; otherwise failed (with the first
// unreachable clip's reason) when any was unreachable; otherwise nothing to do. Clips
// without the curve or in the asked state are passed over.
template <typename Change>
EditResult OnEachClip(Sequence& sequence, const std::vector<uint64_t>& clipIds, int64_t time, Refusal& why,
                      Change change) {
  bool changed = false;
  bool carried = false;  // some reachable clip has the parameter
  uint64_t firstWithout = 0;
  Refusal unreachable;
  for (uint64_t clipId : clipIds) {
    Refusal reason;
    const Outcome outcome = OnClip(sequence, clipId, time, &reason, change);
    if (outcome == Outcome::Changed) changed = true;
    if (outcome == Outcome::Unreachable && unreachable.code == RefusalCode::None) unreachable = reason;
    if (outcome == Outcome::NoCurve && firstWithout == 0) firstWithout = clipId;
    if (outcome != Outcome::Unreachable && outcome != Outcome::NoCurve) carried = true;
  }
  if (changed) return EditResult::Changed;
  if (unreachable.code != RefusalCode::None) {
    why = unreachable;
    return EditResult::Failed;
  }
  // A batch whose parameter no longer exists on any of its clips is the caller's error,
  // not a state that already holds.
  if (!carried && firstWithout != 0) {
    why = MakeRefusal(RefusalCode::ParameterMissing, ClipRef(firstWithout));
    return EditResult::Failed;
  }
  return EditResult::Unchanged;
}

// Runs `edit` on one of the clip's curves: the pivot settled first for a transform
// parameter (when `settlePivot`), the path reconciled with the position key times taken
// before, for Position X or Y. `edit` answers whether it changed the curve.
template <typename Edit>
Outcome EditCurve(const Project& project, const Sequence& sequence, Clip& clip, ParamId id, bool settlePivot,
                  Edit edit) {
  if (CurveFor(clip, id) == nullptr) return Outcome::NoCurve;
  if (settlePivot && IsTransformParameter(id)) MaterializeDefaultMotionAnchor(project, sequence, clip);
  const std::vector<int64_t> keyTimes = clip.motion.PositionKeyTimes();
  if (!edit(*CurveFor(clip, id))) return Outcome::Unchanged;
  if (IsPositionParameter(id)) clip.motion.ReconcilePositionSpatialKeys(keyTimes);
  return Outcome::Changed;
}

// Replaces the listed curves of one clip: all or nothing, the pivot settled once and the
// path reconciled once.
Outcome ReplaceCurves(const Project& project, const Sequence& sequence, Clip& clip,
                      const std::vector<ParameterCurveChange>& changes) {
  std::vector<const ParameterCurveChange*> differing;
  for (const ParameterCurveChange& change : changes) {
    const zk::Curve* curve = CurveFor(clip, change.parameter);
    if (curve == nullptr) return Outcome::NoCurve;
    if (!(*curve == change.curve)) differing.push_back(&change);
  }
  if (differing.empty()) return Outcome::Unchanged;
  const auto any = [&](bool (*test)(ParamId) noexcept) {
    return std::any_of(differing.begin(), differing.end(),
                       [test](const ParameterCurveChange* c) { return test(c->parameter); });
  };
  if (any(&IsTransformParameter)) MaterializeDefaultMotionAnchor(project, sequence, clip);
  const std::vector<int64_t> keyTimes = clip.motion.PositionKeyTimes();
  for (const ParameterCurveChange* change : differing) *CurveFor(clip, change->parameter) = change->curve;
  if (any(&IsPositionParameter)) clip.motion.ReconcilePositionSpatialKeys(keyTimes);
  return Outcome::Changed;
}

bool NamesAParameterTwice(const std::vector<ParameterCurveChange>& changes) {
  for (size_t i = 0; i < changes.size(); ++i) {
    for (size_t j = i + 1; j < changes.size(); ++j) {
      if (changes[i].parameter == changes[j].parameter) return true;
    }
  }
  return false;
}

ProjectCommandPtr RefuseWithSentence(Refusal* why, RefusalCode code, ObjectRef object, std::wstring sentence) {
  Refuse(why, code, object, std::move(sentence));
  return nullptr;
}

SequenceEdit::ExplainedEditFunction ReplaceCurvesOnClip(uint64_t clipId, std::vector<ParameterCurveChange> changes) {
  return [clipId, changes = std::move(changes)](Project& project, Sequence& sequence, Refusal& why) {
    const Outcome outcome = OnClip(sequence, clipId, 0, &why, [&](Clip& clip, int64_t) {
      return ReplaceCurves(project, sequence, clip, changes);
    });
    return OneClipResult(outcome, clipId, why);
  };
}

std::unique_ptr<SequenceEdit> Edit(std::wstring label, uint64_t sequenceId, SequenceEdit::ExplainedEditFunction edit) {
  return std::make_unique<SequenceEdit>(std::move(label), sequenceId, std::move(edit));
}

const wchar_t* AnimationLabel(bool animated) noexcept {
  return animated ? L"Enable Animation" : L"Disable Animation";
}

// Turns animation on or off at `clipTime`; Unchanged when the curve already is so.
auto SwitchAnimation(const Project& project, const Sequence& sequence, ParamId id, bool animated) {
  return [&project, &sequence, id, animated](Clip& clip, int64_t clipTime) {
    const zk::Curve* curve = CurveFor(clip, id);
    if (curve == nullptr) return Outcome::NoCurve;
    if (!curve->keys.empty() == animated) return Outcome::Unchanged;
    return EditCurve(project, sequence, clip, id, true, [animated, clipTime](zk::Curve& c) {
      if (animated) {
        c.EnableAnimation(clipTime);
      } else {
        c.DisableAnimation(clipTime);
      }
      return true;
    });
  };
}

}  // namespace

ProjectCommandPtr SetParameterCurve(uint64_t sequenceId, uint64_t clipId, ParamId id, zk::Curve curve,
                                    std::wstring label, Refusal* why) {
  if (!CurveUsable(curve)) return RefuseCommand(why, RefusalCode::InvalidValue, ClipRef(clipId));
  if (label.empty()) label = std::wstring(L"Adjust ") + ParameterName(id);
  std::vector<ParameterCurveChange> changes{{id, std::move(curve)}};
  return Edit(std::move(label), sequenceId, ReplaceCurvesOnClip(clipId, std::move(changes)));
}

ProjectCommandPtr SetParameterCurves(uint64_t sequenceId, uint64_t clipId, std::vector<ParameterCurveChange> changes,
                                     std::wstring label, Refusal* why) {
  if (changes.empty()) return RefuseCommand(why, RefusalCode::NothingToDo, ClipRef(clipId));
  if (label.empty()) return RefuseCommand(why, RefusalCode::Refused, ClipRef(clipId));
  if (NamesAParameterTwice(changes)) {
    return RefuseWithSentence(why, RefusalCode::Refused, ClipRef(clipId),
                              L"A parameter was named twice in one edit. Name each parameter once.");
  }
  if (!ChangesUsable(changes)) return RefuseCommand(why, RefusalCode::InvalidValue, ClipRef(clipId));
  return Edit(std::move(label), sequenceId, ReplaceCurvesOnClip(clipId, std::move(changes)));
}

ProjectCommandPtr SetParameterCurves(uint64_t sequenceId, std::vector<uint64_t> clipIds,
                                     std::vector<ParameterCurveChange> changes, int64_t time, std::wstring label,
                                     Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven);
  if (changes.empty()) return RefuseCommand(why, RefusalCode::NothingToDo);
  if (!ChangesUsable(changes)) return RefuseCommand(why, RefusalCode::InvalidValue);
  if (label.empty()) label = L"Adjust Motion";
  return Edit(
      std::move(label), sequenceId,
      [clipIds = std::move(clipIds), changes = std::move(changes), time](Project& project, Sequence& sequence,
                                                                         Refusal& why) {
        const uint64_t leadId = clipIds.front();
        const Clip* lead = sequence.FindClip(leadId);
        if (lead == nullptr) return Refuse(why, RefusalCode::ClipMissing, ClipRef(leadId));
        int64_t leadTime = 0;
        if (!zk::CheckedSub(time, lead->timelineStart, &leadTime)) {
          return Refuse(why, RefusalCode::OutsideProjectRange, ClipRef(leadId));
        }
        bool isLead = true;
        const auto copyOnto = [&](Clip& clip, int64_t clipTime) {
          bool changed = false;
          for (const ParameterCurveChange& change : changes) {
            const Outcome outcome = EditCurve(project, sequence, clip, change.parameter, true, [&](zk::Curve& curve) {
              // The lead takes the keys; the others only the lead's value at
              // the time, so their own animation stays where it is.
              zk::Curve written = isLead ? change.curve : WithValueAt(curve, change.curve.Evaluate(leadTime), clipTime);
              if (written == curve) return false;
              curve = std::move(written);
              return true;
            });
            changed = changed || outcome == Outcome::Changed;
          }
          return changed ? Outcome::Changed : Outcome::Unchanged;
        };
        bool changed = false;
        Refusal unreachable;
        for (uint64_t clipId : clipIds) {
          isLead = clipId == leadId;
          Refusal reason;
          const Outcome outcome = OnClip(sequence, clipId, time, &reason, copyOnto);
          if (outcome == Outcome::Changed) changed = true;
          if (outcome == Outcome::Unreachable && unreachable.code == RefusalCode::None) unreachable = reason;
        }
        if (changed) return EditResult::Changed;
        if (unreachable.code != RefusalCode::None) {
          why = unreachable;
          return EditResult::Failed;
        }
        return EditResult::Unchanged;
      });
}

ProjectCommandPtr SetPositionPath(uint64_t sequenceId, uint64_t clipId, zk::Curve positionX, zk::Curve positionY,
                                  std::vector<SpatialPositionKey> spatialKeys, std::wstring label, Refusal* why) {
  if (label.empty()) return RefuseCommand(why, RefusalCode::Refused, ClipRef(clipId));
  if (!CurveUsable(positionX) || !CurveUsable(positionY) || !PathUsable(positionX, positionY, spatialKeys)) {
    return RefuseCommand(why, RefusalCode::InvalidValue, ClipRef(clipId));
  }
  return Edit(std::move(label), sequenceId,
              [clipId, x = std::move(positionX), y = std::move(positionY), keys = std::move(spatialKeys)](
                  Project& project, Sequence& sequence, Refusal& why) {
                const Outcome outcome = OnClip(sequence, clipId, 0, &why, [&](Clip& clip, int64_t) {
                  if (CurveFor(clip, ParamId::PositionX) == nullptr) return Outcome::NoCurve;
                  Motion& m = clip.motion;
                  if (m.positionX == x && m.positionY == y && m.positionSpatial == keys) return Outcome::Unchanged;
                  // The path is taken as given: reconciling would move keys the caller
                  // placed on purpose.
                  MaterializeDefaultMotionAnchor(project, sequence, clip);
                  m.positionX = x;
                  m.positionY = y;
                  m.positionSpatial = keys;
                  return Outcome::Changed;
                });
                return OneClipResult(outcome, clipId, why);
              });
}

ProjectCommandPtr SetParameterAnimated(uint64_t sequenceId, uint64_t clipId, ParamId id, bool animated, int64_t time,
                                       Refusal*) {
  return Edit(AnimationLabel(animated), sequenceId,
              [clipId, id, animated, time](Project& project, Sequence& sequence, Refusal& why) {
                return OneClipResult(
                    OnClip(sequence, clipId, time, &why, SwitchAnimation(project, sequence, id, animated)), clipId,
                    why);
              });
}

ProjectCommandPtr SetParameterAnimated(uint64_t sequenceId, std::vector<uint64_t> clipIds, ParamId id, bool animated,
                                       int64_t time, Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven);
  return Edit(AnimationLabel(animated), sequenceId,
              [clipIds = std::move(clipIds), id, animated, time](Project& project, Sequence& sequence, Refusal& why) {
                return OnEachClip(sequence, clipIds, time, why, SwitchAnimation(project, sequence, id, animated));
              });
}

ProjectCommandPtr SetParameterKeyframeAt(uint64_t sequenceId, std::vector<uint64_t> clipIds, ParamId id, int64_t time,
                                         bool add, Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven);
  return Edit(add ? L"Add Keyframe" : L"Delete Keyframe", sequenceId,
              [clipIds = std::move(clipIds), id, time, add](Project& project, Sequence& sequence, Refusal& why) {
                return OnEachClip(sequence, clipIds, time, why, [&](Clip& clip, int64_t clipTime) {
                  const zk::Curve* curve = CurveFor(clip, id);
                  if (curve == nullptr) return Outcome::NoCurve;
                  // Keys are added to curves already animated only: a key on a constant
                  // would animate a parameter the user never chose to animate.
                  if (curve->keys.empty()) return Outcome::Unchanged;
                  return EditCurve(project, sequence, clip, id, false, [add, clipTime](zk::Curve& c) {
                    if (!add) return c.RemoveKeyHolding(clipTime);
                    if (c.KeyAt(clipTime) != nullptr) return false;
                    c.SetKey(clipTime, c.Evaluate(clipTime), zk::Interpolation::Linear);
                    return true;
                  });
                });
              });
}

ProjectCommandPtr RemoveKeyframe(uint64_t sequenceId, uint64_t clipId, ParamId id, int64_t time, Refusal*) {
  return Edit(L"Delete Keyframe", sequenceId, [clipId, id, time](Project& project, Sequence& sequence, Refusal& why) {
    const Outcome outcome = OnClip(sequence, clipId, time, &why, [&](Clip& clip, int64_t clipTime) {
      const zk::Curve* curve = CurveFor(clip, id);
      if (curve == nullptr) return Outcome::NoCurve;
      if (curve->KeyAt(clipTime) == nullptr) return Outcome::NoKey;
      return EditCurve(project, sequence, clip, id, false,
                       [clipTime](zk::Curve& c) { return c.RemoveKeyHolding(clipTime); });
    });
    return OneClipResult(outcome, clipId, why);
  });
}

ProjectCommandPtr SetKeyframeInterpolation(uint64_t sequenceId, uint64_t clipId, ParamId id, int64_t time,
                                           zk::Interpolation interpolation, Refusal* why) {
  if (!KnownInterpolation(interpolation)) return RefuseCommand(why, RefusalCode::InvalidValue, ClipRef(clipId));
  return Edit(L"Set Interpolation", sequenceId,
              [clipId, id, time, interpolation](Project&, Sequence& sequence, Refusal& why) {
                const Outcome outcome = OnClip(sequence, clipId, time, &why, [&](Clip& clip, int64_t clipTime) {
                  zk::Curve* curve = CurveFor(clip, id);
                  if (curve == nullptr) return Outcome::NoCurve;
                  const zk::Keyframe* key = curve->KeyAt(clipTime);
                  if (key == nullptr) return Outcome::NoKey;
                  if (key->interpolation == interpolation) return Outcome::Unchanged;
                  zk::Keyframe changed = *key;
                  changed.interpolation = interpolation;
                  curve->SetKey(changed);
                  return Outcome::Changed;
                });
                return OneClipResult(outcome, clipId, why);
              });
}

}  // namespace mt::project::commands
