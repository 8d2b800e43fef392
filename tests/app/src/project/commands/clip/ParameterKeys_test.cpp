#include "project/commands/clip/ParameterKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/ClipParameterTesting.h"

namespace mt::project::commands {
namespace {

using testing::ClipParameterFixture;
using testing::ExpectCommandLawForEach;
using testing::F;
using testing::FixtureClip;
using testing::FixtureCommandCase;
using testing::LawOutcome;
using testing::MakeClipParameterFixture;

constexpr uint64_t kBlurId = 7000;

zk::Keyframe Key(int64_t tick, double value) {
  zk::Keyframe k;
  k.time = tick;
  k.value = value;
  k.interpolation = zk::Interpolation::Linear;
  return k;
}

// The fixture with position X keys and their path keys at 0 and 5 frames, and a blur
// effect on the video clip.
ClipParameterFixture MakeFixture() {
  ClipParameterFixture f = MakeClipParameterFixture();
  Clip* clip = f.project.FindSequence(f.sequenceId)->FindClip(f.video);
  clip->motion.positionX.SetKey(Key(0, 100));
  clip->motion.positionX.SetKey(Key(F(5), 200));
  clip->motion.positionSpatial = {{.time = 0}, {.time = F(5)}};
  EffectParamDescriptor radius;
  radius.name = L"Radius";
  radius.defaultValue = 5;
  Effect blur;
  blur.id = kBlurId;
  blur.type = EffectType::GaussianBlur;
  blur.params = {EffectParam(std::move(radius))};
  clip->effects.push_back(std::move(blur));
  f.project.NoteId(kBlurId);
  return f;
}

ParameterKeyBatch Batch(uint64_t clip, ParamId parameter, std::vector<zk::Keyframe> keys,
                        std::optional<double> constant = std::nullopt) {
  return {clip, {parameter, 0, L""}, std::move(keys), constant};
}

TEST(ParameterKeys, ReplaceParameterKeys) {
  using Case = FixtureCommandCase<ClipParameterFixture>;
  const std::vector<Case> cases = {
      {"the whole curve is replaced; a later key at one tick wins",
       [](const ClipParameterFixture& f) {
         return ReplaceParameterKeys(
             f.sequenceId, {Batch(f.audio, ParamId::Volume, {Key(F(9), -3), Key(F(1), -6), Key(F(1), -9)}, -1.0)},
             L"Duck Under");
       },
       LawOutcome::Changes,
       [](const ClipParameterFixture& f, const Project& after) {
         const zk::Curve& volume = *CurveFor(FixtureClip(after, f, f.audio), ParamId::Volume);
         ASSERT_EQ(volume.keys.size(), 2u);
         EXPECT_EQ(volume.keys[0].time, F(1));
         EXPECT_EQ(volume.keys[0].value, -9);
         EXPECT_EQ(volume.constant, -1.0);
       }},
      {"position keys carry the path keys with them",
       [](const ClipParameterFixture& f) {
         return ReplaceParameterKeys(f.sequenceId, {Batch(f.video, ParamId::PositionX, {Key(0, 100)})}, L"");
       },
       LawOutcome::Changes,
       [](const ClipParameterFixture& f, const Project& after) {
         const Motion& motion = FixtureClip(after, f, f.video).motion;
         ASSERT_EQ(motion.positionSpatial.size(), 1u) << "the path key at the removed time went with it";
         EXPECT_EQ(motion.positionSpatial[0].time, 0);
       }},
      {"an effect parameter by name",
       [](const ClipParameterFixture& f) {
         return ReplaceParameterKeys(
             f.sequenceId, {{f.video, {ParamId::PositionX, kBlurId, L"Radius"}, {Key(0, 1), Key(F(2), 9)}, {}}}, L"");
       },
       LawOutcome::Changes,
       [](const ClipParameterFixture& f, const Project& after) {
         const Clip& clip = FixtureClip(after, f, f.video);
         EXPECT_EQ(ResolveEffectCurve(*clip.FindEffect(kBlurId), L"Radius")->keys.size(), 2u);
         EXPECT_EQ(clip.motion.positionX.keys.size(), 2u) << "the clip's own position is left";
       }},
      {"the same keys are nothing to do",
       [](const ClipParameterFixture& f) {
         return ReplaceParameterKeys(f.sequenceId, {Batch(f.video, ParamId::PositionX, {Key(0, 100), Key(F(5), 200)})},
                                     L"");
       },
       LawOutcome::NothingToDo},
      {"a clip on a locked track fails when nothing else changed",
       [](const ClipParameterFixture& f) {
         return ReplaceParameterKeys(f.sequenceId, {Batch(f.lockedAudio, ParamId::Volume, {Key(0, -6)})}, L"");
       },
       LawOutcome::Fails},
      {"a locked clip is skipped while another batch changes",
       [](const ClipParameterFixture& f) {
         return ReplaceParameterKeys(
             f.sequenceId,
             {Batch(f.lockedAudio, ParamId::Volume, {Key(0, -6)}), Batch(f.audio, ParamId::Volume, {Key(0, -6)})}, L"");
       },
       LawOutcome::Changes},
      {"a missing effect is left out without failing",
       [](const ClipParameterFixture& f) {
         return ReplaceParameterKeys(f.sequenceId,
                                     {{f.video, {ParamId::PositionX, 424242, L"Radius"}, {Key(0, 1)}, {}}}, L"");
       },
       LawOutcome::NothingToDo},
      {"a non-finite value is refused",
       [](const ClipParameterFixture& f) {
         return ReplaceParameterKeys(
             f.sequenceId, {Batch(f.audio, ParamId::Volume, {Key(0, std::numeric_limits<double>::quiet_NaN())})}, L"");
       },
       LawOutcome::Fails},
      {"no batches", [](const ClipParameterFixture& f) { return ReplaceParameterKeys(f.sequenceId, {}, L""); },
       LawOutcome::Fails},
      {"animate the opacity from audio",
       [](const ClipParameterFixture& f) {
         return AnimateFromAudio(f.sequenceId, f.video, {ParamId::Opacity, 0, L""}, {Key(0, 0), Key(F(2), 100)},
                                 L"Opacity");
       },
       LawOutcome::Changes,
       [](const ClipParameterFixture& f, const Project& after) {
         const zk::Curve& opacity = *CurveFor(FixtureClip(after, f, f.video), ParamId::Opacity);
         ASSERT_EQ(opacity.keys.size(), 2u);
         EXPECT_EQ(opacity.keys[1].value, 100);
         EXPECT_EQ(opacity.constant, 100) << "the constant stays";
       }},
      {"animate a clip on a locked track",
       [](const ClipParameterFixture& f) {
         return AnimateFromAudio(f.sequenceId, f.lockedVideo, {ParamId::Opacity, 0, L""}, {Key(0, 0)}, L"Opacity");
       },
       LawOutcome::Fails, nullptr, RefusalCode::TrackLocked,
       [](const ClipParameterFixture& f) { return TrackRef(f.lockedVideoTrack); }},
  };
  ExpectCommandLawForEach(cases, &MakeFixture);
}

TEST(ParameterKeys, KeyLimitAndLabels) {
  const ClipParameterFixture f = MakeFixture();
  const auto keys = [](size_t count) {
    std::vector<zk::Keyframe> out;
    for (size_t i = 0; i < count; ++i) out.push_back(Key(static_cast<int64_t>(i), 0));
    return out;
  };
  EXPECT_NE(ReplaceParameterKeys(f.sequenceId, {Batch(f.audio, ParamId::Volume, keys(kMaxKeysPerBatch))}, L""),
            nullptr);
  EXPECT_EQ(ReplaceParameterKeys(f.sequenceId, {Batch(f.audio, ParamId::Volume, keys(kMaxKeysPerBatch + 1))}, L""),
            nullptr);
  EXPECT_EQ(ReplaceParameterKeys(f.sequenceId, {Batch(f.audio, ParamId::Volume, keys(1))}, L"")->Label(),
            L"Replace Keyframes");
  const ParameterKeyTarget x{ParamId::PositionX, 0, L""};
  EXPECT_EQ(AnimateFromAudio(f.sequenceId, f.video, x, keys(2), L"Position X")->Label(),
            L"Animate Position X from Audio");
  EXPECT_EQ(AnimateFromAudio(f.sequenceId, f.video, x, keys(2), L"")->Label(), L"Animate Parameter from Audio");
  EXPECT_EQ(AnimateFromAudio(f.sequenceId, f.video, x, {}, L"Position X"), nullptr);
}

}  // namespace
}  // namespace mt::project::commands
