#include "project/edit/SequenceEdit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/CommandLaw.h"
#include "support/ProjectDump.h"
#include "support/RefusalTesting.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"

namespace mt::project {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::DumpProject;
using testing::ExpectCommandLaw;
using testing::ExpectRefusal;
using testing::F;
using testing::LawOutcome;
using testing::RefusalOfApply;
using testing::SequenceBuilder;

constexpr uint64_t kMedia = 10;

struct Fixture {
  Project project;
  uint64_t sequenceId = 0;
  uint64_t v1 = 0;
  uint64_t v2 = 0;
  uint64_t a1 = 0;
  uint64_t firstClip = 0;
  uint64_t secondClip = 0;
};

// V1: two clips meeting at 10 frames with a transition; V2 empty; A1 one clip linked to
// the first picture clip.
Fixture MakeFixture() {
  Fixture f;
  AddTestMedia(f.project, kMedia, "/media/a.mov");
  SequenceBuilder b;
  b.Video(L"V1").Clip(F(0), F(10), 0, kMedia).Linked(77);
  f.firstClip = b.LastClipId();
  f.v1 = b.LastTrackId();
  b.Clip(F(10), F(10), F(20), kMedia).Transition(F(10), F(4));
  f.secondClip = b.LastClipId();
  b.Video(L"V2");
  f.v2 = b.LastTrackId();
  b.Audio(L"A1").Clip(F(0), F(10), 0, kMedia).Linked(77);
  f.a1 = b.LastTrackId();
  f.sequenceId = AddTestSequence(f.project, b.Build());
  return f;
}

Clip NewClip(uint64_t id, int64_t start, int64_t duration) {
  Clip clip;
  clip.id = id;
  clip.kind = ClipKind::Vuzer;
  clip.sourceId = kMedia;
  clip.sourceOut = duration;
  clip.timelineStart = start;
  clip.timelineDuration = duration;
  return clip;
}

Marker MarkerAt(uint64_t id, int64_t time) {
  Marker marker;
  marker.id = id;
  marker.time = time;
  return marker;
}

ProjectCommandPtr Edit(uint64_t sequenceId, SequenceEdit::EditFunction fn) {
  return std::make_unique<SequenceEdit>(L"Edit", sequenceId, std::move(fn));
}

TEST(SequenceEditTest, KeepsTheCommandLawAndSaysWhyItRefused) {
  struct Case {
    const char* name;
    std::function<EditResult(Project&, Sequence&, Refusal&, const Fixture&)> edit;
    LawOutcome outcome;
    RefusalCode refusal;  // after the first apply; None when it applies
    InvariantRule rule;
  };
  const Case cases[] = {
      {"adds a clip with a drawn id",
       [](Project& p, Sequence& s, Refusal&, const Fixture& f) {
         return s.FindTrack(f.v2)->Insert(NewClip(p.AllocateId(), F(5), F(5))) ? EditResult::Changed
                                                                               : EditResult::Failed;
       },
       LawOutcome::Changes, RefusalCode::None, InvariantRule::None},
      {"removes a clip under a transition",
       [](Project&, Sequence& s, Refusal&, const Fixture& f) {
         return s.FindTrack(f.v1)->Remove(f.secondClip) ? EditResult::Changed : EditResult::Failed;
       },
       LawOutcome::Changes, RefusalCode::None, InvariantRule::None},
      {"moves the marks and work area",
       [](Project&, Sequence& s, Refusal&, const Fixture&) {
         s.Write().inPoint = F(1);
         s.Write().workAreaOut = F(8);
         return EditResult::Changed;
       },
       LawOutcome::Changes, RefusalCode::None, InvariantRule::None},
      {"answers unchanged after changing things",
       [](Project& p, Sequence& s, Refusal&, const Fixture& f) {
         s.FindTrack(f.v2)->Insert(NewClip(p.AllocateId(), F(5), F(5)));
         return EditResult::Unchanged;
       },
       LawOutcome::NothingToDo, RefusalCode::NothingToDo, InvariantRule::None},
      {"fails after changing things without saying why",
       [](Project&, Sequence& s, Refusal&, const Fixture& f) {
         s.FindTrack(f.v1)->Remove(f.firstClip);
         return EditResult::Failed;
       },
       LawOutcome::Fails, RefusalCode::Refused, InvariantRule::None},
      {"fails and says why",
       [](Project&, Sequence& s, Refusal& why, const Fixture& f) {
         s.FindTrack(f.v1)->Remove(f.firstClip);
         return Refuse(why, RefusalCode::TrackLocked, TrackRef(f.v1));
       },
       LawOutcome::Fails, RefusalCode::TrackLocked, InvariantRule::None},
      {"leaves two clips with one id",
       [](Project&, Sequence& s, Refusal&, const Fixture& f) {
         s.FindTrack(f.v2)->Insert(NewClip(f.firstClip, F(30), F(5)));
         return EditResult::Changed;
       },
       LawOutcome::Fails, RefusalCode::BreaksInvariant, InvariantRule::SequenceIdsUnique},
      {"leaves a clip longer than its source",
       [](Project&, Sequence& s, Refusal&, const Fixture& f) {
         s.FindTrack(f.v2)->Insert(NewClip(f.firstClip + 1000, F(30), F(5)));
         s.FindClip(f.firstClip + 1000)->timelineDuration = F(6);
         return EditResult::Changed;
       },
       LawOutcome::Fails, RefusalCode::BreaksInvariant, InvariantRule::ClipDurationFromSource},
      {"has no edit function", nullptr, LawOutcome::Fails, RefusalCode::Refused, InvariantRule::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Fixture f = MakeFixture();
    const auto make = [&]() -> ProjectCommandPtr {
      SequenceEdit::ExplainedEditFunction fn;
      if (c.edit) fn = [&c, &f](Project& p, Sequence& s, Refusal& why) { return c.edit(p, s, why, f); };
      return std::make_unique<SequenceEdit>(L"Edit", f.sequenceId, fn);
    };
    ExpectCommandLaw(
        f.project, [&](const Project&) { return make(); }, c.outcome);
    const Refusal refusal = RefusalOfApply(f.project, make());
    ExpectRefusal(refusal, c.refusal,
                  c.refusal == RefusalCode::None          ? ObjectRef{}
                  : c.refusal == RefusalCode::TrackLocked ? TrackRef(f.v1)
                                                          : SequenceRef(f.sequenceId));
    EXPECT_STREQ(InvariantRuleName(refusal.rule), InvariantRuleName(c.rule));
  }
}

// Each row changes one part of the sequence's content (and only that); the law checks
// that undo puts it back, redo brings it again and a second undo puts it back once more.
TEST(SequenceEditTest, UndoPutsBackEveryPartOfTheContent) {
  struct Case {
    const char* name;
    std::function<void(Project&, Sequence&, const Fixture&)> edit;
  };
  const Case cases[] = {
      {"adds a marker",
       [](Project& p, Sequence& s, const Fixture&) { s.MutableMarkers().push_back(MarkerAt(p.AllocateId(), F(4))); }},
      {"comments a marker",
       [](Project&, Sequence& s, const Fixture&) { s.MutableMarkers().front().comment = L"Cut here"; }},
      {"removes the markers", [](Project&, Sequence& s, const Fixture&) { s.MutableMarkers().clear(); }},
      {"adds a transcript group",
       [](Project& p, Sequence& s, const Fixture&) {
         s.MutableTranscriptGroups().push_back(TranscriptGroup{p.AllocateId(), L"Intro", 2, false, 0, F(5)});
       }},
      {"sets the transcript locale", [](Project&, Sequence& s, const Fixture&) { s.SetTranscriptLocale(L"de-CH"); }},
      {"turns captions on", [](Project&, Sequence& s, const Fixture&) { s.Write().captions.enabled = true; }},
      {"sets reading rules",
       [](Project&, Sequence& s, const Fixture&) {
         TranscriptRules rules;
         rules.charsPerLine = 30;
         s.Write().readingRules = rules;
       }},
      {"sets the marks",
       [](Project&, Sequence& s, const Fixture&) {
         s.Write().inPoint = F(2);
         s.Write().outPoint = F(6);
       }},
      {"sets the work area",
       [](Project&, Sequence& s, const Fixture&) {
         s.Write().workAreaIn = F(3);
         s.Write().workAreaOut = F(9);
       }},
      {"makes V2 the active track", [](Project&, Sequence& s, const Fixture& f) { s.Write().activeVideoTrack = f.v2; }},
      {"locks a track", [](Project&, Sequence& s, const Fixture& f) { s.FindTrack(f.a1)->Write().locked = true; }},
      {"adds a track", [](Project& p, Sequence& s, const Fixture&) { AppendTrack(p, s, TrackKind::Transcript); }},
      {"renames a clip", [](Project&, Sequence& s, const Fixture& f) { s.FindClip(f.secondClip)->name = L"B"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f = MakeFixture();
    f.project.FindSequence(f.sequenceId)->MutableMarkers().push_back(MarkerAt(f.project.AllocateId(), F(1)));
    ExpectCommandLaw(
        f.project,
        [&](const Project&) {
          return Edit(f.sequenceId, [&](Project& p, Sequence& s) {
            c.edit(p, s, f);
            return EditResult::Changed;
          });
        },
        LawOutcome::Changes);
  }
}

// The sequence's id, format and kind lie outside the content, so undo would not put them
// back: an edit that changes one is refused like one that reaches outside its sequence.
TEST(SequenceEditTest, AnEditMayNotChangeTheFormatOrKind) {
  struct Case {
    const char* name;
    std::function<void(Sequence&)> change;
    bool allowed;
  };
  const Case cases[] = {
      {"the frame rate",
       [](Sequence& s) {
         s.Write().settings.frameRate = {30, 1};
       },
       false},
      {"the name", [](Sequence& s) { s.Write().settings.name = L"Other"; }, false},
      {"the kind", [](Sequence& s) { s.Write().kind = SequenceKind::TranscriptCut; }, false},
      {"the id", [](Sequence& s) { s.Write().id = 4242; }, false},
      // The user's state: an edit may set it and undo leaves it.
      {"the playhead", [](Sequence& s) { s.SetPlayhead(F(4)); }, true},
      {"the selection", [](Sequence& s) { s.SetSelection(std::vector<uint64_t>{1}); }, true},
      {"the content", [](Sequence& s) { s.Write().workAreaOut = F(4); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Fixture f = MakeFixture();
    const Sequence& before = *f.project.FindSequence(f.sequenceId);
    Sequence after = before;
    c.change(after);
    EXPECT_EQ(ChangedOnlyContent(before, after), c.allowed);
    if (c.allowed) continue;
    Project project = f.project;
    auto apply = [&] {
      SequenceEdit edit(L"Reformat", f.sequenceId, [&](Project&, Sequence& s) {
        s.FindTrack(f.v1)->Remove(f.firstClip);
        c.change(s);
        return EditResult::Changed;
      });
      return edit.Apply(project);
    };
#ifdef NDEBUG
    EXPECT_FALSE(apply());
    EXPECT_TRUE(testing::SameDocument(project, f.project));
#else
    EXPECT_DEATH(apply(), "make it a project edit");
#endif
  }
}

TEST(SequenceEditTest, ChangedEditsReanchorTransitionsAndDropLoneBonds) {
  Fixture f = MakeFixture();
  SequenceEdit edit(L"Move", f.sequenceId, [&](Project&, Sequence& s) {
    // Removing the sound clip leaves the picture clip alone in link group 77; moving
    // the second clip away leaves the transition without its cut.
    s.FindTrack(f.a1)->Remove(s.FindTrack(f.a1)->Clips().front()->id);
    s.FindTrack(f.v1)->MoveTo(f.secondClip, F(40));
    return EditResult::Changed;
  });
  ASSERT_TRUE(edit.Apply(f.project));
  const Sequence& s = *std::as_const(f.project).FindSequence(f.sequenceId);
  EXPECT_EQ(s.FindClip(f.firstClip)->linkGroupId, 0u);
  EXPECT_TRUE(s.FindTrack(f.v1)->Transitions().empty());
  ASSERT_TRUE(edit.Revert(f.project));
  const Sequence& back = *std::as_const(f.project).FindSequence(f.sequenceId);
  EXPECT_EQ(back.FindClip(f.firstClip)->linkGroupId, 77u);
  EXPECT_EQ(back.FindTrack(f.v1)->Transitions().size(), 1u);
}

// V1: c1 [0,10) link 77 | c2 [10,20) link 88 with a cross dissolve at 10. A1: d1 [0,10)
// link 77, d2 [10,20) | d3 [20,30) link 88 with a constant-power fade at 20. The edit
// removes c2 and d2: both transitions lose a clip (on two tracks) and d3 is left alone in
// link 88. Track edits leave transitions as they are, so without the re-anchoring the
// sequence check would refuse the result: the steps must run before the check.
TEST(SequenceEditTest, ReanchorsEveryTrackAndDropsLoneBondsBeforeTheCheck) {
  Project project;
  AddTestMedia(project, kMedia, "/media/a.mov");
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(10), 0, kMedia).Linked(77);
  const uint64_t c1 = b.LastClipId();
  b.Clip(F(10), F(10), F(10), kMedia).Linked(88).Transition(F(10), F(4));
  const uint64_t c2 = b.LastClipId();
  const uint64_t v1 = b.LastTrackId();
  b.Audio(L"A1").Clip(0, F(10), 0, kMedia).Linked(77);
  const uint64_t d1 = b.LastClipId();
  b.Clip(F(10), F(10), F(10), kMedia);
  const uint64_t d2 = b.LastClipId();
  b.Clip(F(20), F(10), F(20), kMedia).Linked(88);
  const uint64_t d3 = b.LastClipId();
  b.Transition(F(20), F(4), TransitionAlignment::centered, TransitionType::constantPower);
  const uint64_t a1 = b.LastTrackId();
  const uint64_t sequenceId = AddTestSequence(project, b.Build());
  auto removeBoth = [&](Sequence& s) { return s.FindTrack(v1)->Remove(c2) && s.FindTrack(a1)->Remove(d2); };

  Sequence unanchored = *std::as_const(project).FindSequence(sequenceId);
  ASSERT_TRUE(removeBoth(unanchored));
  ASSERT_FALSE(unanchored.CheckInvariants()) << "the fixture must need the re-anchoring";

  SequenceEdit edit(L"Delete", sequenceId,
                    [&](Project&, Sequence& s) { return removeBoth(s) ? EditResult::Changed : EditResult::Failed; });
  ASSERT_TRUE(edit.Apply(project));
  const Sequence& s = *std::as_const(project).FindSequence(sequenceId);
  EXPECT_TRUE(s.FindTrack(v1)->Transitions().empty());
  EXPECT_TRUE(s.FindTrack(a1)->Transitions().empty());
  EXPECT_EQ(s.FindClip(d3)->linkGroupId, 0u);
  EXPECT_EQ(s.FindClip(c1)->linkGroupId, 77u);
  EXPECT_EQ(s.FindClip(d1)->linkGroupId, 77u);
  EXPECT_TRUE(s.CheckInvariants());
}

// Redo, like undo, puts back the stored state but keeps what the user chose since and the
// edit did not decide: a track's targeted flag and the active track of a kind.
TEST(SequenceEditTest, RedoKeepsLiveTrackChoicesTheEditDidNotMake) {
  Fixture f = MakeFixture();
  SequenceEdit edit(L"Edit", f.sequenceId, [&](Project& p, Sequence& s) {
    s.FindTrack(f.v1)->Insert(NewClip(p.AllocateId(), F(30), F(5)));
    return EditResult::Changed;
  });
  ASSERT_TRUE(edit.Apply(f.project));
  ASSERT_TRUE(edit.Revert(f.project));
  Sequence& live = *f.project.FindSequence(f.sequenceId);
  live.FindTrack(f.v1)->Write().targeted = false;
  live.Write().activeVideoTrack = f.v2;
  ASSERT_TRUE(edit.Apply(f.project));
  const Sequence& s = *std::as_const(f.project).FindSequence(f.sequenceId);
  EXPECT_EQ(s.FindTrack(f.v1)->ClipCount(), 3u);
  EXPECT_FALSE(s.FindTrack(f.v1)->Read().targeted);
  EXPECT_EQ(s.Read().activeVideoTrack, f.v2);
  // An active id that names no track of its kind is not taken over.
  ASSERT_TRUE(edit.Revert(f.project));
  f.project.FindSequence(f.sequenceId)->Write().activeAudioTrack = f.v1;
  ASSERT_TRUE(edit.Apply(f.project));
  EXPECT_EQ(std::as_const(f.project).FindSequence(f.sequenceId)->Read().activeAudioTrack, f.a1);
}

// The add rule asks room only of clips that exist; the invariant check after the edit
// must agree, or the edit would be refused after the rule allowed it.
TEST(SequenceEditTest, AStartAtCutTransitionAfterTheLastClipIsAccepted) {
  Fixture f = MakeFixture();
  SequenceEdit edit(L"Add Transition", f.sequenceId, [&](Project& p, Sequence& s) {
    return s.FindTrack(f.v1)->AddTransition(F(20), TransitionType::crossDissolve, F(30),
                                            TransitionAlignment::startAtCut, p.AllocateId())
               ? EditResult::Changed
               : EditResult::Failed;
  });
  ASSERT_TRUE(edit.Apply(f.project));
  EXPECT_EQ(std::as_const(f.project).FindSequence(f.sequenceId)->FindTrack(f.v1)->Transitions().size(), 2u);
}

TEST(SequenceEditTest, AMissingSequenceFailsWithoutChange) {
  Fixture f = MakeFixture();
  SequenceEdit edit(L"Edit", 999999, [](Project&, Sequence&) { return EditResult::Changed; });
  const std::string before = DumpProject(f.project);
  EXPECT_FALSE(edit.Apply(f.project));
  EXPECT_FALSE(edit.NothingToDo());
  ASSERT_NE(edit.LastRefusal(), nullptr);
  ExpectRefusal(*edit.LastRefusal(), RefusalCode::SequenceMissing, SequenceRef(999999));
  EXPECT_FALSE(edit.Revert(f.project));
  EXPECT_EQ(DumpProject(f.project), before);
}

TEST(SequenceEditTest, UndoKeepsThePlayheadSelectionAndName) {
  Fixture f = MakeFixture();
  SequenceEdit edit(L"Add", f.sequenceId, [&](Project& p, Sequence& s) {
    s.FindTrack(f.v2)->Insert(NewClip(p.AllocateId(), F(5), F(5)));
    return EditResult::Changed;
  });
  ASSERT_TRUE(edit.Apply(f.project));
  Sequence& s = *f.project.FindSequence(f.sequenceId);
  s.SetPlayhead(F(7));
  const uint64_t selected[] = {f.firstClip};
  s.SetSelection(selected);
  s.Write().settings.name = L"Renamed";
  ASSERT_TRUE(edit.Revert(f.project));
  const Sequence& back = *std::as_const(f.project).FindSequence(f.sequenceId);
  EXPECT_EQ(back.Read().playhead, F(7));
  EXPECT_EQ(back.Read().selection, std::vector<uint64_t>{f.firstClip});
  EXPECT_EQ(back.Read().settings.name, L"Renamed");
  EXPECT_TRUE(back.FindTrack(f.v2)->Clips().empty());
}

TEST(SequenceEditTest, UndoAndRedoKeepLiveTrackChoicesTheEditDidNotMake) {
  struct Case {
    const char* name;
    bool editTogglesV2;
    bool expectedAfterUndo;  // V2's targeted flag
  };
  const Case cases[] = {
      // The user untargeted V2 after the edit: undo keeps the user's choice.
      {"the user's later choice stays", false, false},
      // The edit itself untargeted V2: undo restores the flag from before.
      {"the edit's own change is undone", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f = MakeFixture();
    SequenceEdit edit(L"Edit", f.sequenceId, [&](Project& p, Sequence& s) {
      s.FindTrack(f.v1)->Insert(NewClip(p.AllocateId(), F(30), F(5)));
      if (c.editTogglesV2) s.FindTrack(f.v2)->Write().targeted = false;
      return EditResult::Changed;
    });
    ASSERT_TRUE(edit.Apply(f.project));
    if (!c.editTogglesV2) f.project.FindSequence(f.sequenceId)->FindTrack(f.v2)->Write().targeted = false;
    ASSERT_TRUE(edit.Revert(f.project));
    const Sequence& s = *std::as_const(f.project).FindSequence(f.sequenceId);
    EXPECT_EQ(s.FindTrack(f.v2)->Read().targeted, c.expectedAfterUndo);
    EXPECT_EQ(s.FindTrack(f.v1)->ClipCount(), 2u);
  }
}

TEST(SequenceEditTest, ARestoredWorkAreaIsNeverNegative) {
  Fixture f = MakeFixture();
  Sequence& live = *f.project.FindSequence(f.sequenceId);
  live.Write().workAreaIn = -5 * zk::kTicksPerSecond;
  live.Write().workAreaOut = -2 * zk::kTicksPerSecond;
  SequenceEdit edit(L"Work area", f.sequenceId, [](Project&, Sequence& s) {
    s.Write().workAreaIn = F(1);
    s.Write().workAreaOut = F(2);
    return EditResult::Changed;
  });
  ASSERT_TRUE(edit.Apply(f.project));
  ASSERT_TRUE(edit.Revert(f.project));
  const Sequence::Data& d = std::as_const(f.project).FindSequence(f.sequenceId)->Read();
  EXPECT_EQ(d.workAreaIn, 0);
  EXPECT_EQ(d.workAreaOut, 0);
}

TEST(SequenceEditTest, UndoAndRedoNeverLowerTheIdCounter) {
  Fixture f = MakeFixture();
  SequenceEdit edit(L"Add", f.sequenceId, [&](Project& p, Sequence& s) {
    s.FindTrack(f.v2)->Insert(NewClip(p.AllocateId(), F(5), F(5)));
    return EditResult::Changed;
  });
  ASSERT_TRUE(edit.Apply(f.project));
  const uint64_t drawn = f.project.IdCounter();
  ASSERT_TRUE(edit.Revert(f.project));
  EXPECT_EQ(f.project.AllocateId(), drawn + 1);  // the undone clip's id is never handed out again
  ASSERT_TRUE(edit.Apply(f.project));
  EXPECT_EQ(f.project.IdCounter(), drawn + 1);
}

TEST(SequenceEditTest, AnEditThatFindsNoIdLeftIsRefusedWhole) {
  // With the counter at 2^48 an edit that needs a new id cannot have it. Whatever the
  // edit answers (a group id of 0 reads as "no group", so grouping would even look
  // like a change), it is refused and the sequence stays as it was.
  struct Case {
    const char* name;
    std::function<EditResult(Project&, Sequence&, const Fixture&)> edit;
    LawOutcome outcome;
  };
  const Case cases[] = {
      {"appends a track",
       [](Project& p, Sequence& s, const Fixture&) {
         return AppendTrack(p, s, TrackKind::Vuzer) ? EditResult::Changed : EditResult::Failed;
       },
       LawOutcome::Fails},
      {"groups two clips under a drawn id",
       [](Project& p, Sequence& s, const Fixture& f) {
         const uint64_t group = p.AllocateId();
         s.FindClip(f.firstClip)->groupId = group;
         s.FindClip(f.secondClip)->groupId = group;
         return EditResult::Changed;
       },
       LawOutcome::Fails},
      {"needs no new id",
       [](Project&, Sequence& s, const Fixture& f) {
         s.FindClip(f.firstClip)->name = L"Renamed";
         return EditResult::Changed;
       },
       LawOutcome::Changes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f = MakeFixture();
    f.project.NoteId(kMaxProjectId);
    ExpectCommandLaw(
        f.project,
        [&](const Project&) {
          return std::make_unique<SequenceEdit>(L"Edit", f.sequenceId,
                                                [&](Project& p, Sequence& s) { return c.edit(p, s, f); });
        },
        c.outcome);
  }
}

// A sequence edit that changes the project outside its sequence would let that change
// escape undo; it is a programming error (debug: assertion) and is refused in release.
TEST(SequenceEditTest, ChangesOutsideTheSequenceAreNotAllowed) {
  struct Case {
    const char* name;
    std::function<void(Project&, const Fixture&)> change;
  };
  const Case cases[] = {
      {"renames a media item", [](Project& p, const Fixture&) { p.RenameMedia(kMedia, L"Other"); }},
      {"adds a bin", [](Project& p, const Fixture&) { p.AddBin(L"New", 0); }},
      {"adds a caption style", [](Project& p, const Fixture&) { p.AddCaptionStyle(CaptionStyle{}); }},
      {"changes the active sequence", [](Project& p, const Fixture&) { p.SetActiveSequenceId(0); }},
      {"renames the project", [](Project& p, const Fixture&) { p.SetName(L"X"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f = MakeFixture();
    // The check itself, independent of the assertion.
    Project changed = f.project;
    c.change(changed, f);
    EXPECT_FALSE(ChangedOnlySequence(f.project, changed, f.sequenceId));
    Project drawn = f.project;
    drawn.AllocateId();
    drawn.FindSequence(f.sequenceId)->Write().settings.name = L"Allowed";
    EXPECT_TRUE(ChangedOnlySequence(f.project, drawn, f.sequenceId));

    const uint64_t counter = f.project.IdCounter();
    auto apply = [&] {
      SequenceEdit edit(L"Escape", f.sequenceId, [&](Project& p, Sequence& s) {
        p.AllocateId();
        s.FindTrack(f.v1)->Remove(f.firstClip);
        c.change(p, f);
        return EditResult::Changed;
      });
      return edit.Apply(f.project);
    };
    const std::string before = DumpProject(f.project, {.idCounter = false});
#ifdef NDEBUG
    EXPECT_FALSE(apply());
    EXPECT_EQ(DumpProject(f.project, {.idCounter = false}), before);
    EXPECT_EQ(f.project.IdCounter(), counter + 1);
#else
    EXPECT_DEATH(apply(), "outside its sequence");
    (void)before;
    (void)counter;
#endif
  }
}

TEST(SequenceEditTest, RestoringKeepsDrawnIds) {
  Fixture f = MakeFixture();
  const Project before = f.project;
  f.project.AllocateId();
  f.project.AllocateId();
  f.project.SetName(L"Changed");
  RestoreProjectKeepingIds(f.project, before);
  EXPECT_EQ(f.project.Name(), before.Name());
  EXPECT_EQ(f.project.IdCounter(), before.IdCounter() + 2);
}

TEST(SequenceEditTest, ParameterEditsFoldAndReportTheClipRange) {
  Fixture f = MakeFixture();
  const auto param = static_cast<ParamId>(0);
  auto makeEdit = [&](double value, int64_t time, uint64_t clipId) {
    return std::make_unique<ParameterEdit>(L"Opacity", f.sequenceId, clipId, param, time,
                                           [clipId, value](Project&, Sequence& s) {
                                             s.FindClip(clipId)->opacity.constant = value;
                                             return EditResult::Changed;
                                           });
  };
  auto first = makeEdit(50, 0, f.firstClip);
  ASSERT_TRUE(first->Apply(f.project));
  // The first clip [0, 10) widened over its transition [8, 12) frames.
  const PlaybackChangeSet changes = first->PlaybackChanges();
  ASSERT_FALSE(changes.all);
  ASSERT_EQ(changes.ranges.size(), 1u);
  EXPECT_EQ(changes.ranges[0], (PlaybackChangeRange{f.sequenceId, 0, F(12)}));

  auto second = makeEdit(25, 0, f.firstClip);
  ASSERT_TRUE(second->Apply(f.project));
  EXPECT_TRUE(first->CoalesceWith(*second));
  auto otherTime = makeEdit(10, F(1), f.firstClip);
  EXPECT_FALSE(first->CoalesceWith(*otherTime));
  auto otherClip = makeEdit(10, 0, f.secondClip);
  EXPECT_FALSE(first->CoalesceWith(*otherClip));

  // One undo step takes both values back; redo gives the newest.
  ASSERT_TRUE(first->Revert(f.project));
  EXPECT_EQ(std::as_const(f.project).FindSequence(f.sequenceId)->FindClip(f.firstClip)->opacity.constant, 100.0);
  ASSERT_TRUE(first->Apply(f.project));
  EXPECT_EQ(std::as_const(f.project).FindSequence(f.sequenceId)->FindClip(f.firstClip)->opacity.constant, 25.0);
  // A plain sequence edit reports everything.
  SequenceEdit plain(L"Edit", f.sequenceId, [](Project&, Sequence&) { return EditResult::Changed; });
  ASSERT_TRUE(plain.Apply(f.project));
  EXPECT_TRUE(plain.PlaybackChanges().all);
  EXPECT_EQ(plain.MemoryCost(), 640u);
}

// A clip edit reports the clip's range, widened over its transitions, before and after
// the edit; a clip that is gone, or a track with more than 256 transitions (not scanned),
// reports the whole sequence.
TEST(SequenceEditTest, ParameterEditsReportTheWholeSequenceWhenTheClipRangeIsUnknown) {
  struct Case {
    const char* name;
    int transitions;  // on the clip's track, one at each cut of 2-frame clips
    bool removeClip;
    bool wholeSequence;
  };
  const Case cases[] = {
      {"256 transitions are scanned", 256, false, false},
      {"257 transitions are not", 257, false, true},
      {"the clip is gone after the edit", 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project project;
    AddTestMedia(project, kMedia, "/media/a.mov");
    SequenceBuilder b;
    b.Video(L"V1");
    for (int i = 0; i <= c.transitions; ++i) {
      b.Clip(F(2 * i), F(2), 0, kMedia);
      if (i > 0) b.Transition(F(2 * i), F(1));
    }
    const uint64_t clipId = b.LastClipId();
    const uint64_t sequenceId = AddTestSequence(project, b.Build());
    const bool removeClip = c.removeClip;
    ParameterEdit edit(L"Opacity", sequenceId, clipId, static_cast<ParamId>(0), 0,
                       [clipId, removeClip](Project&, Sequence& s) {
                         if (removeClip)
                           return s.AllTracks()[0]->Remove(clipId) ? EditResult::Changed : EditResult::Failed;
                         s.FindClip(clipId)->opacity.constant = 50;
                         return EditResult::Changed;
                       });
    ASSERT_TRUE(edit.Apply(project));
    const PlaybackChangeSet changes = edit.PlaybackChanges();
    ASSERT_FALSE(changes.all);
    ASSERT_EQ(changes.ranges.size(), 1u);
    const PlaybackChangeRange whole{sequenceId, kPlaybackRangeMin, kPlaybackRangeMax};
    // The last clip [2n, 2n+2) frames, widened back over the half frame its transition
    // reaches before the cut.
    const int64_t n = c.transitions;
    const PlaybackChangeRange clip{sequenceId, F(2 * n) - F(1) / 2, F(2 * n + 2)};
    EXPECT_EQ(changes.ranges[0], c.wholeSequence ? whole : clip);
  }
}

TEST(SequenceEditTest, AppendTrackNamesAndActivates) {
  Project project;
  SequenceBuilder b;
  b.Video(L"V1").Video(L"V2");
  const uint64_t id = AddTestSequence(project, b.Build());
  Sequence& s = *project.FindSequence(id);
  ASSERT_EQ(s.Read().activeAudioTrack, 0u);
  const Track* video = AppendTrack(project, s, TrackKind::Vuzer);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->Read().name, L"V3");
  EXPECT_EQ(video->Id(), project.IdCounter());
  const Track* audio = AppendTrack(project, s, TrackKind::Audio);
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->Read().name, L"A1");
  EXPECT_EQ(s.Read().activeAudioTrack, audio->Id());
  const Track* transcript = AppendTrack(project, s, TrackKind::Transcript);
  ASSERT_NE(transcript, nullptr);
  EXPECT_EQ(transcript->Read().name, L"Transcript 1");
  const uint64_t counter = project.IdCounter();
  EXPECT_EQ(AppendTrack(project, s, static_cast<TrackKind>(7)), nullptr);
  EXPECT_EQ(project.IdCounter(), counter);
}

}  // namespace
}  // namespace mt::project
