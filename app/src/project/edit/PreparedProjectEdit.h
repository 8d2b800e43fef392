#pragma once
// A whole-project replacement prepared off the stack (an import of another project's
// content, a capture session) and committed as one undoable step.
//
// The prepared project was made from one state of the live project, which the command
// keeps (a shared copy, so keeping it is cheap). Its first Apply installs the prepared
// project only when the live project is still that state; when anything changed in the
// meantime it refuses with DocumentMovedOn and changes nothing, and the caller prepares
// again from the current project. Installing over a later edit would silently undo it.
//
// Once applied, undo and redo swap the remembered live project and the prepared one
// back in. Installing never lowers the id counter and keeps the live track choices and
// operational media state, as every project edit does. UI thread only.

#include <optional>
#include <string>

#include "project/Project.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project {

class PreparedProjectEdit : public ProjectCommand, public RefusingCommand {
 public:
  PreparedProjectEdit(std::wstring label, Project preparedFrom, Project prepared, bool affectsDerivedOutput = true);

  const std::wstring& Label() const override { return label_; }
  // False (DocumentMovedOn) on the first apply when the live project is no longer the
  // state the edit was prepared from.
  bool Apply(Project& project) override;
  // False before the first successful apply.
  bool Revert(Project& project) override;
  const Refusal* LastRefusal() const override { return refusal_ ? &*refusal_ : nullptr; }
  bool AffectsDerivedOutput() const override { return affectsDerivedOutput_; }

 private:
  std::wstring label_;
  Project preparedFrom_;
  Project prepared_;
  Project remembered_;  // the live project at the first apply
  std::optional<Refusal> refusal_;
  bool applied_ = false;
  bool affectsDerivedOutput_ = true;
};

// Whether `live` is still the state `preparedFrom` was copied from: the same shared
// record, or (after a detach that changed nothing) an equal one.
bool StillPreparedFrom(const Project& live, const Project& preparedFrom);

}  // namespace mt::project
