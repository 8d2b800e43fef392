// Windows on SDL2 and X11 against a private X server (Xvfb), when one is
// installed: start-up placement, capture, injected input and the wake, with
// the automation test mode switched on through its environment variable.

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) would break its templates.
#include <SDL.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "WindowTestSupport.h"
#include "framework/platform/linux/SdlWindowSystem.h"
#include "framework/ui/headless/HeadlessHost.h"
#include "support/PrivateServers.h"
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

class WindowOnX11Test : public ::testing::Test {
 protected:
  // SDL connects once per process; one server serves every test here.
  static void SetUpTestSuite() {
    server_ = platform::test::PrivateXServer::Start(&whyNot_, "1280x1024x24");
    if (!server_) return;
    zk::test::ScopedEnv display("DISPLAY", server_->Display());
    zk::test::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    system_ = platform::MakeSdlWindowSystem(platform::PresentRoad::Automatic, &whyNot_);
  }
  static void TearDownTestSuite() { system_.reset(); }

  void SetUp() override {
    if (!system_) GTEST_SKIP() << "Windows on X11 are not tested: " << whyNot_;
    zk::test::ScopedEnv mode(kAutomationTestModeVariable, "1");
    ASSERT_TRUE(ApplyAutomationTestModeFromEnvironment());
    Window::SetWindowSystem(system_);
  }
  void TearDown() override {
    SetAutomationTestMode(false);
    Window::SetWindowSystem(nullptr);
  }

  static void Drain() {
    for (int i = 0; i < 20; ++i) Window::PumpMessages(100);
  }

  static inline std::unique_ptr<platform::test::PrivateXServer> server_;
  static inline std::shared_ptr<platform::WindowSystem> system_;
  static inline std::string whyNot_;
};

TEST_F(WindowOnX11Test, TestModeWindowStartsCentredAtItsSize) {
  Window window;
  ASSERT_TRUE(window.Create(L"Centred", 720, 520));
  const Window::Placement saved{10, 10, 900, 700, true};
  window.ShowPrimaryAtStartup(800, 600, &saved);
  Drain();
  EXPECT_EQ(window.NativeWindow()->Frame(), (platform::NativeRect{240, 212, 800, 600}));
  EXPECT_EQ(window.ClientSizeDips().width, 800.0f);
  EXPECT_EQ(window.ClientSizeDips().height, 600.0f);
  EXPECT_EQ(window.NativeWindow()->PresentPath(), "shm") << "Xvfb offers shared memory";
}

TEST_F(WindowOnX11Test, CaptureEqualsTheHeadlessPictureOfTheSameTree) {
  const auto makeTree = [] {
    auto root = std::make_shared<Element>();
    root->background = Color{0.1f, 0.3f, 0.2f, 1.0f};
    auto box = std::make_shared<Element>();
    box->background = Color{0.9f, 0.9f, 0.2f, 1.0f};
    box->cornerRadius = 8;
    box->anchors.enabled = true;
    box->anchors.anchorMax = {0, 0};
    box->anchors.offsetLeft = 12;
    box->anchors.offsetTop = 16;
    box->anchors.width = 70;
    box->anchors.height = 50;
    root->AddChild(box);
    return root;
  };
  zk::test::TempDir dir;
  Window window;
  ASSERT_TRUE(window.Create(L"Capture", 720, 540));
  window.SetRoot(makeTree());
  window.ShowPrimaryAtStartup(720, 540);
  Drain();
  ASSERT_TRUE(window.CaptureClientPng(dir / "window.png"));
  HeadlessHost host;
  ASSERT_TRUE(host.Create(720, 540, 96));
  host.SetRoot(makeTree());
  ASSERT_TRUE(host.SavePng(dir / "headless.png"));
  EXPECT_EQ(ReadAll(dir / "window.png"), ReadAll(dir / "headless.png"));
}

TEST_F(WindowOnX11Test, InjectedPointerAndKeysReachTheTree) {
  std::vector<std::string> log;
  auto root = std::make_shared<ProbeElement>(L"root", &log);
  auto button = std::make_shared<ProbeElement>(L"button", &log);
  button->focusable = true;
  button->offersMenu = true;
  button->anchors.enabled = true;
  button->anchors.anchorMax = {0, 0};
  button->anchors.offsetLeft = 20;
  button->anchors.offsetTop = 20;
  button->anchors.width = 60;
  button->anchors.height = 30;
  root->AddChild(button);
  Window window;
  ASSERT_TRUE(window.Create(L"Input", 720, 540));
  window.SetRoot(root);
  window.ShowPrimaryAtStartup(720, 540);
  Drain();
  EXPECT_TRUE(window.InjectPointer(0, {10, 10}));  // the X pointer may have been anywhere
  log.clear();
  EXPECT_TRUE(window.InjectPointer(0, {30, 30}));
  EXPECT_TRUE(window.InjectPointer(1, {30, 30}));
  EXPECT_TRUE(window.InjectPointer(2, {30, 30}));
  EXPECT_TRUE(window.InjectKey(121, kModShift, true, false));  // Shift+F10
  EXPECT_EQ(log, (std::vector<std::string>{"leave root", "enter button", "move button", "focus button", "down button 1",
                                           "up button 1", "keydown button 121", "keydown root 121", "keymenu button"}));
  EXPECT_TRUE(window.Menu().shown);
}

TEST_F(WindowOnX11Test, TheWakeArrivesAsAnEventAndTicksOnce) {
  Window window;
  ASSERT_TRUE(window.Create(L"Wake", 720, 540));
  window.ShowPrimaryAtStartup(720, 540);
  Drain();
  int zeroTicks = 0;
  window.onTick = [&](double dt) { zeroTicks += dt == 0.0 ? 1 : 0; };
  platform::CoalescedWake wake = window.WorkerWake();
  ASSERT_TRUE(wake.Raise());
  ASSERT_TRUE(wake.Raise());
  Drain();
  EXPECT_EQ(zeroTicks, 1);
}

// The input method's pre-edit and commit, as SDL hands them over, end up in
// the focused field's composition and text.
TEST_F(WindowOnX11Test, InputMethodEventsComposeAndCommitInTheFocusedField) {
  std::vector<std::string> log;
  auto root = std::make_shared<ProbeElement>(L"root", &log);
  auto field = std::make_shared<FieldProbe>(&log);
  root->AddChild(field);
  Window window;
  ASSERT_TRUE(window.Create(L"Compose", 720, 540));
  window.SetRoot(root);
  window.ShowPrimaryAtStartup(720, 540);
  Drain();
  window.SetFocusElement(field.get());
  log.clear();
  const std::uint32_t id = window.NativeWindow()->Id();
  SDL_Event edit;
  SDL_zero(edit);
  edit.type = SDL_TEXTEDITING;
  edit.edit.windowID = id;
  std::strcpy(edit.edit.text, "\xE3\x81\x8B");  // か
  edit.edit.start = 1;
  SDL_PushEvent(&edit);
  SDL_Event key;
  SDL_zero(key);
  key.type = SDL_KEYDOWN;
  key.key.windowID = id;
  key.key.keysym.sym = SDLK_RETURN;
  SDL_PushEvent(&key);
  SDL_Event commit;
  SDL_zero(commit);
  commit.type = SDL_TEXTINPUT;
  commit.text.windowID = id;
  std::strcpy(commit.text.text, "\xE8\x9A\x8A");  // 蚊
  SDL_PushEvent(&commit);
  Drain();
  EXPECT_EQ(log, (std::vector<std::string>{"compose \xE3\x81\x8B 1 0 at-caret 0", "commit \xE8\x9A\x8A"}))
      << "the Return that ends the composition belongs to the input method";
  EXPECT_EQ(field->model, L"\u868A");
  EXPECT_FALSE(field->HasComposition());
}

TEST_F(WindowOnX11Test, TheTopLevelWindowAtAScreenPointIsTheOneOnTop) {
  Window lower;
  Window upper;
  ASSERT_TRUE(lower.Create(L"Lower", 720, 540));
  ASSERT_TRUE(upper.Create(L"Upper", 720, 540));
  lower.ShowPrimaryAtStartup(720, 540);
  upper.ShowPrimaryAtStartup(720, 540);
  Drain();
  const platform::NativeRect frame = upper.NativeWindow()->Frame();
  const Point centre{frame.x + frame.width / 2.0f, frame.y + frame.height / 2.0f};
  EXPECT_TRUE(upper.IsTopLevelAtScreenPoint(centre));
  EXPECT_FALSE(lower.IsTopLevelAtScreenPoint(centre));
  lower.Show();
  Drain();
  EXPECT_TRUE(lower.IsTopLevelAtScreenPoint(centre));
  EXPECT_FALSE(upper.IsTopLevelAtScreenPoint(centre));
  EXPECT_FALSE(lower.IsTopLevelAtScreenPoint({5, 5})) << "the bare screen outside both";
}

}  // namespace
}  // namespace zk::ui::test
