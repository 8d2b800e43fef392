#include "project/commands/text/TranscriptCommands.h"

#include <gtest/gtest.h>

#include <functional>

#include "project/Project.h"
#include "project/Track.h"
#include "project/edit/UndoStack.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestSequence;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;

constexpr int64_t S = zk::kTicksPerSecond;
constexpr int64_t F = S / 25;

TranscriptWord W(int64_t start, int64_t end, const wchar_t* text) {
  return {start, end, text, 1.0f, false};
}

struct Doc {
  Project project;
  uint64_t sequence = 0;
  uint64_t clip = 0;    // transcript clip on an unlocked track
  uint64_t other = 0;   // a second transcript clip
  uint64_t locked = 0;  // transcript clip on a locked track
  uint64_t video = 0;   // a video clip
  uint64_t audio = 0;   // audio clip without a transcript, named "Interview"
  uint64_t bonded = 0;  // audio clip bonded to `clip`
  uint64_t lockedAudio = 0;
  uint64_t transcriptTrack = 0;
};

Doc MakeDoc() {
  Doc f;
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, 10 * S);
  f.video = b.LastClipId();
  b.Audio(L"A1").Clip(0, 10 * S).With([](Clip& c) {
    c.kind = ClipKind::Audio;
    c.name = L"Interview";
  });
  f.audio = b.LastClipId();
  b.Clip(20 * S, 10 * S).With([](Clip& c) { c.kind = ClipKind::Audio; }).Linked(77);
  f.bonded = b.LastClipId();
  b.Audio(L"A2").Clip(0, 10 * S).With([](Clip& c) { c.kind = ClipKind::Audio; });
  f.lockedAudio = b.LastClipId();
  b.TrackSettings().locked = true;
  b.Transcript(L"T1").Clip(20 * S, 10 * S).With([](Clip& c) {
    c.kind = ClipKind::Transcript;
    c.MutableExtras().transcript.words = {W(0, S, L"one"), W(S, 2 * S, L"two")};
    c.MutableExtras().transcript.locale = L"en";
  });
  b.Linked(77);
  f.clip = b.LastClipId();
  f.transcriptTrack = b.LastTrackId();
  b.Clip(40 * S, 5 * S).With([](Clip& c) { c.kind = ClipKind::Transcript; });
  f.other = b.LastClipId();
  b.Transcript(L"T2").Clip(0, 10 * S).With([](Clip& c) { c.kind = ClipKind::Transcript; });
  f.locked = b.LastClipId();
  b.TrackSettings().locked = true;
  Sequence sequence = b.Build();
  sequence.SetTranscriptLocale(L"en");
  f.sequence = AddTestSequence(f.project, std::move(sequence));
  return f;
}

const Transcript& TranscriptOf(const Project& p, uint64_t sequence, uint64_t clip) {
  return p.FindSequence(sequence)->FindClip(clip)->Extras().transcript;
}

TEST(TranscriptCommands, DocumentEditsKeepTheCommandLaw) {
  const std::vector<TranscriptWord> swapped = {W(0, S, L"two"), W(S, 2 * S, L"one")};
  const std::vector<FixtureCommandCase<Doc>> cases = {
      {"new words replace and mark edited",
       [&](const Doc& f) { return SetTranscriptWords(f.sequence, f.clip, swapped); }, LawOutcome::Changes,
       [&](const Doc& f, const Project& p) {
         EXPECT_EQ(TranscriptOf(p, f.sequence, f.clip).words, swapped);
         EXPECT_TRUE(TranscriptOf(p, f.sequence, f.clip).userEdited);
         EXPECT_EQ(TranscriptOf(p, f.sequence, f.clip).locale, L"en");
       }},
      {"equal words are nothing to do",
       [](const Doc& f) {
         return SetTranscriptWords(f.sequence, f.clip, {W(0, S, L"one"), W(S, 2 * S, L"two")});
       },
       LawOutcome::NothingToDo},
      {"words out of order are stored monotonic",
       [](const Doc& f) {
         return SetTranscriptWords(f.sequence, f.clip, {W(2 * S, 3 * S, L"a"), W(S, S / 2, L"b")});
       },
       LawOutcome::Changes,
       [](const Doc& f, const Project& p) {
         EXPECT_EQ(TranscriptOf(p, f.sequence, f.clip).words,
                   (std::vector<TranscriptWord>{W(2 * S, 3 * S, L"a"), W(2 * S, 2 * S, L"b")}));
       }},
      {"breaks are sorted and kept once",
       [](const Doc& f) {
         return SetTranscriptBreaks(f.sequence, f.clip, {3 * S, S, 3 * S});
       },
       LawOutcome::Changes,
       [](const Doc& f, const Project& p) {
         EXPECT_EQ(TranscriptOf(p, f.sequence, f.clip).breakTicks, (std::vector<int64_t>{S, 3 * S}));
         EXPECT_TRUE(TranscriptOf(p, f.sequence, f.clip).userEdited);
       }},
      {"no breaks where none are is nothing to do",
       [](const Doc& f) { return SetTranscriptBreaks(f.sequence, f.clip, {}); }, LawOutcome::NothingToDo},
      {"a document differing only in its edited flag is nothing to do",
       [](const Doc& f) {
         Transcript t = TranscriptOf(f.project, f.sequence, f.clip);
         t.userEdited = true;
         return SetTranscriptDocument(f.sequence, f.clip, t);
       },
       LawOutcome::NothingToDo},
      {"a new document is stored edited, its breaks sorted",
       [](const Doc& f) {
         Transcript t;
         t.locale = L"de";
         t.words = {W(0, S, L"eins")};
         t.breakTicks = {2 * S, S, S};
         return SetTranscriptDocument(f.sequence, f.clip, t);
       },
       LawOutcome::Changes,
       [](const Doc& f, const Project& p) {
         const Transcript& t = TranscriptOf(p, f.sequence, f.clip);
         EXPECT_EQ(t.locale, L"de");
         EXPECT_TRUE(t.userEdited);
         EXPECT_EQ(t.breakTicks, (std::vector<int64_t>{S, 2 * S}));
       }},
      {"clip locale", [](const Doc& f) { return SetTranscriptLocale(f.sequence, f.clip, L"fr"); }, LawOutcome::Changes,
       [](const Doc& f, const Project& p) {
         EXPECT_EQ(TranscriptOf(p, f.sequence, f.clip).locale, L"fr");
         EXPECT_FALSE(TranscriptOf(p, f.sequence, f.clip).userEdited);
         EXPECT_EQ(p.FindSequence(f.sequence)->Read().transcriptLocale, L"en");
       }},
      {"same clip locale", [](const Doc& f) { return SetTranscriptLocale(f.sequence, f.clip, L"en"); },
       LawOutcome::NothingToDo},
      {"sequence locale with clip 0", [](const Doc& f) { return SetTranscriptLocale(f.sequence, 0, L"ja"); },
       LawOutcome::Changes,
       [](const Doc& f, const Project& p) {
         EXPECT_EQ(p.FindSequence(f.sequence)->Read().transcriptLocale, L"ja");
         EXPECT_EQ(TranscriptOf(p, f.sequence, f.clip).locale, L"en");
       }},
  };
  testing::ExpectCommandLawForEach(cases, &MakeDoc);
}

// Every one of the four edits refuses a locked track, a clip that is no transcript clip
// and a missing clip.
TEST(TranscriptCommands, RefuseLockedWrongAndMissingClips) {
  using Make = std::function<ProjectCommandPtr(const Doc&, uint64_t)>;
  const std::pair<const char*, Make> edits[] = {
      {"words", [](const Doc& f, uint64_t c) { return SetTranscriptWords(f.sequence, c, {W(0, 1, L"x")}); }},
      {"breaks", [](const Doc& f, uint64_t c) { return SetTranscriptBreaks(f.sequence, c, {5}); }},
      {"document",
       [](const Doc& f, uint64_t c) { return SetTranscriptDocument(f.sequence, c, Transcript{}, L"", true); }},
      {"locale", [](const Doc& f, uint64_t c) { return SetTranscriptLocale(f.sequence, c, L"xx"); }},
  };
  for (const auto& [name, make] : edits) {
    SCOPED_TRACE(name);
    const Doc f = MakeDoc();
    for (uint64_t clip : {f.locked, f.video, uint64_t{999999}}) {
      testing::ExpectCommandLaw(
          f.project, [&](const Project&) { return make(f, clip); }, LawOutcome::Fails);
    }
  }
}

struct Typing {
  Doc f = MakeDoc();
  UndoStack undo{100};
  int64_t now = 1000;
  Typing() {
    undo.Commands().SetClock([this] { return now; });
  }
  int Push(ProjectCommandPtr command, int64_t afterMs) {
    now += afterMs;
    return undo.Push(f.project, std::move(command));
  }
};

TEST(TranscriptCommands, QuickEditsOfOneClipFoldIntoOneStep) {
  struct Case {
    const char* name;
    std::function<ProjectCommandPtr(const Doc&)> second;
    int64_t afterMs;
    size_t steps;
  };
  const Case cases[] = {
      {"words 100 ms apart",
       [](const Doc& f) { return SetTranscriptWords(f.sequence, f.clip, {W(0, S, L"c")}, L"Later"); }, 100, 1},
      {"words 500 ms apart", [](const Doc& f) { return SetTranscriptWords(f.sequence, f.clip, {W(0, S, L"c")}); }, 500,
       2},
      {"words of another clip", [](const Doc& f) { return SetTranscriptWords(f.sequence, f.other, {W(0, S, L"c")}); },
       100, 2},
      {"a folding document of the same clip",
       [](const Doc& f) {
         Transcript t;
         t.words = {W(0, S, L"c")};
         return SetTranscriptDocument(f.sequence, f.clip, t, L"", true);
       },
       100, 1},
      {"a document that does not fold",
       [](const Doc& f) {
         Transcript t;
         t.words = {W(0, S, L"c")};
         return SetTranscriptDocument(f.sequence, f.clip, t, L"", false);
       },
       100, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Typing run;
    const Transcript before = TranscriptOf(run.f.project, run.f.sequence, run.f.clip);
    ASSERT_EQ(run.Push(SetTranscriptWords(run.f.sequence, run.f.clip, {W(0, S, L"b")}), 0), zk::kPushApplied);
    ASSERT_EQ(run.Push(c.second(run.f), c.afterMs), zk::kPushApplied);
    ASSERT_EQ(run.undo.Commands().Count(), c.steps);
    EXPECT_EQ(run.undo.Commands().Labels().at(0), L"Edit Transcript");
    if (c.steps == 1) {
      ASSERT_TRUE(run.undo.Commands().MoveTo(run.f.project, 0));
      EXPECT_EQ(TranscriptOf(run.f.project, run.f.sequence, run.f.clip), before) << "one undo restores the first";
      ASSERT_TRUE(run.undo.Commands().MoveTo(run.f.project, 1));
      EXPECT_EQ(TranscriptOf(run.f.project, run.f.sequence, run.f.clip).words.at(0).text, L"c");
    }
  }
}

TEST(TranscriptCommands, TranscribeKeyZeroNeverFolds) {
  for (const uint64_t key : {uint64_t{0}, uint64_t{9}}) {
    SCOPED_TRACE(key);
    Typing run;
    Transcript a;
    a.words = {W(0, S, L"a")};
    Transcript b;
    b.words = {W(0, S, L"b")};
    ASSERT_EQ(run.Push(ApplyTranscript(run.f.sequence, run.f.bonded, a, key, false), 0), zk::kPushApplied);
    ASSERT_EQ(run.Push(ApplyTranscript(run.f.sequence, run.f.bonded, b, key, false), 50), zk::kPushApplied);
    EXPECT_EQ(run.undo.Commands().Count(), key == 0 ? 2u : 1u);
  }
}

TEST(TranscriptPlacement, ApplyTranscriptKeepsTheCommandLaw) {
  Transcript spoken;
  spoken.locale = L"de";
  spoken.words = {W(0, S, L"hallo"), W(S / 2, S / 4, L"welt")};
  Transcript stored;
  stored.locale = L"en";
  stored.words = {W(0, S, L"one"), W(S, 2 * S, L"two")};
  const std::vector<FixtureCommandCase<Doc>> cases = {
      {"a new bonded clip on a new transcript track",
       [&](const Doc& f) { return ApplyTranscript(f.sequence, f.audio, spoken, 0, false); }, LawOutcome::Changes,
       [&](const Doc& f, const Project& p) {
         const Sequence& s = *p.FindSequence(f.sequence);
         ASSERT_EQ(s.TracksOfKind(TrackKind::Transcript).size(), 3u) << "a new track even beside others";
         const Track& made = s.TracksOfKind(TrackKind::Transcript).back();
         ASSERT_EQ(made.ClipCount(), 1u);
         const Clip& clip = *made.Clips()[0];
         const Clip& audio = *s.FindClip(f.audio);
         EXPECT_NE(audio.linkGroupId, 0u);
         EXPECT_EQ(clip.linkGroupId, audio.linkGroupId);
         EXPECT_EQ(clip.name, L"Interview");
         EXPECT_EQ(clip.timelineStart, 0);
         EXPECT_EQ(clip.timelineDuration, 10 * S);
         EXPECT_EQ(clip.Extras().transcript.words.at(1).sourceStart, S / 2) << "words stored monotonic";
         EXPECT_EQ(clip.Extras().transcript.words.at(1).sourceEnd, S / 2);
         EXPECT_FALSE(clip.Extras().transcript.userEdited);
         EXPECT_EQ(s.Read().transcriptLocale, L"de");
         EXPECT_FALSE(s.Read().captions.enabled);
       }},
      {"an unnamed audio clip gives a clip named Transcript",
       [&](const Doc& f) { return ApplyTranscript(f.sequence, f.bonded, spoken, 0, false); }, LawOutcome::Changes,
       [&](const Doc& f, const Project& p) {
         EXPECT_EQ(TranscriptOf(p, f.sequence, f.clip).locale, L"de") << "stored on the bonded clip";
         EXPECT_EQ(p.FindSequence(f.sequence)->TracksOfKind(TrackKind::Transcript).size(), 2u);
       }},
      {"the stored transcript again is nothing to do",
       [&](const Doc& f) { return ApplyTranscript(f.sequence, f.bonded, stored, 0, false); }, LawOutcome::NothingToDo},
      {"generating captions from a clip that does not show them yet",
       [&](const Doc& f) { return ApplyTranscript(f.sequence, f.bonded, stored, 0, true); }, LawOutcome::Changes,
       [&](const Doc& f, const Project& p) {
         const Sequence& s = *p.FindSequence(f.sequence);
         EXPECT_TRUE(s.Read().captions.enabled);
         EXPECT_EQ(s.Read().captions.sourceTrack, f.transcriptTrack);
       }},
      {"a video clip fails", [&](const Doc& f) { return ApplyTranscript(f.sequence, f.video, spoken, 0, false); },
       LawOutcome::Fails},
      {"an audio clip on a locked track fails",
       [&](const Doc& f) { return ApplyTranscript(f.sequence, f.lockedAudio, spoken, 0, false); }, LawOutcome::Fails},
  };
  testing::ExpectCommandLawForEach(cases, &MakeDoc);
}

TEST(TranscriptPlacement, AnEditedTranscriptIsReplacedAndCaptionsShownAreNothingToDo) {
  Doc f = MakeDoc();
  Transcript stored = TranscriptOf(f.project, f.sequence, f.clip);
  f.project.FindSequence(f.sequence)->FindClip(f.clip)->MutableExtras().transcript.userEdited = true;
  testing::ExpectCommandLaw(
      f.project, [&](const Project&) { return ApplyTranscript(f.sequence, f.bonded, stored, 0, false); },
      LawOutcome::Changes, [&](const Project& p) { EXPECT_FALSE(TranscriptOf(p, f.sequence, f.clip).userEdited); });

  f.project.FindSequence(f.sequence)->FindClip(f.clip)->MutableExtras().transcript.userEdited = false;
  f.project.FindSequence(f.sequence)->Write().captions = {true, f.transcriptTrack, 0};
  testing::ExpectCommandLaw(
      f.project, [&](const Project&) { return ApplyTranscript(f.sequence, f.bonded, stored, 0, true); },
      LawOutcome::NothingToDo);
}

TEST(TranscriptPlacement, AddTranscriptClipKeepsTheCommandLaw) {
  const std::vector<FixtureCommandCase<Doc>> cases = {
      {"floored to frames, at least one frame",
       [](const Doc& f) { return AddTranscriptClip(f.sequence, f.transcriptTrack, F + F / 2, F / 2); },
       LawOutcome::Changes,
       [](const Doc& f, const Project& p) {
         const Track& t = *p.FindSequence(f.sequence)->FindTrack(f.transcriptTrack);
         const Clip& c = *t.Clips().front();
         EXPECT_EQ(c.timelineStart, F);
         EXPECT_EQ(c.timelineDuration, F);
         EXPECT_EQ(c.sourceOut, F);
         EXPECT_EQ(c.name, L"Transcript");
         EXPECT_EQ(c.linkGroupId, 0u);
         EXPECT_EQ(c.Extras().transcript, Transcript{});
       }},
      {"a range that ends where the next clip starts",
       [](const Doc& f) { return AddTranscriptClip(f.sequence, f.transcriptTrack, 10 * S, 10 * S); },
       LawOutcome::Changes},
      {"a range overlapping a clip",
       [](const Doc& f) { return AddTranscriptClip(f.sequence, f.transcriptTrack, 10 * S, 10 * S + 1 + F); },
       LawOutcome::Fails},
      {"an unknown track makes a transcript track",
       [](const Doc& f) { return AddTranscriptClip(f.sequence, 424242, 0, S); }, LawOutcome::Changes,
       [](const Doc& f, const Project& p) {
         const Sequence& s = *p.FindSequence(f.sequence);
         ASSERT_EQ(s.TracksOfKind(TrackKind::Transcript).size(), 3u);
         EXPECT_EQ(s.TracksOfKind(TrackKind::Transcript).back().ClipCount(), 1u);
       }},
      {"a locked track",
       [](const Doc& f) {
         return AddTranscriptClip(f.sequence, f.project.FindSequence(f.sequence)->FindTrackOfClip(f.locked)->Id(),
                                  20 * S, S);
       },
       LawOutcome::Fails},
      {"a video track",
       [](const Doc& f) {
         return AddTranscriptClip(f.sequence, f.project.FindSequence(f.sequence)->FindTrackOfClip(f.video)->Id(),
                                  20 * S, S);
       },
       LawOutcome::Fails},
  };
  testing::ExpectCommandLawForEach(cases, &MakeDoc);
}

}  // namespace
}  // namespace mt::project::commands
