#include "framework/ui/headless/HeadlessHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/ui/controls/Button.h"
#include "framework/ui/controls/CommandBar.h"
#include "framework/ui/render/TextMeasure.h"
#include "framework/ui/render/image/ImageFiles.h"
#include "framework/ui/theme/Theme.h"
#include "support/GermanLocale.h"
#include "support/PinnedFonts.h"
#include "support/TempDir.h"

// glibc keeps the split LOCPATH of the German locale until exit (see GermanLocale.h).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:__argz_add_sep\n";
}

namespace zk::ui {
namespace {

// Text is measured and drawn with the test fonts in every test of this program.
const bool kFontsPinned = (test::PinTestFonts(), true);

std::shared_ptr<Element> Panel(const wchar_t* name, Color background, Size size = {}) {
  auto e = std::make_shared<Element>();
  e->name = name;
  e->background = background;
  e->explicitSize = size;
  return e;
}

// A window-like tree: a bar of buttons over a body of two coloured cards.
std::shared_ptr<Element> SmallTree() {
  auto root = Panel(L"root", {0.1f, 0.1f, 0.1f, 1.0f});
  auto bar = std::make_shared<CommandBar>();
  bar->name = L"bar";
  bar->background = {0.2f, 0.2f, 0.25f, 1.0f};
  bar->padding = {8, 0, 8, 0};
  auto open = std::make_shared<Button>(L"Open");
  open->name = L"open";
  auto save = std::make_shared<Button>(L"Save");
  save->name = L"save";
  bar->AddChild(open);
  bar->AddChild(save);
  auto body = Panel(L"body", {0, 0, 0, 0});
  body->padding = {10, 10, 10, 10};
  auto red = Panel(L"red", {1, 0, 0, 1}, {0, 20});
  auto green = Panel(L"green", {0, 1, 0, 1}, {0, 16});
  green->margin = {0, 4, 40, 0};
  body->AddChild(red);
  body->AddChild(green);
  root->AddChild(bar);
  root->AddChild(body);
  return root;
}

TEST(HeadlessHost, CreateClampsSizeAndDensity) {
  HeadlessHost host;
  EXPECT_TRUE(host.Create(0, 0, 72, nullptr));
  EXPECT_EQ(host.PixelWidth(), 1u);
  EXPECT_EQ(host.PixelHeight(), 1u);
  EXPECT_EQ(host.Dpi(), 96.0f);
  EXPECT_FALSE(HeadlessHost::UseGpuBackend());
  EXPECT_TRUE(host.Resize(300, 150));
  host.SetDpi(72);
  EXPECT_EQ(host.Dpi(), 72.0f);
  EXPECT_EQ(host.ClientSize(), (Size{400, 200}));
  host.SetDpi(0);
  EXPECT_EQ(host.Dpi(), 96.0f);
  host.SetDpi(192);
  EXPECT_EQ(host.ClientSize(), (Size{150, 75}));
}

TEST(HeadlessHost, RenderNeedsACreatedHostAndARoot) {
  HeadlessHost host;
  host.SetRoot(SmallTree());
  EXPECT_FALSE(host.Render());  // never created
  HeadlessHost empty;
  ASSERT_TRUE(empty.Create(10, 10, 96));
  EXPECT_FALSE(empty.Render());
  EXPECT_EQ(empty.LayoutMs(), 0.0);
  EXPECT_FALSE(empty.SavePng(std::filesystem::path(::testing::TempDir()) / "never.png"));
}

TEST(HeadlessHost, SmallTreeRendersToPngAndDumpsAStableLayout) {
  HeadlessHost host;
  ASSERT_TRUE(host.Create(160, 100, 96));
  host.SetRoot(SmallTree());
  zk::test::TempDir dir("headless-png");
  const auto file = dir.path() / "frames" / "tree.png";
  ASSERT_TRUE(host.SavePng(file));
  const DecodedImage image = LoadImageFile(file);
  ASSERT_EQ(image.width, 160);
  ASSERT_EQ(image.height, 100);
  const auto pixel = [&](int x, int y) { return image.pixels[static_cast<std::size_t>(y) * 160 + x] & 0xFFFFFFu; };
  const Rect red = host.BoundsOf(L"red");
  const Rect green = host.BoundsOf(L"green");
  EXPECT_EQ(pixel(static_cast<int>(red.x) + 2, static_cast<int>(red.y) + 2), 0xFF0000u);
  EXPECT_EQ(pixel(static_cast<int>(green.x) + 2, static_cast<int>(green.y) + 2), 0x00FF00u);
  // Right of the green card is its margin: the root's own grey.
  EXPECT_EQ(pixel(static_cast<int>(green.x + green.width) + 5, static_cast<int>(green.y) + 2), 0x1A1A1Au);

  // Buttons are their caption's measured line (13-point label size) plus 2 × 10 by
  // 2 × 4 points of padding, centred in the 44-point bar, 4 apart.
  const Size openText = MeasureUiText(L"Open", 13, false, 1000000, FontFamily::Ui, true, false);
  const Size saveText = MeasureUiText(L"Save", 13, false, 1000000, FontFamily::Ui, true, false);
  ASSERT_GT(openText.width, 20.0f);  // a real face, not a stand-in
  EXPECT_NE(openText.width, saveText.width);
  const struct {
    const wchar_t* name;
    Rect bounds;
  } rows[] = {
      {L"root", {0, 0, 160, 100}},
      {L"bar", {0, 0, 160, 44}},
      {L"open", {8, (44 - openText.height - 8) / 2, openText.width + 20, openText.height + 8}},
      {L"save",
       {8 + openText.width + 20 + 4, (44 - saveText.height - 8) / 2, saveText.width + 20, saveText.height + 8}},
      {L"body", {0, 44, 160, 60}},
      {L"red", {10, 54, 140, 20}},
      {L"green", {10, 78, 100, 16}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Rect b = host.BoundsOf(row.name);
    EXPECT_NEAR(b.x, row.bounds.x, 1e-3);
    EXPECT_NEAR(b.y, row.bounds.y, 1e-3);
    EXPECT_NEAR(b.width, row.bounds.width, 1e-3);
    EXPECT_NEAR(b.height, row.bounds.height, 1e-3);
  }
  const std::wstring dump = host.DumpLayout();
  ASSERT_TRUE(host.Render());
  EXPECT_EQ(host.DumpLayout(), dump);  // a second frame lays out the same
}

TEST(HeadlessHost, RecordMenuRunsDismissalsExactlyOnce) {
  HeadlessHost host;
  host.SetRoot(std::make_shared<Element>());
  std::vector<std::string> log;
  host.RecordMenu(
      {1, 2}, {MakeMenuItem(1, L"A")}, [&](int id) { log.push_back("cmd" + std::to_string(id)); }, false, {},
      [&] { log.push_back("dismiss first"); });
  ASSERT_TRUE(host.Menu().shown);
  host.RecordMenu({0, 0}, {}, nullptr, false, {}, [&] { log.push_back("dismiss empty"); });
  EXPECT_FALSE(host.Menu().shown);
  EXPECT_EQ(log, (std::vector<std::string>{"dismiss first", "dismiss empty"}));
}

TEST(HeadlessHost, RecordMenuFromTheReplacedMenusDismissalKeepsTheInnerMenu) {
  HeadlessHost host;
  host.SetRoot(std::make_shared<Element>());
  bool outerDismissed = false;
  host.RecordMenu(
      {}, {MakeMenuItem(1, L"First")}, [](int) {}, false, {},
      [&] {
        host.RecordMenu(
            {}, {MakeMenuItem(2, L"Inner")}, [](int) {}, false, {}, nullptr);
      });
  host.RecordMenu(
      {}, {MakeMenuItem(3, L"Outer")}, [](int) {}, false, {}, [&] { outerDismissed = true; });
  ASSERT_TRUE(host.Menu().shown);
  EXPECT_NE(host.Menu().Find(2), nullptr);
  EXPECT_EQ(host.Menu().Find(3), nullptr);
  EXPECT_TRUE(outerDismissed);  // never recorded, so dismissed at once
}

TEST(HeadlessHost, InvokeMenuCommandRules) {
  HeadlessHost host;
  host.SetRoot(std::make_shared<Element>());
  std::vector<std::string> log;
  MenuItem disabled = MakeMenuItem(2, L"Off");
  disabled.enabled = false;
  MenuItem holder;
  holder.id = 4;
  holder.text = L"More";
  holder.children = {MakeMenuItem(5, L"Deep")};
  const auto record = [&] {
    host.RecordMenu(
        {}, {MakeMenuItem(1, L"&Open\tCtrl+O"), disabled, holder},
        [&](int id) { log.push_back("cmd" + std::to_string(id)); }, false, {}, [&] { log.push_back("dismiss"); });
  };
  record();
  EXPECT_FALSE(host.InvokeMenuCommand(2));
  EXPECT_TRUE(host.Menu().shown);
  EXPECT_FALSE(host.InvokeMenuCommand(0));
  EXPECT_FALSE(host.InvokeMenuCommand(77));
  EXPECT_FALSE(host.InvokeMenuCommand(4));
  host.InvokeMenuItem(L"Ctrl+O");
  EXPECT_TRUE(log.empty());
  host.InvokeMenuItem(L"&Open");
  EXPECT_EQ(log, (std::vector<std::string>{"dismiss", "cmd1"}));
  EXPECT_FALSE(host.Menu().shown);

  // Without a dismissal any id is passed on and the menu stays.
  log.clear();
  host.RecordMenu(
      {}, {MakeMenuItem(1, L"A")}, [&](int id) { log.push_back("cmd" + std::to_string(id)); }, false, {}, nullptr);
  EXPECT_TRUE(host.InvokeMenuCommand(9));
  EXPECT_TRUE(host.Menu().shown);
  EXPECT_EQ(log, (std::vector<std::string>{"cmd9"}));
}

TEST(HeadlessHost, MenuStatesAreEmptyUntilRecorded) {
  HeadlessHost host;
  auto root = std::make_shared<Element>();
  host.SetRoot(root);
  EXPECT_FALSE(host.MenuChecked(3).has_value());
  EXPECT_TRUE(root->SetHostMenuChecked(3, false));
  EXPECT_TRUE(root->SetHostMenuEnabled(3, true));
  EXPECT_EQ(host.MenuChecked(3), std::optional<bool>(false));
  EXPECT_EQ(host.MenuEnabled(3), std::optional<bool>(true));
  EXPECT_TRUE(root->AnnounceToHost(L"Saved."));
  EXPECT_EQ(host.Announcements(), (std::vector<std::wstring>{L"Saved."}));
  const auto before = host.RedrawRequestCount();
  EXPECT_TRUE(root->RequestHostRedraw());
  EXPECT_EQ(host.RedrawRequestCount(), before + 1);
}

TEST(HeadlessHost, ReplacingTheRootInsideSetRootKeepsTheInnerRoot) {
  HeadlessHost host;
  auto first = std::make_shared<Element>();
  auto inner = std::make_shared<Element>();
  auto outer = std::make_shared<Element>();
  host.SetRoot(first);
  host.RecordMenu(
      {}, {MakeMenuItem(1, L"A")}, [](int) {}, false, {}, [&] { host.SetRoot(inner); });
  host.SetRoot(outer);
  EXPECT_EQ(host.Root(), inner);
  EXPECT_EQ(inner->headlessHost, &host);
  EXPECT_EQ(outer->headlessHost, nullptr);
  EXPECT_EQ(first->headlessHost, nullptr);
}

TEST(HeadlessHost, DestroyingTheHostDetachesTheRootAndDismissesTheMenu) {
  auto root = std::make_shared<Element>();
  bool dismissed = false;
  Element::HostOwnerCheckpoint checkpoint;
  {
    HeadlessHost host;
    host.SetRoot(root);
    checkpoint = root->CaptureHostOwner();
    EXPECT_TRUE(root->IsHostOwnerCurrent(checkpoint));
    host.RecordMenu(
        {}, {MakeMenuItem(1, L"A")}, [](int) {}, false, {}, [&] { dismissed = true; });
  }
  EXPECT_TRUE(dismissed);
  EXPECT_EQ(root->headlessHost, nullptr);
  EXPECT_FALSE(root->IsHostOwnerCurrent(checkpoint));
}

TEST(HeadlessHost, HostOwnerCheckpointFailsAfterANewRoot) {
  HeadlessHost host;
  auto root = std::make_shared<Element>();
  auto child = std::make_shared<Element>();
  root->AddChild(child);
  host.SetRoot(root);
  const auto checkpoint = child->CaptureHostOwner();
  EXPECT_EQ(HeadlessHost::Of(*child), &host);
  EXPECT_TRUE(child->IsHostOwnerCurrent(checkpoint));
  host.SetRoot(std::make_shared<Element>());
  EXPECT_FALSE(child->IsHostOwnerCurrent(checkpoint));
}

// The box of the pixels that differ from the bottom-left one (the bare window), in
// pixels (one per point at 96 dpi); empty when nothing is drawn.
struct InkBox {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  bool Empty() const { return right < 0; }
};
InkBox Ink(HeadlessHost& host) {
  std::vector<std::uint8_t> px;
  std::uint32_t w = 0, h = 0;
  EXPECT_TRUE(host.HostRendererRef().ReadPixels(px, w, h));
  InkBox box;
  if (w == 0 || h == 0) return box;
  const std::uint8_t* bare = &px[(static_cast<std::size_t>(h) - 1) * w * 4];
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
      if (std::equal(p, p + 4, bare)) continue;
      box.left = std::min(box.left, static_cast<int>(x));
      box.top = std::min(box.top, static_cast<int>(y));
      box.right = std::max(box.right, static_cast<int>(x) + 1);
      box.bottom = std::max(box.bottom, static_cast<int>(y) + 1);
    }
  return box;
}

TEST(HeadlessHost, LargePointerFollowsTheCursorOfTheElementUnderIt) {
  struct Hand : Element {
    CursorStyle OnQueryCursor(Point, KeyMod) override { return CursorStyle::PointingHand; }
  };
  HeadlessHost host;
  ASSERT_TRUE(host.Create(100, 100, 96));
  auto root = std::make_shared<Element>();
  auto hand = std::make_shared<Hand>();
  hand->anchors.enabled = true;
  hand->anchors.anchorMax = {0.5f, 1.0f};
  root->AddChild(hand);
  host.SetRoot(root);
  host.SetLargePointer(true);
  ASSERT_TRUE(host.Render());
  EXPECT_TRUE(Ink(host).Empty());  // no pointer position known yet
  // The pointer's glyph fills a 48-point square (scale 48 / 32) with its hotspot on the
  // point; its halo reaches 3 points further (2 points of offset and antialiasing).
  struct Case {
    Point at;
    Point hotspot;  // of the art expected there, in 32-unit canvas units
  };
  const Case cases[] = {{{20, 30}, {10.67f, 2.67f}}, {{80, 30}, {5.38f, 6.25f}}};  // hand, then the bare root's arrow
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x);
    host.PointerMove(c.at);
    ASSERT_TRUE(host.Render());
    const InkBox ink = Ink(host);
    ASSERT_FALSE(ink.Empty());
    const float left = c.at.x - c.hotspot.x * 1.5f, top = c.at.y - c.hotspot.y * 1.5f;
    EXPECT_GE(ink.left, static_cast<int>(left) - 3);
    EXPECT_GE(ink.top, static_cast<int>(top) - 3);
    EXPECT_LE(ink.right, static_cast<int>(left + 48) + 3);
    EXPECT_LE(ink.bottom, static_cast<int>(top + 48) + 3);
    // The glyph's tip is on the point.
    EXPECT_LE(ink.left, static_cast<int>(c.at.x));
    EXPECT_LE(ink.top, static_cast<int>(c.at.y));
  }
}

// Layout dumps are read by tools and compared in tests: their numbers keep a decimal
// point and no grouping whatever locale the process runs under.
TEST(HeadlessHost, LayoutDumpsIgnoreTheProcessLocale) {
  test::ScopedGermanLocale german;
  if (!german.Built()) GTEST_SKIP() << "localedef cannot build de_DE here";
  ASSERT_TRUE(german.Active());
  HeadlessHost host;
  ASSERT_TRUE(host.Create(1600, 100, 96));
  auto root = Panel(L"root", {0.1f, 0.1f, 0.1f, 1.0f});
  auto card = Panel(L"card", {1, 0, 0, 1}, {0, 20.25f});  // stretched across the root
  card->margin = {0.5f, 0, 0, 0};
  root->AddChild(card);
  host.SetRoot(root);
  ASSERT_TRUE(host.Render());
  EXPECT_EQ(host.DumpLayout(), L"root  (0.0, 0.0  1600.0 x 100.0)\n  card  (0.5, 0.0  1599.5 x 20.2)\n");
}

}  // namespace
}  // namespace zk::ui
