#include "project/commands/timeline/MoveClips.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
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
using testing::EndOf;
using testing::ExpectCommandLaw;
using testing::F;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::SequenceOf;
using testing::StartOf;

constexpr uint64_t kMedia = 10;

// V1: x [0, 20), y [20, 40) with a dissolve at 20, z [60, 80). V2: q [60, 80).
// V3 (empty). A1: s [0, 20) linked to x. A2 (locked): k [0, 20).
struct Fixture {
  Project project;
  uint64_t seq = 0;
  uint64_t v1 = 0, v2 = 0, v3 = 0, a1 = 0, a2 = 0;
  uint64_t x = 0, y = 0, z = 0, q = 0, s = 0, k = 0;
  uint64_t dissolve = 0;
};

Fixture MakeFixture() {
  Fixture f;
  AddTestMedia(f.project, kMedia, "/media/a.mov");
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(20), F(200), kMedia).Linked(3);
  f.x = b.LastClipId();
  f.v1 = b.LastTrackId();
  b.Clip(F(20), F(20), F(100), kMedia).Transition(F(20), F(4));
  f.y = b.LastClipId();
  f.dissolve = b.LastTransitionId();
  b.Clip(F(60), F(20), F(300), kMedia);
  f.z = b.LastClipId();
  b.Video(L"V2").Clip(F(60), F(20), F(400), kMedia);
  f.q = b.LastClipId();
  f.v2 = b.LastTrackId();
  b.Video(L"V3");
  f.v3 = b.LastTrackId();
  b.Audio(L"A1").Clip(0, F(20), F(200), kMedia).Linked(3);
  f.s = b.LastClipId();
  f.a1 = b.LastTrackId();
  b.Audio(L"A2").Clip(0, F(20), 0, kMedia);
  f.k = b.LastClipId();
  f.a2 = b.LastTrackId();
  b.TrackSettings().locked = true;
  Sequence sequence = b.Build();
  // An authored look the dissolve must keep when it travels.
  Transition* dissolve = sequence.FindTrack(f.v1)->FindTransition(f.dissolve);
  dissolve->freeze = true;
  dissolve->freezePhase = 0.25;
  dissolve->soundId = "whoosh";
  f.seq = AddTestSequence(f.project, std::move(sequence));
  return f;
}

const Track* TrackOf(const Project& p, uint64_t seq, uint64_t clipId) {
  return SequenceOf(p, seq).FindTrackOfClip(clipId);
}

using MoveCase = testing::FixtureCommandCase<Fixture>;

NewTrackRequest Request(TrackKind kind, int32_t index) {
  NewTrackRequest request;
  request.kind = kind;
  request.index = index;
  return request;
}

TEST(MoveClipsTo, KeepsTheCommandLaw) {
  const std::vector<MoveCase> cases = {
      {"a move along the track keeps ids and the transition",
       [](const Fixture& f) {
         return MoveClips(f.seq, {f.x, f.y}, F(100), 0);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(StartOf(p, f.seq, f.x), F(100));
         EXPECT_EQ(StartOf(p, f.seq, f.y), F(120));
         const Transition* t = SequenceOf(p, f.seq).FindTrack(f.v1)->FindTransition(f.dissolve);
         ASSERT_NE(t, nullptr);
         EXPECT_EQ(t->cutPoint, F(120));
       }},
      {"moving both clips of a transition to another track carries it",
       [](const Fixture& f) {
         return MoveClipsTo(f.seq, {{f.x, f.v3, false}, {f.y, f.v3, false}}, 0, MoveMode::Refuse, std::nullopt, false,
                            L"");
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(TrackOf(p, f.seq, f.x)->Id(), f.v3);
         const Track* v3 = SequenceOf(p, f.seq).FindTrack(f.v3);
         const Transition* t = v3->FindTransition(f.dissolve);
         ASSERT_NE(t, nullptr);
         EXPECT_EQ(t->cutPoint, F(20));
         EXPECT_EQ(t->duration, F(4));
         EXPECT_EQ(t->outgoingClipId, f.x);
         EXPECT_EQ(t->incomingClipId, f.y);
         EXPECT_TRUE(t->freeze) << "the authored look travels";
         EXPECT_EQ(t->freezePhase, 0.25);
         EXPECT_EQ(t->soundId, "whoosh");
         EXPECT_TRUE(SequenceOf(p, f.seq).FindTrack(f.v1)->Transitions().empty());
       }},
      {"moving one clip of a transition leaves it behind",
       [](const Fixture& f) { return MoveClips(f.seq, {f.y}, 0, f.v3); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_TRUE(SequenceOf(p, f.seq).FindTrack(f.v3)->Transitions().empty());
         EXPECT_EQ(TrackOf(p, f.seq, f.y)->Id(), f.v3);
       }},
      {"refuse mode fails onto another clip", [](const Fixture& f) { return MoveClips(f.seq, {f.z}, -F(30), 0); },
       LawOutcome::Fails, nullptr, RefusalCode::ClipsWouldOverlap, [](const Fixture& f) { return TrackRef(f.v1); }},
      {"overwrite mode trims the clip underneath",
       [](const Fixture& f) {
         return MoveClipsTo(f.seq, {{f.z, 0, false}}, -F(30), MoveMode::Overwrite, std::nullopt, false, L"");
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(EndOf(p, f.seq, f.y), F(30));
         EXPECT_EQ(StartOf(p, f.seq, f.z), F(30));
         EXPECT_EQ(SequenceOf(p, f.seq).FindTrack(f.v1)->Transitions().size(), 1u);
       }},
      {"overwrite with auto crossfade adds a dissolve of the overlap",
       [](const Fixture& f) {
         return MoveClipsTo(f.seq, {{f.z, 0, false}}, -F(30), MoveMode::Overwrite, std::nullopt, true, L"");
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Transition* t = SequenceOf(p, f.seq).FindTrack(f.v1)->TransitionAt(F(35));
         ASSERT_NE(t, nullptr);
         EXPECT_EQ(t->cutPoint, F(30));
         EXPECT_EQ(t->duration, F(10));
         EXPECT_EQ(t->alignment, TransitionAlignment::startAtCut);
         EXPECT_EQ(t->type, TransitionType::crossDissolve);
       }},
      {"a move before zero fails", [](const Fixture& f) { return MoveClips(f.seq, {f.x}, -F(1), 0); },
       LawOutcome::Fails, nullptr, RefusalCode::OutsideProjectRange, [](const Fixture& f) { return ClipRef(f.x); }},
      {"the largest delta fails instead of wrapping",
       [](const Fixture& f) { return MoveClips(f.seq, {f.z}, std::numeric_limits<int64_t>::max(), 0); },
       LawOutcome::Fails, nullptr, RefusalCode::OutsideProjectRange, [](const Fixture& f) { return ClipRef(f.z); }},
      {"two clips onto one spot: in overwrite mode the later one wins",
       [](const Fixture& f) {
         return MoveClipsTo(f.seq, {{f.z, 0, false}, {f.q, f.v1, false}}, 0, MoveMode::Overwrite, std::nullopt, false,
                            L"");
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(ClipOf(p, f.seq, f.z), nullptr);
         EXPECT_EQ(TrackOf(p, f.seq, f.q)->Id(), f.v1);
       }},
      {"two clips onto one spot: in refuse mode the edit fails",
       [](const Fixture& f) {
         return MoveClipsTo(f.seq, {{f.z, 0, false}, {f.q, f.v1, false}}, 0, MoveMode::Refuse, std::nullopt, false,
                            L"");
       },
       LawOutcome::Fails, nullptr, RefusalCode::ClipsWouldOverlap, [](const Fixture& f) { return TrackRef(f.v1); }},
      {"two clips onto one spot: in insert mode the edit fails",
       [](const Fixture& f) {
         return MoveClipsTo(f.seq, {{f.z, 0, false}, {f.q, f.v1, false}}, 0, MoveMode::Insert, std::nullopt, false,
                            L"");
       },
       LawOutcome::Fails, nullptr, RefusalCode::ClipsWouldOverlap, [](const Fixture& f) { return TrackRef(f.v1); }},
      {"a clip on a locked track fails", [](const Fixture& f) { return MoveClips(f.seq, {f.k}, F(1), 0); },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, [](const Fixture& f) { return TrackRef(f.a2); }},
      {"a track that does not take the clip fails", [](const Fixture& f) { return MoveClips(f.seq, {f.x}, 0, f.a1); },
       LawOutcome::Fails, nullptr, RefusalCode::TrackRefusesClip, [](const Fixture& f) { return TrackRef(f.a1); }},
      {"a new track at the bottom takes the clip",
       [](const Fixture& f) {
         return MoveClipsTo(f.seq, {{f.x, 0, true}}, 0, MoveMode::Refuse, Request(TrackKind::Vuzer, 0), false, L"");
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Track* track = TrackOf(p, f.seq, f.x);
         ASSERT_NE(track, nullptr);
         EXPECT_EQ(SequenceOf(p, f.seq).Read().videoTracks.front().Id(), track->Id());
         EXPECT_EQ(SequenceOf(p, f.seq).Read().videoTracks.size(), 4u);
       }},
      {"a clip the first new track does not take goes to the second",
       [](const Fixture& f) {
         NewTrackRequest request = Request(TrackKind::Vuzer, -1);
         request.withSecond = true;
         request.secondKind = TrackKind::Audio;
         request.secondIndex = -1;
         return MoveClipsTo(f.seq, {{f.x, 0, true}, {f.s, 0, true}}, F(5), MoveMode::Refuse, request, false, L"");
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Sequence& s = SequenceOf(p, f.seq);
         ASSERT_EQ(s.Read().videoTracks.size(), 4u);
         ASSERT_EQ(s.Read().audioTracks.size(), 3u);
         EXPECT_EQ(TrackOf(p, f.seq, f.x)->Id(), s.Read().videoTracks.back().Id());
         EXPECT_EQ(TrackOf(p, f.seq, f.s)->Id(), s.Read().audioTracks.back().Id());
         EXPECT_EQ(StartOf(p, f.seq, f.s), F(5));
       }},
      {"a picture clip with only a new audio track fails",
       [](const Fixture& f) {
         return MoveClipsTo(f.seq, {{f.x, 0, true}}, 0, MoveMode::Refuse, Request(TrackKind::Audio, -1), false, L"");
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackRefusesClip, [](const Fixture& f) { return ClipRef(f.x); }},
      {"insert mode opens the gap on the destination and the sync-locked tracks",
       [](const Fixture& f) {
         return MoveClipsTo(f.seq, {{f.z, f.v2, false}}, -F(60), MoveMode::Insert, std::nullopt, false, L"");
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(StartOf(p, f.seq, f.z), 0);
         EXPECT_EQ(StartOf(p, f.seq, f.q), F(80));
         EXPECT_EQ(StartOf(p, f.seq, f.x), F(20));
         EXPECT_EQ(StartOf(p, f.seq, f.s), F(20));
         EXPECT_EQ(StartOf(p, f.seq, f.k), 0) << "a locked track keeps its place";
       }},
      // Sound moved onto a locked track: refused before anything moves, also when its
      // linked picture goes to an unlocked track in the same edit, in every mode.
      {"a sound clip onto a locked track fails", [](const Fixture& f) { return MoveClips(f.seq, {f.s}, F(30), f.a2); },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, [](const Fixture& f) { return TrackRef(f.a2); }},
      {"a linked pair whose sound goes to a locked track fails as a whole",
       [](const Fixture& f) {
         return MoveClipsTo(f.seq, {{f.x, f.v3, false}, {f.s, f.a2, false}}, F(30), MoveMode::Refuse, std::nullopt,
                            false, L"");
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, [](const Fixture& f) { return TrackRef(f.a2); }},
      {"a linked pair listed sound first fails as a whole",
       [](const Fixture& f) {
         return MoveClipsTo(f.seq, {{f.s, f.a2, false}, {f.x, f.v3, false}}, F(30), MoveMode::Refuse, std::nullopt,
                            false, L"");
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, [](const Fixture& f) { return TrackRef(f.a2); }},
      {"a linked pair overwriting with crossfades fails as a whole",
       [](const Fixture& f) {
         return MoveClipsTo(f.seq, {{f.x, f.v3, false}, {f.s, f.a2, false}}, F(10), MoveMode::Overwrite, std::nullopt,
                            true, L"");
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, [](const Fixture& f) { return TrackRef(f.a2); }},
      {"a linked pair inserting fails as a whole, opening no gap",
       [](const Fixture& f) {
         return MoveClipsTo(f.seq, {{f.x, f.v2, false}, {f.s, f.a2, false}}, 0, MoveMode::Insert, std::nullopt, false,
                            L"");
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, [](const Fixture& f) { return TrackRef(f.a2); }},
      {"a move to the clip's own track with no delta has nothing to do",
       [](const Fixture& f) { return MoveClips(f.seq, {f.z}, 0, f.v1); }, LawOutcome::NothingToDo, nullptr,
       RefusalCode::NothingToDo, [](const Fixture& f) { return SequenceRef(f.seq); }},
  };
  testing::ExpectCommandLawForEach(cases, MakeFixture);
}

TEST(MoveClipsTo, FactoriesRefuseMeaninglessMoves) {
  NewTrackRequest twoAudio = Request(TrackKind::Audio, -1);
  twoAudio.withSecond = true;
  twoAudio.secondKind = TrackKind::Audio;
  struct Refused {
    const char* name;
    std::function<ProjectCommandPtr(Refusal*)> make;
    RefusalCode code;
  };
  const Refused refused[] = {
      {"no moves", [](Refusal* why) { return MoveClipsTo(1, {}, F(1), MoveMode::Refuse, {}, false, L"", why); },
       RefusalCode::NoClipsGiven},
      {"no delta and no change of track",
       [](Refusal* why) {
         return MoveClipsTo(1, {{2, 0, false}}, 0, MoveMode::Refuse, {}, false, L"", why);
       },
       RefusalCode::NothingToDo},
      {"a new track without a request",
       [](Refusal* why) {
         return MoveClipsTo(1, {{2, 0, true}}, F(1), MoveMode::Refuse, {}, false, L"", why);
       },
       RefusalCode::NewTrackRequestInvalid},
      {"two new tracks of one kind",
       [&](Refusal* why) {
         return MoveClipsTo(1, {{2, 0, true}}, F(1), MoveMode::Refuse, twoAudio, false, L"", why);
       },
       RefusalCode::NewTrackRequestInvalid},
      {"a duplicate onto two new tracks of one kind",
       [&](Refusal* why) {
         return DuplicateClipsTo(1, {{2, 0, true}}, 0, MoveMode::Refuse, twoAudio, why);
       },
       RefusalCode::NewTrackRequestInvalid},
      {"no clips to move", [](Refusal* why) { return MoveClips(1, {}, F(1), 0, why); }, RefusalCode::NoClipsGiven},
      {"no clips to duplicate",
       [](Refusal* why) { return DuplicateClips(1, {}, F(1), 0, MoveMode::Refuse, std::nullopt, why); },
       RefusalCode::NoClipsGiven},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.make(nullptr), nullptr);
    Refusal why;
    EXPECT_EQ(r.make(&why), nullptr);
    EXPECT_STREQ(RefusalKey(why.code), RefusalKey(r.code));
    EXPECT_FALSE(why.sentence.empty());
  }
  EXPECT_EQ(MoveClipsTo(1, {{2, 0, false}}, F(1), MoveMode::Insert, std::nullopt, false, L"")->Label(),
            L"Move (Insert)");
  EXPECT_EQ(MoveClipsTo(1, {{2, 0, false}}, F(1), MoveMode::Overwrite, std::nullopt, true, L"")->Label(), L"Move");
  EXPECT_EQ(MoveClips(1, {2}, -F(1), 0)->Label(), L"Move");
  EXPECT_NE(MoveClipsTo(1, {{2, 3, false}}, 0, MoveMode::Refuse, std::nullopt, false, L""), nullptr)
      << "a change of track needs no delta";
  EXPECT_EQ(MoveClipsTo(1, {{2, 0, false}}, F(1), MoveMode::Refuse, std::nullopt, false, L"Nudge")->Label(), L"Nudge");
  EXPECT_EQ(DuplicateClips(1, {2}, 0, 0, MoveMode::Overwrite, std::nullopt)->Label(), L"Duplicate");
  EXPECT_EQ(DuplicateClips(1, {2}, 0, 0, MoveMode::Insert, std::nullopt)->Label(), L"Duplicate (Insert)");
}

// The clip of a track at a time that is not the given clip, or null.
const Clip* CopyAt(const Project& p, uint64_t seq, uint64_t trackId, int64_t time, uint64_t notId) {
  const Track* track = SequenceOf(p, seq).FindTrack(trackId);
  const Clip* clip = track ? track->ClipAt(time) : nullptr;
  return clip != nullptr && clip->id != notId ? clip : nullptr;
}

TEST(DuplicateClipsTo, KeepsTheCommandLaw) {
  const std::vector<MoveCase> cases = {
      {"duplicating two linked clips links the copies under a new group",
       [](const Fixture& f) {
         return DuplicateClips(f.seq, {f.x, f.s}, F(100), 0, MoveMode::Refuse, std::nullopt);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Clip* picture = CopyAt(p, f.seq, f.v1, F(100), f.x);
         const Clip* sound = CopyAt(p, f.seq, f.a1, F(100), f.s);
         ASSERT_NE(picture, nullptr);
         ASSERT_NE(sound, nullptr);
         EXPECT_NE(picture->linkGroupId, 0u);
         EXPECT_NE(picture->linkGroupId, 3u);
         EXPECT_EQ(picture->linkGroupId, sound->linkGroupId);
         EXPECT_EQ(ClipOf(p, f.seq, f.x)->linkGroupId, 3u) << "the sources are untouched";
       }},
      {"duplicating one of two linked clips gives an unlinked copy",
       [](const Fixture& f) { return DuplicateClips(f.seq, {f.x}, F(100), 0, MoveMode::Refuse, std::nullopt); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Clip* copy = CopyAt(p, f.seq, f.v1, F(100), f.x);
         ASSERT_NE(copy, nullptr);
         EXPECT_EQ(copy->linkGroupId, 0u);
         EXPECT_EQ(copy->sourceIn, F(200));
       }},
      {"overwriting the clip's own position fails",
       [](const Fixture& f) { return DuplicateClips(f.seq, {f.z}, 0, 0, MoveMode::Overwrite, std::nullopt); },
       LawOutcome::Fails, nullptr, RefusalCode::ClipsWouldOverlap, [](const Fixture& f) { return ClipRef(f.z); }},
      {"a delta of the clip's length on its own track succeeds",
       [](const Fixture& f) { return DuplicateClips(f.seq, {f.z}, F(20), 0, MoveMode::Overwrite, std::nullopt); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_NE(CopyAt(p, f.seq, f.v1, F(80), f.z), nullptr); }},
      {"a zero delta in insert mode puts the copy in the old place and pushes the source",
       [](const Fixture& f) { return DuplicateClips(f.seq, {f.z}, 0, 0, MoveMode::Insert, std::nullopt); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_NE(CopyAt(p, f.seq, f.v1, F(60), f.z), nullptr);
         EXPECT_EQ(StartOf(p, f.seq, f.z), F(80));
         EXPECT_EQ(StartOf(p, f.seq, f.q), F(80)) << "the sync-locked track ripples too";
       }},
      {"a copy from a locked track may land elsewhere",
       [](const Fixture& f) { return DuplicateClips(f.seq, {f.k}, F(40), f.a1, MoveMode::Refuse, std::nullopt); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_NE(CopyAt(p, f.seq, f.a1, F(40), f.k), nullptr); }},
      {"a copy onto a clip in refuse mode fails",
       [](const Fixture& f) { return DuplicateClips(f.seq, {f.k}, 0, f.a1, MoveMode::Refuse, std::nullopt); },
       LawOutcome::Fails, nullptr, RefusalCode::ClipsWouldOverlap, [](const Fixture& f) { return TrackRef(f.a1); }},
      {"a copy of a linked pair whose sound goes to a locked track fails as a whole",
       [](const Fixture& f) {
         return DuplicateClipsTo(f.seq, {{f.x, f.v3, false}, {f.s, f.a2, false}}, F(30), MoveMode::Insert,
                                 std::nullopt);
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, [](const Fixture& f) { return TrackRef(f.a2); }},
      {"a copy before zero fails",
       [](const Fixture& f) { return DuplicateClips(f.seq, {f.z}, -F(61), 0, MoveMode::Refuse, std::nullopt); },
       LawOutcome::Fails, nullptr, RefusalCode::OutsideProjectRange, [](const Fixture& f) { return ClipRef(f.z); }},
      {"a copy onto a new track",
       [](const Fixture& f) {
         return DuplicateClips(f.seq, {f.x}, 0, 0, MoveMode::Refuse, Request(TrackKind::Vuzer, -1));
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Sequence& s = SequenceOf(p, f.seq);
         ASSERT_EQ(s.Read().videoTracks.size(), 4u);
         EXPECT_EQ(s.Read().videoTracks.back().ClipCount(), 1u);
       }},
  };
  testing::ExpectCommandLawForEach(cases, MakeFixture);
}

// A copied sound cue follows its copied graphic; a cue copied alone has no host.
TEST(DuplicateClipsTo, CopiedCuesFollowTheirCopiedHost) {
  Project project;
  AddTestMedia(project, kMedia, "/media/a.mov");
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(20), 0, kMedia).With([](Clip& c) {
    c.kind = ClipKind::Graphic;
    c.sourceId = 0;
  });
  const uint64_t graphic = b.LastClipId();
  const uint64_t v1 = b.LastTrackId();
  b.Audio(L"A1").Clip(F(5), F(5), 0, kMedia);
  const uint64_t cue = b.LastClipId();
  const uint64_t a1 = b.LastTrackId();
  b.With([graphic](Clip& c) { c.MutableExtras().graphicHostId = graphic; });
  const uint64_t seq = AddTestSequence(project, b.Build());

  ExpectCommandLaw(
      project,
      [&](const Project&) {
        return DuplicateClips(seq, {graphic, cue}, F(100), 0, MoveMode::Refuse, {});
      },
      LawOutcome::Changes,
      [&](const Project& p) {
        const Clip* hostCopy = CopyAt(p, seq, v1, F(100), graphic);
        const Clip* cueCopy = CopyAt(p, seq, a1, F(105), cue);
        ASSERT_NE(hostCopy, nullptr);
        ASSERT_NE(cueCopy, nullptr);
        EXPECT_EQ(cueCopy->Extras().graphicHostId, hostCopy->id);
      });
  ExpectCommandLaw(
      project, [&](const Project&) { return DuplicateClips(seq, {cue}, F(100), 0, MoveMode::Refuse, {}); },
      LawOutcome::Changes,
      [&](const Project& p) {
        const Clip* cueCopy = CopyAt(p, seq, a1, F(105), cue);
        ASSERT_NE(cueCopy, nullptr);
        EXPECT_EQ(cueCopy->Extras().graphicHostId, 0u);
      });
}

// On an audio track the crossfade an overwriting move adds is the audio crossfade
// (type 55), not a picture dissolve.
TEST(MoveClipsTo, AutoCrossfadeOnAnAudioTrackIsAnAudioCrossfade) {
  Project project;
  AddTestMedia(project, kMedia, "/media/a.mov");
  SequenceBuilder b;
  b.Audio(L"A1").Clip(0, F(20), 0, kMedia);
  const uint64_t first = b.LastClipId();
  const uint64_t a1 = b.LastTrackId();
  b.Clip(F(40), F(20), F(100), kMedia);
  const uint64_t second = b.LastClipId();
  const uint64_t seq = AddTestSequence(project, b.Build());
  ExpectCommandLaw(
      project,
      [&](const Project&) {
        return MoveClipsTo(seq, {{second, 0, false}}, -F(25), MoveMode::Overwrite, std::nullopt, true, L"");
      },
      LawOutcome::Changes,
      [&](const Project& p) {
        EXPECT_EQ(EndOf(p, seq, first), F(15));
        const Track* track = SequenceOf(p, seq).FindTrack(a1);
        ASSERT_NE(track, nullptr);
        ASSERT_EQ(track->Transitions().size(), 1u);
        const Transition& t = track->Transitions().front();
        EXPECT_EQ(static_cast<int>(t.type), 55);
        EXPECT_EQ(t.cutPoint, F(15));
        EXPECT_EQ(t.duration, F(5));
      });
}

// b and c meet at 100 with a dissolve. c, moved 20 frames earlier over b's tail with
// auto crossfade, still meets b (now at 80), so the dissolve follows the cut and the
// crossfade is not added beside it: a cut never holds two transitions.
TEST(MoveClipsTo, AutoCrossfadeNeverDoublesATransitionAtACut) {
  Project project;
  AddTestMedia(project, kMedia, "/media/a.mov");
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(50), F(100), kMedia);
  const uint64_t v1 = b.LastTrackId();
  b.Clip(F(50), F(50), F(300), kMedia);
  const uint64_t middle = b.LastClipId();
  b.Clip(F(100), F(50), F(500), kMedia).Transition(F(100), F(10));
  const uint64_t last = b.LastClipId();
  const uint64_t dissolve = b.LastTransitionId();
  const uint64_t seq = AddTestSequence(project, b.Build());
  ExpectCommandLaw(
      project,
      [&](const Project&) {
        return MoveClipsTo(seq, {{last, 0, false}}, -F(20), MoveMode::Overwrite, std::nullopt, true, L"");
      },
      LawOutcome::Changes,
      [&](const Project& p) {
        EXPECT_EQ(EndOf(p, seq, middle), F(80));
        EXPECT_EQ(StartOf(p, seq, last), F(80));
        const Track* track = SequenceOf(p, seq).FindTrack(v1);
        ASSERT_NE(track, nullptr);
        ASSERT_EQ(track->Transitions().size(), 1u);
        EXPECT_EQ(track->Transitions().front().id, dissolve) << "the dissolve the user placed stays";
        EXPECT_EQ(track->Transitions().front().cutPoint, F(80));
      });
}

// Deltas an automation request may carry unchecked: every one either lands inside the
// range a project can hold or fails as a whole, in every mode, without wrapping a tick.
TEST(MoveClipsTo, ExtremeDeltasFailCleanly) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Extreme {
    const char* name;
    uint64_t Fixture::*clip;
    int64_t delta;
    MoveMode mode;
    bool duplicate;
    LawOutcome outcome;
  };
  // z spans [60, 80) frames; moved by kMax - F(80) it ends exactly on the largest tick.
  const std::vector<Extreme> cases = {
      {"move to end on the largest tick", &Fixture::z, kMax - F(80), MoveMode::Refuse, false, LawOutcome::Changes},
      {"move one tick past the largest tick", &Fixture::z, kMax - F(80) + 1, MoveMode::Refuse, false,
       LawOutcome::Fails},
      {"move by the smallest delta", &Fixture::z, kMin, MoveMode::Refuse, false, LawOutcome::Fails},
      {"move by the smallest delta plus one", &Fixture::z, kMin + 1, MoveMode::Refuse, false, LawOutcome::Fails},
      {"overwrite by the largest delta", &Fixture::z, kMax, MoveMode::Overwrite, false, LawOutcome::Fails},
      {"overwrite by the smallest delta", &Fixture::z, kMin, MoveMode::Overwrite, false, LawOutcome::Fails},
      {"insert by the largest delta", &Fixture::z, kMax, MoveMode::Insert, false, LawOutcome::Fails},
      {"insert by the smallest delta", &Fixture::x, kMin, MoveMode::Insert, false, LawOutcome::Fails},
      {"insert to end on the largest tick", &Fixture::z, kMax - F(80), MoveMode::Insert, false, LawOutcome::Changes},
      {"duplicate to end on the largest tick", &Fixture::z, kMax - F(80), MoveMode::Refuse, true, LawOutcome::Changes},
      {"duplicate by the largest delta", &Fixture::z, kMax, MoveMode::Refuse, true, LawOutcome::Fails},
      {"duplicate by the smallest delta", &Fixture::z, kMin, MoveMode::Overwrite, true, LawOutcome::Fails},
      {"duplicate-insert by the largest delta", &Fixture::z, kMax, MoveMode::Insert, true, LawOutcome::Fails},
      {"duplicate-insert one tick past the largest tick", &Fixture::z, kMax - F(80) + 1, MoveMode::Insert, true,
       LawOutcome::Fails},
  };
  for (const Extreme& c : cases) {
    SCOPED_TRACE(c.name);
    const Fixture f = MakeFixture();
    const uint64_t clipId = f.*c.clip;
    ExpectCommandLaw(
        f.project,
        [&](const Project&) {
          return c.duplicate ? DuplicateClips(f.seq, {clipId}, c.delta, 0, c.mode, std::nullopt)
                             : MoveClipsTo(f.seq, {{clipId, 0, false}}, c.delta, c.mode, std::nullopt,
                                           c.mode == MoveMode::Overwrite, L"");
        },
        c.outcome,
        [&](const Project& p) {
          const Track* v1 = SequenceOf(p, f.seq).FindTrack(f.v1);
          ASSERT_NE(v1, nullptr);
          EXPECT_TRUE(v1->CheckInvariants(SequenceOf(p, f.seq).FrameRate()));
          EXPECT_EQ(v1->Clips().back()->timelineStart + v1->Clips().back()->timelineDuration, kMax);
        });
  }
}

}  // namespace
}  // namespace mt::project::commands
