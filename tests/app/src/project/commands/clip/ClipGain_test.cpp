#include "project/commands/clip/ClipGain.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "support/ClipParameterTesting.h"
#include "support/RefusalTesting.h"

namespace mt::project::commands {
namespace {

using testing::ClipParameterFixture;
using testing::F;
using testing::FixtureClip;
using testing::LawOutcome;
using Case = testing::FixtureCommandCase<ClipParameterFixture>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The six-channel audio clip at +10 dB; the mono one with keys -70, 0 and +12 dB.
ClipParameterFixture GainFixture() {
  ClipParameterFixture f = testing::MakeClipParameterFixture();
  Sequence* s = f.project.FindSequence(f.sequenceId);
  s->FindClip(f.audio)->audio.gainDb.constant = 10.0;
  zk::Curve& keyed = s->FindClip(f.monoAudio)->audio.gainDb;
  keyed.SetKey(0, -60.0, zk::Interpolation::Linear);
  keyed.SetKey(F(10), 0.0, zk::Interpolation::Bezier);
  keyed.SetKey(F(20), 12.0, zk::Interpolation::Linear);
  return f;
}

ClipParameterFixture AllKeysAtTheTopFixture() {
  ClipParameterFixture f = testing::MakeClipParameterFixture();
  zk::Curve& keyed = f.project.FindSequence(f.sequenceId)->FindClip(f.monoAudio)->audio.gainDb;
  keyed.SetKey(0, 12.0, zk::Interpolation::Linear);
  keyed.SetKey(F(10), 12.0, zk::Interpolation::Linear);
  return f;
}

const AudioLevels& LevelsOf(const ClipParameterFixture& f, const Project& p, uint64_t id) {
  return FixtureClip(p, f, id).audio;
}

TEST(AdjustClipGain, ShiftsEveryValueWithinTheClamp) {
  const std::vector<Case> cases = {
      {"+3 on +10 stops at +12", [](const auto& f) { return AdjustClipGain(f.sequenceId, {f.audio}, 3); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_EQ(LevelsOf(f, p, f.audio).gainDb, zk::ConstantCurve(12)); }},
      {"every key moves, each clamped on its own",
       [](const auto& f) { return AdjustClipGain(f.sequenceId, {f.monoAudio}, -6); }, LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         const zk::Curve& c = LevelsOf(f, p, f.monoAudio).gainDb;
         ASSERT_EQ(c.keys.size(), 3u);
         EXPECT_EQ(c.keys[0].value, -60.0);
         EXPECT_EQ(c.keys[1].value, -6.0);
         EXPECT_EQ(c.keys[1].interpolation, zk::Interpolation::Bezier) << "keys are copied whole";
         EXPECT_EQ(c.keys[2].value, 6.0);
       }},
      {"video and locked clips are passed over",
       [](const auto& f) {
         return AdjustClipGain(f.sequenceId, {f.video, f.lockedAudio}, 1);
       },
       LawOutcome::NothingToDo},
      {"a huge step is clamped", [](const auto& f) { return AdjustClipGain(f.sequenceId, {f.audio}, -1e300); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_EQ(LevelsOf(f, p, f.audio).gainDb.constant, -60.0); }},
      {"a step of 0 gives no command", [](const auto& f) { return AdjustClipGain(f.sequenceId, {f.audio}, 0); },
       LawOutcome::Fails},
      {"NaN gives no command", [](const auto& f) { return AdjustClipGain(f.sequenceId, {f.audio}, kNaN); },
       LawOutcome::Fails},
      {"an empty list gives no command", [](const auto& f) { return AdjustClipGain(f.sequenceId, {}, 1); },
       LawOutcome::Fails},
  };
  testing::ExpectCommandLawForEach(cases, &GainFixture);
  testing::ExpectCommandLawForEach(
      std::vector<Case>{{"keys all at +12 do not rise, whatever the constant",
                         [](const auto& f) { return AdjustClipGain(f.sequenceId, {f.monoAudio}, 2); },
                         LawOutcome::NothingToDo, nullptr}},
      &AllKeysAtTheTopFixture);
  EXPECT_EQ(AdjustClipGain(1, {2}, 1)->Label(), L"Clip Volume +1.0 dB");
  EXPECT_EQ(AdjustClipGain(1, {2}, -0.5)->Label(), L"Clip Volume -0.5 dB");
  const ClipParameterFixture f = GainFixture();
  testing::ExpectRefusal(
      testing::RefusalOfCall(f.project,
                             [&](Refusal* why) { return AdjustClipGain(f.sequenceId, {f.audio}, kInf, why); }),
      RefusalCode::InvalidValue);
}

TEST(SetClipGain, ClampsAndFlattens) {
  const std::vector<Case> cases = {
      {"20 dB stores +12 and removes the keys",
       [](const auto& f) {
         return SetClipGain(f.sequenceId, {f.audio, f.monoAudio}, 20);
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(LevelsOf(f, p, f.audio).gainDb, zk::ConstantCurve(12));
         EXPECT_EQ(LevelsOf(f, p, f.monoAudio).gainDb, zk::ConstantCurve(12));
       }},
      {"the gain already there", [](const auto& f) { return SetClipGain(f.sequenceId, {f.audio}, 10); },
       LawOutcome::NothingToDo, nullptr},
      {"a huge gain is clamped", [](const auto& f) { return SetClipGain(f.sequenceId, {f.audio}, -1e300); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_EQ(LevelsOf(f, p, f.audio).gainDb.constant, -60.0); }},
      {"NaN gives no command", [](const auto& f) { return SetClipGain(f.sequenceId, {f.audio}, kNaN); },
       LawOutcome::Fails, nullptr},
  };
  testing::ExpectCommandLawForEach(cases, &GainFixture);
  EXPECT_EQ(SetClipGain(1, {2}, 20)->Label(), L"Clip Volume +12.0 dB");
  EXPECT_EQ(SetClipGain(1, {2}, -100)->Label(), L"Clip Volume -60.0 dB");
}

TEST(NormalizeClipLoudness, AppliesFiniteNonZeroOffsets) {
  const std::vector<Case> cases = {
      {"offsets per clip",
       [](const auto& f) {
         return NormalizeClipLoudness(f.sequenceId, {{f.audio, -4}, {f.video, 3}});
       },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) { EXPECT_EQ(LevelsOf(f, p, f.audio).gainDb.constant, 6.0); }},
      {"zero and NaN only",
       [](const auto& f) {
         return NormalizeClipLoudness(f.sequenceId, {{f.audio, 0}, {f.audio, kNaN}});
       },
       LawOutcome::NothingToDo, nullptr},
      {"an empty list gives no command", [](const auto& f) { return NormalizeClipLoudness(f.sequenceId, {}); },
       LawOutcome::Fails, nullptr},
  };
  testing::ExpectCommandLawForEach(cases, &GainFixture);
}

TEST(PlanNormalizeGain, LimitsByThePeak) {
  struct PlanCase {
    const char* name;
    double loudness, peak, target, ceiling;
    NormalizeGainPlan plan;
  };
  const PlanCase cases[] = {
      {"the peak limits", -23, -3, -14, -1, {2, 9, true}},
      {"room under the ceiling", -23, -20, -14, -1, {9, 9, false}},
      {"a silent loudness", -150, -3, -14, -1, {0, 0, false}},
      {"a NaN loudness", kNaN, -3, -14, -1, {0, 0, false}},
      {"an infinite target", -23, -3, kInf, -1, {0, 0, false}},
      {"a silent peak never limits", -23, -150, -14, -1, {9, 9, false}},
      {"a NaN peak never limits", -23, kNaN, -14, -1, {9, 9, false}},
      {"a peak above the ceiling lowers the level", -20, 2, -14, -1, {-3, 6, true}},
  };
  for (const PlanCase& c : cases) {
    EXPECT_EQ(PlanNormalizeGain(c.loudness, c.peak, c.target, c.ceiling), c.plan) << c.name;
  }
}

TEST(SetClipChannelLevel, WritesChannelsTheSourceHas) {
  const std::vector<Case> cases = {
      {"channel 3 of six", [](const auto& f) { return SetClipChannelLevel(f.sequenceId, {f.audio}, 2, 0.5); },
       LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(LevelsOf(f, p, f.audio).channelLevels, (std::vector<double>{1, 1, 0.5}));
       }},
      {"1.5 is stored as 1, which is nothing to do",
       [](const auto& f) { return SetClipChannelLevel(f.sequenceId, {f.audio}, 2, 1.5); }, LawOutcome::NothingToDo,
       nullptr},
      {"a negative level is stored as 0",
       [](const auto& f) { return SetClipChannelLevel(f.sequenceId, {f.audio}, 0, -3); }, LawOutcome::Changes,
       [](const auto& f, const Project& p) {
         EXPECT_EQ(LevelsOf(f, p, f.audio).channelLevels, (std::vector<double>{0}));
       }},
      {"channel 2 of a mono source",
       [](const auto& f) { return SetClipChannelLevel(f.sequenceId, {f.monoAudio}, 1, 0.5); }, LawOutcome::NothingToDo,
       nullptr},
      {"channel index 64 gives no command",
       [](const auto& f) { return SetClipChannelLevel(f.sequenceId, {f.audio}, 64, 0.5); }, LawOutcome::Fails, nullptr},
      {"a negative index gives no command",
       [](const auto& f) { return SetClipChannelLevel(f.sequenceId, {f.audio}, -1, 0.5); }, LawOutcome::Fails, nullptr},
      {"an infinite level gives no command",
       [](const auto& f) { return SetClipChannelLevel(f.sequenceId, {f.audio}, 0, kInf); }, LawOutcome::Fails, nullptr},
      {"a NaN level gives no command",
       [](const auto& f) { return SetClipChannelLevel(f.sequenceId, {f.audio}, 0, kNaN); }, LawOutcome::Fails, nullptr},
  };
  testing::ExpectCommandLawForEach(cases, &GainFixture);
  EXPECT_EQ(SetClipChannelLevel(1, {2}, 0, 1)->Label(), L"Set Channel 1 Level");
}

// Setting the channel back to 1 empties the list again.
TEST(SetClipChannelLevel, UnityOnEveryChannelIsAnEmptyList) {
  ClipParameterFixture f = GainFixture();
  ASSERT_TRUE(SetClipChannelLevel(f.sequenceId, {f.audio}, 2, 0.5)->Apply(f.project));
  const ClipParameterFixture& start = f;
  testing::ExpectCommandLaw(
      start.project, [&](const Project&) { return SetClipChannelLevel(f.sequenceId, {f.audio}, 2, 1.0); },
      LawOutcome::Changes, [&](const Project& p) { EXPECT_TRUE(LevelsOf(f, p, f.audio).channelLevels.empty()); });
}

}  // namespace
}  // namespace mt::project::commands
