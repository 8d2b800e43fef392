#include "framework/ui/element/Focus.h"

#include <gtest/gtest.h>

#include "RecordingHost.h"
#include "framework/ui/element/TextInputClient.h"
#include "framework/ui/motion/Motion.h"
#include "framework/ui/motion/SurfaceLight.h"
#include "framework/ui/render/ChromePainter.h"
#include "framework/ui/render/Renderer.h"

namespace zk::ui {
namespace {

using testing::Make;
using testing::RecordingHost;

std::shared_ptr<Element> Stop(const std::wstring& name, Rect bounds = {0, 0, 10, 10}) {
  auto e = Make(name);
  e->focusable = true;
  e->bounds = bounds;
  return e;
}

std::vector<std::wstring> Names(const std::vector<Element*>& stops) {
  std::vector<std::wstring> out;
  for (Element* e : stops) out.push_back(e->name);
  return out;
}

TEST(Focus, CollectTabStopsSkipsHiddenDisabledEmptyAndNestedScopes) {
  auto root = Make(L"root");
  auto a = Stop(L"a");
  auto empty = Stop(L"empty", {0, 0, 0, 10});
  auto off = Make(L"off");
  auto underOff = Stop(L"underOff");
  auto hidden = Stop(L"hidden");
  auto notTab = Stop(L"notTab");
  auto scope = Stop(L"scope");
  auto inScope = Stop(L"inScope");
  notTab->tabStop = false;
  hidden->visible = false;
  off->enabled = false;
  scope->focusScope = true;
  off->AddChild(underOff);
  scope->AddChild(inScope);
  for (auto& e : {a, empty, off, hidden, notTab, scope}) root->AddChild(e);
  std::vector<Element*> stops;
  CollectTabStops(root.get(), stops);
  EXPECT_EQ(Names(stops), (std::vector<std::wstring>{L"a", L"scope"}));
}

TEST(Focus, TabWrapsInsideTheTopmostScope) {
  auto root = Make(L"root");
  auto behind = Stop(L"behind");
  auto dialog = Make(L"dialog");
  dialog->focusScope = true;
  dialog->bounds = {0, 0, 100, 100};
  auto first = Stop(L"first");
  auto last = Stop(L"last");
  dialog->AddChild(first);
  dialog->AddChild(last);
  root->AddChild(behind);
  root->AddChild(dialog);
  EXPECT_EQ(TopmostFocusScope(root.get()), dialog.get());
  struct Case {
    const char* name;
    Element* current;
    bool backward;
    Element* expected;
  };
  const Case cases[] = {
      {"forward from the last wraps to the first", last.get(), false, first.get()},
      {"backward from the first wraps to the last", first.get(), true, last.get()},
      {"outside the list goes to the first", behind.get(), false, first.get()},
      {"outside the list backward goes to the last", nullptr, true, last.get()},
  };
  for (const Case& c : cases) EXPECT_EQ(NextTabStop(root.get(), c.current, c.backward), c.expected) << c.name;
  EXPECT_EQ(NextTabStop(nullptr, nullptr, false), nullptr);
  dialog->visible = false;
  EXPECT_EQ(TopmostFocusScope(root.get()), nullptr);
  EXPECT_EQ(NextTabStop(root.get(), behind.get(), false), behind.get());  // one stop: wraps to itself
}

TEST(Focus, RequestFocusAnswersWhetherFocusLanded) {
  RecordingHost host;
  auto root = Make();
  auto field = Stop(L"field");
  root->AddChild(field);
  host.Host(root);
  EXPECT_TRUE(field->RequestFocus());
  EXPECT_TRUE(field->focused);
  EXPECT_TRUE(field->HasHostFocus());
  EXPECT_TRUE(field->ReleaseFocus());
  EXPECT_FALSE(field->focused);
  EXPECT_FALSE(field->ReleaseFocus());

  struct Deflecting : Element {
    Element* other = nullptr;
    void OnFocusGained() override { other->RequestFocus(); }
  };
  auto deflecting = std::make_shared<Deflecting>();
  deflecting->other = field.get();
  root->AddChild(deflecting);
  EXPECT_FALSE(deflecting->RequestFocus());  // the host ended with another focus element
  EXPECT_TRUE(field->focused);
  auto loose = Make();
  EXPECT_FALSE(loose->RequestFocus());
}

TEST(Focus, FocusArrivalStartsOnlyWhenFocusStays) {
  RecordingHost host;
  host.focusVisible = true;
  auto root = Make();
  auto a = Stop(L"a");
  auto b = Stop(L"b");
  root->AddChild(a);
  root->AddChild(b);
  host.Host(root);
  struct MovesAway : Element {
    Element* to = nullptr;
    void OnFocusGained() override { to->RequestFocus(); }
  };
  auto mover = std::make_shared<MovesAway>();
  mover->to = b.get();
  root->AddChild(mover);
  a->RequestFocus();
  EXPECT_TRUE(CurrentFocusArrival().active);
  EXPECT_EQ(CurrentFocusArrival().element.lock().get(), static_cast<void*>(a.get()));
  mover->RequestFocus();
  // b's arrival started; the mover never kept focus, so no arrival of its own.
  EXPECT_EQ(CurrentFocusArrival().element.lock().get(), static_cast<void*>(b.get()));
  EXPECT_TRUE(a->IsFocusVisible() == false);
  EXPECT_TRUE(b->IsFocusVisible());
  for (int i = 0; i < 30; ++i) AdvanceThreadMotion(0.02);
  EXPECT_FALSE(CurrentFocusArrival().active);
}

// Keyboard focus arriving on an element starts the ring's arrival: the chrome painter
// draws the focused element's ring 3 points out at first, and at rest once it settled.
TEST(Focus, TheFocusRingFollowsTheArrival) {
  SetInterfaceMotion(InterfaceMotion::On);
  RecordingHost host;
  host.focusVisible = true;
  auto root = Make();
  auto a = Stop(L"a", {10, 10, 20, 20});
  root->AddChild(a);
  host.Host(root);
  Renderer r;
  ASSERT_TRUE(r.InitializeOffscreenDisplayList(64, 64, 72));
  ASSERT_TRUE(r.BeginDraw());
  ChromeOptions ring;
  ring.rect = a->bounds;
  ring.state = ChromeState::Focused;
  ring.border = {1, 1, 1, 1};
  ring.borderWidth = 2;
  ASSERT_TRUE(a->RequestFocus());
  AdvanceThreadMotion(0.0);
  EXPECT_EQ(gChromePainter->DrawPrimitive(r, ChromePrimitive::FocusRing, ring), (Rect{7, 7, 26, 26}));
  AdvanceThreadMotion(kFocusArrivalSeconds);
  EXPECT_EQ(gChromePainter->DrawPrimitive(r, ChromePrimitive::FocusRing, ring), (Rect{10, 10, 20, 20}));
  r.EndDraw(nullptr, nullptr);
  SetInterfaceMotion(InterfaceMotion::System);
}

struct Field : Element {
  bool WantsTextInput() const override { return true; }
};

TEST(Focus, KeyOwnershipTable) {
  auto field = std::make_shared<Field>();
  auto list = Make();
  struct TypeAhead : Element {
    bool WantsTypeAheadKeys() const override { return true; }
  };
  auto grid = std::make_shared<TypeAhead>();
  struct Case {
    const char* name;
    KeyEvent event;
    bool textOwns;
    bool typeAheadOwns;
  };
  const Case cases[] = {
      {"plain c", {67, U'c', 0, false}, true, true},
      {"shift C", {67, U'C', kModShift, false}, true, true},
      {"ctrl C is the copy shortcut", {67, U'c', kModCommand, false}, false, false},
      {"alt E with a character", {69, U'\u00e9', kModOption, false}, true, false},
      {"escape", {27, 27, 0, false}, false, false},
      {"digit", {50, U'2', 0, false}, true, true},
      {"keypad without character", {100, 0, 0, false}, true, false},
      {"punctuation without character", {190, 0, 0, false}, true, false},
      {"F5", {116, 0, 0, false}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FocusedTextInputOwnsKey(field.get(), c.event), c.textOwns) << c.name;
    EXPECT_FALSE(FocusedTextInputOwnsKey(list.get(), c.event)) << c.name;
    EXPECT_EQ(FocusedElementOwnsPrintableKey(grid.get(), c.event), c.typeAheadOwns) << c.name;
  }
  EXPECT_FALSE(FocusedTextInputOwnsKey(nullptr, {67, U'c', 0, false}));
}

TEST(Focus, CtrlShortcutMatchesCharacterNeedsCtrlWithoutAlt) {
  EXPECT_TRUE(CtrlShortcutMatchesCharacter({0, U'z', kModCommand, false}, L'z'));
  EXPECT_TRUE(CtrlShortcutMatchesCharacter({0, U'z', kModCommand | kModShift, false}, L'z'));
  EXPECT_FALSE(CtrlShortcutMatchesCharacter({0, U'z', kModCommand | kModOption, false}, L'z'));
  EXPECT_FALSE(CtrlShortcutMatchesCharacter({0, U'z', 0, false}, L'z'));
  EXPECT_FALSE(CtrlShortcutMatchesCharacter({0, 127, kModCommand, false}, 127));
}

TEST(Focus, InputScopeRequiresAVisibleEnabledPathThroughTheScope) {
  auto root = Make();
  auto behind = Make();
  auto dialog = Make();
  dialog->focusScope = true;
  auto button = Make();
  dialog->AddChild(button);
  root->AddChild(behind);
  root->AddChild(dialog);
  EXPECT_TRUE(CanInteractAccessibly(root.get(), button.get()));
  EXPECT_FALSE(IsInAccessibleInputScope(root.get(), behind.get()));  // behind the dialog
  dialog->enabled = false;
  EXPECT_TRUE(IsInAccessibleInputScope(root.get(), button.get()));
  EXPECT_FALSE(CanInteractAccessibly(root.get(), button.get()));
  root->visible = false;
  EXPECT_FALSE(IsInAccessibleInputScope(root.get(), button.get()));
}

}  // namespace
}  // namespace zk::ui
