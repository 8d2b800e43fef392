#include "project/edit/UndoStack.h"

#include <utility>

#include "project/edit/SequenceEdit.h"

namespace mt::project {

bool UndoStack::TrackedCommand::Apply(Project& project) {
  if (!inner_->Apply(project)) {
    if (owner_) {
      const Refusal* refusal = LastRefusalOf(*inner_);
      owner_->lastRefusal_ = refusal ? std::optional<Refusal>(*refusal) : std::nullopt;
    }
    return false;
  }
  if (owner_) owner_->lastRefusal_.reset();
  Note();
  return true;
}

bool UndoStack::TrackedCommand::Revert(Project& project) {
  if (!inner_->Revert(project)) return false;
  Note();
  return true;
}

bool UndoStack::TrackedCommand::CoalesceWith(const ProjectCommand& newer) {
  const auto* other = dynamic_cast<const TrackedCommand*>(&newer);
  if (other == nullptr || !inner_->CoalesceWith(*other->inner_)) return false;
  changes_.Merge(other->changes_);
  return true;
}

uint64_t UndoStack::TrackedCommand::MemoryCost() const {
  return inner_->MemoryCost() + static_cast<uint64_t>(changes_.ranges.capacity()) * sizeof(PlaybackChangeRange) + 64;
}

void UndoStack::TrackedCommand::Note() {
  if (!inner_->AffectsDerivedOutput()) return;
  const auto* scoped = dynamic_cast<const PlaybackScopedCommand*>(inner_.get());
  changes_.Merge(scoped ? scoped->PlaybackChanges() : PlaybackChangeSet::Everything());
  if (owner_) owner_->lastChanges_.Merge(changes_);
}

UndoStack::UndoStack(unsigned long entryLimit) : stack_(entryLimit, 0) {
  stack_.SetModifiedAccess([](const Project& project) { return project.Modified(); },
                           [](Project& project, bool modified) {
                             // SetModified detaches the record first, so history
                             // snapshots never see the flag change.
                             if (project.Modified() != modified) project.SetModified(modified);
                           });
}

int UndoStack::Push(Project& project, ProjectCommandPtr command) {
  lastChanges_ = PlaybackChangeSet();
  lastRefusal_.reset();
  if (!command) return zk::kPushRefused;
  return stack_.Push(project, std::make_unique<TrackedCommand>(std::move(command), this));
}

}  // namespace mt::project
