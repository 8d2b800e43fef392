#include "engine/audio/AudioMixPlan.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/TestProject.h"

namespace {

using mt::engine::AudioSequencePlan;
using mt::engine::BuildAudioPlan;
using mt::project::Project;
using mt::project::TransitionAlignment;
using mt::project::TransitionType;
using mt::project::testing::AddTestMedia;
using mt::project::testing::AddTestSequence;
using mt::project::testing::F;
using mt::project::testing::SequenceBuilder;

std::vector<uint64_t> ClipIds(const AudioSequencePlan& plan) {
  std::vector<uint64_t> ids;
  for (const auto& entry : plan.clips) ids.push_back(entry.clip.id);
  return ids;
}

TEST(AudioMixPlanTest, AudibleTracksAndClips) {
  struct Case {
    const char* name;
    bool mute1, solo2, offline, disableSecond;
    std::vector<uint64_t> ids;  // clips 1002, 1003 on A1; 1005 on A2 (tracks take ids too)
  };
  const Case cases[] = {
      {"every clip sounds", false, false, false, false, {1002, 1003, 1005}},
      {"a muted track is silent", true, false, false, false, {1005}},
      {"a soloed track silences the others", false, true, false, false, {1005}},
      {"offline media is skipped", false, false, true, false, {1002, 1003}},
      {"a disabled clip is skipped", false, false, false, true, {1002, 1005}},
  };
  for (const Case& c : cases) {
    Project project;
    AddTestMedia(project, 10, "/media/a.wav");
    AddTestMedia(project, 11, "/media/b.wav");
    if (c.offline) project.FindMedia(11)->offline = true;
    SequenceBuilder b;
    b.Audio(L"A1").Clip(F(0), F(10), 0, 10).Clip(F(10), F(10), F(20), 10);
    if (c.disableSecond) b.With([](mt::project::Clip& clip) { clip.enabled = false; });
    b.Audio(L"A2").Clip(F(5), F(10), 0, 11);
    mt::project::Sequence sequence = b.Build();
    auto& tracks = sequence.TracksOfKind(mt::project::TrackKind::Audio);
    tracks[0].Write().muted = c.mute1;
    tracks[1].Write().soloed = c.solo2;
    const uint64_t id = AddTestSequence(project, std::move(sequence));
    const AudioSequencePlan plan = BuildAudioPlan(project, *project.FindSequence(id), true);
    EXPECT_EQ(ClipIds(plan), c.ids) << c.name;
    EXPECT_EQ(plan.sampleRate, 48000) << c.name;
    EXPECT_EQ(plan.duration, F(20)) << c.name;
  }
}

TEST(AudioMixPlanTest, CopiesCrossfadesAndDropsOptimizedMediaForExport) {
  Project project;
  AddTestMedia(project, 10, "/media/a.wav");
  project.FindMedia(10)->optimizedPath = "/media/a-optimized.mov";
  project.FindMedia(10)->optimizedState = mt::project::OptimizedMediaState::Ready;
  SequenceBuilder b;
  b.Audio(L"A1").Clip(F(0), F(10), F(5), 10).Clip(F(10), F(10), F(20), 10).Clip(F(20), F(10), F(40), 10);
  b.Transition(F(10), F(4), TransitionAlignment::centered, TransitionType::constantGain);
  b.Transition(F(20), F(4), TransitionAlignment::centered, TransitionType::constantPower);
  const uint64_t id = AddTestSequence(project, b.Build());
  const AudioSequencePlan exported = BuildAudioPlan(project, *project.FindSequence(id), true);
  ASSERT_EQ(exported.transitions.size(), 2u);
  EXPECT_EQ(exported.transitions[0].type, TransitionType::constantGain);
  EXPECT_EQ(exported.transitions[1].type, TransitionType::constantPower);
  EXPECT_EQ(mt::engine::AudioPlanMediaPath(exported.clips[0].media), "/media/a.wav");
  const AudioSequencePlan viewed = BuildAudioPlan(project, *project.FindSequence(id), false);
  EXPECT_EQ(mt::engine::AudioPlanMediaPath(viewed.clips[0].media), "/media/a-optimized.mov");
}

}  // namespace
