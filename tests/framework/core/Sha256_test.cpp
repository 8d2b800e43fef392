#include "framework/core/Sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace zk {
namespace {

TEST(Sha256, SecureHashStandardExamples) {
  struct Case {
    std::string input;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sha256Hex(c.input), c.digest) << c.input.size() << " bytes";
}

TEST(Sha256, SpanAndStringViewAgree) {
  const std::string text = "caf\xc3\xa9";
  const std::vector<std::byte> bytes(reinterpret_cast<const std::byte*>(text.data()),
                                     reinterpret_cast<const std::byte*>(text.data()) + text.size());
  EXPECT_EQ(Sha256Hex(std::span<const std::byte>(bytes)), Sha256Hex(text));
}

// The lengths either side of one and two final blocks, and a megabyte of varied bytes,
// against the system's sha256sum.
TEST(Sha256, MatchesTheSystemToolAcrossBlockBoundaries) {
  zk::test::TempDir folder("sha256");
  for (const size_t size :
       {size_t{55}, size_t{56}, size_t{63}, size_t{64}, size_t{65}, size_t{119}, size_t{120}, size_t{1} << 20}) {
    std::string data(size, '\0');
    uint32_t x = 2463534242u;
    for (char& c : data) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      c = static_cast<char>(x);
    }
    const std::filesystem::path file = folder / ("input-" + std::to_string(size));
    std::ofstream(file, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    FILE* tool = popen(("sha256sum '" + file.string() + "'").c_str(), "r");
    ASSERT_NE(tool, nullptr);
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, tool) != nullptr;
    pclose(tool);
    ASSERT_TRUE(read) << "sha256sum gave no output";
    EXPECT_EQ(Sha256Hex(data), std::string(line, 64)) << size << " bytes";
  }
}

}  // namespace
}  // namespace zk
