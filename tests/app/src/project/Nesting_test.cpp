#include <gtest/gtest.h>

#include "framework/core/Time.h"
#include "project/Project.h"

namespace mt::project {
namespace {

constexpr int64_t kSecond = zk::kTicksPerSecond;

Sequence* NewSequence(Project& project, const wchar_t* name = L"S") {
  return project.CreateSequence(name, {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
}

Clip MakeClip(Project& project, ClipKind kind, uint64_t sourceId, int64_t start = 0, int64_t duration = kSecond) {
  Clip clip;
  clip.id = project.AllocateId();
  clip.kind = kind;
  clip.sourceId = sourceId;
  clip.timelineStart = start;
  clip.timelineDuration = duration;
  clip.sourceOut = duration;
  return clip;
}

// Puts a clip on the first track that takes its kind, in the sequence with that id.
void Place(Project& project, uint64_t sequenceId, const Clip& clip) {
  Sequence* sequence = project.FindSequence(sequenceId);
  ASSERT_NE(sequence, nullptr);
  const TrackKind kind = clip.kind == ClipKind::Audio ? TrackKind::Audio : TrackKind::Vuzer;
  ASSERT_TRUE(sequence->TracksOfKind(kind)[0].Insert(clip));
}

void Nest(Project& project, uint64_t host, uint64_t nested, int64_t start = 0) {
  Place(project, host, MakeClip(project, ClipKind::Nested, nested, start));
}

TEST(SequenceCreationTest, NormalizesFormatAndMakesFirstTracks) {
  Project project;
  Sequence* sequence = project.CreateSequence(L"Main", {0, 0}, 0, -5, 4000, SequenceKind::Timeline, 0);
  ASSERT_NE(sequence, nullptr);
  const auto& data = sequence->Read();
  EXPECT_EQ(sequence->Id(), 2u);
  EXPECT_EQ(data.settings.name, L"Main");
  EXPECT_EQ(data.settings.frameRate, (zk::Rational{25, 1}));
  EXPECT_EQ(data.settings.width, 1);
  EXPECT_EQ(data.settings.height, 1);
  EXPECT_EQ(data.settings.sampleRate, 8000);
  ASSERT_EQ(data.videoTracks.size(), 1u);
  ASSERT_EQ(data.audioTracks.size(), 1u);
  EXPECT_EQ(data.videoTracks[0].Id(), 3u);
  EXPECT_EQ(data.videoTracks[0].Read().name, L"V1");
  EXPECT_EQ(data.audioTracks[0].Id(), 4u);
  EXPECT_EQ(data.audioTracks[0].Read().name, L"A1");
  EXPECT_TRUE(data.videoTracks[0].Read().targeted);
  EXPECT_TRUE(data.audioTracks[0].Read().targeted);
  EXPECT_EQ(data.activeVideoTrack, 3u);
  EXPECT_EQ(data.activeAudioTrack, 4u);
  EXPECT_EQ(data.activeTranscriptTrack, 0u);
  EXPECT_EQ(project.ActiveSequenceId(), 2u);
  EXPECT_EQ(project.Bins()[0].sequenceIds, (std::vector<uint64_t>{2}));
  EXPECT_EQ(project.IdCounter(), 4u);
  EXPECT_TRUE(project.Modified());
}

TEST(SequenceCreationTest, SampleRates) {
  struct Case {
    int32_t in;
    int32_t out;
  };
  const Case cases[] = {{0, 48000}, {-1, 48000}, {1, 8000}, {8000, 8000}, {8001, 8001}, {96000, 96000}};
  for (const auto& c : cases) {
    Project project;
    Sequence* sequence = project.CreateSequence(L"S", {30000, 1001}, 640, 480, c.in, SequenceKind::ImageSequence, 0);
    EXPECT_EQ(sequence->Read().settings.sampleRate, c.out) << c.in;
    EXPECT_EQ(sequence->Read().settings.frameRate, (zk::Rational{30000, 1001}));
    EXPECT_EQ(sequence->Read().kind, SequenceKind::ImageSequence);
  }
}

TEST(SequenceCreationTest, SettingsFromMedia) {
  const Project project;
  MediaItem audio;
  audio.name = L"Song";
  audio.sampleRate = 44100;
  audio.channelCount = 12;
  SequenceSettings s = project.SequenceSettingsFromMedia(audio);
  EXPECT_EQ(s.name, L"Song");
  EXPECT_EQ(s.width, 1920);
  EXPECT_EQ(s.height, 1080);
  EXPECT_EQ(s.frameRate, (zk::Rational{25, 1}));
  EXPECT_EQ(s.sampleRate, 44100);
  EXPECT_EQ(s.channelCount, 8);  // at most 8 from the source

  struct Case {
    MediaAudioChannels channels;
    int32_t probed;
    int32_t expected;
  };
  const Case cases[] = {{MediaAudioChannels::Mono, 2, 1},   {MediaAudioChannels::Left, 2, 1},
                        {MediaAudioChannels::Right, 6, 1},  {MediaAudioChannels::Stereo, 1, 2},
                        {MediaAudioChannels::Source, 0, 2}, {MediaAudioChannels::Source, 6, 6}};
  for (const auto& c : cases) {
    audio.interpretation.audioChannels = c.channels;
    audio.channelCount = c.probed;
    EXPECT_EQ(project.SequenceSettingsFromMedia(audio).channelCount, c.expected) << static_cast<int>(c.channels);
  }

  MediaItem video;
  video.width = 3840;
  video.frameRate = {24000, 1001};
  video.pixelAspect = {0, 1};
  video.interpretation.pixelAspect = {4, 3};
  s = project.SequenceSettingsFromMedia(video);
  EXPECT_EQ(s.width, 3840);
  EXPECT_EQ(s.height, 1080);
  EXPECT_EQ(s.frameRate, (zk::Rational{24000, 1001}));
  EXPECT_EQ(s.pixelAspect, (zk::Rational{4, 3}));
  video.interpretation.frameRate = {50, 1};
  video.interpretation.pixelAspect = {0, 0};
  s = project.SequenceSettingsFromMedia(video);
  EXPECT_EQ(s.frameRate, (zk::Rational{50, 1}));
  EXPECT_EQ(s.pixelAspect, (zk::Rational{1, 1}));  // neither usable
}

TEST(SequenceCreationTest, CreateSequenceFromMediaAppliesItsFormat) {
  Project project;
  MediaItem item;
  item.width = 1280;
  item.height = 720;
  item.frameRate = {50, 1};
  item.pixelAspect = {2, 1};
  item.channelCount = 1;
  Sequence* sequence = project.CreateSequenceFrom(item, L"From clip");
  ASSERT_NE(sequence, nullptr);
  EXPECT_EQ(sequence->Read().settings.name, L"From clip");
  EXPECT_EQ(sequence->Read().settings.width, 1280);
  EXPECT_EQ(sequence->Read().settings.frameRate, (zk::Rational{50, 1}));
  EXPECT_EQ(sequence->Read().settings.pixelAspect, (zk::Rational{2, 1}));
  EXPECT_EQ(sequence->Read().settings.channelCount, 1);
  EXPECT_EQ(sequence->Read().videoTracks.size(), 1u);
}

TEST(NestingTest, CyclesAndSelfNestingAreRefused) {
  Project project;
  const uint64_t a = NewSequence(project, L"A")->Id();
  const uint64_t b = NewSequence(project, L"B")->Id();
  const uint64_t c = NewSequence(project, L"C")->Id();
  Nest(project, a, b);
  EXPECT_FALSE(project.CanNestSequence(b, a));
  EXPECT_FALSE(project.CanNestSequence(a, a));
  EXPECT_FALSE(project.CheckNestingGraph(a, a));
  EXPECT_TRUE(project.CanNestSequence(a, c));
  EXPECT_TRUE(project.CanNestSequence(c, a));
  EXPECT_FALSE(project.CanNestSequence(0, a));
  EXPECT_FALSE(project.CheckNestingGraph(0, a));
  EXPECT_FALSE(project.CheckNestingGraph(a, 999));
  EXPECT_TRUE(project.CheckNestingGraph(0, 0));
  // Via c: a -> b, b -> c, then c -> a closes a cycle.
  Nest(project, b, c);
  EXPECT_FALSE(project.CanNestSequence(c, a));
}

TEST(NestingTest, DepthEightIsAcceptedNineIsNot) {
  Project project;
  std::vector<uint64_t> ids;
  for (int i = 0; i < 10; ++i) ids.push_back(NewSequence(project)->Id());
  for (int i = 0; i < 8; ++i) Nest(project, ids[i], ids[i + 1]);  // S0 nests ... S8
  EXPECT_TRUE(project.CheckNestingGraph(0, 0));
  EXPECT_FALSE(project.CanNestSequence(ids[8], ids[9]));
  EXPECT_TRUE(project.CanNestSequence(ids[1], ids[9]));  // S1 stays at depth 7
  EXPECT_TRUE(project.CanNestSequence(ids[9], ids[5]));  // S9 -> S5..S8: depth 4
  Nest(project, ids[8], ids[9]);
  EXPECT_FALSE(project.CheckNestingGraph(0, 0));
}

TEST(NestingTest, LongChainsAreRefusedWithoutDeepRecursion) {
  Project project;
  std::vector<uint64_t> ids;
  for (int i = 0; i < 300; ++i) ids.push_back(NewSequence(project)->Id());
  for (int i = 0; i + 1 < 300; ++i) Nest(project, ids[i], ids[i + 1]);
  EXPECT_FALSE(project.CheckNestingGraph(0, 0));
}

TEST(NestingTest, BrokenEdgesAndAudioClips) {
  Project project;
  const uint64_t a = NewSequence(project, L"A")->Id();
  const uint64_t b = NewSequence(project, L"B")->Id();
  const uint64_t media = project.AddMedia(MediaItem{}, 0)->id;
  // An audio clip of a media item is no edge; of a sequence it is.
  Place(project, a, MakeClip(project, ClipKind::Audio, media));
  EXPECT_TRUE(project.CheckNestingGraph(0, 0));
  const Clip audioOfB = MakeClip(project, ClipKind::Audio, b, kSecond);
  Place(project, a, audioOfB);
  EXPECT_FALSE(project.CanNestSequence(b, a));
  EXPECT_TRUE(project.ClipReferencesSequence(audioOfB));
  // A nested clip of a deleted sequence is a broken edge.
  const uint64_t c = NewSequence(project, L"C")->Id();
  Nest(project, b, c);
  EXPECT_TRUE(project.CheckNestingGraph(0, 0));
  ASSERT_TRUE(project.RemoveSequence(c));
  EXPECT_FALSE(project.CheckNestingGraph(0, 0));
}

TEST(NestingTest, NestingHostsCountClips) {
  Project project;
  const uint64_t a = NewSequence(project, L"A")->Id();
  const uint64_t b = NewSequence(project, L"B")->Id();
  const uint64_t c = NewSequence(project, L"C")->Id();
  Nest(project, a, c, 0);
  Nest(project, a, c, kSecond);
  Place(project, b, MakeClip(project, ClipKind::Audio, c));
  const auto hosts = project.NestingHosts(c);
  ASSERT_EQ(hosts.size(), 2u);
  EXPECT_EQ(hosts[0].sequenceId, a);
  EXPECT_EQ(hosts[0].name, L"A");
  EXPECT_EQ(hosts[0].clipCount, 2);
  EXPECT_EQ(hosts[1].sequenceId, b);
  EXPECT_EQ(hosts[1].clipCount, 1);
  EXPECT_TRUE(project.NestingHosts(0).empty());
  EXPECT_TRUE(project.NestingHosts(a).empty());
}

TEST(NestingTest, NestSyncState) {
  Project project;
  const uint64_t host = NewSequence(project, L"Host")->Id();
  const uint64_t inner = NewSequence(project, L"Inner")->Id();
  Place(project, inner, MakeClip(project, ClipKind::Vuzer, 0, 0, 10 * kSecond));
  const Sequence& hostSequence = *std::as_const(project).FindSequence(host);

  Clip clip = MakeClip(project, ClipKind::Nested, inner, 0, 10 * kSecond);
  struct Case {
    const char* name;
    ClipKind kind;
    uint64_t source;
    int64_t sourceOut;
    int64_t recorded;
    NestSyncState expected;
  };
  const Case cases[] = {
      {"current, nothing recorded", ClipKind::Nested, inner, 10 * kSecond, 0, NestSyncState::Current},
      {"current, recorded equal", ClipKind::Nested, inner, 5 * kSecond, 10 * kSecond, NestSyncState::Current},
      {"plays past the end", ClipKind::Nested, inner, 11 * kSecond, 0, NestSyncState::OutOfDate},
      {"recorded length differs", ClipKind::Nested, inner, 5 * kSecond, 12 * kSecond, NestSyncState::OutOfDate},
      {"sequence gone", ClipKind::Nested, 777, 5 * kSecond, 0, NestSyncState::Missing},
      {"own sequence", ClipKind::Nested, host, 5 * kSecond, 0, NestSyncState::NotNested},
      {"no source", ClipKind::Nested, 0, 5 * kSecond, 0, NestSyncState::NotNested},
      {"audio of a sequence", ClipKind::Audio, inner, 11 * kSecond, 0, NestSyncState::OutOfDate},
      {"audio of media", ClipKind::Audio, 777, 5 * kSecond, 0, NestSyncState::NotNested},
      {"video clip", ClipKind::Vuzer, inner, 5 * kSecond, 0, NestSyncState::NotNested},
  };
  for (const auto& c : cases) {
    clip.kind = c.kind;
    clip.sourceId = c.source;
    clip.sourceOut = c.sourceOut;
    clip.MutableExtras().nestedSourceDuration = c.recorded;
    EXPECT_EQ(project.NestSyncStateOf(hostSequence, clip), c.expected) << c.name;
  }
}

TEST(NestingTest, AudioAndVideoContent) {
  Project project;
  const uint64_t silent = NewSequence(project, L"Silent")->Id();
  EXPECT_FALSE(project.SequenceHasAudioContent(silent, 0));
  EXPECT_FALSE(project.SequenceHasVideoContent(silent));
  EXPECT_FALSE(project.SequenceHasAudioContent(999, 0));

  // Only a graphic's own sound on an audio track: no audio content.
  const uint64_t graphicSound = NewSequence(project, L"GraphicSound")->Id();
  Clip sound = MakeClip(project, ClipKind::Audio, 0);
  sound.MutableExtras().graphicHostId = 12345;
  Place(project, graphicSound, sound);
  EXPECT_FALSE(project.SequenceHasAudioContent(graphicSound, 0));

  // A transition sound on a video track counts.
  const uint64_t withTransitionSound = NewSequence(project, L"T")->Id();
  Place(project, withTransitionSound, MakeClip(project, ClipKind::Vuzer, 0, 0, kSecond));
  Place(project, withTransitionSound, MakeClip(project, ClipKind::Vuzer, 0, kSecond, kSecond));
  Track& track = project.FindSequence(withTransitionSound)->TracksOfKind(TrackKind::Vuzer)[0];
  const uint64_t transitionId = project.AllocateId();
  ASSERT_TRUE(
      track.AddTransition(kSecond, TransitionType{0}, kSecond / 2, TransitionAlignment::centered, transitionId));
  EXPECT_FALSE(project.SequenceHasAudioContent(withTransitionSound, 0));
  project.FindSequence(withTransitionSound)->TracksOfKind(TrackKind::Vuzer)[0].FindTransition(transitionId)->soundId =
      "whoosh";
  EXPECT_TRUE(project.SequenceHasAudioContent(withTransitionSound, 0));
  EXPECT_TRUE(project.SequenceHasVideoContent(withTransitionSound));

  // Followed through nested clips, but at most eight levels deep.
  std::vector<uint64_t> chain;
  for (int i = 0; i < 10; ++i) chain.push_back(NewSequence(project)->Id());
  for (int i = 0; i < 9; ++i) Nest(project, chain[i], chain[i + 1]);
  Place(project, chain[9], MakeClip(project, ClipKind::Audio, 0));
  EXPECT_TRUE(project.SequenceHasAudioContent(chain[1], 0));   // 8 levels down
  EXPECT_FALSE(project.SequenceHasAudioContent(chain[0], 0));  // 9 levels down
}

TEST(NestingTest, WideNestingIsAnsweredQuickly) {
  // Every level nests the next one many times over; without remembering answers the
  // search would visit 40^8 paths.
  Project project;
  std::vector<uint64_t> chain;
  for (int i = 0; i < 9; ++i) chain.push_back(NewSequence(project)->Id());
  for (int i = 0; i < 8; ++i) {
    for (int k = 0; k < 40; ++k) Nest(project, chain[i], chain[i + 1], k * kSecond);
  }
  EXPECT_FALSE(project.SequenceHasAudioContent(chain[0], 0));
  EXPECT_TRUE(project.CheckNestingGraph(0, 0));
}

TEST(NestingTest, KnownSourceDurationAndNestedSound) {
  Project project;
  const uint64_t host = NewSequence(project, L"Host")->Id();
  const uint64_t inner = NewSequence(project, L"Inner")->Id();
  Place(project, inner, MakeClip(project, ClipKind::Audio, 0, 0, 3 * kSecond));
  MediaItem still;
  still.stillImage = true;
  still.duration = 5;
  MediaItem video;
  video.duration = 70;
  MediaItem withVideoDuration = video;
  withVideoDuration.videoDuration = 60;
  const uint64_t stillId = project.AddMedia(still, 0)->id;
  const uint64_t videoId = project.AddMedia(video, 0)->id;
  const uint64_t videoDurationId = project.AddMedia(withVideoDuration, 0)->id;

  struct Case {
    const char* name;
    ClipKind kind;
    uint64_t source;
    int64_t cycle;
    int64_t expected;
  };
  const Case cases[] = {
      {"nested sequence", ClipKind::Nested, inner, 0, 3 * kSecond},
      {"any kind naming a sequence", ClipKind::Title, inner, 0, 3 * kSecond},
      {"still image", ClipKind::Vuzer, stillId, 0, 0},
      {"video without video duration", ClipKind::Vuzer, videoId, 0, 70},
      {"video duration preferred", ClipKind::Vuzer, videoDurationId, 0, 60},
      {"animated image cycle", ClipKind::Vuzer, videoId, 10, 0},
      {"audio of media", ClipKind::Audio, videoDurationId, 0, 70},
      {"visualization", ClipKind::Visualization, videoId, 0, 70},
      {"unknown media", ClipKind::Audio, 9999, 0, 0},
      {"title", ClipKind::Title, videoId, 0, 0},
  };
  for (const auto& c : cases) {
    Clip clip;
    clip.kind = c.kind;
    clip.sourceId = c.source;
    clip.animatedImage.cycleDuration = c.cycle;
    EXPECT_EQ(project.KnownSourceDurationFor(clip), c.expected) << c.name;
  }

  Clip nested = MakeClip(project, ClipKind::Nested, inner);
  EXPECT_TRUE(project.ClipPlaysNestedSound(nested));
  nested.MutableExtras().nestedAudioOnTrack = true;
  EXPECT_FALSE(project.ClipPlaysNestedSound(nested));
  EXPECT_TRUE(project.ClipReferencesSequence(nested));
  Clip audio = MakeClip(project, ClipKind::Audio, host);
  EXPECT_TRUE(project.ClipPlaysNestedSound(audio));
  audio.sourceId = videoId;
  EXPECT_FALSE(project.ClipPlaysNestedSound(audio));
  EXPECT_FALSE(project.ClipReferencesSequence(audio));
}

}  // namespace
}  // namespace mt::project
