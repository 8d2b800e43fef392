#include "project/commands/text/CaptionSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/commands/text/CaptionStyleEdit.h"
#include "project/edit/UndoStack.h"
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
using testing::ExpectCommandLawForEach;
using testing::F;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::SequenceOf;

// Main: V1 with a caption clip and a title, V2 (locked) with a caption clip, T1 and A1.
// Styles: "Studio" (used by Main) and, in the Broadcast fixture, a user style "Broadcast".
struct Fixture {
  Project project;
  uint64_t seq = 0, t1 = 0, a1 = 0, caption = 0, title = 0, lockedCaption = 0;
  uint64_t studio = 0, userBroadcast = 0;
};

uint64_t AddStyle(Project& p, const wchar_t* name) {
  CaptionStyle style;
  style.name = name;
  return p.AddCaptionStyle(style)->id;
}

Fixture Build(bool userBroadcast) {
  Fixture f;
  AddTestMedia(f.project, 10, "/media/a.mov");
  f.studio = AddStyle(f.project, L"Studio");
  if (userBroadcast) f.userBroadcast = AddStyle(f.project, L"Broadcast");
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(10), 0, 0).With([](Clip& c) { c.kind = ClipKind::Caption; });
  f.caption = b.LastClipId();
  b.Clip(F(10), F(10), 0, 0).With([](Clip& c) { c.kind = ClipKind::Title; });
  f.title = b.LastClipId();
  b.Video(L"V2").Clip(0, F(10), 0, 0).With([](Clip& c) { c.kind = ClipKind::Caption; });
  f.lockedCaption = b.LastClipId();
  b.TrackSettings().locked = true;
  b.Transcript(L"T1");
  f.t1 = b.LastTrackId();
  b.Audio(L"A1");
  f.a1 = b.LastTrackId();
  Sequence sequence = b.Build();
  sequence.Write().captions.style = f.studio;
  f.seq = AddTestSequence(f.project, std::move(sequence));
  return f;
}

Fixture MakeFixture() {
  return Build(false);
}
Fixture MakeWithUserBroadcast() {
  return Build(true);
}
// Main on the default style.
Fixture MakeDefault() {
  Fixture f = Build(false);
  f.project.FindSequence(f.seq)->Write().captions.style = 0;
  return f;
}

// Main's style "Studio" already shows runs of eight words.
Fixture MakeWithRunOfEight() {
  Fixture f = Build(false);
  f.project.FindCaptionStyle(f.studio)->runWords = 8;
  return f;
}

const SequenceCaptions& CaptionsOf(const Project& p, const Fixture& f) {
  return SequenceOf(p, f.seq).Content().captions;
}

const CaptionStyle* StyleNamed(const Project& p, const std::wstring& name) {
  for (const CaptionStyle& s : p.CaptionStyles()) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

using Case = FixtureCommandCase<Fixture>;

TEST(CaptionSettings, SequenceCaptionsAndRules) {
  TranscriptRules shortMax;
  shortMax.maxDuration = shortMax.minDuration - 1;
  TranscriptRules negativeGap;
  negativeGap.minGap = -1;
  TranscriptRules noSpeed;
  noSpeed.charsPerSecond = 0;
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"show captions of an audio track with a missing style",
           [](const Fixture& f) {
             return SetSequenceCaptions(f.seq, {true, f.a1, 999});
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_EQ(CaptionsOf(p, f), (SequenceCaptions{true, 0, 0}));
           }},
          {"show captions of the transcript",
           [](const Fixture& f) {
             return SetSequenceCaptions(f.seq, {true, f.t1, f.studio});
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_EQ(CaptionsOf(p, f), (SequenceCaptions{true, f.t1, f.studio}));
           }},
          {"hide what is hidden",
           [](const Fixture& f) {
             return SetSequenceCaptions(f.seq, {false, 0, f.studio});
           },
           LawOutcome::NothingToDo},
          {"back to the default style", [](const Fixture& f) { return SetSequenceCaptionStyle(f.seq, 0); },
           LawOutcome::Changes, [](const Fixture& f, const Project& p) { EXPECT_EQ(CaptionsOf(p, f).style, 0u); }},
          {"a style the project does not have", [](const Fixture& f) { return SetSequenceCaptionStyle(f.seq, 999); },
           LawOutcome::Fails},
          {"rules that end before they start",
           [shortMax](const Fixture& f) { return SetSequenceReadingRules(f.seq, shortMax); }, LawOutcome::Fails,
           nullptr, RefusalCode::InvalidValue, [](const Fixture& f) { return SequenceRef(f.seq); }},
          {"a negative gap", [negativeGap](const Fixture& f) { return SetSequenceReadingRules(f.seq, negativeGap); },
           LawOutcome::Fails},
          {"no reading speed", [noSpeed](const Fixture& f) { return SetSequenceReadingRules(f.seq, noSpeed); },
           LawOutcome::Fails},
          {"clearing clear rules", [](const Fixture& f) { return SetSequenceReadingRules(f.seq, std::nullopt); },
           LawOutcome::NothingToDo},
          {"the default rules", [](const Fixture& f) { return SetSequenceReadingRules(f.seq, TranscriptRules{}); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_EQ(SequenceOf(p, f.seq).Content().readingRules, TranscriptRules{});
           }},
      },
      &MakeFixture);
  EXPECT_EQ(SetSequenceCaptions(1, {true, 0, 0})->Label(), L"Show Captions");
  EXPECT_EQ(SetSequenceCaptions(1, {false, 0, 0})->Label(), L"Hide Captions");
}

TEST(CaptionSettings, Presets) {
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"Broadcast without a style of that name is the default",
           [](const Fixture& f) { return UseCaptionStylePreset(f.seq, CaptionStylePreset::Broadcast); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_EQ(CaptionsOf(p, f).style, 0u);
             EXPECT_TRUE(p.Modified());
           }},
          {"Newsroom adds its style",
           [](const Fixture& f) { return UseCaptionStylePreset(f.seq, CaptionStylePreset::Newsroom); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             const CaptionStyle* newsroom = StyleNamed(p, L"Newsroom");
             ASSERT_NE(newsroom, nullptr);
             EXPECT_FALSE(newsroom->builtIn);
             EXPECT_EQ(CaptionsOf(p, f).style, newsroom->id);
           }},
          {"a caption clip",
           [](const Fixture& f) { return UseCaptionStylePreset(f.seq, f.caption, CaptionStylePreset::Newsroom); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_EQ(ClipOf(p, f.seq, f.caption)->Extras().caption.style, StyleNamed(p, L"Newsroom")->id);
             EXPECT_EQ(CaptionsOf(p, f).style, f.studio);
           }},
          {"a caption clip on a locked track",
           [](const Fixture& f) { return UseCaptionStylePreset(f.seq, f.lockedCaption, CaptionStylePreset::Newsroom); },
           LawOutcome::Fails},
          {"a title clip",
           [](const Fixture& f) { return UseCaptionStylePreset(f.seq, f.title, CaptionStylePreset::Newsroom); },
           LawOutcome::Fails, nullptr, RefusalCode::TrackRefusesClip,
           [](const Fixture& f) { return ClipRef(f.title); }},
      },
      &MakeFixture);
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"Broadcast uses the user style of that name",
           [](const Fixture& f) { return UseCaptionStylePreset(f.seq, CaptionStylePreset::Broadcast); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) { EXPECT_EQ(CaptionsOf(p, f).style, f.userBroadcast); }},
      },
      &MakeWithUserBroadcast);
  EXPECT_EQ(UseCaptionStylePreset(1, CaptionStylePreset::Newsroom)->Label(), L"Caption Style: Newsroom");
}

TEST(CaptionSettings, APresetAppliedTwiceChangesOnce) {
  Fixture f = MakeFixture();
  ASSERT_TRUE(UseCaptionStylePreset(f.seq, CaptionStylePreset::Newsroom)->Apply(f.project));
  ExpectCommandLaw(
      f.project, [&](const Project&) { return UseCaptionStylePreset(f.seq, CaptionStylePreset::Newsroom); },
      LawOutcome::NothingToDo);
  int named = 0;
  for (const CaptionStyle& s : f.project.CaptionStyles()) named += s.name == L"Newsroom";
  EXPECT_EQ(named, 1);
}

TEST(CaptionSettings, StyleEdits) {
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"an edit that changes nothing leaves no Broadcast copy behind",
           [](const Fixture& f) {
             return EditCaptionStyle(f.seq, L"", CaptionStyleField::Size, [](CaptionStyle& s) { s.name = L"Other"; });
           },
           LawOutcome::NothingToDo},
          {"no edit function",
           [](const Fixture& f) { return EditCaptionStyle(f.seq, L"Size", CaptionStyleField::Size, nullptr); },
           LawOutcome::Fails},
      },
      &MakeDefault);
  EXPECT_EQ(EditCaptionStyle(1, L"", [](CaptionStyle&) {})->Label(), L"Caption Style");

  ExpectCommandLawForEach(
      std::vector<Case>{
          {"a sequence on the default style gets a project copy of Broadcast, then the edit",
           [](const Fixture& f) {
             return EditCaptionStyle(f.seq, L"Size", CaptionStyleField::Size,
                                     [](CaptionStyle& s) { s.fontSizeFraction = 0.08; });
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             const CaptionStyle* copy = StyleNamed(p, BroadcastCaptionStyle().name);
             ASSERT_NE(copy, nullptr);
             EXPECT_EQ(CaptionsOf(p, f).style, copy->id);
             EXPECT_EQ(copy->fontSizeFraction, 0.08);
             EXPECT_FALSE(copy->builtIn);
             EXPECT_TRUE(p.Modified());
           }},
      },
      &MakeDefault);
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"the stored style keeps its rules and its id and name",
           [](const Fixture& f) {
             return EditCaptionStyle(f.seq, L"Run", CaptionStyleField::WordRun, [](CaptionStyle& s) {
               s.runWords = 20;
               s.id = 777;
               s.name = L"Renamed";
             });
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             const CaptionStyle* studio = p.FindCaptionStyle(f.studio);
             ASSERT_NE(studio, nullptr);
             EXPECT_EQ(studio->runWords, 8);
             EXPECT_EQ(studio->name, L"Studio");
             EXPECT_EQ(p.FindCaptionStyle(777), nullptr);
           }},
      },
      &MakeFixture);
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"an edit the rules take back is nothing to do",
           [](const Fixture& f) {
             return EditCaptionStyle(f.seq, L"Run", CaptionStyleField::WordRun,
                                     [](CaptionStyle& s) { s.runWords = 9; });
           },
           LawOutcome::NothingToDo},
      },
      &MakeWithRunOfEight);

  // The folding key is the sequence and the field.
  const auto edit = [](uint64_t seq, CaptionStyleField field) {
    return EditCaptionStyle(seq, L"Size", field, [](CaptionStyle&) {});
  };
  ProjectCommandPtr first = edit(1, CaptionStyleField::Size);
  EXPECT_TRUE(first->CoalesceWith(*edit(1, CaptionStyleField::Size)));
  EXPECT_FALSE(first->CoalesceWith(*edit(1, CaptionStyleField::Fill)));
  EXPECT_FALSE(first->CoalesceWith(*edit(2, CaptionStyleField::Size)));
  EXPECT_FALSE(first->CoalesceWith(*SetSequenceCaptionStyle(1, 0)));
}

TEST(CaptionSettings, ADraggedSizeIsOneUndoStepUnderTheFirstLabel) {
  Fixture f = MakeFixture();
  UndoStack undo(200);
  int64_t now = 0;
  undo.Commands().SetClock([&now] { return now; });
  const auto size = [&f](const wchar_t* label, double value) {
    return EditCaptionStyle(f.seq, label, CaptionStyleField::Size,
                            [value](CaptionStyle& s) { s.fontSizeFraction = value; });
  };
  const double before = f.project.FindCaptionStyle(f.studio)->fontSizeFraction;
  for (const double value : {0.05, 0.06, 0.07}) {
    ASSERT_EQ(undo.Push(f.project, size(value == 0.05 ? L"Size" : L"Later", value)), zk::kPushApplied);
    now += 50;
  }
  ASSERT_EQ(undo.Commands().Count(), 1u);
  EXPECT_EQ(f.project.FindCaptionStyle(f.studio)->fontSizeFraction, 0.07);
  ASSERT_TRUE(undo.Commands().MoveTo(f.project, 0));
  EXPECT_EQ(f.project.FindCaptionStyle(f.studio)->fontSizeFraction, before);
  ASSERT_TRUE(undo.Commands().MoveTo(f.project, 1));
  EXPECT_EQ(undo.Commands().Entry(0)->Label(), L"Size");
  // A fill edit right after starts a step of its own.
  ASSERT_EQ(undo.Push(f.project, EditCaptionStyle(f.seq, L"Fill", CaptionStyleField::Fill,
                                                  [](CaptionStyle& s) { s.look.fill.r = 0.25f; })),
            zk::kPushApplied);
  EXPECT_EQ(undo.Commands().Count(), 2u);
}

TEST(CaptionSettings, DuplicatesAndRenames) {
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"a copy of the style in use", [](const Fixture& f) { return DuplicateCaptionStyle(f.seq, L""); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             const CaptionStyle* copy = StyleNamed(p, L"Studio Copy");
             ASSERT_NE(copy, nullptr);
             EXPECT_EQ(CaptionsOf(p, f).style, copy->id);
           }},
          {"a named copy", [](const Fixture& f) { return DuplicateCaptionStyle(f.seq, L"Studio"); },
           LawOutcome::Changes,
           [](const Fixture&, const Project& p) { EXPECT_NE(StyleNamed(p, L"Studio 2"), nullptr); }},
          {"rename", [](const Fixture& f) { return RenameCaptionStyle(f.studio, L"Lower"); }, LawOutcome::Changes,
           [](const Fixture& f, const Project& p) { EXPECT_EQ(p.FindCaptionStyle(f.studio)->name, L"Lower"); }},
          {"rename to its own name", [](const Fixture& f) { return RenameCaptionStyle(f.studio, L"Studio"); },
           LawOutcome::NothingToDo},
          {"rename to an empty name", [](const Fixture& f) { return RenameCaptionStyle(f.studio, L""); },
           LawOutcome::Fails},
          {"rename a missing style", [](const Fixture&) { return RenameCaptionStyle(999, L"Lower"); },
           LawOutcome::Fails},
      },
      &MakeFixture);
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"rename to another style's name",
           [](const Fixture& f) { return RenameCaptionStyle(f.studio, L"Broadcast"); }, LawOutcome::Fails},
      },
      &MakeWithUserBroadcast);

  Fixture f = MakeFixture();
  ASSERT_TRUE(UseCaptionStylePreset(f.seq, CaptionStylePreset::Newsroom)->Apply(f.project));
  ASSERT_TRUE(DuplicateCaptionStyle(f.seq, L"")->Apply(f.project));
  EXPECT_EQ(CaptionStyleFor(f.project, SequenceOf(f.project, f.seq)).name, L"Newsroom Copy");
  ASSERT_TRUE(UseCaptionStylePreset(f.seq, CaptionStylePreset::Newsroom)->Apply(f.project));
  ASSERT_TRUE(DuplicateCaptionStyle(f.seq, L"")->Apply(f.project));
  EXPECT_EQ(CaptionStyleFor(f.project, SequenceOf(f.project, f.seq)).name, L"Newsroom Copy 2");
}

TEST(CaptionSettings, DuplicateNamesGoOnPastNineHundredNinetyNine) {
  Fixture f = MakeFixture();
  AddStyle(f.project, L"Studio Copy");
  for (int n = 2; n <= 999; ++n) AddStyle(f.project, (L"Studio Copy " + std::to_wstring(n)).c_str());
  ExpectCommandLaw(
      f.project, [&](const Project&) { return DuplicateCaptionStyle(f.seq, L""); }, LawOutcome::Changes,
      [&](const Project& p) {
        const CaptionStyle& used = CaptionStyleFor(p, SequenceOf(p, f.seq));
        EXPECT_EQ(used.name, L"Studio Copy 1000");
        int sameName = 0;
        for (const CaptionStyle& s : p.CaptionStyles()) sameName += s.name == used.name;
        EXPECT_EQ(sameName, 1) << "no two styles share a name";
      });
}

}  // namespace
}  // namespace mt::project::commands
