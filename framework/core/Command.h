#pragma once
// One undoable change of a document of type Target (the editor's is mt::project::Project).
//
// A command is made by a factory, handed to a CommandStack (which owns it from then on)
// and applied once there; afterwards the stack reverts and re-applies it as the user
// undoes and redoes. Apply and Revert answer true on success; a failed Apply must leave
// the document as it found it (apart from what the command documents, such as ids it
// drew). Commands run on the thread that owns the document (the UI thread) and never
// throw on their own account.
//
// The virtual operations, in order, with the defaults of this base:
//   Label                 the text shown in the history (no default)
//   Apply / Revert        carry the change out / undo it (no default)
//   NothingToDo           after a failed Apply: true when nothing needed changing    false
//   AffectsDerivedOutput  rendered frames or sound may differ (caches must refresh)  true
//   CoalesceWith          absorb a newer command of the same gesture                  false
//   MemoryCost            bytes charged to the history's memory budget                16
//   PreparedMutation      a two-phase mutation the stack runs instead of Apply/Revert null

#include <cstdint>
#include <string>

namespace zk {

// A change prepared in one phase and committed in a second, so that a stack can decide
// (for example, make room for the history entry) between the two. `forward` is true for
// apply and redo, false for undo. Prepare answers 0 when ready; any other code refuses
// and the stack then calls Abandon instead of Commit.
template <typename Target>
class TwoPhaseMutation {
 public:
  virtual ~TwoPhaseMutation() = default;
  virtual int32_t Prepare(Target& target, bool forward) = 0;
  virtual void Commit(Target& target, bool forward) = 0;
  virtual void Abandon() = 0;
};

template <typename Target>
class Command {
 public:
  // Clock time (the stack's clock units, milliseconds by default) at which the stack
  // accepted this command or last folded a newer one into it; 0 until pushed.
  int64_t pushTime = 0;

  virtual ~Command() = default;
  virtual const std::wstring& Label() const = 0;
  virtual bool Apply(Target& target) = 0;
  virtual bool Revert(Target& target) = 0;
  virtual bool NothingToDo() const { return false; }
  virtual bool AffectsDerivedOutput() const { return true; }
  // Asked of the newest history entry with a newly pushed command. On true this
  // command has taken the newer one's after-state (keeping its own before-state) and
  // the newer one is destroyed.
  virtual bool CoalesceWith(const Command& /*newer*/) { return false; }
  virtual uint64_t MemoryCost() const { return 16; }
  virtual TwoPhaseMutation<Target>* PreparedMutation() { return nullptr; }
};

}  // namespace zk
