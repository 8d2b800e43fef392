#include "project/commands/timeline/TrackCommands.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/CommandLaw.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::commands {
namespace {

using testing::AddTestSequence;
using testing::ExpectCommandLawForEach;
using testing::F;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::SequenceOf;

// V1 (active), V2 (targeted), T1 (the captions' source), A1; V3 locked and untargeted.
struct Fixture {
  Project project;
  uint64_t seq = 0, v1 = 0, v2 = 0, v3 = 0, t1 = 0, a1 = 0;
};

Fixture MakeFixture() {
  Fixture f;
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(10));
  f.v1 = b.LastTrackId();
  b.Video(L"V2");
  f.v2 = b.LastTrackId();
  b.Video(L"V3");
  b.TrackSettings().locked = true;
  b.TrackSettings().targeted = false;
  f.v3 = b.LastTrackId();
  b.Transcript(L"Transcript 1");
  f.t1 = b.LastTrackId();
  b.Audio(L"A1");
  f.a1 = b.LastTrackId();
  Sequence sequence = b.Build();
  sequence.Write().captions.sourceTrack = f.t1;
  sequence.Write().captions.enabled = true;
  f.seq = AddTestSequence(f.project, std::move(sequence));
  return f;
}

// Only V1 and A1: nothing but the required tracks.
Fixture MakeBareFixture() {
  Fixture f;
  SequenceBuilder b;
  b.Video(L"V1");
  f.v1 = b.LastTrackId();
  b.Audio(L"A1");
  f.a1 = b.LastTrackId();
  f.seq = AddTestSequence(f.project, b.Build());
  return f;
}

const Track& TrackOf(const Project& p, const Fixture& f, uint64_t id) {
  return *SequenceOf(p, f.seq).FindTrack(id);
}

std::vector<std::wstring> VideoNames(const Project& p, const Fixture& f) {
  std::vector<std::wstring> names;
  for (const Track& t : SequenceOf(p, f.seq).Read().videoTracks) names.push_back(t.Read().name);
  return names;
}

using Case = FixtureCommandCase<Fixture>;

TEST(TrackCommands, FlagsHeightsAndTheActiveTrack) {
  const std::vector<Case> cases = {
      {"scene colours on an audio track", [](const Fixture& f) { return SetTrackShowSceneColors(f.seq, f.a1, true); },
       LawOutcome::Fails},
      {"scene colours on a locked video track",
       [](const Fixture& f) { return SetTrackShowSceneColors(f.seq, f.v3, true); }, LawOutcome::Changes},
      {"the current height", [](const Fixture& f) { return SetTrackHeight(f.seq, f.v1, 0.0f); },
       LawOutcome::NothingToDo},
      {"the active track of a locked track", [](const Fixture& f) { return SetActiveTrack(f.seq, f.v3); },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked, [](const Fixture& f) { return TrackRef(f.v3); }},
      {"the track already active", [](const Fixture& f) { return SetActiveTrack(f.seq, f.v1); },
       LawOutcome::NothingToDo},
      {"another active track", [](const Fixture& f) { return SetActiveTrack(f.seq, f.v2); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_EQ(SequenceOf(p, f.seq).Content().activeVideoTrack, f.v2); }},
      {"locking the active track untargets it and activates the next targeted one",
       [](const Fixture& f) { return SetTrackFlag(f.seq, f.v1, TrackFlag::locked, true); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_TRUE(TrackOf(p, f, f.v1).Read().locked);
         EXPECT_FALSE(TrackOf(p, f, f.v1).Read().targeted);
         EXPECT_EQ(SequenceOf(p, f.seq).Content().activeVideoTrack, f.v2);
       }},
      {"targeting a locked track",
       [](const Fixture& f) { return SetTrackFlag(f.seq, f.v3, TrackFlag::targeted, true); }, LawOutcome::Fails},
      {"untargeting an untargeted locked track",
       [](const Fixture& f) { return SetTrackFlag(f.seq, f.v3, TrackFlag::targeted, false); }, LawOutcome::NothingToDo},
      {"locking a locked track", [](const Fixture& f) { return SetTrackFlag(f.seq, f.v3, TrackFlag::locked, true); },
       LawOutcome::NothingToDo},
      {"solo", [](const Fixture& f) { return SetTrackFlag(f.seq, f.a1, TrackFlag::solo, true); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) { EXPECT_TRUE(TrackOf(p, f, f.a1).Read().soloed); }},
      {"an unknown flag", [](const Fixture& f) { return SetTrackFlag(f.seq, f.a1, static_cast<TrackFlag>(9), true); },
       LawOutcome::NothingToDo},
      {"sync lock over a transcript track's domain: video and transcript tracks only",
       [](const Fixture& f) { return SetTrackSyncLock(f.seq, f.t1, false, true); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         for (uint64_t id : {f.v1, f.v2, f.v3, f.t1}) EXPECT_FALSE(TrackOf(p, f, id).Read().syncLocked) << id;
         EXPECT_TRUE(TrackOf(p, f, f.a1).Read().syncLocked);
       }},
      {"sync lock already held everywhere", [](const Fixture& f) { return SetTrackSyncLock(f.seq, f.a1, true, true); },
       LawOutcome::NothingToDo},
  };
  ExpectCommandLawForEach(cases, &MakeFixture);
}

TEST(TrackCommands, AddRemoveAndMove) {
  const std::vector<Case> cases = {
      {"a third video track is V4 after three", [](const Fixture& f) { return AddTrack(f.seq, TrackKind::Vuzer); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(VideoNames(p, f), (std::vector<std::wstring>{L"V1", L"V2", L"V3", L"V4"}));
       }},
      {"an A/V pair", [](const Fixture& f) { return AddTrackPair(f.seq); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(SequenceOf(p, f.seq).Read().videoTracks.size(), 4u);
         EXPECT_EQ(SequenceOf(p, f.seq).Read().audioTracks.back().Read().name, L"A2");
       }},
      {"the only transcript track may go; captions lose their source",
       [](const Fixture& f) { return RemoveTrack(f.seq, f.t1); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_TRUE(SequenceOf(p, f.seq).Read().transcriptTracks.empty());
         EXPECT_EQ(SequenceOf(p, f.seq).Content().captions.sourceTrack, 0u);
         EXPECT_TRUE(SequenceOf(p, f.seq).Content().captions.enabled);
       }},
      {"the only audio track stays", [](const Fixture& f) { return RemoveTrack(f.seq, f.a1); }, LawOutcome::Fails},
      {"a locked track stays", [](const Fixture& f) { return RemoveTrack(f.seq, f.v3); }, LawOutcome::Fails, nullptr,
       RefusalCode::TrackLocked, [](const Fixture& f) { return TrackRef(f.v3); }},
      {"an id that names no track", [](const Fixture& f) { return RemoveTrack(f.seq, 4242); }, LawOutcome::Fails},
      {"a video track with its clip; the active track moves on",
       [](const Fixture& f) { return RemoveTrack(f.seq, f.v1); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(SequenceOf(p, f.seq).FindTrack(f.v1), nullptr);
         EXPECT_EQ(SequenceOf(p, f.seq).Content().activeVideoTrack, f.v2);
       }},
      {"index -5 moves to the first place", [](const Fixture& f) { return MoveTrack(f.seq, f.v2, -5); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(VideoNames(p, f), (std::vector<std::wstring>{L"V2", L"V1", L"V3"}));
       }},
      {"index 100 moves to the last place", [](const Fixture& f) { return MoveTrack(f.seq, f.v1, 100); },
       LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         EXPECT_EQ(VideoNames(p, f), (std::vector<std::wstring>{L"V2", L"V3", L"V1"}));
       }},
      {"its own index", [](const Fixture& f) { return MoveTrack(f.seq, f.v2, 1); }, LawOutcome::NothingToDo},
      {"a locked track does not move", [](const Fixture& f) { return MoveTrack(f.seq, f.v3, 0); }, LawOutcome::Fails},
  };
  ExpectCommandLawForEach(cases, &MakeFixture);

  const std::vector<Case> bare = {
      {"the only video track stays", [](const Fixture& f) { return RemoveTrack(f.seq, f.v1); }, LawOutcome::Fails},
      {"the first transcript track is Transcript 1",
       [](const Fixture& f) { return AddTrack(f.seq, TrackKind::Transcript); }, LawOutcome::Changes,
       [](const Fixture& f, const Project& p) {
         ASSERT_EQ(SequenceOf(p, f.seq).Read().transcriptTracks.size(), 1u);
         EXPECT_EQ(SequenceOf(p, f.seq).Read().transcriptTracks[0].Read().name, L"Transcript 1");
       }},
  };
  ExpectCommandLawForEach(bare, &MakeBareFixture);
}

TEST(TrackCommands, LabelsAndWhatAffectsDerivedOutput) {
  EXPECT_EQ(SetTrackFlag(1, 2, TrackFlag::muted, false)->Label(), L"Unmute Track");
  EXPECT_FALSE(SetTrackFlag(1, 2, TrackFlag::muted, true)->AffectsDerivedOutput());
  EXPECT_TRUE(SetTrackFlag(1, 2, TrackFlag::enabled, false)->AffectsDerivedOutput());
  EXPECT_EQ(SetTrackFlag(1, 2, static_cast<TrackFlag>(6), true)->Label(), L"Track State");
  EXPECT_EQ(AddTrack(1, static_cast<TrackKind>(7))->Label(), L"Add Audio Track");
  EXPECT_TRUE(RemoveTrack(1, 2)->AffectsDerivedOutput());
  EXPECT_TRUE(MoveTrack(1, 2, 0)->AffectsDerivedOutput());
  EXPECT_FALSE(SetTrackHeight(1, 2, 40)->AffectsDerivedOutput());
}

TEST(TrackCommands, HeightEditsOfOneTrackFold) {
  Fixture f = MakeFixture();
  ProjectCommandPtr first = SetTrackHeight(f.seq, f.v1, 40);
  ProjectCommandPtr second = SetTrackHeight(f.seq, f.v1, 60);
  ProjectCommandPtr other = SetTrackHeight(f.seq, f.v2, 60);
  ASSERT_TRUE(first->Apply(f.project));
  ASSERT_TRUE(second->Apply(f.project));
  EXPECT_FALSE(first->CoalesceWith(*other));
  ASSERT_TRUE(first->CoalesceWith(*second));
  ASSERT_TRUE(first->Revert(f.project));
  EXPECT_EQ(TrackOf(f.project, f, f.v1).Read().height, 0.0f);
  ASSERT_TRUE(first->Apply(f.project));
  EXPECT_EQ(TrackOf(f.project, f, f.v1).Read().height, 60.0f);
}

}  // namespace
}  // namespace mt::project::commands
