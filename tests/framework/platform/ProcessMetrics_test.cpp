#include "framework/platform/ProcessMetrics.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace zk::platform {
namespace {

// A fake /sys tree in a temp folder.
class PowerStateTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(root_ / "class" / "power_supply"); }

  void Write(const std::filesystem::path& relative, const std::string& text) {
    const std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  void Supply(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [file, value] : files)
      Write(std::filesystem::path("class/power_supply") / name / file, value + "\n");
  }

  zk::test::TempDir temp_{"sys"};
  std::filesystem::path root_ = temp_.path();
};

TEST_F(PowerStateTest, Cases) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> supplies;
    bool onBattery;
  };
  const std::vector<Case> cases = {
      {"desktop without supplies", {}, false},
      {"laptop unplugged",
       {{"AC", {{"type", "Mains"}, {"online", "0"}}}, {"BAT0", {{"type", "Battery"}, {"status", "Unknown"}}}},
       true},
      {"laptop plugged in and full",
       {{"AC", {{"type", "Mains"}, {"online", "1"}}}, {"BAT0", {{"type", "Battery"}, {"status", "Full"}}}},
       false},
      {"battery discharging, no mains entry", {{"BAT1", {{"type", "Battery"}, {"status", "Discharging"}}}}, true},
      {"USB-C charger online",
       {{"ucsi", {{"type", "USB"}, {"online", "1"}}}, {"BAT0", {{"type", "Battery"}, {"status", "Discharging"}}}},
       false},
      {"only a mouse battery",
       {{"AC", {{"type", "Mains"}, {"online", "0"}}},
        {"hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"status", "Discharging"}}}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root_ / "class" / "power_supply");
    std::filesystem::create_directories(root_ / "class" / "power_supply");
    for (const auto& [name, files] : c.supplies) Supply(name, files);
    const PowerState state = ReadPowerState(root_);
    EXPECT_TRUE(state.known);
    EXPECT_EQ(state.onBattery, c.onBattery);
    EXPECT_FALSE(state.lowPowerMode);
  }
}

TEST_F(PowerStateTest, LowPowerProfileAndMissingTree) {
  Write("firmware/acpi/platform_profile", "low-power\n");
  EXPECT_TRUE(ReadPowerState(root_).lowPowerMode);
  Write("firmware/acpi/platform_profile", "balanced\n");
  EXPECT_FALSE(ReadPowerState(root_).lowPowerMode);

  const PowerState missing = ReadPowerState(root_ / "nothing-here");
  EXPECT_FALSE(missing.known);
  EXPECT_FALSE(missing.onBattery);
}

TEST(ProcessFiguresTest, CpuTimeGrowsWithWork) {
  const ProcessCpuTime before = CurrentProcessCpuTime();
  ASSERT_TRUE(before.known);
  EXPECT_GE(before.userSeconds, 0.0);
  EXPECT_GE(before.systemSeconds, 0.0);
  // Spin until the user time visibly moves (the kernel counts in ticks).
  volatile std::uint64_t sink = 0;
  ProcessCpuTime after = before;
  for (int round = 0; round < 2000 && after.userSeconds <= before.userSeconds; ++round) {
    for (int i = 0; i < 1000000; ++i) sink = sink + static_cast<std::uint64_t>(i);
    after = CurrentProcessCpuTime();
  }
  EXPECT_GT(after.userSeconds, before.userSeconds);
}

TEST(ProcessFiguresTest, MemoryIsPlausible) {
  const ProcessMemory memory = CurrentProcessMemory();
  ASSERT_TRUE(memory.known);
  EXPECT_GT(memory.footprintBytes, 1024u * 1024u) << "a running test program holds more than a mebibyte";
  EXPECT_GT(memory.privateBytes, 0u);
  EXPECT_LE(memory.footprintBytes, memory.physicalBytes);
  EXPECT_GT(memory.availableBytes, 0u);
  EXPECT_LE(memory.availableBytes, memory.physicalBytes);
  EXPECT_EQ(memory.footprintBytes % 1024u, 0u);
}

TEST(ProcessFiguresTest, MemoryFromFakeProc) {
  const zk::test::TempDir temp("proc");
  const std::filesystem::path& root = temp.path();
  std::filesystem::create_directories(root / "self");
  std::ofstream(root / "self" / "status") << "Name:\tvedirudedez\nVmRSS:\t  2048 kB\nRssAnon:\t 1000 kB\n"
                                             "RssFile:\t 900 kB\nRssShmem:\t 148 kB\nVmSwap:\t 24 kB\n";
  std::ofstream(root / "meminfo") << "MemTotal:       16384000 kB\nMemFree:  1 kB\nMemAvailable:    8192000 kB\n";
  const ProcessMemory memory = CurrentProcessMemory(root);
  EXPECT_TRUE(memory.known);
  EXPECT_EQ(memory.footprintBytes, 2048u * 1024u);
  EXPECT_EQ(memory.privateBytes, 1024u * 1024u);
  EXPECT_EQ(memory.sharedBytes, 1048u * 1024u);
  EXPECT_EQ(memory.physicalBytes, std::uint64_t{16384000} * 1024u);
  EXPECT_EQ(memory.availableBytes, std::uint64_t{8192000} * 1024u);

  const ProcessMemory none = CurrentProcessMemory(root / "missing");
  EXPECT_FALSE(none.known);
  EXPECT_EQ(none.footprintBytes, 0u);
}

}  // namespace
}  // namespace zk::platform
