#include "framework/look/LookPresetCatalog.h"

#include <gtest/gtest.h>

#include <cwctype>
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

TEST(LookPresetCatalog, EveryPresetKeepsTheCatalogRules) {
  const std::set<std::wstring_view> neverNamed = {L"Midtone Luma",   L"Film Curve", L"Vignette Highlights",
                                                  L"Grain Midtones", L"Intensity",  L"Focus Angle"};
  std::set<std::wstring_view> named;
  std::size_t total = 0;
  std::set<std::string> keys;
  for (const LookPreset& p : LookPresetCatalog()) {
    EXPECT_GE(p.values.size(), 2u) << p.name;
    EXPECT_LE(p.values.size(), 30u) << p.name;
    total += p.values.size();
    for (const wchar_t* c = p.name; *c != 0; ++c) {
      EXPECT_TRUE(std::iswalnum(*c) || *c == L' ') << p.name;
      EXPECT_LT(*c, 128) << p.name;
    }
    for (const wchar_t* c = p.description; *c != 0; ++c) {
      EXPECT_TRUE(*c < 128 && (std::iswalnum(*c) || std::wstring_view(L" ,-.:").find(*c) != std::wstring_view::npos))
          << p.name;
    }
    std::string key;
    for (const wchar_t* c = p.name; *c != 0; ++c) key += *c == L' ' ? '_' : static_cast<char>(std::towlower(*c));
    EXPECT_TRUE(keys.insert(key).second) << p.name;
    for (const LookPresetValue& v : p.values) {
      const LookParam* row = FindLookParam(v.name);
      ASSERT_NE(row, nullptr) << p.name << ": " << v.name;
      EXPECT_FALSE(row->boolean) << p.name << ": " << v.name;
      EXPECT_GE(v.value, row->minimum) << p.name << ": " << v.name;
      EXPECT_LE(v.value, row->maximum) << p.name << ": " << v.name;
      EXPECT_NE(v.value, row->defaultValue) << p.name << ": " << v.name;
      EXPECT_EQ(neverNamed.count(v.name), 0u) << p.name << ": " << v.name;
      named.insert(v.name);
    }
  }
  EXPECT_EQ(total, 2755u);
  // Every other non-switch parameter is used by some preset.
  for (const LookParam& row : kLookParams) {
    if (row.boolean || neverNamed.count(row.name) != 0) continue;
    EXPECT_EQ(named.count(row.name), 1u) << row.name;
  }
}

TEST(LookPresetCatalog, CategoryCounts) {
  const std::pair<std::wstring_view, int> expected[] = {
      {L"Cinematic", 19},      {L"Film", 27},     {L"Mood", 18},    {L"Clean", 7},
      {L"Black and White", 7}, {L"Portrait", 6},  {L"Glass", 17},   {L"Glamour", 10},
      {L"Vintage", 22},        {L"Classic", 7},   {L"Cartoon", 4},  {L"Inferno", 5},
      {L"Arcade", 6},          {L"Demoscene", 6}, {L"Handmade", 4}, {L"Surreal", 6}};
  const auto categories = LookCategories();
  ASSERT_EQ(categories.size(), std::size(expected));
  for (std::size_t i = 0; i < categories.size(); ++i) {
    EXPECT_EQ(categories[i], expected[i].first);
    int count = 0;
    for (const LookPreset& p : LookPresetCatalog()) count += categories[i] == p.category ? 1 : 0;
    EXPECT_EQ(count, expected[i].second) << i;
  }
}

}  // namespace
}  // namespace zk::look
