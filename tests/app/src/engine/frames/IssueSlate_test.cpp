#include "engine/frames/IssueSlate.h"

#include <gtest/gtest.h>

namespace mt::engine {
namespace {

TEST(SlateSizeFor, ShrinksToTheOutputAndNeverGrows) {
  struct Case {
    int32_t mediaW, mediaH, canvasW, canvasH, outW, outH, w, h;
  };
  const Case cases[] = {
      {3840, 2160, 1920, 1080, 1920, 1080, 1920, 1080},  // 4K media in a 1080p output
      {640, 360, 1920, 1080, 1920, 1080, 640, 360},      // never grown
      {0, 0, 1920, 1080, 960, 540, 960, 540},            // unknown media: the canvas, shrunk
      {1000, 1000, 1920, 1080, 200, 100, 100, 100},
  };
  for (const Case& c : cases) {
    project::MediaItem media;
    media.width = c.mediaW;
    media.height = c.mediaH;
    const SlateSize s = SlateSizeFor(media, c.canvasW, c.canvasH, c.outW, c.outH);
    EXPECT_EQ(s.width, c.w) << c.mediaW << "x" << c.mediaH;
    EXPECT_EQ(s.height, c.h) << c.mediaW << "x" << c.mediaH;
  }
}

TEST(SlateTitleFor, TextAndFontSize) {
  ProgramFrameIssue issue;
  issue.title = L"MEDIA OFFLINE";
  EXPECT_EQ(SlateTitleFor(issue, 1920, 1080).text, L"MEDIA OFFLINE");
  issue.name = L"a.mov";
  issue.remedy = L"Fix it.";
  const project::TitleText t = SlateTitleFor(issue, 1920, 1080);
  EXPECT_EQ(t.text, L"MEDIA OFFLINE\n\na.mov\n\nFix it.");
  EXPECT_DOUBLE_EQ(t.fontSize, 0.055 * 1080);
  EXPECT_TRUE(t.bold);
  EXPECT_TRUE(t.backgroundEnabled);
  EXPECT_EQ(t.backgroundColor.a, 1.0f);
  EXPECT_DOUBLE_EQ(t.paddingLeft, 0.08 * 1920);
  EXPECT_DOUBLE_EQ(SlateTitleFor(issue, 200, 100).fontSize, 18.0);
  EXPECT_DOUBLE_EQ(SlateTitleFor(issue, 8000, 8000).fontSize, 110.0);
}

TEST(MakeDecodeIssue, RemedyFollowsTheOptimizedCopy) {
  ProgramFramePlan plan;
  plan.sequenceId = 3;
  plan.time = 77;
  ProgramVideoLayerPlan layer;
  layer.clip.sourceId = 42;
  layer.clip.timelineStart = 10;
  layer.clip.timelineDuration = 5;
  ProgramFrameIssue issue = MakeDecodeIssue(plan, layer, "");
  EXPECT_EQ(issue.title, L"MEDIA DECODE ERROR");
  EXPECT_EQ(issue.name, L"Media 42");
  EXPECT_EQ(issue.detail, "The media frame could not be decoded.");
  EXPECT_EQ(issue.remedy, L"Use Link Media... in the Project panel, or replace the damaged range.");
  EXPECT_EQ(issue.clipEnd, 15);
  layer.media.optimizedState = project::OptimizedMediaState::Ready;  // ready, but no path
  EXPECT_EQ(MakeDecodeIssue(plan, layer, "x").remedy,
            L"Use Link Media... in the Project panel, or replace the damaged range.");
  layer.media.optimizedPath = "/o.mov";
  issue = MakeDecodeIssue(plan, layer, "bad packet");
  EXPECT_EQ(issue.remedy, L"Regenerate optimized media or use the original in the Project panel.");
  EXPECT_EQ(issue.detail, "bad packet");
}

}  // namespace
}  // namespace mt::engine
