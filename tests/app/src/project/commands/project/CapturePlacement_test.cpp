#include "project/commands/project/CapturePlacement.h"

#include <gtest/gtest.h>

#include "support/CommandLaw.h"
#include "support/TestProject.h"

namespace mt::project::commands {
namespace {

using testing::F;

ClipPlacement PlacementOf(ClipKind kind, uint64_t media) {
  ClipPlacement p;
  p.clip.kind = kind;
  p.clip.sourceId = media;
  p.clip.sourceOut = F(10);
  p.clip.timelineDuration = F(10);
  return p;
}

TEST(CapturePlacementTest, LanesTakeTracksOfTheirKindInOrder) {
  struct Case {
    const char* name;
    bool reuse;
    std::vector<std::wstring> expected;  // track name per placement
    std::vector<std::wstring> videoTracks;
    std::vector<std::wstring> audioTracks;
  };
  const Case cases[] = {
      {"reusing the new sequence's tracks", true, {L"V1", L"A1", L"V1", L"V2"}, {L"V1", L"V2"}, {L"A1"}},
      {"a new track per lane", false, {L"V2", L"A2", L"V2", L"V3"}, {L"V1", L"V2", L"V3"}, {L"A1", L"A2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project project;
    Sequence& sequence = *project.CreateSequence(L"Take", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
    // Camera, microphone, camera again (second clip), screen.
    std::vector<ClipPlacement> placements = {PlacementOf(ClipKind::Vuzer, 0), PlacementOf(ClipKind::Audio, 0),
                                             PlacementOf(ClipKind::Vuzer, 0), PlacementOf(ClipKind::Vuzer, 0)};
    const std::vector<uint64_t> lanes = {1, 2, 1, 3};
    ASSERT_TRUE(AllocateCaptureTracks(project, sequence, placements, lanes, c.reuse));
    for (size_t i = 0; i < placements.size(); ++i) {
      const Track* track = std::as_const(sequence).FindTrack(placements[i].trackId);
      ASSERT_NE(track, nullptr);
      EXPECT_EQ(track->Read().name, c.expected[i]);
    }
    std::vector<std::wstring> video, audio;
    for (const Track& t : sequence.Read().videoTracks) video.push_back(t.Read().name);
    for (const Track& t : sequence.Read().audioTracks) audio.push_back(t.Read().name);
    EXPECT_EQ(video, c.videoTracks);
    EXPECT_EQ(audio, c.audioTracks);
  }
  Project project;
  Sequence& sequence = *project.CreateSequence(L"Take", {25, 1}, 1920, 1080, 48000, SequenceKind::Timeline, 0);
  std::vector<ClipPlacement> placements = {PlacementOf(ClipKind::Vuzer, 0)};
  EXPECT_FALSE(AllocateCaptureTracks(project, sequence, placements, {}, true));
}

TEST(CapturePlacementTest, PlacingARecordingKeepsTheCommandLaw) {
  Project start;
  testing::AddTestMedia(start, 10, "/takes/camera.mov");
  testing::AddTestMedia(start, 11, "/takes/mic.wav");
  SequenceSettings settings;
  settings.name = L"Take 1";
  settings.frameRate = {30, 1};
  settings.width = 1280;
  settings.height = 720;
  std::vector<ClipPlacement> placements = {PlacementOf(ClipKind::Vuzer, 10), PlacementOf(ClipKind::Audio, 10),
                                           PlacementOf(ClipKind::Audio, 11)};
  testing::ExpectCommandLaw(
      start,
      [&](const Project&) {
        return PlaceCaptureRecording(L"Record", settings, placements, {1, 1, 2}, false);
      },
      testing::LawOutcome::Changes,
      [](const Project& after) {
        ASSERT_EQ(after.Sequences().size(), 1u);
        const Sequence& take = after.Sequences().front();
        EXPECT_EQ(after.ActiveSequenceId(), take.Id());
        EXPECT_EQ(take.Read().settings.name, L"Take 1");
        EXPECT_EQ(take.Read().settings.width, 1280);
        EXPECT_EQ(take.Read().settings.frameRate, (zk::Rational{30, 1}));
        ASSERT_EQ(take.Read().audioTracks.size(), 2u);
        // Picture and sound of the camera share a link group; the microphone stands alone.
        const Clip& picture = *take.Read().videoTracks[0].Clips()[0];
        const Clip& cameraSound = *take.Read().audioTracks[0].Clips()[0];
        EXPECT_NE(picture.linkGroupId, 0u);
        EXPECT_EQ(picture.linkGroupId, cameraSound.linkGroupId);
        EXPECT_EQ(take.Read().audioTracks[1].Clips()[0]->sourceId, 11u);
      });
}

}  // namespace
}  // namespace mt::project::commands
