#include "project/commands/text/detail/PrivateCopyEdit.h"

namespace mt::project::commands::detail {

InnerOutcome ApplyInner(Project& copy, const ProjectCommandPtr& command, Refusal* why) {
  if (command == nullptr) return InnerOutcome::Failed;
  if (command->Apply(copy)) return InnerOutcome::Applied;
  if (command->NothingToDo()) return InnerOutcome::NothingToDo;
  if (const Refusal* told = LastRefusalOf(*command); why != nullptr && told != nullptr) *why = *told;
  return InnerOutcome::Failed;
}

EditResult AdoptPrivateCopy(Project& project, Sequence& sequence, const Project& copy, Refusal& why) {
  if (copy.IdRefusals() > project.IdRefusals() || copy.IdCounter() > kMaxProjectId)
    return Refuse(why, RefusalCode::IdsExhausted, SequenceRef(sequence.Id()));
  const Sequence* adopted = copy.FindSequence(sequence.Id());
  if (adopted == nullptr) return Refuse(why, RefusalCode::SequenceMissing, SequenceRef(sequence.Id()));
  sequence = *adopted;
  if (copy.IdCounter() > project.IdCounter()) project.NoteId(copy.IdCounter());
  return EditResult::Changed;
}

}  // namespace mt::project::commands::detail
