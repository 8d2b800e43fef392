#include "framework/core/Hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// Published FNV-1a 64 answers: a fault in the basis, the prime, the order of xor and
// multiply, or a sign-extended byte shows up here.
TEST(Hash, BytesGiveThePublishedAnswers) {
  struct Case {
    const char* name;
    std::string_view bytes;
    uint64_t expected;
  } cases[] = {
      {"empty is the basis", ""sv, 0xcbf29ce484222325},
      {"one byte", "a"sv, 0xaf63dc4c8601ec8c},
      {"a word", "foobar"sv, 0x85944171f73967e8},
      {"a zero byte counts", "\0"sv, 0xaf63bd4c8601b7df},
      {"a byte above 7F is not sign-extended", "\xff"sv, 0xaf64724c8602eb6e},
  };
  for (const Case& c : cases) EXPECT_EQ(zk::Fnv1a64(c.bytes), c.expected) << c.name;
  static_assert(zk::Fnv1a64("a") == 0xaf63dc4c8601ec8c, "usable in constant expressions");
}

TEST(Hash, AnotherBasisStartsFromIt) {
  constexpr uint64_t kBasis = 0x14650fb0739d0383;
  EXPECT_EQ(zk::Fnv1a64(""sv, kBasis), kBasis);
  EXPECT_EQ(zk::Fnv1a64("ab"sv, kBasis), zk::Fnv1a64Step(zk::Fnv1a64Step(kBasis, 'a'), 'b'));
  EXPECT_NE(zk::Fnv1a64("ab"sv, kBasis), zk::Fnv1a64("ab"sv));
}

TEST(Hash, WideTextFoldsWholeCharacters) {
  EXPECT_EQ(zk::Fnv1a64(L"foobar"sv), zk::Fnv1a64("foobar"sv)) << "ASCII hashes alike either way";
  EXPECT_EQ(zk::Fnv1a64(L"\u00e9"sv), zk::Fnv1a64Step(zk::kFnv1a64OffsetBasis, 0xe9));
  EXPECT_NE(zk::Fnv1a64(L"\u00e9"sv), zk::Fnv1a64("\xc3\xa9"sv)) << "one unit, not the UTF-8 bytes";
  EXPECT_EQ(zk::Fnv1a64(L"\U0001F600"sv), zk::Fnv1a64Step(zk::kFnv1a64OffsetBasis, 0x1F600));
}

}  // namespace
