#include "framework/gpu/GpuRuntime.h"

#include <gtest/gtest.h>

#include "framework/ui/render/device/Texture.h"

namespace zk::gpu {
namespace {

TEST(GpuRuntime, CreationRefusals) {
  RuntimeCreateError error;
  RuntimeCreateInfo software;
  software.adapterKind = AdapterKind::Software;
  EXPECT_EQ(GpuPlatform::CreateRuntime(software, &error), nullptr);
  EXPECT_EQ(error.result, GpuResult::Unsupported);
  EXPECT_FALSE(error.message.empty());

  RuntimeCreateInfo second;
  second.adapterIndex = 1;
  EXPECT_EQ(GpuPlatform::CreateRuntime(second, &error), nullptr);
  EXPECT_EQ(error.result, GpuResult::AdapterGone);
  EXPECT_EQ(error.message, "The requested adapter no longer exists.");

  GpuCapabilities old = GpuPlatform::DeviceCapabilities();
  old.featureLevelMajor = 11;
  old.shaderModelMinor = 0;
  old.resourceBindingTier = 1;
  old.rootSignature11 = false;
  EXPECT_EQ(CreateRuntimeWith({}, &error, old), nullptr);
  EXPECT_EQ(error.result, GpuResult::Unsupported);
  EXPECT_EQ(error.unmetRequirements.size(), 4u);

  for (int index : {-1, 0}) {
    RuntimeCreateInfo info;
    info.adapterIndex = index;
    EXPECT_NE(GpuPlatform::CreateRuntime(info, &error), nullptr) << index;
    EXPECT_EQ(error.result, GpuResult::Success);
  }
  EXPECT_NE(GpuPlatform::CreateRuntime({}, nullptr), nullptr);
}

TEST(GpuRuntime, PressureAndAdmission) {
  auto runtime = GpuPlatform::CreateRuntime({}, nullptr);
  ASSERT_NE(runtime, nullptr);
  const auto held = ui::Texture::Create({.format = ui::PixelFormat::R8Unorm, .width = 1000, .height = 1});
  const std::uint64_t used = runtime->MemorySnapshot().usedBytes;
  ASSERT_GE(used, 1000u);
  // 1000 bytes of budget for every 850 in use: 85 %.
  runtime->DebugSetBudgetOverride(used / 85 * 100);
  EXPECT_EQ(runtime->CurrentPressure(), MemoryPressure::Critical);
  EXPECT_FALSE(runtime->WouldAdmit(MemoryCategory::Speculative, 0));
  EXPECT_FALSE(runtime->WouldAdmit(MemoryCategory::Frame, 0));
  runtime->DebugSetBudgetOverride(used / 75 * 100);  // 75 %
  EXPECT_EQ(runtime->CurrentPressure(), MemoryPressure::Soft);
  EXPECT_TRUE(runtime->WouldAdmit(MemoryCategory::Cache, 0));
  EXPECT_FALSE(runtime->WouldAdmit(MemoryCategory::Speculative, 0));
  EXPECT_TRUE(runtime->WouldAdmit(MemoryCategory::Essential, 1ull << 40));
  EXPECT_FALSE(runtime->WouldAdmit(static_cast<MemoryCategory>(5), 0));
  EXPECT_FALSE(runtime->WouldAdmit(static_cast<MemoryCategory>(-1), 0));
  runtime->DebugSetBudgetOverride(1ull << 50);  // plenty
  EXPECT_EQ(runtime->CurrentPressure(), MemoryPressure::None);
  EXPECT_TRUE(runtime->WouldAdmit(MemoryCategory::Speculative, 1000));
  EXPECT_EQ(runtime->MemorySnapshot().budgetBytes, 1ull << 50);
  EXPECT_STREQ(ToString(MemoryPressure::Trimming), "trimming");
  EXPECT_STREQ(ToString(static_cast<MemoryPressure>(7)), "unknown");
}

TEST(GpuRuntime, CallbacksReportAndRefusals) {
  auto runtime = GpuPlatform::CreateRuntime({}, nullptr);
  ASSERT_NE(runtime, nullptr);
  EXPECT_EQ(runtime->RegisterEpochCallback([](std::uint32_t) {}), 1u);
  EXPECT_EQ(runtime->RegisterEpochCallback([](std::uint32_t) {}), 2u);
  runtime->UnregisterEpochCallback(1);
  runtime->UnregisterEpochCallback(42);
  EXPECT_EQ(runtime->RegisterEpochCallback([](std::uint32_t) {}), 3u);

  EXPECT_EQ(runtime->Epoch(), 1u);
  EXPECT_TRUE(runtime->SupportsQueue(QueueKind::Copy));
  EXPECT_FALSE(runtime->SupportsQueue(static_cast<QueueKind>(3)));
  EXPECT_TRUE(runtime->CreateTexture({}).Empty());
  EXPECT_EQ(runtime->CreateTexture({}).generation, 0xFFFFFFFFu);
  EXPECT_EQ(runtime->Status({}), WaitStatus::Unsupported);
  EXPECT_TRUE(runtime->IsRetired({}));
  std::vector<std::uint8_t> bytes;
  EXPECT_FALSE(runtime->ReadbackTexture({}, bytes, 0));
  EXPECT_TRUE(runtime->CreateRenderPipeline({}, nullptr).Empty());
  std::string error;
  runtime->CreateRenderPipeline({}, &error);
  EXPECT_EQ(error, "This GPU backend does not implement render pipeline creation yet.");

  const std::string report = runtime->DiagnosticReport();
  EXPECT_NE(report.find("\n  epoch: 1"), std::string::npos);
  EXPECT_NE(report.find("\n  available: yes"), std::string::npos);
  EXPECT_NE(report.find(" MB working set ("), std::string::npos);
  runtime->DebugForceDeviceRemoval();
  EXPECT_FALSE(runtime->IsAvailable());
  EXPECT_NE(runtime->DiagnosticReport().find("\n  available: no"), std::string::npos);
  EXPECT_EQ(runtime->Epoch(), 1u);
}

}  // namespace
}  // namespace zk::gpu
