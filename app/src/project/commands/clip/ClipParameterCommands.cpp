#include "project/commands/clip/ClipParameterCommands.h"

#include <cmath>
#include <string>
#include <utility>

#include "framework/core/Time.h"
#include "project/commands/clip/Coalescing.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {

namespace {

std::wstring SetLabel(ParamId id) {
  return std::wstring(L"Set ") + ParameterName(id);
}

bool SameColor(const zk::Color& a, const zk::Color& b) noexcept {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

enum class Write { Unreachable, NoCurve, Unchanged, Changed };

// One clip's parameter set to `value` at sequence time `time`: the pivot settled first
// for a transform parameter, the path kept on the position keys. The clip is written
// only when its curve changed.
Write WriteParameterValue(const Project& project, Sequence& sequence, uint64_t clipId, ParamId id, double value,
                          int64_t time, Refusal* why) {
  const Clip* current = ReachableClip(sequence, clipId, why);
  if (current == nullptr) return Write::Unreachable;
  if (CurveFor(*current, id) == nullptr) return Write::NoCurve;
  Clip clip = *current;
  if (IsTransformParameter(id)) MaterializeDefaultMotionAnchor(project, sequence, clip);
  const std::vector<int64_t> keyTimes = clip.motion.PositionKeyTimes();
  zk::Curve* curve = CurveFor(clip, id);
  zk::Curve written = WithValueAt(*curve, value, zk::SaturatingSub(time, clip.timelineStart));
  if (written == *curve) return Write::Unchanged;
  *curve = std::move(written);
  if (IsPositionParameter(id)) clip.motion.ReconcilePositionSpatialKeys(keyTimes);
  *sequence.FindClip(clipId) = std::move(clip);
  return Write::Changed;
}

bool FiniteColor(const zk::Color& c) noexcept {
  return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

bool AnyKind(const Clip&) {
  return true;
}
bool NotTitle(const Clip& clip) {
  return clip.kind != ClipKind::Title;
}

bool Finite(const std::optional<double>& value) {
  return !value || std::isfinite(*value);
}

}  // namespace

ProjectCommandPtr SetParameter(uint64_t sequenceId, uint64_t clipId, ParamId id, double value, int64_t time,
                               Refusal* why) {
  if (!std::isfinite(value)) return RefuseCommand(why, RefusalCode::InvalidValue, ClipRef(clipId));
  return std::make_unique<ParameterEdit>(
      SetLabel(id), sequenceId, clipId, id, time,
      [clipId, id, value, time](Project& project, Sequence& sequence, Refusal& refusal) {
        switch (WriteParameterValue(project, sequence, clipId, id, value, time, &refusal)) {
          case Write::Unreachable:
            return EditResult::Failed;
          case Write::NoCurve:
            return Refuse(refusal, RefusalCode::ParameterMissing, ClipRef(clipId));
          case Write::Unchanged:
            return EditResult::Unchanged;
          case Write::Changed:
            return EditResult::Changed;
        }
        return EditResult::Failed;
      });
}

ProjectCommandPtr SetParameter(uint64_t sequenceId, std::vector<uint64_t> clipIds, ParamId id, double value,
                               int64_t time, Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven);
  if (!std::isfinite(value)) return RefuseCommand(why, RefusalCode::InvalidValue);
  ClipsParameterKey key{clipIds, id, time};
  return std::make_unique<ClipsParameterEdit>(
      SetLabel(id), sequenceId, std::move(key),
      [clipIds = std::move(clipIds), id, value, time](Project& project, Sequence& sequence, Refusal& refusal) {
        bool changed = false;
        bool carried = false;
        Refusal unreachable;
        for (uint64_t clipId : clipIds) {
          Refusal reason;
          const Write result = WriteParameterValue(project, sequence, clipId, id, value, time, &reason);
          if (result == Write::Unreachable && unreachable.code == RefusalCode::None) unreachable = reason;
          if (result == Write::Changed) changed = true;
          if (result == Write::Changed || result == Write::Unchanged) carried = true;
        }
        if (changed) return EditResult::Changed;
        if (unreachable.code != RefusalCode::None) {
          refusal = unreachable;
          return EditResult::Failed;
        }
        // A batch whose parameter no longer exists on any of its clips is an error for
        // the caller to show, not a silent success.
        if (!carried) return Refuse(refusal, RefusalCode::ParameterMissing, ClipRef(clipIds.front()));
        return EditResult::Unchanged;
      });
}

ProjectCommandPtr SetBlendMode(uint64_t sequenceId, std::vector<uint64_t> clipIds, BlendMode mode) {
  if (clipIds.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(L"Set Blend Mode", sequenceId,
                                        [clipIds = std::move(clipIds), mode](Project&, Sequence& sequence) {
                                          return ForEachClip(sequence, clipIds, AnyKind, [mode](Clip& clip) {
                                            if (clip.blendMode == mode) return false;
                                            clip.blendMode = mode;
                                            return true;
                                          });
                                        });
}

ProjectCommandPtr SetScaleMode(uint64_t sequenceId, std::vector<uint64_t> clipIds, ScaleMode mode) {
  if (clipIds.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(L"Set Scale Mode", sequenceId,
                                        [clipIds = std::move(clipIds), mode](Project&, Sequence& sequence) {
                                          return ForEachClip(sequence, clipIds, NotTitle, [mode](Clip& clip) {
                                            if (clip.motion.scaleMode == mode) return false;
                                            clip.motion.scaleMode = mode;
                                            return true;
                                          });
                                        });
}

ProjectCommandPtr SetScaleFilter(uint64_t sequenceId, std::vector<uint64_t> clipIds, ScaleFilter filter) {
  if (clipIds.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(L"Set Scale Filter", sequenceId,
                                        [clipIds = std::move(clipIds), filter](Project&, Sequence& sequence) {
                                          return ForEachClip(sequence, clipIds, NotTitle, [filter](Clip& clip) {
                                            if (clip.motion.scaleFilter == filter) return false;
                                            clip.motion.scaleFilter = filter;
                                            return true;
                                          });
                                        });
}

ProjectCommandPtr SetClipBackground(uint64_t sequenceId, std::vector<uint64_t> clipIds, zk::Color color) {
  if (clipIds.empty()) return nullptr;
  if (!FiniteColor(color)) return nullptr;
  BackgroundKey key{clipIds};
  return std::make_unique<BackgroundEdit>(
      L"Set Background", sequenceId, std::move(key),
      [clipIds = std::move(clipIds), color](Project&, Sequence& sequence, Refusal&) {
        return ForEachClip(sequence, clipIds, NotTitle, [color](Clip& clip) {
          if (SameColor(clip.motion.background, color)) return false;
          clip.motion.background = color;
          return true;
        });
      });
}

ProjectCommandPtr SetBlankColor(uint64_t sequenceId, std::vector<uint64_t> clipIds, zk::Color color) {
  if (clipIds.empty()) return nullptr;
  if (!FiniteColor(color)) return nullptr;
  BlankColorKey key{clipIds};
  return std::make_unique<BlankColorEdit>(
      L"Set Blank Color", sequenceId, std::move(key),
      [clipIds = std::move(clipIds), color](Project&, Sequence& sequence, Refusal&) {
        const auto carriesFill = [](const Clip& clip) {
          return clip.kind == ClipKind::Blank || clip.kind == ClipKind::Visualization;
        };
        return ForEachClip(sequence, clipIds, carriesFill, [color](Clip& clip) {
          if (SameColor(clip.Extras().blankColor, color)) return false;
          clip.MutableExtras().blankColor = color;
          return true;
        });
      });
}

ProjectCommandPtr SetUniformScale(uint64_t sequenceId, std::vector<uint64_t> clipIds, bool linked, int64_t time) {
  if (clipIds.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(linked ? L"Link Scale" : L"Unlink Scale", sequenceId,
                                        [clipIds = std::move(clipIds), linked, time](Project&, Sequence& sequence) {
                                          return ForEachClip(sequence, clipIds, AnyKind, [linked, time](Clip& clip) {
                                            Motion& m = clip.motion;
                                            if (m.uniformScale == linked) return false;
                                            if (!linked && m.scaleWidth.keys.empty()) {
                                              m.scaleWidth.constant =
                                                  m.scale.Evaluate(zk::SaturatingSub(time, clip.timelineStart));
                                            }
                                            m.uniformScale = linked;
                                            return true;
                                          });
                                        });
}

ProjectCommandPtr SetUvTransform(uint64_t sequenceId, std::vector<uint64_t> clipIds, UvTransformEdit edit, int64_t time,
                                 Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven);
  if (edit == UvTransformEdit{}) return RefuseCommand(why, RefusalCode::NothingToDo);
  if (!Finite(edit.offsetU) || !Finite(edit.offsetV) || !Finite(edit.velocityU) || !Finite(edit.velocityV) ||
      !Finite(edit.tileU) || !Finite(edit.tileV) || !Finite(edit.rotation)) {
    return RefuseCommand(why, RefusalCode::InvalidValue);
  }
  return std::make_unique<SequenceEdit>(
      L"Set UV Transform", sequenceId, [clipIds = std::move(clipIds), edit, time](Project&, Sequence& sequence) {
        return ForEachClip(sequence, clipIds, AnyKind, [&edit, time](Clip& clip) {
          const UvTransform before = clip.motion.uv;
          UvTransform& uv = clip.motion.uv;
          if (edit.enabled) uv.enabled = *edit.enabled;
          if (edit.wrap) uv.wrap = *edit.wrap;
          const int64_t t = zk::SaturatingSub(time, clip.timelineStart);
          const std::pair<const std::optional<double>*, zk::Curve*> curves[] = {
              {&edit.offsetU, &uv.offsetU},     {&edit.offsetV, &uv.offsetV}, {&edit.velocityU, &uv.velocityU},
              {&edit.velocityV, &uv.velocityV}, {&edit.tileU, &uv.tileU},     {&edit.tileV, &uv.tileV},
              {&edit.rotation, &uv.rotation},
          };
          for (const auto& [value, curve] : curves) {
            if (*value) *curve = WithValueAt(*curve, **value, t);
          }
          return !(uv == before);
        });
      });
}

}  // namespace mt::project::commands
