#include "framework/ui/element/ContextMenu.h"

#include <gtest/gtest.h>

#include "RecordingHost.h"

namespace zk::ui {
namespace {

using testing::Make;
using testing::RecordingHost;

// Shows its own items on request and records which ids ran.
struct Owner : Element {
  std::vector<MenuItem> items;
  std::vector<int>* ran = nullptr;
  int contextCalls = 0;
  bool OnContextMenu(Point p) override {
    ++contextCalls;
    if (items.empty()) return false;
    return ShowHostContextMenu(
        p, items, [this](int id) { ran->push_back(id); }, false, {}, nullptr);
  }
};

struct Fixture {
  RecordingHost host;
  std::vector<int> ran;
  std::shared_ptr<Element> root = Make(L"root");
  std::shared_ptr<Element> panel = Make(L"panel");
  std::shared_ptr<Owner> owner = std::make_shared<Owner>();
  Fixture() {
    owner->ran = &ran;
    root->AddChild(panel);
    panel->AddChild(owner);
    host.Host(root);
  }
};

TEST(ContextMenu, WithoutProviderTheElementsOwnAnswerIsReturned) {
  Fixture f;
  EXPECT_FALSE(f.owner->DispatchContextMenu({{1, 1}, false}));
  EXPECT_TRUE(f.host.menus.empty());
  f.owner->items = {MakeMenuItem(7, L"Cut")};
  EXPECT_TRUE(f.owner->DispatchContextMenu({{1, 1}, true}));  // keyboard calls OnContextMenu by default
  ASSERT_EQ(f.host.menus.size(), 1u);
  EXPECT_EQ(f.host.menus[0].items[0].id, 7);
  f.host.menus[0].onCommand(7);
  EXPECT_EQ(f.ran, (std::vector<int>{7}));
}

TEST(ContextMenu, ProviderItemsAreMergedAndRenumbered) {
  Fixture f;
  std::vector<int> provided;
  f.owner->items = {MakeMenuItem(5, L"One"), MakeMenuItem(6, L"Two")};
  f.panel->contextMenuProvider = [&](Element&, const Element::ContextMenuRequest&, ContextMenuBuilder& b) {
    b.Append({MenuItem{}, MakeMenuItem(5, L"Panel"), MenuItem{}, MenuItem{}}, [&](int id) { provided.push_back(id); });
  };
  EXPECT_TRUE(f.owner->DispatchContextMenu({{1, 1}, false}));
  ASSERT_EQ(f.host.menus.size(), 1u);
  const auto& items = f.host.menus[0].items;
  ASSERT_EQ(items.size(), 4u);  // the two trailing separators are gone, the leading one stays
  EXPECT_EQ(items[0].id, 1);
  EXPECT_EQ(items[1].id, 2);
  EXPECT_TRUE(items[2].IsSeparator());
  EXPECT_EQ(items[3].id, 3);
  f.host.menus[0].onCommand(3);
  f.host.menus[0].onCommand(1);
  EXPECT_EQ(provided, (std::vector<int>{5}));
  EXPECT_EQ(f.ran, (std::vector<int>{5}));
}

TEST(ContextMenu, ProviderAloneAndAllSeparators) {
  Fixture f;
  bool dismissed = false;
  f.panel->contextMenuProvider = [&](Element&, const Element::ContextMenuRequest&, ContextMenuBuilder& b) {
    b.Append({MenuItem{}, MenuItem{}}, nullptr);
    b.dismissals.push_back([&] { dismissed = true; });
  };
  EXPECT_FALSE(f.owner->DispatchContextMenu({{1, 1}, false}));
  EXPECT_TRUE(f.host.menus.empty());
  f.panel->contextMenuProvider = [&](Element&, const Element::ContextMenuRequest&, ContextMenuBuilder& b) {
    b.Append({MakeMenuItem(9, L"Only")}, [&](int id) { f.ran.push_back(id); });
    b.dismissals.push_back([&] { dismissed = true; });
  };
  EXPECT_TRUE(f.owner->DispatchContextMenu({{1, 1}, false}));
  ASSERT_EQ(f.host.menus.size(), 1u);
  f.host.menus[0].onDismiss();
  EXPECT_TRUE(dismissed);
}

TEST(ContextMenu, ChangedViewRunsNothingAndAnnounces) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> change;
  };
  const Case cases[] = {
      {"hidden", [](Fixture& f) { f.owner->visible = false; }},
      {"ancestor disabled", [](Fixture& f) { f.panel->enabled = false; }},
      {"re-parented", [](Fixture& f) { f.root->AddChild(f.owner); }},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.owner->items = {MakeMenuItem(4, L"Delete")};
    f.panel->contextMenuProvider = [](Element&, const Element::ContextMenuRequest&, ContextMenuBuilder&) {};
    ASSERT_TRUE(f.owner->DispatchContextMenu({{1, 1}, false})) << c.name;
    auto menu = f.host.menus.at(0);
    c.change(f);
    menu.onCommand(1);
    EXPECT_TRUE(f.ran.empty()) << c.name;
    if (f.owner->hostWindow == &f.host) {
      EXPECT_EQ(f.host.announcements, (std::vector<std::wstring>{kStaleContextMenuText})) << c.name;
    }
  }
}

TEST(ContextMenu, GuardsAndDisabledItemsStopCommands) {
  Fixture f;
  MenuItem disabled = MakeMenuItem(2, L"Disabled");
  disabled.enabled = false;
  f.owner->items = {MakeMenuItem(1, L"Go"), disabled};
  int askedSecond = 0;
  bool allow = false;
  f.panel->contextMenuProvider = [](Element&, const Element::ContextMenuRequest&, ContextMenuBuilder&) {};
  f.owner->contextMenuGuard = [&] { return std::function<bool()>([&] { return allow; }); };
  f.root->contextMenuGuard = [&] { return std::function<bool()>([&] { return ++askedSecond > 0; }); };
  ASSERT_TRUE(f.owner->DispatchContextMenu({{1, 1}, false}));
  auto menu = f.host.menus.at(0);
  menu.onCommand(1);
  EXPECT_TRUE(f.ran.empty());
  EXPECT_EQ(askedSecond, 0);  // the first guard said no; later guards are not asked
  allow = true;
  menu.onCommand(2);
  EXPECT_TRUE(f.ran.empty());  // disabled: no action even though guards pass
  menu.onCommand(1);
  EXPECT_EQ(f.ran, (std::vector<int>{1}));
}

TEST(ContextMenu, WithoutHostTheDismissalRunsAtOnce) {
  auto e = Make();
  bool dismissed = false;
  EXPECT_FALSE(e->ShowHostContextMenu(
      {0, 0}, {{1, L"A"}}, [](int) {}, [&] { dismissed = true; }));
  EXPECT_TRUE(dismissed);
}

TEST(ContextMenu, PairsBecomeEnabledItemsWithoutChildren) {
  RecordingHost host;
  auto e = Make();
  host.Host(e);
  EXPECT_TRUE(e->ShowHostContextMenu(
      {3, 4}, {{10, L"Cut"}, {11, L"Copy"}}, [](int) {}, nullptr));
  ASSERT_EQ(host.menus.size(), 1u);
  EXPECT_EQ(host.menus[0].items, (std::vector<MenuItem>{MakeMenuItem(10, L"Cut"), MakeMenuItem(11, L"Copy")}));
  EXPECT_EQ(host.menus[0].point, (Point{3, 4}));
}

TEST(ContextMenuBuilder, ContributionsAreNumberedInOrder) {
  ContextMenuBuilder b;
  std::vector<std::pair<char, int>> calls;
  b.Append({MakeMenuItem(5, L"a5"), MakeMenuItem(6, L"a6")}, [&](int id) { calls.push_back({'a', id}); });
  MenuItem holder;
  holder.text = L"More";
  holder.children = {MakeMenuItem(5, L"b5")};
  b.Append({holder}, [&](int id) { calls.push_back({'b', id}); });
  ASSERT_EQ(b.actions.size(), 3u);
  EXPECT_EQ(b.items[2].id, 0);  // the submenu holder keeps its id
  EXPECT_EQ(b.items[2].children[0].id, 3);
  b.actions[2]();
  b.actions[0]();
  EXPECT_EQ(calls, (std::vector<std::pair<char, int>>{{'b', 5}, {'a', 5}}));
}

TEST(MenuItems, FindByLabelMatchesTextBeforeTheShortcut) {
  std::vector<MenuItem> items = {MakeMenuItem(1, L"&Open\tCtrl+O"), MakeMenuItem(2, L"Close")};
  items[1].children = {MakeMenuItem(3, L"Inner")};
  EXPECT_EQ(FindMenuItem(items, std::wstring_view(L"&Open"))->id, 1);
  EXPECT_EQ(FindMenuItem(items, std::wstring_view(L"Ctrl+O")), nullptr);
  EXPECT_EQ(FindMenuItem(items, std::wstring_view(L"Open")), nullptr);  // mnemonics are not stripped
  EXPECT_EQ(FindMenuItem(items, std::wstring_view(L"Inner"))->id, 3);
  EXPECT_EQ(FindMenuItem(items, 3)->text, L"Inner");
  EXPECT_EQ(FindMenuItem(items, 9), nullptr);
}

TEST(MenuDismissal, RunsExactlyOnce) {
  int runs = 0;
  {
    auto d = std::make_shared<detail::MenuDismissal>([&] { ++runs; });
    d->Dismiss();
    d->Dismiss();
  }
  {
    detail::MenuDismissal released([&] { ++runs; });
  }
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace zk::ui
