#include "project/commands/sequence/ImageSequence.h"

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
using testing::ExpectCommandLawForEach;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::Spans;
using testing::SpansOf;

// Stills: 31 and 32 are 1920 x 1080; 33 is 1080 x 1920; 34 is 1080 x 1920 turned by 90
// degrees; 35 is 960 x 1080 with pixel aspect 2:1; 36 is 192 x 1080 at 20:1; 37 is offline. 10
// is a video file.
struct Fixture {
  Project project;
  uint64_t seq = 0;
};

MediaItem Still(uint64_t id, int32_t width, int32_t height) {
  MediaItem still = testing::TestMedia(id, "/stills/" + std::to_string(id) + ".png");
  still.stillImage = true;
  still.audioStreams = 0;
  still.sampleRate = 0;
  still.width = width;
  still.height = height;
  return still;
}

Fixture MakeFixture() {
  Fixture f;
  AddTestMedia(f.project, 10, "/media/a.mov");
  f.project.AddMedia(Still(31, 1920, 1080), 0);
  f.project.AddMedia(Still(32, 1920, 1080), 0);
  f.project.AddMedia(Still(33, 1080, 1920), 0);
  MediaItem turned = Still(34, 1080, 1920);
  turned.interpretation.rotation = MediaRotation::Clockwise90;
  f.project.AddMedia(turned, 0);
  MediaItem wide = Still(35, 960, 1080);
  wide.pixelAspect = {2, 1};
  f.project.AddMedia(wide, 0);
  MediaItem stretched = Still(36, 192, 1080);
  stretched.pixelAspect = {20, 1};
  f.project.AddMedia(stretched, 0);
  MediaItem offline = Still(37, 1920, 1080);
  offline.offline = true;
  f.project.AddMedia(offline, 0);
  SequenceBuilder b;
  b.Video(L"V1");
  f.seq = AddTestSequence(f.project, b.Build());
  return f;
}

// A project that already holds the image sequence of 31 and 32 at 50/2.
Fixture MakeWithExisting() {
  Fixture f = MakeFixture();
  EXPECT_TRUE(CreateImageSequence({31, 32}, {50, 2}, L"Run", 0)->Apply(f.project));
  return f;
}

const Sequence* Newest(const Project& p) {
  return &p.Sequences().back();
}

using Case = FixtureCommandCase<Fixture>;
constexpr int64_t kFrame24 = zk::kTicksPerSecond / 24;

TEST(ImageSequence, StillsBecomeOneFrameEach) {
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"two stills at 24 fps",
           [](const Fixture&) {
             return CreateImageSequence({31, 32}, {48, 2}, L" Run ", 0);
           },
           LawOutcome::Changes,
           [](const Fixture&, const Project& p) {
             const Sequence* s = Newest(p);
             EXPECT_EQ(s->Read().kind, SequenceKind::ImageSequence);
             EXPECT_EQ(s->Read().settings.name, L"Run");
             EXPECT_EQ(s->FrameRate(), (zk::Rational{24, 1}));
             EXPECT_EQ(s->Read().settings.width, 1920);
             EXPECT_EQ(s->Read().settings.sampleRate, 48000);
             EXPECT_EQ(SpansOf(s->TracksOfKind(TrackKind::Vuzer)[0]), (Spans{{0, kFrame24}, {kFrame24, kFrame24}}));
             EXPECT_EQ(s->Duration(), 2 * kFrame24);
           }},
          {"a still turned upright matches wide stills",
           [](const Fixture&) {
             return CreateImageSequence({31, 34}, {24, 1}, L"Run", 0);
           },
           LawOutcome::Changes,
           [](const Fixture&, const Project& p) {
             const Clip& turned = *Newest(p)->TracksOfKind(TrackKind::Vuzer)[0].Clips()[1];
             EXPECT_EQ(turned.motion.positionX.constant, 960);
             EXPECT_EQ(turned.motion.anchorX.constant, 540) << "the anchor is in the still's stored pixels";
           }},
          {"a pixel aspect of 2:1 doubles the width",
           [](const Fixture&) {
             return CreateImageSequence({35, 31}, {24, 1}, L"Run", 0);
           },
           LawOutcome::Changes,
           [](const Fixture&, const Project& p) { EXPECT_EQ(Newest(p)->Read().settings.width, 1920); }},
          {"an aspect of 20:1 counts as 10",
           [](const Fixture&) {
             return CreateImageSequence({36, 31}, {24, 1}, L"Run", 0);
           },
           LawOutcome::Changes},
          {"240 fps",
           [](const Fixture&) {
             return CreateImageSequence({31, 32}, {240, 1}, L"Run", 0);
           },
           LawOutcome::Changes},
          {"stills of different sizes",
           [](const Fixture&) {
             return CreateImageSequence({31, 33}, {24, 1}, L"Run", 0);
           },
           LawOutcome::Fails, nullptr, RefusalCode::Refused, [](const Fixture&) { return MediaRef(33); }},
          {"a video file",
           [](const Fixture&) {
             return CreateImageSequence({31, 10}, {24, 1}, L"Run", 0);
           },
           LawOutcome::Fails, nullptr, RefusalCode::TrackRefusesClip, [](const Fixture&) { return MediaRef(10); }},
          {"an offline still",
           [](const Fixture&) {
             return CreateImageSequence({31, 37}, {24, 1}, L"Run", 0);
           },
           LawOutcome::Fails},
          {"a missing bin",
           [](const Fixture&) {
             return CreateImageSequence({31, 32}, {24, 1}, L"Run", 999);
           },
           LawOutcome::Fails},
          {"one still",
           [](const Fixture&) {
             return CreateImageSequence({31}, {24, 1}, L"Run", 0);
           },
           LawOutcome::Fails},
          {"half a frame a second",
           [](const Fixture&) {
             return CreateImageSequence({31, 32}, {1, 2}, L"Run", 0);
           },
           LawOutcome::Fails},
          {"241 fps",
           [](const Fixture&) {
             return CreateImageSequence({31, 32}, {241, 1}, L"Run", 0);
           },
           LawOutcome::Fails},
          {"a blank name",
           [](const Fixture&) {
             return CreateImageSequence({31, 32}, {24, 1}, L" ", 0);
           },
           LawOutcome::Fails},
      },
      &MakeFixture);
}

TEST(ImageSequence, AnExistingImageSequenceIsFoundNotMadeAgain) {
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"the same stills at 25 fps",
           [](const Fixture&) {
             return CreateImageSequence({31, 32}, {25, 1}, L"Run", 0);
           },
           LawOutcome::NothingToDo},
          {"the same stills in another order",
           [](const Fixture&) {
             return CreateImageSequence({32, 31}, {25, 1}, L"Run", 0);
           },
           LawOutcome::Changes},
      },
      &MakeWithExisting);
  const Fixture f = MakeWithExisting();
  const std::vector<uint64_t> run = {31, 32};
  EXPECT_EQ(FindImageSequence(f.project, run, {25, 1}), f.project.Sequences().back().Id());
  EXPECT_EQ(FindImageSequence(f.project, run, {24, 1}), 0u);
  EXPECT_EQ(FindImageSequence(f.project, std::vector<uint64_t>{31}, {25, 1}), 0u);
  EXPECT_EQ(FindImageSequence(f.project, run, {0, 1}), 0u);
}

}  // namespace
}  // namespace mt::project::commands
