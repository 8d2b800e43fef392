#include "project/commands/clip/ColorGrade.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/core/Time.h"
#include "project/commands/clip/EffectParameterEdit.h"
#include "project/commands/clip/EffectStack.h"
#include "project/edit/SequenceEdit.h"
#include "project/effects/MakeEffect.h"

namespace mt::project::commands {

namespace {

bool AllFinite(const std::vector<ColorGradeValue>& values) {
  return std::all_of(values.begin(), values.end(), [](const ColorGradeValue& v) { return std::isfinite(v.value); });
}

bool NamesAnyLookParameter(const std::vector<ColorGradeValue>& values) {
  const Effect look = MakeEffect(EffectType::Look, 0);
  return std::any_of(values.begin(), values.end(),
                     [&look](const ColorGradeValue& v) { return look.Find(v.name) != nullptr; });
}

bool WriteColorGrade(Project& project, Clip& clip, const std::vector<ColorGradeValue>& values, int64_t curveTime) {
  auto existing = std::find_if(clip.effects.begin(), clip.effects.end(),
                               [](const Effect& e) { return e.type == EffectType::Look; });
  Effect look = existing != clip.effects.end() ? *existing : MakeEffect(EffectType::Look, 0);
  bool changed = false;
  for (const ColorGradeValue& v : values) {
    EffectParam* param = look.Find(v.name);
    if (param == nullptr) continue;
    const double value = std::clamp(v.value, param->Descriptor().minimum, param->Descriptor().maximum);
    changed = WriteScalar(param->value, value, curveTime) || changed;
  }
  if (!changed) return false;
  if (existing != clip.effects.end()) {
    *existing = std::move(look);
    return true;
  }
  project.EnsureUnique();
  look.id = project.AllocateId();
  if (look.id == 0) return false;
  clip.effects.push_back(std::move(look));
  return true;
}

// The work of both commands over (clip id, values) pairs.
template <class ValuesOf>
EditResult GradeClips(Project& project, Sequence& sequence, const std::vector<uint64_t>& clipIds, int64_t time,
                      Refusal& why, const ValuesOf& valuesOf) {
  bool changed = false;
  RefusalCode skipped = RefusalCode::None;
  for (size_t i = 0; i < clipIds.size(); ++i) {
    Refusal reason;
    Clip* clip = FindEditableClip(sequence, clipIds[i], reason);
    if (clip == nullptr) {
      skipped = reason.code;
      continue;
    }
    if (clip->kind == ClipKind::Audio) continue;
    int64_t curveTime = 0;
    if (!zk::CheckedSub(time, clip->timelineStart, &curveTime)) {
      skipped = RefusalCode::OutsideProjectRange;
      continue;
    }
    changed = WriteColorGrade(project, *clip, valuesOf(i), curveTime) || changed;
  }
  if (changed) return EditResult::Changed;
  if (skipped != RefusalCode::None) return Refuse(why, skipped);
  return EditResult::Unchanged;
}

}  // namespace

ProjectCommandPtr SetColorGradeParameters(uint64_t sequenceId, std::vector<uint64_t> clipIds,
                                          std::vector<ColorGradeValue> values, int64_t time, std::wstring key,
                                          std::wstring label, Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven);
  if (values.empty() || key.empty()) return RefuseCommand(why, RefusalCode::ParameterMissing);
  if (!AllFinite(values)) return RefuseCommand(why, RefusalCode::InvalidValue);
  MultiClipParameterKey foldKey{.clipIds = clipIds, .path = std::move(key), .time = time};
  return std::make_unique<MultiClipParameterEdit>(std::move(label), sequenceId, std::move(foldKey),
                                                  [clipIds = std::move(clipIds), values = std::move(values), time](
                                                      Project& project, Sequence& sequence, Refusal& refusal) {
                                                    // A batch that names nothing the Look has is reported, not taken as nothing to do.
                                                    if (!NamesAnyLookParameter(values))
                                                      return Refuse(refusal, RefusalCode::ParameterMissing);
                                                    return GradeClips(
                                                        project, sequence, clipIds, time,
                                                        refusal, [&values](size_t) -> const auto& { return values; });
                                                  });
}

ProjectCommandPtr SetColorGradeParametersEach(uint64_t sequenceId, std::vector<ClipColorGrade> grades, int64_t time,
                                              std::wstring label, Refusal* why) {
  if (grades.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven);
  if (label.empty()) return RefuseCommand(why, RefusalCode::Refused);
  for (const ClipColorGrade& grade : grades) {
    if (!AllFinite(grade.values)) return RefuseCommand(why, RefusalCode::InvalidValue, ClipRef(grade.clipId));
  }
  return std::make_unique<SequenceEdit>(
      std::move(label), sequenceId,
      [grades = std::move(grades), time](Project& project, Sequence& sequence, Refusal& refusal) {
        std::vector<uint64_t> clipIds;
        for (const ClipColorGrade& grade : grades) clipIds.push_back(grade.clipId);
        return GradeClips(
            project, sequence, clipIds, time, refusal, [&grades](size_t i) -> const auto& { return grades[i].values; });
      });
}

}  // namespace mt::project::commands
