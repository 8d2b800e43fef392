#pragma once
// The editor's undo history: a zk::CommandStack over the project that also gathers which
// playback ranges the latest push, undo or redo changed (LastChanges), for the playback
// caches. Every command pushed is wrapped in a TrackedCommand that forwards to it and,
// after each successful apply or revert of a command that affects derived output, merges
// the command's PlaybackChanges (everything for a command that reports none) into its
// own set and into LastChanges. A command whose apply fails leaves its refusal in
// LastRefusal, so that whoever pushed it can say why.
//
// The stack's modified access is the project's `modified` flag. UI thread only.

#include <cstdint>
#include <memory>
#include <optional>

#include "framework/core/CommandStack.h"
#include "project/Project.h"
#include "project/edit/PlaybackChangeSet.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project {

class UndoStack {
 public:
  using Stack = zk::CommandStack<Project>;

  // The wrapper of every entry pushed through Push.
  class TrackedCommand final : public ProjectCommand, public RefusingCommand {
   public:
    TrackedCommand(ProjectCommandPtr inner, UndoStack* owner) : inner_(std::move(inner)), owner_(owner) {}
    const std::wstring& Label() const override { return inner_->Label(); }
    bool Apply(Project& project) override;
    bool Revert(Project& project) override;
    bool NothingToDo() const override { return inner_->NothingToDo(); }
    const Refusal* LastRefusal() const override { return LastRefusalOf(*inner_); }
    bool AffectsDerivedOutput() const override { return inner_->AffectsDerivedOutput(); }
    // Only another tracked command whose inner command the inner one absorbs.
    bool CoalesceWith(const ProjectCommand& newer) override;
    // The inner cost, the change ranges' storage and 64 bytes of its own.
    uint64_t MemoryCost() const override;

    const ProjectCommand& Inner() const noexcept { return *inner_; }
    const PlaybackChangeSet& Changes() const noexcept { return changes_; }

   private:
    void Note();

    ProjectCommandPtr inner_;
    UndoStack* owner_ = nullptr;
    PlaybackChangeSet changes_;
  };

  // `entryLimit` 0 means no limit (the editor passes 200); no memory limit.
  explicit UndoStack(unsigned long entryLimit);
  UndoStack(const UndoStack&) = delete;
  UndoStack& operator=(const UndoStack&) = delete;

  // Empties LastChanges, wraps the command and pushes it: zk::kPushApplied,
  // kPushNothingToDo or kPushRefused (also for a null command).
  int Push(Project& project, ProjectCommandPtr command);

  // Undo, redo, transactions, limits and reading go through the stack itself.
  Stack& Commands() noexcept { return stack_; }
  const Stack& Commands() const noexcept { return stack_; }

  const PlaybackChangeSet& LastChanges() const noexcept { return lastChanges_; }
  void ClearLastChanges() { lastChanges_ = PlaybackChangeSet(); }
  // Why the latest push (or redo) failed or found nothing to do; null after one that
  // applied, for a null command, and for a command that gives no reason.
  const Refusal* LastRefusal() const noexcept { return lastRefusal_ ? &*lastRefusal_ : nullptr; }

 private:
  Stack stack_;
  PlaybackChangeSet lastChanges_;
  std::optional<Refusal> lastRefusal_;
};

}  // namespace mt::project
