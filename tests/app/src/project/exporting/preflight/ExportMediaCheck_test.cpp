#include "project/exporting/preflight/ExportMediaCheck.h"

#include <gtest/gtest.h>

#include "support/SequenceBuilder.h"
#include "support/TestProject.h"

#include <string>

namespace mt::project {
namespace {

using testing::F;

MediaItem Offline(uint64_t id, const wchar_t* name) {
  MediaItem item = testing::TestMedia(id, "/media/" + std::to_string(id) + ".mov");
  item.name = name;
  item.offlineReason = MediaOfflineReason::Missing;
  return item;
}

TEST(ExportMediaCheck, OfflineSourcesAreCountedOnceAndListedUpToFour) {
  Project project;
  const wchar_t* names[] = {L"A", L"B", L"C", L"D", L"E", L"F", L"A"};
  testing::SequenceBuilder b;
  b.Video(L"V1");
  for (uint64_t i = 0; i < 7; ++i) {
    project.AddMedia(Offline(10 + i, names[i]), 0);
    b.Clip(F(static_cast<int64_t>(i) * 10), F(10), 0, 10 + i);
  }
  const uint64_t id = testing::AddTestSequence(project, b.Build());
  const Sequence& s = *project.FindSequence(id);
  std::vector<PreflightFinding> findings = CheckExportMedia(project, s, 0, F(70));
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].code, PreflightCode::MediaOffline);
  EXPECT_EQ(findings[0].subject, "media");
  EXPECT_EQ(findings[0].message, L"6 sources are offline: A, B, C, D, and 2 more.");
  EXPECT_EQ(findings[0].remedy, L"Double-click them in the Project panel to Link Media..., then export again.");
  // Only the first clip plays in [0, F(10)); a clip ending at the range start is skipped.
  findings = CheckExportMedia(project, s, 0, F(10));
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].message, L"1 source is offline: A.");
  EXPECT_EQ(findings[0].remedy, L"Double-click it in the Project panel to Link Media..., then export again.");
  EXPECT_EQ(CheckExportMedia(project, s, F(70), F(80)).size(), 0u);
  EXPECT_EQ(CheckExportMedia(project, s, F(10), F(10)).size(), 0u);
  EXPECT_STREQ(PreflightCodeName(PreflightCode::MediaOffline), "export_media_offline");
  EXPECT_STREQ(PreflightCodeName(PreflightCode::EncoderUnavailable), "export_encoder_unavailable");
}

TEST(ExportMediaCheck, MissingItemsAndSkippedTracks) {
  Project project;
  project.AddMedia(Offline(20, L"Muted"), 0);
  project.AddMedia(Offline(21, L"Unsoloed"), 0);
  MediaItem noPath = testing::TestMedia(22, "");
  noPath.name.clear();
  project.AddMedia(noPath, 0);
  testing::SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(10), 0, 99).Clip(F(10), F(10), 0, 22);
  b.Video(L"V2").Clip(0, F(10), 0, 20).With([](Clip& c) { c.enabled = false; });
  b.Audio(L"A1").Clip(0, F(10), 0, 20);
  b.TrackSettings().muted = true;
  b.Audio(L"A2").Clip(0, F(10), 0, 21);
  b.Audio(L"A3").Clip(0, F(10), 0, 1);
  b.TrackSettings().soloed = true;
  const uint64_t id = testing::AddTestSequence(project, b.Build());
  const std::vector<PreflightFinding> findings = CheckExportMedia(project, *project.FindSequence(id), 0, F(20));
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].code, PreflightCode::MediaMissing);
  // Clip 1002 reads media 99 that is gone; A3's media 1 is gone too; media 22 has no name and no path.
  EXPECT_EQ(findings[0].message,
            L"3 clips read something the project no longer holds: Clip 1002, (unnamed), Clip 1011.");
  EXPECT_EQ(findings[0].remedy, L"Replace or remove them in the timeline, then export again.");
}

}  // namespace
}  // namespace mt::project
