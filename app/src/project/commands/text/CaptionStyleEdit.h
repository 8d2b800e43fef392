#pragma once
// The project edit that changes a caption style. Successive edits of the same property
// for the same sequence (a slider drag) fold into one undo step when pushed within the
// undo stack's folding window.

#include <cstdint>
#include <string>

#include "project/edit/ProjectEdit.h"

namespace mt::project::commands {

class CaptionStyleEdit : public ProjectEdit {
 public:
  // `sequenceId` and `fieldKey` (the edited property) are the folding key.
  CaptionStyleEdit(std::wstring label, EditFunction edit, uint64_t sequenceId, uint64_t fieldKey);

  // Absorbs a newer CaptionStyleEdit with the same key: this edit then leads to the
  // newer one's after-state. Anything else is refused.
  bool CoalesceWith(const ProjectCommand& newer) override;

  uint64_t SequenceId() const noexcept { return sequenceId_; }
  uint64_t FieldKey() const noexcept { return fieldKey_; }

 private:
  uint64_t sequenceId_ = 0;
  uint64_t fieldKey_ = 0;
};

}  // namespace mt::project::commands
