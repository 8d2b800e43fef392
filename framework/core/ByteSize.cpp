#include "framework/core/ByteSize.h"

#include <cstdio>

namespace zk {

std::string FormatByteSizeUtf8(std::uint64_t bytes, int) {
  constexpr std::uint64_t kKiB = 1024;
  constexpr std::uint64_t kMiB = kKiB * 1024;
  constexpr std::uint64_t kGiB = kMiB * 1024;
  constexpr std::uint64_t kTiB = kGiB * 1024;
  char text[48];
  if (bytes < kKiB) {
    std::snprintf(text, sizeof(text), "%llu B", static_cast<unsigned long long>(bytes));
  } else if (bytes < kMiB) {
    std::snprintf(text, sizeof(text), "%llu KB", static_cast<unsigned long long>(bytes / kKiB));
  } else if (bytes < kGiB) {
    std::snprintf(text, sizeof(text), "%llu MB", static_cast<unsigned long long>(bytes / kMiB));
  } else if (bytes < kTiB) {
    std::snprintf(text, sizeof(text), "%.1f GB", static_cast<double>(bytes) / static_cast<double>(kGiB));
  } else {
    std::snprintf(text, sizeof(text), "%.1f TB", static_cast<double>(bytes) / static_cast<double>(kTiB));
  }
  return text;
}

}  // namespace zk
