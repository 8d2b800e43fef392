// The window object, its frame clock, painting, capture and metrics, on the
// fake window system.

#include "framework/ui/window/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include "WindowTestSupport.h"
#include "framework/platform/Diagnostics.h"
#include "framework/platform/Json.h"
#include "framework/ui/headless/HeadlessHost.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace zk::ui::test {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---- Creation and placement --------------------------------------------------------

TEST_F(WindowTest, CreateTwiceOrWithoutSystemFails) {
  auto window = MakeWindow();
  const std::uint32_t id = window->NativeWindow()->Id();
  EXPECT_FALSE(window->Create(L"Again", 10, 10));
  EXPECT_EQ(window->NativeWindow()->Id(), id) << "a second Create changes nothing";

  Window::SetWindowSystem(nullptr);
  Window orphan;
  EXPECT_FALSE(orphan.Create(L"No system", 100, 100));
  EXPECT_FALSE(orphan.Created());
  EXPECT_EQ(orphan.OuterSizeDips().width, 1400.0f);
  EXPECT_EQ(orphan.OuterSizeDips().height, 900.0f);
}

TEST_F(WindowTest, TestModeStartupCentresAtTheGivenSize) {
  Window window;
  ASSERT_TRUE(window.Create(L"Main", 300, 200));
  const Window::Placement saved{5, 6, 1000, 700, true};
  window.ShowPrimaryAtStartup(800, 600, &saved);
  const auto state = Native(window);
  EXPECT_EQ(state->frame, (platform::NativeRect{560, 240, 800, 600}));
  EXPECT_FALSE(state->maximized);
  EXPECT_TRUE(state->visible);
  EXPECT_TRUE(state->focused);
}

TEST_F(WindowTest, StartupPlacementRules) {
  SetAutomationTestMode(false);
  struct Case {
    const char* name;
    std::optional<Window::Placement> placement;
    platform::NativeRect frame;
    bool maximized;
    Window::Placement reported;
  };
  const Case cases[] = {
      {"no placement maximizes", std::nullopt, {0, 0, 1920, 1080}, true, {40, 30, 300, 200, true}},
      {"zero width maximizes",
       Window::Placement{10, 10, 0, 500, false},
       {0, 0, 1920, 1080},
       true,
       {40, 30, 300, 200, true}},
      {"usable placement is applied",
       Window::Placement{10, 20, 900, 600, false},
       {10, 20, 900, 600},
       false,
       {10, 20, 900, 600, false}},
      {"maximized placement applies the frame then maximizes",
       Window::Placement{10, 20, 900, 600, true},
       {0, 0, 1920, 1080},
       true,
       {10, 20, 900, 600, true}},
  };
  for (const Case& c : cases) {
    Window window;
    ASSERT_TRUE(window.Create(L"Main", 300, 200));
    window.ShowPrimaryAtStartup(800, 600, c.placement ? &*c.placement : nullptr);
    const auto state = Native(window);
    EXPECT_EQ(state->frame, c.frame) << c.name;
    EXPECT_EQ(state->maximized, c.maximized) << c.name;
    EXPECT_EQ(window.GetPlacement(), c.reported) << c.name << ": the frame from before maximizing";
  }
}

TEST_F(WindowTest, RestorablePlacementNeedsAPositionAndASize) {
  struct Case {
    int x, y, w, h;
    bool restorable;
  };
  const Case cases[] = {{0, 0, 800, 600, false}, {0, 10, 800, 600, true}, {10, 0, 800, 600, true},
                        {5, 5, 0, 600, false},   {5, 5, 800, -1, false},  {-20, -30, 800, 600, true}};
  for (const Case& c : cases) {
    const auto p = Window::RestorablePlacement(c.x, c.y, c.w, c.h, true);
    EXPECT_EQ(p.has_value(), c.restorable) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    if (p) {
      EXPECT_EQ(*p, (Window::Placement{c.x, c.y, c.w, c.h, true}));
    }
  }
}

TEST_F(WindowTest, MovingANormalWindowRemembersItsFrameButNotWhileMaximized) {
  auto window = MakeWindow();
  auto state = Native(*window);
  state->frame = {100, 100, 640, 480};
  Window::DispatchNativeEvent(Notice(platform::NativeEventType::Moved, window->NativeWindow()->Id()));
  window->NativeWindow()->Maximize();
  state->frame = {0, 0, 1920, 1080};
  Window::DispatchNativeEvent(Notice(platform::NativeEventType::Moved, window->NativeWindow()->Id()));
  EXPECT_EQ(window->GetPlacement(), (Window::Placement{100, 100, 640, 480, true}));
}

TEST_F(WindowTest, DestroyingAWindowLeavesTheRegistryAndEveryModalBlocker) {
  auto first = std::make_unique<Window>();
  Window second;
  Window third;
  second.SetModalBlocker(first.get());
  third.SetModalBlocker(first.get());
  EXPECT_EQ(Window::ThreadWindows(), (std::vector<Window*>{first.get(), &second, &third}));
  first.reset();
  EXPECT_EQ(Window::ThreadWindows(), (std::vector<Window*>{&second, &third}));
  EXPECT_EQ(second.ModalBlocker(), nullptr);
  EXPECT_EQ(third.ModalBlocker(), nullptr);
}

TEST_F(WindowTest, MenuBarIsDrawnByTheFramework) {
  EXPECT_FALSE(Window::UsingNativeMenuBar());
}

// ---- Frame clock --------------------------------------------------------------------

TEST_F(WindowTest, TickRateIsClamped) {
  const std::pair<double, double> cases[] = {
      {0.0, 60.0},          {-5.0, 60.0},     {std::numeric_limits<double>::infinity(), 60.0},
      {std::nan(""), 60.0}, {5000.0, 1000.0}, {0.2, 1.0},
      {144.0, 144.0},
  };
  for (const auto& [asked, stored] : cases) {
    Window window;
    window.SetTickRateHz(30.0);
    window.SetTickRateHz(asked);
    EXPECT_EQ(window.TickRateHz(), stored) << asked;
  }
}

TEST_F(WindowTest, FrameStepIsClampedToATenthOfASecond) {
  auto window = MakeWindow();
  std::vector<double> steps;
  window->onTick = [&](double dt) { steps.push_back(dt); };
  system_->now += 0.05;  // the first tick: the time since the clock was installed
  window->TimerFired();
  system_->now += 5.0;  // a stall
  window->TimerFired();
  system_->now += 0.016;
  window->TimerFired();
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_NEAR(steps[0], 0.05, 1e-9);
  EXPECT_EQ(steps[1], 0.1);
  EXPECT_NEAR(steps[2], 0.016, 1e-9);
}

TEST_F(WindowTest, DueTimersFireFromTheLoop) {
  auto window = MakeWindow();
  int ticks = 0;
  window->onTick = [&](double) { ++ticks; };
  Window::RunDueTimers();
  EXPECT_EQ(ticks, 0) << "not due yet";
  system_->now += 1.0 / 60.0 + 1e-6;
  Window::PumpMessages(10);
  EXPECT_EQ(ticks, 1);
}

class FixedDriver : public Window::FrameDriver {
 public:
  explicit FixedDriver(int frames) : left_(frames) {}
  double StepSeconds() override { return 0.5; }
  bool AfterStep() override { return --left_ > 0; }

 private:
  int left_;
};

TEST_F(WindowTest, FrameDriverDictatesTheStepOnlyInTestMode) {
  auto window = MakeWindow();
  std::vector<double> steps;
  window->onTick = [&](double dt) { steps.push_back(dt); };
  FixedDriver driver(2);
  SetAutomationTestMode(false);
  Window::SetThreadFrameDriver(&driver);
  EXPECT_EQ(Window::ThreadFrameDriver(), nullptr);
  SetAutomationTestMode(true);
  Window::SetThreadFrameDriver(&driver);
  window->HostTick(0.01);
  window->HostTick(0.01);
  window->HostTick(0.01);
  EXPECT_EQ(steps, (std::vector<double>{0.5, 0.5, 0.01})) << "the driver's step unclamped, then the clock's";
  EXPECT_EQ(Window::ThreadFrameDriver(), nullptr);
}

TEST_F(WindowTest, AWindowClosedInAnotherWindowsTickIsSkipped) {
  auto first = MakeWindow();
  auto second = std::make_unique<Window>();
  ASSERT_TRUE(second->Create(L"Second", 100, 100));
  std::unique_ptr<Window> created;
  bool secondTicked = false;
  first->onTick = [&](double) {
    second.reset();
    created = std::make_unique<Window>();
    created->onTick = [&](double) { FAIL() << "a window made inside a tick waits for the next frame"; };
  };
  Window::AdvanceThreadFrame(0.016);
  EXPECT_FALSE(secondTicked);
  EXPECT_EQ(Window::ThreadWindows().size(), 2u);
}

TEST_F(WindowTest, OnlyTheFirstWindowAdvancesTheFrame) {
  auto first = MakeWindow();
  Window second;
  ASSERT_TRUE(second.Create(L"Second", 100, 100));
  second.Show();
  int firstTicks = 0;
  int secondTicks = 0;
  first->onTick = [&](double) { ++firstTicks; };
  second.onTick = [&](double) { ++secondTicks; };
  EXPECT_TRUE(first->OwnsThreadFrameClock());
  EXPECT_FALSE(second.OwnsThreadFrameClock());
  const int presents = Native(second)->presents;
  second.HostTick(0.016);
  EXPECT_EQ(secondTicks, 0) << "the second window only draws itself";
  EXPECT_EQ(Native(second)->presents, presents + 1);
  first->HostTick(0.016);
  EXPECT_EQ(firstTicks, 1);
  EXPECT_EQ(secondTicks, 1);
}

TEST_F(WindowTest, WorkerWakeRedrawsAndTicksOnceAndNotAfterClose) {
  auto window = MakeWindow();
  std::vector<double> steps;
  window->onTick = [&](double dt) { steps.push_back(dt); };
  platform::CoalescedWake wake = window->WorkerWake();
  EXPECT_TRUE(wake.Raise());
  EXPECT_TRUE(wake.Raise());
  EXPECT_EQ(system_->wakesPosted, 1) << "coalesced";
  Window::PumpMessages(10);
  EXPECT_EQ(steps, (std::vector<double>{0.0}));
  EXPECT_TRUE(window->TreeDirty());
  EXPECT_TRUE(wake.Raise());
  window.reset();
  Window::PumpMessages(10);  // the wake of a closed window does nothing
  EXPECT_FALSE(wake.Raise());
}

// ---- Painting and capture -------------------------------------------------------------

TEST_F(WindowTest, TwoRedrawRequestsMakeOnePass) {
  auto window = MakeWindow();
  window->PresentPendingFrame();
  const int presents = Native(*window)->presents;
  window->RequestRedraw(left_.get());
  window->RequestRedraw(right_.get());
  Window::AdvanceThreadFrame(0.016);
  Window::AdvanceThreadFrame(0.016);
  EXPECT_EQ(Native(*window)->presents, presents + 1);
  EXPECT_EQ(window->Metrics().RedrawRequesters().at("left"), 1u) << "the pass is counted under its first requester";
}

TEST_F(WindowTest, HiddenWindowKeepsItsRedrawPending) {
  auto window = MakeWindow();
  window->Hide();
  window->RequestRedraw(nullptr);
  Window::AdvanceThreadFrame(0.016);
  EXPECT_TRUE(window->RedrawPending());
}

TEST_F(WindowTest, CaptureEqualsTheHeadlessHostsPictureOfTheSameTree) {
  const auto makeTree = [] {
    auto root = std::make_shared<Element>();
    root->background = Color{0.2f, 0.4f, 0.6f, 1.0f};
    auto box = std::make_shared<Element>();
    box->background = Color{1.0f, 0.5f, 0.0f, 1.0f};
    box->cornerRadius = 6;
    box->anchors.enabled = true;
    box->anchors.anchorMax = {0, 0};
    box->anchors.offsetLeft = 20;
    box->anchors.offsetTop = 30;
    box->anchors.width = 90;
    box->anchors.height = 40;
    root->AddChild(box);
    return root;
  };
  zk::test::TempDir dir;
  Window window;
  ASSERT_TRUE(window.Create(L"Capture", 160, 120));
  window.SetRoot(makeTree());
  window.Show();
  ASSERT_TRUE(window.CaptureClientPng(dir.path() / "shots" / "window.png"));

  HeadlessHost host;
  ASSERT_TRUE(host.Create(160, 120, 96));
  host.SetRoot(makeTree());
  ASSERT_TRUE(host.SavePng(dir.path() / "headless.png"));
  const std::string a = ReadAll(dir.path() / "shots" / "window.png");
  EXPECT_GT(a.size(), 8u);
  EXPECT_EQ(a, ReadAll(dir.path() / "headless.png"));
  // What reached the screen is the same frame.
  EXPECT_EQ(Native(window)->pixelWidth, 160u);
  EXPECT_EQ(Native(window)->pixelHeight, 120u);
}

// An automation client names the file; a link there must never lead the
// editor to write somewhere else.
TEST_F(WindowTest, CaptureAndMetricsRefuseAPathThatIsALink) {
  zk::test::TempDir dir;
  auto window = MakeWindow();
  const auto victim = dir.path() / "victim.txt";
  std::ofstream(victim) << "keep";
  const auto link = dir.path() / "out.png";
  std::filesystem::create_symlink(victim, link);
  const auto dangling = dir.path() / "dangling.json";
  std::filesystem::create_symlink(dir.path() / "nowhere.json", dangling);
  EXPECT_FALSE(window->CaptureClientPng(link));
  EXPECT_FALSE(window->WriteAutomationMetrics(link));
  EXPECT_FALSE(window->WriteAutomationMetrics(dangling));
  EXPECT_EQ(ReadAll(victim), "keep");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "nowhere.json"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_FALSE(window->CaptureClientPng({}));
  EXPECT_FALSE(window->WriteAutomationMetrics({}));
}

TEST_F(WindowTest, MetricsReportIsWrittenInAFolderMadeForItAndParses) {
  zk::test::TempDir dir;
  auto window = MakeWindow();
  window->SetAutomationMetric("tick \"stage\"", 2.5);
  window->RecordAutomationMetricMax("tick \"stage\"", 1.0);
  window->SetAutomationMetric("nan", std::nan(""));
  window->PresentPendingFrame();
  window->RequestRedraw(left_.get());
  Window::AdvanceThreadFrame(0.016);
  const auto path = dir.path() / "new" / "folder" / "metrics.json";
  ASSERT_TRUE(window->WriteAutomationMetrics(path));
  platform::Json report;
  std::string error;
  ASSERT_TRUE(platform::Json::Parse(ReadAll(path), &report, &error)) << error;
  EXPECT_GE(report["frame_samples"].AsDouble(), 1.0);
  EXPECT_EQ(report["client_width_px"].AsDouble(), 400.0);
  EXPECT_EQ(report["app"]["tick \"stage\""].AsDouble(), 2.5);
  EXPECT_TRUE(report["app"]["nan"].IsNull());
  EXPECT_TRUE(report["app"].Has("draws_patterns_per_frame"));
  EXPECT_EQ(report["redraw_requesters"]["left"].AsDouble(), 1.0);
  // The renderer's figures follow the names recorded before them.
  const std::string text = ReadAll(path);
  EXPECT_LT(text.find("\"tick \\\"stage\\\"\""), text.find("\"renderer_clip_imbalance\""));
}

TEST_F(WindowTest, OutsideTestModeNamedMetricsAndInjectionDoNothing) {
  auto window = MakeWindow();
  SetAutomationTestMode(false);
  window->SetAutomationMetric("x", 1);
  window->RecordAutomationMetricMax("y", 1);
  EXPECT_TRUE(window->Metrics().Entries().empty());
  EXPECT_FALSE(window->InjectPointer(1, {10, 10}));
  EXPECT_FALSE(window->InjectWheel({10, 10}, 1, kModNone));
  EXPECT_FALSE(window->InjectKey(key::kTab, kModNone, true, false));
  EXPECT_FALSE(window->InjectCharacter(U'a', kModNone));
  EXPECT_FALSE(window->HoldCanvas(800, 600, 2));
  EXPECT_TRUE(log_.empty());
}

TEST_F(WindowTest, HoldCanvasChecksItsArgumentsAndKeepsTheFirstSize) {
  auto window = MakeWindow(400, 300);
  EXPECT_FALSE(window->HoldCanvas(800, 600, 0.4f));
  EXPECT_FALSE(window->HoldCanvas(800, 600, 4.5f));
  EXPECT_FALSE(window->HoldCanvas(0, 600, 2.0f));
  EXPECT_EQ(window->DpiScale(), 1.0f);
  ASSERT_TRUE(window->HoldCanvas(800, 600, 2.0f));
  EXPECT_EQ(window->ClientWidthPx(), 800u);
  EXPECT_EQ(window->ClientSizeDips().width, 400.0f);
  ASSERT_TRUE(window->HoldCanvas(1000, 500, 1.0f));
  window->RestoreCanvas();
  EXPECT_EQ(window->DpiScale(), 1.0f);
  EXPECT_EQ(window->ClientWidthPx(), 400u);
  EXPECT_EQ(window->ClientHeightPx(), 300u);
}

TEST_F(WindowTest, MapPresentationPointInvertsTheTransform) {
  auto window = MakeWindow();
  Matrix3x2 scaled;
  scaled.m11 = 2;
  scaled.m22 = 2;
  scaled.m31 = 10;
  window->SetPresentationTransform(scaled);
  EXPECT_EQ(window->MapPresentationPoint({30, 40}).x, 10.0f);
  EXPECT_EQ(window->MapPresentationPoint({30, 40}).y, 20.0f);
  Matrix3x2 singular;
  singular.m11 = 0;
  singular.m22 = 0;
  window->SetPresentationTransform(singular);
  EXPECT_EQ(window->MapPresentationPoint({30, 40}).x, 30.0f);
}

// ---- Playback present -----------------------------------------------------------------------

TEST_F(WindowTest, PlaybackServesFramesFromTheStillUntilAnotherElementAsks) {
  auto window = MakeWindow();
  left_->background = Color{1, 0, 0, 1};
  right_->background = Color{0, 0, 1, 1};
  window->BeginPlaybackPresent({left_});
  const auto frame = [&](const Element* asker) {
    window->RequestRedraw(asker);
    Window::AdvanceThreadFrame(0.016);
    return Native(*window)->pixels;
  };
  const std::vector<std::uint8_t> first = frame(nullptr);
  EXPECT_EQ(window->PlaybackTreeFrames(), 1u);
  EXPECT_EQ(window->PlaybackStillFrames(), 0u);
  EXPECT_FALSE(left_->paintSuppressed) << "the live element is painted on top again";
  EXPECT_EQ(frame(left_.get()), first) << "a still frame shows what the tree frame showed";
  frame(left_.get());
  EXPECT_EQ(window->PlaybackStillFrames(), 2u);
  frame(right_.get());
  EXPECT_EQ(window->PlaybackTreeFrames(), 2u) << "another element spoils the still";
  frame(left_.get());
  EXPECT_EQ(window->PlaybackStillFrames(), 3u);
  EXPECT_EQ(window->Metrics().PlaybackStaleRequesters().at("right"), 1u);
  window->EndPlaybackPresent();
  frame(left_.get());
  EXPECT_EQ(window->PlaybackTreeFrames(), 2u) << "outside playback no frame is counted";
}

TEST_F(WindowTest, LiveElementsOutsideTheRootOrHiddenAreLeftAlone) {
  auto window = MakeWindow();
  auto foreign = std::make_shared<Element>();
  right_->SetVisible(false);
  window->BeginPlaybackPresent({foreign, right_, left_});
  EXPECT_EQ(window->LiveElement(0), nullptr);
  EXPECT_EQ(window->LiveElement(1), nullptr);
  EXPECT_EQ(window->LiveElement(2), left_);
  window->SuppressPlaybackLive();
  EXPECT_FALSE(foreign->paintSuppressed);
  EXPECT_FALSE(right_->paintSuppressed);
  EXPECT_TRUE(left_->paintSuppressed);
  window->EndPlaybackPresent();
  EXPECT_FALSE(left_->paintSuppressed);
}

TEST_F(WindowTest, LargePointerHidesTheSystemCursorOnceAndShowsItAgain) {
  auto window = MakeWindow();
  auto state = Native(*window);
  state->pointerKnown = true;
  state->pointerX = 20;
  state->pointerY = 20;
  window->SetLargePointer(true);
  window->RefreshCursor();
  EXPECT_TRUE(state->cursorHidden);
  EXPECT_EQ(state->cursorHideCalls, 1);
  window->SetLargePointer(false);
  EXPECT_FALSE(state->cursorHidden);
  EXPECT_EQ(state->cursorShowCalls, 1);
  EXPECT_EQ(state->cursor, 1) << "the arrow without an element asking for another";
}

class ScissorsElement : public ProbeElement {
 public:
  using ProbeElement::ProbeElement;
  CursorStyle OnQueryCursor(Point) override { return CursorStyle::Scissors; }
};

TEST_F(WindowTest, AComposedCursorIsBuiltOncePerStyleAndReused) {
  auto window = MakeWindow();
  auto cutter = std::make_shared<ScissorsElement>(L"cutter", &log_);
  cutter->anchors = left_->anchors;
  cutter->anchors.offsetTop = 150;
  root_->AddChild(cutter);
  window->LayoutRoot();
  auto state = Native(*window);
  state->pointerKnown = true;
  state->pointerX = 20;
  state->pointerY = 170;
  window->RefreshCursor();
  const std::uint64_t built = Window::ComposedCursorBuilds();
  EXPECT_GE(built, 1u);
  EXPECT_EQ(state->cursor, static_cast<int>(CursorStyle::Scissors));
  EXPECT_GT(state->cursorImageOpaquePixels, 20) << "the artwork was drawn";
  window->RefreshCursor();
  state->pointerY = 20;  // over "left": the arrow
  window->RefreshCursor();
  EXPECT_EQ(state->cursor, 1);
  state->pointerY = 170;
  window->RefreshCursor();
  EXPECT_EQ(Window::ComposedCursorBuilds(), built) << "the second use takes the kept image";
}

// ---- The test-mode switch ----------------------------------------------------------------

TEST(AutomationTestModeSwitch, IsLoggedWhenOnAndOffOtherwise) {
  const struct {
    std::optional<std::string> value;
    bool on;
  } cases[] = {{std::nullopt, false}, {"0", false}, {"true", false}, {"1", true}};
  for (const auto& c : cases) {
    zk::test::ScopedEnv env(kAutomationTestModeVariable, c.value);
    platform::ClearDiagnostics();
    EXPECT_EQ(ApplyAutomationTestModeFromEnvironment(), c.on);
    EXPECT_EQ(AutomationTestMode(), c.on);
    bool logged = false;
    for (const std::wstring& line : platform::RecentDiagnostics())
      logged = logged || line.find(L"VEDIRUDEDEZ_UI_TEST_MODE") != std::wstring::npos;
    EXPECT_EQ(logged, c.on) << (c.value ? *c.value : "unset");
  }
  SetAutomationTestMode(false);
}

// Input injection must stay something a person asks for: none of the
// repository's launchers may switch it on for them.
TEST(AutomationTestModeSwitch, NoLauncherOfOursSetsIt) {
  const std::filesystem::path root = std::filesystem::path(VU_TEST_DATA_DIR).parent_path().parent_path();
  std::vector<std::filesystem::path> launchers = {root / "dev", root / ".ci" / "run"};
  std::error_code ec;
  for (const auto& folder : {root / "tests" / "mcp-e2e", root / "tools", root / "bench"}) {
    if (!std::filesystem::is_directory(folder, ec)) continue;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->path().filename() == "node_modules") {
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file(ec)) launchers.push_back(it->path());
    }
  }
  ASSERT_TRUE(std::filesystem::exists(root / "dev")) << root;
  for (const auto& file : launchers) {
    if (!std::filesystem::exists(file, ec)) continue;
    EXPECT_EQ(ReadAll(file).find(kAutomationTestModeVariable), std::string::npos) << file;
  }
}

}  // namespace
}  // namespace zk::ui::test

namespace zk::ui::test {
namespace {

TEST_F(WindowTest, TheFramePaintsAShownTooltipAndForgetsItWhenHidden) {
  Window::SetTooltipForegroundAssumedForTests(true);
  auto window = MakeWindow();
  window->PresentPendingFrame();
  const std::vector<std::uint8_t> plain = Native(*window)->pixels;
  window->ShowTooltip(L"Split the clip", {50, 50}, 0);
  EXPECT_TRUE(window->RedrawPending());
  window->PresentPendingFrame();
  EXPECT_NE(Native(*window)->pixels, plain);
  window->HideTooltip();
  window->PresentPendingFrame();
  EXPECT_EQ(Native(*window)->pixels, plain);
}

TEST_F(WindowTest, TheLoopTicksUntilTheApplicationIsAskedToEnd) {
  auto window = MakeWindow();
  int ticks = 0;
  window->onTick = [&](double) {
    if (++ticks == 5) Window::RequestApplicationExit();
  };
  window->RunMessageLoop();
  EXPECT_EQ(ticks, 5);
  EXPECT_TRUE(Window::ApplicationExitRequested());
}

}  // namespace
}  // namespace zk::ui::test

namespace zk::ui::test {
namespace {

TEST_F(WindowTest, AWorkerThreadWakesTheWindow) {
  auto window = MakeWindow();
  int zeroTicks = 0;
  window->onTick = [&](double dt) { zeroTicks += dt == 0.0 ? 1 : 0; };
  platform::CoalescedWake wake = window->WorkerWake();
  std::thread worker([wake]() mutable {
    for (int i = 0; i < 100; ++i) wake.Raise();
  });
  worker.join();
  Window::PumpMessages(10);
  EXPECT_EQ(zeroTicks, 1);

  Window uncreated;
  EXPECT_FALSE(uncreated.WorkerWake().Raise()) << "no native window to post to";
}

}  // namespace
}  // namespace zk::ui::test
