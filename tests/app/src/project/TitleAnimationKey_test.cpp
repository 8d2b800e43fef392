#include "project/TitleAnimationKey.h"

#include <gtest/gtest.h>

#include <set>

namespace mt::project {
namespace {

TitleAnimationPreset P(std::int32_t v) {
  return static_cast<TitleAnimationPreset>(v);
}

TEST(TitleAnimationKey, EveryPresetRoundTrips) {
  std::set<std::string_view> keys;
  for (std::int32_t v = 0; v <= 18; ++v) {
    const std::string_view key = TitleAnimationKey(P(v));
    EXPECT_TRUE(keys.insert(key).second) << key;
    TitleAnimationPreset back = P(99);
    ASSERT_TRUE(TitleAnimationFromKey(key, &back)) << key;
    EXPECT_EQ(back, P(v));
  }
  EXPECT_EQ(TitleAnimationKey(P(1)), "typewriter");
  EXPECT_EQ(TitleAnimationKey(P(14)), "heartbeatWords");
  EXPECT_EQ(TitleAnimationKey(P(19)), "none");
  EXPECT_EQ(TitleAnimationKey(P(-1)), "none");
}

TEST(TitleAnimationKey, RetiredNamesAndUnknownKeys) {
  struct Case {
    const char* key;
    TitleAnimationPreset preset;
  };
  for (const Case& c :
       {Case{"ashReveal", TitleAnimationPreset::Typewriter},
        Case{"argumentativeSubtitle", TitleAnimationPreset::Typewriter}, Case{"toonBonk", TitleAnimationPreset::Pop},
        Case{"tooMuchEntrance", TitleAnimationPreset::Pop}}) {
    TitleAnimationPreset out = TitleAnimationPreset::None;
    ASSERT_TRUE(TitleAnimationFromKey(c.key, &out)) << c.key;
    EXPECT_EQ(out, c.preset) << c.key;
  }
  for (const char* key : {"", "None", "Typewriter", "neonpulse"}) {
    TitleAnimationPreset out = TitleAnimationPreset::Marquee;
    EXPECT_FALSE(TitleAnimationFromKey(key, &out)) << key;
    EXPECT_EQ(out, TitleAnimationPreset::Marquee);
  }
  EXPECT_FALSE(TitleAnimationFromKey("pop", nullptr));
}

}  // namespace
}  // namespace mt::project
