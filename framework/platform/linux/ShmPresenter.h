#pragma once
// Shows BGRA frames in an X11 window through the MIT shared-memory extension:
// the frame's damaged rows are copied into a shared image and a presenter
// thread with its own X connection puts the damaged rectangles on the window
// (XShmPutImage) and waits until the server has read them, so the next frame
// may overwrite the image. Present returns as soon as the copy is made; it
// waits only for the previous frame's put.
//
// Threads: Present and the destructor on one thread; the presenter thread is
// private.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/platform/WindowSystem.h"

namespace zk::platform {

class ShmPresenter {
 public:
  // Null, with the reason in `error`, when the display has no shared memory
  // (a remote server, no MIT-SHM), the window's visual is not 24-bit true
  // colour, or the connection cannot be made.
  static std::unique_ptr<ShmPresenter> Create(const std::string& displayName, unsigned long window, std::string* error);
  ~ShmPresenter();
  ShmPresenter(const ShmPresenter&) = delete;
  ShmPresenter& operator=(const ShmPresenter&) = delete;

  // False when the image cannot be made for the size or the server refused it.
  bool Present(const std::uint8_t* bgra, std::size_t rowPitch, unsigned width, unsigned height,
               const std::vector<NativeRect>& damage);
  // Waits until the last frame has reached the server.
  void Flush();

 private:
  struct Impl;
  explicit ShmPresenter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zk::platform
