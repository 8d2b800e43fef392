#include "project/effects/EffectCatalog.h"

#include <gtest/gtest.h>

#include <set>

#include "project/effects/BackdropCatalog.h"

namespace mt::project {
namespace {

EffectType T(std::int32_t t) { return static_cast<EffectType>(t); }

TEST(EffectName, TableAndFamilyNames) {
  EXPECT_EQ(EffectName(T(64)), L"Kaleidoscope");
  EXPECT_EQ(EffectName(T(117)), L"Kaleidoscope");
  EXPECT_NE(EffectTypeKey(T(64)), EffectTypeKey(T(117)));
  EXPECT_EQ(EffectName(T(3)), L"Color Adjust");
  EXPECT_EQ(EffectName(T(80)), L"Swirl Lens");
  EXPECT_EQ(EffectName(T(171)), L"Checker Odyssey");
  EXPECT_EQ(EffectName(T(93)), L"Bloom");
  EXPECT_EQ(EffectName(T(122)), L"Color Isolation");
  EXPECT_EQ(EffectName(T(177)), L"Effect");
  EXPECT_EQ(EffectName(T(-1)), L"Effect");
  for (std::int32_t t = 0; t < kEffectTypeCount; ++t) EXPECT_FALSE(EffectName(T(t)).empty()) << t;
}

TEST(EffectCategory, EveryTypeFallsInOneOfTheSeventeen) {
  struct Case {
    std::int32_t type;
    const wchar_t* category;
  };
  const Case cases[] = {
      {0, L"Geometry"},   {177, L"Geometry"},  {1, L"Detail"},     {78, L"Detail"},
      {172, L"Color"},    {70, L"Keying"},     {12, L"Time"},      {175, L"Analog"},
      {13, L"Analog"},    {30, L"Stylize"},    {85, L"Overlay"},   {125, L"Generate"},
      {39, L"Generate"},  {42, L"Levels"},     {44, L"Filters"},   {45, L"Dynamics"},
      {92, L"Backdrop"},  {71, L"Restoration"}, {176, L"Lens"},    {83, L"Lens"},
      {174, L"Post FX"},  {110, L"Post FX"},   {123, L"Framing"},
  };
  for (const Case& c : cases) EXPECT_EQ(EffectCategory(T(c.type)), c.category) << c.type;
  const auto& all = EffectCategories();
  ASSERT_EQ(all.size(), 17u);
  const std::set<std::wstring_view> known(all.begin(), all.end());
  for (std::int32_t t = 0; t < kEffectTypeCount; ++t) EXPECT_TRUE(known.count(EffectCategory(T(t)))) << t;
}

TEST(EffectCategory, OnlyBackdropAndStylizeStartCollapsed) {
  EXPECT_TRUE(IsCategoryCollapsedByDefault(L"Backdrop"));
  EXPECT_TRUE(IsCategoryCollapsedByDefault(L"Stylize"));
  EXPECT_FALSE(IsCategoryCollapsedByDefault(L"backdrop"));
  EXPECT_FALSE(IsCategoryCollapsedByDefault(L"Post FX"));
  EXPECT_FALSE(IsCategoryCollapsedByDefault(L""));
}

TEST(EffectUsageHint, PostFxRowsAndSingleTypes) {
  EXPECT_EQ(EffectUsageHint(T(1)), L"");
  EXPECT_EQ(EffectUsageHint(T(93)), L"Highlights spread light into a soft halo.");
  EXPECT_TRUE(EffectUsageHint(T(125)).starts_with(L"Draws a Transcript track"));
  EXPECT_TRUE(EffectUsageHint(T(176)).ends_with(L"until it is turned up."));
  EXPECT_EQ(EffectUsageHint(T(500)), L"");
  EXPECT_TRUE(kPostFxDescriptions[114 - 93].animatesOverTime);
  EXPECT_TRUE(kPostFxDescriptions[116 - 93].animatesOverTime);
  EXPECT_FALSE(kPostFxDescriptions[117 - 93].animatesOverTime);
}

TEST(EffectCatalog, ListsEveryOfferedTypeOnceInBrowserOrder) {
  const auto& catalog = EffectCatalog();
  EXPECT_EQ(&catalog, &EffectCatalog());
  ASSERT_EQ(catalog.size(), 93u);
  const std::set<EffectType> unique(catalog.begin(), catalog.end());
  EXPECT_EQ(unique.size(), 93u);
  // Everything but the Particle System and the backdrops is offered.
  for (std::int32_t t = 0; t < kEffectTypeCount; ++t) {
    const bool offered = t != 39 && !IsBackdropEffect(T(t));
    EXPECT_EQ(unique.count(T(t)) == 1, offered) << t;
  }
  EXPECT_EQ(catalog.front(), T(0));
  EXPECT_EQ(catalog[4], T(172));
  EXPECT_EQ(catalog[41], T(100));  // 42nd: Zoom Blur
  EXPECT_EQ(catalog[42], T(174));  // 43rd: Chromatic Zoom
  EXPECT_EQ(catalog.back(), T(71));
  EXPECT_EQ(catalog[catalog.size() - 5], T(42));
}

TEST(BackdropCatalog, ListsAndIndices) {
  const auto& all = AllBackdrops();
  ASSERT_EQ(all.size(), 83u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(BackdropEffectIndex(all[i]), static_cast<std::int32_t>(i));
    EXPECT_TRUE(IsBackdropEffect(all[i]));
  }
  std::int32_t backdropTypes = 0;
  for (std::int32_t t = 0; t < kEffectTypeCount; ++t) backdropTypes += IsBackdropEffect(T(t));
  EXPECT_EQ(backdropTypes, 83);

  const auto& catalog = BackdropCatalog();
  EXPECT_EQ(&catalog, &BackdropCatalog());
  ASSERT_EQ(catalog.size(), 72u);
  const std::vector<std::int32_t> head = {46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58,
                                          59, 60, 61, 62, 64, 65, 66, 67, 68, 69, 73, 75, 77, 126};
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(catalog[i], T(head[i])) << i;
  EXPECT_EQ(catalog.back(), T(171));

  EXPECT_EQ(BackdropEffectIndex(T(70)), -1);
  EXPECT_EQ(BackdropEffectIndex(T(85)), -1);
  EXPECT_EQ(BackdropEffectIndex(T(126)), 37);
  EXPECT_EQ(BackdropEffectIndex(T(92)), 36);
}

TEST(BackdropCatalog, FactsPerBackdrop) {
  EXPECT_EQ(BackdropFamily(T(0)), L"Backdrops");
  EXPECT_EQ(BackdropFamily(T(164)), L"Pixel Demos");
  EXPECT_EQ(BackdropFamily(T(72)), L"Overlay Graphics");
  EXPECT_EQ(BackdropFamily(T(89)), L"Cartoon");
  EXPECT_FALSE(BackdropIsPlaceable(T(63)));
  EXPECT_FALSE(BackdropIsPlaceable(T(0)));
  EXPECT_TRUE(BackdropIsPlaceable(T(73)));
  EXPECT_EQ(BackdropLoopSeconds(T(46)), 0.0);
  EXPECT_EQ(BackdropLoopSeconds(T(92)), 32.0);
  EXPECT_EQ(BackdropTier(T(87)), 1);
  EXPECT_EQ(BackdropTier(T(89)), 0);
  EXPECT_EQ(BackdropTier(T(140)), 1);
  EXPECT_EQ(BackdropTier(T(40)), -1);
  EXPECT_TRUE(IsBackdropOverlay(T(77)));
  EXPECT_FALSE(IsBackdropOverlay(T(78)));
  EXPECT_EQ(BackdropHoldReason(T(46)), L"");
  EXPECT_TRUE(BackdropHoldReason(T(86)).starts_with(L"One of the seven authored designs."));
  EXPECT_TRUE(BackdropHoldReason(T(76)).starts_with(L"Withdrawn from the gallery"));
  EXPECT_EQ(BackdropHoldReason(T(1)), BackdropHoldReason(T(63)));
  EXPECT_EQ(BackdropDescription(T(171)),
            L"A scrolling checker floor meets a striped sunset on a low-resolution horizon.");
  EXPECT_EQ(BackdropDescription(T(1)), L"");
  for (EffectType t : AllBackdrops()) {
    EXPECT_FALSE(BackdropDescription(t).empty());
    EXPECT_EQ(BackdropIsPlaceable(t), BackdropHoldReason(t).empty());
  }
}

}  // namespace
}  // namespace mt::project
