#include "framework/ui/render/GpuRenderPath.h"

#include <gtest/gtest.h>

#include <cstring>

#include "framework/ui/render/device/CommandQueue.h"
#include "framework/ui/render/device/GpuWrites.h"
#include "support/SyncHelpers.h"

namespace zk::ui::render {
namespace {

using platform::testing::Gate;
using platform::testing::TestDeadline;
using platform::testing::WaitUntil;

const zk::Color kClear{0, 0, 1, 1};  // blue

// Draws one frame and waits for it, so that frames never pile up in a test.
bool Frame(GpuRenderPath& path, const std::function<void(DisplayList&)>& record = {}) {
  DisplayList* list = path.BeginFrame();
  if (list == nullptr) return false;
  if (record) record(*list);
  const std::uint64_t before = path.SubmittedFrames();
  if (!path.EndFrame(list, kClear, 1.0f)) return false;
  return WaitUntil([&] { return path.ReadCompleteValue() >= before + 1; }, "a frame to complete");
}

std::vector<std::uint8_t> Pixel(const std::vector<std::uint8_t>& pixels, std::uint32_t width, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
  return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

class FakeLayer : public DrawableLayer {
 public:
  std::shared_ptr<Texture> NextDrawable() override {
    if (advanceOnDrawable) *now += *advanceOnDrawable;
    if (!giveDrawables) return nullptr;
    return Texture::Create({.format = PixelFormat::Bgra8Unorm,
                            .width = width,
                            .height = height,
                            .usage = kUsageRenderTarget | kUsageShaderRead});
  }
  void Present(const std::shared_ptr<Texture>&) override { ++presented; }
  void SetDrawableSize(std::uint32_t w, std::uint32_t h) override {
    width = w;
    height = h;
  }
  int MaximumFramesPerSecond() const override { return fps; }

  int fps = 0;
  bool giveDrawables = true;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::atomic<int> presented{0};
  std::chrono::steady_clock::time_point* now = nullptr;
  std::optional<std::chrono::nanoseconds> advanceOnDrawable;
};

TEST(GpuRenderPath, PacingBufferGrowthAndCostTables) {
  const struct {
    int fps;
    std::int64_t nanos;
  } pacing[] = {{0, 12500000}, {-1, 12500000}, {60, 12500000}, {120, 6250000}, {144, 5208000}};
  for (const auto& c : pacing) EXPECT_EQ(PacingIntervalNanos(c.fps), c.nanos) << c.fps;

  const struct {
    std::size_t current;
    std::size_t bytes;
    std::size_t grown;
  } growth[] = {{0, 0, 4096},      {0, 100, 4096},  {4096, 4097, 8192}, {8192, 100, 8192},
                {0, 10000, 16384}, {300, 256, 300}, {300, 301, 600}};
  for (const auto& c : growth) EXPECT_EQ(GrownBufferLength(c.current, c.bytes), c.grown) << c.current << " " << c.bytes;

  const CostSummary none = SummarizeCosts({});
  EXPECT_EQ(none.samples, 0u);
  EXPECT_EQ(none.maxMs, 0.0);
  const CostSummary three = SummarizeCosts({3, 1, 2});
  EXPECT_EQ(three.p50Ms, 2.0);
  EXPECT_EQ(three.p99Ms, 3.0);
  EXPECT_EQ(three.maxMs, 3.0);
  std::vector<double> hundred;
  for (int i = 100; i >= 1; --i) hundred.push_back(i);
  const CostSummary spread = SummarizeCosts(hundred);
  EXPECT_EQ(spread.p50Ms, 51.0);
  EXPECT_EQ(spread.p99Ms, 100.0);
  EXPECT_EQ(spread.samples, 100u);
}

TEST(GpuRenderPath, OffscreenFramesDrawAndReadBack) {
  const TestDeadline deadline;
  GpuRenderPath path;
  ASSERT_TRUE(path.InitializeOffscreen(8, 4, nullptr));
  EXPECT_TRUE(path.IsValid());
  ASSERT_TRUE(Frame(path));  // an empty frame still clears
  std::vector<std::uint8_t> pixels;
  std::uint32_t w = 0, h = 0;
  ASSERT_TRUE(path.ReadTarget(pixels, w, h));
  EXPECT_EQ(w, 8u);
  EXPECT_EQ(Pixel(pixels, w, 7, 3), (std::vector<std::uint8_t>{255, 0, 0, 255}));

  ASSERT_TRUE(Frame(path, [](DisplayList& list) {
    list.AddRect({1, 1, 2, 2}, 0xFFFF0000u);
    list.AddText({0, 0, 8, 4}, 0xFF000000u, L"no atlas", 10, 0, 0);
  }));
  ASSERT_TRUE(path.ReadTarget(pixels, w, h));
  EXPECT_EQ(Pixel(pixels, w, 1, 1), (std::vector<std::uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(Pixel(pixels, w, 3, 1), (std::vector<std::uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(path.DeferredCommands(), 1u);  // text without an atlas
  EXPECT_EQ(path.SubmitCost().samples, 2u);
  path.ResetCosts();
  EXPECT_EQ(path.BatchCost().samples, 0u);
  EXPECT_NE(path.DiagnosticReport().find("backend=raster device=\"CPU Raster Renderer\" presented=0"),
            std::string::npos);
  EXPECT_EQ(path.PrimitiveBufferLength(1), 4096u);

  path.DebugForceDeviceRemoval();
  EXPECT_FALSE(path.IsValid());
  EXPECT_EQ(path.BeginFrame(), nullptr);
}

TEST(GpuRenderPath, CaptureAndBackdrop) {
  const TestDeadline deadline;
  GpuRenderPath path;
  ASSERT_TRUE(path.InitializeOffscreen(4, 4, nullptr));
  std::vector<std::uint8_t> pixels;
  std::uint32_t w = 0, h = 0;
  EXPECT_FALSE(path.TakeCapture(pixels, w, h));

  const std::vector<std::uint8_t> green = {0, 255, 0, 255};
  auto large = Texture::Create({.format = PixelFormat::Bgra8Unorm, .width = 6, .height = 6});
  std::vector<std::uint8_t> fill(6 * 6 * 4);
  for (std::size_t i = 0; i < fill.size(); i += 4) std::memcpy(&fill[i], green.data(), 4);
  ASSERT_TRUE(large->ReplaceRegion(0, 0, 6, 6, fill.data(), 24));
  auto small = Texture::Create({.format = PixelFormat::Bgra8Unorm, .width = 3, .height = 6});
  ASSERT_TRUE(small->ReplaceRegion(0, 0, 3, 6, fill.data(), 24));

  DisplayList* list = path.BeginFrame();
  ASSERT_NE(list, nullptr);
  path.SetBackdropTexture(large.get());
  list->AddRect({0, 0, 1, 1}, 0xFFFF0000u);
  path.RequestCapture();
  ASSERT_TRUE(path.EndFrame(list, kClear, 1));
  ASSERT_TRUE(path.TakeCapture(pixels, w, h));
  EXPECT_FALSE(path.TakeCapture(pixels, w, h));  // once
  EXPECT_EQ(Pixel(pixels, w, 3, 3), green);      // the backdrop shows under the interface
  EXPECT_EQ(Pixel(pixels, w, 0, 0), (std::vector<std::uint8_t>{0, 0, 255, 255}));

  list = path.BeginFrame();
  ASSERT_NE(list, nullptr);
  path.SetBackdropTexture(small.get());  // narrower than the target: cleared instead
  path.RequestCapture();
  ASSERT_TRUE(path.EndFrame(list, kClear, 1));
  ASSERT_TRUE(path.TakeCapture(pixels, w, h));
  EXPECT_EQ(Pixel(pixels, w, 0, 0), (std::vector<std::uint8_t>{255, 0, 0, 255}));
}

TEST(GpuRenderPath, LayerPacingAndRefusals) {
  const TestDeadline deadline;
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  auto layer = std::make_shared<FakeLayer>();
  layer->now = &now;
  GpuRenderPath path;
  path.SetClockForTesting([&] { return now; });
  ASSERT_TRUE(path.Initialize(layer, 4, 4));
  EXPECT_EQ(path.MinPresentIntervalNanos(), 12500000);
  EXPECT_EQ(layer->width, 4u);

  ASSERT_TRUE(Frame(path));
  EXPECT_EQ(path.PresentedFrames(), 1u);
  EXPECT_TRUE(WaitUntil([&] { return layer->presented.load() == 1; }, "the drawable to be presented"));
  now += std::chrono::milliseconds(12);  // ahead of the pacing interval
  EXPECT_EQ(path.BeginFrame(), nullptr);
  EXPECT_EQ(path.DisplayNotReadyFrames(), 1u);
  now += std::chrono::milliseconds(1);
  // A slow drawable skips the next frame.
  layer->advanceOnDrawable = std::chrono::milliseconds(5);
  ASSERT_TRUE(Frame(path));
  layer->advanceOnDrawable.reset();
  now += std::chrono::milliseconds(20);
  EXPECT_EQ(path.BeginFrame(), nullptr);
  EXPECT_EQ(path.DisplayNotReadyFrames(), 2u);

  // No drawable: refused, and the slot stays held for the next frame.
  layer->giveDrawables = false;
  DisplayList* list = path.BeginFrame();
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(path.EndFrame(list, kClear, 1));
  EXPECT_EQ(path.SubmitRefusedFrames(), 1u);
  layer->giveDrawables = true;
  ASSERT_TRUE(Frame(path));
  EXPECT_EQ(path.PresentedFrames(), 3u);
}

TEST(GpuRenderPath, AtMostThreeFramesInFlight) {
  const TestDeadline deadline;
  GpuRenderPath path;
  ASSERT_TRUE(path.InitializeOffscreen(4, 4, nullptr));
  // Frames that sample an adopted texture wait for its writer, which finishes late.
  auto device = GpuDevice::SystemDefault();
  auto queue = device->NewCommandQueue();
  auto video = Texture::Create({.format = PixelFormat::Bgra8Unorm, .width = 2, .height = 2});
  Gate release;
  auto write = queue->NewCommandBuffer();
  write->EncodePass([&] { return release.Wait(); });
  ASSERT_TRUE(PublishMetalGpuWrite(video.get(), write.get(), video));
  write->Commit();
  for (int i = 0; i < 3; ++i) {
    DisplayList* list = path.BeginFrame();
    ASSERT_NE(list, nullptr) << i;
    const std::uint32_t slot = path.AdoptMetalTexture(video.get(), video.get(), 2, 2, 1);
    ASSERT_NE(slot, kNoImage);
    list->AddImage({0, 0, 4, 4}, slot, 1);
    ASSERT_TRUE(path.EndFrame(list, kClear, 1));
  }
  EXPECT_EQ(path.BeginFrame(), nullptr);
  EXPECT_EQ(path.DisplayNotReadyFrames(), 1u);
  release.Open();
  EXPECT_TRUE(WaitUntil([&] { return path.ReadCompleteValue() == 3; }, "three frames to complete"));
  EXPECT_NE(path.BeginFrame(), nullptr);
}

TEST(GpuRenderPath, ImageTableUploadsOnceAndRetiresLate) {
  const TestDeadline deadline;
  GpuRenderPath path;
  ASSERT_TRUE(path.InitializeOffscreen(4, 4, nullptr));
  const std::vector<std::uint8_t> pixels(2 * 2 * 4, 200);
  int keyA = 0, keyB = 0;
  const std::uint32_t a = path.AcquireImage(&keyA, pixels.data(), 2, 2, 1, false, false);
  ASSERT_NE(a, kNoImage);
  const auto firstContents = path.ImageTexture(a)->Contents();
  EXPECT_EQ(path.AcquireImage(&keyA, pixels.data(), 2, 2, 1, false, false), a);
  EXPECT_EQ(path.ImageTexture(a)->Contents(), firstContents);  // no upload
  EXPECT_EQ(path.AcquireImage(&keyA, pixels.data(), 2, 2, 2, false, false), a);
  EXPECT_NE(path.ImageTexture(a)->Contents(), firstContents);  // a new buffer in the same slot
  EXPECT_EQ(firstContents->Bytes()[0], 200);

  // Another size: another slot; the old one binds its texture until retired.
  const std::uint32_t resized = path.AcquireImage(&keyA, pixels.data(), 1, 2, 3, false, false);
  EXPECT_NE(resized, a);
  EXPECT_NE(path.ImageTexture(a), nullptr);
  EXPECT_EQ(path.LiveImages(), 1u);
  // Released and acquired in the same frame: the released slot is not reused.
  path.ReleaseImage(&keyA);
  const std::uint32_t b = path.AcquireImage(&keyB, pixels.data(), 2, 2, 1, true, false);
  EXPECT_NE(b, a);
  EXPECT_NE(b, resized);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(Frame(path));
  EXPECT_EQ(path.RetiredImages(), 0u);  // retired at the start of the fifth frame
  ASSERT_TRUE(Frame(path));
  EXPECT_EQ(path.RetiredImages(), 2u);
  EXPECT_EQ(path.ImageTexture(a), nullptr);
  int keyC = 0;
  const std::uint32_t c = path.AcquireImage(&keyC, pixels.data(), 2, 2, 1, false, false);
  EXPECT_TRUE(c == a || c == resized);  // freed slots are reused

  // Sizes past the device's limits are refused, never made short.
  const std::vector<std::uint8_t> wide(16385 * 4);
  EXPECT_EQ(path.AcquireImage(&keyC, wide.data(), 16385, 1, 1, false, false), kNoImage);
  const std::shared_ptr<GpuDevice> device = GpuDevice::SystemDefault();
  device->DebugSetWorkingSetOverride(device->CurrentAllocatedSize() + 100);
  const std::vector<std::uint8_t> big(8 * 8 * 4);
  int keyD = 0;
  EXPECT_EQ(path.AcquireImage(&keyD, big.data(), 8, 8, 1, false, false), kNoImage);
  EXPECT_NE(path.AcquireImage(&keyD, big.data(), 2, 2, 1, false, false), kNoImage);
  device->DebugSetWorkingSetOverride(0);
  EXPECT_EQ(path.AcquireImage(nullptr, pixels.data(), 2, 2, 1, false, false), kNoImage);
  EXPECT_EQ(path.AcquireImage(&keyC, pixels.data(), 0, 2, 1, false, false), kNoImage);
  EXPECT_EQ(path.AdoptGpuTexture(&keyC, {}, 2, 2, 1, false, false, {}), kNoImage);
  EXPECT_EQ(path.AdoptSharedImage(&keyC, nullptr, 2, 2), kNoImage);
}

TEST(GpuRenderPath, AdoptedTexturesRetireWhenNoLongerAdopted) {
  const TestDeadline deadline;
  GpuRenderPath path;
  ASSERT_TRUE(path.InitializeOffscreen(4, 4, nullptr));
  auto video = Texture::Create({.format = PixelFormat::Bgr10A2Unorm, .width = 2, .height = 2});
  auto wrongFormat = Texture::Create({.format = PixelFormat::Rgba16Float, .width = 2, .height = 2});
  int key = 0;
  DisplayList* list = path.BeginFrame();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(path.AdoptMetalTexture(&key, wrongFormat.get(), 2, 2, 1), kNoImage);
  EXPECT_EQ(path.AdoptMetalTexture(&key, video.get(), 3, 2, 1), kNoImage);
  const std::uint32_t slot = path.AdoptMetalTexture(&key, video.get(), 2, 2, 1);
  ASSERT_NE(slot, kNoImage);
  EXPECT_EQ(path.AdoptMetalTexture(&key, video.get(), 2, 2, 2), slot);
  EXPECT_EQ(path.ReadTextureCount(), 1u);  // listed once
  ASSERT_TRUE(path.EndFrame(list, kClear, 1));
  ASSERT_TRUE(WaitUntil([&] { return path.ReadCompleteValue() == 1; }, "the first frame"));
  // Adopted at frame 0: after eight more committed frames it is scheduled,
  // four frames later freed.
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(Frame(path));
  EXPECT_EQ(path.RetiredImages(), 0u);
  EXPECT_EQ(path.LiveImages(), 0u);  // scheduled, no longer live
  ASSERT_TRUE(Frame(path));
  EXPECT_EQ(path.RetiredImages(), 1u);
}

// An atlas whose rows change on request.
class FakeAtlas : public GlyphAtlasSource {
 public:
  FakeAtlas() : pixels(std::size_t{kSize} * kSize, 0) {}
  GlyphRunPlacement AcquireRun(const DisplayList&, const TextRunRef&, float) override {
    GlyphRunPlacement p;
    p.valid = true;
    p.uv[2] = 4.0f / kSize;
    p.uv[3] = 4.0f / kSize;
    p.width = 4;
    p.height = 4;
    p.advance = 4;
    p.lineHeight = 4;
    return p;
  }
  GlyphRunPlacement AcquireIcon(std::string_view, float, float) override { return {}; }
  void BeginFrame() override {}
  std::uint64_t Generation() const override { return generation; }
  std::uint32_t DirtyRowBegin() const override { return dirtyBegin; }
  std::uint32_t DirtyRowEnd() const override { return dirtyEnd; }
  const std::uint8_t* Pixels() const override { return pixels.data(); }
  void MarkUploaded() override { dirtyBegin = dirtyEnd = 0; }
  void Clear() override { ++generation; }
  std::size_t EntryCount() const override { return 1; }

  std::vector<std::uint8_t> pixels;
  std::uint64_t generation = 1;
  std::uint32_t dirtyBegin = 0;
  std::uint32_t dirtyEnd = 0;
};

TEST(GpuRenderPath, AtlasRowsUploadAndTextDraws) {
  const TestDeadline deadline;
  GpuRenderPath path;
  ASSERT_TRUE(path.InitializeOffscreen(8, 8, nullptr));
  FakeAtlas atlas;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) atlas.pixels[static_cast<std::size_t>(y) * FakeAtlas::kSize + x] = 255;
  }
  path.SetGlyphAtlas(&atlas);
  ASSERT_TRUE(Frame(path, [](DisplayList& list) { list.AddText({2, 2, 4, 4}, 0xFFFFFFFFu, L"a", 10, 0, 0); }));
  EXPECT_EQ(path.AtlasUploads(), 1u);  // the first frame uploads everything
  std::vector<std::uint8_t> pixels;
  std::uint32_t w = 0, h = 0;
  ASSERT_TRUE(path.ReadTarget(pixels, w, h));
  EXPECT_EQ(Pixel(pixels, w, 3, 3), (std::vector<std::uint8_t>{255, 255, 255, 255}));  // full coverage: white
  EXPECT_EQ(Pixel(pixels, w, 0, 0), (std::vector<std::uint8_t>{255, 0, 0, 255}));

  ASSERT_TRUE(Frame(path));  // unchanged generation: nothing to upload
  EXPECT_EQ(path.AtlasUploads(), 1u);
  atlas.generation = 2;
  atlas.dirtyBegin = 10;
  atlas.dirtyEnd = 12;
  atlas.pixels[std::size_t{11} * FakeAtlas::kSize] = 77;
  ASSERT_TRUE(Frame(path));
  EXPECT_EQ(path.AtlasUploads(), 2u);
  path.InvalidateGlyphCache();  // the next frame uploads all rows again
  ASSERT_TRUE(Frame(path));
  EXPECT_EQ(path.AtlasUploads(), 3u);
  EXPECT_EQ(path.GlyphRunsCached(), 1u);
}

TEST(GpuRenderPath, CostSamplesKeepTheLatest4096) {
  const TestDeadline deadline;
  GpuRenderPath path;
  ASSERT_TRUE(path.InitializeOffscreen(1, 1, nullptr));
  while (path.SubmittedFrames() < 5000) {
    DisplayList* list = path.BeginFrame();
    if (list == nullptr) {  // three frames in flight: let them finish
      const std::uint64_t submitted = path.SubmittedFrames();
      ASSERT_TRUE(WaitUntil([&] { return path.ReadCompleteValue() == submitted; }, "the frames in flight"));
      continue;
    }
    ASSERT_TRUE(path.EndFrame(list, kClear, 1));
  }
  EXPECT_EQ(path.SubmitCost().samples, 4096u);
  EXPECT_EQ(path.PresentCost().samples, 4096u);
  EXPECT_EQ(path.DroppedFrames(), 0u);
}

TEST(GpuRenderPath, FramesInFlightOutliveTheirPath) {
  const TestDeadline deadline;
  auto video = Texture::Create({.format = PixelFormat::Bgra8Unorm, .width = 2, .height = 2});
  auto queue = GpuDevice::SystemDefault()->NewCommandQueue();
  Gate release;
  auto write = queue->NewCommandBuffer();
  write->EncodePass([&] { return release.Wait(); });
  ASSERT_TRUE(PublishMetalGpuWrite(video.get(), write.get(), video));
  write->Commit();
  {
    GpuRenderPath path;
    ASSERT_TRUE(path.InitializeOffscreen(4, 4, nullptr));
    DisplayList* list = path.BeginFrame();
    ASSERT_NE(list, nullptr);
    const std::uint32_t slot = path.AdoptMetalTexture(video.get(), video.get(), 2, 2, 1);
    for (int i = 0; i < 50; ++i) list->AddImage({0, 0, 4, 4}, slot, 0.5f);
    ASSERT_TRUE(path.EndFrame(list, kClear, 1));
  }  // the path is gone while its frame waits for the video write
  release.Open();
  write->WaitUntilCompleted();
  // The frame held the video texture until it ran; it lets go once done.
  EXPECT_TRUE(WaitUntil([&] { return video.use_count() == 1; }, "the orphaned frame to finish"));
}

}  // namespace
}  // namespace zk::ui::render
