#include "project/commands/timeline/GraphicSoundCues.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "project/commands/timeline/AddEdit.h"
#include "project/commands/timeline/TrimClips.h"
#include "support/CommandLaw.h"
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

}  // namespace
}  // namespace mt::project::commands
