#include "project/edit/PreparedProjectEdit.h"

#include <utility>

#include "project/edit/LiveChoices.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project {
namespace {

// Puts `target` in place of the live project, keeping drawn ids, the live track choices
// and the live operational media state that `other` (the state being left) agrees with.
void Install(Project& project, const Project& target, const Project& other) {
  const Project live = project;
  RestoreProjectKeepingIds(project, target);
  KeepLiveTrackChoices(project, other, live);
  KeepLiveOperationalMedia(project, other, live);
}

}  // namespace

bool StillPreparedFrom(const Project& live, const Project& preparedFrom) {
  return live.DataIdentity() == preparedFrom.DataIdentity() || live == preparedFrom;
}

PreparedProjectEdit::PreparedProjectEdit(std::wstring label, Project preparedFrom, Project prepared,
                                         bool affectsDerivedOutput)
    : label_(std::move(label)),
      preparedFrom_(std::move(preparedFrom)),
      prepared_(std::move(prepared)),
      affectsDerivedOutput_(affectsDerivedOutput) {}

bool PreparedProjectEdit::Apply(Project& project) {
  refusal_.reset();
  if (!applied_) {
    if (!StillPreparedFrom(project, preparedFrom_)) {
      refusal_ = MakeRefusal(RefusalCode::DocumentMovedOn);
      return false;
    }
    remembered_ = project;
    applied_ = true;
    preparedFrom_ = Project();  // no longer needed; let the old state go
  }
  Install(project, prepared_, remembered_);
  return true;
}

bool PreparedProjectEdit::Revert(Project& project) {
  if (!applied_) return false;
  Install(project, remembered_, prepared_);
  return true;
}

}  // namespace mt::project
