// Numbers and letter case in the text and icon code follow the framework's own rules
// whatever locale the process runs under: here German (decimal comma, thousands point).

#include <gtest/gtest.h>

#include <string>

#include "framework/ui/render/FontFamilies.h"
#include "framework/ui/render/IconPath.h"
#include "framework/ui/render/Renderer.h"
#include "support/GermanLocale.h"
#include "support/PinnedFonts.h"

// glibc keeps the split LOCPATH until exit (freed only by its own exit hook, which the
// leak checker does not run); nothing of ours is suppressed.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:__argz_add_sep\n";
}

namespace zk::ui {
namespace {

TEST(ProcessLocale, NumbersAndCaseIgnoreTheProcessLocale) {
  test::PinTestFonts();
  test::ScopedGermanLocale german;
  if (!german.Built()) GTEST_SKIP() << "localedef cannot build de_DE here";
  ASSERT_TRUE(german.Active());

  EXPECT_EQ(render::ParseSvgViewBox(R"(<svg viewBox="0 0 16.5 20.25">)"), (zk::Size{16.5f, 20.25f}));
  const zk::Rect b = render::CreateIconPath(R"(<path d="M0.5 0.25 L10.75 4.5"/>)").Bounds();
  EXPECT_FLOAT_EQ(b.x, 0.5f);
  EXPECT_FLOAT_EQ(b.width, 10.25f);
  EXPECT_TRUE(IsSuiteDosFontFamily(L"UNSCII"));
  EXPECT_EQ(NamedProportionalFont(L"INTER", 13, false, false).source, "shipped:Inter-Regular");

  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreen(100, 20, 96));
  r.textFitAudit = true;
  ASSERT_TRUE(r.BeginDraw());
  r.DrawText(std::wstring(400, L'W'), {0, 0, 20, 20}, {1, 1, 1, 1}, 13, false, zk::TextAlignment::Leading,
             zk::ParagraphAlignment::Center, false, FontFamily::Ui, false, TextKind::Verbatim);
  r.EndDraw(nullptr, nullptr);
  ASSERT_EQ(r.textFitNotes.size(), 1u);
  const std::wstring& note = r.textFitNotes[0];
  const std::wstring number = note.substr(400 + 7, note.find(L" dip") - 407);
  EXPECT_GT(number.size(), 3u);
  EXPECT_EQ(number.find_first_not_of(L"0123456789"), std::wstring::npos)
      << "no grouping: " << std::string(number.begin(), number.end());
}

}  // namespace
}  // namespace zk::ui
