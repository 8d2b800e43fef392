#include "project/commands/clip/MaskCommands.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "project/MaskRules.h"
#include "project/commands/clip/EffectParameterEdit.h"
#include "project/commands/clip/EffectStack.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {

namespace {

uint64_t ClipMaskMemory(const Project& project, uint64_t sequenceId, uint64_t clipId) {
  const Sequence* sequence = project.FindSequence(sequenceId);
  const Clip* clip = sequence != nullptr ? sequence->FindClip(clipId) : nullptr;
  if (clip == nullptr) return 0;
  uint64_t bytes = 0;
  for (const Mask& mask : clip->masks) bytes += MaskMemoryCost(mask);
  return bytes;
}

// A mask command: counts its own copy of mask data and the largest mask lists it saw.
template <class Base>
class MaskEdit final : public Base {
 public:
  template <class... BaseArgs>
  MaskEdit(uint64_t sequenceId, uint64_t clipId, uint64_t payloadCost, BaseArgs&&... base)
      : Base(std::forward<BaseArgs>(base)...), sequenceId_(sequenceId), clipId_(clipId), payloadCost_(payloadCost) {}

  bool Apply(Project& project) override {
    const uint64_t before = ClipMaskMemory(project, sequenceId_, clipId_);
    const bool applied = Base::Apply(project);
    peakMaskMemory_ = std::max(peakMaskMemory_, before + ClipMaskMemory(project, sequenceId_, clipId_));
    return applied;
  }

  bool CoalesceWith(const ProjectCommand& newer) override {
    if constexpr (std::is_same_v<Base, EffectParameterEdit>) {
      const auto* other = dynamic_cast<const MaskEdit*>(&newer);
      if (other == nullptr || !Base::CoalesceWith(newer)) return false;
      peakMaskMemory_ = std::max(peakMaskMemory_, other->peakMaskMemory_);
      return true;
    } else {
      return false;  // every add, replacement, removal and binding is its own step
    }
  }

  uint64_t MemoryCost() const override { return Base::MemoryCost() + payloadCost_ + peakMaskMemory_; }

 private:
  uint64_t sequenceId_ = 0;
  uint64_t clipId_ = 0;
  uint64_t payloadCost_ = 0;
  uint64_t peakMaskMemory_ = 0;
};

using MaskSequenceEdit = MaskEdit<SequenceEdit>;

bool IsPictureClip(const Clip& clip) {
  return clip.kind != ClipKind::Audio && clip.kind != ClipKind::Transcript;
}

bool CurveFinite(const zk::Curve& curve) {
  if (!std::isfinite(curve.constant)) return false;
  return std::all_of(curve.keys.begin(), curve.keys.end(), [](const zk::Keyframe& k) {
    return std::isfinite(k.value) && std::isfinite(k.inHandleX) && std::isfinite(k.inHandleY) &&
           std::isfinite(k.outHandleX) && std::isfinite(k.outHandleY);
  });
}

// Draws a fresh id into `id`; false when the project has none left.
bool Fresh(Project& project, uint64_t& id) {
  id = project.AllocateId();
  return id != 0;
}

}  // namespace

ProjectCommandPtr AddMask(uint64_t sequenceId, uint64_t clipId, Mask mask, bool asAlphaMask) {
  const uint64_t payload = MaskMemoryCost(mask);
  return std::make_unique<MaskSequenceEdit>(
      sequenceId, clipId, payload, L"Add Mask", sequenceId,
      SequenceEdit::ExplainedEditFunction(
          [clipId, mask = std::move(mask), asAlphaMask](Project& project, Sequence& sequence, Refusal& why) {
            Clip* clip = FindEditableClip(sequence, clipId, why);
            if (clip == nullptr) return EditResult::Failed;
            if (!IsPictureClip(*clip)) return Refuse(why, RefusalCode::TrackRefusesClip, ClipRef(clipId));
            if (clip->masks.size() >= kMaxClipMasks) return Refuse(why, RefusalCode::TooManyMasks, ClipRef(clipId));
            project.EnsureUnique();
            Mask copy = mask;
            bool drawn = Fresh(project, copy.id);
            for (MaskContour& contour : copy.contours) {
              drawn = drawn && Fresh(project, contour.id);
              for (MaskPoint& point : contour.points) drawn = drawn && Fresh(project, point.id);
            }
            if (!drawn) return Refuse(why, RefusalCode::IdsExhausted);
            if (!ValidateMask(copy)) return Refuse(why, RefusalCode::MaskInvalid, ClipRef(clipId));
            if (asAlphaMask) clip->alphaMaskId = copy.id;
            clip->masks.push_back(std::move(copy));
            return EditResult::Changed;
          }));
}

ProjectCommandPtr UpdateMask(uint64_t sequenceId, uint64_t clipId, Mask mask, Refusal* why) {
  if (!ValidateMask(mask)) return RefuseCommand(why, RefusalCode::MaskInvalid, ClipRef(clipId));
  const uint64_t payload = MaskMemoryCost(mask);
  return std::make_unique<MaskSequenceEdit>(
      sequenceId, clipId, payload, L"Edit Mask", sequenceId,
      SequenceEdit::ExplainedEditFunction(
          [clipId, mask = std::move(mask)](Project& project, Sequence& sequence, Refusal& refusal) {
            Clip* clip = FindEditableClip(sequence, clipId, refusal);
            if (clip == nullptr) return EditResult::Failed;
            Mask* present = clip->FindMask(mask.id);
            if (present == nullptr) return Refuse(refusal, RefusalCode::MaskMissing, ClipRef(clipId));
            if (*present == mask) return EditResult::Unchanged;
            std::set<uint64_t> known;
            for (const MaskContour& contour : present->contours) {
              known.insert(contour.id);
              for (const MaskPoint& point : contour.points) known.insert(point.id);
            }
            Mask copy = mask;
            bool drawn = true;
            for (MaskContour& contour : copy.contours) {
              if (!known.contains(contour.id)) drawn = drawn && Fresh(project, contour.id);
              for (MaskPoint& point : contour.points) {
                if (!known.contains(point.id)) drawn = drawn && Fresh(project, point.id);
              }
            }
            if (!drawn) return Refuse(refusal, RefusalCode::IdsExhausted);
            *present = std::move(copy);
            return EditResult::Changed;
          }));
}

ProjectCommandPtr RemoveMask(uint64_t sequenceId, uint64_t clipId, uint64_t maskId) {
  return std::make_unique<MaskSequenceEdit>(
      sequenceId, clipId, 0, L"Remove Mask", sequenceId,
      SequenceEdit::ExplainedEditFunction([clipId, maskId](Project&, Sequence& sequence, Refusal& why) {
        Clip* clip = FindEditableClip(sequence, clipId, why);
        if (clip == nullptr) return EditResult::Failed;
        if (clip->FindMask(maskId) == nullptr) return Refuse(why, RefusalCode::MaskMissing, ClipRef(clipId));
        std::erase_if(clip->masks, [maskId](const Mask& m) { return m.id == maskId; });
        if (clip->alphaMaskId == maskId) clip->alphaMaskId = 0;
        for (Effect& effect : clip->effects) {
          if (effect.maskId != maskId) continue;
          effect.maskId = 0;
          effect.maskInverted = false;
        }
        return EditResult::Changed;
      }));
}

ProjectCommandPtr BindMask(uint64_t sequenceId, uint64_t clipId, uint64_t maskId, uint64_t effectId, bool invert) {
  return std::make_unique<MaskSequenceEdit>(
      sequenceId, clipId, 0, L"Bind Mask", sequenceId,
      SequenceEdit::ExplainedEditFunction([=](Project&, Sequence& sequence, Refusal& why) {
        Clip* clip = FindEditableClip(sequence, clipId, why);
        if (clip == nullptr) return EditResult::Failed;
        if (!IsPictureClip(*clip)) return Refuse(why, RefusalCode::TrackRefusesClip, ClipRef(clipId));
        if (maskId != 0 && clip->FindMask(maskId) == nullptr) {
          return Refuse(why, RefusalCode::MaskMissing, ClipRef(clipId));
        }
        if (effectId == 0) {
          // The alpha mask cuts the whole clip out; an inverted cut-out has no meaning there.
          if (invert) return Refuse(why, RefusalCode::EffectRefused, ClipRef(clipId));
          if (clip->alphaMaskId == maskId) return EditResult::Unchanged;
          clip->alphaMaskId = maskId;
          return EditResult::Changed;
        }
        Effect* effect = clip->FindEffect(effectId);
        if (effect == nullptr) return Refuse(why, RefusalCode::EffectMissing, ClipRef(clipId));
        if (ProgramUnitOf(effect->type) != ProgramUnit::VideoEffects || effect->type == EffectType::Transform ||
            effect->type == EffectType::Cutout) {
          return Refuse(why, RefusalCode::EffectRefused, ClipRef(clipId));
        }
        const bool inverted = maskId != 0 && invert;
        if (effect->maskId == maskId && effect->maskInverted == inverted) return EditResult::Unchanged;
        effect->maskId = maskId;
        effect->maskInverted = inverted;
        return EditResult::Changed;
      }));
}

ProjectCommandPtr SetMaskCurve(uint64_t sequenceId, uint64_t clipId, uint64_t maskId, std::wstring curveName,
                               zk::Curve curve, Refusal* why) {
  if (!CurveFinite(curve)) return RefuseCommand(why, RefusalCode::InvalidValue, ClipRef(clipId));
  const uint64_t payload = curve.keys.capacity() * sizeof(zk::Keyframe);
  std::wstring label = L"Edit Mask " + curveName;
  return std::make_unique<MaskEdit<EffectParameterEdit>>(
      sequenceId, clipId, payload, std::move(label), sequenceId, clipId, maskId, curveName, int64_t{0},
      SequenceEdit::ExplainedEditFunction(
          [clipId, maskId, curveName, curve = std::move(curve)](Project&, Sequence& sequence, Refusal& refusal) {
            Clip* clip = FindEditableClip(sequence, clipId, refusal);
            if (clip == nullptr) return EditResult::Failed;
            Mask* present = clip->FindMask(maskId);
            if (present == nullptr) return Refuse(refusal, RefusalCode::MaskMissing, ClipRef(clipId));
            Mask copy = *present;
            if (IsMaskOption(curveName)) EnableMaskOptionAnimation(copy, curveName);
            zk::Curve* target = ResolveMaskCurve(copy, curveName);
            if (target == nullptr) return Refuse(refusal, RefusalCode::ParameterMissing, ClipRef(clipId));
            if (*target == curve && target->constant == curve.constant) return EditResult::Unchanged;
            target->constant = curve.constant;
            target->keys = curve.keys;
            if (!ValidateMask(copy)) return Refuse(refusal, RefusalCode::MaskInvalid, ClipRef(clipId));
            *present = std::move(copy);
            return EditResult::Changed;
          }));
}

}  // namespace mt::project::commands
