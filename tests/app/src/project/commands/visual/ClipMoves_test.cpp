#include "project/commands/visual/ClipMoves.h"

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
      },
      &MakeFixture);
}

}  // namespace
}  // namespace mt::project::commands
