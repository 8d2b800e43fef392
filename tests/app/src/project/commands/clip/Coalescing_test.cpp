// Folding of repeated edits through the undo stack, with an injected clock: a run of
// edits of one key less than 400 ms apart is one undo step that undoes to before the
// first and redoes to after the last.

#include "project/commands/clip/Coalescing.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "project/commands/clip/ClipGain.h"
#include "project/commands/clip/ClipParameterCommands.h"
#include "project/edit/UndoStack.h"
#include "support/ClipParameterTesting.h"

namespace mt::project::commands {
namespace {

using testing::ClipParameterFixture;
using testing::FixtureClip;

struct Gesture {
  ClipParameterFixture f = testing::MakeClipParameterFixture();
  UndoStack undo{200};
  int64_t now = 0;

  Gesture() {
    undo.Commands().SetClock([this] { return now; });
  }
  int Push(ProjectCommandPtr command, int64_t afterMs = 50) {
    now += afterMs;
    return undo.Push(f.project, std::move(command));
  }
  const Clip& ClipNow(uint64_t id) const { return FixtureClip(f.project, f, id); }
};

TEST(Coalescing, TenQuickNudgesAreOneStepLabelledByTheFirst) {
  Gesture run;
  const ClipParameterFixture& f = run.f;
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(run.Push(AdjustClipGain(f.sequenceId, {f.audio}, 1), 399), zk::kPushApplied);
  }
  ASSERT_EQ(run.undo.Commands().Count(), 1u);
  EXPECT_EQ(run.undo.Commands().Labels().at(0), L"Clip Volume +1.0 dB");
  EXPECT_EQ(run.ClipNow(f.audio).audio.gainDb.constant, 10.0);
  ASSERT_TRUE(run.undo.Commands().MoveTo(run.f.project, 0));
  EXPECT_EQ(run.ClipNow(f.audio).audio.gainDb.constant, 0.0);
  ASSERT_TRUE(run.undo.Commands().MoveTo(run.f.project, 1));
  EXPECT_EQ(run.ClipNow(f.audio).audio.gainDb.constant, 10.0);
}

TEST(Coalescing, OnlyEqualKeysOfOneClassFold) {
  struct Case {
    const char* name;
    std::function<ProjectCommandPtr(const ClipParameterFixture&)> first;
    std::function<ProjectCommandPtr(const ClipParameterFixture&)> second;
    int64_t afterMs;
    size_t steps;
  };
  const zk::Color red{1, 0, 0, 1};
  const zk::Color blue{0, 0, 1, 1};
  const auto opacityAt = [](int64_t time, double value) {
    return [time, value](const ClipParameterFixture& f) {
      return SetParameter(f.sequenceId, f.video, ParamId::Opacity, value, time);
    };
  };
  const Case cases[] = {
      {"+1 then -1 stay two steps", [](const auto& f) { return AdjustClipGain(f.sequenceId, {f.audio}, 1); },
       [](const auto& f) { return AdjustClipGain(f.sequenceId, {f.audio}, -1); }, 50, 2},
      {"the same clips in another order",
       [](const auto& f) {
         return AdjustClipGain(f.sequenceId, {f.audio, f.monoAudio}, 1);
       },
       [](const auto& f) {
         return AdjustClipGain(f.sequenceId, {f.monoAudio, f.audio}, 1);
       },
       50, 2},
      {"one clip more", [](const auto& f) { return AdjustClipGain(f.sequenceId, {f.audio}, 1); },
       [](const auto& f) {
         return AdjustClipGain(f.sequenceId, {f.audio, f.monoAudio}, 1);
       },
       50, 2},
      {"a nudge after more than 400 ms", [](const auto& f) { return AdjustClipGain(f.sequenceId, {f.audio}, 1); },
       [](const auto& f) { return AdjustClipGain(f.sequenceId, {f.audio}, 1); }, 401, 2},
      {"one parameter at one time folds", opacityAt(0, 10), opacityAt(0, 20), 50, 1},
      {"one parameter at two times does not fold", opacityAt(0, 10), opacityAt(1, 20), 50, 2},
      {"a one-clip and a several-clip edit of one clip", opacityAt(0, 10),
       [](const auto& f) {
         return SetParameter(f.sequenceId, std::vector<uint64_t>{f.video}, ParamId::Opacity, 20, 0);
       },
       50, 2},
      {"several-clip edits of the same clips fold",
       [](const auto& f) {
         return SetParameter(f.sequenceId, {f.video, f.title}, ParamId::Scale, 50, 0);
       },
       [](const auto& f) {
         return SetParameter(f.sequenceId, {f.video, f.title}, ParamId::Scale, 60, 0);
       },
       50, 1},
      {"backgrounds of the same clips fold whatever the colour",
       [red](const auto& f) {
         return SetClipBackground(f.sequenceId, {f.blank, f.visualization}, red);
       },
       [blue](const auto& f) {
         return SetClipBackground(f.sequenceId, {f.blank, f.visualization}, blue);
       },
       50, 1},
      {"a blank colour does not fold into a background",
       [red](const auto& f) {
         return SetClipBackground(f.sequenceId, {f.blank, f.visualization}, red);
       },
       [blue](const auto& f) {
         return SetBlankColor(f.sequenceId, {f.blank, f.visualization}, blue);
       },
       50, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gesture run;
    ASSERT_EQ(run.Push(c.first(run.f)), zk::kPushApplied);
    ASSERT_EQ(run.Push(c.second(run.f), c.afterMs), zk::kPushApplied);
    EXPECT_EQ(run.undo.Commands().Count(), c.steps);
  }
}

// A command with nothing to do is not recorded and leaves the step on top unchanged:
// a later edit of the same key still folds into it.
TEST(Coalescing, NothingToDoLeavesTheTopStepAsItWas) {
  Gesture run;
  const ClipParameterFixture& f = run.f;
  ASSERT_EQ(run.Push(SetParameter(f.sequenceId, f.video, ParamId::Opacity, 50, 0)), zk::kPushApplied);
  EXPECT_EQ(run.Push(SetParameter(f.sequenceId, f.video, ParamId::Opacity, 50, 0)), zk::kPushNothingToDo);
  ASSERT_EQ(run.Push(SetParameter(f.sequenceId, f.video, ParamId::Opacity, 25, 0)), zk::kPushApplied);
  ASSERT_EQ(run.undo.Commands().Count(), 1u);
  EXPECT_EQ(run.undo.Commands().Labels().at(0), L"Set Opacity");
  ASSERT_TRUE(run.undo.Commands().MoveTo(run.f.project, 0));
  EXPECT_EQ(run.ClipNow(f.video).opacity.constant, 100.0);
  ASSERT_TRUE(run.undo.Commands().MoveTo(run.f.project, 1));
  EXPECT_EQ(run.ClipNow(f.video).opacity.constant, 25.0);
}

}  // namespace
}  // namespace mt::project::commands
