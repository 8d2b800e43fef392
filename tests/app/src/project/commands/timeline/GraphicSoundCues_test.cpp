#include "project/commands/timeline/GraphicSoundCues.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "project/commands/timeline/AddEdit.h"
#include "project/commands/timeline/TrimClips.h"
#include "project/edit/ProjectEdit.h"
#include "support/BundledSoundFiles.h"
#include "support/CommandLaw.h"
#include "support/GraphicFixtures.h"
#include "support/RefusalTesting.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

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

// The table's sounds at 48 kHz (5,292,000 ticks a sample frame), written out here so
// that the expectations do not lean on the code's own conversion.
constexpr int64_t kSample = 5292000;
constexpr int64_t kWhooshLength = 33677 * kSample;  // "whoosh-air", 0.70 s
constexpr int64_t kWhooshAccent = 6674 * kSample;   // 0.139 s in
constexpr int64_t kPopLength = 2133 * kSample;      // "pop-soft", 0.044 s
constexpr int64_t kPopAccent = 362 * kSample;
constexpr int64_t kKeyAccent = 1387 * kSample;  // "typewriter-key"
constexpr int64_t kSecond = zk::kTicksPerSecond;

// The sounds the tests play, installed for the whole program; "tick-fine" stays
// uninstalled.
const zk::test::BundledSoundFiles& Sounds() {
  static const bool installed = [] {
    for (const char* id : {"whoosh-air", "pop-soft", "typewriter-key"})
      zk::test::BundledSoundFiles::Shared().Install(id);
    return true;
  }();
  (void)installed;
  return zk::test::BundledSoundFiles::Shared();
}

GraphicSoundCue Cue(const char* key, const char* sound, int64_t eventTime, double gainDb = 0.0) {
  GraphicSoundCue cue;
  cue.id = key;
  cue.name = L"Cue";
  cue.soundId = sound;
  cue.eventTime = eventTime;
  cue.gainDb = gainDb;
  return cue;
}

// V1: a graphic g [F(25), F(75)) from source [0, F(50)) of a definition with the given
// cues, link group 4. A1 and A2: empty audio tracks.
struct CueFixture {
  Project project;
  uint64_t seq = 0, graphic = 0, a1 = 0, a2 = 0;
};

CueFixture MakeCues(GraphicDefinition definition, int64_t sourceIn = 0) {
  Sounds();
  CueFixture f;
  AddTestMedia(f.project, kMedia, "/media/a.mov");
  definition.id = 50;
  definition.defaultDuration = F(100);
  EXPECT_NE(f.project.AddGraphicDefinition(definition), nullptr);
  SequenceBuilder b;
  b.Video(L"V1").Clip(F(25), F(50), sourceIn, kMedia).Linked(4).With([](Clip& c) {
    c.kind = ClipKind::Graphic;
    c.sourceId = 0;
    c.MutableExtras().graphic.definitionId = 50;
  });
  f.graphic = b.LastClipId();
  b.Audio(L"A1");
  f.a1 = b.LastTrackId();
  b.Audio(L"A2");
  f.a2 = b.LastTrackId();
  f.seq = AddTestSequence(f.project, b.Build());
  return f;
}

CueFixture MakeCues(std::vector<GraphicSoundCue> cues, int64_t sourceIn = 0) {
  GraphicDefinition definition = support::ValidGraphicDefinition();
  definition.sounds = std::move(cues);
  return MakeCues(std::move(definition), sourceIn);
}

// Lays the cues as an edit of the graphic would, outside any command.
void Lay(CueFixture& f) {
  Sequence& sequence = *f.project.FindSequence(f.seq);
  ASSERT_EQ(PlaceGraphicSoundCues(f.project, sequence, *sequence.FindClip(f.graphic), SoundMediaAccess::AddMissing),
            CuePlacement::Placed);
}

// A project edit that captures the graphic's layout and lays its cues again, as the
// sound path of a graphic parameter edit does.
ProjectCommandPtr Relay(uint64_t seq, uint64_t graphic) {
  return std::make_unique<ProjectEdit>(
      L"Relay",
      [seq, graphic](Project& project, Refusal& why) {
        const Sequence before = *std::as_const(project).FindSequence(seq);
        Sequence& sequence = *project.FindSequence(seq);
        Clip& clip = *sequence.FindClip(graphic);
        const GraphicCueLayout layout = CaptureGraphicCueLayout(project, sequence, clip);
        if (layout.locked) return Refuse(why, RefusalCode::LinkedClipLocked, ClipRef(graphic));
        const CuePlacement placed =
            PlaceGraphicSoundCues(project, sequence, clip, layout, SoundMediaAccess::AddMissing);
        if (placed == CuePlacement::Placed && *project.FindSequence(seq) == before) return EditResult::Unchanged;
        return RefuseCuePlacement(&why, placed, graphic);
      },
      true);
}

struct Placed {
  uint64_t trackId = 0;
  Clip clip;
};

// The graphic's cue clips in track and clip order.
std::vector<Placed> CuesOf(const Project& p, uint64_t seq, uint64_t graphic) {
  std::vector<Placed> cues;
  for (const Track& track : p.FindSequence(seq)->Read().audioTracks) {
    for (const Track::ClipPtr& clip : track.Clips()) {
      if (clip->Extras().graphicHostId == graphic) cues.push_back({track.Id(), *clip});
    }
  }
  return cues;
}

using RelayCheck = std::function<void(const CueFixture&, const Project&)>;

// Re-lays the cues of the fixture's graphic through the command law.
void ExpectRelay(const char* name, const std::function<CueFixture()>& make, LawOutcome outcome,
                 const RelayCheck& check = nullptr) {
  SCOPED_TRACE(name);
  const CueFixture f = make();
  ExpectCommandLaw(
      f.project, [&](const Project&) { return Relay(f.seq, f.graphic); }, outcome,
      [&](const Project& after) {
        if (check) check(f, after);
      });
}

TEST(PlaceGraphicSoundCues, LaysTrimsAndCutsTheCues) {
  const int64_t start = F(25);  // the graphic's timeline start; its source starts at 0
  struct Row {
    const char* name;
    std::vector<GraphicSoundCue> cues;
    int64_t sourceIn;
    std::function<void(const std::vector<Placed>&)> check;
  };
  const std::vector<Row> rows = {
      {"one cue: its accent on the cue time, linked, with its gain",
       {Cue("in", "whoosh-air", F(10), -6.0)},
       0,
       [&](const std::vector<Placed>& cues) {
         ASSERT_EQ(cues.size(), 1u);
         const Clip& c = cues[0].clip;
         EXPECT_EQ(c.kind, ClipKind::Audio);
         EXPECT_EQ(c.timelineStart, start + F(10) - kWhooshAccent);
         EXPECT_EQ(c.sourceIn, 0);
         EXPECT_EQ(c.sourceOut, kWhooshLength);
         EXPECT_EQ(c.timelineDuration, kWhooshLength);
         EXPECT_EQ(c.fadeOut, 0) << "not cut";
         EXPECT_EQ(c.Extras().graphicCueId, "in");
         EXPECT_EQ(c.linkGroupId, 4u);
         EXPECT_EQ(c.audio.gainDb, zk::ConstantCurve(-6.0));
         EXPECT_EQ(c.name, L"Air Whoosh");
       }},
      {"an overlap is cut at the later start with a 5 ms fade-out",
       {Cue("a", "whoosh-air", F(10)), Cue("b", "pop-soft", F(15))},
       0,
       [&](const std::vector<Placed>& cues) {
         ASSERT_EQ(cues.size(), 2u);
         const Clip& a = cues[0].clip;
         const Clip& b = cues[1].clip;
         EXPECT_EQ(ClipTimelineEnd(a), b.timelineStart);
         EXPECT_EQ(a.sourceOut - a.sourceIn, a.timelineDuration);
         EXPECT_EQ(a.fadeOut, kCueCutFadeOut);
         EXPECT_EQ(b.timelineDuration, kPopLength);
       }},
      {"a cut left shorter than 10 ms fades over half its length",
       // The pop starts 2 ms after the whoosh (cues are listed by event time).
       {Cue("b", "pop-soft", F(10) - kWhooshAccent + kPopAccent + kSecond / 500), Cue("a", "whoosh-air", F(10))},
       0,
       [&](const std::vector<Placed>& cues) {
         ASSERT_EQ(cues.size(), 2u);
         EXPECT_EQ(cues[0].clip.timelineDuration, kSecond / 500);
         EXPECT_EQ(cues[0].clip.fadeOut, kSecond / 1000);
       }},
      {"plan order among equal starts; the first is left with nothing and goes",
       {Cue("a", "pop-soft", F(10)), Cue("b", "pop-soft", F(10))},
       0,
       [&](const std::vector<Placed>& cues) {
         ASSERT_EQ(cues.size(), 1u);
         EXPECT_EQ(cues[0].clip.Extras().graphicCueId, "b");
       }},
      {"a cue before the graphic's start is trimmed to it",
       {Cue("in", "whoosh-air", 0)},
       0,
       [&](const std::vector<Placed>& cues) {
         ASSERT_EQ(cues.size(), 1u);
         EXPECT_EQ(cues[0].clip.timelineStart, start);
         EXPECT_EQ(cues[0].clip.sourceIn, kWhooshAccent);
         EXPECT_EQ(cues[0].clip.timelineDuration, kWhooshLength - kWhooshAccent);
       }},
      {"a cue running past the graphic's end is cut there",
       {Cue("out", "whoosh-air", F(49))},
       0,
       [&](const std::vector<Placed>& cues) {
         ASSERT_EQ(cues.size(), 1u);
         EXPECT_EQ(ClipTimelineEnd(cues[0].clip), start + F(50));
         EXPECT_EQ(cues[0].clip.fadeOut, kCueCutFadeOut);
       }},
      {"cues outside the source window sound nothing",
       {Cue("early", "whoosh-air", F(5)), Cue("in", "pop-soft", F(20)), Cue("late", "whoosh-air", F(60))},
       F(10),
       [&](const std::vector<Placed>& cues) {
         ASSERT_EQ(cues.size(), 1u);
         EXPECT_EQ(cues[0].clip.Extras().graphicCueId, "in");
         EXPECT_EQ(cues[0].clip.timelineStart, start + F(10) - kPopAccent);
       }},
      {"unknown and empty sounds are skipped", {Cue("x", "no-such-sound", F(10)), Cue("y", "", F(12))}, 0, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const CueFixture f = MakeCues(row.cues, row.sourceIn);
    const bool lays = row.check != nullptr;
    ExpectCommandLaw(
        f.project, [&](const Project&) { return Relay(f.seq, f.graphic); },
        lays ? LawOutcome::Changes : LawOutcome::NothingToDo,
        [&](const Project& p) {
          const std::vector<Placed> cues = CuesOf(p, f.seq, f.graphic);
          for (const Placed& cue : cues) EXPECT_EQ(cue.trackId, f.a1);
          EXPECT_TRUE(p.FindSequence(f.seq)->FindClip(f.graphic)->Extras().graphicAudioOnTrack);
          row.check(cues);
        });
  }
}

// What the user did to the old cue clips survives a re-laying: a common shift, the
// unlinked state and the track, unless that track is taken or locked.
TEST(PlaceGraphicSoundCues, KeepsTheUsersShiftLinkAndTrack) {
  const auto laid = [](const std::function<void(CueFixture&)>& edit) {
    return [edit] {
      CueFixture f = MakeCues({Cue("a", "pop-soft", F(10)), Cue("b", "pop-soft", F(20))});
      Lay(f);
      if (edit) edit(f);
      return f;
    };
  };
  const auto moveCues = [](CueFixture& f, uint64_t toTrack, int64_t by) {
    Sequence& sequence = *f.project.FindSequence(f.seq);
    std::vector<Placed> cues = CuesOf(f.project, f.seq, f.graphic);
    for (Placed& cue : cues) {
      sequence.FindTrack(cue.trackId)->Remove(cue.clip.id);
      cue.clip.timelineStart += by;
      ASSERT_TRUE(sequence.FindTrack(toTrack)->Insert(cue.clip));
    }
  };
  const int64_t planned = F(25) + F(10) - kPopAccent;

  ExpectRelay("cues shifted 1 s later stay 1 s later", laid([&](CueFixture& f) { moveCues(f, f.a2, kSecond); }),
              LawOutcome::Changes, [&](const CueFixture& f, const Project& p) {
                const std::vector<Placed> cues = CuesOf(p, f.seq, f.graphic);
                ASSERT_EQ(cues.size(), 2u);
                EXPECT_EQ(cues[0].clip.timelineStart, planned + kSecond);
                EXPECT_EQ(cues[0].trackId, f.a2) << "the track they were moved to";
                EXPECT_EQ(cues[0].clip.linkGroupId, 4u);
              });

  ExpectRelay("unlinked cues stay unlinked", laid([](CueFixture& f) {
                for (const Placed& cue : CuesOf(f.project, f.seq, f.graphic)) {
                  f.project.FindSequence(f.seq)->FindClip(cue.clip.id)->linkGroupId = 0;
                }
              }),
              LawOutcome::Changes, [&](const CueFixture& f, const Project& p) {
                const std::vector<Placed> cues = CuesOf(p, f.seq, f.graphic);
                ASSERT_EQ(cues.size(), 2u);
                for (const Placed& cue : cues) EXPECT_EQ(cue.clip.linkGroupId, 0u);
                EXPECT_EQ(cues[0].clip.timelineStart, planned);
                EXPECT_EQ(p.FindSequence(f.seq)->FindClip(f.graphic)->linkGroupId, 4u);
              });

  // A clip of the user's own over the cues' span on A1 sends them to A2; with A2 locked
  // too, to a new audio track.
  const auto occupied = [](bool a2Locked) {
    return [a2Locked] {
      CueFixture f = MakeCues({Cue("a", "pop-soft", F(10)), Cue("b", "pop-soft", F(30))});
      Lay(f);
      Sequence& sequence = *f.project.FindSequence(f.seq);
      Clip blocker;
      blocker.kind = ClipKind::Audio;
      blocker.sourceId = kMedia;
      blocker.id = f.project.AllocateId();
      blocker.timelineStart = F(40);
      blocker.timelineDuration = F(10);
      blocker.sourceOut = F(10);
      // The blocker lies between the two cues, over the span they will need.
      EXPECT_TRUE(sequence.FindTrack(f.a1)->Insert(blocker));
      sequence.FindTrack(f.a2)->Write().locked = a2Locked;
      return f;
    };
  };
  ExpectRelay("the cues' track is taken: the next free one", occupied(false), LawOutcome::Changes,
              [](const CueFixture& f, const Project& p) {
                const std::vector<Placed> cues = CuesOf(p, f.seq, f.graphic);
                ASSERT_EQ(cues.size(), 2u);
                EXPECT_EQ(cues[0].trackId, f.a2);
                EXPECT_EQ(cues[1].trackId, f.a2);
              });
  ExpectRelay("taken and the next locked: a new audio track", occupied(true), LawOutcome::Changes,
              [](const CueFixture& f, const Project& p) {
                const std::vector<Placed> cues = CuesOf(p, f.seq, f.graphic);
                ASSERT_EQ(cues.size(), 2u);
                EXPECT_NE(cues[0].trackId, f.a1);
                EXPECT_NE(cues[0].trackId, f.a2);
                EXPECT_EQ(p.FindSequence(f.seq)->Read().audioTracks.size(), 3u);
              });
}

TEST(PlaceGraphicSoundCues, ASoundThatIsNotInstalledLaysNothing) {
  ExpectRelay(
      "the graphic's only cue plays a missing file",
      [] {
        CueFixture f = MakeCues({Cue("a", "tick-fine", F(10))});
        f.project.FindSequence(f.seq)->FindClip(f.graphic)->MutableExtras().graphicAudioOnTrack = true;
        return f;
      },
      LawOutcome::Changes,
      [](const CueFixture& f, const Project& p) {
        EXPECT_TRUE(CuesOf(p, f.seq, f.graphic).empty());
        EXPECT_FALSE(p.FindSequence(f.seq)->FindClip(f.graphic)->Extras().graphicAudioOnTrack);
        EXPECT_EQ(p.Media().size(), f.project.Media().size()) << "no media item for a missing file";
      });
  EXPECT_TRUE(zk::test::BundledSoundFiles::PathOf("tick-fine").empty()) << "not installed";
}

TEST(PlaceGraphicSoundCues, ASequenceEditAddsNoMediaItem) {
  CueFixture f = MakeCues({Cue("a", "pop-soft", F(10))});
  Sequence& sequence = *f.project.FindSequence(f.seq);
  const size_t media = f.project.Media().size();
  EXPECT_EQ(PlaceGraphicSoundCues(f.project, sequence, *sequence.FindClip(f.graphic)), CuePlacement::Placed);
  EXPECT_TRUE(CuesOf(f.project, f.seq, f.graphic).empty()) << "the sound has no media item yet";
  EXPECT_EQ(f.project.Media().size(), media);
  Lay(f);
  ASSERT_EQ(f.project.Media().size(), media + 1);
  const MediaItem& item = *f.project.Media().back();
  EXPECT_EQ(item.bundledSoundId, "pop-soft");
  EXPECT_EQ(item.duration, kPopLength);
  EXPECT_EQ(item.audioStreams, 1);
  EXPECT_EQ(item.name, L"Soft Pop");
  // With the item there, a sequence edit lays the cue through it.
  EXPECT_EQ(PlaceGraphicSoundCues(f.project, sequence, *sequence.FindClip(f.graphic)), CuePlacement::Placed);
  ASSERT_EQ(CuesOf(f.project, f.seq, f.graphic).size(), 1u);
  EXPECT_EQ(CuesOf(f.project, f.seq, f.graphic)[0].clip.sourceId, item.id);
  EXPECT_EQ(f.project.Media().size(), media + 1);
}

// "Hello" typed over one second: five keys at 1 tick, 0.2 s + 1 tick, ..., each on the
// timeline moved up to the next frame boundary.
TEST(PlanGraphicSoundCues, TheWriterCardSoundsOneKeyPerCharacter) {
  CueFixture f = MakeCues(support::WriterCardDefinition(50, L"Hello", 1.0));
  const Sequence& sequence = *f.project.FindSequence(f.seq);
  std::vector<PlannedCue> plan;
  ASSERT_TRUE(PlanGraphicSoundCues(f.project, sequence, *sequence.FindClip(f.graphic), &plan));
  ASSERT_EQ(plan.size(), 5u);
  for (size_t k = 0; k < plan.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(plan[k].key, "key-" + std::to_string(k + 1));
    EXPECT_EQ(plan[k].asset, FindBundledGraphicSound("typewriter-key"));
    const int64_t event = kSecond * static_cast<int64_t>(k) / 5 + 1;
    const int64_t frames = (F(25) + event + F(1) - 1) / F(1);
    EXPECT_EQ(plan[k].time, frames * F(1));
  }

  ExpectCommandLaw(
      f.project, [&](const Project&) { return Relay(f.seq, f.graphic); }, LawOutcome::Changes,
      [&](const Project& p) {
        const std::vector<Placed> cues = CuesOf(p, f.seq, f.graphic);
        ASSERT_EQ(cues.size(), 5u);
        EXPECT_EQ(cues[1].clip.timelineStart, plan[1].time - kKeyAccent);
        EXPECT_EQ(cues[4].clip.Extras().graphicCueId, "key-5");
      });
}

TEST(PlanGraphicSoundCues, ATypedTextPastTheCapIsRefused) {
  ExpectRelay(
      "1,000 characters sound 1,000 keys",
      [] { return MakeCues(support::WriterCardDefinition(50, std::wstring(1000, L'x'), 1.0)); }, LawOutcome::Changes,
      [](const CueFixture& f, const Project& p) {
        EXPECT_GT(CuesOf(p, f.seq, f.graphic).size(), 0u);
        std::vector<PlannedCue> plan;
        const Sequence& s = *p.FindSequence(f.seq);
        ASSERT_TRUE(PlanGraphicSoundCues(p, s, *s.FindClip(f.graphic), &plan));
        EXPECT_EQ(plan.size(), 1000u);
      });

  const CueFixture over = MakeCues(support::WriterCardDefinition(50, std::wstring(1001, L'x'), 1.0));
  ExpectCommandLaw(
      over.project, [&](const Project&) { return Relay(over.seq, over.graphic); }, LawOutcome::Fails);
  testing::ExpectRefusal(testing::RefusalOfApply(over.project, Relay(over.seq, over.graphic)),
                         RefusalCode::TooManySoundCues, ClipRef(over.graphic));
  std::vector<PlannedCue> plan(1);
  const Sequence& s = *over.project.FindSequence(over.seq);
  EXPECT_FALSE(PlanGraphicSoundCues(over.project, s, *s.FindClip(over.graphic), &plan));
  EXPECT_EQ(plan.size(), 1u) << "untouched";
}

TEST(CaptureGraphicCueLayout, MeasuresHowFarTheUserMovedTheCues) {
  CueFixture f = MakeCues({Cue("a", "pop-soft", F(10)), Cue("b", "whoosh-air", F(20))});
  Lay(f);
  Sequence& sequence = *f.project.FindSequence(f.seq);
  EXPECT_EQ(CaptureGraphicCueLayout(f.project, sequence, *sequence.FindClip(f.graphic)).offset, 0);
  // The first planned cue is gone: the offset comes from the next one that has a clip.
  const std::vector<Placed> cues = CuesOf(f.project, f.seq, f.graphic);
  ASSERT_EQ(cues.size(), 2u);
  Track& track = *sequence.FindTrack(cues[1].trackId);
  sequence.FindTrack(cues[0].trackId)->Remove(cues[0].clip.id);
  Clip moved = cues[1].clip;
  track.Remove(moved.id);
  moved.timelineStart -= F(3);
  ASSERT_TRUE(track.Insert(moved));
  const GraphicCueLayout layout = CaptureGraphicCueLayout(f.project, sequence, *sequence.FindClip(f.graphic));
  EXPECT_EQ(layout.offset, -F(3));
  EXPECT_EQ(layout.trackId, f.a1);
}

struct EffectFixture {
  Project project;
  uint64_t seq = 0, a1 = 0, a2 = 0;
};

// A1 holds a clip over [F(40), F(60)); A2 is locked.
EffectFixture MakeEffectFixture() {
  Sounds();
  EffectFixture f;
  AddTestMedia(f.project, kMedia, "/media/a.mov");
  SequenceBuilder b;
  b.Video(L"V1");
  b.Audio(L"A1").Clip(F(40), F(20), 0, kMedia);
  f.a1 = b.LastTrackId();
  b.Audio(L"A2");
  f.a2 = b.LastTrackId();
  b.TrackSettings().locked = true;
  f.seq = AddTestSequence(f.project, b.Build());
  return f;
}

TEST(AddSoundEffect, PlacesOneSoundByItsAccent) {
  using Case = testing::FixtureCommandCase<EffectFixture>;
  const auto added = [](const Project& p, const EffectFixture& f) -> const Clip* {
    for (const Track& track : p.FindSequence(f.seq)->Read().audioTracks) {
      for (const Track::ClipPtr& clip : track.Clips()) {
        if (clip->sourceId != kMedia) return clip.get();
      }
    }
    return nullptr;
  };
  const std::vector<Case> cases = {
      {"before the accent: starts at 0 with its head cut",
       [](const EffectFixture& f) { return AddSoundEffect(f.seq, "whoosh-air", kSecond / 10); }, LawOutcome::Changes,
       [&](const EffectFixture& f, const Project& p) {
         const Clip* clip = added(p, f);
         ASSERT_NE(clip, nullptr);
         EXPECT_EQ(clip->timelineStart, 0);
         EXPECT_EQ(clip->sourceIn, kWhooshAccent - kSecond / 10) << "0.039 s";
         EXPECT_EQ(clip->timelineDuration, kWhooshLength - clip->sourceIn);
         EXPECT_EQ(p.FindSequence(f.seq)->FindTrackOfClip(clip->id)->Id(), f.a1);
         EXPECT_EQ(clip->linkGroupId, 0u);
         EXPECT_EQ(clip->Extras().graphicHostId, 0u);
         const MediaItem* media = p.FindMedia(clip->sourceId);
         ASSERT_NE(media, nullptr);
         EXPECT_EQ(media->bundledSoundId, "whoosh-air");
         EXPECT_EQ(media->path, zk::test::BundledSoundFiles::PathOf("whoosh-air"));
       }},
      {"A1 taken there and A2 locked: a new audio track",
       [](const EffectFixture& f) { return AddSoundEffect(f.seq, "pop-soft", F(45)); }, LawOutcome::Changes,
       [&](const EffectFixture& f, const Project& p) {
         const Clip* clip = added(p, f);
         ASSERT_NE(clip, nullptr);
         EXPECT_EQ(clip->timelineStart, F(45) - kPopAccent);
         EXPECT_EQ(p.FindSequence(f.seq)->Read().audioTracks.size(), 3u);
         EXPECT_EQ(p.FindSequence(f.seq)->Read().audioTracks.back().Id(),
                   p.FindSequence(f.seq)->FindTrackOfClip(clip->id)->Id());
       }},
      {"an unknown sound", [](const EffectFixture& f) { return AddSoundEffect(f.seq, "no-such-sound", F(5)); },
       LawOutcome::Fails, nullptr, RefusalCode::SoundUnavailable,
       [](const EffectFixture& f) { return SequenceRef(f.seq); }},
      {"a sound whose file is not installed",
       [](const EffectFixture& f) { return AddSoundEffect(f.seq, "tick-fine", F(5)); }, LawOutcome::Fails, nullptr,
       RefusalCode::SoundUnavailable, [](const EffectFixture& f) { return SequenceRef(f.seq); }},
      {"a negative time", [](const EffectFixture& f) { return AddSoundEffect(f.seq, "pop-soft", -1); },
       LawOutcome::Fails, nullptr, RefusalCode::OutsideProjectRange,
       [](const EffectFixture& f) { return SequenceRef(f.seq); }},
      {"no such sequence", [](const EffectFixture& f) { return AddSoundEffect(f.seq + 999, "pop-soft", F(5)); },
       LawOutcome::Fails, nullptr, RefusalCode::SequenceMissing,
       [](const EffectFixture& f) { return SequenceRef(f.seq + 999); }},
  };
  testing::ExpectCommandLawForEach(cases, &MakeEffectFixture);

  // The sound's media item is found again by its path, not added twice; an item at that
  // path without sound refuses.
  EffectFixture f = MakeEffectFixture();
  auto shared = std::make_shared<uint64_t>(0);
  ASSERT_TRUE(AddSoundEffect(f.seq, "pop-soft", F(5), shared)->Apply(f.project));
  const uint64_t first = *shared;
  ASSERT_NE(f.project.FindSequence(f.seq)->FindClip(first), nullptr);
  const size_t media = f.project.Media().size();
  ASSERT_TRUE(AddSoundEffect(f.seq, "pop-soft", F(10), shared)->Apply(f.project));
  EXPECT_NE(*shared, first);
  EXPECT_EQ(f.project.Media().size(), media);

  EffectFixture silent = MakeEffectFixture();
  MediaItem picture = testing::TestMedia(77, zk::test::BundledSoundFiles::PathOf("pop-soft").string());
  picture.audioStreams = 0;
  ASSERT_NE(silent.project.AddMedia(picture, 0), nullptr);
  ExpectCommandLaw(
      silent.project, [&](const Project&) { return AddSoundEffect(silent.seq, "pop-soft", F(5)); }, LawOutcome::Fails);
}

}  // namespace
}  // namespace mt::project::commands
