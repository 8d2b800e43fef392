#include "engine/frames/ProgramFrameQueue.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

#include "framework/platform/WorkerPool.h"
#include "project/effects/MakeEffect.h"
#include "support/ScopedEnv.h"
#include "support/SequenceBuilder.h"
#include "support/TempDir.h"

namespace mt::engine {
namespace {

using namespace std::chrono_literals;
using project::testing::F;
using project::testing::SequenceBuilder;

struct Device {
  Device() : pool(2), gpu(std::make_shared<zk::ui::GpuDevice>(pool)), device(zk::ui::GraphicsDevice::CreateOn(gpu)) {}
  zk::platform::WorkerPool pool;
  std::shared_ptr<zk::ui::GpuDevice> gpu;
  std::shared_ptr<zk::ui::GraphicsDevice> device;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A 64 x 48 sequence: a white blank clip under a clip whose media is `path`.
project::Project ProjectWith(const std::filesystem::path& path, uint64_t* sequenceId, int32_t mediaW = 32,
                             int32_t mediaH = 24) {
  project::Project project;
  project::MediaItem media;
  media.id = 1;
  media.path = path;
  media.name = L"broken";
  media.width = mediaW;
  media.height = mediaH;
  media.videoStreams = 1;
  media.frameRate = {25, 1};
  media.duration = media.videoDuration = F(100);
  project.AddMedia(media, 0);
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(100)).With([](project::Clip& c) {
    c.kind = project::ClipKind::Blank;
    c.MutableExtras().blankColor = {1.0f, 1.0f, 1.0f, 1.0f};
  });
  b.Video(L"V2").Clip(0, F(100));
  project::Sequence sequence = b.Build();
  sequence.Write().settings.width = 64;
  sequence.Write().settings.height = 48;
  for (project::Track* track : sequence.AllTracks())
    for (size_t i = 0; i < track->ClipCount(); ++i) track->MutableClipAt(i)->motion.CenterIn(64, 48);
  *sequenceId = sequence.Id();
  project.AddSequence(sequence, 0);
  return project;
}

TEST(ProgramFrameQueue, EmptyPlansMissingSequencesAndMissingDevices) {
  Device d;
  ProgramFrameQueue queue;
  // No device yet.
  ProgramFramePlan one;
  one.layers.resize(1);
  auto got = queue.WaitForCompleted(queue.Request(one, false, false), 10s);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->error, "No shared GPU is configured for Program playback.");

  queue.Configure(d.device, nullptr, ProgramFrameWorkload::Interactive);
  got = queue.WaitForCompleted(queue.Request(ProgramFramePlan{}, false, false), 10s);
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->frame);
  EXPECT_TRUE(got->error.empty());

  ProgramFrameQueue::ProjectFrameRequest request;
  request.sequenceId = 424242;
  request.ticks = 7;
  request.revision = 3;
  got = queue.WaitForCompleted(queue.RequestProjectFrame(std::move(request)), 10s);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->error, "The requested sequence no longer exists.");
  EXPECT_EQ(got->sequenceId, 424242u);
  EXPECT_EQ(got->ticks, 7);
  EXPECT_EQ(got->revision, 3u);
}

TEST(ProgramFrameQueue, ADecodeFailureDrawsTheDecodeErrorSlate) {
  zk::test::TempDir dir("vu-frames");
  const auto path = dir.path() / "broken.mp4";
  std::ofstream(path) << "this is not a movie";
  Device d;
  ProgramFrameQueue queue;
  queue.Configure(d.device, nullptr, ProgramFrameWorkload::Interactive);
  uint64_t sequenceId = 0;
  ProgramFrameQueue::ProjectFrameRequest request;
  request.project = ProjectWith(path, &sequenceId);
  request.sequenceId = sequenceId;
  request.ticks = F(3);
  request.readBack = true;
  request.colorTransfer = 1;  // sRGB out, as the slate is drawn
  auto got = queue.WaitForCompleted(queue.RequestProjectFrame(std::move(request)), 20s);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->error.empty()) << got->error;
  ASSERT_EQ(got->issues.size(), 1u);
  const ProgramFrameIssue& issue = got->issues[0];
  EXPECT_EQ(issue.kind, ProgramFrameIssueKind::DecodeError);
  EXPECT_EQ(issue.title, L"MEDIA DECODE ERROR");
  EXPECT_EQ(issue.remedy, L"Use Link Media... in the Project panel, or replace the damaged range.");
  EXPECT_EQ(issue.name, L"broken");
  EXPECT_FALSE(issue.detail.empty());
  EXPECT_FALSE(got->hardwareDecoded);
  ASSERT_TRUE(got->frame && got->frame->pixels);
  // The 32 x 24 slate sits over the middle of the white 64 x 48 frame.
  const auto& px = *got->frame->pixels;
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * got->frame->stride + x * 4 + 1]; };
  EXPECT_LT(at(32, 24), 10);
  EXPECT_GT(at(2, 2), 245);
  EXPECT_GT(at(14, 10), 245);  // just outside: 16..48 x 12..36 is the slate
  EXPECT_GT(at(49, 37), 245);
  EXPECT_LT(at(17, 13), 10);
}

TEST(ProgramFrameQueue, TheDecodeErrorSlateCoversWhereTheSourceWouldBe) {
  // A 128 x 48 source in the 64 x 48 output: the slate is shrunk to 64 x 24
  // and scaled back up, so it covers exactly what the source would.
  struct Case {
    const char* name;
    bool placed;  // a moved and scaled motion, else the standard one
    std::vector<std::pair<int, int>> black;
    std::vector<std::pair<int, int>> white;
  };
  const Case cases[] = {
      {"standard", false, {{1, 1}, {62, 1}, {1, 46}, {62, 46}, {32, 24}}, {}},
      // Anchor 0, position (16, 12), scale 25: the source spans 16..48 x 12..24.
      {"placed", true, {{17, 13}, {46, 22}}, {{14, 13}, {50, 13}, {17, 10}, {17, 26}, {32, 40}}},
  };
  zk::test::TempDir dir("vu-frames");
  const auto path = dir.path() / "broken.mp4";
  std::ofstream(path) << "this is not a movie";
  Device d;
  ProgramFrameQueue queue;
  queue.Configure(d.device, nullptr, ProgramFrameWorkload::Interactive);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t sequenceId = 0;
    project::Project project = ProjectWith(path, &sequenceId, 128, 48);
    if (c.placed) {
      project::Sequence* sequence = project.FindSequence(sequenceId);
      ASSERT_TRUE(sequence);
      project::Clip* clip = sequence->AllTracks()[1]->MutableClipAt(0);
      clip->motion.positionX = zk::ConstantCurve(16.0);
      clip->motion.positionY = zk::ConstantCurve(12.0);
      clip->motion.anchorX = zk::ConstantCurve(0.0);
      clip->motion.anchorY = zk::ConstantCurve(0.0);
      clip->motion.scale = zk::ConstantCurve(25.0);
    }
    ProgramFrameQueue::ProjectFrameRequest request;
    request.project = project;
    request.sequenceId = sequenceId;
    request.ticks = F(3);
    request.readBack = true;
    request.colorTransfer = 1;
    auto got = queue.WaitForCompleted(queue.RequestProjectFrame(std::move(request)), 20s);
    ASSERT_TRUE(got && got->frame && got->frame->pixels);
    ASSERT_EQ(got->issues.size(), 1u);
    const auto& px = *got->frame->pixels;
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * got->frame->stride + x * 4 + 1]; };
    for (auto [x, y] : c.black) EXPECT_LT(at(x, y), 10) << x << "," << y;
    for (auto [x, y] : c.white) EXPECT_GT(at(x, y), 245) << x << "," << y;
  }
}

TEST(ProgramFrameQueue, OnlyTheNewestWaitingRequestIsRendered) {
  Device d;
  ProgramFrameQueue queue;
  queue.Configure(d.device, nullptr, ProgramFrameWorkload::Interactive);
  std::mutex m;
  std::condition_variable cv;
  bool entered = false;
  bool release = false;
  queue.SetSlateRasterizer([&](const project::TitleText& t, int32_t w, int32_t h) {
    {
      std::unique_lock lock(m);
      entered = true;
      cv.notify_all();
      cv.wait_for(lock, 10s, [&] { return release; });
    }
    return DrawSlateBackground(t, w, h);
  });
  ProgramFramePlan slate;
  slate.canvasWidth = slate.outputWidth = 16;
  slate.canvasHeight = slate.outputHeight = 16;
  ProgramVideoLayerPlan layer;
  layer.clip.id = 5;
  layer.issue = ProgramFrameIssue{};
  slate.layers.push_back(layer);
  const uint64_t first = queue.Request(slate, false, false);
  {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return entered; }));
  }
  queue.Request(ProgramFramePlan{}, true, false);
  queue.Request(ProgramFramePlan{}, true, false);
  ProgramFramePlan last;
  last.time = 99;
  last.canvasWidth = last.outputWidth = 8;
  last.canvasHeight = last.outputHeight = 8;
  const uint64_t newest = queue.Request(last, true, false);
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  auto got = queue.WaitForCompleted(newest, 10s);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->ticks, 99);
  EXPECT_TRUE(got->frame);
  EXPECT_FALSE(queue.WaitForCompleted(first, 100ms));
  EXPECT_TRUE(queue.TakeCompleted().empty());  // nothing else was published
  EXPECT_GE(queue.GetDiagnostics().supersededRequests, 1u);
  EXPECT_EQ(queue.GetDiagnostics().completedRequests, 1u);
}

TEST(ProgramFrameQueue, TracesOnlyPlayingFramesIntoNewFiles) {
  zk::test::TempDir dir("vu-trace");
  // Files already there are kept, and a link is never followed.
  zk::test::TempDir elsewhere("vu-trace-target");
  const auto target = elsewhere.path() / "precious.txt";
  std::ofstream(target) << "precious";
  for (int i = 0; i < 3; ++i) std::ofstream(dir.path() / ("program-" + std::to_string(i) + ".csv")) << "keep";
  std::filesystem::create_symlink(target, dir.path() / "program-3.csv");

  zk::test::ScopedEnv env(kProgramTraceDirVariable, dir.path().string());
  Device d;
  uint64_t sequenceId = 0;
  project::Project project = ProjectWith(dir.path() / "none.mp4", &sequenceId);
  {
    ProgramFrameQueue queue;
    queue.Configure(d.device, nullptr, ProgramFrameWorkload::Interactive);
    ProgramFrameQueue::ProjectFrameRequest still;
    still.project = project;
    still.sequenceId = sequenceId;
    ASSERT_TRUE(queue.WaitForCompleted(queue.RequestProjectFrame(std::move(still)), 20s));
    ProgramFrameQueue::ProjectFrameRequest playing;
    playing.project = project;
    playing.sequenceId = sequenceId;
    playing.ticks = F(2);
    playing.playbackHint.playing = true;
    ASSERT_TRUE(queue.WaitForCompleted(queue.RequestProjectFrame(std::move(playing)), 20s));
  }
  EXPECT_EQ(ReadFile(target), "precious");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadFile(dir.path() / ("program-" + std::to_string(i) + ".csv")), "keep");
  std::vector<std::filesystem::path> traces;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (!entry.is_symlink() && ReadFile(entry.path()) != "keep") traces.push_back(entry.path());
  ASSERT_EQ(traces.size(), 1u);
  const std::string text = ReadFile(traces[0]);
  std::istringstream lines(text);
  std::string header, row, extra;
  std::getline(lines, header);
  std::getline(lines, row);
  EXPECT_FALSE(std::getline(lines, extra));  // the still request wrote nothing
  EXPECT_EQ(header.rfind("sequence,ticks,width,height,layers,", 0), 0u);
  EXPECT_EQ(std::count(row.begin(), row.end(), ','), 34);
  EXPECT_EQ(row.rfind(std::to_string(sequenceId) + "," + std::to_string(F(2)) + ",64,48,2,", 0), 0u) << row;
}

TEST(ProgramFrameQueue, PlaybackRunsRenderAheadUpToTheRunDepth) {
  Device d;
  ProgramFrameQueue queue;
  queue.Configure(d.device, nullptr, ProgramFrameWorkload::Interactive);
  queue.SetPlaybackRunDepth(4);
  project::Project project;
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(100)).With([](project::Clip& c) { c.kind = project::ClipKind::Blank; });
  project::Sequence sequence = b.Build();
  sequence.Write().settings.width = 16;
  sequence.Write().settings.height = 16;
  const uint64_t sequenceId = sequence.Id();
  project.AddSequence(sequence, 0);
  ProgramFrameQueue::ProjectFrameRequest playing;
  playing.project = project;
  playing.sequenceId = sequenceId;
  playing.ticks = F(10);
  playing.playbackHint.playing = true;
  const uint64_t serial = queue.RequestProjectFrame(std::move(playing));
  std::vector<ProgramFrameQueue::Completed> got;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (queue.GetDiagnostics().completedRequests < 4 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  std::this_thread::sleep_for(50ms);  // a run that ignored the depth would publish more meanwhile
  EXPECT_EQ(queue.GetDiagnostics().completedRequests, 4u);
  // A quarter second is 7 frames; the depth allows 4.
  EXPECT_EQ(queue.Preparation().targetTicks, F(14));
  got = queue.TakeCompleted();
  ASSERT_GE(got.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(got[i].serial, serial);
    EXPECT_EQ(got[i].ticks, F(10 + static_cast<int64_t>(i)));
  }
  EXPECT_EQ(queue.Preparation().state, ProgramFrameQueue::PreparationState::Ready);
  queue.CancelOutstanding();
}

}  // namespace
}  // namespace mt::engine

namespace mt::engine {
namespace {

TEST(ProgramFrameQueue, OfflineQueuesMeasureTheCompositorOncePerDevice) {
  Device d;
  std::atomic<int> calls{0};
  ProgramFrameQueue queue([&](gfx::VideoCompositor&, const std::shared_ptr<zk::ui::GraphicsDevice>&) {
    ++calls;
    return std::optional<double>(2.5);
  });
  queue.Configure(d.device, nullptr, ProgramFrameWorkload::Offline);
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(queue.WaitForCompleted(queue.Request(ProgramFramePlan{}, false, false), 10s));
  EXPECT_EQ(calls.load(), 1);
  EXPECT_DOUBLE_EQ(queue.CompositorSpeedRatio(), 2.5);
  Device other;
  queue.Configure(other.device, nullptr, ProgramFrameWorkload::Offline);
  ASSERT_TRUE(queue.WaitForCompleted(queue.Request(ProgramFramePlan{}, false, false), 10s));
  EXPECT_EQ(calls.load(), 2);

  std::atomic<int> interactiveCalls{0};
  ProgramFrameQueue viewer([&](gfx::VideoCompositor&, const std::shared_ptr<zk::ui::GraphicsDevice>&) {
    ++interactiveCalls;
    return std::optional<double>(3.0);
  });
  viewer.Configure(d.device, nullptr, ProgramFrameWorkload::Interactive);
  ASSERT_TRUE(viewer.WaitForCompleted(viewer.Request(ProgramFramePlan{}, false, false), 10s));
  EXPECT_EQ(interactiveCalls.load(), 0);
  EXPECT_EQ(viewer.CompositorSpeedRatio(), 0.0);
}

}  // namespace
}  // namespace mt::engine

namespace mt::engine {
namespace {

ProgramFramePlan SmallPlan() {
  ProgramFramePlan plan;
  plan.canvasWidth = plan.outputWidth = 32;
  plan.canvasHeight = plan.outputHeight = 32;
  plan.outputTransfer = 1;  // sRGB
  return plan;
}

ProgramVideoLayerPlan GreyBlank() {
  ProgramVideoLayerPlan layer;
  layer.blank = true;
  layer.clip.id = 1;
  layer.clip.kind = project::ClipKind::Blank;
  layer.clip.timelineDuration = F(10);
  layer.fillColor = {0.5f, 0.5f, 0.5f, 1.0f};
  return layer;
}

uint8_t CentreGreen(const ProgramFrameQueue::Completed& got) {
  return (*got.frame->pixels)[static_cast<size_t>(16) * got.frame->stride + 16 * 4 + 1];
}

TEST(ProgramFrameQueue, BackdropsAndAdjustmentLayersAreDrawn) {
  Device d;
  ProgramFrameQueue queue;
  queue.Configure(d.device, nullptr, ProgramFrameWorkload::Interactive);

  ProgramFramePlan plain = SmallPlan();
  plain.layers.push_back(GreyBlank());
  auto base = queue.WaitForCompleted(queue.Request(plain, false, true), 20s);
  ASSERT_TRUE(base && base->frame && base->frame->pixels) << (base ? base->error : "");

  ProgramFramePlan adjusted = plain;
  ProgramVideoLayerPlan adjustment;
  adjustment.adjustment = true;
  adjustment.role = ProgramLayerRole::Adjustment;
  adjustment.clip.id = 2;
  adjustment.clip.kind = project::ClipKind::Adjustment;
  adjustment.clip.timelineDuration = F(10);
  project::Effect bright = project::MakeEffect(project::EffectType::BrightnessContrast, 3);
  bright.Find(L"Brightness")->value = zk::ConstantCurve(60.0);
  adjustment.clip.effects.push_back(bright);
  adjusted.layers.push_back(adjustment);
  auto got = queue.WaitForCompleted(queue.Request(adjusted, false, true), 20s);
  ASSERT_TRUE(got && got->frame && got->frame->pixels) << (got ? got->error : "");
  EXPECT_TRUE(got->error.empty()) << got->error;
  EXPECT_GT(CentreGreen(*got), CentreGreen(*base) + 10);

  ProgramFramePlan backdrop = SmallPlan();
  ProgramVideoLayerPlan generated;
  generated.backdrop = true;
  generated.role = ProgramLayerRole::Generated;
  generated.clip.id = 3;
  generated.clip.kind = project::ClipKind::Backdrop;
  generated.clip.timelineDuration = F(10);
  generated.clip.motion.CenterIn(32, 32);
  generated.clip.MutableExtras().backdrop.type = project::EffectType::BackdropAurora;
  generated.clip.MutableExtras().backdrop.params = project::MakeEffect(project::EffectType::BackdropAurora, 0).params;
  backdrop.layers.push_back(generated);
  got = queue.WaitForCompleted(queue.Request(backdrop, false, true), 20s);
  ASSERT_TRUE(got && got->frame) << (got ? got->error : "");
  EXPECT_TRUE(got->error.empty()) << got->error;
  EXPECT_TRUE(got->issues.empty());
  // The backdrop is drawn on a transparent plate by its generator effect, not
  // shown as a slate; what the generator paints is the compositor's.
  EXPECT_EQ(got->frame->width, 32);
}

}  // namespace
}  // namespace mt::engine

namespace mt::engine {
namespace {

// A 32 x 32 sequence holding one grey blank clip (id returned) brightened by
// effect 3.
project::Project BrightenedGrey(uint64_t* sequenceId, uint64_t* clipId) {
  project::Project project;
  SequenceBuilder b;
  b.Video(L"V1").Clip(0, F(100)).With([](project::Clip& c) {
    c.kind = project::ClipKind::Blank;
    c.MutableExtras().blankColor = {0.5f, 0.5f, 0.5f, 1.0f};
    project::Effect bright = project::MakeEffect(project::EffectType::BrightnessContrast, 3);
    bright.Find(L"Brightness")->value = zk::ConstantCurve(60.0);
    c.effects.push_back(bright);
  });
  *clipId = b.LastClipId();
  project::Sequence sequence = b.Build();
  sequence.Write().settings.width = 32;
  sequence.Write().settings.height = 32;
  for (project::Track* track : sequence.AllTracks())
    for (size_t i = 0; i < track->ClipCount(); ++i) track->MutableClipAt(i)->motion.CenterIn(32, 32);
  *sequenceId = sequence.Id();
  project.AddSequence(sequence, 0);
  return project;
}

// Holds the worker inside a slate's rasterization until released.
struct SlateGate {
  explicit SlateGate(ProgramFrameQueue& queue) {
    queue.SetSlateRasterizer([this](const project::TitleText& t, int32_t w, int32_t h) {
      {
        std::unique_lock lock(m);
        entered = true;
        cv.notify_all();
        cv.wait_for(lock, 10s, [&] { return released; });
      }
      return DrawSlateBackground(t, w, h);
    });
  }
  bool WaitEntered() {
    std::unique_lock lock(m);
    return cv.wait_for(lock, 10s, [&] { return entered; });
  }
  void Release() {
    {
      std::lock_guard lock(m);
      released = true;
    }
    cv.notify_all();
  }
  static ProgramFramePlan Plan() {
    ProgramFramePlan slate = SmallPlan();
    ProgramVideoLayerPlan layer;
    layer.clip.id = 5;
    layer.issue = ProgramFrameIssue{};
    slate.layers.push_back(layer);
    return slate;
  }
  std::mutex m;
  std::condition_variable cv;
  bool entered = false;
  bool released = false;
};

TEST(ProgramFrameQueue, TakingAndWaitingByTheRules) {
  Device d;
  ProgramFrameQueue queue;
  queue.Configure(d.device, nullptr, ProgramFrameWorkload::Interactive);
  const std::atomic<bool> never{false};
  EXPECT_FALSE(queue.WaitForCompleted(0, never));  // at once: serial 0 is never posted
  EXPECT_TRUE(queue.TakeCompleted(0).empty());

  // Three results in the list, taken oldest first.
  ProgramFramePlan plan = SmallPlan();
  plan.layers.push_back(GreyBlank());
  std::vector<uint64_t> serials;
  for (uint64_t i = 1; i <= 3; ++i) {
    serials.push_back(queue.Request(plan, false, false));
    for (int spin = 0; spin < 4000 && queue.GetDiagnostics().completedRequests < i; ++spin)
      std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(queue.TakeCompleted(0).empty());
  std::vector<ProgramFrameQueue::Completed> first = queue.TakeCompleted(1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].serial, serials[0]);
  std::vector<ProgramFrameQueue::Completed> rest = queue.TakeCompleted(10);
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0].serial, serials[1]);
  EXPECT_EQ(rest[1].serial, serials[2]);
  EXPECT_TRUE(queue.TakeCompleted(10).empty());

  // While the worker is held: a serial that is not the last posted one, and a
  // cancelled wait, return at once without a result.
  SlateGate gate(queue);
  const uint64_t held = queue.Request(SlateGate::Plan(), false, false);
  ASSERT_TRUE(gate.WaitEntered());
  const std::atomic<bool> cancelled{true};
  EXPECT_FALSE(queue.WaitForCompleted(held, cancelled));
  EXPECT_FALSE(queue.WaitForCompleted(held + 1, never));
  gate.Release();
  auto got = queue.WaitForCompleted(held, never);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->serial, held);
  EXPECT_EQ(got->issues.size(), 1u);
}

TEST(ProgramFrameQueue, CancellingSupersedesEverySerialAndKeepsFinishedResults) {
  Device d;
  ProgramFrameQueue queue;
  queue.Configure(d.device, nullptr, ProgramFrameWorkload::Interactive);
  ProgramFramePlan plan = SmallPlan();
  plan.layers.push_back(GreyBlank());
  const uint64_t done = queue.Request(plan, false, false);
  for (int spin = 0; spin < 4000 && queue.GetDiagnostics().completedRequests < 1; ++spin)
    std::this_thread::sleep_for(5ms);
  const uint64_t waiting = queue.Request(plan, false, false);
  EXPECT_FALSE(queue.IsSuperseded(waiting));
  EXPECT_TRUE(queue.IsSuperseded(done));
  queue.CancelOutstanding();
  EXPECT_TRUE(queue.IsSuperseded(done));
  EXPECT_TRUE(queue.IsSuperseded(waiting));
  const uint64_t after = queue.Request(plan, false, false);
  EXPECT_FALSE(queue.IsSuperseded(after));
  ASSERT_TRUE(queue.WaitForCompleted(after, 20s));
  // The first result finished before the cancel and is still there.
  std::vector<ProgramFrameQueue::Completed> left = queue.TakeCompleted();
  EXPECT_TRUE(std::any_of(left.begin(), left.end(), [&](const auto& c) { return c.serial == done; }));
}

TEST(ProgramFrameQueue, PreparationIsOnlyToldForTheLastPostedPlayingRequest) {
  Device d;
  ProgramFrameQueue queue;
  queue.Configure(d.device, nullptr, ProgramFrameWorkload::Interactive);
  uint64_t sequenceId = 0;
  uint64_t clipId = 0;
  const project::Project project = BrightenedGrey(&sequenceId, &clipId);
  ProgramFrameQueue::ProjectFrameRequest playing;
  playing.project = project;
  playing.sequenceId = sequenceId;
  playing.ticks = F(10);
  playing.revision = 4;
  playing.playbackHint.playing = true;
  const uint64_t serial = queue.RequestProjectFrame(playing);
  const auto prepared = queue.GetPlaybackPreparation(serial);
  EXPECT_EQ(prepared.serial, serial);
  EXPECT_EQ(prepared.sequenceId, sequenceId);
  EXPECT_EQ(prepared.revision, 4u);
  EXPECT_EQ(prepared.startTicks, F(10));
  EXPECT_FALSE(prepared.reverse);
  for (uint64_t asked : {uint64_t{0}, serial + 1, serial - 1}) {
    const auto idle = queue.GetPlaybackPreparation(asked);
    EXPECT_EQ(idle.state, ProgramFrameQueue::PreparationState::Idle);
    EXPECT_EQ(idle.serial, 0u);
    EXPECT_EQ(idle.startTicks, 0);
  }
  const uint64_t next = queue.Request(SmallPlan(), false, false);
  EXPECT_EQ(queue.GetPlaybackPreparation(serial).state, ProgramFrameQueue::PreparationState::Idle);
  EXPECT_EQ(queue.GetPlaybackPreparation(serial).serial, 0u);
  (void)next;
  queue.CancelOutstanding();
}

TEST(ProgramFrameQueue, ABypassedEffectIsLeftOutOfTheClipItNames) {
  Device d;
  ProgramFrameQueue queue;
  queue.Configure(d.device, nullptr, ProgramFrameWorkload::Interactive);
  uint64_t sequenceId = 0;
  uint64_t clipId = 0;
  const project::Project project = BrightenedGrey(&sequenceId, &clipId);
  auto centre = [&]() -> int {
    auto got = queue.WaitForCompleted(queue.RequestStillFrame(project, sequenceId, F(5), 0), 20s);
    if (!got || !got->frame || !got->frame->pixels) return -1;
    return CentreGreen(*got);
  };
  const int bright = centre();
  queue.SetPreviewBypassEffect(clipId, 3);
  const int plain = centre();
  queue.SetPreviewBypassEffect(clipId + 1, 3);  // another clip: nothing left out
  const int other = centre();
  queue.SetPreviewBypassEffect(0, 0);
  EXPECT_GT(bright, plain + 10);
  EXPECT_NEAR(plain, 128, 2);  // the clip's own grey, 0.5 as encoded
  EXPECT_EQ(other, bright);
  EXPECT_EQ(centre(), bright);
}

TEST(RenderSequenceFrameToCpu, SizesErrorsAndCancel) {
  Device d;
  ProgramFrameQueue queue;
  queue.Configure(d.device, nullptr, ProgramFrameWorkload::Interactive);
  uint64_t sequenceId = 0;
  uint64_t clipId = 0;
  const project::Project project = BrightenedGrey(&sequenceId, &clipId);
  const std::atomic<bool> never{false};
  std::string error = "untouched";

  struct Case {
    int32_t w, h;
    int32_t gotW, gotH;
  };
  for (const Case& c : {Case{16, 8, 16, 8}, Case{0, 8, 1, 8}, Case{12, -5, 12, 1}}) {
    std::optional<media::VideoFrame> frame =
        RenderSequenceFrameToCpu(queue, project, sequenceId, F(5), c.w, c.h, true, false, never, &error);
    ASSERT_TRUE(frame && frame->pixels) << error;
    EXPECT_EQ(frame->width, c.gotW);
    EXPECT_EQ(frame->height, c.gotH);
  }
  EXPECT_EQ(error, "untouched");

  EXPECT_FALSE(RenderSequenceFrameToCpu(queue, project, sequenceId + 999, 0, 8, 8, true, false, never, &error));
  EXPECT_EQ(error, "The sequence this picture comes from is gone.");
  error = "untouched";
  const std::atomic<bool> cancelled{true};
  EXPECT_FALSE(RenderSequenceFrameToCpu(queue, project, sequenceId, F(5), 8, 8, true, false, cancelled, &error));
  EXPECT_EQ(error, "untouched");
  EXPECT_FALSE(RenderSequenceFrameToCpu(queue, project, sequenceId + 999, 0, 8, 8, true, false, never, nullptr));
}

}  // namespace
}  // namespace mt::engine

namespace mt::engine {
namespace {

TEST(ProgramFrameQueue, CutoutViewClipsShowTheirKeyersMatte) {
  Device d;
  ProgramFrameQueue queue;
  queue.Configure(d.device, nullptr, ProgramFrameWorkload::Interactive);
  uint64_t sequenceId = 0;
  uint64_t clipId = 0;
  project::Project project = BrightenedGrey(&sequenceId, &clipId);
  project::Clip* clip = project.FindSequence(sequenceId)->AllTracks()[0]->MutableClipAt(0);
  clip->effects.clear();
  project::Effect key = project::MakeEffect(project::EffectType::ChromaKey, 4);
  key.Find(L"View")->value = zk::ConstantCurve(2.0);
  clip->effects.push_back(key);
  auto centre = [&]() -> int {
    auto got = queue.WaitForCompleted(queue.RequestStillFrame(project, sequenceId, F(5), 0), 20s);
    if (!got || !got->frame || !got->frame->pixels) return -1;
    return CentreGreen(*got);
  };
  const int picture = centre();
  EXPECT_NEAR(picture, 128, 2);  // the matte view is for previews only
  queue.SetCutoutViewClips({clipId + 1});
  EXPECT_EQ(centre(), picture);
  queue.SetCutoutViewClips({clipId});
  const int matte = centre();
  EXPECT_GT(std::abs(matte - picture), 10) << matte;
  queue.SetCutoutViewClips({});
  EXPECT_EQ(centre(), picture);
}

}  // namespace
}  // namespace mt::engine

namespace mt::engine {
namespace {

TEST(ProgramFrameQueue, RepeatedDecodeFailuresReuseTheSlateAndReportEachTime) {
  zk::test::TempDir dir("vu-frames");
  const auto path = dir.path() / "broken.mp4";
  std::ofstream(path) << "this is not a movie";
  Device d;
  ProgramFrameQueue queue;
  queue.Configure(d.device, nullptr, ProgramFrameWorkload::Interactive);
  uint64_t sequenceId = 0;
  const project::Project project = ProjectWith(path, &sequenceId);
  for (int64_t frame : {3, 4, 5}) {
    ProgramFrameQueue::ProjectFrameRequest request;
    request.project = project;
    request.sequenceId = sequenceId;
    request.ticks = F(frame);
    request.readBack = true;
    auto got = queue.WaitForCompleted(queue.RequestProjectFrame(std::move(request)), 20s);
    ASSERT_TRUE(got && got->frame);
    ASSERT_EQ(got->issues.size(), 1u);
    EXPECT_EQ(got->issues[0].title, L"MEDIA DECODE ERROR");
    EXPECT_EQ(got->issues[0].time, F(frame));
  }
  EXPECT_EQ(queue.GetDiagnostics().titleRasterizes, 1u);
}

}  // namespace
}  // namespace mt::engine
