// The cost of putting a finished 1920 by 1080 frame on a window, through
// MIT-SHM (XShmPutImage from the presenter thread) and through SDL's window
// surface, for the whole frame and for a small damaged area (a 64 by 64
// button). Runs against a private X server (Xvfb) started here; prints the
// surface-to-shared-memory ratio per case at the end. Then whole window
// frames (paint and present) where one button changes: shown through its
// damaged area against shown whole, with the ratio.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/platform/linux/SdlWindowSystem.h"
#include "framework/ui/window/Window.h"
#include "support/PrivateServers.h"
#include "support/ScopedEnv.h"

namespace {

using zk::platform::NativeRect;
using zk::platform::NativeWindow;
using zk::platform::PresentRoad;
using zk::platform::WindowSystem;

constexpr unsigned kWidth = 1920;
constexpr unsigned kHeight = 1080;

struct Road {
  std::shared_ptr<WindowSystem> system;
  std::unique_ptr<NativeWindow> window;
};

Road g_shm;
Road g_surface;
std::vector<std::uint8_t> g_frames[2];

bool Open(Road& road, PresentRoad which, std::string* error) {
  road.system = zk::platform::MakeSdlWindowSystem(which, error);
  if (!road.system) return false;
  zk::platform::NativeWindowSpec spec;
  spec.title = "Present";
  spec.width = static_cast<int>(kWidth);
  spec.height = static_cast<int>(kHeight);
  road.window = road.system->CreateNativeWindow(spec);
  if (!road.window) {
    *error = "the benchmark window could not be made";
    return false;
  }
  road.window->Show(true);
  zk::platform::NativeEvent e;
  while (road.system->PollEvent(e)) {}
  return true;
}

// Two alternating frames so that every present moves changed bytes.
void MakeFrames() {
  for (int f = 0; f < 2; ++f) {
    g_frames[f].resize(static_cast<std::size_t>(kWidth) * kHeight * 4);
    for (std::size_t i = 0; i < g_frames[f].size(); i += 4) {
      g_frames[f][i] = static_cast<std::uint8_t>(i * 7 + f * 50);
      g_frames[f][i + 1] = static_cast<std::uint8_t>(i / 4096);
      g_frames[f][i + 2] = static_cast<std::uint8_t>(f * 120);
      g_frames[f][i + 3] = 0xFF;
    }
  }
}

// One present of the whole frame or of the damaged button; the shared-memory
// road waits for the previous put at the start of the next present, so the
// last present is synchronised by an empty one.
double PresentFrames(Road& road, bool smallDamage, int frames) {
  const std::vector<NativeRect> damage =
      smallDamage ? std::vector<NativeRect>{{900, 500, 64, 64}} : std::vector<NativeRect>{};
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) road.window->Present(g_frames[i & 1].data(), kWidth * 4, kWidth, kHeight, damage);
  road.window->Present(g_frames[0].data(), kWidth * 4, kWidth, kHeight, {{0, 0, 0, 0}});
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_Present(benchmark::State& state, Road* road, bool smallDamage) {
  const std::vector<NativeRect> damage =
      smallDamage ? std::vector<NativeRect>{{900, 500, 64, 64}} : std::vector<NativeRect>{};
  std::size_t frame = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(road->window->Present(g_frames[frame++ & 1].data(), kWidth * 4, kWidth, kHeight, damage));
  }
  road->window->Present(g_frames[0].data(), kWidth * 4, kWidth, kHeight, {{0, 0, 0, 0}});
  state.SetLabel(std::string(road->window->PresentPath()));
}

// A full-screen window whose tree holds one 64 by 64 button that changes
// colour every frame.
struct ButtonWindow {
  zk::ui::Window window;
  std::shared_ptr<zk::ui::Element> button;
  int frame = 0;

  bool Open() {
    if (!window.Create(L"Frames", static_cast<int>(kWidth), static_cast<int>(kHeight))) return false;
    auto root = std::make_shared<zk::ui::Element>();
    root->background = zk::Color{0.15f, 0.15f, 0.17f, 1.0f};
    button = std::make_shared<zk::ui::Element>();
    button->anchors.enabled = true;
    button->anchors.anchorMax = {0, 0};
    button->anchors.offsetLeft = 900;
    button->anchors.offsetTop = 500;
    button->anchors.width = 64;
    button->anchors.height = 64;
    root->AddChild(button);
    window.SetRoot(root);
    window.Show();
    zk::ui::Window::PumpMessages(100);
    window.PresentPendingFrame();
    return true;
  }
  // One frame; `whole` asks for it without naming the button, so all of it is shown.
  void Frame(bool whole) {
    const float shade = static_cast<float>(++frame & 1);
    button->background = zk::Color{shade, 0.5f, 1.0f - shade, 1.0f};
    if (whole)
      window.RequestRedraw(nullptr);
    else
      button->Invalidate(zk::ui::kDirtyPaint);
    window.PresentPendingFrame();
  }
};

ButtonWindow* g_buttonWindow = nullptr;

void BM_WindowFrame(benchmark::State& state, bool whole) {
  for (auto _ : state) g_buttonWindow->Frame(whole);
  state.SetLabel(whole ? "whole" : "damaged area");
}

double WindowFrames(bool whole, int frames) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) g_buttonWindow->Frame(whole);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

}  // namespace

int main(int argc, char** argv) {
  std::string why;
  std::unique_ptr<zk::platform::test::PrivateXServer> server =
      zk::platform::test::PrivateXServer::Start(&why, "1920x1080x24");
  if (!server) {
    std::printf("The present benchmark did not run: %s.\n", why.c_str());
    return 0;
  }
  zk::test::ScopedEnv display("DISPLAY", server->Display());
  zk::test::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  if (!Open(g_shm, PresentRoad::SharedMemory, &why) || !Open(g_surface, PresentRoad::Surface, &why)) {
    std::printf("The present benchmark did not run: %s.\n", why.c_str());
    return 0;
  }
  MakeFrames();
  zk::ui::Window::SetWindowSystem(g_shm.system);
  auto buttonWindow = std::make_unique<ButtonWindow>();
  if (!buttonWindow->Open()) {
    std::printf("The present benchmark did not run: the window could not be made.\n");
    return 0;
  }
  g_buttonWindow = buttonWindow.get();
  benchmark::RegisterBenchmark("WindowFrame/button/damage", BM_WindowFrame, false);
  benchmark::RegisterBenchmark("WindowFrame/button/whole", BM_WindowFrame, true);
  benchmark::RegisterBenchmark("Present/1080p/shm", BM_Present, &g_shm, false);
  benchmark::RegisterBenchmark("Present/1080p/surface", BM_Present, &g_surface, false);
  benchmark::RegisterBenchmark("Present/damage64/shm", BM_Present, &g_shm, true);
  benchmark::RegisterBenchmark("Present/damage64/surface", BM_Present, &g_surface, true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // The same frames through both roads in one run, side by side.
  for (const bool small : {false, true}) {
    const int frames = small ? 2000 : 60;
    const double shm = PresentFrames(g_shm, small, frames);
    const double surface = PresentFrames(g_surface, small, frames);
    std::printf("%s: shm %.3f ms, surface %.3f ms per frame (%s road %.2fx the shared-memory cost; shm road: %s)\n",
                small ? "64x64 damage" : "full 1080p", shm, surface, "surface", surface / shm,
                std::string(g_shm.window->PresentPath()).c_str());
  }
  const double damaged = WindowFrames(false, 60);
  const double whole = WindowFrames(true, 60);
  std::printf("window frame with one changed button: damaged area %.3f ms, whole %.3f ms per frame (whole %.2fx)\n",
              damaged, whole, whole / damaged);
  g_buttonWindow = nullptr;
  buttonWindow.reset();
  zk::ui::Window::SetWindowSystem(nullptr);
  g_shm.window.reset();
  g_surface.window.reset();
  return 0;
}
