#include "media/MediaWorkGovernor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using mt::media::MediaWorkGovernor;
using mt::media::MediaWorkTier;

struct FakeClock {
  std::atomic<uint64_t> now{1000};
  MediaWorkGovernor::Clock Fn() {
    return [this] { return now.load(); };
  }
};

TEST(MediaWorkGovernor, BackgroundTierWaitsTheResumeDelayAfterAHigherTier) {
  FakeClock clock;
  MediaWorkGovernor g(clock.Fn());
  g.SetWants(MediaWorkTier::kPlayback, true);
  g.SetWants(MediaWorkTier::kOptimizeMedia, true);
  EXPECT_FALSE(g.MayRun(MediaWorkTier::kOptimizeMedia));
  EXPECT_EQ(g.BlockedBy(MediaWorkTier::kOptimizeMedia), MediaWorkTier::kPlayback);
  EXPECT_TRUE(g.MayRun(MediaWorkTier::kPlayback));
  g.SetWants(MediaWorkTier::kPlayback, false);
  EXPECT_FALSE(g.MayRun(MediaWorkTier::kOptimizeMedia));
  clock.now += 499;
  EXPECT_FALSE(g.MayRun(MediaWorkTier::kOptimizeMedia));
  clock.now += 1;
  EXPECT_TRUE(g.MayRun(MediaWorkTier::kOptimizeMedia));
}

TEST(MediaWorkGovernor, ForegroundTiersTakeOverAtOnceAndTransitionsAreCounted) {
  FakeClock clock;
  MediaWorkGovernor g(clock.Fn());
  g.SetWants(MediaWorkTier::kOptimizeMedia, true);
  EXPECT_TRUE(g.MayRun(MediaWorkTier::kOptimizeMedia)) << "nothing else wanted: no delay";
  g.SetWants(MediaWorkTier::kBackgroundExport, true);
  const uint64_t before = g.TransitionCount();
  g.SetWants(MediaWorkTier::kForegroundExport, true);
  EXPECT_TRUE(g.MayRun(MediaWorkTier::kForegroundExport));
  EXPECT_TRUE(g.ForegroundExportActive());
  EXPECT_EQ(g.TransitionCount(), before + 1);
  g.SetWants(MediaWorkTier::kForegroundExport, true);
  EXPECT_EQ(g.TransitionCount(), before + 1) << "setting a set bit changes nothing";
  g.SetWants(MediaWorkTier::kForegroundExport, false);
  EXPECT_EQ(g.TransitionCount(), before + 2);
  EXPECT_FALSE(g.MayRun(MediaWorkTier::kBackgroundExport));
  clock.now += g.ResumeDelayMs();
  EXPECT_TRUE(g.MayRun(MediaWorkTier::kBackgroundExport));
}

TEST(MediaWorkGovernor, Names) {
  EXPECT_STREQ(mt::media::MediaWorkTierName(MediaWorkTier::kForegroundExport), "foreground_export");
  EXPECT_STREQ(mt::media::MediaWorkTierName(MediaWorkTier::kSequencePreviewRender), "sequence_preview_render");
  EXPECT_STREQ(mt::media::MediaWorkTierName(MediaWorkTier::kTranscription), "transcription");
  EXPECT_STREQ(mt::media::MediaWorkTierName(static_cast<MediaWorkTier>(6)), "unknown");
}

TEST(MediaWorkGovernor, WaitEndsOnCancelOrTurn) {
  MediaWorkGovernor g;
  std::atomic<bool> cancel{false};
  EXPECT_TRUE(mt::media::WaitForMediaWorkTurn(nullptr, MediaWorkTier::kOptimizeMedia, &cancel));
  g.SetWants(MediaWorkTier::kPlayback, true);
  g.SetWants(MediaWorkTier::kTranscription, true);
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    cancel = true;
  });
  EXPECT_FALSE(mt::media::WaitForMediaWorkTurn(&g, MediaWorkTier::kTranscription, &cancel));
  canceller.join();

  std::atomic<bool> keepGoing{false};
  g.SetResumeDelayMs(0);
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    g.SetWants(MediaWorkTier::kPlayback, false);
  });
  EXPECT_TRUE(mt::media::WaitForMediaWorkTurn(&g, MediaWorkTier::kTranscription, &keepGoing));
  releaser.join();
}

}  // namespace
