#include "framework/look/LookPresetCatalog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zk::look {
namespace {

TEST(LookPresetCatalog, NamesAreUniqueAndFoundExactly) {
  const auto& presets = LookPresetCatalog();
  EXPECT_EQ(&presets, &LookPresetCatalog());
  ASSERT_EQ(presets.size(), 171u);
  std::set<std::wstring_view> names;
  for (const LookPreset& p : presets) EXPECT_TRUE(names.insert(p.name).second);
  EXPECT_EQ(FindLookPreset(L"Teal and Orange"), 0);
  EXPECT_EQ(FindLookPreset(L"Home Computer Color"), 170);
  EXPECT_EQ(FindLookPreset(L"teal and orange"), -1);
  EXPECT_EQ(FindLookPreset(L"Teal and Orange "), -1);
  EXPECT_EQ(FindLookPreset(L""), -1);
}

TEST(LookPresetCatalog, CategoriesInOrderOfFirstAppearance) {
  const auto categories = LookCategories();
  ASSERT_EQ(categories.size(), 16u);
  EXPECT_EQ(categories.front(), L"Cinematic");
  EXPECT_EQ(categories.back(), L"Surreal");
  EXPECT_EQ(std::wstring_view(LookPresetCatalog()[134].category), L"Cinematic");
}

TEST(LookPresetCatalog, AuthoredValuesKeepTheirOrder) {
  const LookPreset& mono = LookPresetCatalog()[FindLookPreset(L"Mono")];
  ASSERT_EQ(mono.values.size(), 2u);
  EXPECT_EQ(std::wstring_view(mono.values[0].name), L"Monochrome");
  EXPECT_EQ(mono.values[0].value, 100.0);
  EXPECT_EQ(std::wstring_view(mono.values[1].name), L"Print Contrast");
  EXPECT_EQ(mono.values[1].value, 8.0);
  const LookPreset& anamorphic = LookPresetCatalog()[68];
  EXPECT_EQ(anamorphic.values.size(), 30u);
  for (const LookPreset& p : LookPresetCatalog()) {
    std::set<std::wstring_view> seen;
    for (const LookPresetValue& v : p.values) EXPECT_TRUE(seen.insert(v.name).second) << p.name;
  }
}

TEST(LookPresetCatalog, DocumentsAndPayloads) {
  const LookDocument mono = LookDocumentFromPreset(LookPresetCatalog()[FindLookPreset(L"Mono")]);
  EXPECT_EQ(mono.name, L"Mono");
  EXPECT_EQ(mono.version, 1);
  ASSERT_EQ(mono.settings.size(), 2u);
  EXPECT_EQ(mono.settings[0], (LookSetting{L"Monochrome", 100}));
  EXPECT_EQ(mono.settings[1], (LookSetting{L"Print Contrast", 8}));

  const LookPayload teal = ResolveLookPreset(LookPresetCatalog()[0]);
  EXPECT_EQ(teal[7], 6.0f);
  EXPECT_EQ(teal[15], 190.0f);
  EXPECT_EQ(teal[4], 96.0f);
  EXPECT_EQ(teal[91], 100.0f);
  EXPECT_EQ(teal[1], 0.0f);
  EXPECT_EQ(teal[75], 100.0f);
  for (const LookSection& s : kLookSections) {
    if (s.enableRow < 0) continue;
    EXPECT_EQ(teal[kLookParams[static_cast<std::size_t>(s.enableRow)].slot], 1.0f);
  }
  for (const LookPreset& p : LookPresetCatalog()) {
    EXPECT_EQ(ResolveLookPreset(p), ResolveLookDocument(LookDocumentFromPreset(p))) << p.name;
  }
}

}  // namespace
}  // namespace zk::look
