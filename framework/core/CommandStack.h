#pragma once
// The undo history of one document: applies commands, keeps them in order, folds the
// steps of one gesture together, keeps the history within an entry and a memory limit,
// and moves back and forth through it.
//
//   entries:  [c0 c1 c2 c3 | c4 c5]      position = 4: c0..c3 are applied,
//                           ^ redo tail  c4, c5 can be redone
//
// Push answers kPushApplied (0: applied and recorded), kPushNothingToDo (1: changed
// nothing, dropped) or kPushRefused (2: failed or refused, dropped). A command whose
// Apply fails is never kept.
//
// Folding: outside a transaction, a command pushed at most kCoalesceWindow clock units
// (milliseconds with the default clock) after the newest entry, and not earlier than it,
// is offered to that entry's CoalesceWith; when it is absorbed the entry takes the new
// push time, so a gesture keeps folding as long as each step follows within the window.
// Transactions (nestable) fold every command pushed between the outermost Begin and End
// into one entry; nothing is folded or trimmed while one is open.
//
// Limits (0 = none): the oldest entries are dropped while there are more than the entry
// limit or their costs (each at least 1 byte) exceed the memory limit; the newest entry
// is always kept. A single command costing more than the whole memory limit is reverted
// at once and refused.
//
// Clean state: the position at which the document had no unsaved change. The optional
// modified getter and setter connect the stack to the document's own flag: Push sets it;
// moving through the history sets it to "position differs from the clean position".
//
// All members run on the thread that owns the document; the stack holds no lock.
// Discarded commands go to the retire callback when one is installed (so large
// snapshots can be freed elsewhere), else they are destroyed at once.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/Command.h"

namespace zk {

inline constexpr int kPushApplied = 0;
inline constexpr int kPushNothingToDo = 1;
inline constexpr int kPushRefused = 2;
// Largest gap, in clock units, between two pushes that may still be folded.
inline constexpr int64_t kCoalesceWindow = 400;

namespace command_stack_detail {
// The steady clock in whole milliseconds.
int64_t SteadyClockMilliseconds();
uint64_t SaturatingAdd(uint64_t a, uint64_t b) noexcept;
// Bytes a folded entry charges for its own label.
uint64_t CompositeLabelCost(const std::wstring& label) noexcept;
}  // namespace command_stack_detail

template <typename Target>
class CommandStack {
 public:
  using CommandType = Command<Target>;
  using CommandPtr = std::unique_ptr<CommandType>;
  using CommandList = std::vector<CommandPtr>;
  using ModifiedGetter = std::function<bool(const Target&)>;
  using ModifiedSetter = std::function<void(Target&, bool)>;
  using Clock = std::function<int64_t()>;
  using RetireCallback = std::function<void(CommandList)>;

  // The entry a transaction folds into: its children in push order.
  class CompositeCommand final : public CommandType {
   public:
    CompositeCommand(std::wstring label, CommandList children)
        : label_(std::move(label)), children_(std::move(children)) {}
    const std::wstring& Label() const override { return label_; }
    // Children in order; when one fails, those already applied are reverted in
    // reverse order and the answer is false.
    bool Apply(Target& target) override;
    // Children in reverse order; when one fails, those already reverted are applied
    // again in order and the answer is false, so that a failed undo leaves the whole
    // group applied, as the history still records it.
    bool Revert(Target& target) override;
    bool AffectsDerivedOutput() const override;
    uint64_t MemoryCost() const override;
    const CommandList& Children() const noexcept { return children_; }

   private:
    std::wstring label_;
    CommandList children_;
  };

  // The clock starts as the steady clock in milliseconds; the clean position is 0 and valid.
  explicit CommandStack(uint64_t entryLimit = 0, uint64_t memoryLimit = 0)
      : entryLimit_(entryLimit), memoryLimit_(memoryLimit), clock_(&command_stack_detail::SteadyClockMilliseconds) {}
  CommandStack(const CommandStack&) = delete;
  CommandStack& operator=(const CommandStack&) = delete;
  // Entries are destroyed last, newest first.
  ~CommandStack() = default;

  // ---- Setup -----------------------------------------------------------------------
  void SetEntryLimit(uint64_t limit) noexcept { entryLimit_ = limit; }
  void SetMemoryLimit(uint64_t bytes) noexcept { memoryLimit_ = bytes; }
  void SetModifiedAccess(ModifiedGetter getter, ModifiedSetter setter) {
    getter_ = std::move(getter);
    setter_ = std::move(setter);
  }
  // Tests install a fake clock; an empty clock stamps 0.
  void SetClock(Clock clock) { clock_ = std::move(clock); }
  void SetRetireCallback(RetireCallback callback) { retire_ = std::move(callback); }
  // The document now matches the current position (saved, or freshly installed).
  void SetCleanPosition(uint64_t position) noexcept {
    cleanPosition_ = position;
    cleanValid_ = true;
  }
  void InvalidateClean() noexcept { cleanValid_ = false; }

  // ---- Changing the history ----------------------------------------------------------
  int Push(Target& target, CommandPtr command);
  // Two-phase push of a command that offers a prepared mutation: kPushApplied,
  // kPushRefused, or the mutation's own non-zero Prepare code.
  int PushPrepared(Target& target, CommandPtr command);
  // Applies (forward) or reverts one recorded command; records its
  // AffectsDerivedOutput on success.
  bool ExecuteHistory(CommandType& command, Target& target, bool forward);
  // Undoes or redoes one entry at a time until the position equals `position`; stops at
  // the first step that fails (the steps done stay done) and answers false then. A
  // position above the entry count answers false and changes nothing.
  bool MoveTo(Target& target, uint64_t position);
  // Moves to `position`, then deletes every entry from it on. Refused inside a
  // transaction and for a position that is not below the entry count.
  bool DiscardFrom(Target& target, uint64_t position);
  // Removes every entry; the clean position becomes invalid.
  void Clear();
  void BeginTransaction(std::wstring label);
  // Closes one level; the outermost close folds the entries pushed since the matching
  // Begin into one (a single entry stays as it is). An End without a Begin does nothing.
  void EndTransaction(Target& target);
  // Drops the oldest entries while a limit is exceeded; the dropped commands are
  // appended to `dropped` when given, else retired. Returns how many were dropped.
  uint64_t TrimToLimits(CommandList* dropped = nullptr);
  // Moves entries [first, last) (clamped to the entry count) out and closes the gap;
  // the position is not adjusted.
  CommandList TakeRange(uint64_t first, uint64_t last);
  void RetireDiscarded(CommandList commands);
  void RecalculateMemory() noexcept;

  // ---- Reading ---------------------------------------------------------------------
  uint64_t Position() const noexcept { return position_; }
  uint64_t Count() const noexcept { return entries_.items.size(); }
  // Null for an index past the end.
  const CommandType* Entry(uint64_t index) const noexcept {
    return index < entries_.items.size() ? entries_.items[index].get() : nullptr;
  }
  // The labels of all entries, oldest first, redo tail included.
  std::vector<std::wstring> Labels() const;
  uint64_t CleanPosition() const noexcept { return cleanPosition_; }
  bool CleanValid() const noexcept { return cleanValid_; }
  uint64_t MemoryTotal() const noexcept { return memoryTotal_; }
  uint64_t EntryLimit() const noexcept { return entryLimit_; }
  uint64_t MemoryLimit() const noexcept { return memoryLimit_; }
  bool LastMerged() const noexcept { return lastMerged_; }
  uint64_t LastTrimmed() const noexcept { return lastTrimmed_; }
  bool LastAffectsDerivedOutput() const noexcept { return lastAffects_; }
  int32_t TransactionDepth() const noexcept { return transactionDepth_; }
  const std::wstring& TransactionLabel() const noexcept { return transactionLabel_; }

 private:
  // Destroys the entries newest first.
  struct EntryList {
    CommandList items;
    ~EntryList() {
      while (!items.empty()) items.pop_back();
    }
  };

  static uint64_t CostOf(const CommandType* command) noexcept {
    return command ? std::max<uint64_t>(1, command->MemoryCost()) : 0;
  }
  int64_t Now() const { return clock_ ? clock_() : 0; }
  void NoteMoved(Target& target) {
    if (setter_) setter_(target, !(cleanValid_ && position_ == cleanPosition_));
  }
  // Lowers a valid clean position after `count` oldest entries were dropped.
  void ShiftCleanAfterDropping(uint64_t count) noexcept {
    if (!cleanValid_ || count == 0) return;
    if (cleanPosition_ < count) {
      cleanValid_ = false;
    } else {
      cleanPosition_ -= count;
    }
  }

  // Members in this order so that destruction ends with the entries.
  EntryList entries_;
  uint64_t position_ = 0;
  uint64_t cleanPosition_ = 0;
  bool cleanValid_ = true;
  uint64_t memoryTotal_ = 0;
  uint64_t entryLimit_ = 0;
  uint64_t memoryLimit_ = 0;
  bool lastMerged_ = false;
  uint64_t lastTrimmed_ = 0;
  bool lastAffects_ = false;
  int32_t transactionDepth_ = 0;
  std::wstring transactionLabel_;
  uint64_t transactionMark_ = 0;
  ModifiedGetter getter_;
  ModifiedSetter setter_;
  Clock clock_;
  RetireCallback retire_;
};

// ---- Composite ---------------------------------------------------------------------------

template <typename Target>
bool CommandStack<Target>::CompositeCommand::Apply(Target& target) {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i]->Apply(target)) continue;
    for (size_t j = i; j-- > 0;) children_[j]->Revert(target);
    return false;
  }
  return true;
}

template <typename Target>
bool CommandStack<Target>::CompositeCommand::Revert(Target& target) {
  for (size_t i = children_.size(); i-- > 0;) {
    if (children_[i]->Revert(target)) continue;
    for (size_t j = i + 1; j < children_.size(); ++j) children_[j]->Apply(target);
    return false;
  }
  return true;
}

template <typename Target>
bool CommandStack<Target>::CompositeCommand::AffectsDerivedOutput() const {
  for (const CommandPtr& child : children_) {
    if (child->AffectsDerivedOutput()) return true;
  }
  return false;
}

template <typename Target>
uint64_t CommandStack<Target>::CompositeCommand::MemoryCost() const {
  uint64_t cost = command_stack_detail::CompositeLabelCost(label_);
  for (const CommandPtr& child : children_) cost = command_stack_detail::SaturatingAdd(cost, CostOf(child.get()));
  return cost;
}

// ---- Stack ---------------------------------------------------------------------------------

template <typename Target>
int CommandStack<Target>::Push(Target& target, CommandPtr command) {
  lastMerged_ = false;
  lastTrimmed_ = 0;
  lastAffects_ = false;
  if (!command) return kPushRefused;
  if (command->PreparedMutation() != nullptr) return PushPrepared(target, std::move(command));
  const bool wasModified = getter_ ? getter_(target) : false;
  if (!command->Apply(target)) return command->NothingToDo() ? kPushNothingToDo : kPushRefused;
  lastAffects_ = command->AffectsDerivedOutput();

  if (memoryLimit_ != 0 && CostOf(command.get()) > memoryLimit_) {
    const bool reverted = command->Revert(target);
    if (getter_ && setter_) setter_(target, wasModified);
    // A failed revert leaves entries that no longer match the document.
    if (!reverted) Clear();
    lastAffects_ = false;
    return kPushRefused;
  }
  if (setter_) setter_(target, true);
  command->pushTime = Now();

  if (position_ < cleanPosition_) cleanValid_ = false;
  CommandList retired = TakeRange(position_, entries_.items.size());

  if (transactionDepth_ >= 1) {
    entries_.items.push_back(std::move(command));
    position_ = entries_.items.size();
    RecalculateMemory();
    RetireDiscarded(std::move(retired));
    return kPushApplied;
  }

  if (!entries_.items.empty()) {
    CommandType& newest = *entries_.items.back();
    const int64_t newTime = command->pushTime;
    // Unsigned difference: both times may be anywhere in the 64-bit range.
    const bool inWindow =
        newest.pushTime <= newTime && static_cast<uint64_t>(newTime) - static_cast<uint64_t>(newest.pushTime) <=
                                          static_cast<uint64_t>(kCoalesceWindow);
    if (inWindow && newest.CoalesceWith(*command)) {
      lastMerged_ = true;
      if (cleanValid_ && cleanPosition_ == entries_.items.size()) cleanValid_ = false;
      newest.pushTime = newTime;
      RecalculateMemory();
      lastTrimmed_ = TrimToLimits(&retired);
      RetireDiscarded(std::move(retired));
      return kPushApplied;
    }
  }

  entries_.items.push_back(std::move(command));
  position_ = entries_.items.size();
  RecalculateMemory();
  lastTrimmed_ = TrimToLimits(&retired);
  RetireDiscarded(std::move(retired));
  return kPushApplied;
}

template <typename Target>
int CommandStack<Target>::PushPrepared(Target& target, CommandPtr command) {
  lastMerged_ = false;
  lastTrimmed_ = 0;
  lastAffects_ = false;
  if (!command) return kPushRefused;
  TwoPhaseMutation<Target>* mutation = command->PreparedMutation();
  if (mutation == nullptr) return Push(target, std::move(command));
  if (transactionDepth_ > 0) return kPushRefused;
  const int32_t code = mutation->Prepare(target, true);
  if (code != 0) return code;

  const uint64_t cost = CostOf(command.get());
  if (memoryLimit_ != 0 && cost > memoryLimit_) {
    mutation->Abandon();
    return kPushRefused;
  }
  uint64_t total = cost;
  for (uint64_t i = 0; i < position_; ++i) {
    if (__builtin_add_overflow(total, CostOf(entries_.items[i].get()), &total)) {
      mutation->Abandon();
      return kPushRefused;
    }
  }
  uint64_t drop = 0;
  while (drop < position_ &&
         ((entryLimit_ != 0 && position_ - drop + 1 > entryLimit_) || (memoryLimit_ != 0 && total > memoryLimit_))) {
    total -= std::min(total, CostOf(entries_.items[drop].get()));
    ++drop;
  }
  try {
    entries_.items.reserve(entries_.items.size() + 1);
  } catch (const std::bad_alloc&) {
    mutation->Abandon();
    return kPushRefused;
  }
  command->pushTime = Now();
  const bool affects = command->AffectsDerivedOutput();
  mutation->Commit(target, true);

  if (position_ < cleanPosition_) cleanValid_ = false;
  CommandList retired = TakeRange(position_, entries_.items.size());
  entries_.items.push_back(std::move(command));
  CommandList dropped = TakeRange(0, drop);
  ShiftCleanAfterDropping(drop);
  position_ = entries_.items.size();
  RecalculateMemory();
  lastTrimmed_ = drop;
  lastAffects_ = affects;
  if (setter_) setter_(target, true);
  for (CommandPtr& entry : dropped) retired.push_back(std::move(entry));
  RetireDiscarded(std::move(retired));
  return kPushApplied;
}

template <typename Target>
bool CommandStack<Target>::ExecuteHistory(CommandType& command, Target& target, bool forward) {
  if (TwoPhaseMutation<Target>* mutation = command.PreparedMutation()) {
    if (mutation->Prepare(target, forward) != 0) {
      mutation->Abandon();
      return false;
    }
    mutation->Commit(target, forward);
    lastAffects_ = command.AffectsDerivedOutput();
    return true;
  }
  if (!(forward ? command.Apply(target) : command.Revert(target))) return false;
  lastAffects_ = command.AffectsDerivedOutput();
  return true;
}

template <typename Target>
bool CommandStack<Target>::MoveTo(Target& target, uint64_t position) {
  lastAffects_ = false;
  if (position > entries_.items.size()) return false;
  bool affects = false;
  bool ok = true;
  while (ok && position_ > position) {
    lastAffects_ = false;
    if (!ExecuteHistory(*entries_.items[position_ - 1], target, false)) {
      ok = false;
      break;
    }
    affects = affects || lastAffects_;
    --position_;
    NoteMoved(target);
  }
  while (ok && position_ < position) {
    lastAffects_ = false;
    if (!ExecuteHistory(*entries_.items[position_], target, true)) {
      ok = false;
      break;
    }
    affects = affects || lastAffects_;
    ++position_;
    NoteMoved(target);
  }
  lastAffects_ = affects;
  return ok;
}

template <typename Target>
bool CommandStack<Target>::DiscardFrom(Target& target, uint64_t position) {
  if (transactionDepth_ > 0 || position >= entries_.items.size()) return false;
  if (!MoveTo(target, position)) return false;
  CommandList removed = TakeRange(position, entries_.items.size());
  if (cleanValid_ && position < cleanPosition_) cleanValid_ = false;
  position_ = entries_.items.size();
  RecalculateMemory();
  RetireDiscarded(std::move(removed));
  return true;
}

template <typename Target>
void CommandStack<Target>::Clear() {
  CommandList removed = TakeRange(0, entries_.items.size());
  position_ = 0;
  memoryTotal_ = 0;
  transactionDepth_ = 0;
  transactionLabel_.clear();
  transactionMark_ = 0;
  cleanPosition_ = 0;
  cleanValid_ = false;
  lastAffects_ = false;
  RetireDiscarded(std::move(removed));
}

template <typename Target>
void CommandStack<Target>::BeginTransaction(std::wstring label) {
  if (transactionDepth_++ == 0) {
    transactionLabel_ = std::move(label);
    transactionMark_ = position_;
  }
}

template <typename Target>
void CommandStack<Target>::EndTransaction(Target& /*target*/) {
  if (transactionDepth_ <= 0) return;
  if (--transactionDepth_ > 0) return;
  if (transactionMark_ >= position_) {
    transactionLabel_.clear();
    return;
  }
  CommandList folded = TakeRange(transactionMark_, position_);
  CommandList beyond = TakeRange(transactionMark_, entries_.items.size());
  if (folded.size() == 1) {
    entries_.items.push_back(std::move(folded.front()));
  } else {
    auto composite = std::make_unique<CompositeCommand>(transactionLabel_, std::move(folded));
    composite->pushTime = Now();
    entries_.items.push_back(std::move(composite));
  }
  position_ = entries_.items.size();
  transactionLabel_.clear();
  RecalculateMemory();
  TrimToLimits(&beyond);
  RetireDiscarded(std::move(beyond));
}

template <typename Target>
uint64_t CommandStack<Target>::TrimToLimits(CommandList* dropped) {
  const uint64_t count = entries_.items.size();
  uint64_t take = 0;
  // The newest entry always stays: it is what the user just did.
  while (take + 1 < count &&
         ((entryLimit_ != 0 && count - take > entryLimit_) || (memoryLimit_ != 0 && memoryTotal_ > memoryLimit_))) {
    memoryTotal_ -= std::min(memoryTotal_, CostOf(entries_.items[take].get()));
    ++take;
  }
  if (take == 0) return 0;
  CommandList taken = TakeRange(0, take);
  position_ -= std::min(position_, take);
  ShiftCleanAfterDropping(take);
  if (dropped) {
    for (CommandPtr& entry : taken) dropped->push_back(std::move(entry));
  } else {
    RetireDiscarded(std::move(taken));
  }
  return take;
}

template <typename Target>
typename CommandStack<Target>::CommandList CommandStack<Target>::TakeRange(uint64_t first, uint64_t last) {
  CommandList out;
  CommandList& items = entries_.items;
  last = std::min<uint64_t>(last, items.size());
  if (first >= last) return out;
  out.reserve(last - first);
  for (uint64_t i = first; i < last; ++i) {
    if (items[i]) out.push_back(std::move(items[i]));
  }
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(first), items.begin() + static_cast<std::ptrdiff_t>(last));
  return out;
}

template <typename Target>
void CommandStack<Target>::RetireDiscarded(CommandList commands) {
  if (commands.empty() || !retire_) return;
  try {
    retire_(std::move(commands));
  } catch (...) {
    // Retiring only frees memory; a failure there must not disturb the history.
  }
}

template <typename Target>
void CommandStack<Target>::RecalculateMemory() noexcept {
  uint64_t total = 0;
  for (const CommandPtr& entry : entries_.items)
    total = command_stack_detail::SaturatingAdd(total, CostOf(entry.get()));
  memoryTotal_ = total;
}

template <typename Target>
std::vector<std::wstring> CommandStack<Target>::Labels() const {
  std::vector<std::wstring> labels;
  labels.reserve(entries_.items.size());
  for (const CommandPtr& entry : entries_.items) labels.push_back(entry ? entry->Label() : std::wstring());
  return labels;
}

}  // namespace zk
