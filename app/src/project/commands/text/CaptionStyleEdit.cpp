#include "project/commands/text/CaptionStyleEdit.h"

#include <utility>

namespace mt::project::commands {

CaptionStyleEdit::CaptionStyleEdit(std::wstring label, EditFunction edit, uint64_t sequenceId, uint64_t fieldKey)
    : ProjectEdit(std::move(label), std::move(edit), true), sequenceId_(sequenceId), fieldKey_(fieldKey) {}

bool CaptionStyleEdit::CoalesceWith(const ProjectCommand& newer) {
  const auto* other = dynamic_cast<const CaptionStyleEdit*>(&newer);
  if (other == nullptr || other->sequenceId_ != sequenceId_ || other->fieldKey_ != fieldKey_) return false;
  AbsorbNewer(*other);
  return true;
}

}  // namespace mt::project::commands
