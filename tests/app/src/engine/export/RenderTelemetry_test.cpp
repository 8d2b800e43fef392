#include "engine/export/RenderTelemetry.h"

#include <gtest/gtest.h>

#include <memory>

namespace mt::engine {
namespace {

using Stage = GpuRenderTelemetry::Stage;
using namespace std::chrono_literals;

// A clock the test moves by hand.
struct ManualClock {
  std::shared_ptr<GpuRenderTelemetry::Clock::time_point> now =
      std::make_shared<GpuRenderTelemetry::Clock::time_point>(std::chrono::seconds(1000));
  GpuRenderTelemetry::Now Function() const {
    return [now = now] { return *now; };
  }
  void Advance(std::chrono::microseconds d) const { *now += d; }
};

TEST(RenderTelemetry, StageNames) {
  EXPECT_STREQ(StageName(Stage::Yield), "yield");
  EXPECT_STREQ(StageName(Stage::AwaitFrame), "await_frame");
  EXPECT_STREQ(StageName(Stage::Encode), "encode");
  EXPECT_STREQ(StageName(Stage::Audio), "audio");
  EXPECT_STREQ(StageName(Stage::Other), "other");
  EXPECT_STREQ(StageName(static_cast<Stage>(7)), "unknown");
}

TEST(RenderTelemetry, DefaultSnapshotAndFractionsBeforeAnyFrame) {
  GpuRenderTelemetry telemetry;
  const GpuRenderTelemetry::Snapshot s = telemetry.Get();
  EXPECT_FALSE(s.hasRun);
  EXPECT_EQ(s.tier, 3);
  EXPECT_EQ(s.currentStage, 4);
  EXPECT_EQ(s.runMicros, 0u);
  EXPECT_EQ(s.MeasuredMicros(), 0u);
  for (int stage = 0; stage < 5; ++stage) EXPECT_EQ(s.StageFraction(static_cast<Stage>(stage)), 0.0);
}

TEST(RenderTelemetry, FramesSplitIntoStagesAndOther) {
  ManualClock clock;
  GpuRenderTelemetry telemetry(clock.Function());
  telemetry.BeginRun(media::MediaWorkTier::kForegroundExport);
  telemetry.BeginFrame();
  {
    GpuRenderTelemetry::ScopedStage await(telemetry, Stage::AwaitFrame);
    clock.Advance(300us);
    EXPECT_TRUE(telemetry.Get().inStage);
    EXPECT_EQ(telemetry.Get().currentStage, 1);
    EXPECT_EQ(telemetry.Get().currentStageMicros, 300u);
    await.Stop();  // the destructor after Stop records nothing more
  }
  {
    GpuRenderTelemetry::ScopedStage encode(telemetry, Stage::Encode);
    clock.Advance(500us);
  }
  clock.Advance(200us);
  telemetry.EndFrame(0, 1);
  // A frame whose stages add up to more than its own time records 0 as other.
  telemetry.BeginFrame();
  telemetry.RecordStage(Stage::Audio, 900);
  clock.Advance(100us);
  telemetry.EndFrame(1, 0);
  telemetry.EndFrame(2, 5);  // without BeginFrame: nothing

  const GpuRenderTelemetry::Snapshot s = telemetry.Get();
  EXPECT_EQ(s.tier, 0);
  EXPECT_FALSE(s.inStage);
  EXPECT_EQ(s.stages[1].totalMicros, 300u);
  EXPECT_EQ(s.stages[1].samples, 1u);
  EXPECT_EQ(s.stages[2].totalMicros, 500u);
  EXPECT_EQ(s.stages[3].totalMicros, 900u);
  EXPECT_EQ(s.stages[4].totalMicros, 200u);
  EXPECT_EQ(s.stages[4].samples, 2u);
  EXPECT_EQ(s.stages[4].lastMicros, 0u);
  EXPECT_EQ(s.stages[4].maxMicros, 200u);
  EXPECT_EQ(s.framesMeasured, 2u);
  EXPECT_EQ(s.queueDepth, 0u);
  EXPECT_EQ(s.peakQueueDepth, 1u);
  EXPECT_EQ(s.MeasuredMicros(), 1900u);
  EXPECT_DOUBLE_EQ(s.StageFraction(Stage::Encode), 500.0 / 1900.0);
  const std::vector<GpuRenderTelemetry::FrameSample> history = telemetry.History();
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].frameIndex, 0);
  EXPECT_EQ(history[0].totalMicros, 1000u);
  EXPECT_EQ(history[0].stageMicros, (std::array<uint32_t, 4>{0, 300, 500, 0}));
  EXPECT_EQ(history[0].otherMicros, 200u);
  EXPECT_EQ(history[1].otherMicros, 0u);
}

TEST(RenderTelemetry, PercentilesOverTheLastFrames) {
  ManualClock clock;
  GpuRenderTelemetry telemetry(clock.Function());
  telemetry.BeginRun(media::MediaWorkTier::kBackgroundExport);
  for (int ms : {7, 1, 10, 3, 5, 2, 9, 4, 8, 6}) {
    telemetry.BeginFrame();
    telemetry.RecordStage(Stage::AwaitFrame, static_cast<uint64_t>(ms) * 100);
    clock.Advance(std::chrono::milliseconds(ms));
    telemetry.EndFrame(ms, 0);
  }
  GpuRenderTelemetry::Snapshot s = telemetry.Get();
  EXPECT_EQ(s.frameMicrosMedian, 5500u);
  EXPECT_EQ(s.frameMicrosP95, 10000u);
  EXPECT_EQ(s.frameMicrosMax, 10000u);
  EXPECT_EQ(s.awaitMicrosMedian, 550u);
  EXPECT_EQ(s.awaitMicrosMax, 1000u);

  // 300 frames: the ring keeps the last 256 (frames 44 .. 299).
  telemetry.BeginRun(media::MediaWorkTier::kBackgroundExport);
  for (int i = 0; i < 300; ++i) {
    telemetry.BeginFrame();
    clock.Advance(std::chrono::microseconds(i + 1));
    telemetry.EndFrame(i, 0);
  }
  s = telemetry.Get();
  EXPECT_EQ(s.historyCount, 256u);
  EXPECT_EQ(s.framesMeasured, 300u);
  const auto history = telemetry.History();
  ASSERT_EQ(history.size(), 256u);
  EXPECT_EQ(history.front().frameIndex, 44);
  EXPECT_EQ(history.back().frameIndex, 299);
  EXPECT_EQ(s.frameMicrosMax, 300u);
  // Values 45 .. 300: median of 256 = (172 + 173) / 2 rounded down; rank 244 is 288.
  EXPECT_EQ(s.frameMicrosMedian, 172u);
  EXPECT_EQ(s.frameMicrosP95, 288u);
}

TEST(RenderTelemetry, OverlapCountsAndRunTime) {
  ManualClock clock;
  GpuRenderTelemetry telemetry(clock.Function());
  telemetry.BeginRun(media::MediaWorkTier::kBackgroundExport);
  telemetry.CountFrameSubmitted();
  telemetry.CountFrameSubmitted();
  telemetry.CountFrameCompleted();
  telemetry.CountFrameCompleted();
  telemetry.CountFrameEncoded();
  EXPECT_FALSE(telemetry.CountEncodeOverlapIfActive());  // 2, 2, 1
  telemetry.CountFrameSubmitted();
  EXPECT_TRUE(telemetry.CountEncodeOverlapIfActive());  // 3, 2, 1
  telemetry.RecordEncodeSplit(10, 20, 0, 0, 0, true, false);
  telemetry.ObserveRenderStages(RenderStageCounters{1, 2, 3, 4, 5, 6, 7, 8, 9});
  clock.Advance(2500us);
  EXPECT_TRUE(telemetry.Get().running);
  EXPECT_EQ(telemetry.Get().runMicros, 2500u);
  telemetry.EndRun();
  clock.Advance(1s);
  const GpuRenderTelemetry::Snapshot s = telemetry.Get();
  EXPECT_TRUE(s.hasRun);
  EXPECT_FALSE(s.running);
  EXPECT_EQ(s.runMicros, 2500u);
  EXPECT_EQ(s.encodeOverlaps, 1u);
  EXPECT_EQ(s.encodeConvertMicros, 10u);
  EXPECT_EQ(s.encodePacketMicros, 20u);
  EXPECT_EQ(s.gpuNv12Frames, 1u);
  EXPECT_TRUE(s.countersObserved);
  EXPECT_EQ(s.counters.pendingRequests, 9u);
  // A new run starts from zero.
  telemetry.BeginRun(media::MediaWorkTier::kBackgroundExport);
  EXPECT_EQ(telemetry.Get().framesSubmitted, 0u);
  EXPECT_FALSE(telemetry.Get().countersObserved);
}

}  // namespace
}  // namespace mt::engine
