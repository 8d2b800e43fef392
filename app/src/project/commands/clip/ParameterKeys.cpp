#include "project/commands/clip/ParameterKeys.h"

#include <cmath>
#include <utility>

#include "project/edit/Refusal.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

template <typename ClipType>
auto AddressedCurve(ClipType& clip, const ParameterKeyTarget& target) -> decltype(CurveFor(clip, target.parameter)) {
  if (target.effectId == 0) return CurveFor(clip, target.parameter);
  auto* effect = clip.FindEffect(target.effectId);
  return effect == nullptr ? nullptr : ResolveEffectCurve(*effect, target.effectParameter);
}

bool IsPosition(const ParameterKeyTarget& target) {
  return target.effectId == 0 && (target.parameter == ParamId::PositionX || target.parameter == ParamId::PositionY);
}

EditResult ReplaceKeys(Sequence& sequence, const std::vector<ParameterKeyBatch>& batches, Refusal& why) {
  if (batches.empty()) return EditResult::Unchanged;
  bool changed = false;
  Refusal skipped;
  for (const ParameterKeyBatch& batch : batches) {
    const Track* track = std::as_const(sequence).FindTrackOfClip(batch.clipId);
    if (track == nullptr) {
      skipped = MakeRefusal(RefusalCode::ClipMissing, ClipRef(batch.clipId));
      continue;
    }
    if (track->Read().locked) {
      skipped = MakeRefusal(RefusalCode::TrackLocked, TrackRef(track->Id()));
      continue;
    }
    const Clip* current = track->FindClip(batch.clipId);
    const zk::Curve* before = AddressedCurve(*current, batch.target);
    if (before == nullptr) continue;
    zk::Curve replacement = zk::ConstantCurve(batch.newConstant.value_or(before->constant));
    for (const zk::Keyframe& key : batch.keys) replacement.SetKey(key);
    // Curve equality: keys alone for an animated curve, the constant for a flat one.
    if (replacement == *before) continue;

    Clip* clip = sequence.FindClip(batch.clipId);
    const std::vector<int64_t> positionTimes =
        IsPosition(batch.target) ? clip->motion.PositionKeyTimes() : std::vector<int64_t>{};
    *AddressedCurve(*clip, batch.target) = std::move(replacement);
    if (IsPosition(batch.target)) clip->motion.ReconcilePositionSpatialKeys(positionTimes);
    changed = true;
  }
  if (changed) return EditResult::Changed;
  if (skipped.code != RefusalCode::None) {
    why = skipped;
    return EditResult::Failed;
  }
  return EditResult::Unchanged;
}

}  // namespace

ProjectCommandPtr ReplaceParameterKeys(uint64_t sequenceId, std::vector<ParameterKeyBatch> batches,
                                       std::wstring label) {
  if (batches.empty()) return nullptr;
  for (const ParameterKeyBatch& batch : batches) {
    if (batch.keys.size() > kMaxKeysPerBatch) return nullptr;
    if (batch.newConstant && !std::isfinite(*batch.newConstant)) return nullptr;
    for (const zk::Keyframe& key : batch.keys) {
      if (!std::isfinite(key.value)) return nullptr;
    }
  }
  if (label.empty()) label = L"Replace Keyframes";
  return std::make_unique<SequenceEdit>(
      std::move(label), sequenceId,
      SequenceEdit::ExplainedEditFunction([batches = std::move(batches)](Project&, Sequence& s, Refusal& why) {
        return ReplaceKeys(s, batches, why);
      }));
}

ProjectCommandPtr AnimateFromAudio(uint64_t sequenceId, uint64_t clipId, ParameterKeyTarget target,
                                   std::vector<zk::Keyframe> keys, std::wstring_view parameterName) {
  if (keys.empty()) return nullptr;
  std::wstring label = L"Animate ";
  label += parameterName.empty() ? std::wstring_view(L"Parameter") : parameterName;
  label += L" from Audio";
  std::vector<ParameterKeyBatch> batches;
  batches.push_back({clipId, std::move(target), std::move(keys), std::nullopt});
  return ReplaceParameterKeys(sequenceId, std::move(batches), std::move(label));
}

}  // namespace mt::project::commands
