#include "project/commands/clip/ClipFades.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "support/CommandLaw.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::ClipOf;
using testing::ExpectCommandLaw;
using testing::F;
using testing::LawOutcome;
using testing::SequenceBuilder;

constexpr uint64_t kMedia = 10;

struct FadeCase {
  const char* name;
  bool onLockedTrack;
  int64_t fadeInOffset;  // as a head trim leaves it
  bool isFadeIn;
  int64_t length;
  LawOutcome outcome;
  int64_t expectedLength;
};

// A 100-frame clip with a 20-frame fade-in and a 30-frame fade-out.
TEST(SetClipFade, ClampsToTheRoomTheOtherFadeLeaves) {
  const std::vector<FadeCase> cases = {
      {"a fade-in longer than the room is clamped", false, 0, true, F(90), LawOutcome::Changes, F(70)},
      {"a fade-out within the room is kept", false, 0, false, F(40), LawOutcome::Changes, F(40)},
      {"a negative length removes the fade", false, 0, true, -F(5), LawOutcome::Changes, 0},
      {"the largest length is clamped", false, 0, false, std::numeric_limits<int64_t>::max(), LawOutcome::Changes,
       F(80)},
      {"the same length again has nothing to do", false, 0, true, F(20), LawOutcome::NothingToDo, F(20)},
      {"the same length after a head trim clears the cut-away part", false, F(5), true, F(20), LawOutcome::Changes,
       F(20)},
      {"a clip on a locked track fails", true, 0, true, F(10), LawOutcome::Fails, F(20)},
  };
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Project project;
    AddTestMedia(project, kMedia, "/media/a.mov");
    SequenceBuilder s;
    s.Video(L"V1").Clip(0, F(100), 0, kMedia).With([&](Clip& clip) {
      clip.fadeIn = F(20);
      clip.fadeInOffset = c.fadeInOffset;
      clip.fadeOut = F(30);
    });
    const uint64_t clipId = s.LastClipId();
    s.TrackSettings().locked = c.onLockedTrack;
    const uint64_t seq = AddTestSequence(project, s.Build());
    ExpectCommandLaw(
        project, [&](const Project&) { return SetClipFade(seq, clipId, c.isFadeIn, c.length); }, c.outcome,
        [&](const Project& p) {
          const Clip* clip = ClipOf(p, seq, clipId);
          ASSERT_NE(clip, nullptr);
          EXPECT_EQ(c.isFadeIn ? clip->fadeIn : clip->fadeOut, c.expectedLength);
          EXPECT_EQ(c.isFadeIn ? clip->fadeInOffset : clip->fadeOutBeyond, 0);
        });
  }
  EXPECT_EQ(SetClipFade(1, 2, true, 0)->Label(), L"Fade In");
  EXPECT_EQ(SetClipFade(1, 2, false, 0)->Label(), L"Fade Out");
}

TEST(SetClipFade, AMissingClipFails) {
  Project project;
  SequenceBuilder s;
  s.Video(L"V1");
  const uint64_t seq = AddTestSequence(project, s.Build());
  ExpectCommandLaw(
      project, [&](const Project&) { return SetClipFade(seq, 4242, true, F(1)); }, LawOutcome::Fails);
}

// The smallest length an automation request may carry removes the fade like any other
// negative length; the largest is clamped to the room (the case above).
TEST(SetClipFade, TheSmallestLengthRemovesTheFade) {
  Project project;
  AddTestMedia(project, kMedia, "/media/a.mov");
  SequenceBuilder s;
  s.Video(L"V1").Clip(0, F(100), 0, kMedia).With([](Clip& clip) { clip.fadeOut = F(30); });
  const uint64_t clipId = s.LastClipId();
  const uint64_t seq = AddTestSequence(project, s.Build());
  ExpectCommandLaw(
      project, [&](const Project&) { return SetClipFade(seq, clipId, false, std::numeric_limits<int64_t>::min()); },
      LawOutcome::Changes, [&](const Project& p) { EXPECT_EQ(ClipOf(p, seq, clipId)->fadeOut, 0); });
}

}  // namespace
}  // namespace mt::project::commands
