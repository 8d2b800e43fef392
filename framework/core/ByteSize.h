#pragma once
// Byte counts as short text for people: "512 B", "3 KB", "20 MB", "1.5 GB",
// "2.0 TB". Pure; any thread.

#include <cstdint>
#include <string>

namespace zk {

// Reading style 0 (the only one): below 1024 bytes "%llu B"; below 1 MiB
// "%llu KB" of whole KiB; below 1 GiB "%llu MB" of whole MiB; below 1 TiB
// "%.1f GB"; otherwise "%.1f TB". Other styles read as 0.
std::string FormatByteSizeUtf8(std::uint64_t bytes, int reading = 0);

}  // namespace zk
