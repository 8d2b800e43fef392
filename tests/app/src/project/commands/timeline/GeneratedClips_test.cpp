#include "project/commands/timeline/GeneratedClips.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "project/edit/SequenceEdit.h"
#include "project/effects/EffectCatalog.h"
#include "project/presets/ParticlePresets.h"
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
constexpr EffectType kBackdrop = static_cast<EffectType>(46);

// 25 fps, 1920 x 1080. V1 empty, V2 empty; the active video track is V1 unless a fixture
// says otherwise.
struct Fixture {
  Project project;
  uint64_t seq = 0, v1 = 0, v2 = 0;
};

Fixture Build(bool pictureOnV1, bool lockV2, bool activeV2, bool lockV1) {
  Fixture f;
  AddTestMedia(f.project, 10, "/media/a.mov");
  SequenceBuilder b;
  b.Video(L"V1");
  if (pictureOnV1) b.Clip(F(100), F(10), 0, 10);
  if (lockV1) b.TrackSettings().locked = true;
  f.v1 = b.LastTrackId();
  b.Video(L"V2");
  if (lockV2) b.TrackSettings().locked = true;
  f.v2 = b.LastTrackId();
  Sequence sequence = b.Build();
  sequence.Write().activeVideoTrack = activeV2 ? f.v2 : f.v1;
  if (lockV1 && !activeV2) sequence.Write().activeVideoTrack = f.v1;
  f.seq = AddTestSequence(f.project, std::move(sequence));
  return f;
}

Fixture MakeEmpty() {
  return Build(false, false, false, false);
}
Fixture MakePictureOnV1() {
  return Build(true, false, false, false);
}
Fixture MakePictureOnV1LockedV2() {
  return Build(true, true, false, false);
}
Fixture MakeLockedV1() {
  return Build(false, false, false, true);
}

const Clip& OnlyClipOf(const Project& p, const Fixture& f, uint64_t trackId) {
  const Track* track = SequenceOf(p, f.seq).FindTrack(trackId);
  EXPECT_EQ(track->ClipCount(), 1u);
  return *track->Clips().front();
}

using Case = FixtureCommandCase<Fixture>;

TEST(GeneratedClips, ClipsWithoutMedia) {
  auto created = std::make_shared<uint64_t>(0);
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"a blank clip of no duration lasts five seconds",
           [&](const Fixture& f) {
             return AddBlank(f.seq, 0, F(1) + F(1) / 2, 0, {1, 0, 0, 1}, L"", EditMode::Overwrite, created);
           },
           LawOutcome::Changes,
           [&](const Fixture& f, const Project& p) {
             const Clip& clip = OnlyClipOf(p, f, f.v1);
             EXPECT_EQ(clip.id, *created);
             EXPECT_EQ(clip.kind, ClipKind::Blank);
             EXPECT_EQ(clip.name, L"Blank");
             EXPECT_EQ(clip.timelineStart, F(1));
             EXPECT_EQ(clip.timelineDuration, 5 * kSecond);
             EXPECT_EQ(clip.Extras().blankColor, (zk::Color{1, 0, 0, 1}));
             EXPECT_TRUE(clip.motion.IsDefaultFor(1920, 1080));
           }},
          {"an adjustment clip",
           [](const Fixture& f) { return AddAdjustment(f.seq, f.v2, 0, kSecond, EditMode::Insert); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             const Clip& clip = OnlyClipOf(p, f, f.v2);
             EXPECT_EQ(clip.kind, ClipKind::Adjustment);
             EXPECT_EQ(clip.name, L"Adjustment");
             EXPECT_EQ(clip.timelineDuration, kSecond);
           }},
          {"a backdrop named after its type",
           [](const Fixture& f) { return AddBackdropClip(f.seq, 0, 0, kSecond, kBackdrop, L"", EditMode::Overwrite); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             const Clip& clip = OnlyClipOf(p, f, f.v1);
             EXPECT_EQ(clip.name, std::wstring(EffectName(kBackdrop)));
             EXPECT_EQ(clip.Extras().backdrop.type, kBackdrop);
             EXPECT_FALSE(clip.Extras().backdrop.params.empty());
           }},
          {"a backdrop on a new track",
           [](const Fixture& f) {
             return AddBackdropClip(f.seq, 0, 0, kSecond, kBackdrop, L"Sky", EditMode::Overwrite, nullptr, true, 0);
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             const std::vector<Track>& video = SequenceOf(p, f.seq).TracksOfKind(TrackKind::Vuzer);
             ASSERT_EQ(video.size(), 3u);
             EXPECT_EQ(video[0].Clips().front()->name, L"Sky");
           }},
          {"a particle clip named after its preset",
           [](const Fixture& f) { return AddParticleClip(f.seq, f.v2, 0, kSecond, -4, L"", EditMode::Overwrite); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_EQ(OnlyClipOf(p, f, f.v2).name, ParticlePresets().front().name);
           }},
          {"a type that is not a backdrop",
           [](const Fixture& f) {
             return AddBackdropClip(f.seq, 0, 0, kSecond, EffectType::Transform, L"", EditMode::Overwrite);
           },
           LawOutcome::Fails},
          {"sequence 0", [](const Fixture&) { return AddAdjustment(0, 0, 0, kSecond, EditMode::Insert); },
           LawOutcome::Fails},
      },
      &MakeEmpty);
  EXPECT_EQ(AddBackdropClip(1, 0, 0, 0, kBackdrop, L"", EditMode::Insert, nullptr, true)->Label(),
            L"Add Track and " + std::wstring(EffectName(kBackdrop)));
  EXPECT_EQ(AddParticleClip(1, 0, 0, 0, 100000, L"", EditMode::Insert)->Label(), L"Add Particle");
}

TEST(GeneratedClips, ALockedActiveTrackSendsOnlyParticlesToAnOverlayRow) {
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"blank", [](const Fixture& f) { return AddBlank(f.seq, 0, 0, kSecond, {}, L"", EditMode::Insert); },
           LawOutcome::Fails, nullptr, RefusalCode::NoDestinationTrack,
           [](const Fixture& f) { return SequenceRef(f.seq); }},
          {"particles",
           [](const Fixture& f) { return AddParticleClip(f.seq, 0, 0, kSecond, 0, L"", EditMode::Insert); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_EQ(SpansOf(p, f.seq, f.v2), (Spans{{0, kSecond}}));
           }},
      },
      &MakeLockedV1);
}

TEST(GeneratedClips, OverlayRows) {
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"over an empty timeline: the lowest track",
           [](const Fixture& f) { return AddBlank(f.seq, 0, 0, kSecond, {}, L"", EditMode::Insert, nullptr, true); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_EQ(SpansOf(p, f.seq, f.v1), (Spans{{0, kSecond}}));
           }},
      },
      &MakeEmpty);
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"a picture anywhere on V1 sends it up",
           [](const Fixture& f) { return AddBlank(f.seq, 0, 0, kSecond, {}, L"", EditMode::Insert, nullptr, true); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_EQ(SpansOf(p, f.seq, f.v2), (Spans{{0, kSecond}}));
           }},
      },
      &MakePictureOnV1);
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"no unlocked track above: a new one",
           [](const Fixture& f) { return AddBlank(f.seq, 0, 0, kSecond, {}, L"", EditMode::Insert, nullptr, true); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             const std::vector<Track>& video = SequenceOf(p, f.seq).TracksOfKind(TrackKind::Vuzer);
             ASSERT_EQ(video.size(), 3u);
             EXPECT_EQ(video[2].Read().name, L"V3");
             EXPECT_EQ(SpansOf(video[2]), (Spans{{0, kSecond}}));
           }},
      },
      &MakePictureOnV1LockedV2);

  // The active track wins over a lower free track.
  Fixture f = Build(false, false, true, false);
  Sequence& sequence = *f.project.FindSequence(f.seq);
  AppendTrack(f.project, sequence, TrackKind::Vuzer);
  sequence.Write().activeVideoTrack = sequence.TracksOfKind(TrackKind::Vuzer)[2].Id();
  Track* row = ResolveOverlayRow(f.project, sequence, {{0, kSecond}});
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Id(), sequence.TracksOfKind(TrackKind::Vuzer)[2].Id());
}

}  // namespace
}  // namespace mt::project::commands
