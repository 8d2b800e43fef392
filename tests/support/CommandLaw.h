#pragma once
// The law every project command keeps, written once and run over every command test:
//
//   apply, undo          the document is exactly as before (ids drawn stay drawn: the
//                        id counter keeps the value the apply raised it to)
//   redo                 the same after-state, with the same ids, as the first apply
//   undo again           as before once more
//   failed / nothing     the document is unchanged apart from drawn ids, and
//     to do              NothingToDo tells the two apart
//
// "The same document" is the records' equality (support/SameDocument.h), so a field added
// to the model is covered without a change here; a failure shows the first difference in
// the dump.
//
// Usage, one table row per case:
//
//   ExpectCommandLaw(start, [&](const Project& p) { return MakeMyCommand(...); },
//                    LawOutcome::Changes,
//                    [&](const Project& after) { /* what the edit must have done */ });
//
// The factory receives the project it will run on. A factory that refuses (returns null)
// counts as LawOutcome::Fails.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "project/Project.h"
#include "project/edit/ProjectCommand.h"
#include "support/ProjectDump.h"
#include "support/SameDocument.h"

namespace mt::project::testing {

enum class LawOutcome { Changes, NothingToDo, Fails };

using CommandFactory = std::function<ProjectCommandPtr(const Project&)>;
using AfterCheck = std::function<void(const Project&)>;

inline void ExpectCommandLaw(const Project& start, const CommandFactory& make, LawOutcome outcome,
                             const AfterCheck& checkAfter = {}) {
  const DumpOptions noCounter{.idCounter = false};
  Project project = start;  // shares the record: every change detaches, `start` stays as it is
  ProjectCommandPtr command = make(project);
  if (command == nullptr) {
    EXPECT_EQ(outcome, LawOutcome::Fails) << "the factory refused";
    return;
  }

  if (outcome != LawOutcome::Changes) {
    EXPECT_FALSE(command->Apply(project)) << "the command should not apply";
    EXPECT_EQ(command->NothingToDo(), outcome == LawOutcome::NothingToDo);
    EXPECT_TRUE(SameDocument(project, start, noCounter)) << "a refused command changed the document\n"
                                                         << DocumentDifference(project, start, noCounter);
    EXPECT_GE(project.IdCounter(), start.IdCounter());
    return;
  }

  ASSERT_TRUE(command->Apply(project)) << "the command did not apply";
  const Project after = project;
  EXPECT_FALSE(SameDocument(project, start, noCounter)) << "applying changed nothing";
  if (checkAfter) checkAfter(project);

  ASSERT_TRUE(command->Revert(project)) << "undo failed";
  EXPECT_TRUE(SameDocument(project, start, noCounter)) << "undo did not restore the document\n"
                                                       << DocumentDifference(project, start, noCounter);
  EXPECT_EQ(project.IdCounter(), after.IdCounter()) << "undo lowered the id counter";

  ASSERT_TRUE(command->Apply(project)) << "redo failed";
  EXPECT_TRUE(SameDocument(project, after)) << "redo did not reproduce the after-state\n"
                                            << DocumentDifference(project, after);

  ASSERT_TRUE(command->Revert(project)) << "second undo failed";
  EXPECT_TRUE(SameDocument(project, start, noCounter)) << "second undo did not restore the document\n"
                                                       << DocumentDifference(project, start, noCounter);
}

}  // namespace mt::project::testing
