#include "project/commands/visual/OverlayLayouts.h"

#include <gtest/gtest.h>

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
using testing::ExpectCommandLawForEach;
using testing::F;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;

constexpr OverlaySource kFullHd{1920, 1080, 1920, 1080};

TEST(OverlayLayouts, CornerLowerRightAtAThird) {
  const OverlayPlacement p =
      ComputeOverlayPlacement(OverlayLayout::CornerLowerRight, 1920, 1080, kFullHd, ScaleMode::AspectFit, 33.3, 4);
  EXPECT_NEAR(p.scale, 33.3, 1e-9);
  EXPECT_NEAR(1920 * p.scale / 100, 639.36, 1e-9);
  EXPECT_NEAR(1080 * p.scale / 100, 359.64, 1e-9);
  EXPECT_NEAR(p.positionX, 1523.52, 1e-9);
  EXPECT_NEAR(p.positionY, 823.38, 1e-9);
  EXPECT_EQ(p.pivotX, 960);
  EXPECT_EQ(p.pivotY, 540);
}

TEST(OverlayLayouts, PlacementsByLayout) {
  struct Row {
    const char* name;
    OverlayLayout layout;
    OverlaySource source;
    double x, y, scale, cropLeft, cropRight, cropTop, cropBottom, pivotX;
  };
  const OverlaySource portrait{1080, 1920, 1080, 1920};
  const OverlaySource small{1280, 720, 1280, 720};
  const std::vector<Row> rows = {
      {"split left", OverlayLayout::SplitLeft, kFullHd, 960, 540, 100, 0, 50, 0, 0, 960},
      {"split right", OverlayLayout::SplitRight, kFullHd, 960, 540, 100, 50, 0, 0, 0, 960},
      {"split top", OverlayLayout::SplitTop, kFullHd, 960, 540, 100, 0, 0, 0, 50, 960},
      {"split bottom", OverlayLayout::SplitBottom, kFullHd, 960, 540, 100, 0, 0, 50, 0, 960},
      {"split left of a portrait picture covers the frame", OverlayLayout::SplitLeft, portrait, 960, 540,
       100.0 * 1920 / 607.5, 0, 50, 0, 0, 540},
      {"corner upper left", OverlayLayout::CornerUpperLeft, kFullHd, 76.8 + 639.36 / 2, 76.8 + 359.64 / 2, 33.3, 0, 0,
       0, 0, 960},
      {"fill frame pivots on the frame centre", OverlayLayout::FillFrame, small, 960, 540, 100, 0, 0, 0, 0, 960},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OverlayPlacement p =
        ComputeOverlayPlacement(row.layout, 1920, 1080, row.source, ScaleMode::AspectFit, 33.3, 4);
    EXPECT_NEAR(p.positionX, row.x, 1e-9);
    EXPECT_NEAR(p.positionY, row.y, 1e-9);
    EXPECT_NEAR(p.scale, row.scale, 1e-9);
    EXPECT_EQ(p.cropLeft, row.cropLeft);
    EXPECT_EQ(p.cropRight, row.cropRight);
    EXPECT_EQ(p.cropTop, row.cropTop);
    EXPECT_EQ(p.cropBottom, row.cropBottom);
    EXPECT_EQ(p.pivotX, row.pivotX);
  }
}

TEST(OverlayLayouts, CatalogsAndKeys) {
  ASSERT_EQ(OverlayLayoutCatalog().size(), 9u);
  ASSERT_EQ(FrameLayoutCatalog().size(), 5u);
  OverlayLayout layout = OverlayLayout::FillFrame;
  EXPECT_TRUE(OverlayLayoutFromKey("split_left", &layout));
  EXPECT_EQ(layout, OverlayLayout::SplitLeft);
  EXPECT_FALSE(OverlayLayoutFromKey("Split_left", &layout));
  EXPECT_FALSE(OverlayLayoutFromKey("split_lef", nullptr));
  FrameLayout frame = FrameLayout::FitToFrame;
  EXPECT_TRUE(FrameLayoutFromKey("center_vertically", &frame));
  EXPECT_EQ(frame, FrameLayout::CenterVertically);
  EXPECT_EQ(OverlayLayoutName(static_cast<OverlayLayout>(9)), L"Place as Overlay");
  EXPECT_EQ(OverlayLayoutKey(static_cast<OverlayLayout>(-1)), "");
  EXPECT_EQ(FrameLayoutName(static_cast<FrameLayout>(5)), L"Layout in Frame");
  EXPECT_EQ(FrameLayoutDescription(FrameLayout::ActualSize),
            L"Shows the picture at its own pixel size. Position stays where it is.");
}

// 1920 x 1080 at 25 fps. V1: a clip of anamorphic media 20 (1440 x 1080 at 4:3) with a
// keyed position, and a clip of media 21 whose size is not known yet; V2 (locked) a clip
// of media 10.
struct Fixture {
  Project project;
  uint64_t seq = 0, anamorphic = 0, unsized = 0, locked = 0;
};

Fixture MakeFixture() {
  Fixture f;
  AddTestMedia(f.project, 10, "/media/a.mov");
  MediaItem wide = testing::TestMedia(20, "/media/wide.mov");
  wide.width = 1440;
  wide.pixelAspect = {4, 3};
  f.project.AddMedia(wide, 0);
  MediaItem unknown = testing::TestMedia(21, "/media/new.mov");
  unknown.width = 0;
  unknown.height = 0;
  f.project.AddMedia(unknown, 0);
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(10), 0, 20).With([](Clip& c) {
    c.motion.CenterIn(1920, 1080);
    c.motion.positionX.SetKey(0, 100, zk::Interpolation::Linear);
    c.motion.positionX.SetKey(F(5), 300, zk::Interpolation::Linear);
    c.motion.positionY.SetKey(0, 50, zk::Interpolation::Linear);
  });
  f.anamorphic = b.LastClipId();
  b.Clip(F(10), F(10), 0, 21);
  f.unsized = b.LastClipId();
  b.Video(L"V2").Clip(0, F(10), 0, 10);
  f.locked = b.LastClipId();
  b.TrackSettings().locked = true;
  Sequence sequence = b.Build();
  sequence.Write().settings.width = 1920;
  sequence.Write().settings.height = 1080;
  f.seq = AddTestSequence(f.project, std::move(sequence));
  return f;
}

using Case = FixtureCommandCase<Fixture>;

TEST(OverlayLayouts, Commands) {
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"a corner inset with the size and margin clamped",
           [](const Fixture& f) {
             return PlaceAsOverlay(f.seq, {f.anamorphic}, OverlayLayout::CornerLowerRight, 150, -3);
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             const Clip* clip = ClipOf(p, f.seq, f.anamorphic);
             EXPECT_EQ(clip->motion.scale.constant, 100);
             EXPECT_TRUE(clip->motion.positionX.keys.empty());
             EXPECT_EQ(clip->motion.positionX.constant, 960);
             EXPECT_EQ(clip->motion.anchorX.constant, 720) << "the pivot is in stored pixels";
           }},
          {"the size of 2 is used as 5",
           [](const Fixture& f) {
             return PlaceAsOverlay(f.seq, {f.anamorphic}, OverlayLayout::CornerUpperLeft, 2, 60);
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             const Clip* clip = ClipOf(p, f.seq, f.anamorphic);
             EXPECT_NEAR(clip->motion.scale.constant, 5, 1e-9);
             EXPECT_NEAR(clip->motion.positionX.constant, 0.4 * 1920 + 0.05 * 1920 / 2, 1e-9);
           }},
          {"a clip without a known size alone",
           [](const Fixture& f) { return PlaceAsOverlay(f.seq, {f.unsized}, OverlayLayout::SplitLeft, 33, 4); },
           LawOutcome::NothingToDo},
          {"a locked clip alone",
           [](const Fixture& f) { return PlaceAsOverlay(f.seq, {f.locked}, OverlayLayout::SplitLeft, 33, 4); },
           LawOutcome::Fails},
          {"a locked clip beside a written one",
           [](const Fixture& f) {
             return PlaceAsOverlay(f.seq, {f.locked, f.anamorphic}, OverlayLayout::FillFrame, 33, 4);
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_EQ(ClipOf(p, f.seq, f.locked)->motion, ClipOf(f.project, f.seq, f.locked)->motion);
           }},
          {"actual size keeps the position and its keys",
           [](const Fixture& f) { return LayoutInFrame(f.seq, {f.anamorphic}, FrameLayout::ActualSize); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             const Clip* clip = ClipOf(p, f.seq, f.anamorphic);
             EXPECT_EQ(clip->motion.scaleMode, ScaleMode::None);
             EXPECT_EQ(clip->motion.positionX, ClipOf(f.project, f.seq, f.anamorphic)->motion.positionX);
           }},
          {"center vertically keeps position x and its keys",
           [](const Fixture& f) { return LayoutInFrame(f.seq, {f.anamorphic}, FrameLayout::CenterVertically); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             const Clip* clip = ClipOf(p, f.seq, f.anamorphic);
             EXPECT_EQ(clip->motion.positionX, ClipOf(f.project, f.seq, f.anamorphic)->motion.positionX);
             EXPECT_TRUE(clip->motion.positionY.keys.empty());
             EXPECT_EQ(clip->motion.positionY.constant, 540);
           }},
          {"cover frame",
           [](const Fixture& f) { return LayoutInFrame(f.seq, {f.anamorphic}, FrameLayout::CoverFrame); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             const Clip* clip = ClipOf(p, f.seq, f.anamorphic);
             EXPECT_EQ(clip->motion.scaleMode, ScaleMode::AspectFill);
             EXPECT_EQ(clip->motion.positionX.constant, 960);
             EXPECT_TRUE(clip->motion.positionX.keys.empty());
             EXPECT_EQ(clip->motion.anchorX.constant, 720);
           }},
          {"no clips", [](const Fixture& f) { return LayoutInFrame(f.seq, {}, FrameLayout::CoverFrame); },
           LawOutcome::Fails},
      },
      &MakeFixture);
  EXPECT_EQ(PlaceAsOverlay(1, {2}, OverlayLayout::FillFrame, 33, 4)->Label(), L"Fill Frame");
  EXPECT_EQ(PlaceAsOverlay(1, {2}, OverlayLayout::SplitTop, 33, 4)->Label(), L"Place as Split Top");
  EXPECT_EQ(LayoutInFrame(1, {2}, FrameLayout::FitToFrame)->Label(), L"Fit to Frame");
}

TEST(OverlayLayouts, SourceSizeFollowsAspectAndRotation) {
  Fixture f = MakeFixture();
  const Sequence& sequence = *f.project.FindSequence(f.seq);
  OverlaySource source;
  ASSERT_TRUE(OverlaySourceSize(f.project, sequence, *sequence.FindClip(f.anamorphic), &source));
  EXPECT_EQ(source.displayWidth, 1920);
  EXPECT_EQ(source.displayHeight, 1080);
  EXPECT_EQ(source.sourceWidth, 1440);
  f.project.FindMedia(20)->interpretation.rotation = MediaRotation::Clockwise90;
  ASSERT_TRUE(OverlaySourceSize(f.project, sequence, *sequence.FindClip(f.anamorphic), &source));
  EXPECT_EQ(source.displayWidth, 1080);
  EXPECT_EQ(source.displayHeight, 1920);
  EXPECT_FALSE(OverlaySourceSize(f.project, sequence, *sequence.FindClip(f.unsized), &source));
  EXPECT_FALSE(OverlaySourceSize(f.project, sequence, *sequence.FindClip(f.anamorphic), nullptr));
}

}  // namespace
}  // namespace mt::project::commands
