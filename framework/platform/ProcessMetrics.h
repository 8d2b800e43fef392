#pragma once

// The power source, and the CPU time and memory of the running process (shown
// by the resource usage display and used to pace playback and keep media
// resident).
//
// Everything is read from the kernel's files and calls; the roots of /sys and
// /proc are parameters so that tests can give a fake tree. Any thread. Nothing
// throws; a figure that cannot be read is 0 and the record says whether it was
// read at all.

#include <cstdint>
#include <filesystem>

namespace zk::platform {

struct PowerState {
  bool known = false;         // the power supplies could be listed
  bool onBattery = false;     // the machine runs from its battery
  bool lowPowerMode = false;  // the firmware's platform profile is "low-power"
};

// Reads <sysRoot>/class/power_supply: on battery when a system battery is
// present (a "Battery" whose scope is not "Device"), no other supply (mains,
// USB, wireless) reports online 1, and the battery reports "Discharging" or
// another supply reports online 0. Low-power mode from
// <sysRoot>/firmware/acpi/platform_profile.
PowerState ReadPowerState(const std::filesystem::path& sysRoot = "/sys");

struct ProcessCpuTime {
  bool known = false;          // the system answered
  double userSeconds = 0.0;    // user-mode CPU time of all threads, ended ones included
  double systemSeconds = 0.0;  // kernel-mode CPU time
};

ProcessCpuTime CurrentProcessCpuTime();

// Sizes in bytes.
struct ProcessMemory {
  bool known = false;                // the process's own figures or the machine's size were read
  std::uint64_t footprintBytes = 0;  // resident set size (VmRSS)
  std::uint64_t privateBytes = 0;    // anonymous memory: resident (RssAnon) plus swapped out (VmSwap)
  std::uint64_t sharedBytes = 0;     // resident file-backed and shared memory (RssFile + RssShmem)
  std::uint64_t physicalBytes = 0;   // the machine's memory (MemTotal)
  std::uint64_t availableBytes = 0;  // memory available to new work without swapping (MemAvailable)
};

// Reads <procRoot>/self/status and <procRoot>/meminfo.
ProcessMemory CurrentProcessMemory(const std::filesystem::path& procRoot = "/proc");

}  // namespace zk::platform
