#include "project/commands/sequence/NestSequences.h"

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
using testing::F;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::SequenceOf;
using testing::Spans;
using testing::SpansOf;

constexpr int64_t kSecond = zk::kTicksPerSecond;

// Main: V1 and A1 each hold one clip [0, 20 s). Nestable: Five (5 s, picture and sound),
// Three (3 s, picture only), Voice (4 s, sound only), Empty (no clips), and Outer, which
// nests Main. Bare: a sequence with V1 alone.
struct Fixture {
  Project project;
  uint64_t main = 0, v1 = 0, a1 = 0;
  uint64_t five = 0, three = 0, voice = 0, empty = 0, outer = 0;
  uint64_t bare = 0, bareV1 = 0;
};

uint64_t AddNamed(Project& p, SequenceBuilder& b, const wchar_t* name) {
  Sequence s = b.Build();
  s.Write().settings.name = name;
  return AddTestSequence(p, std::move(s));
}

Fixture MakeFixture() {
  Fixture f;
  AddTestMedia(f.project, 10, "/media/a.mov");
  SequenceBuilder five({25, 1}, 2000);
  five.Video(L"V1").Clip(0, 5 * kSecond, 0, 10).Audio(L"A1").Clip(0, 5 * kSecond, 0, 10);
  f.five = AddNamed(f.project, five, L"Five");
  SequenceBuilder three({25, 1}, 2100);
  three.Video(L"V1").Clip(0, 3 * kSecond, 0, 10).Audio(L"A1");
  f.three = AddNamed(f.project, three, L"Three");
  SequenceBuilder voice({25, 1}, 2200);
  voice.Video(L"V1").Audio(L"A1").Clip(0, 4 * kSecond, 0, 10);
  f.voice = AddNamed(f.project, voice, L"Voice");
  SequenceBuilder empty({25, 1}, 2300);
  empty.Video(L"V1");
  f.empty = AddNamed(f.project, empty, L"Empty");

  SequenceBuilder b;
  b.Video(L"V1").Clip(0, 20 * kSecond, 0, 10);
  f.v1 = b.LastTrackId();
  b.Audio(L"A1").Clip(0, 20 * kSecond, 0, 10);
  f.a1 = b.LastTrackId();
  f.main = AddNamed(f.project, b, L"Main");

  SequenceBuilder outer({25, 1}, 2400);
  outer.Video(L"V1").Clip(0, 20 * kSecond, 0, f.main).With([](Clip& c) { c.kind = ClipKind::Nested; });
  f.outer = AddNamed(f.project, outer, L"Outer");

  SequenceBuilder bare({25, 1}, 2500);
  bare.Video(L"V1");
  f.bareV1 = bare.LastTrackId();
  f.bare = AddNamed(f.project, bare, L"Bare");
  return f;
}

using Case = FixtureCommandCase<Fixture>;

void RunCases(const std::vector<Case>& cases) {
  ExpectCommandLawForEach(cases, &MakeFixture);
}

const Clip& At(const Project& p, uint64_t seq, uint64_t track, size_t index) {
  return *SequenceOf(p, seq).FindTrack(track)->Clips().at(index);
}

TEST(NestSequences, InsertOpensRoomForEverySequence) {
  RunCases(std::vector<Case>{
      {"five and three seconds at 10 s",
       [](const Fixture& f) {
         return NestSequences(f.main, f.v1, {f.five, f.three}, 10 * kSecond, EditMode::Insert);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(SpansOf(p, f.main, f.v1), (Spans{{0, 10 * kSecond},
                                                    {10 * kSecond, 5 * kSecond},
                                                    {15 * kSecond, 3 * kSecond},
                                                    {18 * kSecond, 10 * kSecond}}));
         EXPECT_EQ(SpansOf(p, f.main, f.a1),
                   (Spans{{0, 10 * kSecond}, {10 * kSecond, 5 * kSecond}, {18 * kSecond, 10 * kSecond}}));
         const Clip& picture = At(p, f.main, f.v1, 1);
         const Clip& sound = At(p, f.main, f.a1, 1);
         EXPECT_EQ(picture.kind, ClipKind::Nested);
         EXPECT_EQ(picture.sourceId, f.five);
         EXPECT_EQ(picture.name, L"Five");
         EXPECT_EQ(picture.Extras().nestedSourceDuration, 5 * kSecond);
         EXPECT_TRUE(picture.Extras().nestedAudioOnTrack);
         EXPECT_TRUE(picture.motion.IsDefaultFor(1920, 1080));
         EXPECT_EQ(sound.kind, ClipKind::Audio);
         EXPECT_EQ(sound.sourceId, f.five);
         EXPECT_NE(picture.linkGroupId, 0u);
         EXPECT_EQ(picture.linkGroupId, sound.linkGroupId);
         const Clip& silent = At(p, f.main, f.v1, 2);
         EXPECT_EQ(silent.linkGroupId, 0u);
         EXPECT_FALSE(silent.Extras().nestedAudioOnTrack);
       }},
      {"a time 1.5 frames in nests at frame 1",
       [](const Fixture& f) { return NestSequence(f.bare, f.bareV1, f.three, F(1) + F(1) / 2, EditMode::Overwrite); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(SpansOf(p, f.bare, f.bareV1), (Spans{{F(1), 3 * kSecond}}));
         EXPECT_TRUE(SequenceOf(p, f.bare).TracksOfKind(TrackKind::Audio).empty()) << "no sound, no audio track";
       }},
      {"sound without an audio track makes one",
       [](const Fixture& f) { return NestSequence(f.bare, f.bareV1, f.five, 0, EditMode::Overwrite); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const std::vector<Track>& audio = SequenceOf(p, f.bare).TracksOfKind(TrackKind::Audio);
         ASSERT_EQ(audio.size(), 1u);
         EXPECT_EQ(audio[0].Read().name, L"A1");
         EXPECT_EQ(SpansOf(audio[0]), (Spans{{0, 5 * kSecond}}));
       }},
      {"overwrite covers what lies under the clips",
       [](const Fixture& f) { return NestSequence(f.main, f.v1, f.three, 2 * kSecond, EditMode::Overwrite); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(SpansOf(p, f.main, f.v1),
                   (Spans{{0, 2 * kSecond}, {2 * kSecond, 3 * kSecond}, {5 * kSecond, 15 * kSecond}}));
       }},
      {"a sound-only sequence on an audio track is one unlinked sound clip",
       [](const Fixture& f) { return NestSequence(f.main, f.a1, f.voice, 20 * kSecond, EditMode::Overwrite); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Clip& sound = At(p, f.main, f.a1, 1);
         EXPECT_EQ(sound.kind, ClipKind::Audio);
         EXPECT_EQ(sound.linkGroupId, 0u);
         EXPECT_EQ(SequenceOf(p, f.main).FindTrack(f.v1)->ClipCount(), 1u);
       }},
      {"on a new video track below V1",
       [](const Fixture& f) {
         NewTrackRequest request;
         request.kind = TrackKind::Vuzer;
         request.index = 0;
         return NestSequence(f.main, 0, f.three, 0, EditMode::Overwrite, request);
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const std::vector<Track>& video = SequenceOf(p, f.main).TracksOfKind(TrackKind::Vuzer);
         ASSERT_EQ(video.size(), 2u);
         EXPECT_EQ(video[1].Id(), f.v1);
         EXPECT_EQ(SpansOf(video[0]), (Spans{{0, 3 * kSecond}}));
       }},
  });
}

TEST(NestSequences, RefusesWhatCannotBeNested) {
  RunCases(std::vector<Case>{
      {"itself", [](const Fixture& f) { return NestSequence(f.main, f.v1, f.main, 0, EditMode::Insert); },
       LawOutcome::Fails, nullptr, RefusalCode::NestingRefused, [](const Fixture& f) { return SequenceRef(f.main); }},
      {"a sequence that nests this one",
       [](const Fixture& f) { return NestSequence(f.main, f.v1, f.outer, 0, EditMode::Insert); }, LawOutcome::Fails,
       nullptr, RefusalCode::NestingRefused, [](const Fixture& f) { return SequenceRef(f.outer); }},
      {"an empty sequence", [](const Fixture& f) { return NestSequence(f.main, f.v1, f.empty, 0, EditMode::Insert); },
       LawOutcome::Fails, nullptr, RefusalCode::EmptyRange, [](const Fixture& f) { return SequenceRef(f.empty); }},
      {"pictures on an audio track",
       [](const Fixture& f) { return NestSequence(f.main, f.a1, f.five, 0, EditMode::Insert); }, LawOutcome::Fails,
       nullptr, RefusalCode::TrackRefusesClip, [](const Fixture& f) { return TrackRef(f.a1); }},
      {"sequence id 0", [](const Fixture& f) { return NestSequence(0, f.v1, f.three, 0, EditMode::Insert); },
       LawOutcome::Fails},
      {"a negative time", [](const Fixture& f) { return NestSequence(f.main, f.v1, f.three, -1, EditMode::Insert); },
       LawOutcome::Fails},
      {"no sequences", [](const Fixture& f) { return NestSequences(f.main, f.v1, {}, 0, EditMode::Insert); },
       LawOutcome::Fails},
      {"an id 0 in the list",
       [](const Fixture& f) {
         return NestSequences(f.main, f.v1, {f.three, 0}, 0, EditMode::Insert);
       },
       LawOutcome::Fails},
      {"no track and no request",
       [](const Fixture& f) { return NestSequence(f.main, 0, f.three, 0, EditMode::Insert); }, LawOutcome::Fails},
      {"a request for a transcript track",
       [](const Fixture& f) {
         NewTrackRequest request;
         request.kind = TrackKind::Transcript;
         return NestSequence(f.main, 0, f.three, 0, EditMode::Insert, request);
       },
       LawOutcome::Fails},
      {"a request for two tracks",
       [](const Fixture& f) {
         NewTrackRequest request;
         request.withSecond = true;
         return NestSequence(f.main, 0, f.three, 0, EditMode::Insert, request);
       },
       LawOutcome::Fails},
  });
  EXPECT_EQ(NestSequence(1, 2, 3, 0, EditMode::Insert)->Label(), L"Nest Sequence");
  EXPECT_EQ(NestSequences(1, 2, {3, 4}, 0, EditMode::Insert)->Label(), L"Nest Sequences");
}

Fixture MakeLocked() {
  Fixture f = MakeFixture();
  f.project.FindSequence(f.main)->FindTrack(f.v1)->Write().locked = true;
  return f;
}

TEST(NestSequences, ALockedTrackTakesNothing) {
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"locked", [](const Fixture& f) { return NestSequence(f.main, f.v1, f.three, 0, EditMode::Insert); },
           LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, [](const Fixture& f) { return TrackRef(f.v1); }},
      },
      &MakeLocked);
}

}  // namespace
}  // namespace mt::project::commands
