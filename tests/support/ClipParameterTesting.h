#pragma once
// A small document for the clip parameter and attribute command tests, one clip of each
// kind the rules tell apart, at known times on a 25 fps, 1920 x 1080 sequence:
//
//   V1  video (media 10, 1920x1080)  [10, 20)   title [30, 40)   blank [40, 50)   visualization [50, 60)
//   V2  big video (media 11, 3840x2160) [10, 20)                   (every clip: default centred motion)
//   V3  locked: video [10, 20)
//   A1  audio (media 12, 6 channels) [0, 100)   audio (media 13, mono) [100, 150)
//   A2  locked: audio [0, 50)
//
// Times in frames (F). Clip ids are in the record.

#include <cstdint>

#include "project/Project.h"
#include "project/commands/clip/ClipParameter.h"
#include "support/SequenceBuilder.h"
#include "support/TestProject.h"
#include "support/TimelineEditTesting.h"

namespace mt::project::testing {

struct ClipParameterFixture {
  Project project;
  uint64_t sequenceId = 0;
  uint64_t video = 0;
  uint64_t bigVideo = 0;
  uint64_t title = 0;
  uint64_t blank = 0;
  uint64_t visualization = 0;
  uint64_t lockedVideo = 0;
  uint64_t lockedVideoTrack = 0;
  uint64_t audio = 0;
  uint64_t monoAudio = 0;
  uint64_t lockedAudio = 0;
};

inline ClipParameterFixture MakeClipParameterFixture() {
  ClipParameterFixture f;
  AddTestMedia(f.project, 10, "/media/a.mov");
  MediaItem big = TestMedia(11, "/media/uhd.mov");
  big.width = 3840;
  big.height = 2160;
  f.project.AddMedia(big, 0);
  MediaItem six = TestMedia(12, "/media/six.wav");
  six.channelCount = 6;
  f.project.AddMedia(six, 0);
  MediaItem mono = TestMedia(13, "/media/mono.wav");
  mono.interpretation.audioChannels = MediaAudioChannels::Mono;
  f.project.AddMedia(mono, 0);

  const auto centred = [](Clip& clip) { clip.motion = commands::DefaultMotionFor(1920, 1080); };
  const auto kind = [&](ClipKind k) {
    return [k, centred](Clip& clip) {
      clip.kind = k;
      centred(clip);
    };
  };
  SequenceBuilder b;
  b.Video(L"V1").Clip(F(10), F(10), 0, 10).With(centred);
  f.video = b.LastClipId();
  b.Clip(F(30), F(10), 0, 10).With(kind(ClipKind::Title));
  f.title = b.LastClipId();
  b.Clip(F(40), F(10), 0, 10).With(kind(ClipKind::Blank));
  f.blank = b.LastClipId();
  b.Clip(F(50), F(10), 0, 12).With(kind(ClipKind::Visualization));
  f.visualization = b.LastClipId();
  b.Video(L"V2").Clip(F(10), F(10), 0, 11).With(centred);
  f.bigVideo = b.LastClipId();
  b.Video(L"V3").Clip(F(10), F(10), 0, 10).With(centred);
  f.lockedVideo = b.LastClipId();
  f.lockedVideoTrack = b.LastTrackId();
  b.TrackSettings().locked = true;
  b.Audio(L"A1").Clip(0, F(100), 0, 12);
  f.audio = b.LastClipId();
  b.Clip(F(100), F(50), 0, 13);
  f.monoAudio = b.LastClipId();
  b.Audio(L"A2").Clip(0, F(50), 0, 12);
  f.lockedAudio = b.LastClipId();
  b.TrackSettings().locked = true;
  f.sequenceId = AddTestSequence(f.project, b.Build());
  return f;
}

inline const Clip& FixtureClip(const Project& project, const ClipParameterFixture& f, uint64_t clipId) {
  static const Clip kNone;
  const Clip* clip = ClipOf(project, f.sequenceId, clipId);
  EXPECT_NE(clip, nullptr) << "clip " << clipId << " is missing";
  return clip != nullptr ? *clip : kNone;
}

}  // namespace mt::project::testing
