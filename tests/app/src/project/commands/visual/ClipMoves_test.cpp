#include "project/commands/visual/ClipMoves.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Time.h"
#include "support/BundledSoundFiles.h"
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

// V1: a picture clip; A1: its sound.
struct Fixture {
  Project project;
  uint64_t seq = 0, picture = 0, sound = 0;
};

Fixture MakeFixture() {
  Fixture f;
  AddTestMedia(f.project, 10, "/media/a.mov");
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(50), 0, 10);
  f.picture = b.LastClipId();
  b.Audio(L"A1").Clip(0, F(50), 0, 10);
  f.sound = b.LastClipId();
  f.seq = AddTestSequence(f.project, b.Build());
  return f;
}

// The project after one Cinema Bars In on the picture.
Fixture MakeWithBars() {
  Fixture f = MakeFixture();
  EXPECT_TRUE(ApplyApertureMove(f.seq, {f.picture}, ApertureMove::CinemaBarsIn)->Apply(f.project));
  return f;
}

using Case = FixtureCommandCase<Fixture>;

// A data folder whose shipped sounds hold "whoosh-air" alone; every other built-in sound
// is not installed.
class InstalledWhoosh : public ::testing::Environment {
 public:
  void SetUp() override { zk::test::BundledSoundFiles::Shared().Install("whoosh-air"); }
};
[[maybe_unused]] ::testing::Environment* const kInstalledWhoosh =
    ::testing::AddGlobalTestEnvironment(new InstalledWhoosh);

// The whoosh's length and where its accent lies, in ticks (48 kHz: 5,292,000 a sample).
constexpr int64_t kWhooshLength = int64_t{33677} * 5292000;
constexpr int64_t kWhooshAccent = int64_t{6674} * 5292000;

// V1: a picture at 4 s linked (group 7) to its sound on A1; A2 locked and empty; A3 empty.
Fixture MakeLinkedWithRoom() {
  Fixture f;
  AddTestMedia(f.project, 10, "/media/a.mov");
  SequenceBuilder b;
  b.Video(L"V1").Clip(F(100), F(50), 0, 10).Linked(7);
  f.picture = b.LastClipId();
  b.Audio(L"A1").Clip(F(100), F(50), 0, 10).Linked(7);
  f.sound = b.LastClipId();
  b.Audio(L"A2");
  b.TrackSettings().locked = true;
  b.Audio(L"A3");
  f.seq = AddTestSequence(f.project, b.Build());
  return f;
}

KineticAnimationParams WithSound(KineticMove move, const char* sound) {
  KineticAnimationParams params = DefaultKineticParams(move);
  params.moveSoundId = sound;
  return params;
}

// The clips of the sound's media on the sequence's audio tracks, with their track index.
std::vector<std::pair<size_t, const Clip*>> WhooshClips(const Project& p, uint64_t seq) {
  std::vector<std::pair<size_t, const Clip*>> found;
  const std::vector<Track>& tracks = p.FindSequence(seq)->Read().audioTracks;
  for (size_t i = 0; i < tracks.size(); ++i) {
    for (const Track::ClipPtr& clip : tracks[i].Clips()) {
      const MediaItem* media = p.FindMedia(clip->sourceId);
      if (media != nullptr && media->bundledSoundId == "whoosh-air") found.emplace_back(i, clip.get());
    }
  }
  return found;
}

TEST(ClipMoves, ApertureMoves) {
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"a picture takes the move, its sound does not",
           [](const Fixture& f) {
             return ApplyApertureMove(f.seq, {f.sound, f.picture}, ApertureMove::CinemaBarsIn);
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             ASSERT_EQ(ClipOf(p, f.seq, f.picture)->effects.size(), 1u);
             EXPECT_EQ(ClipOf(p, f.seq, f.picture)->effects[0].type, EffectType::Aperture);
             EXPECT_TRUE(ClipOf(p, f.seq, f.sound)->effects.empty());
           }},
          {"sound alone",
           [](const Fixture& f) { return ApplyApertureMove(f.seq, {f.sound}, ApertureMove::CinemaBarsIn); },
           LawOutcome::Fails, nullptr, RefusalCode::EffectRefused, [](const Fixture& f) { return SequenceRef(f.seq); }},
          {"no clips", [](const Fixture& f) { return ApplyApertureMove(f.seq, {}, ApertureMove::CinemaBarsIn); },
           LawOutcome::Fails},
      },
      &MakeFixture);
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"a second move follows the first",
           [](const Fixture& f) { return ApplyApertureMove(f.seq, {f.picture}, ApertureMove::SlitOpenWide); },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             const std::vector<Effect>& effects = ClipOf(p, f.seq, f.picture)->effects;
             ASSERT_EQ(effects.size(), 2u);
             EXPECT_EQ(effects[0], ClipOf(f.project, f.seq, f.picture)->effects[0]);
             EXPECT_EQ(effects[1].type, EffectType::Aperture);
           }},
          {"a kinetic move goes before the aperture's unit",
           [](const Fixture& f) {
             return ApplyKineticAnimation(f.seq, {f.picture}, KineticMove::punch_in,
                                          DefaultKineticParams(KineticMove::punch_in));
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             const std::vector<Effect>& effects = ClipOf(p, f.seq, f.picture)->effects;
             ASSERT_EQ(effects.size(), 2u);
             EXPECT_EQ(effects[0].type, EffectType::Transform);
             EXPECT_EQ(effects[0].params,
                       BuildKineticTransform(KineticMove::punch_in, DefaultKineticParams(KineticMove::punch_in), F(50),
                                             1920, 1080));
             EXPECT_EQ(effects[1].type, EffectType::Aperture);
           }},
      },
      &MakeWithBars);
  EXPECT_EQ(ApplyApertureMove(1, {2}, ApertureMove::CinemaBarsIn)->Label(), L"Apply Cinema Bars In");
  EXPECT_EQ(ApplyKineticAnimation(1, {2}, KineticMove::drift, {})->Label(), L"Apply Drift");
}

TEST(ClipMoves, KineticMovesNeedAPictureWithLength) {
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"sound alone",
           [](const Fixture& f) { return ApplyKineticAnimation(f.seq, {f.sound}, KineticMove::drift, {}); },
           LawOutcome::Fails},
          {"a missing sequence",
           [](const Fixture& f) { return ApplyKineticAnimation(f.seq + 999, {f.picture}, KineticMove::drift, {}); },
           LawOutcome::Fails, nullptr, RefusalCode::SequenceMissing,
           [](const Fixture& f) { return SequenceRef(f.seq + 999); }},
          {"an unknown sound applies the move anyway",
           [](const Fixture& f) {
             KineticAnimationParams params = DefaultKineticParams(KineticMove::slide_out);
             params.moveSoundId = "no-such-sound";
             return ApplyKineticAnimation(f.seq, {f.picture}, KineticMove::slide_out, params);
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_EQ(ClipOf(p, f.seq, f.picture)->effects.size(), 1u);
             EXPECT_EQ(ClipOf(p, f.seq, f.picture)->linkGroupId, 0u) << "no sound, no link";
           }},
          {"a sound that is not installed applies the move without it",
           [](const Fixture& f) {
             return ApplyKineticAnimation(f.seq, {f.picture}, KineticMove::slide_in,
                                          WithSound(KineticMove::slide_in, "slide-change"));
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             EXPECT_EQ(ClipOf(p, f.seq, f.picture)->effects.size(), 1u);
             EXPECT_EQ(p.Media().size(), f.project.Media().size()) << "no media item for a missing file";
           }},
          {"Slide In at 0: the sound's head before 0 is trimmed, on a new track as A1 is taken",
           [](const Fixture& f) {
             return ApplyKineticAnimation(f.seq, {f.picture}, KineticMove::slide_in,
                                          WithSound(KineticMove::slide_in, "whoosh-air"));
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             const auto clips = WhooshClips(p, f.seq);
             ASSERT_EQ(clips.size(), 1u);
             EXPECT_EQ(clips[0].first, 1u);
             const Clip& sound = *clips[0].second;
             EXPECT_EQ(sound.kind, ClipKind::Audio);
             EXPECT_EQ(sound.timelineStart, 0);
             EXPECT_EQ(sound.sourceIn, kWhooshAccent);
             EXPECT_EQ(sound.timelineDuration, kWhooshLength - kWhooshAccent);
             EXPECT_EQ(p.FindMedia(sound.sourceId)->duration, kWhooshLength);
             const uint64_t group = ClipOf(p, f.seq, f.picture)->linkGroupId;
             EXPECT_NE(group, 0u);
             EXPECT_EQ(sound.linkGroupId, group);
           }},
          {"Slide Out: the accent falls on the clip's end",
           [](const Fixture& f) {
             return ApplyKineticAnimation(f.seq, {f.picture}, KineticMove::slide_out,
                                          WithSound(KineticMove::slide_out, "whoosh-air"));
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             const auto clips = WhooshClips(p, f.seq);
             ASSERT_EQ(clips.size(), 1u);
             const Clip& sound = *clips[0].second;
             EXPECT_EQ(sound.sourceIn, 0);
             EXPECT_EQ(sound.timelineStart + kWhooshAccent, F(50));
           }},
      },
      &MakeFixture);
  ExpectCommandLawForEach(
      std::vector<Case>{
          {"the sound takes the first unlocked free track and joins the picture's link group",
           [](const Fixture& f) {
             return ApplyKineticAnimation(f.seq, {f.picture}, KineticMove::pop,
                                          WithSound(KineticMove::pop, "whoosh-air"));
           },
           LawOutcome::Changes,
           [](const Fixture& f, const Project& p) {
             const auto clips = WhooshClips(p, f.seq);
             ASSERT_EQ(clips.size(), 1u);
             EXPECT_EQ(clips[0].first, 2u) << "A1 is taken, A2 locked";
             EXPECT_EQ(clips[0].second->timelineStart + kWhooshAccent, F(100));
             EXPECT_EQ(clips[0].second->linkGroupId, 7u);
             EXPECT_EQ(ClipOf(p, f.seq, f.picture)->linkGroupId, 7u);
             EXPECT_EQ(p.FindSequence(f.seq)->Read().audioTracks.size(), 3u);
           }},
      },
      &MakeLinkedWithRoom);
}

TEST(ClipMoves, TwoMovesWithOneSoundShareItsMediaItem) {
  Fixture f = MakeLinkedWithRoom();
  for (const KineticMove move : {KineticMove::pop, KineticMove::slide_out}) {
    ASSERT_TRUE(ApplyKineticAnimation(f.seq, {f.picture}, move, WithSound(move, "whoosh-air"))->Apply(f.project));
  }
  const auto clips = WhooshClips(f.project, f.seq);
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[0].second->sourceId, clips[1].second->sourceId);
  int items = 0;
  for (const auto& media : f.project.Media()) items += media->bundledSoundId == "whoosh-air";
  EXPECT_EQ(items, 1);
}

}  // namespace
}  // namespace mt::project::commands
