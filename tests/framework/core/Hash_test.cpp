#include "framework/core/Hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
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

// Published XXH64 answers, with inputs that reach every step: the four lanes (32 bytes
// and more), the eight-byte, four-byte and one-byte tails, a seed, and bytes above 7F.
TEST(Hash, XxHash64GivesThePublishedAnswers) {
  std::string bytes256;
  for (int i = 0; i < 256; ++i) bytes256.push_back(static_cast<char>(i));
  const std::string long768 = bytes256 + bytes256 + bytes256;
  const std::string high31(31, '\xff');
  struct Case {
    const char* name;
    std::string_view bytes;
    uint64_t seed;
    uint64_t expected;
  } cases[] = {
      {"empty", ""sv, 0, 0xef46db3751d8e999},
      {"one byte", "a"sv, 0, 0xd24ec4f1a98c6e5b},
      {"three bytes", "abc"sv, 0, 0x44bc2cf5ad770999},
      {"a seed", "xxhash"sv, 20141025, 0xb559b98d844e0635},
      {"one stripe exactly", "0123456789abcdef0123456789abcdef"sv, 0, 0x642a94958e71e6c5},
      {"a stripe and every tail", "Nobody inspects the spammish repetition"sv, 0, 0xfbcea83c8a378bf1},
      {"one byte short of a stripe, high bytes", high31, 0, 0x5fbff749e15d5844},
      {"a high byte first, with a seed",
       "\x80"
       "abcdefghij"sv,
       7, 0xcc3fdd5349b0e54b},
      {"many stripes", long768, 0, 0x8e03c838c596036f},
  };
  for (const Case& c : cases) EXPECT_EQ(zk::XxHash64(c.bytes, c.seed), c.expected) << c.name;
  static_assert(zk::XxHash64("abc") == 0x44bc2cf5ad770999, "usable in constant expressions");
}

TEST(Hash, CombineFoldsInOrder) {
  // 0 folded with 0 is the golden-ratio constant alone; from h = 1 the shifts
  // take part: 1 ^ (0x9e3779b97f4a7c15 + 64 + 0).
  uint64_t h = 0;
  zk::HashCombine(h, 0);
  EXPECT_EQ(h, 0x9e3779b97f4a7c15u);
  h = 1;
  zk::HashCombine(h, 0);
  EXPECT_EQ(h, 1u ^ (0x9e3779b97f4a7c15u + 64u));
  // The order of the values matters.
  uint64_t ab = 0;
  zk::HashCombine(ab, 1);
  zk::HashCombine(ab, 2);
  uint64_t ba = 0;
  zk::HashCombine(ba, 2);
  zk::HashCombine(ba, 1);
  EXPECT_NE(ab, ba);
}

}  // namespace
