#include "framework/ui/render/FontFamilies.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "framework/ui/render/FontTuning.h"
#include "framework/ui/theme/Theme.h"
#include "support/PinnedFonts.h"

namespace zk::ui {
namespace {

// Answers one real face for every name it lists, so the rules can be read from
// `source` and the synthesis.
class FakeFaces final : public FaceProvider {
 public:
  std::set<std::string> shipped;
  std::set<std::string> installed;
  std::shared_ptr<text::FontFace> face = text::InstalledFace("DejaVu Sans", false, false).face;
  std::shared_ptr<text::FontFace> Shipped(std::string_view name) override {
    return shipped.count(std::string(name)) ? face : nullptr;
  }
  text::FaceChoice Installed(std::string_view family, bool bold, bool italic) override {
    if (!installed.count(std::string(family))) return {};
    return {face, text::MissingStyles(*face, bold, italic)};
  }
};

class FontFamiliesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::PinTestFonts(); }
  void TearDown() override {
    SetFaceProvider(nullptr);
    SelectTheme("light");
    SelectTheme("dark");
  }
};

TEST_F(FontFamiliesTest, RegistryHandsOutHandlesUntilFull) {
  EXPECT_EQ(RegisterFontFamily(L""), FontFamily::Ui);
  const std::size_t before = DocumentFontFamilyCount();
  const FontFamily a = RegisterFontFamily(L"Registry A");
  EXPECT_EQ(RegisterFontFamily(L"Registry A"), a);
  EXPECT_NE(RegisterFontFamily(L"registry a"), a);  // names compare exactly
  EXPECT_TRUE(IsDocumentFontFamily(a));
  EXPECT_FALSE(IsDocumentFontFamily(FontFamily::Mono));
  EXPECT_EQ(FontFamilyNameOf(a), L"Registry A");
  EXPECT_EQ(static_cast<int>(a), static_cast<int>(before) + 2);
  while (DocumentFontFamilyCount() < MaxDocumentFontFamilies()) {
    RegisterFontFamily(L"Filler " + std::to_wstring(DocumentFontFamilyCount()));
  }
  EXPECT_EQ(RegisterFontFamily(L"One too many"), FontFamily::Ui);
  EXPECT_EQ(DocumentFontFamilyCount(), MaxDocumentFontFamilies());
  EXPECT_EQ(FontFamilyNameOf(static_cast<FontFamily>(600)), GetTheme().uiFontFamily);
  EXPECT_EQ(FontFamilyNameOf(FontFamily::Mono), GetTheme().monoFontFamily);
}

TEST_F(FontFamiliesTest, NamesResolveByTheRuleTable) {
  auto fake = std::make_shared<FakeFaces>();
  fake->shipped = {"Inter-Regular",      "Inter-BoldItalic", "Urbanist-BoldItalic",
                   "Silkscreen-Regular", "unscii-16",        "JetBrainsMono-ExtraBold"};
  fake->installed = {"Some Family", "sans-serif"};
  SetFaceProvider(fake);
  using S = text::Synthesis;
  struct Case {
    const wchar_t* name;
    bool bold;
    bool italic;
    const char* source;
    S synthesis;
  };
  const Case cases[] = {
      {L"Inter", true, true, "shipped:Inter-BoldItalic", S::None},
      {L"inter", false, false, "shipped:Inter-Regular", S::None},
      {L"Inter", true, false, "system", S::None},  // Inter-Bold is missing: the system face, asked bold
      {L"Satoshi", true, true, "shipped:Urbanist-BoldItalic", S::None},
      {L"Silkscreen", false, true, "shipped:Silkscreen-Regular", S::Italic},
      {L"silkscreen", false, false, "system", S::None},  // not exact case: an installed font, missing
      {L"PxPlus IBM VGA 8x16", true, false, "shipped:unscii-16", S::None},
      {L"jetbrains mono", true, false, "shipped:JetBrainsMono-ExtraBold", S::None},
      {L"Some Family", true, false, "installed:Some Family", S::Bold},
      {L"No Such Family", false, true, "system", S::Italic},
      {L"", false, false, "system", S::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const ResolvedFont f = NamedProportionalFont(c.name, 12.0f, c.bold, c.italic);
    EXPECT_EQ(f.source, c.source);
    EXPECT_EQ(f.synthesis, c.synthesis);
    EXPECT_EQ(f.size, 12.0f);
  }
  EXPECT_EQ(NamedProportionalFont(L"Inter", 0.0f, false, false).size, GetTheme().fontSizeBody);
}

TEST_F(FontFamiliesTest, EmptyMonospacedFamilyWinsOverTheSystemFont) {
  auto fake = std::make_shared<FakeFaces>();
  fake->installed = {"monospace", "sans-serif"};
  SetFaceProvider(fake);
  Theme theme = GetTheme();
  theme.monoFontFamily = L"";
  SetBaseTheme(theme);
  EXPECT_EQ(NamedProportionalFont(L"", 10.0f, false, false).source, "installed:monospace");
  EXPECT_EQ(MonoFont(0.0f, false, false).size, GetTheme().fontSizeMono);
}

TEST_F(FontFamiliesTest, RealWeightsResolveToTheExpectedFaces) {
  struct Case {
    FontFamily family;
    bool bold;
    const char* postScript;
  };
  const Case cases[] = {
      {FontFamily::Ui, false, "Inter-Regular"},
      {FontFamily::Ui, true, "Inter-Bold"},
      {FontFamily::Mono, false, "JetBrainsMono-Regular"},
      {FontFamily::Mono, true, "JetBrainsMono-ExtraBold"},
  };
  for (const Case& c : cases) {
    const ResolvedFont f = ResolveFont(c.family, 13.0f, c.bold, false);
    ASSERT_NE(f.face, nullptr) << c.postScript;
    EXPECT_EQ(f.face->PostScriptName(), c.postScript);
    EXPECT_EQ(f.synthesis, text::Synthesis::None) << c.postScript;
  }
  const ResolvedFont serif = NamedProportionalFont(L"DejaVu Serif", 13.0f, true, false);
  EXPECT_EQ(serif.face->PostScriptName(), "DejaVuSerif-Bold");
  EXPECT_EQ(serif.source, "installed:DejaVu Serif");
}

TEST(FontTuningTest, LookupByNameThenNearestWeight) {
  using render::FindFontTuning;
  EXPECT_EQ(FindFontTuning(L"Inter-Bold", L"Inter", 400)->postScriptName, L"Inter-Regular");
  EXPECT_EQ(FindFontTuning(L"Inter-Bold", L"Inter", 700)->postScriptName, L"Inter-Bold");
  EXPECT_EQ(FindFontTuning(L"", L"inter", 550)->postScriptName, L"Inter-Regular");
  EXPECT_EQ(FindFontTuning(L"", L"Inter", 551)->postScriptName, L"Inter-Bold");
  EXPECT_EQ(FindFontTuning(L"", L"JetBrains Mono", 600)->postScriptName, L"JetBrainsMono-Regular");
  EXPECT_EQ(FindFontTuning(L"", L"JetBrains Mono", 601)->postScriptName, L"JetBrainsMono-ExtraBold");
  EXPECT_EQ(FindFontTuning(L"X", L"Unknown", 400), nullptr);
}

TEST(FontTuningTest, VerticalMapsSnapZonesToPixels) {
  render::VerticalZones z;
  z.unitsPerEm = 1000;
  z.xHeight = 520;
  z.xOvershoot = 530;
  z.capHeight = 700;
  z.capOvershoot = 712;
  z.baselineOvershoot = -12;
  z.descender = -210;
  z.ascender = 740;
  z.snap = true;
  EXPECT_EQ(render::BuildVerticalMap(z, 49.0f).count, 0);
  EXPECT_EQ(render::BuildVerticalMap(z, 0.0f).count, 0);
  const render::VerticalMap map = render::BuildVerticalMap(z, 12.0f);
  // desc -2.52 -> -3, baseline overshoot -0.144 -> 0, 0 -> 0, x 6.24 -> floor(6.86) = 6, cap 8.4 -> 8.
  ASSERT_GE(map.count, 5);
  EXPECT_FLOAT_EQ(map.to[0], -3.0f);
  EXPECT_FLOAT_EQ(map.Apply(6.24f), 6.0f);
  EXPECT_FLOAT_EQ(map.Apply(8.4f), 8.0f);
  EXPECT_FLOAT_EQ(map.Apply(-10.0f), -10.0f - map.from[0] + map.to[0]);  // shifted, not clamped
  for (int i = 1; i < map.count; ++i) EXPECT_GT(map.from[i], map.from[i - 1]);
  z.snap = false;
  EXPECT_EQ(render::BuildVerticalMap(z, 12.0f).count, 0);
}

TEST(FontTuningTest, AddKeepsPointsIncreasing) {
  render::VerticalMap m;
  m.Add(0, 0);
  m.Add(0.0005f, 3);  // too close: ignored
  m.Add(5, -1);       // to raised to the last
  EXPECT_EQ(m.count, 2);
  EXPECT_FLOAT_EQ(m.to[1], 0.0f);
  for (int i = 0; i < 10; ++i) m.Add(10.0f + i, 1.0f + i);
  EXPECT_EQ(m.count, 8);
}

TEST(FontTuningTest, PixelFacesNeverSnap) {
  test::PinTestFonts();
  const ResolvedFont inter = NamedProportionalFont(L"Inter", 13.0f, false, false);
  EXPECT_TRUE(render::MeasureVerticalZones(inter).snap);
  const render::VerticalZones none = render::MeasureVerticalZones({});
  EXPECT_FALSE(none.snap);
  EXPECT_EQ(none.unitsPerEm, 1000.0f);
}

}  // namespace
}  // namespace zk::ui
