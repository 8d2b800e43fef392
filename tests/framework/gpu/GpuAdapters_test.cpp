#include "framework/gpu/GpuAdapters.h"

#include <gtest/gtest.h>

namespace zk::gpu {
namespace {

AdapterDescription Adapter(std::string name, std::uint64_t luid, AdapterKind kind = AdapterKind::Discrete) {
  AdapterDescription a;
  a.name = std::move(name);
  a.luid = luid;
  a.kind = kind;
  return a;
}

AdapterDescription Located(AdapterDescription a, int bus, int device, int function) {
  a.pciBus = bus;
  a.pciDevice = device;
  a.pciFunction = function;
  return a;
}

TEST(GpuAdapters, NameCleanUp) {
  const struct {
    std::string name;
    std::wstring shown;
  } cases[] = {
      {"NVIDIA GeForce RTX 4090", L"NVIDIA RTX 4090"},
      {"AMD Radeon Pro W7600", L"AMD Pro W7600"},
      {"Intel(R) Arc(TM)  A770 ", L"Intel Arc A770"},
      {"\tMaker\xC2\xAE Chip\xE2\x84\xA2 \t X", L"Maker Chip X"},
      {"AMD Radeon", L"AMD Radeon"},  // no trailing space: not the prefix
      {"", L"Graphics Adapter"},
      {" (R) (TM) ", L"Graphics Adapter"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanAdapterName(c.name), c.shown) << c.name;
}

TEST(GpuAdapters, KindAndCodecNames) {
  EXPECT_STREQ(ToString(AdapterKind::Integrated), "Integrated");
  EXPECT_STREQ(ToString(static_cast<AdapterKind>(3)), "Unknown");
  EXPECT_STREQ(ToString(VideoCodec::Hevc10), "HEVC 10-bit");
  EXPECT_STREQ(ToString(VideoCodec::Vc1), "VC-1");
  EXPECT_STREQ(ToString(static_cast<VideoCodec>(9)), "Unknown");
}

TEST(GpuAdapters, ThisMachineHasTheRasterRenderer) {
  const std::vector<AdapterDescription> adapters = GpuPlatform::EnumerateAdapters();
  ASSERT_EQ(adapters.size(), 1u);
  EXPECT_EQ(adapters[0].kind, AdapterKind::Integrated);
  EXPECT_EQ(adapters[0].index, 0);
  EXPECT_NE(adapters[0].luid, 0u);
  EXPECT_GT(adapters[0].sharedMemory, 0u);
  EXPECT_EQ(AutomaticAdapter(adapters, {}, AdapterKind::Discrete), 0);
  EXPECT_EQ(FindAdapter(adapters, IdentityOf(adapters[0])), 0);
  const GpuCapabilities caps = GpuPlatform::DeviceCapabilities();
  EXPECT_TRUE(caps.UnmetRequirements().empty());
  EXPECT_EQ(caps.maxTextureDimension, 16384u);
}

TEST(GpuAdapters, FindAdapter) {
  AdapterDescription a = Adapter("A", 10);
  a.vendorId = 1;
  a.deviceId = 2;
  AdapterDescription b = Adapter("B", 11);
  b.vendorId = 1;
  b.deviceId = 2;
  AdapterDescription soft = Adapter("S", 12, AdapterKind::Software);
  const std::vector<AdapterDescription> adapters = {a, b, soft};

  AdapterIdentity byLuid;
  byLuid.luid = 11;
  EXPECT_EQ(FindAdapter(adapters, byLuid), 1);
  AdapterIdentity wrongVendor = IdentityOf(b);
  wrongVendor.vendorId = 9;  // the luid matches but the ids do not: search by ids finds nothing
  EXPECT_EQ(FindAdapter(adapters, wrongVendor), -1);
  AdapterIdentity movedLuid = IdentityOf(b);
  movedLuid.luid = 99;  // falls back to the ids: the first adapter that agrees
  EXPECT_EQ(FindAdapter(adapters, movedLuid), 0);
  AdapterIdentity byName;
  byName.name = "B";
  EXPECT_EQ(FindAdapter(adapters, byName), 1);
  EXPECT_EQ(FindAdapter(adapters, AdapterIdentity{}), -1);
  AdapterIdentity software;
  software.luid = 12;
  EXPECT_EQ(FindAdapter(adapters, software), -1);
  EXPECT_EQ(AutomaticAdapter({soft, a}, {}, AdapterKind::Discrete), 1);
}

TEST(GpuAdapters, PickerRowsCollapseAndLabel) {
  AdapterDescription first = Located(Adapter("NVIDIA GeForce RTX 4090", 1), 1, 0, 0);
  first.vendorId = 0x10DE;
  first.deviceId = 0x2684;
  AdapterDescription twin = first;
  twin.luid = 2;
  twin.preferenceCount = 1;  // the preferred member leads the row
  AdapterDescription unlocated = Adapter("NVIDIA GeForce RTX 4090", 3);
  unlocated.vendorId = 0x10DE;
  unlocated.deviceId = 0x2684;  // joins the one located group it matches
  const auto rows = BuildAdapterPickerRows({first, twin, unlocated});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].identity, 2u);
  EXPECT_EQ(rows[0].adapterLuids, (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(rows[0].displayName, L"NVIDIA RTX 4090");
  EXPECT_EQ(rows[0].label, L"NVIDIA RTX 4090 (Ded.)");
  EXPECT_TRUE(rows[0].dedicated);
  EXPECT_EQ(rows[0].detail, L"NVIDIA GeForce RTX 4090\nDedicated\nPCI 01:00.0\nID 00000000-00000002");

  AdapterDescription integrated = Adapter("Chip", 0x1234ABCD, AdapterKind::Integrated);
  integrated.sharedMemory = 16ull << 30;
  const auto single = BuildAdapterPickerRows({integrated});
  EXPECT_EQ(single[0].label, L"Chip (Int., 16.0 GB)");
  const auto plain = BuildAdapterPickerRows({Adapter("Plain", 5, static_cast<AdapterKind>(3))});
  EXPECT_EQ(plain[0].label, L"Plain");

  // Alike names without location are told apart by their identifiers, wider when needed.
  const auto alike = BuildAdapterPickerRows({Adapter("Same", 0x11112222), Adapter("Same", 0x33332222)});
  ASSERT_EQ(alike.size(), 2u);
  EXPECT_EQ(alike[0].label, L"Same (ID 11112222)");
  EXPECT_EQ(alike[1].label, L"Same (ID 33332222)");
  const auto distinct = BuildAdapterPickerRows({Adapter("Same", 0x1111), Adapter("Same", 0x2222)});
  EXPECT_EQ(distinct[0].label, L"Same (ID 1111)");
  EXPECT_TRUE(BuildAdapterPickerRows({Adapter("Gone", 0)}).empty());
}

TEST(GpuAdapters, SummaryAndRequirements) {
  GpuCapabilities old;
  old.adapter = Adapter("Old", 1, AdapterKind::Integrated);
  old.featureLevelMajor = 11;
  old.shaderModelMajor = 6;
  old.resourceBindingTier = 1;
  EXPECT_EQ(old.UnmetRequirements().size(), 4u);
  EXPECT_EQ(old.UnmetRequirements()[0], "Feature level 12_0 is required; this adapter reports 11_0.");
  EXPECT_EQ(old.Summary(), "Old (Integrated), driver unknown, FL 11_0, SM 6.0, binding tier 1");
  old.decodeCodecs = {VideoCodec::H264};
  EXPECT_TRUE(old.SupportsDecode(VideoCodec::H264));
  EXPECT_FALSE(old.SupportsEncode(VideoCodec::H264));
}

TEST(GpuAdapters, SoftwareAdapterPermission) {
  const bool before = GpuPlatform::SoftwareAdapterAllowed();
  GpuPlatform::SetSoftwareAdapterAllowed(true);
  EXPECT_TRUE(GpuPlatform::SoftwareAdapterAllowed());
  GpuPlatform::SetSoftwareAdapterAllowed(false);
  EXPECT_EQ(GpuPlatform::SoftwareAdapterAllowed(), before);
}

}  // namespace
}  // namespace zk::gpu
