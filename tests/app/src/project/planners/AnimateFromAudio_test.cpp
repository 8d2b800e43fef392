#include "project/planners/AnimateFromAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/AudioTestSignals.h"
#include "support/TestProject.h"

namespace mt::project {
namespace {

using commands::ParameterKeyTarget;
using testing::AddTestMedia;
using testing::AddTestSequence;
using testing::FeaturesOf;
using testing::FixedEnvelopes;
using testing::SequenceBuilder;
using testing::SpeechBursts;

constexpr int64_t kSecond = zk::kTicksPerSecond;
int64_t S(double seconds) {
  return static_cast<int64_t>(std::llround(seconds * 1000)) * (kSecond / 1000);
}
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const ParameterKeyTarget kOpacity{ParamId::Opacity, 0, L""};

// At 100 fps. V1: the target 1 s - 3 s, linked (5) to A1: music 1 s - 3 s playing media
// 20 from 0; the media's beats are set per test. A2: a second music clip over the same
// span (media 21). V2 (locked): a clip 1 s - 3 s.
struct Fixture {
  Project project;
  FixedEnvelopes envelopes;
  uint64_t seq = 0, target = 0, music = 0, other = 0, locked = 0;
  Fixture() {
    AddTestMedia(project, 20, "/media/music.wav");
    AddTestMedia(project, 21, "/media/other.wav");
    SequenceBuilder b({100, 1});
    b.Video(L"V1").Clip(S(1), S(2)).Linked(5);
    target = b.LastClipId();
    b.Video(L"V2").Clip(S(1), S(2));
    locked = b.LastClipId();
    b.TrackSettings().locked = true;
    b.Audio(L"A1").Clip(S(1), S(2), 0, 20).Linked(5);
    music = b.LastClipId();
    b.Audio(L"A2").Clip(S(1), S(2), 0, 21);
    other = b.LastClipId();
    seq = AddTestSequence(project, b.Build());
  }
  void Beats(uint64_t media, std::vector<double> seconds) {
    MediaBeats& beats = project.FindMedia(media)->beats;
    beats = {};
    beats.present = true;
    for (double s : seconds) beats.ticks.push_back(S(s));
  }
  AnimateFromAudioPlan Plan(uint64_t clip, const std::vector<uint64_t>& sources, const AnimateFromAudioSettings& s,
                            const ParameterKeyTarget& t = kOpacity) const {
    return PlanAnimateFromAudio(*project.FindSequence(seq), project, clip, t, sources, s, envelopes);
  }
};

struct KeyRow {
  int64_t time;
  double value;
  zk::Interpolation interpolation;
  friend bool operator==(const KeyRow&, const KeyRow&) = default;
};
std::vector<KeyRow> Rows(const std::vector<zk::Keyframe>& keys) {
  std::vector<KeyRow> rows;
  for (const zk::Keyframe& k : keys) rows.push_back({k.time, k.value, k.interpolation});
  return rows;
}

TEST(AnimateFromAudio, BeatsPulseAndFallBack) {
  using I = zk::Interpolation;
  struct Case {
    const char* name;
    std::vector<double> beats;  // source seconds of media 20
    double decay;
    std::vector<KeyRow> keys;
  } cases[] = {
      {"rest, pulse and fall back",
       {0.5, 1.5},
       0.15,
       {{0, 0, I::Hold}, {S(0.5), 1, I::Linear}, {S(0.65), 0, I::Hold}, {S(1.5), 1, I::Linear}, {S(1.65), 0, I::Hold}}},
      {"a beat at tick 0 writes no rest key", {0.0}, 0.15, {{0, 1, I::Linear}, {S(0.15), 0, I::Hold}}},
      {"beats closer than the decay stay up",
       {0.5, 0.6, 0.7},
       0.15,
       {{0, 0, I::Hold},
        {S(0.5), 1, I::Linear},
        {S(0.6), 1, I::Linear},
        {S(0.7), 1, I::Linear},
        {S(0.85), 0, I::Hold}}},
      {"the fall back stops at the clip's end",
       {1.9},
       0.15,
       {{0, 0, I::Hold}, {S(1.9), 1, I::Linear}, {S(2), 0, I::Hold}}},
      {"a decay of zero writes no fall back", {0.5}, 0.0, {{0, 0, I::Hold}, {S(0.5), 1, I::Linear}}},
      {"beats outside the played source are left out", {0.5, 2.5}, 0.0, {{0, 0, I::Hold}, {S(0.5), 1, I::Linear}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.Beats(20, c.beats);
    AnimateFromAudioSettings settings;
    settings.pulseDecay = c.decay;
    const AnimateFromAudioPlan plan =
        f.Plan(f.target, LinkedAudioSources(*f.project.FindSequence(f.seq), f.target), settings);
    EXPECT_EQ(plan.status, AnimateStatus::Ok);
    EXPECT_EQ(Rows(plan.keys), c.keys);
  }
}

TEST(AnimateFromAudio, BeatsOfTwoSourcesMergeAndRefusalsSaySo) {
  Fixture f;
  f.Beats(20, {0.5});
  f.Beats(21, {0.5, 1.0});
  const AnimateFromAudioPlan both = f.Plan(f.target, {f.music, f.other}, {});
  EXPECT_EQ(both.beatCount, 2);
  EXPECT_EQ(both.keyCount, 5);

  struct Case {
    const char* name;
    uint64_t clip;
    std::vector<uint64_t> sources;
    ParameterKeyTarget target;
    AnimateStatus status;
    const char* token;
  } cases[] = {
      {"a locked target, whatever else", f.locked, {}, {ParamId::Volume, 0, L""}, AnimateStatus::Locked, "locked"},
      {"a missing clip", 424242, {f.music}, kOpacity, AnimateStatus::NoTarget, "no_target"},
      {"an effect the clip does not carry",
       f.target,
       {f.music},
       {ParamId::Opacity, 99, L"Amount"},
       AnimateStatus::NoParameter,
       "no_parameter"},
      {"a picture has no volume",
       f.target,
       {f.music},
       {ParamId::Volume, 0, L""},
       AnimateStatus::NoParameter,
       "no_parameter"},
      {"no sources", f.target, {}, kOpacity, AnimateStatus::NoSource, "no_source"},
      {"a picture is no sound", f.target, {f.locked}, kOpacity, AnimateStatus::NoSource, "no_source"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AnimateFromAudioPlan plan = f.Plan(c.clip, c.sources, {}, c.target);
    EXPECT_EQ(plan.status, c.status);
    EXPECT_STREQ(AnimateStatusToken(plan.status), c.token);
    EXPECT_TRUE(plan.keys.empty());
  }
  f.project.FindMedia(20)->beats = {};
  EXPECT_EQ(f.Plan(f.target, {f.music}, {}).status, AnimateStatus::NoBeats);
  EXPECT_EQ(AnimateStatusText(AnimateStatus::NoBeats),
            L"The sound has no beat analysis. Turn on Show Beats for the audio clip first, then come back.");
  EXPECT_EQ(AnimateStatusText(static_cast<AnimateStatus>(42)), L"");
  EXPECT_STREQ(AnimateStatusToken(static_cast<AnimateStatus>(42)), "ok");
}

TEST(AnimateFromAudio, LoudnessKeyCounts) {
  struct Case {
    const char* name;
    double seconds;
    double keysPerSecond;
    AnimateStatus status;
    int64_t keyCount;
    size_t written;
  } cases[] = {
      {"2 s at 10 keys a second", 2.0, 10, AnimateStatus::Ok, 21, 21},
      {"2.05 s plans one key more than it writes", 2.05, 10, AnimateStatus::Ok, 22, 21},
      {"past 4000 keys", 66.7, 60, AnimateStatus::TooManyKeys, 4003, 0},
      {"exactly 4000 keys", 3999.0 / 60.0, 60, AnimateStatus::Ok, 4000, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.envelopes.features[20] = std::make_shared<zk::audio::FeatureTrack>();
    Clip* target = f.project.FindSequence(f.seq)->FindClip(f.target);
    target->timelineDuration = S(c.seconds);
    target->sourceOut = target->sourceIn + S(c.seconds);
    AnimateFromAudioSettings s;
    s.drive = AnimateDrive::Loudness;
    s.keysPerSecond = c.keysPerSecond;
    const AnimateFromAudioPlan plan = f.Plan(f.target, {f.music}, s);
    EXPECT_EQ(plan.status, c.status);
    EXPECT_EQ(plan.keyCount, c.keyCount);
    EXPECT_EQ(plan.keys.size(), c.written);
  }
  EXPECT_EQ(AnimateStatusText(AnimateStatus::TooManyKeys),
            L"That is more than 4000 keys. Use a shorter span or fewer keys per second.");
}

TEST(AnimateFromAudio, LoudnessFollowsTheLevel) {
  Fixture f;
  // Media 20 sounds for its first second; the music clip plays 0 .. 2 s of it, and a
  // gap follows once the clip is trimmed to 1.5 s.
  f.envelopes.features[20] = FeaturesOf(SpeechBursts(16000, 3, {{0.0, 1.0}}), 16000);
  f.project.FindSequence(f.seq)->FindTrackOfClip(f.music)->TrimTail(f.music, S(2.5), {100, 1});
  AnimateFromAudioSettings s;
  s.drive = AnimateDrive::Loudness;
  s.rangeMin = 10;
  s.rangeMax = 50;
  s.keysPerSecond = 2;
  const AnimateFromAudioPlan plan = f.Plan(f.target, {f.music}, s);
  ASSERT_EQ(plan.status, AnimateStatus::Ok);
  ASSERT_EQ(plan.keys.size(), 5u);
  EXPECT_GT(plan.keys[1].value, 40) << "0.5 s: loud";
  EXPECT_EQ(plan.keys[3].value, 10) << "1.5 s: silent";
  EXPECT_EQ(plan.keys[4].value, 10) << "2 s: no source plays there";

  // Without a feature track: analysing or not analysed.
  f.envelopes.features.clear();
  EXPECT_EQ(f.Plan(f.target, {f.music}, s).status, AnimateStatus::NoAnalysis);
  f.envelopes.analyzing.insert(20);
  f.envelopes.progress = 12.5;
  const AnimateFromAudioPlan analyzing = f.Plan(f.target, {f.music}, s);
  EXPECT_EQ(analyzing.status, AnimateStatus::Analyzing);
  EXPECT_DOUBLE_EQ(analyzing.analysisSeconds, 12.5);
}

// Times from callers go through one checked conversion: NaN, negative and huge times
// are refused instead of becoming arbitrary tick counts.
TEST(AnimateFromAudio, TimeSettingsAreChecked) {
  struct Case {
    const char* name;
    AnimateDrive drive;
    double decay;
    double keysPerSecond;
    AnimateStatus status;
  } cases[] = {
      {"NaN decay", AnimateDrive::Beats, kNaN, 10, AnimateStatus::InvalidSettings},
      {"negative decay", AnimateDrive::Beats, -0.1, 10, AnimateStatus::InvalidSettings},
      {"decay beyond the tick range", AnimateDrive::Beats, 1e300, 10, AnimateStatus::InvalidSettings},
      {"NaN keys per second", AnimateDrive::Loudness, 0.15, kNaN, AnimateStatus::InvalidSettings},
      {"zero keys per second", AnimateDrive::Loudness, 0.15, 0, AnimateStatus::InvalidSettings},
      {"infinite keys per second", AnimateDrive::Loudness, 0.15, std::numeric_limits<double>::infinity(),
       AnimateStatus::TooManyKeys},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.Beats(20, {0.5});
    f.envelopes.features[20] = std::make_shared<zk::audio::FeatureTrack>();
    AnimateFromAudioSettings s;
    s.drive = c.drive;
    s.pulseDecay = c.decay;
    s.keysPerSecond = c.keysPerSecond;
    EXPECT_FALSE(s.Valid());
    const AnimateFromAudioPlan plan = f.Plan(f.target, {f.music}, s);
    EXPECT_EQ(plan.status, c.status);
    EXPECT_TRUE(plan.keys.empty());
  }
  EXPECT_TRUE(AnimateFromAudioSettings{}.Valid());
}

TEST(AnimateFromAudio, SourceLists) {
  const Fixture f;
  const Sequence& s = *f.project.FindSequence(f.seq);
  EXPECT_EQ(LinkedAudioSources(s, f.target), std::vector<uint64_t>{f.music});
  EXPECT_EQ(LinkedAudioSources(s, f.other), std::vector<uint64_t>{f.other});
  EXPECT_TRUE(LinkedAudioSources(s, 424242).empty());
  EXPECT_EQ(TrackAudioSources(s, f.target, s.FindTrackOfClip(f.other)->Id()), std::vector<uint64_t>{f.other});
  EXPECT_TRUE(TrackAudioSources(s, f.target, 424242).empty());
}

}  // namespace
}  // namespace mt::project
