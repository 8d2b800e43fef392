#pragma once
// The generic command for edits that change the project as a whole (media, bins,
// sequences being added or removed, several sequences at once). It keeps the project
// values from before and after its first run; both share everything unchanged with the
// live project, so keeping them is cheap.
//
// First Apply: run the edit function; Changed, no id refused to it (Project::IdRefusals
// unchanged) and Project::CheckInvariants holding gives true. Otherwise the project is
// put back, except that the id counter keeps every id the edit drew (ids are never
// handed out twice); NothingToDo is true only for Unchanged, and LastRefusal says why,
// as a SequenceEdit's does. Undo and redo put the
// stored value back without running the edit again, never lower the id counter, and
// keep the live track choices and operational media state (availability, optimized
// media, analyses, identity, geometry) that the edit did not change, as well as the
// project's name, file path and observed file state when the edit did not change them
// (saving decides where the document is stored and names it after its file). UI
// thread only.

#include <functional>
#include <optional>
#include <string>

#include "project/Project.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project {

class ProjectEdit : public ProjectCommand, public RefusingCommand {
 public:
  using EditFunction = std::function<EditResult(Project&)>;
  // An edit function that can say why it refuses (see SequenceEdit).
  using ExplainedEditFunction = std::function<EditResult(Project&, Refusal&)>;

  ProjectEdit(std::wstring label, EditFunction edit, bool affectsDerivedOutput);
  ProjectEdit(std::wstring label, ExplainedEditFunction edit, bool affectsDerivedOutput);

  const std::wstring& Label() const override { return label_; }
  bool Apply(Project& project) override;
  // Always true.
  bool Revert(Project& project) override;
  const Refusal* LastRefusal() const override { return refusal_ ? &*refusal_ : nullptr; }
  bool NothingToDo() const override { return nothingToDo_; }
  bool AffectsDerivedOutput() const override { return affectsDerivedOutput_; }

  bool Applied() const noexcept { return applied_; }

 protected:
  // For CoalesceWith of derived edits: take the newer edit's after-state.
  void AbsorbNewer(const ProjectEdit& newer);

 private:
  static void RestoreThroughHistory(Project& project, const Project& target, const Project& other);

  std::wstring label_;
  ExplainedEditFunction edit_;
  std::optional<Refusal> refusal_;  // why the last Apply answered false
  bool applied_ = false;
  bool nothingToDo_ = false;
  bool affectsDerivedOutput_ = true;
  Project before_;
  Project after_;
};

}  // namespace mt::project
