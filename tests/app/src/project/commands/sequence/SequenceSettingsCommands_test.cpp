#include "project/commands/sequence/SequenceSettingsCommands.h"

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
using testing::SequenceOf;

// One frame at 30 fps.
constexpr int64_t G(int64_t frames) {
  return frames * (zk::kTicksPerSecond / 30);
}

struct Fixture {
  Project project;
  uint64_t seq = 0, inner = 0;
  uint64_t framed = 0, moved = 0, title = 0;  // size fixture
  uint64_t a = 0, b = 0, c = 0, sound = 0;    // rate fixture
  uint64_t nest = 0, nestSound = 0, v1 = 0;   // sync fixture
};

using Case = FixtureCommandCase<Fixture>;

void RunCases(const std::vector<Case>& cases, Fixture (*make)()) {
  ExpectCommandLawForEach(cases, make);
}

SequenceSettings SettingsOf(const Fixture& f) {
  return SequenceOf(f.project, f.seq).Settings();
}

// 1920 x 1080 at 25 fps. V1: a clip framed by default, a clip moved to (100, 100) with
// its anchor at the frame centre, a title with a 72-point font and a box at x 100, width 400.
Fixture MakeSized() {
  Fixture f;
  AddTestMedia(f.project, 10, "/media/a.mov");
  SequenceBuilder b;
  b.Video(L"V1").Clip(F(0), F(10), 0, 10).With([](Clip& c) { c.motion.CenterIn(1920, 1080); });
  f.framed = b.LastClipId();
  b.Clip(F(10), F(10), 0, 10).With([](Clip& c) {
    c.motion.CenterIn(1920, 1080);
    c.motion.positionX.constant = 100;
    c.motion.positionY.constant = 100;
  });
  f.moved = b.LastClipId();
  b.Clip(F(20), F(10), 0, 0).With([](Clip& c) {
    c.kind = ClipKind::Title;
    c.motion.CenterIn(1920, 1080);
    c.MutableExtras().title.boxX = 100;
    c.MutableExtras().title.boxWidth = 400;
  });
  f.title = b.LastClipId();
  Sequence sequence = b.Build();
  sequence.Write().settings.name = L"Main";
  f.seq = AddTestSequence(f.project, std::move(sequence));
  return f;
}

TEST(SequenceSettingsCommands, FrameSizeRescalesPlacements) {
  RunCases(
      std::vector<Case>{
          {"double size",
           [](const Fixture& f) {
             SequenceSettings s = SettingsOf(f);
             s.width = 3840;
             s.height = 2160;
             return SetSequenceSettings(f.seq, s);
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_TRUE(p.Modified());
             EXPECT_TRUE(ClipOf(p, f.seq, f.framed)->motion.IsDefaultFor(3840, 2160));
             const Motion& moved = ClipOf(p, f.seq, f.moved)->motion;
             EXPECT_EQ(moved.positionX.constant, 200);
             EXPECT_EQ(moved.positionY.constant, 200);
             EXPECT_EQ(moved.anchorX.constant, 960) << "a placed picture keeps its anchor pixel";
             EXPECT_EQ(moved.anchorY.constant, 540);
             const TitleText& text = ClipOf(p, f.seq, f.title)->Extras().title;
             EXPECT_EQ(text.fontSize, 144);
             EXPECT_EQ(text.boxX, 200);
           }},
          {"square frame",
           [](const Fixture& f) {
             SequenceSettings s = SettingsOf(f);
             s.width = 1080;
             return SetSequenceSettings(f.seq, s);
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             const TitleText& text = ClipOf(p, f.seq, f.title)->Extras().title;
             EXPECT_DOUBLE_EQ(text.boxX, 56.25);
             EXPECT_DOUBLE_EQ(text.boxWidth, 225);
             EXPECT_EQ(text.fontSize, 72);
           }},
          {"only the name",
           [](const Fixture& f) {
             SequenceSettings s = SettingsOf(f);
             s.name = L"Renamed";
             return SetSequenceSettings(f.seq, s);
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_EQ(SequenceOf(p, f.seq).Read().settings.name, L"Renamed");
             EXPECT_EQ(SequenceOf(p, f.seq).Content(), SequenceOf(f.project, f.seq).Content());
           }},
          {"the same settings", [](const Fixture& f) { return SetSequenceSettings(f.seq, SettingsOf(f)); },
           LawOutcome::NothingToDo},
          {"the same rate written otherwise",
           [](const Fixture& f) {
             SequenceSettings s = SettingsOf(f);
             s.frameRate = {50, 2};
             s.name = L"  Main ";
             return SetSequenceSettings(f.seq, s);
           },
           LawOutcome::NothingToDo},
          {"a missing sequence", [](const Fixture& f) { return SetSequenceSettings(f.seq + 999, SettingsOf(f)); },
           LawOutcome::Fails, nullptr, RefusalCode::SequenceMissing,
           [](const Fixture& f) { return SequenceRef(f.seq + 999); }},
          {"settings outside the limits give no command",
           [](const Fixture& f) {
             SequenceSettings s = SettingsOf(f);
             s.width = 15;
             return SetSequenceSettings(f.seq, s);
           },
           LawOutcome::Fails},
      },
      &MakeSized);
}

// 30 fps. V1: A [0, 31) and B [31, 61) in frames at 30 fps, C [100, 190); A1: the sound
// of B, linked. Markers at B's start and two seconds into C; the playhead at 1.5 s.
Fixture MakeRated() {
  Fixture f;
  AddTestMedia(f.project, 10, "/media/a.mov");
  SequenceBuilder b({30, 1});
  b.Video(L"V1").Clip(G(0), G(31), 0, 10);
  f.a = b.LastClipId();
  b.Clip(G(31), G(30), 0, 10).Linked(7);
  f.b = b.LastClipId();
  b.Clip(G(100), G(90), 0, 10);
  f.c = b.LastClipId();
  b.Audio(L"A1").Clip(G(31), G(30), 0, 10).Linked(7);
  f.sound = b.LastClipId();
  b.Marker(G(31)).Marker(G(160));
  Sequence sequence = b.Build();
  sequence.Write().playhead = G(45);
  sequence.Write().settings.name = L"Main";
  f.seq = AddTestSequence(f.project, std::move(sequence));
  return f;
}

TEST(SequenceSettingsCommands, FrameRateMovesClipsOntoTheNewGrid) {
  RunCases(
      std::vector<Case>{
          {"30 to 25 fps",
           [](const Fixture& f) {
             SequenceSettings s = SettingsOf(f);
             s.frameRate = {25, 1};
             return SetSequenceSettings(f.seq, s);
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             // A's 31 frames at 30 fps last 25.8 frames at 25 fps, so 26.
             EXPECT_EQ(ClipOf(p, f.seq, f.a)->timelineDuration, F(26));
             EXPECT_EQ(ClipOf(p, f.seq, f.b)->timelineStart, F(26)) << "pushed past A rather than onto frame 25";
             EXPECT_EQ(ClipOf(p, f.seq, f.b)->timelineDuration, F(25));
             EXPECT_EQ(ClipOf(p, f.seq, f.c)->timelineStart, F(83));
             EXPECT_EQ(ClipOf(p, f.seq, f.sound)->timelineStart, F(26)) << "the sound follows its picture";
             EXPECT_EQ(ClipOf(p, f.seq, f.sound)->timelineDuration, zk::kTicksPerSecond);
             std::vector<int64_t> markers;
             for (const Marker& m : SequenceOf(p, f.seq).Markers()) markers.push_back(m.time);
             EXPECT_EQ(markers, (std::vector<int64_t>{F(26), F(83) + 2 * zk::kTicksPerSecond}));
             EXPECT_EQ(SequenceOf(p, f.seq).Read().playhead, F(37));
           }},
      },
      &MakeRated);
}

// Inner lasts 12 s (it grew from the 10 s the host's nested clip recorded). Host V1: the
// nested clip [0, 10 s) showing all of Inner as it was, linked to its sound on A1.
Fixture MakeNested(bool blocked, bool locked) {
  Fixture f;
  AddTestMedia(f.project, 10, "/media/a.mov");
  SequenceBuilder inner({25, 1}, 2000);
  inner.Video(L"V1").Clip(F(0), F(300), 0, 10);
  f.inner = AddTestSequence(f.project, inner.Build());

  SequenceBuilder b;
  const auto nested = [&f](ClipKind kind) {
    return [&f, kind](Clip& c) {
      c.kind = kind;
      c.sourceId = f.inner;
      c.MutableExtras().nestedSourceDuration = F(250);
    };
  };
  b.Video(L"V1").Clip(F(0), F(250), 0, 0).With(nested(ClipKind::Nested)).Linked(7);
  f.nest = b.LastClipId();
  f.v1 = b.LastTrackId();
  if (blocked) b.Clip(F(260), F(10), 0, 10);
  if (locked) b.TrackSettings().locked = true;
  b.Audio(L"A1").Clip(F(0), F(250), 0, 0).With(nested(ClipKind::Audio)).Linked(7);
  f.nestSound = b.LastClipId();
  f.seq = AddTestSequence(f.project, b.Build());
  return f;
}

Fixture MakeNestedFree() {
  return MakeNested(false, false);
}
Fixture MakeNestedBlocked() {
  return MakeNested(true, false);
}
Fixture MakeNestedLocked() {
  return MakeNested(false, true);
}

TEST(SequenceSettingsCommands, NestedClipsFollowTheirSequence) {
  RunCases(
      std::vector<Case>{
          {"the clip that showed all of Inner grows with it",
           [](const Fixture& f) { return SyncNestedClips(f.seq, {f.nest}); }, LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             for (uint64_t id : {f.nest, f.nestSound}) {
               const Clip* clip = ClipOf(p, f.seq, id);
               EXPECT_EQ(clip->timelineDuration, F(300));
               EXPECT_EQ(clip->sourceOut, F(300));
               EXPECT_EQ(clip->Extras().nestedSourceDuration, F(300));
             }
           }},
          {"an empty list updates every clip", [](const Fixture& f) { return SyncNestedClips(f.seq, {}); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_EQ(ClipOf(p, f.seq, f.nestSound)->timelineDuration, F(300));
           }},
          {"id 0 gives no command", [](const Fixture&) { return SyncNestedClips(0, {}); }, LawOutcome::Fails},
      },
      &MakeNestedFree);
  RunCases(
      std::vector<Case>{
          {"a clip close behind stops the growth", [](const Fixture& f) { return SyncNestedClips(f.seq, {}); },
           LawOutcome::Fails, nullptr, RefusalCode::ClipsWouldOverlap,
           [](const Fixture& f) { return ClipRef(f.nest); }},
      },
      &MakeNestedBlocked);
  RunCases(
      std::vector<Case>{
          {"a locked clip and its linked sound are left alone",
           [](const Fixture& f) { return SyncNestedClips(f.seq, {}); }, LawOutcome::NothingToDo},
      },
      &MakeNestedLocked);

  // An in point past the nested sequence's new end cannot be kept.
  const auto shrunk = []() {
    Fixture f = MakeNested(false, false);
    Clip* clip = f.project.FindSequence(f.seq)->FindClip(f.nest);
    clip->sourceIn = F(310);
    clip->sourceOut = F(320);
    clip->timelineDuration = F(10);
    clip->MutableExtras().nestedSourceDuration = F(320);
    return f;
  };
  RunCases(
      std::vector<Case>{
          {"an in point past the end fails", [](const Fixture& f) { return SyncNestedClips(f.seq, {f.nest}); },
           LawOutcome::Fails, nullptr, RefusalCode::SourceExhausted, [](const Fixture& f) { return ClipRef(f.nest); }},
      },
      +shrunk);
  EXPECT_EQ(SyncNestedClips(1, {2})->Label(), L"Update Nested Clip");
  EXPECT_EQ(SyncNestedClips(1, {})->Label(), L"Update Nested Clips");
}

}  // namespace
}  // namespace mt::project::commands
