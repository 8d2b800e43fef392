#include "framework/ui/element/Element.h"

#include <gtest/gtest.h>

#include "RecordingHost.h"

namespace zk::ui {
namespace {

using testing::Make;
using testing::RecordingHost;

TEST(Element, AddingAChildWithAParentMovesIt) {
  RecordingHost host;
  auto a = Make(L"a");
  auto b = Make(L"b");
  auto child = Make(L"child");
  host.Host(a);
  a->AddChild(child);
  host.focus = child.get();
  b->AddChild(child);
  EXPECT_TRUE(a->children.empty());
  ASSERT_EQ(b->children.size(), 1u);
  EXPECT_EQ(child->parent, b.get());
  EXPECT_EQ(child->hostWindow, nullptr);  // b is not hosted
  EXPECT_EQ(host.focus, nullptr);         // the old window forgot it
  EXPECT_EQ(child->detachCount, 1u);
}

TEST(Element, InsertPastTheEndAppendsAndNullDoesNothing) {
  auto p = Make();
  auto x = Make(L"x");
  auto y = Make(L"y");
  p->AddChild(x);
  p->InsertChild(99, y);
  p->AddChild(nullptr);
  ASSERT_EQ(p->children.size(), 2u);
  EXPECT_EQ(p->children[1], y);
  auto z = Make(L"z");
  p->InsertChild(0, z);
  EXPECT_EQ(p->children[0], z);
}

TEST(Element, RemovingAStrangerChangesNothing) {
  auto p = Make();
  auto c = Make();
  auto stranger = Make();
  p->AddChild(c);
  p->dirty = 0;
  p->RemoveChild(stranger.get());
  p->RemoveChild(nullptr);
  EXPECT_EQ(p->children.size(), 1u);
  EXPECT_EQ(p->dirty, 0u);
  p->RemoveChild(c.get());
  EXPECT_TRUE(p->children.empty());
  EXPECT_EQ(p->dirty, kDirtyAll);
  EXPECT_EQ(c->parent, nullptr);
}

TEST(Element, HostWindowReachesChildrenBeforeTheParentIsTold) {
  struct Noting : Element {
    std::vector<std::wstring>* log;
    void OnHostWindowChanged(ElementHost*) override { log->push_back(name); }
  };
  std::vector<std::wstring> log;
  RecordingHost host;
  auto p = std::make_shared<Noting>();
  auto c = std::make_shared<Noting>();
  p->name = L"parent";
  c->name = L"child";
  p->log = c->log = &log;
  p->AddChild(c);
  p->SetHostWindow(&host);
  host.hosted = p;
  EXPECT_EQ(log, (std::vector<std::wstring>{L"child", L"parent"}));
  EXPECT_EQ(c->hostWindow, &host);
}

TEST(Element, FindByNameFindsItselfFirstAndTreeContainsSearchesTheWholeTree) {
  auto root = Make(L"same");
  auto a = Make(L"same");
  auto b = Make(L"b");
  root->AddChild(a);
  root->AddChild(b);
  EXPECT_EQ(root->FindByName(L"same"), root);
  EXPECT_EQ(root->FindByName(L"b"), b);
  EXPECT_EQ(root->FindByName(L"B"), nullptr);
  EXPECT_TRUE(a->TreeContains(b.get()));
  EXPECT_FALSE(a->TreeContains(nullptr));
  EXPECT_EQ(b->RootElement(), root.get());
}

TEST(Element, InvalidationStopsMeasureAtABoundary) {
  struct Case {
    const char* name;
    DirtyFlags flags;
    bool boundary;
    DirtyFlags leaf, middle, top;
  };
  const Case cases[] = {
      {"measure through a boundary", kDirtyMeasure, true, 1, 7, 6},
      {"measure without a boundary", kDirtyMeasure, false, 1, 7, 7},
      {"arrange marks arrange and paint", kDirtyArrange, false, 2, 6, 6},
      {"paint marks paint only", kDirtyPaint, true, 4, 4, 4},
  };
  for (const Case& c : cases) {
    auto top = Make();
    auto middle = Make();
    auto leaf = Make();
    top->AddChild(middle);
    middle->AddChild(leaf);
    middle->measureBoundary = c.boundary;
    top->dirty = middle->dirty = leaf->dirty = 0;
    leaf->Invalidate(c.flags);
    EXPECT_EQ(leaf->dirty, c.leaf) << c.name;
    EXPECT_EQ(middle->dirty, c.middle) << c.name;
    EXPECT_EQ(top->dirty, c.top) << c.name;
  }
}

TEST(Element, RedrawIsRequestedOncePerHostedElementRootFirst) {
  RecordingHost host;
  auto root = Make();
  auto leaf = Make();
  root->AddChild(leaf);
  host.Host(root);
  host.redraws.clear();
  leaf->Invalidate(kDirtyPaint);
  ASSERT_EQ(host.redraws.size(), 2u);
  EXPECT_EQ(host.redraws[0], leaf.get());  // the origin is passed each time
}

TEST(Element, EnabledReasonIsStoredEvenWhenTheFlagDoesNotChange) {
  struct Counting : Element {
    int changes = 0;
    void OnEnabledChanged() override { ++changes; }
  };
  auto e = std::make_shared<Counting>();
  e->SetEnabled(false, L"first");
  e->SetEnabled(false, L"second");
  EXPECT_EQ(e->changes, 1);
  EXPECT_EQ(e->disabledReason, L"second");
  e->SetEnabled(true, L"ignored");
  EXPECT_TRUE(e->disabledReason.empty());
  EXPECT_EQ(e->changes, 2);
}

TEST(Element, PresentationMotionFadesOutKeepingBoundsAndResumesOnShow) {
  auto e = Make();
  e->SetPresentationMotion(true);
  e->bounds = {1, 2, 30, 40};
  e->SetVisible(false);
  EXPECT_TRUE(e->IsDismissing());
  e->Arrange({0, 0, 100, 100});
  EXPECT_EQ(e->bounds, (Rect{1, 2, 30, 40}));  // a fading element stays in place
  AdvanceThreadMotion(0.03);
  const float midway = e->PresentationOpacity();
  EXPECT_GT(midway, 0.0f);
  EXPECT_LT(midway, 1.0f);
  e->SetVisible(true);
  EXPECT_FLOAT_EQ(e->PresentationOpacity(), midway);  // continues, not restarted from 0
  for (int i = 0; i < 40; ++i) AdvanceThreadMotion(0.016);
  EXPECT_FLOAT_EQ(e->PresentationOpacity(), 1.0f);
  EXPECT_FALSE(e->IsDismissing());
  e->SetVisible(false);
  for (int i = 0; i < 40; ++i) AdvanceThreadMotion(0.016);
  EXPECT_FALSE(e->IsDismissing());
  e->Arrange({0, 0, 100, 100});
  EXPECT_EQ(e->bounds, Rect{});
}

TEST(Element, PresentationRiseComesFromTheNearestAncestorWithMotion) {
  auto panel = Make();
  auto child = Make();
  panel->AddChild(child);
  EXPECT_EQ(child->PresentationRise(), 0.0f);
  panel->SetPresentationMotion(true);
  panel->presentationMotion->rise.Snap(0.5f);
  EXPECT_FLOAT_EQ(child->PresentationRise(), panel->PresentationRise());
  EXPECT_GT(child->PresentationRise(), 0.0f);
}

TEST(Element, HostServicesWithoutHostRefuse) {
  RecordingHost host;
  auto e = Make();
  EXPECT_FALSE(e->RequestHostRedraw());
  EXPECT_FALSE(e->AnnounceToHost(L"hello"));
  EXPECT_FALSE(e->HasHostFocus());
  EXPECT_EQ(e->HostRenderer(), nullptr);
  DragPayload payload;
  payload.items = {"/tmp/a"};
  EXPECT_FALSE(e->BeginHostDrag(payload, nullptr));

  host.Host(e);
  EXPECT_FALSE(e->AnnounceToHost(L""));
  EXPECT_TRUE(e->AnnounceToHost(L"hello"));
  EXPECT_FALSE(e->BeginHostDrag(DragPayload{}, nullptr));  // empty payload
  EXPECT_TRUE(e->BeginHostDrag(payload, nullptr));
  EXPECT_EQ(host.drags.size(), 1u);
  EXPECT_EQ(host.announcements, (std::vector<std::wstring>{L"hello"}));
}

TEST(Element, HostOwnerCheckpointExpiresWithTheHostOrAMove) {
  auto root = Make();
  auto leaf = Make();
  root->AddChild(leaf);
  auto host = std::make_unique<RecordingHost>();
  host->Host(root);
  const auto checkpoint = leaf->CaptureHostOwner();
  EXPECT_TRUE(leaf->IsHostOwnerCurrent(checkpoint));
  auto other = Make();
  host->root = other.get();  // the host replaced its root
  EXPECT_FALSE(leaf->IsHostOwnerCurrent(checkpoint));
  host->root = root.get();
  host.reset();
  EXPECT_FALSE(leaf->IsHostOwnerCurrent(checkpoint));
  EXPECT_FALSE(leaf->IsHostOwnerCurrent({}));
}

TEST(Element, KeyboardMenuPointIsTheSelectedItemsVisiblePartElseTheCentre) {
  struct Rows : Element {
    unsigned AccessibleVirtualCount() const override { return 3; }
    bool AccessibleVirtualSelected(unsigned i) const override { return i >= 1; }
    Rect AccessibleVirtualRect(unsigned i) const override { return i == 1 ? Rect{0, 0, 0, 10} : Rect{90, 10, 40, 10}; }
  };
  auto e = std::make_shared<Rows>();
  e->bounds = {0, 0, 100, 100};
  EXPECT_EQ(e->KeyboardContextMenuPoint(), (Point{95, 15}));  // row 2 clipped to 90..100
  auto plain = Make();
  plain->bounds = {10, 10, 20, 40};
  EXPECT_EQ(plain->KeyboardContextMenuPoint(), (Point{20, 30}));
}

}  // namespace
}  // namespace zk::ui
