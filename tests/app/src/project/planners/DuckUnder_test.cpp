#include "project/planners/DuckUnder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "project/commands/clip/ClipParameter.h"
#include "support/AudioTestSignals.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project {
namespace {

using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::FeaturesOf;
using testing::FixedEnvelopes;
using testing::LawOutcome;
using testing::SequenceBuilder;
using testing::SpeechBursts;

constexpr int64_t kSecond = zk::kTicksPerSecond;
constexpr double kVadFrame = 512.0 / 16000.0;  // 0.032 s
int64_t S(double seconds) {
  return static_cast<int64_t>(std::llround(seconds * 1000000)) * (kSecond / 1000000);
}

// A voice-activity track speaking in the frame ranges [first, last) given.
std::shared_ptr<const zk::audio::VadTrack> Vad(const std::vector<std::pair<int, int>>& phrases, int frames = 400) {
  auto vad = std::make_shared<zk::audio::VadTrack>();
  vad->probabilities.assign(frames, 0);
  vad->sampleCount = static_cast<uint64_t>(frames) * 512;
  vad->complete = true;
  for (const auto& [first, last] : phrases) {
    for (int f = first; f < last; ++f) vad->probabilities[f] = 255;
  }
  return vad;
}

// At 100 fps. A1: music 0 - 10 s (media 20). A2: voice 0 - 10 s (media 30). A3 (locked):
// music (media 21). V1: a picture.
struct Fixture {
  Project project;
  FixedEnvelopes envelopes;
  uint64_t seq = 0, music = 0, voice = 0, lockedMusic = 0, picture = 0;
  uint64_t musicTrack = 0, voiceTrack = 0;
  Fixture() {
    for (uint64_t id : {20, 21, 30}) AddTestMedia(project, id, "/media/" + std::to_string(id) + ".wav");
    SequenceBuilder b({100, 1});
    b.Video(L"V1").Clip(0, S(10));
    picture = b.LastClipId();
    b.Audio(L"A1").Clip(0, S(10), 0, 20);
    music = b.LastClipId();
    musicTrack = b.LastTrackId();
    b.Audio(L"A2").Clip(0, S(10), 0, 30);
    voice = b.LastClipId();
    voiceTrack = b.LastTrackId();
    b.Audio(L"A3").Clip(0, S(10), 0, 21);
    lockedMusic = b.LastClipId();
    b.TrackSettings().locked = true;
    seq = AddTestSequence(project, b.Build());
    envelopes.features[30] = std::make_shared<zk::audio::FeatureTrack>();
  }
  DuckSettings Settings() const {
    DuckSettings s;
    s.voiceTrackId = voiceTrack;
    return s;
  }
  DuckPlan Plan(const DuckSettings& s, std::vector<uint64_t> ids = {}) const {
    if (ids.empty()) ids = {music};
    return PlanDuckUnder(*project.FindSequence(seq), project, ids, s, envelopes);
  }
};

struct KeyRow {
  int64_t time;
  double value;
  friend bool operator==(const KeyRow&, const KeyRow&) = default;
};
std::vector<KeyRow> Rows(const std::vector<zk::Keyframe>& keys) {
  std::vector<KeyRow> rows;
  for (const zk::Keyframe& k : keys) {
    EXPECT_EQ(k.interpolation, zk::Interpolation::Linear);
    rows.push_back({k.time, k.value});
  }
  return rows;
}
int64_t Frame(int f) {
  return S(f * kVadFrame);
}

TEST(DuckUnder, PhrasesCloserThanTheHoldFormOneSpan) {
  Fixture f;
  // Frames 50 - 100 and 106 - 150: 0.192 s apart.
  f.envelopes.vads[30] = Vad({{50, 100}, {106, 150}});
  const DuckPlan plan = f.Plan(f.Settings());
  ASSERT_EQ(plan.status, DuckStatus::Ok);
  ASSERT_EQ(plan.voiceSpans.size(), 1u);
  EXPECT_EQ(plan.voiceSpans[0], (DuckSpan{Frame(50), Frame(150)}));
  ASSERT_EQ(plan.clips.size(), 1u);
  const int64_t end = Frame(150) + S(0.3);
  EXPECT_EQ(Rows(plan.clips[0].keys),
            (std::vector<KeyRow>{{0, 0}, {Frame(50) - S(0.15), 0}, {Frame(50), -12}, {end, -12}, {end + S(0.6), 0}}))
      << "the music does not come up between the phrases";
  EXPECT_EQ(plan.clips[0].spanCount, 1);
  EXPECT_FALSE(plan.levelFallback);
}

TEST(DuckUnder, ADipThatStartsBeforeTheReleaseEndsKeepsTheMusicDown) {
  Fixture f;
  // 0.512 s apart: longer than the hold, shorter than hold + release + attack.
  f.envelopes.vads[30] = Vad({{50, 100}, {116, 150}});
  const DuckPlan plan = f.Plan(f.Settings());
  ASSERT_EQ(plan.voiceSpans.size(), 2u);
  const int64_t firstEnd = Frame(100) + S(0.3);
  const int64_t secondEnd = Frame(150) + S(0.3);
  EXPECT_EQ(Rows(plan.clips[0].keys), (std::vector<KeyRow>{{0, 0},
                                                           {Frame(50) - S(0.15), 0},
                                                           {Frame(50), -12},
                                                           {firstEnd, -12},
                                                           {secondEnd, -12},
                                                           {secondEnd + S(0.6), 0}}));
  EXPECT_EQ(plan.clips[0].spanCount, 2);
}

TEST(DuckUnder, EdgesOfTheMusicClip) {
  Fixture f;
  // Music 1 s - 5 s; voice from the start to 4.16 s.
  Track* track = f.project.FindSequence(f.seq)->FindTrack(f.musicTrack);
  ASSERT_TRUE(track->TrimHead(f.music, S(1), {100, 1}));
  ASSERT_TRUE(track->TrimTail(f.music, S(5), {100, 1}));
  Clip* music = track->FindClip(f.music);
  CurveFor(*music, ParamId::Volume)->SetKey(0, -3, zk::Interpolation::Linear);
  CurveFor(*music, ParamId::Volume)->SetKey(S(2), -6, zk::Interpolation::Linear);
  f.envelopes.vads[30] = Vad({{0, 130}});
  const DuckPlan plan = f.Plan(f.Settings());
  ASSERT_EQ(plan.clips.size(), 1u);
  const DuckClipPlan& clip = plan.clips[0];
  EXPECT_TRUE(clip.replacesKeyframes);
  EXPECT_EQ(clip.baseDb, -3);
  // Voice began before the clip: it starts ducked; the release would end past the clip.
  EXPECT_EQ(Rows(clip.keys), (std::vector<KeyRow>{{0, -15}, {Frame(130) + S(0.3) - S(1), -15}}));
}

TEST(DuckUnder, StatusesSayWhatIsMissing) {
  struct Case {
    const char* name;
    std::function<void(Fixture&, DuckSettings&, std::vector<uint64_t>&)> prepare;
    DuckStatus status;
    const char* token;
  } cases[] = {
      {"no music", [](Fixture& f, DuckSettings&, std::vector<uint64_t>& ids) { ids = {f.picture}; },
       DuckStatus::NoMusic, "no_music"},
      {"all music locked", [](Fixture& f, DuckSettings&, std::vector<uint64_t>& ids) { ids = {f.lockedMusic}; },
       DuckStatus::Locked, "locked"},
      {"the music's own track as voice",
       [](Fixture& f, DuckSettings& s, std::vector<uint64_t>&) { s.voiceTrackId = f.musicTrack; },
       DuckStatus::NoVoiceTrack, "no_voice_track"},
      {"a video track as voice",
       [](Fixture& f, DuckSettings& s, std::vector<uint64_t>&) {
         s.voiceTrackId = f.project.FindSequence(f.seq)->FindTrackOfClip(f.picture)->Id();
       },
       DuckStatus::NoVoiceTrack, "no_voice_track"},
      {"voice not analysed", [](Fixture& f, DuckSettings&, std::vector<uint64_t>&) { f.envelopes.features.clear(); },
       DuckStatus::NoAnalysis, "no_analysis"},
      {"voice activity still running",
       [](Fixture& f, DuckSettings&, std::vector<uint64_t>&) {
         f.envelopes.vads.clear();
         f.envelopes.analyzingVad.insert(30);
       },
       DuckStatus::Analyzing, "analyzing"},
      {"a voice that never speaks",
       [](Fixture& f, DuckSettings&, std::vector<uint64_t>&) { f.envelopes.vads[30] = Vad({}); }, DuckStatus::NoSpeech,
       "no_speech"},
      {"NaN attack", [](Fixture&, DuckSettings& s, std::vector<uint64_t>&) { s.attack = std::nan(""); },
       DuckStatus::InvalidSettings, "invalid_settings"},
      {"negative hold", [](Fixture&, DuckSettings& s, std::vector<uint64_t>&) { s.hold = -0.1; },
       DuckStatus::InvalidSettings, "invalid_settings"},
      {"release beyond the tick range", [](Fixture&, DuckSettings& s, std::vector<uint64_t>&) { s.release = 1e300; },
       DuckStatus::InvalidSettings, "invalid_settings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.envelopes.vads[30] = Vad({{50, 100}});
    f.envelopes.progress = 3;
    DuckSettings s = f.Settings();
    std::vector<uint64_t> ids = {f.music};
    c.prepare(f, s, ids);
    const DuckPlan plan = f.Plan(s, ids);
    EXPECT_EQ(plan.status, c.status);
    EXPECT_STREQ(DuckStatusToken(plan.status), c.token);
    EXPECT_TRUE(plan.clips.empty());
  }
  EXPECT_EQ(DuckStatusText(DuckStatus::NoVoiceTrack), L"Choose a voice track other than the music's own.");
  EXPECT_EQ(DuckStatusText(static_cast<DuckStatus>(77)), L"");

  // No voice clip under the music.
  Fixture f;
  f.project.FindSequence(f.seq)->FindTrack(f.voiceTrack)->Remove(f.voice);
  EXPECT_EQ(f.Plan(f.Settings()).status, DuckStatus::NoVoiceClips);
}

TEST(DuckUnder, SpeechWithoutVoiceActivityFallsBackToLevel) {
  Fixture f;
  f.envelopes.features[30] = FeaturesOf(SpeechBursts(16000, 10, {{2.0, 4.0}}), 16000);
  const DuckPlan plan = f.Plan(f.Settings());
  ASSERT_EQ(plan.status, DuckStatus::Ok);
  EXPECT_TRUE(plan.levelFallback);
  ASSERT_EQ(plan.voiceSpans.size(), 1u);
  EXPECT_NEAR(static_cast<double>(plan.voiceSpans[0].start) / kSecond, 2.0, 0.05);
  EXPECT_NEAR(static_cast<double>(plan.voiceSpans[0].end) / kSecond, 4.0, 0.05);
}

TEST(DuckUnder, TooManyKeysDropsEveryClipPlan) {
  Fixture f;
  // 1100 short phrases, each apart by more than hold, release and attack: four keys each.
  std::vector<std::pair<int, int>> phrases;
  for (int i = 0; i < 1100; ++i) phrases.push_back({i * 40 + 2, i * 40 + 4});
  f.envelopes.vads[30] = Vad(phrases, 47000);
  Track* track = f.project.FindSequence(f.seq)->FindTrack(f.musicTrack);
  Clip* music = track->FindClip(f.music);
  music->timelineDuration = S(1500);
  music->sourceOut = S(1500);
  Clip* voice = f.project.FindSequence(f.seq)->FindTrack(f.voiceTrack)->FindClip(f.voice);
  voice->timelineDuration = S(1500);
  voice->sourceOut = S(1500);
  const DuckPlan plan = f.Plan(f.Settings());
  EXPECT_EQ(plan.status, DuckStatus::TooManyKeys);
  EXPECT_TRUE(plan.clips.empty());
  EXPECT_EQ(plan.voiceSpans.size(), 1100u) << "the spans stay";
}

// The fixture with the plan of a phrase at 1.6 s - 3.2 s in hand.
struct PlannedFixture {
  Project project;
  uint64_t seq = 0, music = 0, lockedMusic = 0;
  DuckPlan plan;
};
PlannedFixture MakePlannedFixture() {
  Fixture f;
  f.envelopes.vads[30] = Vad({{50, 100}});
  return {f.project, f.seq, f.music, f.lockedMusic, f.Plan(f.Settings())};
}

TEST(DuckUnder, CommandWritesTheVolumeRide) {
  using Case = testing::FixtureCommandCase<PlannedFixture>;
  const std::vector<Case> cases = {
      {"the planned ride replaces the volume curve",
       [](const PlannedFixture& f) { return DuckUnder(f.seq, f.plan.clips); }, LawOutcome::Changes,
       [](const PlannedFixture& f, const Project& after) {
         const zk::Curve& volume = *CurveFor(*after.FindSequence(f.seq)->FindClip(f.music), ParamId::Volume);
         ASSERT_EQ(volume.keys.size(), f.plan.clips[0].keys.size());
         EXPECT_EQ(volume.keys[2].value, -12);
         EXPECT_EQ(volume.constant, 0.0);
       }},
      {"a plan for a clip now on a locked track",
       [](const PlannedFixture& f) {
         std::vector<DuckClipPlan> plans = f.plan.clips;
         plans[0].clipId = f.lockedMusic;
         return DuckUnder(f.seq, plans);
       },
       LawOutcome::Fails},
      {"no clip plans", [](const PlannedFixture& f) { return DuckUnder(f.seq, {}); }, LawOutcome::Fails},
      {"a clip plan without keys",
       [](const PlannedFixture& f) {
         DuckClipPlan noKeys;
         noKeys.clipId = f.music;
         return DuckUnder(f.seq, {noKeys});
       },
       LawOutcome::Fails},
  };
  testing::ExpectCommandLawForEach(cases, &MakePlannedFixture);
  const PlannedFixture f = MakePlannedFixture();
  ASSERT_EQ(f.plan.status, DuckStatus::Ok);
  EXPECT_EQ(DuckUnder(f.seq, f.plan.clips)->Label(), L"Duck Under");
}

TEST(DuckUnder, DefaultVoiceTrackPrefersSpeech) {
  Fixture f;
  SequenceBuilder b({100, 1}, 5000);
  b.Audio(L"A1").Clip(0, S(10), 0, 20);
  const uint64_t music = b.LastClipId();
  b.Audio(L"A2").Clip(0, S(10), 0, 21);
  const uint64_t quietTrack = b.LastTrackId();
  b.Audio(L"A3").Clip(0, S(10), 0, 30);
  const uint64_t speechTrack = b.LastTrackId();
  const uint64_t seq = AddTestSequence(f.project, b.Build());
  const Sequence& s = *f.project.FindSequence(seq);
  f.envelopes.vads[21] = Vad({}, 100);
  f.envelopes.vads[30] = Vad({{3, 4}}, 100);
  EXPECT_EQ(DefaultDuckVoiceTrack(s, f.project, {music}, f.envelopes), speechTrack);
  f.envelopes.vads.clear();
  EXPECT_EQ(DefaultDuckVoiceTrack(s, f.project, {music}, f.envelopes), quietTrack);

  SequenceBuilder only({100, 1}, 6000);
  only.Audio(L"A1").Clip(0, S(10), 0, 20);
  const uint64_t alone = only.LastClipId();
  const uint64_t onlySeq = AddTestSequence(f.project, only.Build());
  EXPECT_EQ(DefaultDuckVoiceTrack(*f.project.FindSequence(onlySeq), f.project, {alone}, f.envelopes),
            f.project.FindSequence(onlySeq)->FindTrackOfClip(alone)->Id());
}

}  // namespace
}  // namespace mt::project
