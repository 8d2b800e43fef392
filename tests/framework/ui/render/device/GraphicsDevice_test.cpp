#include "framework/ui/render/device/GraphicsDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "framework/ui/render/device/GpuWrites.h"
#include "support/SyncHelpers.h"

namespace zk::ui {
namespace {

using platform::testing::Gate;
using platform::testing::TestDeadline;

TEST(GraphicsDevice, DescribesTheProcessorRenderer) {
  auto device = GraphicsDevice::CreateDefault(true, true, 0x1234, {});
  ASSERT_NE(device, nullptr);  // an unknown adapter id falls back to the default
  const GraphicsDeviceCapabilities& caps = device->Capabilities();
  EXPECT_EQ(caps.backend, 1);
  EXPECT_FALSE(caps.hardware);
  EXPECT_FALSE(caps.gpuDecode);
  EXPECT_EQ(caps.adapterName, L"CPU Raster Renderer");
  EXPECT_EQ(caps.maxTextureDimension, 16384u);
  const GraphicsDeviceMemoryInfo memory = device->MemoryInfo();
  EXPECT_TRUE(memory.valid);
  EXPECT_GT(memory.budgetBytes, 0u);
  EXPECT_EQ(device->RemovedReason(), 0);
  EXPECT_FALSE(GraphicsDevice().MemoryInfo().valid);
}

TEST(GraphicsDevice, UploadsAreCheckedBeforeTheyAreMade) {
  auto device = GraphicsDevice::CreateDefault(true, true, 0, {});
  std::vector<std::uint8_t> pixels(16385 * 4, 0x7F);
  EXPECT_EQ(device->CreateBgra8Texture(pixels.data(), 16385, 1), nullptr);
  EXPECT_EQ(device->CreateBgra8Texture(pixels.data(), 0, 1), nullptr);
  EXPECT_EQ(device->CreateBgra8Texture(nullptr, 1, 1), nullptr);
  EXPECT_EQ(GraphicsDevice().CreateBgra8Texture(pixels.data(), 1, 1), nullptr);

  // A texture that would take the device past its budget is refused.
  device->DebugSetBudgetOverride(device->MemoryInfo().usedBytes + 64);
  EXPECT_NE(device->CreateBgra8Texture(pixels.data(), 4, 4), nullptr);  // 64 bytes fit
  EXPECT_EQ(device->CreateBgra8Texture(pixels.data(), 8, 8), nullptr);
  device->DebugSetBudgetOverride(0);

  std::uint16_t halves[3 * 4];
  for (int i = 0; i < 12; ++i) halves[i] = static_cast<std::uint16_t>(0x3C00 + i);
  auto half = device->CreateLinearTextureHalf(halves, 3, 1);
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->format, GraphicsTextureFormat::LinearHalf);
  const auto contents = half->NativeTexture()->Contents();
  EXPECT_EQ(contents->RowBytes(), 24u);
  EXPECT_EQ(std::memcmp(contents->Level(0), halves, 24), 0);
}

TEST(GraphicsDevice, ReadBackChecksFormatAndSize) {
  auto device = GraphicsDevice::CreateDefault(true, true, 0, {});
  const std::uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  auto texture = device->CreateBgra8Texture(pixels, 2, 1);
  std::vector<std::uint8_t> out = {9};
  EXPECT_FALSE(device->ReadBgra8(texture->NativeTexture(), 1, 1, &out));
  EXPECT_FALSE(device->ReadRgb10A2(texture->NativeTexture(), 2, 1, &out));
  EXPECT_EQ(out, std::vector<std::uint8_t>{9});
  ASSERT_TRUE(device->ReadBgra8(texture->NativeTexture(), 2, 1, &out));
  EXPECT_EQ(out, std::vector<std::uint8_t>(pixels, pixels + 8));

  auto word = Texture::Create({.format = PixelFormat::Bgr10A2Unorm, .width = 1, .height = 1});
  const std::uint32_t stored = (3u << 30) | 1023u;  // blue 1023, alpha 3
  ASSERT_TRUE(word->ReplaceRegion(0, 0, 1, 1, &stored, 4));
  ASSERT_TRUE(device->ReadRgb10A2(word.get(), 1, 1, &out));
  std::uint32_t read;
  std::memcpy(&read, out.data(), 4);
  EXPECT_EQ(read, (3u << 30) | (1023u << 20));  // red-low packing: the ten bits moved up
}

TEST(GraphicsDevice, CopiesAndReadsFollowPendingWrites) {
  const TestDeadline deadline;
  auto device = GraphicsDevice::CreateDefault(true, true, 0, {});
  const std::uint8_t zero[4] = {0, 0, 0, 0};
  auto source = device->CreateBgra8Texture(zero, 1, 1);
  auto queue = device->Device()->NewCommandQueue();
  Gate release;
  auto write = queue->NewCommandBuffer();
  Texture* native = source->NativeTexture();
  write->EncodePass([&] {
    release.Wait();
    const std::uint8_t blue[4] = {255, 0, 0, 255};
    return native->ReplaceRegion(0, 0, 1, 1, blue, 4);
  });
  ASSERT_TRUE(PublishMetalGpuWrite(native, write.get(), source));
  write->Commit();

  // The copy is ordered on the queue and published; it answers before the write ends.
  auto copy = device->CopyBgra8Texture(native, 1, 1);
  ASSERT_NE(copy, nullptr);
  release.Open();
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(device->ReadBgra8(copy->NativeTexture(), 1, 1, &out));
  EXPECT_EQ(out, (std::vector<std::uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(device->CopyBgra8Texture(native, 2, 1), nullptr);
}

TEST(GraphicsDevice, SubmissionLock) {
  const TestDeadline deadline;
  auto device = GraphicsDevice::CreateDefault(true, true, 0, {});
  EXPECT_FALSE(device->UiSubmissionRecentlyActive());
  ASSERT_TRUE(device->TryLockSubmission());
  ASSERT_TRUE(device->TryLockSubmission(0));  // recursive on one thread
  device->UnlockSubmission();
  device->UnlockSubmission();
  EXPECT_TRUE(device->UiSubmissionRecentlyActive());

  // Held elsewhere: the try forms fail without waiting long, and the next
  // background lock yields once.
  Gate held;
  Gate done;
  std::thread holder([&] {
    device->LockSubmission();
    held.Open();
    done.Wait();
    device->UnlockSubmission();
  });
  held.Wait();
  EXPECT_FALSE(device->TryLockSubmission(-5));
  EXPECT_FALSE(device->TryLockSubmission(200));
  done.Open();
  holder.join();
  const auto start = std::chrono::steady_clock::now();
  device->LockSubmission();  // sleeps 1 ms after the missed try
  const auto yielded = std::chrono::steady_clock::now() - start;
  device->UnlockSubmission();
  EXPECT_GE(yielded, std::chrono::milliseconds(1));

  UiDeviceBridge empty(nullptr);
  EXPECT_FALSE(empty.TryLockSubmission());
  EXPECT_FALSE(empty.TryLockSubmission(10));
  EXPECT_EQ(empty.NativeDevice(), nullptr);
  empty.UnlockSubmission();
  UiDeviceBridge bridge(device);
  EXPECT_EQ(bridge.NativeDevice(), device->NativeDevice());
  ASSERT_TRUE(bridge.TryLockSubmission());
  bridge.UnlockSubmission();
}

TEST(GraphicsDevice, InterfaceActivityLastsFiftyMilliseconds) {
  auto device = GraphicsDevice::CreateDefault(true, true, 0, {});
  std::int64_t now = 1'000'000;
  device->SetClockForTesting([&] { return now; });
  EXPECT_FALSE(device->UiSubmissionRecentlyActive());  // no attempt yet
  ASSERT_TRUE(device->TryLockSubmission());
  device->UnlockSubmission();
  const struct {
    std::int64_t later;
    bool active;
  } cases[] = {{0, true}, {50'000, true}, {50'001, false}, {51'000, false}, {-1, false}};
  for (const auto& c : cases) {
    now = 1'000'000 + c.later;
    EXPECT_EQ(device->UiSubmissionRecentlyActive(), c.active) << c.later;
  }
}

}  // namespace
}  // namespace zk::ui
