#include "project/edit/ProjectEdit.h"

#include <utility>

#include "project/edit/LiveChoices.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project {

ProjectEdit::ProjectEdit(std::wstring label, EditFunction edit, bool affectsDerivedOutput)
    : ProjectEdit(std::move(label), ExplainedEditFunction(), affectsDerivedOutput) {
  if (edit) edit_ = [edit = std::move(edit)](Project& project, Refusal&) { return edit(project); };
}

ProjectEdit::ProjectEdit(std::wstring label, ExplainedEditFunction edit, bool affectsDerivedOutput)
    : label_(std::move(label)), edit_(std::move(edit)), affectsDerivedOutput_(affectsDerivedOutput) {}

bool ProjectEdit::Apply(Project& project) {
  nothingToDo_ = false;
  refusal_.reset();
  if (applied_) {
    RestoreThroughHistory(project, after_, before_);
    return true;
  }
  before_ = project;
  Refusal why;
  const EditResult result = edit_ ? edit_(project, why) : EditResult::Failed;
  // An edit that asked for an id when none was left is refused whatever it answered.
  const bool idsGiven = project.IdRefusals() == before_.IdRefusals();
  const InvariantRule broken = result == EditResult::Changed ? project.BrokenInvariant() : InvariantRule::None;
  if (result == EditResult::Changed && idsGiven && broken == InvariantRule::None) {
    after_ = project;
    applied_ = true;
    return true;
  }
  RestoreProjectKeepingIds(project, before_);
  nothingToDo_ = result == EditResult::Unchanged && idsGiven;
  if (!idsGiven) {
    why = MakeRefusal(RefusalCode::IdsExhausted);
  } else if (broken != InvariantRule::None) {
    why = BrokenInvariantRefusal(broken, {});
  } else if (why.code == RefusalCode::None) {
    why = MakeRefusal(nothingToDo_ ? RefusalCode::NothingToDo : RefusalCode::Refused);
  }
  refusal_ = std::move(why);
  return false;
}

bool ProjectEdit::Revert(Project& project) {
  RestoreThroughHistory(project, before_, after_);
  return true;
}

void ProjectEdit::AbsorbNewer(const ProjectEdit& newer) {
  after_ = newer.after_;
  applied_ = true;
}

void ProjectEdit::RestoreThroughHistory(Project& project, const Project& target, const Project& other) {
  const Project live = project;
  RestoreProjectKeepingIds(project, target);
  // RestoreProjectKeepingIds kept the counter of `project`, which was `live`.
  KeepLiveTrackChoices(project, other, live);
  KeepLiveOperationalMedia(project, other, live);
  // Where the document is stored, and the name saving gives it after its file, belong
  // to saving: what the edit itself did not change keeps its live value. A "Save As"
  // between the edit and its undo or redo therefore stays, and the next save does not
  // write over the file the user saved away from.
  if (project.Name() == other.Name() && project.Name() != live.Name()) project.SetName(live.Name());
  if (project.Path() == other.Path() && project.Path() != live.Path()) project.SetPath(live.Path());
  if (project.FileState() == other.FileState() && !(project.FileState() == live.FileState())) {
    project.SetFileState(live.FileState());
  }
}

}  // namespace mt::project
