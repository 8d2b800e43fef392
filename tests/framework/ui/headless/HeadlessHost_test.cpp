#include "framework/ui/headless/HeadlessHost.h"

#include <gtest/gtest.h>

#include "framework/ui/controls/Button.h"
#include "framework/ui/controls/CommandBar.h"
#include "framework/ui/render/image/ImageFiles.h"
#include "framework/ui/theme/Theme.h"
#include "support/TempDir.h"

namespace zk::ui {
namespace {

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

  // Buttons under the fixed text measurement at the 13-point label size:
  // 4 characters × 0.6 × 13 + 2 × 10 padding = 51.2 wide, 1.25 × 13 + 2 × 4 =
  // 24.25 high, centred in the 44-point bar, 4 apart.
  const std::wstring expected =
      L"root  (0.0, 0.0  160.0 x 100.0)\n"
      L"  bar  (0.0, 0.0  160.0 x 44.0)\n"
      L"    open  (8.0, 9.9  51.2 x 24.2)\n"
      L"    save  (63.2, 9.9  51.2 x 24.2)\n"
      L"  body  (0.0, 44.0  160.0 x 60.0)\n"
      L"    red  (10.0, 54.0  140.0 x 20.0)\n"
      L"    green  (10.0, 78.0  100.0 x 16.0)\n";
  EXPECT_EQ(host.DumpLayout(), expected);
  ASSERT_TRUE(host.Render());
  EXPECT_EQ(host.DumpLayout(), expected);  // a second frame lays out the same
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

// Records icon rectangles instead of drawing them.
struct IconLog final : UiTextEngine {
  std::vector<Rect> icons;
  Size MeasureText(std::wstring_view, float, bool) override { return {}; }
  void DrawText(Renderer&, std::wstring_view, const Rect&, const Color&, float, bool, TextAlignment,
                ParagraphAlignment) override {}
  void DrawSvgIcon(Renderer&, std::string_view, const Rect& rect, const Color&) override { icons.push_back(rect); }
};

TEST(HeadlessHost, LargePointerFollowsTheCursorOfTheElementUnderIt) {
  struct Hand : Element {
    CursorStyle OnQueryCursor(Point, KeyMod) override { return CursorStyle::PointingHand; }
  };
  IconLog log;
  SetUiTextEngine(&log);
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
  EXPECT_TRUE(log.icons.empty());  // no pointer position known yet
  host.PointerMove({20, 30});
  ASSERT_TRUE(host.Render());
  ASSERT_EQ(log.icons.size(), 9u);  // eight halo passes and the glyph
  // The hand's glyph fills the 32-unit canvas at scale 48 / 32 with its hotspot on the point.
  EXPECT_EQ(log.icons[8], (Rect{20 - 10.67f * 1.5f, 30 - 2.67f * 1.5f, 48, 48}));
  log.icons.clear();
  host.PointerMove({80, 30});
  ASSERT_TRUE(host.Render());
  ASSERT_EQ(log.icons.size(), 9u);
  EXPECT_EQ(log.icons[8].width, 48.0f);
  EXPECT_EQ(log.icons[8].x, 80 - 5.38f * 1.5f);  // the arrow over the bare root
  SetUiTextEngine(nullptr);
}

}  // namespace
}  // namespace zk::ui
