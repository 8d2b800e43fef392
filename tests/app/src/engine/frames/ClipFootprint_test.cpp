#include "engine/frames/ClipFootprint.h"

#include <gtest/gtest.h>

#include "project/effects/MakeEffect.h"
#include "support/SequenceBuilder.h"

namespace mt::engine {
namespace {

using project::testing::F;
using project::testing::SequenceBuilder;

struct Stage {
  project::Project project;
  uint64_t sequenceId = 0;
  uint64_t lower = 0;
  uint64_t upper = 0;
  const project::Sequence& Sequence() const { return *project.FindSequence(sequenceId); }
  const project::Clip& Clip(uint64_t id) const { return *Sequence().FindClip(id); }
};

// A 200 x 100 sequence with a full-frame clip on V1 and a half-size clip
// centred on V2.
Stage MakeStage(const std::function<void(project::Clip&)>& editUpper = {}) {
  Stage s;
  project::MediaItem media;
  media.id = 1;
  media.width = 200;
  media.height = 100;
  media.videoStreams = 1;
  s.project.AddMedia(media, 0);
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(50)).With([](project::Clip& c) { c.motion.CenterIn(200, 100); });
  s.lower = b.LastClipId();
  b.Video(L"V2").Clip(0, F(50)).With([&](project::Clip& c) {
    c.motion.CenterIn(200, 100);
    c.motion.scale = zk::ConstantCurve(50.0);
    if (editUpper) editUpper(c);
  });
  s.upper = b.LastClipId();
  project::Sequence sequence = b.Build();
  sequence.Write().settings.width = 200;
  sequence.Write().settings.height = 100;
  s.sequenceId = sequence.Id();
  s.project.AddSequence(sequence, 0);
  return s;
}

TEST(ClipFootprint, ScaledClipCoversItsCentre) {
  Stage s = MakeStage();
  const ClipFootprint fp = ClipFootprintAt(s.project, s.Sequence(), s.Clip(s.upper), F(1));
  ASSERT_TRUE(fp.valid);
  EXPECT_NEAR(fp.corners[0][0], 50.0f, 1e-3);
  EXPECT_NEAR(fp.corners[0][1], 25.0f, 1e-3);
  EXPECT_NEAR(fp.corners[2][0], 150.0f, 1e-3);
  EXPECT_NEAR(fp.corners[2][1], 75.0f, 1e-3);
  EXPECT_TRUE(fp.Contains({50.0f, 50.0f}));  // on an edge counts as inside
  EXPECT_FALSE(fp.Contains({49.0f, 50.0f}));
}

TEST(ClipFootprint, CropAndBorder) {
  Stage crossed = MakeStage([](project::Clip& c) {
    c.crop.left = zk::ConstantCurve(60.0);
    c.crop.right = zk::ConstantCurve(50.0);
  });
  EXPECT_FALSE(ClipFootprintAt(crossed.project, crossed.Sequence(), crossed.Clip(crossed.upper), 0).valid);
  EXPECT_EQ(PickProgramClipAt(crossed.project, crossed.Sequence(), 0, {100.0f, 50.0f}, project::EffectDomain::Vuzer),
            crossed.lower);

  for (const auto& [offset, grow] : std::vector<std::pair<double, float>>{{-100.0, 20.0f}, {100.0, 0.0f}}) {
    Stage s = MakeStage([offset](project::Clip& c) {
      project::Effect border = project::MakeEffect(project::EffectType::Border, 7);
      border.Find(L"Thickness")->value = zk::ConstantCurve(20.0);
      border.Find(L"Offset")->value = zk::ConstantCurve(offset);
      c.effects.push_back(border);
    });
    const ClipFootprint fp = ClipFootprintAt(s.project, s.Sequence(), s.Clip(s.upper), 0);
    // The extent is divided by the scale before placing: 20 canvas pixels.
    EXPECT_NEAR(fp.corners[0][0], 50.0f - grow, 1e-3) << offset;
  }
}

TEST(ClipFootprint, TinyFootprintContainsNothing) {
  ClipFootprint fp;
  fp.corners = {{{0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}}};
  fp.valid = true;
  EXPECT_FALSE(fp.Contains({0.25f, 0.25f}));
}

TEST(PickProgramClipAt, UpperWinsUnlessLockedOrDisabledAndDomainsSeparate) {
  Stage s = MakeStage();
  const std::array<float, 2> centre{100.0f, 50.0f};
  EXPECT_EQ(PickProgramClipAt(s.project, s.Sequence(), F(1), centre, project::EffectDomain::Vuzer), s.upper);
  EXPECT_EQ(PickProgramClipAt(s.project, s.Sequence(), F(1), {10.0f, 10.0f}, project::EffectDomain::Vuzer), s.lower);
  EXPECT_EQ(PickProgramClipAt(s.project, s.Sequence(), F(1), centre, project::EffectDomain::Audio), 0u);
  for (bool lock : {true, false}) {
    Stage t = MakeStage();
    project::Track* top = t.project.FindSequence(t.sequenceId)->TracksOfKind(project::TrackKind::Vuzer).data() + 1;
    if (lock)
      top->Write().locked = true;
    else
      top->Write().enabled = false;
    EXPECT_EQ(PickProgramClipAt(t.project, t.Sequence(), F(1), centre, project::EffectDomain::Vuzer), t.lower);
  }
}

}  // namespace
}  // namespace mt::engine
