// Which clips draw audio and which sources a sequence's visualizations need.

#include "project/presets/VisualizationSources.h"

#include <gtest/gtest.h>

#include "project/effects/MakeEffect.h"
#include "support/SequenceBuilder.h"

namespace mt::project {
namespace {

using testing::F;
using testing::SequenceBuilder;
using Sources = std::vector<std::pair<std::uint64_t, std::int32_t>>;

void MakeVisualization(Clip& clip) {
  clip.kind = ClipKind::Visualization;
}

TEST(ClipDrawsAudio, VisualizationClipsAndEnabledVisualizationEffects) {
  Clip clip;
  EXPECT_FALSE(ClipDrawsAudio(clip));
  clip.kind = ClipKind::Visualization;
  clip.enabled = false;
  EXPECT_TRUE(ClipDrawsAudio(clip)) << "the clip's own switch is not looked at";
  Clip video;
  video.effects.push_back(MakeEffect(EffectType::Bokeh, 1));
  video.effects.push_back(MakeEffect(EffectType::MusicVisualization, 2));
  EXPECT_TRUE(ClipDrawsAudio(video));
  video.effects[1].enabled = false;
  EXPECT_FALSE(ClipDrawsAudio(video));
}

TEST(VisualizationAudioSources, EachPairOnceInTheOrderFirstMet) {
  SequenceBuilder b;
  b.Video(L"V1").Clip(F(0), F(10), 0, 7).With(MakeVisualization).With([](Clip& c) { c.streamIndex = 1; });
  b.Clip(F(10), F(10), 0, 0).With(MakeVisualization);                                           // no source
  b.Clip(F(20), F(10), 0, 9).With(MakeVisualization).With([](Clip& c) { c.enabled = false; });  // disabled
  b.Clip(F(30), F(10), 0, 5);                                                                   // draws nothing
  b.Video(L"V2").Clip(F(0), F(10), 0, 7).With(MakeVisualization).With([](Clip& c) { c.streamIndex = 1; });
  b.Clip(F(10), F(10), 0, 7).With(MakeVisualization).With([](Clip& c) { c.streamIndex = 2; });
  b.Clip(F(20), F(10), 0, 3).With([](Clip& c) { c.effects.push_back(MakeEffect(EffectType::MusicVisualization, 50)); });
  b.Audio(L"A1").Clip(F(0), F(10), 0, 8).With([](Clip& c) {
    c.effects.push_back(MakeEffect(EffectType::MusicVisualization, 51));
  });
  const Sequence sequence = b.Build();
  EXPECT_EQ(VisualizationAudioSources(sequence), (Sources{{7, 1}, {7, 2}, {3, 0}}));
  EXPECT_TRUE(VisualizationAudioSources(SequenceBuilder().Build()).empty());
}

}  // namespace
}  // namespace mt::project
