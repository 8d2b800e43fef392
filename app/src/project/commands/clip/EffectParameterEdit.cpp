#include "project/commands/clip/EffectParameterEdit.h"

#include <utility>

namespace mt::project::commands {

EffectParameterEdit::EffectParameterEdit(std::wstring label, uint64_t sequenceId, uint64_t clipId, uint64_t effectId,
                                         std::wstring path, int64_t time, EditFunction edit)
    : SequenceEdit(std::move(label), sequenceId, std::move(edit)),
      clipId_(clipId),
      effectId_(effectId),
      path_(std::move(path)),
      time_(time) {}

EffectParameterEdit::EffectParameterEdit(std::wstring label, uint64_t sequenceId, uint64_t clipId, uint64_t effectId,
                                         std::wstring path, int64_t time, ExplainedEditFunction edit)
    : SequenceEdit(std::move(label), sequenceId, std::move(edit)),
      clipId_(clipId),
      effectId_(effectId),
      path_(std::move(path)),
      time_(time) {}

bool EffectParameterEdit::CoalesceWith(const ProjectCommand& newer) {
  const auto* other = dynamic_cast<const EffectParameterEdit*>(&newer);
  if (other == nullptr || other->clipId_ != clipId_ || other->effectId_ != effectId_ || other->path_ != path_ ||
      other->time_ != time_) {
    return false;
  }
  AbsorbNewer(*other);
  return true;
}

bool WriteScalar(zk::Curve& curve, double value, int64_t time) {
  zk::Curve written = WithValueAt(curve, value, time);
  // An animated curve ignores its constant in equality; compare it too so that the
  // answer says whether anything stored changed.
  if (written == curve && written.constant == curve.constant) return false;
  curve = std::move(written);
  return true;
}

}  // namespace mt::project::commands
