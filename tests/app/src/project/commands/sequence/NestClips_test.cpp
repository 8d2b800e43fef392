#include "project/commands/sequence/NestClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "project/effects/MakeEffect.h"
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
using testing::Spans;
using testing::SpansOf;

constexpr int64_t kSecond = zk::kTicksPerSecond;

// Main, filed in the bin "Edits", at 25 fps:
//   V1  P [0, 2 s) linked to p, Q [2 s, 4 s), a dissolve at 2 s
//   V2  R [1 s, 3 s)
//   V3  S [2 s, 5 s)
//   V4  C [0, 5 s) with captions of T1
//   T1  t1 [0, 3 s), t2 [3 s, 5 s)
//   A1  p [0, 2 s)
struct Fixture {
  Project project;
  uint64_t main = 0, bin = 0;
  uint64_t v1 = 0, v2 = 0, v3 = 0, v4 = 0, t1 = 0, a1 = 0;
  uint64_t P = 0, Q = 0, R = 0, S = 0, C = 0, t1a = 0, t1b = 0, p = 0;
};

Fixture MakeFixture() {
  Fixture f;
  AddTestMedia(f.project, 10, "/media/a.mov");
  f.bin = f.project.AddBin(L"Edits", 0)->id;
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, 2 * kSecond, 0, 10).Linked(7);
  f.v1 = b.LastTrackId();
  f.P = b.LastClipId();
  b.Clip(2 * kSecond, 2 * kSecond, 0, 10);
  f.Q = b.LastClipId();
  b.Transition(2 * kSecond, F(10));
  b.Video(L"V2").Clip(kSecond, 2 * kSecond, 0, 10);
  f.v2 = b.LastTrackId();
  f.R = b.LastClipId();
  b.Video(L"V3").Clip(2 * kSecond, 3 * kSecond, 0, 10);
  f.v3 = b.LastTrackId();
  f.S = b.LastClipId();
  b.Transcript(L"T1").Clip(0, 3 * kSecond, 0, 10);
  f.t1 = b.LastTrackId();
  f.t1a = b.LastClipId();
  b.Clip(3 * kSecond, 2 * kSecond, 0, 10);
  f.t1b = b.LastClipId();
  b.Video(L"V4").Clip(0, 5 * kSecond, 0, 10);
  f.v4 = b.LastTrackId();
  f.C = b.LastClipId();
  const uint64_t effectId = b.NextId();
  const uint64_t transcriptTrack = f.t1;
  b.With([effectId, transcriptTrack](Clip& c) {
    Effect captions = MakeEffect(EffectType::Captions, effectId);
    if (captions.Find(L"Source Track") == nullptr) {
      EffectParamDescriptor source;
      source.name = L"Source Track";
      source.kind = EffectParamKind::Reference;
      captions.params.emplace_back(source);
    }
    captions.Find(L"Source Track")->reference = transcriptTrack;
    c.effects.push_back(captions);
  });
  b.Audio(L"A1").Clip(0, 2 * kSecond, 0, 10).Linked(7);
  f.a1 = b.LastTrackId();
  f.p = b.LastClipId();
  Sequence sequence = b.Build();
  sequence.Write().settings.name = L"Main";
  f.main = AddTestSequence(f.project, std::move(sequence), f.bin);
  return f;
}

using Case = FixtureCommandCase<Fixture>;

void RunCases(const std::vector<Case>& cases, Fixture (*make)() = &MakeFixture) {
  ExpectCommandLawForEach(cases, make);
}

const Sequence* Created(const Project& p) {
  for (const Sequence& s : p.Sequences()) {
    if (s.Read().settings.name == L"Nested 1") return &s;
  }
  ADD_FAILURE() << "no new sequence";
  return nullptr;
}

const Clip& OnlyClip(const Project& p, const Fixture& f, uint64_t trackId) {
  const Track* track = SequenceOf(p, f.main).FindTrack(trackId);
  EXPECT_EQ(track->ClipCount(), 1u);
  return *track->Clips().front();
}

TEST(NestClips, ClipsKeepTheirRowsInTheNewSequence) {
  RunCases(std::vector<Case>{
      {"clips on V2 and V3",
       [](const Fixture& f) {
         return CreateNestedSequence(f.main, {f.S, f.R}, L" Nested 1 ");
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Sequence* inner = Created(p);
         ASSERT_NE(inner, nullptr);
         const std::vector<Track>& video = inner->TracksOfKind(TrackKind::Vuzer);
         ASSERT_EQ(video.size(), 3u);
         EXPECT_EQ(SpansOf(video[0]), Spans{});
         EXPECT_EQ(SpansOf(video[1]), (Spans{{0, 2 * kSecond}}));
         EXPECT_EQ(SpansOf(video[2]), (Spans{{kSecond, 3 * kSecond}}));
         const Clip& nested = OnlyClip(p, f, f.v2);
         EXPECT_EQ(nested.kind, ClipKind::Nested);
         EXPECT_EQ(nested.sourceId, inner->Id());
         EXPECT_EQ(nested.timelineStart, kSecond);
         EXPECT_EQ(nested.timelineDuration, 4 * kSecond);
         EXPECT_EQ(nested.Extras().nestedSourceDuration, 4 * kSecond);
         EXPECT_EQ(nested.linkGroupId, 0u) << "no sound, no sound clip";
         EXPECT_EQ(SequenceOf(p, f.main).FindTrack(f.v3)->ClipCount(), 0u);
         const Bin* bin = p.FindBin(f.bin);
         EXPECT_NE(std::find(bin->sequenceIds.begin(), bin->sequenceIds.end(), inner->Id()), bin->sequenceIds.end())
             << "the new sequence is filed beside the one it came from";
       }},
      {"linked picture and sound",
       [](const Fixture& f) {
         return CreateNestedSequence(f.main, {f.P, f.p}, L"Nested 1");
       },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         const Sequence* inner = Created(p);
         ASSERT_NE(inner, nullptr);
         const Clip& picture = *inner->TracksOfKind(TrackKind::Vuzer)[0].Clips().front();
         const Clip& sound = *inner->TracksOfKind(TrackKind::Audio)[0].Clips().front();
         EXPECT_EQ(picture.linkGroupId, 0u);
         EXPECT_EQ(sound.linkGroupId, 0u);
         const Track* v1 = SequenceOf(p, f.main).FindTrack(f.v1);
         const Clip& nested = *v1->Clips().front();
         const Clip& nestedSound = OnlyClip(p, f, f.a1);
         EXPECT_TRUE(nested.Extras().nestedAudioOnTrack);
         EXPECT_EQ(nestedSound.kind, ClipKind::Audio);
         EXPECT_EQ(nestedSound.sourceId, inner->Id());
         EXPECT_NE(nested.linkGroupId, 0u);
         EXPECT_EQ(nested.linkGroupId, nestedSound.linkGroupId);
       }},
      {"a transition inside the extent travels",
       [](const Fixture& f) {
         return CreateNestedSequence(f.main, {f.P, f.Q}, L"Nested 1");
       },
       LawOutcome::Changes,
       [](const Fixture&, const Project& p) {
         const Sequence* inner = Created(p);
         ASSERT_NE(inner, nullptr);
         const Track& v1 = inner->TracksOfKind(TrackKind::Vuzer)[0];
         ASSERT_EQ(v1.Transitions().size(), 1u);
         EXPECT_EQ(v1.Transitions()[0].cutPoint, 2 * kSecond);
         EXPECT_EQ(v1.Transitions()[0].duration, F(10));
       }},
      {"captions with their whole transcript",
       [](const Fixture& f) {
         return CreateNestedSequence(f.main, {f.C, f.t1a, f.t1b}, L"Nested 1");
       },
       LawOutcome::Changes,
       [](const Fixture&, const Project& p) {
         const Sequence* inner = Created(p);
         ASSERT_NE(inner, nullptr);
         const Track& transcript = inner->TracksOfKind(TrackKind::Transcript)[0];
         EXPECT_EQ(transcript.ClipCount(), 2u);
         ASSERT_EQ(inner->TracksOfKind(TrackKind::Vuzer).size(), 4u) << "C keeps its row, V4";
         ASSERT_EQ(inner->TracksOfKind(TrackKind::Vuzer)[3].ClipCount(), 1u);
         const Clip& captions = *inner->TracksOfKind(TrackKind::Vuzer)[3].Clips().front();
         const EffectParam* source = captions.effects.front().Find(L"Source Track");
         EXPECT_EQ(source->reference, transcript.Id());
         EXPECT_EQ(source->referenceScope, inner->Id());
       }},
      {"captions with part of their transcript",
       [](const Fixture& f) {
         return CreateNestedSequence(f.main, {f.C, f.t1a}, L"Nested 1");
       },
       LawOutcome::Fails, nullptr, RefusalCode::Refused, [](const Fixture& f) { return SequenceRef(f.main); }},
      {"a missing clip",
       [](const Fixture& f) {
         return CreateNestedSequence(f.main, {f.R, 99999}, L"Nested 1");
       },
       LawOutcome::Fails, nullptr, RefusalCode::ClipMissing, [](const Fixture&) { return ClipRef(99999); }},
      {"a blank name", [](const Fixture& f) { return CreateNestedSequence(f.main, {f.R}, L" "); }, LawOutcome::Fails},
      {"a clip named twice",
       [](const Fixture& f) {
         return CreateNestedSequence(f.main, {f.R, f.R}, L"N");
       },
       LawOutcome::Fails},
      {"an id 0",
       [](const Fixture& f) {
         return CreateNestedSequence(f.main, {f.R, 0}, L"N");
       },
       LawOutcome::Fails},
      {"no clips", [](const Fixture& f) { return CreateNestedSequence(f.main, {}, L"N"); }, LawOutcome::Fails},
  });
}

Fixture MakeLockedV3() {
  Fixture f = MakeFixture();
  f.project.FindSequence(f.main)->FindTrack(f.v3)->Write().locked = true;
  return f;
}

// A sequence of sound alone: A1 with one clip and no video track to take a nested clip.
Fixture MakeSoundOnly() {
  Fixture f;
  AddTestMedia(f.project, 10, "/media/a.mov");
  SequenceBuilder b;
  b.Audio(L"A1").Clip(0, 2 * kSecond, 0, 10);
  f.a1 = b.LastTrackId();
  f.p = b.LastClipId();
  f.main = AddTestSequence(f.project, b.Build());
  return f;
}

TEST(NestClips, FailsWholeWhereItCannotNest) {
  RunCases(std::vector<Case>{{"a clip on a locked track",
                              [](const Fixture& f) {
                                return CreateNestedSequence(f.main, {f.R, f.S}, L"Nested 1");
                              },
                              LawOutcome::Fails, nullptr, RefusalCode::TrackLocked,
                              [](const Fixture& f) { return TrackRef(f.v3); }}},
           &MakeLockedV3);
  RunCases(std::vector<Case>{{"no video track for the nested clip",
                              [](const Fixture& f) { return CreateNestedSequence(f.main, {f.p}, L"Nested 1"); },
                              LawOutcome::Fails, nullptr, RefusalCode::NoDestinationTrack,
                              [](const Fixture& f) { return SequenceRef(f.main); }}},
           &MakeSoundOnly);
}

}  // namespace
}  // namespace mt::project::commands
