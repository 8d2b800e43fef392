#include "project/commands/clip/ClipAttributes.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/ClipParameterTesting.h"
#include "support/RefusalTesting.h"

namespace mt::project::commands {
namespace {

using testing::ClipParameterFixture;
using testing::F;
using testing::FixtureClip;
using testing::LawOutcome;
using Case = testing::FixtureCommandCase<ClipParameterFixture>;

TEST(ClipAttributes, SetOnReachableClipsOfTheirKinds) {
  const std::vector<Case> cases = {
      {"disabling a locked and an unlocked clip changes the unlocked one",
       [](const auto& f) {
         return SetClipEnabled(f.sequenceId, {f.lockedVideo, f.video}, false);
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_FALSE(FixtureClip(p, f, f.video).enabled);
         EXPECT_TRUE(FixtureClip(p, f, f.lockedVideo).enabled);
       }},
      {"disabling clips on locked tracks only fails",
       [](const auto& f) {
         return SetClipEnabled(f.sequenceId, {f.lockedVideo, f.lockedAudio}, false);
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked,
       [](const auto& f) { return TrackRef(f.lockedVideoTrack); }},
      {"enabling enabled clips", [](const auto& f) { return SetClipEnabled(f.sequenceId, {f.video}, true); },
       LawOutcome::NothingToDo, nullptr},
      {"show beats on a video clip", [](const auto& f) { return SetClipShowBeats(f.sequenceId, {f.video}, true); },
       LawOutcome::NothingToDo, nullptr},
      {"show beats on a sound clip", [](const auto& f) { return SetClipShowBeats(f.sequenceId, {f.audio}, true); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_TRUE(FixtureClip(p, f, f.audio).Extras().showBeats); }},
      {"label colour",
       [](const auto& f) {
         return SetClipLabel(f.sequenceId, {f.audio, f.title}, 5);
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_EQ(FixtureClip(p, f, f.title).labelColor, 5); }},
      {"renaming to an empty name", [](const auto& f) { return SetClipName(f.sequenceId, {f.video}, L""); },
       LawOutcome::NothingToDo, nullptr},
      {"renaming keeps the name as given", [](const auto& f) { return SetClipName(f.sequenceId, {f.video}, L" Été "); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_EQ(FixtureClip(p, f, f.video).name, L" Été "); }},
      {"freezing the last frame",
       [](const auto& f) { return SetClipFreeze(f.sequenceId, {f.video}, FreezeHold::LastFrame, 0); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         const Clip& clip = FixtureClip(p, f, f.video);
         EXPECT_TRUE(clip.freezeFrame);
         EXPECT_EQ(clip.freezeSourceTick, F(10) - 1);
       }},
      {"a negative source tick holds 0",
       [](const auto& f) { return SetClipFreeze(f.sequenceId, {f.video}, FreezeHold::SourceTick, -5); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_EQ(FixtureClip(p, f, f.video).freezeSourceTick, 0); }},
      {"sound and visualization clips do not freeze",
       [](const auto& f) {
         return SetClipFreeze(f.sequenceId, {f.audio, f.visualization}, FreezeHold::FirstFrame, 0);
       },
       LawOutcome::NothingToDo, nullptr},
      {"clearing a clip that is not frozen", [](const auto& f) { return ClearClipFreeze(f.sequenceId, {f.video}); },
       LawOutcome::NothingToDo, nullptr},
      {"an empty list gives no command", [](const auto& f) { return SetClipName(f.sequenceId, {}, L"x"); },
       LawOutcome::Fails, nullptr},
  };
  testing::ExpectCommandLawForEach(cases, &testing::MakeClipParameterFixture);
  EXPECT_FALSE(SetClipShowBeats(1, {2}, true)->AffectsDerivedOutput());
  EXPECT_TRUE(SetClipEnabled(1, {2}, true)->AffectsDerivedOutput());
}

}  // namespace
}  // namespace mt::project::commands
