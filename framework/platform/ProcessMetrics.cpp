#include "framework/platform/ProcessMetrics.h"

#include <sys/resource.h>

#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace zk::platform {
namespace {

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

std::string ReadValue(const std::filesystem::path& path) {
  const std::optional<std::string> text = ReadSmallFile(path);
  return text ? std::string(Trim(*text)) : std::string();
}

// The value of a "Key:   1234 kB" line in bytes; none when the key is missing.
std::optional<std::uint64_t> KilobyteField(std::string_view text, std::string_view key) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ':') continue;
    const std::string_view value = Trim(line.substr(key.size() + 1));
    std::uint64_t kilobytes = 0;
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), kilobytes);
    if (ec != std::errc() || ptr == value.data()) return std::nullopt;
    return kilobytes * 1024u;
  }
  return std::nullopt;
}

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1000000.0;
}

}  // namespace

PowerState ReadPowerState(const std::filesystem::path& sysRoot) {
  PowerState state;
  state.lowPowerMode = ReadValue(sysRoot / "firmware" / "acpi" / "platform_profile") == "low-power";

  bool batteryPresent = false;
  bool batteryDischarging = false;
  bool externalOnline = false;
  bool externalOffline = false;
  std::error_code error;
  std::filesystem::directory_iterator it(sysRoot / "class" / "power_supply", error);
  if (error) return state;
  state.known = true;
  for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
    const std::filesystem::path supply = it->path();
    const std::string type = ReadValue(supply / "type");
    if (type == "Battery") {
      // Batteries of mice and keyboards say scope "Device"; they do not
      // power the machine.
      if (ReadValue(supply / "scope") == "Device") continue;
      batteryPresent = true;
      if (ReadValue(supply / "status") == "Discharging") batteryDischarging = true;
    } else if (!type.empty()) {
      const std::string online = ReadValue(supply / "online");
      if (online == "1") externalOnline = true;
      if (online == "0") externalOffline = true;
    }
  }
  state.onBattery = batteryPresent && !externalOnline && (batteryDischarging || externalOffline);
  return state;
}

ProcessCpuTime CurrentProcessCpuTime() {
  ProcessCpuTime time;
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return time;
  time.known = true;
  time.userSeconds = Seconds(usage.ru_utime);
  time.systemSeconds = Seconds(usage.ru_stime);
  return time;
}

ProcessMemory CurrentProcessMemory(const std::filesystem::path& procRoot) {
  ProcessMemory memory;
  if (const std::optional<std::string> status = ReadSmallFile(procRoot / "self" / "status")) {
    if (const auto rss = KilobyteField(*status, "VmRSS")) {
      memory.known = true;
      memory.footprintBytes = *rss;
    }
    memory.privateBytes = KilobyteField(*status, "RssAnon").value_or(0) + KilobyteField(*status, "VmSwap").value_or(0);
    memory.sharedBytes = KilobyteField(*status, "RssFile").value_or(0) + KilobyteField(*status, "RssShmem").value_or(0);
  }
  if (const std::optional<std::string> meminfo = ReadSmallFile(procRoot / "meminfo")) {
    if (const auto total = KilobyteField(*meminfo, "MemTotal")) {
      memory.known = true;
      memory.physicalBytes = *total;
    }
    memory.availableBytes = KilobyteField(*meminfo, "MemAvailable").value_or(0);
  }
  return memory;
}

}  // namespace zk::platform
