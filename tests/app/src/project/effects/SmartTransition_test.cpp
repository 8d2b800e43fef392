#include "project/effects/SmartTransition.h"

#include <gtest/gtest.h>

namespace mt::project {
namespace {

TEST(SmartTransitionSeed, MixesKeyIdAndCut) {
  const std::uint64_t seed = MakeSmartTransitionSeed("dissolve", 7, 1000);
  EXPECT_EQ(seed, MakeSmartTransitionSeed("dissolve", 7, 1000));
  EXPECT_NE(seed, MakeSmartTransitionSeed("dissolve", 8, 1000));
  EXPECT_NE(seed, MakeSmartTransitionSeed("dissolve", 7, 1001));
  EXPECT_NE(seed, MakeSmartTransitionSeed("Dissolve", 7, 1000));
  // SplitMix64 of 0 and FNV-1a of "" are well-known values; the chain is
  // mix(cut ^ mix(fnv ^ mix(id))).
  auto mix = [](std::uint64_t x) {
    std::uint64_t z = x + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  EXPECT_EQ(mix(0), 0xE220A8397B1DCDAFull);
  const std::uint64_t fnvEmpty = 0xCBF29CE484222325ull;
  EXPECT_EQ(MakeSmartTransitionSeed("", 0, 0), mix(0 ^ mix(fnvEmpty ^ mix(0))));
  EXPECT_EQ(MakeSmartTransitionSeed("", 5, -1), mix(static_cast<std::uint64_t>(-1) ^ mix(fnvEmpty ^ mix(5))));
  // A known answer for a short id.
  EXPECT_EQ(MakeSmartTransitionSeed("abc", 1, 0), 0x7B5F2D8B31C00E7Dull);
}

TEST(SmartTransitionCatalog, LookupIsExact) {
  EXPECT_EQ(FindSmartTransition(""), nullptr);
  EXPECT_EQ(FindSmartTransition("builtinKinetic"), nullptr);
  EXPECT_TRUE(SmartTransitionParams("builtinKinetic").empty());
  EXPECT_EQ(&SmartTransitionCatalog(), &SmartTransitionCatalog());
  for (const TransitionPackage& package : SmartTransitionCatalog()) {
    EXPECT_EQ(FindSmartTransition(package.id), &package);
    EXPECT_EQ(SmartTransitionParams(package.id), package.params);
  }
}

}  // namespace
}  // namespace mt::project
