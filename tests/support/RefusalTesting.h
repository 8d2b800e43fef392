#pragma once
// Reading why a command refused, for tests: apply a command once to a copy of a project
// and take the refusal it leaves, then compare code and object. Keys are compared
// rather than codes so that a failure prints words, not numbers.
//
//   const Refusal why = RefusalOfApply(start, MakeMyCommand(...));
//   ExpectRefusal(why, RefusalCode::TrackLocked, TrackRef(lockedTrack));

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "project/Project.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project::testing {

// The refusal `command` leaves after its first apply to a copy of `start`; code None
// when it applied (and then it must keep no refusal). A refused apply must give a
// reason with a sentence; a null command is a test failure.
inline Refusal RefusalOfApply(const Project& start, ProjectCommandPtr command) {
  if (command == nullptr) {
    ADD_FAILURE() << "the factory refused";
    return {};
  }
  Project project = start;
  if (command->Apply(project)) {
    EXPECT_EQ(LastRefusalOf(*command), nullptr) << "an applied command keeps a refusal";
    return {};
  }
  const Refusal* refusal = LastRefusalOf(*command);
  if (refusal == nullptr) {
    ADD_FAILURE() << "a refused command gives no reason";
    return {};
  }
  EXPECT_FALSE(refusal->sentence.empty()) << "a refusal without a sentence for people";
  return *refusal;
}

// The refusal of the factory call `make(why)`: the factory's own when it returns null,
// else the command's after its first apply to a copy of `start`.
inline Refusal RefusalOfCall(const Project& start, const std::function<ProjectCommandPtr(Refusal*)>& make) {
  Refusal why;
  ProjectCommandPtr command = make(&why);
  if (command == nullptr) {
    EXPECT_NE(why.code, RefusalCode::None) << "a factory refused without a reason";
    EXPECT_FALSE(why.sentence.empty()) << "a refusal without a sentence for people";
    return why;
  }
  return RefusalOfApply(start, std::move(command));
}

inline void ExpectRefusal(const Refusal& refusal, RefusalCode code, ObjectRef object = {}) {
  EXPECT_STREQ(RefusalKey(refusal.code), RefusalKey(code));
  EXPECT_EQ(static_cast<int>(refusal.object.kind), static_cast<int>(object.kind)) << "the kind of object named";
  EXPECT_EQ(refusal.object.id, object.id) << "the object named";
}

}  // namespace mt::project::testing
