#include "framework/core/ByteSize.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TEST(ByteSize, Table) {
  const struct {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1 KB"},
      {1024 * 1024 - 1, "1023 KB"},
      {1024 * 1024, "1 MB"},
      {1536ull * 1024 * 1024, "1.5 GB"},
      {16ull << 30, "16.0 GB"},
      {1ull << 40, "1.0 TB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatByteSizeUtf8(c.bytes, 0), c.text) << c.bytes;
}

}  // namespace
}  // namespace zk
