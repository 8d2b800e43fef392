#include "project/commands/text/TitleCommands.h"

#include <gtest/gtest.h>

#include "project/CaptionStyle.h"
#include "project/Project.h"
#include "project/Track.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestSequence;
using testing::F;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;

constexpr int64_t S = zk::kTicksPerSecond;

// V1 holds a video clip over [F(100), F(200)); V2 a title over [0, F(50)); V3 is locked
// and holds a title; an audio track.
struct Titles {
  Project project;
  uint64_t sequence = 0;
  uint64_t v1 = 0, v2 = 0, v3 = 0, a1 = 0;
  uint64_t title = 0, lockedTitle = 0, video = 0;
};

Titles MakeTitles() {
  Titles f;
  SequenceBuilder b;
  b.Video(L"V1").Clip(F(100), F(100));
  f.v1 = b.LastTrackId();
  f.video = b.LastClipId();
  b.Video(L"V2").Clip(0, F(50)).With([](Clip& c) {
    c.kind = ClipKind::Title;
    c.name = L"Hello";
    c.MutableExtras().title.text = L"Hello";
  });
  f.v2 = b.LastTrackId();
  f.title = b.LastClipId();
  b.Video(L"V3").Clip(0, F(50)).With([](Clip& c) { c.kind = ClipKind::Title; });
  f.lockedTitle = b.LastClipId();
  f.v3 = b.LastTrackId();
  b.TrackSettings().locked = true;
  b.Audio(L"A1");
  f.a1 = b.LastTrackId();
  Sequence s = b.Build();
  s.Write().settings.width = 1920;
  s.Write().settings.height = 1080;
  f.sequence = AddTestSequence(f.project, std::move(s));
  return f;
}

const Sequence& Seq(const Project& p, const Titles& f) {
  return *p.FindSequence(f.sequence);
}

TEST(TitleCommands, CommandLaw) {
  auto id = std::make_shared<uint64_t>(0);
  const std::vector<FixtureCommandCase<Titles>> cases = {
      {"default length, start floored to its frame",
       [&](const Titles& f) { return AddTitle(f.sequence, f.v2, F(60) - 1, 0, TitlePreset::Subtitle, L"", id); },
       LawOutcome::Changes,
       [&](const Titles& f, const Project& p) {
         const Clip* clip = Seq(p, f).FindClip(*id);
         ASSERT_NE(clip, nullptr);
         EXPECT_EQ(clip->timelineStart, F(59));
         EXPECT_EQ(clip->timelineDuration, 5 * S);
         EXPECT_EQ(clip->name, L"Title");
         EXPECT_EQ(clip->Extras().title.text, L"");
         EXPECT_DOUBLE_EQ(clip->Extras().title.fontSize, 0.042 * 1080);
       }},
      {"negative start at 0 on the overlay row above the video",
       [&](const Titles& f) { return AddTitle(f.sequence, 0, -3 * S, F(10), TitlePreset::Plain, L"x", id); },
       LawOutcome::Changes,
       [&](const Titles& f, const Project& p) {
         const Track* track = Seq(p, f).FindTrackOfClip(*id);
         ASSERT_NE(track, nullptr);
         EXPECT_EQ(Seq(p, f).FindClip(*id)->timelineStart, 0);
         // V1 holds a video clip, V2 is taken at 0, V3 is locked: a new track on top.
         EXPECT_EQ(Seq(p, f).IndexInKind(track->Id()), 3);
       }},
      {"new track at index 1",
       [&](const Titles& f) { return AddTitle(f.sequence, 0, F(300), F(10), TitlePreset::Plain, L"x", id, true, 1); },
       LawOutcome::Changes,
       [&](const Titles& f, const Project& p) {
         EXPECT_EQ(Seq(p, f).IndexInKind(Seq(p, f).FindTrackOfClip(*id)->Id()), 1);
       }},
      {"on an audio track fails",
       [&](const Titles& f) { return AddTitle(f.sequence, f.a1, 0, F(10), TitlePreset::Plain, L"x", id); },
       LawOutcome::Fails},
      {"on a locked track fails",
       [&](const Titles& f) { return AddTitle(f.sequence, f.v3, F(300), F(10), TitlePreset::Plain, L"x", id); },
       LawOutcome::Fails},
      {"same text", [](const Titles& f) { return SetTitleText(f.sequence, f.title, L"Hello"); },
       LawOutcome::NothingToDo},
      {"empty text names the clip Title", [](const Titles& f) { return SetTitleText(f.sequence, f.title, L""); },
       LawOutcome::Changes,
       [](const Titles& f, const Project& p) { EXPECT_EQ(Seq(p, f).FindClip(f.title)->name, L"Title"); }},
      {"text of a locked title fails", [](const Titles& f) { return SetTitleText(f.sequence, f.lockedTitle, L"x"); },
       LawOutcome::Fails},
      {"text of a video clip fails", [](const Titles& f) { return SetTitleText(f.sequence, f.video, L"x"); },
       LawOutcome::Fails},
      {"style keeps the text",
       [](const Titles& f) {
         TitleText look;
         look.text = L"other";
         look.bold = true;
         return SetTitleStyle(f.sequence, f.title, look);
       },
       LawOutcome::Changes,
       [](const Titles& f, const Project& p) {
         EXPECT_EQ(Seq(p, f).FindClip(f.title)->Extras().title.text, L"Hello");
         EXPECT_TRUE(Seq(p, f).FindClip(f.title)->Extras().title.bold);
       }},
      {"shorter title keeps its start",
       [](const Titles& f) {
         TitleText title;
         title.text = L"Hello";
         return UpdateTitle(f.sequence, f.title, F(20) + 5, title);
       },
       LawOutcome::Changes,
       [](const Titles& f, const Project& p) {
         const Clip* clip = Seq(p, f).FindClip(f.title);
         EXPECT_EQ(clip->timelineStart, 0);
         EXPECT_EQ(clip->timelineDuration, F(20));
         EXPECT_EQ(clip->sourceIn, 0);
       }},
      {"update with a duration of 0 makes no command",
       [](const Titles& f) { return UpdateTitle(f.sequence, f.title, 0, TitleText{}); }, LawOutcome::Fails},
      {"caption style over a locked and a free title",
       [](const Titles& f) {
         return ApplyCaptionStyleToTitles(f.sequence, {f.lockedTitle, f.title});
       },
       LawOutcome::Changes,
       [](const Titles& f, const Project& p) {
         EXPECT_DOUBLE_EQ(Seq(p, f).FindClip(f.title)->Extras().title.fontSize, 0.042 * 1080);
       }},
      {"caption style over a missing id fails",
       [](const Titles& f) { return ApplyCaptionStyleToTitles(f.sequence, {987654}); }, LawOutcome::Fails},
      {"caption style over video clips only",
       [](const Titles& f) { return ApplyCaptionStyleToTitles(f.sequence, {f.video}); }, LawOutcome::NothingToDo},
  };
  testing::ExpectCommandLawForEach(cases, &MakeTitles);
}

// Where a title without a track goes when nothing lies under it.
TEST(TitleCommands, OverlayRowPrefersTheActiveTrack) {
  Project project;
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(10)).With([](Clip& c) { c.kind = ClipKind::Title; });
  const uint64_t v1 = b.LastTrackId();
  b.Video(L"V2");
  const uint64_t v2 = b.LastTrackId();
  Sequence s = b.Build();
  s.Write().activeVideoTrack = v2;
  const uint64_t sequence = AddTestSequence(project, std::move(s));
  auto id = std::make_shared<uint64_t>(0);
  ASSERT_TRUE(AddTitle(sequence, 0, F(50), F(10), TitlePreset::Plain, L"x", id)->Apply(project));
  EXPECT_EQ(project.FindSequence(sequence)->FindTrackOfClip(*id)->Id(), v2);

  project.FindSequence(sequence)->Write().activeVideoTrack = v1;
  project.FindSequence(sequence)->FindTrack(v2)->Write().locked = true;
  ASSERT_TRUE(AddTitle(sequence, 0, F(100), F(10), TitlePreset::Plain, L"y", id)->Apply(project));
  EXPECT_EQ(project.FindSequence(sequence)->FindTrackOfClip(*id)->Id(), v1);  // a bottom track of titles only

  // A bottom track holding a video clip anywhere is never chosen.
  project.FindSequence(sequence)->FindTrack(v1)->Write().locked = false;
  Clip video;
  video.id = 9999;
  video.sourceOut = F(10);
  video.timelineStart = F(500);
  video.timelineDuration = F(10);
  ASSERT_TRUE(project.FindSequence(sequence)->FindTrack(v1)->Insert(video));
  project.NoteId(9999);
  ASSERT_TRUE(AddTitle(sequence, 0, F(200), F(10), TitlePreset::Plain, L"z", id)->Apply(project));
  const Sequence& after = *project.FindSequence(sequence);
  EXPECT_EQ(after.IndexInKind(after.FindTrackOfClip(*id)->Id()), 2);  // V2 is locked: a new track
}

TEST(TitleCommands, LabelsAndMerging) {
  Titles f = MakeTitles();
  EXPECT_EQ(ApplyCaptionStyleToTitles(f.sequence, {1})->Label(), L"Apply Caption Style to 1 Title");
  EXPECT_EQ(ApplyCaptionStyleToTitles(f.sequence, {})->Label(), L"Apply Caption Style to 0 Titles");
  EXPECT_EQ(AddTitle(f.sequence, 0, 0, 0, TitlePreset::Plain, L"", {}, true)->Label(), L"Add Track and Title");
  EXPECT_EQ(AddTitle(f.sequence, 0, 0, 0, TitleText{})->Label(), L"Add Title");
  EXPECT_EQ(SetTitleAnimation(f.sequence, 1, {}, TitleAnimationEditField::Whole)->Label(), L"Edit Title Animation");

  const Project before = f.project;
  ProjectCommandPtr first = SetTitleText(f.sequence, f.title, L"He");
  ProjectCommandPtr second = SetTitleText(f.sequence, f.title, L"Hey");
  ASSERT_TRUE(first->Apply(f.project));
  ASSERT_TRUE(second->Apply(f.project));
  EXPECT_FALSE(first->CoalesceWith(*SetTitleStyle(f.sequence, f.title, TitleText{})));
  EXPECT_FALSE(first->CoalesceWith(*SetTitleText(f.sequence, f.lockedTitle, L"x")));
  ASSERT_TRUE(first->CoalesceWith(*second));
  EXPECT_EQ(first->Label(), L"Edit Title Text");
  ASSERT_TRUE(first->Revert(f.project));
  EXPECT_EQ(Seq(f.project, f).FindClip(f.title)->Extras().title.text, L"Hello");
  ASSERT_TRUE(first->Apply(f.project));
  EXPECT_EQ(Seq(f.project, f).FindClip(f.title)->Extras().title.text, L"Hey");

  ProjectCommandPtr presetEdit = SetTitleAnimation(f.sequence, f.title, {}, TitleAnimationEditField::Preset);
  EXPECT_FALSE(presetEdit->CoalesceWith(*SetTitleAnimation(f.sequence, f.title, {}, TitleAnimationEditField::Ease)));
  EXPECT_TRUE(presetEdit->CoalesceWith(*SetTitleAnimation(f.sequence, f.title, {}, TitleAnimationEditField::Preset)));
}

}  // namespace
}  // namespace mt::project::commands
