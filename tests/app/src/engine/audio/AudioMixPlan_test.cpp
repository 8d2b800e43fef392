#include "engine/audio/AudioMixPlan.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "project/graphics/assets/GraphicSounds.h"

#include "project/effects/MakeEffect.h"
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

// The nested sequence N: one audio clip of media 10 over F(0)-F(20) from source F(5), its
// gain falling linearly from 0 dB to -20 dB, with a fade-out of F(7).
uint64_t AddNested(Project& project, uint64_t firstId, bool reverseInner = false) {
  SequenceBuilder b({25, 1}, firstId);
  b.Audio(L"A1").Clip(F(0), F(20), F(5), 10).With([&](mt::project::Clip& c) {
    c.audio.gainDb.SetKey(0, 0.0, zk::Interpolation::Linear);
    c.audio.gainDb.SetKey(F(20), -20.0, zk::Interpolation::Linear);
    c.fadeOut = F(7);
    c.speed.reverse = reverseInner;
  });
  return AddTestSequence(project, b.Build());
}

// A host on the current (video) track playing [F(5), F(15)) of sequence `nested` at F(30).
void AddHost(SequenceBuilder& b, uint64_t nested, int64_t start, bool reverse) {
  b.Clip(start, F(10), F(5), nested).With([&](mt::project::Clip& c) {
    c.kind = mt::project::ClipKind::Nested;
    c.audio.gainDb = zk::ConstantCurve(-6.0);
    c.fadeIn = F(1);
    c.speed.reverse = reverse;
  });
}

TEST(AudioMixPlanTest, NestedSequencesAreTrimmedRetimedAndTakeTheHostsSettings) {
  struct Case {
    const char* name;
    bool reverseHost;
    bool reverseInner;
    double gainAt2;  // dB at clip-local F(2)
    int64_t fadeIn, fadeOut;
    bool reverse;
  };
  const Case cases[] = {
      {"forward host", false, false, -13.0, F(1), F(2), false},
      {"a reversed host mirrors gain and swaps fades", true, false, -19.0, F(2), 0, true},
      {"a reversed clip in a reversed host plays forward", true, true, -19.0, F(2), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project project;
    AddTestMedia(project, 10, "/media/a.wav");
    const uint64_t nested = AddNested(project, 2000, c.reverseInner);
    SequenceBuilder b;
    b.Video(L"V1");
    AddHost(b, nested, F(30), c.reverseHost);
    const uint64_t hostId = b.LastClipId();
    const uint64_t outer = AddTestSequence(project, b.Build());
    const AudioSequencePlan plan = BuildAudioPlan(project, *project.FindSequence(outer), true);
    ASSERT_EQ(plan.clips.size(), 1u);
    const mt::engine::AudioClipPlan& entry = plan.clips[0];
    EXPECT_EQ(entry.hostClipId, hostId);
    EXPECT_EQ(entry.hostTimelineStart, F(30));
    EXPECT_EQ(entry.hostGain, zk::ConstantCurve(-6.0));
    EXPECT_EQ(entry.clip.timelineStart, F(30));
    EXPECT_EQ(entry.clip.timelineDuration, F(10));
    EXPECT_EQ(entry.clip.sourceIn, F(10));
    EXPECT_EQ(entry.clip.sourceOut, F(20));
    EXPECT_EQ(entry.clip.speed.reverse, c.reverse);
    EXPECT_NEAR(entry.clip.audio.gainDb.Evaluate(F(2)), c.gainAt2, 1e-9);
    EXPECT_NEAR(entry.clip.audio.gainDb.Evaluate(F(5)), -16.0, 1e-9);
    EXPECT_EQ(entry.clip.fadeIn, c.fadeIn);
    EXPECT_EQ(entry.clip.fadeOut, c.fadeOut);
  }
}

TEST(AudioMixPlanTest, NestingStopsAtCyclesAndAtDepthEight) {
  Project project;
  AddTestMedia(project, 10, "/media/a.wav");
  // Ten sequences, each with one audio clip and nesting the next one.
  std::vector<uint64_t> ids(10);
  for (int i = 9; i >= 0; --i) {
    SequenceBuilder b({25, 1}, 3000 + 100 * i);
    b.Audio(L"A1").Clip(F(0), F(10), 0, 10);
    b.Video(L"V1");
    if (i < 9) {
      b.Clip(F(0), F(10), 0, ids[i + 1]).With([](mt::project::Clip& c) { c.kind = mt::project::ClipKind::Nested; });
    }
    ids[i] = AddTestSequence(project, b.Build());
  }
  EXPECT_EQ(BuildAudioPlan(project, *project.FindSequence(ids[0]), true).clips.size(), 9u)
      << "the played sequence and eight levels below it";
  EXPECT_EQ(BuildAudioPlan(project, *project.FindSequence(ids[5]), true).clips.size(), 5u);

  // N nests itself and is nested twice side by side: each copy is its own, and the cycle
  // adds nothing.
  const uint64_t nested = AddNested(project, 2000);
  EXPECT_TRUE(project.FindSequence(nested)->TracksOfKind(mt::project::TrackKind::Audio)[0].Insert([&] {
    mt::project::Clip self;
    self.id = 2990;
    self.kind = mt::project::ClipKind::Audio;
    self.sourceId = nested;
    self.sourceOut = F(10);
    self.timelineStart = F(20);
    self.timelineDuration = F(10);
    return self;
  }()));
  EXPECT_EQ(BuildAudioPlan(project, *project.FindSequence(nested), true).clips.size(), 1u)
      << "the clip that nests its own sequence adds nothing";
  SequenceBuilder b;
  b.Video(L"V1");
  AddHost(b, nested, F(30), false);
  const uint64_t first = b.LastClipId();
  AddHost(b, nested, F(50), false);
  const uint64_t second = b.LastClipId();
  const uint64_t outer = AddTestSequence(project, b.Build());
  const AudioSequencePlan plan = BuildAudioPlan(project, *project.FindSequence(outer), true);
  ASSERT_EQ(plan.clips.size(), 2u);
  EXPECT_EQ(plan.clips[0].hostClipId, first);
  EXPECT_EQ(plan.clips[1].hostClipId, second);
  EXPECT_EQ(plan.clips[1].clip.timelineStart, F(50));
}

TEST(AudioMixPlanTest, AHostBeyondTheNestedSequenceAddsNothing) {
  Project project;
  AddTestMedia(project, 10, "/media/a.wav");
  const uint64_t nested = AddNested(project, 2000);
  SequenceBuilder b;
  b.Video(L"V1").Clip(F(0), F(10), F(25), nested).With([](mt::project::Clip& c) {
    c.kind = mt::project::ClipKind::Nested;
  });
  const uint64_t outer = AddTestSequence(project, b.Build());
  EXPECT_TRUE(BuildAudioPlan(project, *project.FindSequence(outer), true).clips.empty());
}

TEST(AudioMixPlanTest, TransitionSoundsLandTheirAccentOnTheCut) {
  const mt::project::GraphicSoundAsset* sound = mt::project::FindBundledGraphicSound("whoosh-air");
  ASSERT_NE(sound, nullptr);
  const int64_t hit = sound->anchorFrame * (zk::kTicksPerSecond / sound->sampleRate);
  const int64_t length = sound->frameCount * (zk::kTicksPerSecond / sound->sampleRate);
  struct Case {
    const char* name;
    int64_t cut;
    bool soloAudio;
    int64_t start, sourceIn;
    size_t count;
  };
  const Case cases[] = {
      {"the accent falls on the cut", F(10), false, F(10) - hit, 0, 1},
      {"a sound that would start before 0 skips its head", F(2), false, 0, hit - F(2), 1},
      {"a soloed audio track silences the sound", F(10), true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project project;
    AddTestMedia(project, 10, "/media/a.wav");
    AddTestMedia(project, 20, "/media/whoosh.wav");
    SequenceBuilder b;
    b.Audio(L"A1");
    b.Video(L"V1").Clip(F(0), c.cut, 0, 10).Clip(c.cut, F(20), F(20), 10).Transition(c.cut, F(2));
    const uint64_t transitionId = b.LastTransitionId();
    mt::project::Sequence sequence = b.Build();
    auto& video = sequence.TracksOfKind(mt::project::TrackKind::Vuzer)[0];
    video.FindTransition(transitionId)->soundId = "whoosh-air";
    video.FindTransition(transitionId)->soundMediaId = 20;
    sequence.TracksOfKind(mt::project::TrackKind::Audio)[0].Write().soloed = c.soloAudio;
    const uint64_t id = AddTestSequence(project, std::move(sequence));
    const AudioSequencePlan plan = BuildAudioPlan(project, *project.FindSequence(id), true);
    ASSERT_EQ(plan.clips.size(), c.count);
    if (c.count == 0) continue;
    const mt::project::Clip& clip = plan.clips[0].clip;
    EXPECT_EQ(clip.id, transitionId);
    EXPECT_EQ(clip.sourceId, 20u);
    EXPECT_EQ(clip.timelineStart, c.start);
    EXPECT_EQ(clip.sourceIn, c.sourceIn);
    EXPECT_EQ(clip.sourceOut, length);
    EXPECT_EQ(clip.timelineDuration, length - c.sourceIn);
    EXPECT_EQ(clip.name, sound->name);
  }
}

TEST(AudioMixPlanTest, MirroredAutomationKeepsItsShape) {
  zk::Curve curve;
  curve.SetKey(0, 1.0, zk::Interpolation::Linear);
  curve.SetKey(100, 3.0, zk::Interpolation::Hold);
  curve.SetKey(300, 5.0, zk::Interpolation::Linear);
  const zk::Curve mirrored = mt::engine::MirrorAudioAutomation(curve, 1000);
  struct Probe {
    int64_t t;  // in the mirrored curve
    double value;
    const char* fault;
  };
  const Probe probes[] = {
      {1000, 1.0, "the first key lands at the end"},
      {950, 2.0, "a linear stretch stays linear"},
      {700, 5.0, "the last key lands at span - its time"},
      {701, 3.0, "a held stretch keeps its value right after its mirrored end"},
      {850, 3.0, "and all along"},
      {900, 3.0, "up to its mirrored start"},
  };
  for (const Probe& p : probes) EXPECT_NEAR(mirrored.Evaluate(p.t), p.value, 1e-9) << p.fault;
  EXPECT_EQ(mt::engine::MirrorAudioAutomation(zk::ConstantCurve(4.0), 1000), zk::ConstantCurve(4.0));
}

TEST(AudioMixPlanTest, SourcePlans) {
  mt::project::MediaItem media = mt::project::testing::TestMedia(7, "/media/a.wav");
  media.sampleRate = 44100;
  media.channelCount = 0;
  media.duration = F(100);
  media.name = L"\u00e9t\u00e9";
  const AudioSequencePlan plan = mt::engine::BuildSourceAudioPlan(media);
  EXPECT_EQ(plan.sampleRate, 44100);
  EXPECT_EQ(plan.channelCount, 2);
  EXPECT_EQ(plan.duration, F(100));
  ASSERT_EQ(plan.clips.size(), 1u);
  EXPECT_EQ(plan.clips[0].clip.sourceOut, F(100));
  EXPECT_EQ(plan.clips[0].clip.timelineDuration, F(100));
  EXPECT_EQ(plan.clips[0].clip.kind, mt::project::ClipKind::Audio);
  EXPECT_EQ(plan.clips[0].clip.name, media.name);

  media.audioStreams = 0;
  const AudioSequencePlan silent = mt::engine::BuildSourceAudioPlan(media);
  EXPECT_TRUE(silent.clips.empty());
  EXPECT_EQ(silent.sampleRate, 44100);
  EXPECT_EQ(silent.duration, F(100));
}

TEST(AudioMixPlanTest, SignaturesChangeWithWhatTheyCover) {
  Project project;
  AddTestMedia(project, 10, "/media/a.wav");
  SequenceBuilder b;
  b.Audio(L"A1").Clip(F(0), F(10), 0, 10).With([](mt::project::Clip& c) {
    c.effects.push_back(mt::project::MakeEffect(mt::project::EffectType::Gain, 900));
  });
  const uint64_t clipId = b.LastClipId();
  b.Audio(L"A2").Clip(F(0), F(10), 0, 10);
  const uint64_t id = AddTestSequence(project, b.Build());
  const auto signatures = [&] {
    const mt::project::Sequence& sequence = *project.FindSequence(id);
    return std::array<uint64_t, 3>{mt::engine::AudioMixSignature(sequence),
                                   mt::engine::AudioDspSignature(project, sequence),
                                   mt::engine::AudioPlanSignature(BuildAudioPlan(project, sequence, true))};
  };
  const auto clip = [&]() -> mt::project::Clip& {
    return *project.FindSequence(id)->TracksOfKind(mt::project::TrackKind::Audio)[0].FindClip(clipId);
  };
  struct Case {
    const char* name;
    std::function<void()> edit;
    std::array<bool, 3> changes;  // mix, DSP, plan
  };
  const Case cases[] = {
      {"muting a track",
       [&] { project.FindSequence(id)->TracksOfKind(mt::project::TrackKind::Audio)[1].Write().muted = true; },
       {true, true, true}},
      {"a gain key", [&] { clip().audio.gainDb.SetKey(F(2), -3.0, zk::Interpolation::Linear); }, {false, false, true}},
      {"an audio effect parameter",
       [&] { clip().effects[0].params[0].value = zk::ConstantCurve(-6.0); },
       {false, true, true}},
      {"the sequence's sample rate",
       [&] { project.FindSequence(id)->Write().settings.sampleRate = 44100; },
       {false, false, false}},
  };
  for (const Case& c : cases) {
    const auto before = signatures();
    c.edit();
    const auto after = signatures();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(before[k] != after[k], c.changes[k]) << c.name << ", signature " << k;
  }
}

}  // namespace
