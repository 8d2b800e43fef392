// The SDL window system: its key table without a display, and windows,
// events and both presenting roads against a private X server (Xvfb), when
// one is installed.

#include "framework/platform/linux/SdlWindowSystem.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) would break its templates.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/PrivateServers.h"
#include "support/ScopedEnv.h"

namespace zk::platform {
namespace {

TEST(SdlKeyTable, KeysMapToVirtualKeyCodes) {
  const std::pair<std::int32_t, int> cases[] = {
      {SDLK_a, 'A'},         {SDLK_z, 'Z'},       {SDLK_0, '0'},          {SDLK_9, '9'},           {SDLK_F1, 112},
      {SDLK_F10, 121},       {SDLK_F12, 123},     {SDLK_DELETE, 46},      {SDLK_BACKSPACE, 8},     {SDLK_TAB, 9},
      {SDLK_RETURN, 13},     {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27},      {SDLK_SPACE, 32},        {SDLK_PAGEUP, 33},
      {SDLK_PAGEDOWN, 34},   {SDLK_END, 35},      {SDLK_HOME, 36},        {SDLK_LEFT, 37},         {SDLK_UP, 38},
      {SDLK_RIGHT, 39},      {SDLK_DOWN, 40},     {SDLK_APPLICATION, 93}, {SDLK_MENU, 93},         {SDLK_LSHIFT, 160},
      {SDLK_RCTRL, 163},     {SDLK_LALT, 18},     {SDLK_COMMA, 188},      {SDLK_PERIOD, 190},      {SDLK_SLASH, 191},
      {SDLK_SEMICOLON, 186}, {SDLK_MINUS, 189},   {SDLK_EQUALS, 187},     {SDLK_LEFTBRACKET, 219}, {SDLK_QUOTE, 222},
      {SDLK_BACKQUOTE, 192}, {SDLK_UNKNOWN, 0},   {SDLK_AUDIOPLAY, 0},
  };
  for (const auto& [sdl, vk] : cases) EXPECT_EQ(VirtualKeyFromSdlKey(sdl), vk) << SDL_GetKeyName(sdl);
}

TEST(SdlKeyTable, ModifiersMapToCommandShiftOption) {
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {KMOD_NONE, 0},   {KMOD_LCTRL, 1}, {KMOD_RCTRL, 1},
      {KMOD_LSHIFT, 2}, {KMOD_RALT, 4},  {KMOD_LCTRL | KMOD_LSHIFT | KMOD_LALT, 7},
      {KMOD_GUI, 0},    {KMOD_CAPS, 0},
  };
  for (const auto& [sdl, bits] : cases) EXPECT_EQ(ModifiersFromSdl(sdl), bits) << sdl;
}

class SdlWindowSystemTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = test::PrivateXServer::Start(&whyNot_, "640x480x24"); }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    if (!server_) GTEST_SKIP() << "The SDL window system is not tested: " << whyNot_;
    display_ = std::make_unique<zk::test::ScopedEnv>("DISPLAY", server_->Display());
    driver_ = std::make_unique<zk::test::ScopedEnv>("SDL_VIDEODRIVER", "x11");
  }
  void TearDown() override {
    driver_.reset();
    display_.reset();
  }

  // The window's pixels as the X server holds them, BGRA rows packed.
  static std::vector<std::uint8_t> ServerPixels(std::uint32_t sdlId, int width, int height) {
    std::vector<std::uint8_t> out;
    Display* d = XOpenDisplay(server_->Display().c_str());
    if (d == nullptr) return out;
    SDL_Window* sdl = SDL_GetWindowFromID(sdlId);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (sdl != nullptr && SDL_GetWindowWMInfo(sdl, &info)) {
      XImage* image = XGetImage(d, info.info.x11.window, 0, 0, width, height, AllPlanes, ZPixmap);
      if (image != nullptr) {
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            out.push_back(static_cast<std::uint8_t>(p & 0xFF));
            out.push_back(static_cast<std::uint8_t>((p >> 8) & 0xFF));
            out.push_back(static_cast<std::uint8_t>((p >> 16) & 0xFF));
            out.push_back(0xFF);
          }
        XDestroyImage(image);
      }
    }
    XCloseDisplay(d);
    return out;
  }

  static inline std::unique_ptr<test::PrivateXServer> server_;
  static inline std::string whyNot_;
  std::unique_ptr<zk::test::ScopedEnv> display_;
  std::unique_ptr<zk::test::ScopedEnv> driver_;
};

// Both roads must put exactly the frame's pixels on the window, a damaged
// rectangle only where it lies.
TEST_F(SdlWindowSystemTest, BothPresentRoadsShowTheFramesPixels) {
  struct Case {
    PresentRoad road;
    const char* path;
  };
  for (const Case c : {Case{PresentRoad::SharedMemory, "shm"}, Case{PresentRoad::Surface, "surface"}}) {
    std::string error;
    std::shared_ptr<WindowSystem> system = MakeSdlWindowSystem(c.road, &error);
    ASSERT_TRUE(system) << error;
    NativeWindowSpec spec;
    spec.title = "Present";
    spec.width = 32;
    spec.height = 16;
    std::unique_ptr<NativeWindow> window = system->CreateNativeWindow(spec);
    ASSERT_TRUE(window);
    window->Show(true);
    EXPECT_EQ(window->PresentPath(), c.path);
    unsigned w = 0;
    unsigned h = 0;
    window->DrawableSize(w, h);
    ASSERT_EQ(w, 32u);
    ASSERT_EQ(h, 16u);
    std::vector<std::uint8_t> frame(32 * 16 * 4);
    for (std::size_t i = 0; i < frame.size(); i += 4) {
      frame[i] = static_cast<std::uint8_t>(i / 4);      // blue
      frame[i + 1] = static_cast<std::uint8_t>(i / 8);  // green
      frame[i + 2] = 0x80;                              // red
      frame[i + 3] = 0xFF;
    }
    NativeEvent ignored;
    while (system->PollEvent(ignored)) {}
    ASSERT_TRUE(window->Present(frame.data(), 32 * 4, 32, 16, {}));
    // A second frame changes a 4 × 2 rectangle only; the rest must stay.
    std::vector<std::uint8_t> second(frame.size(), 0x11);
    ASSERT_TRUE(window->Present(second.data(), 32 * 4, 32, 16, {{3, 5, 4, 2}}));
    // The shared-memory road presents asynchronously; a present without
    // damage waits for the one before it.
    ASSERT_TRUE(window->Present(second.data(), 32 * 4, 32, 16, {{0, 0, 0, 0}}));
    std::vector<std::uint8_t> expected = frame;
    for (int y = 5; y < 7; ++y)
      for (int x = 3; x < 7; ++x)
        for (int k = 0; k < 3; ++k) expected[(y * 32 + x) * 4 + k] = 0x11;
    EXPECT_EQ(ServerPixels(window->Id(), 32, 16), expected) << c.path;
  }
}

TEST_F(SdlWindowSystemTest, SyntheticEventsBecomeNativeEvents) {
  std::string error;
  std::shared_ptr<WindowSystem> system = MakeSdlWindowSystem(PresentRoad::Automatic, &error);
  ASSERT_TRUE(system) << error;
  NativeWindowSpec spec;
  spec.width = 40;
  spec.height = 30;
  std::unique_ptr<NativeWindow> window = system->CreateNativeWindow(spec);
  ASSERT_TRUE(window);
  NativeEvent drained;
  while (system->PollEvent(drained)) {}

  SDL_Event key;
  SDL_zero(key);
  key.type = SDL_KEYDOWN;
  key.key.windowID = window->Id();
  key.key.keysym.sym = SDLK_DELETE;
  key.key.keysym.mod = KMOD_LSHIFT;
  key.key.repeat = 1;
  SDL_PushEvent(&key);
  SDL_Event text;
  SDL_zero(text);
  text.type = SDL_TEXTINPUT;
  text.text.windowID = window->Id();
  std::strcpy(text.text.text, "\xC3\xA9!");
  SDL_PushEvent(&text);
  SDL_Event press;
  SDL_zero(press);
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.windowID = window->Id();
  press.button.button = SDL_BUTTON_RIGHT;
  press.button.clicks = 2;
  press.button.x = 7;
  press.button.y = 9;
  SDL_PushEvent(&press);
  ASSERT_TRUE(system->PostWake(window->Id()));

  std::vector<NativeEvent> events;
  NativeEvent e;
  while (system->PollEvent(e)) events.push_back(e);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].type, NativeEventType::KeyDown);
  EXPECT_EQ(events[0].key, 46);
  EXPECT_EQ(events[0].modifiers, 2u);
  EXPECT_TRUE(events[0].repeat);
  EXPECT_EQ(events[1].type, NativeEventType::TextInput);
  EXPECT_EQ(events[1].text, U"\u00E9!");
  EXPECT_EQ(events[2].type, NativeEventType::PointerDown);
  EXPECT_EQ(events[2].button, 2);
  EXPECT_EQ(events[2].clicks, 2);
  EXPECT_EQ(events[2].x, 7.0f);
  EXPECT_EQ(events[3].type, NativeEventType::Wake);
  EXPECT_EQ(events[3].window, window->Id());
}

TEST_F(SdlWindowSystemTest, InputMethodCompositionsBecomeTextEditingEvents) {
  std::string error;
  std::shared_ptr<WindowSystem> system = MakeSdlWindowSystem(PresentRoad::Automatic, &error);
  ASSERT_TRUE(system) << error;
  NativeWindowSpec spec;
  spec.width = 40;
  spec.height = 30;
  std::unique_ptr<NativeWindow> window = system->CreateNativeWindow(spec);
  ASSERT_TRUE(window);
  NativeEvent drained;
  while (system->PollEvent(drained)) {}

  SDL_Event edit;
  SDL_zero(edit);
  edit.type = SDL_TEXTEDITING;
  edit.edit.windowID = window->Id();
  std::strcpy(edit.edit.text, "n\xC4\xAB");
  edit.edit.start = 1;
  edit.edit.length = 1;
  SDL_PushEvent(&edit);
  SDL_Event cleared = edit;
  cleared.edit.text[0] = '\0';
  cleared.edit.start = 0;
  cleared.edit.length = 0;
  SDL_PushEvent(&cleared);
  // A composition longer than the fixed event holds comes with its own text.
  const std::string longText(40, 'k');
  SDL_Event ext;
  SDL_zero(ext);
  ext.type = SDL_TEXTEDITING_EXT;
  ext.editExt.windowID = window->Id();
  ext.editExt.text = static_cast<char*>(SDL_malloc(longText.size() + 1));
  std::memcpy(ext.editExt.text, longText.c_str(), longText.size() + 1);
  ext.editExt.start = 40;
  ext.editExt.length = 0;
  SDL_PushEvent(&ext);

  std::vector<NativeEvent> events;
  NativeEvent e;
  while (system->PollEvent(e)) events.push_back(e);
  struct Expected {
    std::u32string text;
    int start;
    int length;
  };
  const Expected expected[] = {{U"n\u012B", 1, 1}, {U"", 0, 0}, {std::u32string(40, U'k'), 40, 0}};
  ASSERT_EQ(events.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(events[i].type, NativeEventType::TextEditing) << i;
    EXPECT_EQ(events[i].window, window->Id()) << i;
    EXPECT_EQ(events[i].text, expected[i].text) << i;
    EXPECT_EQ(events[i].editStart, expected[i].start) << i;
    EXPECT_EQ(events[i].editLength, expected[i].length) << i;
  }
}

// Entering or leaving full screen is reported before the window event that
// shows it, whoever changed it.
TEST_F(SdlWindowSystemTest, FullScreenChangesAreReportedBeforeTheWindowsEvents) {
  std::string error;
  std::shared_ptr<WindowSystem> system = MakeSdlWindowSystem(PresentRoad::Automatic, &error);
  ASSERT_TRUE(system) << error;
  NativeWindowSpec spec;
  spec.width = 64;
  spec.height = 48;
  std::unique_ptr<NativeWindow> window = system->CreateNativeWindow(spec);
  ASSERT_TRUE(window);
  window->Show(true);
  NativeEvent e;
  while (system->PollEvent(e)) {}
  ASSERT_FALSE(window->IsFullscreen());

  for (const bool on : {true, false}) {
    window->SetFullscreen(on);
    EXPECT_EQ(window->IsFullscreen(), on);
    SDL_Event moved;
    SDL_zero(moved);
    moved.type = SDL_WINDOWEVENT;
    moved.window.windowID = window->Id();
    moved.window.event = SDL_WINDOWEVENT_MOVED;
    SDL_PushEvent(&moved);
    std::vector<NativeEvent> events;
    while (system->PollEvent(e))
      if (e.window == window->Id()) events.push_back(e);
    ASSERT_FALSE(events.empty()) << on;
    EXPECT_EQ(events[0].type, on ? NativeEventType::FullscreenEntered : NativeEventType::FullscreenExited) << on;
    int changes = 0;
    int moves = 0;
    for (const NativeEvent& seen : events) {
      changes += seen.type == NativeEventType::FullscreenEntered || seen.type == NativeEventType::FullscreenExited;
      moves += seen.type == NativeEventType::Moved;
    }
    EXPECT_EQ(changes, 1) << "reported once: " << on;
    EXPECT_GE(moves, 1) << "the revealing event still comes: " << on;
  }
}

// Topmost at a point: our windows by their stacking order, and a window of
// another X client above them hides them there.
TEST_F(SdlWindowSystemTest, TheTopmostWindowAtAPointFollowsTheServersStacking) {
  std::string error;
  std::shared_ptr<WindowSystem> system = MakeSdlWindowSystem(PresentRoad::Automatic, &error);
  ASSERT_TRUE(system) << error;
  NativeWindowSpec spec;
  spec.width = 200;
  spec.height = 150;
  std::unique_ptr<NativeWindow> lower = system->CreateNativeWindow(spec);
  std::unique_ptr<NativeWindow> upper = system->CreateNativeWindow(spec);
  ASSERT_TRUE(lower && upper);
  EXPECT_FALSE(lower->IsTopmostAt(60, 60)) << "hidden";
  lower->SetFrame({50, 50, 200, 150});
  upper->SetFrame({150, 100, 200, 150});
  lower->Show(true);
  upper->Show(true);
  NativeEvent e;
  while (system->PollEvent(e)) {}
  struct Probe {
    int x, y;
    bool lower, upper;
  };
  const auto check = [&](const char* when, std::initializer_list<Probe> probes) {
    for (const Probe& p : probes) {
      EXPECT_EQ(lower->IsTopmostAt(p.x, p.y), p.lower) << when << " " << p.x << "," << p.y;
      EXPECT_EQ(upper->IsTopmostAt(p.x, p.y), p.upper) << when << " " << p.x << "," << p.y;
    }
  };
  check("upper shown last",
        {{60, 60, true, false}, {200, 120, false, true}, {349, 249, false, true}, {10, 10, false, false}});
  lower->Raise();
  check("lower raised", {{200, 120, true, false}, {300, 200, false, true}});

  Display* other = XOpenDisplay(server_->Display().c_str());
  ASSERT_NE(other, nullptr);
  XSetWindowAttributes attributes;
  attributes.override_redirect = True;
  const ::Window cover = XCreateWindow(other, DefaultRootWindow(other), 190, 110, 30, 30, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
  XMapRaised(other, cover);
  XSync(other, False);
  check("another program's window on top", {{200, 120, false, false}, {60, 60, true, false}});
  XDestroyWindow(other, cover);
  XCloseDisplay(other);
  check("that window gone", {{200, 120, true, false}});
}

}  // namespace
}  // namespace zk::platform
