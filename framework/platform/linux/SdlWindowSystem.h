#pragma once
// The window system on SDL2 over X11: SDL windows, SDL's event queue mapped
// to native events (keys as virtual-key codes, text from SDL's text and
// input-method events), a registered SDL user event as the wake, and frames
// presented through MIT-SHM (XShmPutImage from a presenter thread with its
// own X connection) or, where shared memory cannot be had, through SDL's
// window surface.
//
// SDL's video subsystem starts with the first system made and stays up for
// the rest of the process, connected to the display DISPLAY named then.
//
// Threads: create and use on one thread (SDL's video thread); PostWake from
// any thread.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/platform/WindowSystem.h"

namespace zk::platform {

enum class PresentRoad : std::uint8_t {
  Automatic = 0,  // shared memory when the X server offers it, else the surface
  SharedMemory = 1,
  Surface = 2,
};

// Starts SDL's video subsystem; null, with the reason in `error` (a whole
// sentence), when it cannot start (no display, no X11 driver).
std::shared_ptr<WindowSystem> MakeSdlWindowSystem(PresentRoad road = PresentRoad::Automatic,
                                                  std::string* error = nullptr);

// The desktop's accessibility preferences as the freedesktop settings portal
// tells them: "contrast" 1 in org.freedesktop.appearance is high contrast,
// "enable-animations" false in org.gnome.desktop.interface is reduced motion.
// Both off when no session bus or no portal answers (within a second each).
struct DesktopAccessibilityPreferences {
  bool highContrast = false;
  bool reducedMotion = false;
};
// `busAddress` empty: the session bus.
DesktopAccessibilityPreferences ReadDesktopAccessibilityPreferences(const std::string& busAddress = {});

// The virtual-key code of an SDL key code (SDL_Keycode); 0 for keys without one.
// Letters and digits map to their upper-case ASCII codes, punctuation by its
// unshifted key, Delete to 46 (forward delete), the application key to 93.
int VirtualKeyFromSdlKey(std::int32_t sdlKey);
// Modifier bits (1 Control, 2 Shift, 4 Alt) of an SDL modifier state (SDL_Keymod).
std::uint32_t ModifiersFromSdl(std::uint32_t sdlMod);

}  // namespace zk::platform
