#include "project/commands/timeline/GraphicSoundCues.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "project/commands/timeline/AddEdit.h"
#include "project/commands/timeline/TrimClips.h"
#include "support/CommandLaw.h"
#include "support/RefusalTesting.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"

namespace mt::project::commands {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::ExpectCommandLaw;
using testing::F;
using testing::LawOutcome;
using testing::SequenceBuilder;

constexpr uint64_t kMedia = 10;

// V1: a graphic clip g [0, 40) in link group 4; A1: its cue [10, 15), linked or not;
// A2: a second cue [20, 25), on a locked track when asked.
struct Fixture {
  Project project;
  uint64_t seq = 0;
  uint64_t graphic = 0, cue = 0, a1 = 0;
};

Fixture MakeFixture(bool cueLinked, bool secondCueLocked) {
  Fixture f;
  AddTestMedia(f.project, kMedia, "/media/a.mov");
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(40), 0, kMedia).Linked(4).With([](Clip& c) {
    c.kind = ClipKind::Graphic;
    c.sourceId = 0;
  });
  f.graphic = b.LastClipId();
  const uint64_t host = f.graphic;
  b.Audio(L"A1").Clip(F(10), F(5), 0, kMedia).With([&](Clip& c) {
    c.MutableExtras().graphicHostId = host;
    c.linkGroupId = cueLinked ? 4 : 0;
  });
  f.cue = b.LastClipId();
  f.a1 = b.LastTrackId();
  b.Audio(L"A2").Clip(F(20), F(5), 0, kMedia).With([&](Clip& c) { c.MutableExtras().graphicHostId = host; });
  b.TrackSettings().locked = secondCueLocked;
  f.seq = AddTestSequence(f.project, b.Build());
  return f;
}

TEST(CaptureGraphicCueLayout, FindsTheFirstCueAndAnyLockedOne) {
  const Fixture f = MakeFixture(true, true);
  const Sequence& sequence = *f.project.FindSequence(f.seq);
  const GraphicCueLayout layout = CaptureGraphicCueLayout(f.project, sequence, *sequence.FindClip(f.graphic));
  EXPECT_TRUE(layout.hasCues);
  EXPECT_TRUE(layout.linked);
  EXPECT_TRUE(layout.locked);
  EXPECT_EQ(layout.trackId, f.a1);

  const Fixture unlinked = MakeFixture(false, false);
  const Sequence& other = *unlinked.project.FindSequence(unlinked.seq);
  const GraphicCueLayout loose = CaptureGraphicCueLayout(unlinked.project, other, *other.FindClip(unlinked.graphic));
  EXPECT_FALSE(loose.linked);
  EXPECT_FALSE(loose.locked);

  Clip lonely;
  lonely.id = 99999;
  const GraphicCueLayout none = CaptureGraphicCueLayout(f.project, sequence, lonely);
  EXPECT_FALSE(none.hasCues);
  EXPECT_TRUE(none.linked) << "an empty layout counts as linked";
}

// Edits that would re-lay a graphic's cues refuse when a cue lies on a locked track.
TEST(CaptureGraphicCueLayout, ALockedCueRefusesEditsOfItsGraphic) {
  const Fixture locked = MakeFixture(true, true);
  ExpectCommandLaw(
      locked.project, [&](const Project&) { return AddEdit(locked.seq, F(30), 0, false, false); }, LawOutcome::Fails);
  ExpectCommandLaw(
      locked.project,
      [&](const Project&) {
        return TrimClips(locked.seq, {{locked.graphic, ClipEdge::Tail, F(30)}, {locked.cue, ClipEdge::Tail, F(12)}},
                         false);
      },
      LawOutcome::Fails);

  const Fixture free = MakeFixture(true, false);
  ExpectCommandLaw(
      free.project, [&](const Project&) { return AddEdit(free.seq, F(30), 0, false, false); }, LawOutcome::Changes);
}

TEST(CaptureGraphicCueLayout, EveryCallerNamesTheGraphicWhoseCueIsLocked) {
  const Fixture locked = MakeFixture(true, true);
  testing::ExpectRefusal(testing::RefusalOfApply(locked.project, AddEdit(locked.seq, F(30), 0, false, false)),
                         RefusalCode::LinkedClipLocked, ClipRef(locked.graphic));
  testing::ExpectRefusal(
      testing::RefusalOfApply(
          locked.project,
          TrimClips(locked.seq, {{locked.graphic, ClipEdge::Tail, F(30)}, {locked.cue, ClipEdge::Tail, F(12)}}, false)),
      RefusalCode::LinkedClipLocked, ClipRef(locked.graphic));
}

// Placing refuses by itself: a caller that forgot to look at the layout still cannot
// take cue clips off a locked track.
TEST(PlaceGraphicSoundCues, RefusesALockedCueTrackItself) {
  Fixture locked = MakeFixture(true, true);
  Sequence& sequence = *locked.project.FindSequence(locked.seq);
  const Sequence before = sequence;
  Clip& graphic = *sequence.FindClip(locked.graphic);
  EXPECT_EQ(PlaceGraphicSoundCues(locked.project, sequence, graphic, GraphicCueLayout{}), CuePlacement::LockedCueTrack);
  EXPECT_EQ(sequence, before);
  EXPECT_TRUE(HasLockedGraphicCueClips(sequence, locked.graphic));
  EXPECT_FALSE(HasLockedGraphicCueClips(sequence, locked.cue));
  Refusal why;
  EXPECT_EQ(RefuseCuePlacement(&why, CuePlacement::LockedCueTrack, 7), EditResult::Failed);
  EXPECT_EQ(why.code, RefusalCode::LinkedClipLocked);
  EXPECT_EQ(RefuseCuePlacement(&why, CuePlacement::TooManyCues, 7), EditResult::Failed);
  EXPECT_EQ(why.code, RefusalCode::TooManySoundCues);
  EXPECT_EQ(why.object, ClipRef(7));
  EXPECT_EQ(RefuseCuePlacement(nullptr, CuePlacement::Placed, 7), EditResult::Changed);

  Fixture free = MakeFixture(true, false);
  Sequence& open = *free.project.FindSequence(free.seq);
  EXPECT_EQ(PlaceGraphicSoundCues(free.project, open, *open.FindClip(free.graphic), GraphicCueLayout{}),
            CuePlacement::Placed);
}

TEST(TypewriterCueTimes, OneKeyPerCharacterUpToTheCap) {
  std::vector<int64_t> times;
  ASSERT_TRUE(TypewriterCueTimes(5, 1.0, &times));  // "Hello" typed over one second
  const int64_t s = zk::kTicksPerSecond;
  EXPECT_EQ(times, (std::vector<int64_t>{1, s / 5 + 1, 2 * s / 5 + 1, 3 * s / 5 + 1, 4 * s / 5 + 1}));
  ASSERT_TRUE(TypewriterCueTimes(0, 1.0, &times));
  EXPECT_TRUE(times.empty());
  ASSERT_TRUE(TypewriterCueTimes(2, 0.0, &times));
  EXPECT_EQ(times.back(), s / 40 + 1) << "at least 0.05 s of typing";
  ASSERT_TRUE(TypewriterCueTimes(kMaxGraphicSoundCues, 600.0, &times));
  EXPECT_EQ(times.size(), 1000u);
  EXPECT_EQ(times.back(), 60 * s * 999 / 1000 + 1) << "at most 60 s of typing";
  // One past the cap is refused rather than laid as a thousand and one audio clips.
  times = {42};
  EXPECT_FALSE(TypewriterCueTimes(kMaxGraphicSoundCues + 1, 1.0, &times));
  EXPECT_EQ(times, std::vector<int64_t>{42});
}

}  // namespace
}  // namespace mt::project::commands
