#pragma once
// Test helper for the parameter lists that the effect fixture does not hold
// (smart transition packages): one parameter row written the way a parameter
// table reads (name, kind, default, range, step, unit, flags, choices,
// shown-for), and a field-by-field comparison against a made parameter that
// also checks every field a table never sets is still at its record default.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "project/effects/Effect.h"

namespace mt::project::testing_rows {

// Kind column.
inline constexpr auto kNumber = EffectParamKind::Number;
inline constexpr auto kChoice = EffectParamKind::Choice;
inline constexpr auto kGradient = EffectParamKind::Gradient;

// Flags column.
enum Flag : unsigned { kNoFlags = 0, kBoolean = 1, kLogarithmic = 2, kHue = 4, kControls = 8 };

struct ExpectedRow {
  const wchar_t* name;
  EffectParamKind kind;
  double defaultValue;
  double minimum;
  double maximum;
  double step;
  // Unit column: L"%" for percent, L"deg" for angle, else the unit text.
  const wchar_t* unit = L"";
  unsigned flags = kNoFlags;
  std::vector<std::wstring> choices = {};
  std::vector<int> shownFor = {};  // entries of the controlling choice; empty = always
};

inline std::uint64_t MaskOf(const std::vector<int>& entries) {
  std::uint64_t mask = 0;
  for (int e : entries) mask |= std::uint64_t{1} << e;
  return mask;
}

inline std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out.push_back(c < 128 ? static_cast<char>(c) : '?');
  return out;
}

// Checks `actual` against the row. Gradient contents are the caller's to check.
inline void ExpectRow(const EffectParam& actual, const ExpectedRow& row, const std::string& where) {
  SCOPED_TRACE(where + " \"" + Narrow(row.name) + "\"");
  const std::wstring unit = row.unit;
  const EffectParamDescriptor& d = actual.Descriptor();
  EXPECT_EQ(d.name, row.name);
  EXPECT_EQ(d.kind, row.kind);
  EXPECT_EQ(actual.value.constant, row.defaultValue);
  EXPECT_TRUE(actual.value.keys.empty());
  EXPECT_EQ(d.defaultValue, row.defaultValue);
  EXPECT_EQ(d.minimum, row.minimum);
  EXPECT_EQ(d.maximum, row.maximum);
  EXPECT_EQ(d.step, row.step);
  EXPECT_EQ(d.percent, unit == L"%");
  EXPECT_EQ(d.angle, unit == L"deg");
  EXPECT_EQ(d.unit, (unit == L"%" || unit == L"deg") ? std::wstring() : unit);
  EXPECT_EQ(d.boolean, (row.flags & kBoolean) != 0);
  EXPECT_EQ(d.logarithmic, (row.flags & kLogarithmic) != 0);
  EXPECT_EQ(d.hue, (row.flags & kHue) != 0);
  EXPECT_EQ(d.controlsChoiceMask, (row.flags & kControls) != 0);
  EXPECT_EQ(d.choices, row.choices);
  EXPECT_EQ(d.appliesToChoiceMask, MaskOf(row.shownFor));
  if (row.kind != EffectParamKind::Gradient) {
    EXPECT_EQ(actual.gradient, Gradient());
  }
  EXPECT_EQ(actual.reference, 0u);
  EXPECT_EQ(actual.referenceScope, 0u);
  EXPECT_TRUE(actual.text.empty());
  EXPECT_TRUE(actual.animation.empty());
}

// The labels of every blend mode choice, in order.
inline const std::vector<std::wstring> kBlendLabels = {
    L"Normal",     L"Multiply",   L"Screen",     L"Overlay",    L"Darken",    L"Lighten", L"Color Dodge",
    L"Color Burn", L"Hard Light", L"Soft Light", L"Difference", L"Exclusion", L"Add",     L"Subtract"};

// A type's key, to say where a failing row belongs.
inline std::string Where(EffectType type) {
  return std::string(EffectTypeKey(type));
}

// The whole list, in order, against the rows.
inline void ExpectRows(const std::vector<EffectParam>& actual, const std::vector<ExpectedRow>& rows,
                       const std::string& where) {
  ASSERT_EQ(actual.size(), rows.size()) << where;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ExpectRow(actual[i], rows[i], where + " #" + std::to_string(i));
  }
}

}  // namespace mt::project::testing_rows
