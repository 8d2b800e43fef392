// A blurred still drawn through the plan render: the first paused frame
// composites the clip plate, the next draws from it, and the picture matches
// the one drawn without plates; the plate cache is swept like the worker's
// other picture caches and does not outlive its device.
//
// Tolerance against the unplated picture: the plate holds the processed layer
// in 16-bit linear light before it is placed, where the unplated road places
// the processed layer straight away; half floats keep 8-bit levels exactly,
// so the pictures agree (measured: identical bytes). The test allows one level
// a sample and a mean of 0.05, against 40 levels for a blur applied twice and
// hundreds for a plate placed twice.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/frames/PlanRender.h"
#include "engine/frames/ProgramFrameQueue.h"
#include "engine/frames/WorkerCaches.h"
#include "framework/platform/WorkerPool.h"
#include "project/effects/MakeEffect.h"
#include "project/exporting/ColorInfo.h"
#include "support/TempDir.h"

namespace mt::engine {
namespace {

constexpr int32_t kW = 64;
constexpr int32_t kH = 48;
constexpr int64_t kSecond = 254016000000;

struct Device {
  Device() : pool(2), gpu(std::make_shared<zk::ui::GpuDevice>(pool)), device(zk::ui::GraphicsDevice::CreateOn(gpu)) {}
  zk::platform::WorkerPool pool;
  std::shared_ptr<zk::ui::GpuDevice> gpu;
  std::shared_ptr<zk::ui::GraphicsDevice> device;
};

class PlanRenderClipPlates : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "the ffmpeg program is not installed (packages.txt lists it)";
    still_ = dir_ / "still.png";
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=" + std::to_string(kW) + "x" +
        std::to_string(kH) + " -frames:v 1 '" + still_.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "ffmpeg could not make the still";
    renderer_.Configure(d_.device, nullptr, nullptr, nullptr);
  }

  // The still, blurred, at 75 % and moved right, over nothing.
  ProgramFramePlan Plan() const {
    ProgramFramePlan plan;
    plan.canvasWidth = plan.outputWidth = kW;
    plan.canvasHeight = plan.outputHeight = kH;
    plan.outputTransfer = project::color_code::kTransferSrgb;
    plan.time = kSecond;
    ProgramVideoLayerPlan layer;
    layer.media.id = 3;
    layer.media.path = still_;
    layer.media.width = kW;
    layer.media.height = kH;
    layer.media.videoStreams = 1;
    layer.media.stillImage = true;
    layer.media.duration = layer.media.videoDuration = 10 * kSecond;
    layer.clip.id = 5;
    layer.clip.sourceId = 3;
    layer.clip.kind = project::ClipKind::Vuzer;
    layer.clip.timelineDuration = 10 * kSecond;
    layer.clip.sourceOut = 10 * kSecond;
    layer.clip.motion.CenterIn(kW, kH);
    layer.clip.motion.positionX = zk::ConstantCurve(kW / 2.0 + 6.0);
    layer.clip.motion.scale = zk::ConstantCurve(75.0);
    project::Effect blur = project::MakeEffect(project::EffectType::GaussianBlur, 8);
    blur.Find(L"Radius")->value = zk::ConstantCurve(3.0);
    layer.clip.effects.push_back(blur);
    layer.sourceTime = 0;
    plan.layers.push_back(std::move(layer));
    return plan;
  }

  // One render at the next frame stamp, read back here; `noPlates` as a
  // read-back request.
  std::vector<uint8_t> Render(const ProgramFramePlan& plan, bool noPlates) {
    PlanRenderRequest request;
    request.readBack = noPlates;
    request.frameStamp = ++stamp_;
    request.counters = &counters_;
    RenderedPlan got = renderer_.Render(plan, request);
    EXPECT_TRUE(got.error.empty()) << got.error;
    EXPECT_TRUE(got.issues.empty());
    std::vector<uint8_t> bgra;
    if (got.frame && got.frame->nativeBuffer) {
      EXPECT_TRUE(d_.device->ReadBgra8(got.frame->nativeBuffer, kW, kH, &bgra));
    }
    return bgra;
  }

  zk::test::TempDir dir_{"vu-plates"};
  std::filesystem::path still_;
  Device d_;
  PlanRenderer renderer_;
  PlanRenderCounters counters_;
  uint64_t stamp_ = 0;
};

TEST_F(PlanRenderClipPlates, APausedFrameIsDrawnFromThePlateAsItWouldBeWithout) {
  const ProgramFramePlan plan = Plan();
  const std::vector<uint8_t> reference = Render(plan, true);
  ASSERT_EQ(reference.size(), static_cast<size_t>(kW) * kH * 4);
  EXPECT_EQ(counters_.clipPlateHits + counters_.clipPlateMisses, 0u) << "a read-back frame made a plate";

  const std::vector<uint8_t> made = Render(plan, false);
  EXPECT_EQ(counters_.clipPlateMisses, 1u);
  EXPECT_EQ(counters_.clipPlateHits, 0u);
  const std::vector<uint8_t> drawn = Render(plan, false);
  EXPECT_EQ(counters_.clipPlateMisses, 1u);
  EXPECT_EQ(counters_.clipPlateHits, 1u);
  ASSERT_EQ(drawn.size(), reference.size());
  EXPECT_EQ(drawn, made);  // the same plate, drawn the same way

  int worst = 0;
  double sum = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    const int diff = std::abs(static_cast<int>(drawn[i]) - static_cast<int>(reference[i]));
    worst = std::max(worst, diff);
    sum += diff;
  }
  EXPECT_LE(worst, 1);
  EXPECT_LT(sum / static_cast<double>(drawn.size()), 0.05);
  // The layer was really placed: the left columns stay black, the blurred
  // pattern shows in the middle.
  auto at = [&](int x, int y) { return drawn[(static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4 + 1]; };
  EXPECT_EQ(at(1, kH / 2), 0);
  int lit = 0;
  for (int x = 20; x < 50; ++x) lit += at(x, kH / 2) > 0;
  EXPECT_GT(lit, 10);
}

TEST_F(PlanRenderClipPlates, AnotherSettingMakesAnotherPlate) {
  ProgramFramePlan plan = Plan();
  const std::vector<uint8_t> first = Render(plan, false);
  plan.layers[0].clip.effects[0].Find(L"Radius")->value = zk::ConstantCurve(8.0);
  const std::vector<uint8_t> stronger = Render(plan, false);
  EXPECT_EQ(counters_.clipPlateMisses, 2u);
  EXPECT_EQ(counters_.clipPlateHits, 0u);
  EXPECT_NE(first, stronger);
  // Moving and fading the layer reuses the plate.
  plan.layers[0].clip.motion.positionX = zk::ConstantCurve(kW / 2.0 - 6.0);
  plan.layers[0].clip.opacity = zk::ConstantCurve(50.0);
  Render(plan, false);
  EXPECT_EQ(counters_.clipPlateMisses, 2u);
  EXPECT_EQ(counters_.clipPlateHits, 1u);
}

TEST_F(PlanRenderClipPlates, ThePlateLeavesAfterAHundredAndTwentyIdleFrames) {
  const ProgramFramePlan plan = Plan();
  Render(plan, false);
  const uint64_t used = stamp_;
  renderer_.Sweep(used);
  SurfaceCacheStats stats = renderer_.ClipPlateStats();
  EXPECT_EQ(stats.entries, 1u);
  EXPECT_EQ(stats.bytes, static_cast<uint64_t>(kW) * kH * 8);
  EXPECT_EQ(stats.evictions, 0u);

  renderer_.Sweep(used + kSurfaceCacheIdleFrames);  // idle for exactly the limit: kept
  EXPECT_EQ(renderer_.ClipPlateStats().entries, 1u);
  renderer_.Sweep(used + kSurfaceCacheIdleFrames + 1);
  stats = renderer_.ClipPlateStats();
  EXPECT_EQ(stats.entries, 0u);
  EXPECT_EQ(stats.bytes, 0u);
  EXPECT_EQ(stats.evictions, 1u);

  stamp_ = used + kSurfaceCacheIdleFrames + 1;
  Render(plan, false);
  EXPECT_EQ(counters_.clipPlateMisses, 2u);
  EXPECT_EQ(counters_.clipPlateHits, 0u);
}

TEST_F(PlanRenderClipPlates, PlaybackPlatesOnlyWhatHoldsStill) {
  struct Case {
    const char* name;
    bool keyed;  // the blur grows over the clip
    bool playing;
    bool interactive;  // false: an offline queue, as busy as playback
    uint64_t misses;   // plates made over two frames
    uint64_t hits;
  };
  const Case cases[] = {
      {"a still with a constant blur, playing", false, true, true, 1, 1},
      {"a still with a keyframed blur, playing", true, true, true, 0, 0},
      {"a still with a keyframed blur, offline", true, false, false, 0, 0},
      {"a still with a keyframed blur, paused", true, false, true, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlanRenderer renderer;
    renderer.Configure(d_.device, nullptr, nullptr, nullptr);
    PlanRenderCounters counters;
    ProgramFramePlan plan = Plan();
    if (c.keyed) {
      zk::Curve& radius = plan.layers[0].clip.effects[0].Find(L"Radius")->value;
      radius.SetKey(0, 2.0, zk::Interpolation::Linear);
      radius.SetKey(4 * kSecond, 6.0, zk::Interpolation::Linear);
    }
    for (int frame = 0; frame < 2; ++frame) {
      PlanRenderRequest request;
      request.frameStamp = static_cast<uint64_t>(frame + 1);
      request.playbackHint.playing = c.playing;
      request.interactive = c.interactive;
      request.counters = &counters;
      const RenderedPlan got = renderer.Render(plan, request);
      EXPECT_TRUE(got.frame) << got.error;
      plan.time += kSecond / 25;  // the blur has grown by the next frame
    }
    EXPECT_EQ(counters.clipPlateMisses, c.misses);
    EXPECT_EQ(counters.clipPlateHits, c.hits);
  }
}

TEST_F(PlanRenderClipPlates, ANewDeviceStartsWithoutPlates) {
  const ProgramFramePlan plan = Plan();
  Render(plan, false);
  renderer_.Sweep(stamp_);
  ASSERT_EQ(renderer_.ClipPlateStats().entries, 1u);
  Device other;
  renderer_.Configure(other.device, nullptr, nullptr, nullptr);
  EXPECT_EQ(renderer_.ClipPlateStats().entries, 0u);
  PlanRenderRequest request;
  request.frameStamp = ++stamp_;
  request.counters = &counters_;
  RenderedPlan got = renderer_.Render(plan, request);
  ASSERT_TRUE(got.frame) << got.error;
  EXPECT_EQ(counters_.clipPlateMisses, 2u);
  EXPECT_EQ(counters_.clipPlateHits, 0u);
  std::vector<uint8_t> bgra;
  EXPECT_TRUE(other.device->ReadBgra8(got.frame->nativeBuffer, kW, kH, &bgra));
}

TEST_F(PlanRenderClipPlates, TheQueueCountsItsPlates) {
  using namespace std::chrono_literals;
  ProgramFrameQueue queue;
  queue.Configure(d_.device, nullptr, ProgramFrameWorkload::Interactive);
  const ProgramFramePlan plan = Plan();
  for (int i = 0; i < 2; ++i) {
    const std::optional<ProgramFrameQueue::Completed> got =
        queue.WaitForCompleted(queue.Request(plan, false, false), 20s);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->frame) << got->error;
  }
  // A read-back request draws without plates.
  ASSERT_TRUE(queue.WaitForCompleted(queue.Request(plan, false, true), 20s));
  const ProgramFrameQueue::Diagnostics d = queue.GetDiagnostics();
  EXPECT_EQ(d.clipPlateMisses, 1u);
  EXPECT_EQ(d.clipPlateHits, 1u);
  EXPECT_EQ(d.clipPlates, 1u);
  EXPECT_EQ(d.clipPlateBytes, static_cast<uint64_t>(kW) * kH * 8);
  EXPECT_EQ(d.clipPlateEvictions, 0u);
}

}  // namespace
}  // namespace mt::engine
