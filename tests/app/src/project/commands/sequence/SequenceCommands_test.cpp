#include "project/commands/sequence/SequenceCommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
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
using testing::F;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::SequenceOf;

SequenceSettings Valid() {
  SequenceSettings s;
  s.name = L"Main";
  s.frameRate = {25, 1};
  s.width = 1920;
  s.height = 1080;
  s.pixelAspect = {1, 1};
  s.sampleRate = 48000;
  s.channelCount = 2;
  return s;
}

TEST(SequenceSettingsLimits, NormalizeKeepsTheBounds) {
  struct Row {
    const char* name;
    void (*change)(SequenceSettings&);
    bool valid;
  };
  const std::vector<Row> rows = {
      {"defaults", [](SequenceSettings&) {}, true},
      {"smallest everything",
       [](SequenceSettings& s) {
         s.width = 16;
         s.height = 16384;
         s.frameRate = {240, 1};
         s.sampleRate = 8000;
         s.channelCount = 1;
       },
       true},
      {"width 15", [](SequenceSettings& s) { s.width = 15; }, false},
      {"height 16385", [](SequenceSettings& s) { s.height = 16385; }, false},
      {"sample rate 7999", [](SequenceSettings& s) { s.sampleRate = 7999; }, false},
      {"sample rate 384001", [](SequenceSettings& s) { s.sampleRate = 384001; }, false},
      {"sample rate 384000", [](SequenceSettings& s) { s.sampleRate = 384000; }, true},
      {"no channels", [](SequenceSettings& s) { s.channelCount = 0; }, false},
      {"nine channels", [](SequenceSettings& s) { s.channelCount = 9; }, false},
      {"241 fps",
       [](SequenceSettings& s) {
         s.frameRate = {241, 1};
       },
       false},
      {"0 fps",
       [](SequenceSettings& s) {
         s.frameRate = {0, 1};
       },
       false},
      {"zero denominator",
       [](SequenceSettings& s) {
         s.frameRate = {30, 0};
       },
       false},
      {"480/2 is 240 fps",
       [](SequenceSettings& s) {
         s.frameRate = {480, 2};
       },
       true},
      {"negative rate",
       [](SequenceSettings& s) {
         s.frameRate = {-30, 1};
       },
       false},
      {"zero pixel aspect",
       [](SequenceSettings& s) {
         s.pixelAspect = {0, 1};
       },
       false},
      {"blank name", [](SequenceSettings& s) { s.name = L"  \t"; }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SequenceSettings s = Valid();
    row.change(s);
    EXPECT_EQ(NormalizeSequenceSettings(s), row.valid);
    EXPECT_EQ(CreateSequence(s, SequenceKind::Timeline, 0) != nullptr, row.valid);
  }
}

TEST(SequenceSettingsLimits, NormalizeReducesAndTrims) {
  SequenceSettings s = Valid();
  s.name = L"  Edit  1 ";
  s.frameRate = {-30000, -1001};
  s.pixelAspect = {20, 10};
  EXPECT_TRUE(NormalizeSequenceSettings(s));
  EXPECT_EQ(s.name, L"Edit  1");
  EXPECT_EQ(s.frameRate, (zk::Rational{30000, 1001}));
  EXPECT_EQ(s.pixelAspect, (zk::Rational{2, 1}));
  s.frameRate = {60, 2};
  EXPECT_TRUE(NormalizeSequenceSettings(s));
  EXPECT_EQ(s.frameRate, (zk::Rational{30, 1}));
  s.frameRate = {30, -1};  // the sign moves to the numerator, which is then refused
  EXPECT_FALSE(NormalizeSequenceSettings(s));
  EXPECT_EQ(s.frameRate, (zk::Rational{-30, 1}));
}

TEST(UniqueSequenceNameTest, NumbersPastTakenNames) {
  Project p;
  for (const wchar_t* name : {L"Clip", L"Clip 2"}) {
    SequenceBuilder b;
    Sequence s = b.Build();
    s.Write().settings.name = name;
    s.Write().id = 0;
    ASSERT_NE(p.AddSequence(s, 0), nullptr);
  }
  EXPECT_EQ(UniqueSequenceName(p, L"Clip"), L"Clip 3");
  EXPECT_EQ(UniqueSequenceName(p, L"clip"), L"clip");
  EXPECT_EQ(UniqueSequenceName(p, L"Clip 2"), L"Clip 2 2");
  EXPECT_EQ(UniqueSequenceName(p, L"  Clip  "), L"Clip 3");
  EXPECT_EQ(UniqueSequenceName(p, L"   "), L"Sequence");
}

// Two sequences: Main (V1 [0, 10) of media 10) and Inner, nested in Main by one clip on
// V2. Media: 10 video with sound, 11 a still, 12 sound only, 13 video without sound.
struct Fixture {
  Project project;
  uint64_t main = 0, inner = 0, nestClip = 0, v2 = 0;
};

Fixture MakeFixture() {
  Fixture f;
  AddTestMedia(f.project, 10, "/media/a.mov");
  MediaItem still = testing::TestMedia(11, "/media/b.png");
  still.stillImage = true;
  still.audioStreams = 0;
  still.duration = zk::kTicksPerSecond / 25;  // one picture
  f.project.AddMedia(still, 0);
  MediaItem sound = testing::TestMedia(12, "/media/c.wav");
  sound.videoStreams = 0;
  f.project.AddMedia(sound, 0);
  MediaItem silent = testing::TestMedia(13, "/media/d.mov");
  silent.audioStreams = 0;
  f.project.AddMedia(silent, 0);

  SequenceBuilder inner({25, 1}, 2000);
  inner.Video(L"V1").Clip(F(0), F(20), 0, 10);
  Sequence innerSequence = inner.Build();
  innerSequence.Write().settings.name = L"Inner";
  f.inner = AddTestSequence(f.project, std::move(innerSequence));

  SequenceBuilder b;
  b.Video(L"V1").Clip(F(0), F(10), 0, 10);
  b.Video(L"V2").Clip(F(20), F(20), 0, f.inner).With([](Clip& c) { c.kind = ClipKind::Nested; });
  f.nestClip = b.LastClipId();
  f.v2 = b.LastTrackId();
  Sequence mainSequence = b.Build();
  mainSequence.Write().settings.name = L"Main";
  f.main = AddTestSequence(f.project, std::move(mainSequence));
  f.project.SetActiveSequenceId(f.main);
  return f;
}

const Sequence* Named(const Project& p, const std::wstring& name) {
  for (const Sequence& s : p.Sequences()) {
    if (s.Read().settings.name == name) return &s;
  }
  return nullptr;
}

using Case = FixtureCommandCase<Fixture>;

void RunCases(const std::vector<Case>& cases, Fixture (*make)()) {
  ExpectCommandLawForEach(cases, make);
}

TEST(SequenceCommands, CreateRenameAndDelete) {
  RunCases(
      std::vector<Case>{
          {"create makes the new sequence active",
           [](const Fixture&) {
             return CreateSequence(L" Next ", {30000, 1001}, 1280, 720, 44100, {}, 0);
           },
           LawOutcome::Changes,
           [](const Fixture&, const Project& p) {
             const Sequence* s = Named(p, L"Next");
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(p.ActiveSequenceId(), s->Id());
             EXPECT_EQ(s->Read().settings.width, 1280);
             EXPECT_EQ(s->Read().settings.sampleRate, 44100);
             EXPECT_EQ(s->TracksOfKind(TrackKind::Vuzer).size(), 1u);
             EXPECT_EQ(s->TracksOfKind(TrackKind::Audio).size(), 1u);
           }},
          {"create in a missing bin fails",
           [](const Fixture&) {
             return CreateSequence(L"Next", {25, 1}, 1280, 720, 48000, {}, 999);
           },
           LawOutcome::Fails},
          {"a blank name gives no command",
           [](const Fixture&) {
             return CreateSequence(L"  ", {25, 1}, 1280, 720, 48000, {}, 0);
           },
           LawOutcome::Fails},
          {"rename", [](const Fixture& f) { return RenameSequence(f.main, L"Inner"); }, LawOutcome::Changes,
           [](const Fixture& f, const Project& p) { EXPECT_EQ(SequenceOf(p, f.main).Read().settings.name, L"Inner"); }},
          {"rename to the current name", [](const Fixture& f) { return RenameSequence(f.main, L" Main"); },
           LawOutcome::NothingToDo},
          {"rename to a blank name gives no command", [](const Fixture& f) { return RenameSequence(f.main, L" "); },
           LawOutcome::Fails},
          {"delete a nested sequence refused",
           [](const Fixture& f) { return DeleteSequence(f.inner, NestedClipPolicy::RefuseIfNested); },
           LawOutcome::Fails, nullptr, RefusalCode::NestingRefused,
           [](const Fixture& f) { return SequenceRef(f.inner); }},
          {"delete a nested sequence with its nesting clips",
           [](const Fixture& f) { return DeleteSequence(f.inner, NestedClipPolicy::RemoveNestedClips); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_EQ(p.FindSequence(f.inner), nullptr);
             EXPECT_EQ(SequenceOf(p, f.main).FindClip(f.nestClip), nullptr);
             EXPECT_EQ(SequenceOf(p, f.main).FindTrack(f.v2)->ClipCount(), 0u);
           }},
          {"delete the active sequence activates the first remaining",
           [](const Fixture& f) { return DeleteSequence(f.main, NestedClipPolicy::RefuseIfNested); },
           LawOutcome::Changes, [](const Fixture& f, const Project& p) { EXPECT_EQ(p.ActiveSequenceId(), f.inner); }},
      },
      &MakeFixture);
}

Fixture MakeSingle() {
  Fixture f;
  SequenceBuilder b;
  b.Video(L"V1");
  f.main = AddTestSequence(f.project, b.Build());
  return f;
}

TEST(SequenceCommands, TheOnlySequenceCannotBeDeleted) {
  RunCases(
      std::vector<Case>{
          {"only sequence",
           [](const Fixture& f) { return DeleteSequence(f.main, NestedClipPolicy::RemoveNestedClips); },
           LawOutcome::Fails},
          {"id 0 gives no command", [](const Fixture&) { return DeleteSequence(0, NestedClipPolicy::RefuseIfNested); },
           LawOutcome::Fails},
      },
      &MakeSingle);
}

TEST(SequenceCommands, SequenceFromMedia) {
  auto created = std::make_shared<uint64_t>(0);
  RunCases(
      std::vector<Case>{
          {"a still gives one five-second picture clip",
           [&](const Fixture&) { return CreateSequenceFromMedia(11, 0, created); }, LawOutcome::Changes,
           [&](const Fixture&, const Project& p) {
             const Sequence* s = p.FindSequence(*created);
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(p.ActiveSequenceId(), s->Id());
             EXPECT_EQ(s->Read().settings.name, L"b.png");
             ASSERT_EQ(s->TracksOfKind(TrackKind::Vuzer)[0].ClipCount(), 1u);
             EXPECT_EQ(s->TracksOfKind(TrackKind::Vuzer)[0].Clips()[0]->timelineDuration, 5 * zk::kTicksPerSecond);
             EXPECT_EQ(s->TracksOfKind(TrackKind::Audio)[0].ClipCount(), 0u);
           }},
          {"video with sound is linked on V1 and A1",
           [&](const Fixture&) { return CreateSequenceFromMedia(10, 0, created); }, LawOutcome::Changes,
           [&](const Fixture&, const Project& p) {
             const Sequence* s = p.FindSequence(*created);
             ASSERT_NE(s, nullptr);
             ASSERT_EQ(s->TracksOfKind(TrackKind::Vuzer)[0].ClipCount(), 1u);
             ASSERT_EQ(s->TracksOfKind(TrackKind::Audio)[0].ClipCount(), 1u);
             const Clip& picture = *s->TracksOfKind(TrackKind::Vuzer)[0].Clips()[0];
             EXPECT_NE(picture.linkGroupId, 0u);
             EXPECT_EQ(picture.linkGroupId, s->TracksOfKind(TrackKind::Audio)[0].Clips()[0]->linkGroupId);
             EXPECT_EQ(picture.timelineDuration, 60 * zk::kTicksPerSecond);
           }},
          {"video without sound leaves A1 empty", [](const Fixture&) { return CreateSequenceFromMedia(13, 0); },
           LawOutcome::Changes,
           [](const Fixture&, const Project& p) {
             const Sequence* s = p.FindSequence(p.ActiveSequenceId());
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->TracksOfKind(TrackKind::Vuzer)[0].ClipCount(), 1u);
             EXPECT_EQ(s->TracksOfKind(TrackKind::Audio)[0].ClipCount(), 0u);
           }},
          {"sound-only media fails", [](const Fixture&) { return CreateSequenceFromMedia(12, 0); }, LawOutcome::Fails},
          {"missing media fails", [](const Fixture&) { return CreateSequenceFromMedia(99, 0); }, LawOutcome::Fails},
          {"media id 0 gives no command", [](const Fixture&) { return CreateSequenceFromMedia(0, 0); },
           LawOutcome::Fails},
      },
      &MakeFixture);
}

}  // namespace
}  // namespace mt::project::commands
