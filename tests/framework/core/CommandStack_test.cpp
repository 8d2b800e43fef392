#include "framework/core/CommandStack.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A document that records the order in which steps ran.
struct Doc {
  int value = 0;
  bool modified = false;
  std::vector<std::string> log;
};

struct StepOptions {
  int delta = 1;
  bool failApply = false;
  bool nothingToDo = false;
  bool failRevert = false;
  bool affects = true;
  uint64_t cost = 16;
  int key = 0;  // steps with the same non-zero key fold together
  std::string name = "step";
};

class Step : public zk::Command<Doc> {
 public:
  explicit Step(StepOptions options) : o_(std::move(options)), label_(o_.name.begin(), o_.name.end()) {}
  const std::wstring& Label() const override { return label_; }
  bool Apply(Doc& doc) override {
    if (o_.failApply || o_.nothingToDo) return false;
    doc.value += o_.delta;
    doc.log.push_back("apply " + o_.name);
    return true;
  }
  bool Revert(Doc& doc) override {
    if (o_.failRevert) return false;
    doc.value -= o_.delta;
    doc.log.push_back("revert " + o_.name);
    return true;
  }
  bool NothingToDo() const override { return o_.nothingToDo; }
  bool AffectsDerivedOutput() const override { return o_.affects; }
  bool CoalesceWith(const zk::Command<Doc>& newer) override {
    const auto* other = dynamic_cast<const Step*>(&newer);
    if (o_.key == 0 || other == nullptr || other->o_.key != o_.key) return false;
    o_.delta += other->o_.delta;
    return true;
  }
  uint64_t MemoryCost() const override { return o_.cost; }

  StepOptions o_;

 private:
  std::wstring label_;
};

std::unique_ptr<Step> MakeStep(StepOptions options = {}) {
  return std::make_unique<Step>(std::move(options));
}

StepOptions Named(std::string name, int delta = 1) {
  StepOptions o;
  o.name = std::move(name);
  o.delta = delta;
  return o;
}

class CommandStackTest : public ::testing::Test {
 protected:
  CommandStackTest() {
    stack.SetClock([this] { return now; });
    stack.SetModifiedAccess([](const Doc& d) { return d.modified; }, [](Doc& d, bool m) { d.modified = m; });
  }
  int PushAt(int64_t time, StepOptions options) {
    now = time;
    return stack.Push(doc, MakeStep(std::move(options)));
  }

  Doc doc;
  int64_t now = 1000;
  zk::CommandStack<Doc> stack;
};

TEST_F(CommandStackTest, PushAnswersAndKeepsOnlyAppliedCommands) {
  struct Case {
    const char* name;
    StepOptions options;
    int answer;
    uint64_t kept;
    int value;
  };
  StepOptions nothing;
  nothing.nothingToDo = true;
  StepOptions failing;
  failing.failApply = true;
  const Case cases[] = {
      {"applied", {}, zk::kPushApplied, 1, 1},
      {"nothing to do", nothing, zk::kPushNothingToDo, 0, 0},
      {"failed", failing, zk::kPushRefused, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc d;
    zk::CommandStack<Doc> s;
    EXPECT_EQ(s.Push(d, MakeStep(c.options)), c.answer);
    EXPECT_EQ(s.Count(), c.kept);
    EXPECT_EQ(s.Position(), c.kept);
    EXPECT_EQ(d.value, c.value);
  }
  EXPECT_EQ(stack.Push(doc, nullptr), zk::kPushRefused);
  EXPECT_EQ(stack.Count(), 0u);
}

TEST_F(CommandStackTest, FoldsOnlyWithinTheWindowAndNotBackwards) {
  struct Case {
    const char* name;
    int64_t second;  // push time of the second step; the first is at 1000
    uint64_t entries;
  };
  const Case cases[] = {
      {"same time", 1000, 1},
      {"400 ms later", 1400, 1},
      {"401 ms later", 1401, 2},
      {"earlier than the newest entry", 999, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc d;
    zk::CommandStack<Doc> s;
    int64_t t = 1000;
    s.SetClock([&t] { return t; });
    StepOptions o;
    o.key = 7;
    ASSERT_EQ(s.Push(d, MakeStep(o)), zk::kPushApplied);
    t = c.second;
    ASSERT_EQ(s.Push(d, MakeStep(o)), zk::kPushApplied);
    EXPECT_EQ(s.Count(), c.entries);
    EXPECT_EQ(s.LastMerged(), c.entries == 1);
    EXPECT_EQ(d.value, 2);
    // Undoing everything takes both changes back either way.
    ASSERT_TRUE(s.MoveTo(d, 0));
    EXPECT_EQ(d.value, 0);
  }
}

TEST_F(CommandStackTest, AChainOfCloseStepsStaysOneEntryAndTakesTheNewestTime) {
  StepOptions o;
  o.key = 3;
  for (int i = 0; i < 10; ++i) ASSERT_EQ(PushAt(1000 + 300 * i, o), zk::kPushApplied);
  ASSERT_EQ(stack.Count(), 1u);
  EXPECT_EQ(stack.Entry(0)->pushTime, 1000 + 300 * 9);
  EXPECT_EQ(doc.value, 10);
  // Different keys never fold.
  o.key = 4;
  ASSERT_EQ(PushAt(1000 + 300 * 10, o), zk::kPushApplied);
  EXPECT_EQ(stack.Count(), 2u);
}

TEST_F(CommandStackTest, TransactionsNeverFoldAndBecomeOneEntry) {
  stack.BeginTransaction(L"Gesture");
  StepOptions a = Named("a"), b = Named("b"), c = Named("c");
  a.key = b.key = c.key = 1;  // would fold outside a transaction
  PushAt(1000, a);
  PushAt(1000, b);
  PushAt(1000, c);
  EXPECT_EQ(stack.Count(), 3u);
  stack.EndTransaction(doc);
  ASSERT_EQ(stack.Count(), 1u);
  EXPECT_EQ(stack.Labels(), std::vector<std::wstring>{L"Gesture"});
  doc.log.clear();
  ASSERT_TRUE(stack.MoveTo(doc, 0));
  EXPECT_EQ(doc.log, (std::vector<std::string>{"revert c", "revert b", "revert a"}));
  EXPECT_EQ(doc.value, 0);
  ASSERT_TRUE(stack.MoveTo(doc, 1));
  EXPECT_EQ(doc.value, 3);
}

TEST_F(CommandStackTest, TransactionEdges) {
  // Nothing pushed: the history is unchanged.
  stack.BeginTransaction(L"Empty");
  stack.EndTransaction(doc);
  EXPECT_EQ(stack.Count(), 0u);
  EXPECT_TRUE(stack.TransactionLabel().empty());
  // One push keeps its own label.
  stack.BeginTransaction(L"Outer");
  PushAt(1000, Named("only"));
  stack.EndTransaction(doc);
  EXPECT_EQ(stack.Labels(), std::vector<std::wstring>{L"only"});
  // Nested pairs fold only at the outermost end, with the outer label.
  stack.BeginTransaction(L"Outer");
  stack.BeginTransaction(L"Inner");
  PushAt(5000, Named("x"));
  PushAt(5000, Named("y"));
  stack.EndTransaction(doc);
  EXPECT_EQ(stack.Count(), 3u);
  EXPECT_EQ(stack.TransactionDepth(), 1);
  EXPECT_FALSE(stack.DiscardFrom(doc, 0));  // refused inside a transaction
  stack.EndTransaction(doc);
  EXPECT_EQ(stack.Labels(), (std::vector<std::wstring>{L"only", L"Outer"}));
  // An End without a Begin does nothing.
  stack.EndTransaction(doc);
  EXPECT_EQ(stack.Count(), 2u);
  EXPECT_EQ(stack.TransactionDepth(), 0);
}

TEST_F(CommandStackTest, CompositeApplyRollsBackWhenAChildFails) {
  std::vector<std::unique_ptr<zk::Command<Doc>>> children;
  children.push_back(MakeStep(Named("a")));
  children.push_back(MakeStep(Named("b")));
  StepOptions failing = Named("c");
  failing.failApply = true;
  children.push_back(MakeStep(failing));
  zk::CommandStack<Doc>::CompositeCommand composite(L"Group", std::move(children));
  EXPECT_FALSE(composite.Apply(doc));
  EXPECT_EQ(doc.value, 0);
  EXPECT_EQ(doc.log, (std::vector<std::string>{"apply a", "apply b", "revert b", "revert a"}));
  // Label of at most four characters: 80 bytes; plus max(1, cost) of each child.
  EXPECT_EQ(composite.MemoryCost(), 80u + 3 * 16);
}

// A group of three steps folded by a transaction, with deltas 1, 10 and 100 so that the
// value tells exactly which of them are applied; `steps` keeps pointers to them.
void PushGroup(zk::CommandStack<Doc>& stack, Doc& doc, std::vector<Step*>& steps) {
  stack.BeginTransaction(L"Group");
  for (const auto& [name, delta] : {std::pair{"a", 1}, {"b", 10}, {"c", 100}}) {
    auto step = MakeStep(Named(name, delta));
    steps.push_back(step.get());
    stack.Push(doc, std::move(step));
  }
  stack.EndTransaction(doc);
}

TEST_F(CommandStackTest, AFailedUndoOfAGroupLeavesItWhollyApplied) {
  struct Case {
    const char* name;
    size_t refusing;  // the child whose undo fails
    std::vector<std::string> undoLog;
  } cases[] = {
      {"the last child refuses first", 2, {}},
      {"a middle child", 1, {"revert c", "apply c"}},
      {"the first child, after the others were undone", 0, {"revert c", "revert b", "apply b", "apply c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc d;
    zk::CommandStack<Doc> s;
    std::vector<Step*> steps;
    PushGroup(s, d, steps);
    ASSERT_EQ(s.Count(), 1u);
    ASSERT_EQ(d.value, 111);
    d.log.clear();
    steps[c.refusing]->o_.failRevert = true;

    EXPECT_FALSE(s.MoveTo(d, 0)) << "the stack reports the failed undo";
    EXPECT_EQ(s.Position(), 1u) << "the history still records the group as done";
    EXPECT_EQ(d.value, 111) << "every child is applied again";
    EXPECT_EQ(d.log, c.undoLog) << "children undone are applied again, in order";

    // Once the child can be undone, the group undoes from the applied state.
    steps[c.refusing]->o_.failRevert = false;
    EXPECT_TRUE(s.MoveTo(d, 0));
    EXPECT_EQ(d.value, 0);
  }
}

TEST_F(CommandStackTest, AFailedRedoOfAGroupLeavesItWhollyUndone) {
  struct Case {
    const char* name;
    size_t refusing;  // the child whose redo fails
    std::vector<std::string> redoLog;
  } cases[] = {
      {"the first child", 0, {}},
      {"a middle child", 1, {"apply a", "revert a"}},
      {"the last child", 2, {"apply a", "apply b", "revert b", "revert a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc d;
    zk::CommandStack<Doc> s;
    std::vector<Step*> steps;
    PushGroup(s, d, steps);
    ASSERT_TRUE(s.MoveTo(d, 0));
    ASSERT_EQ(d.value, 0);
    d.log.clear();
    steps[c.refusing]->o_.failApply = true;

    EXPECT_FALSE(s.MoveTo(d, 1)) << "the stack reports the failed redo";
    EXPECT_EQ(s.Position(), 0u);
    EXPECT_EQ(d.value, 0) << "children already redone are undone again";
    EXPECT_EQ(d.log, c.redoLog);
  }
}

TEST_F(CommandStackTest, EntryLimitDropsTheOldestAndShiftsTheCleanPosition) {
  stack.SetEntryLimit(3);
  for (int i = 0; i < 3; ++i) PushAt(1000 * (i + 1), Named("s" + std::to_string(i)));
  stack.SetCleanPosition(1);
  PushAt(10000, Named("s3"));
  EXPECT_EQ(stack.LastTrimmed(), 1u);
  EXPECT_EQ(stack.Count(), 3u);
  EXPECT_EQ(stack.Position(), 3u);
  EXPECT_TRUE(stack.CleanValid());
  EXPECT_EQ(stack.CleanPosition(), 0u);
  EXPECT_EQ(stack.Labels(), (std::vector<std::wstring>{L"s1", L"s2", L"s3"}));
  // A clean position of 0 cannot move below the history's start.
  PushAt(20000, Named("s4"));
  EXPECT_FALSE(stack.CleanValid());
}

TEST_F(CommandStackTest, MemoryLimitTrimsAndRefusesAHeavyCommandAtOnce) {
  stack.SetMemoryLimit(100);
  StepOptions o = Named("a");
  o.cost = 40;
  PushAt(1000, o);
  o.name = "b";
  PushAt(2000, o);
  o.name = "c";
  PushAt(3000, o);  // 120 bytes: the oldest goes
  EXPECT_EQ(stack.LastTrimmed(), 1u);
  EXPECT_EQ(stack.MemoryTotal(), 80u);
  EXPECT_EQ(stack.Labels(), (std::vector<std::wstring>{L"b", L"c"}));
  EXPECT_EQ(doc.value, 3);

  doc.modified = false;
  StepOptions heavy = Named("heavy", 100);
  heavy.cost = 101;
  EXPECT_EQ(PushAt(4000, heavy), zk::kPushRefused);
  EXPECT_EQ(doc.value, 3);     // reverted at once
  EXPECT_FALSE(doc.modified);  // the flag read before the push is put back
  EXPECT_EQ(stack.Count(), 2u);
  EXPECT_FALSE(stack.LastAffectsDerivedOutput());

  // A heavy command whose revert fails leaves entries that no longer match: cleared.
  heavy.failRevert = true;
  EXPECT_EQ(PushAt(5000, heavy), zk::kPushRefused);
  EXPECT_EQ(stack.Count(), 0u);
  EXPECT_FALSE(stack.CleanValid());
}

TEST_F(CommandStackTest, PushAfterUndoDropsTheRedoTailAndItsCleanPosition) {
  for (int i = 0; i < 3; ++i) PushAt(1000 * (i + 1), Named("s" + std::to_string(i)));
  stack.SetCleanPosition(3);
  ASSERT_TRUE(stack.MoveTo(doc, 1));
  EXPECT_TRUE(doc.modified);
  PushAt(9000, Named("new"));
  EXPECT_EQ(stack.Labels(), (std::vector<std::wstring>{L"s0", L"new"}));
  EXPECT_FALSE(stack.CleanValid());
}

TEST_F(CommandStackTest, MergingIntoTheCleanEntryMakesCleanUnreachable) {
  StepOptions o;
  o.key = 1;
  PushAt(1000, o);
  stack.SetCleanPosition(1);
  PushAt(1100, o);
  EXPECT_TRUE(stack.LastMerged());
  EXPECT_FALSE(stack.CleanValid());
}

TEST_F(CommandStackTest, MoveToStopsAtTheFirstFailingStep) {
  PushAt(1000, Named("a"));
  StepOptions b = Named("b");
  b.failRevert = true;
  b.affects = false;
  PushAt(2000, b);
  PushAt(3000, Named("c"));
  stack.SetCleanPosition(3);
  EXPECT_FALSE(stack.MoveTo(doc, 4));  // above the entry count: nothing happens
  EXPECT_EQ(stack.Position(), 3u);

  EXPECT_FALSE(stack.MoveTo(doc, 0));
  EXPECT_EQ(stack.Position(), 2u);  // c was undone, b refused
  EXPECT_EQ(doc.value, 2);
  EXPECT_TRUE(stack.LastAffectsDerivedOutput());  // c affects output
  EXPECT_TRUE(doc.modified);
  ASSERT_TRUE(stack.MoveTo(doc, 3));
  EXPECT_FALSE(doc.modified);  // back at the clean position
}

TEST_F(CommandStackTest, DiscardFromDeletesTheEntriesAfterMovingThere) {
  for (int i = 0; i < 3; ++i) PushAt(1000 * (i + 1), Named("s" + std::to_string(i)));
  std::vector<std::wstring> retired;
  stack.SetRetireCallback([&retired](zk::CommandStack<Doc>::CommandList list) {
    for (const auto& c : list) retired.push_back(c->Label());
  });
  EXPECT_FALSE(stack.DiscardFrom(doc, 3));
  ASSERT_TRUE(stack.DiscardFrom(doc, 1));
  EXPECT_EQ(doc.value, 1);
  EXPECT_EQ(stack.Count(), 1u);
  EXPECT_EQ(stack.Position(), 1u);
  EXPECT_EQ(retired, (std::vector<std::wstring>{L"s1", L"s2"}));
}

// A command applied in two phases.
class TwoPhase : public zk::Command<Doc>, public zk::TwoPhaseMutation<Doc> {
 public:
  explicit TwoPhase(int32_t prepareCode) : code_(prepareCode) {}
  const std::wstring& Label() const override { return label_; }
  bool Apply(Doc&) override {
    ADD_FAILURE() << "the prepared path must be used";
    return false;
  }
  bool Revert(Doc&) override {
    ADD_FAILURE() << "the prepared path must be used";
    return false;
  }
  zk::TwoPhaseMutation<Doc>* PreparedMutation() override { return this; }
  int32_t Prepare(Doc&, bool) override { return code_; }
  void Commit(Doc& doc, bool forward) override { doc.value += forward ? 10 : -10; }
  void Abandon() override { ++abandoned; }

  int32_t code_ = 0;
  int abandoned = 0;

 private:
  std::wstring label_ = L"prepared";
};

TEST_F(CommandStackTest, PreparedMutationsRunInTwoPhases) {
  EXPECT_EQ(stack.Push(doc, std::make_unique<TwoPhase>(7)), 7);
  EXPECT_EQ(stack.Count(), 0u);
  EXPECT_EQ(doc.value, 0);

  ASSERT_EQ(stack.Push(doc, std::make_unique<TwoPhase>(0)), zk::kPushApplied);
  EXPECT_EQ(doc.value, 10);
  EXPECT_TRUE(doc.modified);
  ASSERT_TRUE(stack.MoveTo(doc, 0));
  EXPECT_EQ(doc.value, 0);

  stack.BeginTransaction(L"T");
  EXPECT_EQ(stack.Push(doc, std::make_unique<TwoPhase>(0)), zk::kPushRefused);
  stack.EndTransaction(doc);

  // A refused prepare on undo abandons the step.
  ASSERT_TRUE(stack.MoveTo(doc, 1));
  auto* entry = const_cast<TwoPhase*>(dynamic_cast<const TwoPhase*>(stack.Entry(0)));
  ASSERT_NE(entry, nullptr);
  entry->code_ = 3;
  EXPECT_FALSE(stack.MoveTo(doc, 0));
  EXPECT_EQ(entry->abandoned, 1);
  EXPECT_EQ(doc.value, 10);
}

}  // namespace
