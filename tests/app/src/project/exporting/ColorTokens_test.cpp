#include "project/exporting/ColorTokens.h"

#include <gtest/gtest.h>

#include <string>

namespace mt::project {
namespace {

// One enumeration's table as the user and the files see it.
template <class E>
struct TokenRow {
  E value;
  const char* token;
  const wchar_t* label;
  std::vector<const char*> aliases;
};

template <class E>
void CheckTable(const std::vector<TokenRow<E>>& rows, const char* (*token)(E), const wchar_t* (*label)(E),
                bool (*parse)(const char*, E&), E sentinel) {
  for (const TokenRow<E>& row : rows) {
    EXPECT_STREQ(token(row.value), row.token);
    EXPECT_STREQ(label(row.value), row.label);
    E parsed = sentinel;
    ASSERT_TRUE(parse(row.token, parsed)) << row.token;  // a written token reads back
    EXPECT_EQ(parsed, row.value) << row.token;
    for (const char* alias : row.aliases) {
      parsed = sentinel;
      EXPECT_TRUE(parse(alias, parsed)) << alias;
      EXPECT_EQ(parsed, row.value) << alias;
    }
  }
  // Out of the table: labelled and written as auto.
  EXPECT_STREQ(token(static_cast<E>(7)), "auto");
  EXPECT_STREQ(label(static_cast<E>(-1)), L"Auto");
  // Exact and case-sensitive; a failed parse leaves the output alone.
  for (const char* text : {"AUTO", " auto", "", "unknown"}) {
    E out = sentinel;
    EXPECT_FALSE(parse(text, out)) << text;
    EXPECT_EQ(out, sentinel);
  }
  E out = sentinel;
  EXPECT_FALSE(parse(nullptr, out));
  EXPECT_EQ(out, sentinel);
}

TEST(ColorTokens, Matrix) {
  using M = ColorMatrix;
  CheckTable<M>({{M::Auto, "auto", L"Auto", {}},
                 {M::Rgb, "rgb", L"RGB", {}},
                 {M::Bt601, "bt601", L"Rec. 601", {"601", "smpte170m"}},
                 {M::Bt709, "bt709", L"Rec. 709", {"709"}},
                 {M::Bt2020, "bt2020", L"Rec. 2020", {"2020", "bt2020nc"}}},
                ColorMatrixToken, ColorMatrixLabel, ParseColorMatrix, M::Rgb);
}

TEST(ColorTokens, Range) {
  using R = ColorRange;
  CheckTable<R>({{R::Auto, "auto", L"Auto", {}},
                 {R::Limited, "limited", L"Limited", {"tv", "mpeg"}},
                 {R::Full, "full", L"Full", {"pc", "jpeg"}}},
                ColorRangeToken, ColorRangeLabel, ParseColorRange, R::Full);
  ColorRange out = ColorRange::Auto;
  EXPECT_FALSE(ParseColorRange("TV", out));
}

TEST(ColorTokens, Transfer) {
  using T = ColorTransfer;
  CheckTable<T>({{T::Auto, "auto", L"Auto", {}},
                 {T::Srgb, "srgb", L"sRGB", {}},
                 {T::Bt1886, "bt1886", L"Rec. 1886", {"1886", "bt709"}},
                 {T::Gamma22, "gamma22", L"Gamma 2.2", {"2.2"}},
                 {T::Linear, "linear", L"Linear", {}},
                 {T::Pq, "pq", L"PQ", {"smpte2084"}},
                 {T::Hlg, "hlg", L"HLG", {"arib-std-b67"}}},
                ColorTransferToken, ColorTransferLabel, ParseColorTransfer, T::Linear);
}

TEST(ColorTokens, Primaries) {
  using P = ColorPrimaries;
  CheckTable<P>({{P::Auto, "auto", L"Auto", {}},
                 {P::Bt601, "bt601", L"Rec. 601", {"601", "smpte170m"}},
                 {P::Bt709, "bt709", L"Rec. 709", {"709", "srgb"}},
                 {P::Bt2020, "bt2020", L"Rec. 2020", {"2020"}},
                 {P::DciP3, "dcip3", L"DCI-P3", {"p3", "display-p3"}}},
                ColorPrimariesToken, ColorPrimariesLabel, ParseColorPrimaries, P::Bt2020);
}

TEST(ColorTokens, OneWordMeansDifferentThingsPerEnumeration) {
  ColorTransfer transfer = ColorTransfer::Auto;
  ColorPrimaries primaries = ColorPrimaries::Auto;
  ASSERT_TRUE(ParseColorTransfer("bt709", transfer));
  ASSERT_TRUE(ParseColorPrimaries("bt709", primaries));
  EXPECT_EQ(transfer, ColorTransfer::Bt1886);
  EXPECT_EQ(primaries, ColorPrimaries::Bt709);
  ASSERT_TRUE(ParseColorTransfer("srgb", transfer));
  ASSERT_TRUE(ParseColorPrimaries("srgb", primaries));
  EXPECT_EQ(transfer, ColorTransfer::Srgb);
  EXPECT_EQ(primaries, ColorPrimaries::Bt709);
}

}  // namespace
}  // namespace mt::project
