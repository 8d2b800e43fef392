#include "framework/platform/linux/ShmPresenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace zk::platform {
namespace {

// XShmAttach reports refusal (a remote server) asynchronously as an X error;
// the handler notes it while the attach is checked. Only one attach at a
// time, under this lock.
std::mutex g_attachMutex;
bool g_attachFailed = false;

int NoteAttachError(Display*, XErrorEvent*) {
  g_attachFailed = true;
  return 0;
}

}  // namespace

struct ShmPresenter::Impl {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  unsigned width = 0;
  unsigned height = 0;

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<NativeRect> job;
  bool jobPending = false;
  bool jobOk = true;
  bool stop = false;
  std::thread thread;

  ~Impl() {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    changed.notify_all();
    if (thread.joinable()) thread.join();
    DropImage();
    if (gc != nullptr) XFreeGC(display, gc);
    if (display != nullptr) XCloseDisplay(display);
  }

  void DropImage() {
    if (image == nullptr) return;
    XShmDetach(display, &segment);
    XSync(display, False);
    XDestroyImage(image);  // frees the XImage, not the segment
    image = nullptr;
    shmdt(segment.shmaddr);
    segment = XShmSegmentInfo{};
    width = height = 0;
  }

  bool MakeImage(unsigned w, unsigned h) {
    DropImage();
    image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment, w, h);
    if (image == nullptr) return false;
    const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * h;
    segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment.shmid < 0) {
      XDestroyImage(image);
      image = nullptr;
      return false;
    }
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    // Marked for removal now: the segment goes away with its last attachment,
    // also when the program dies.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
      image->data = nullptr;
      XDestroyImage(image);
      image = nullptr;
      return false;
    }
    segment.readOnly = False;
    bool refused = false;
    {
      std::lock_guard lock(g_attachMutex);
      g_attachFailed = false;
      XErrorHandler previous = XSetErrorHandler(NoteAttachError);
      const Bool attached = XShmAttach(display, &segment);
      XSync(display, False);
      XSetErrorHandler(previous);
      refused = !attached || g_attachFailed;
    }
    if (refused) {
      shmdt(segment.shmaddr);
      image->data = nullptr;
      XDestroyImage(image);
      image = nullptr;
      segment = XShmSegmentInfo{};
      return false;
    }
    width = w;
    height = h;
    return true;
  }

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return stop || jobPending; });
      if (stop) return;
      const std::vector<NativeRect> rects = job;
      lock.unlock();
      for (const NativeRect& r : rects)
        XShmPutImage(display, window, gc, image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.width),
                     static_cast<unsigned>(r.height), False);
      // The server has read the image once the round trip returns.
      XSync(display, False);
      lock.lock();
      jobPending = false;
      changed.notify_all();
    }
  }

  void WaitIdle() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return !jobPending; });
  }
};

ShmPresenter::ShmPresenter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ShmPresenter::~ShmPresenter() = default;

std::unique_ptr<ShmPresenter> ShmPresenter::Create(const std::string& displayName, unsigned long window,
                                                   std::string* error) {
  const auto fail = [error](const char* why) -> std::unique_ptr<ShmPresenter> {
    if (error != nullptr) *error = why;
    return nullptr;
  };
  auto impl = std::make_unique<Impl>();
  impl->display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (impl->display == nullptr)
    return fail("The X display could not be opened for presenting; frames go through the window surface.");
  if (!XShmQueryExtension(impl->display))
    return fail("The X server offers no shared memory; frames go through the window surface.");
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(impl->display, static_cast<Window>(window), &attributes))
    return fail("The window could not be found on the presenter's connection; frames go through the window surface.");
  if ((attributes.depth != 24 && attributes.depth != 32) || attributes.visual->red_mask != 0xFF0000 ||
      attributes.visual->green_mask != 0xFF00 || attributes.visual->blue_mask != 0xFF)
    return fail("The window's colours are not 24-bit true colour; frames go through the window surface.");
  impl->window = static_cast<Window>(window);
  impl->visual = attributes.visual;
  impl->depth = attributes.depth;
  impl->gc = XCreateGC(impl->display, impl->window, 0, nullptr);
  if (impl->gc == nullptr)
    return fail("No drawing context could be made for presenting; frames go through the window surface.");
  if (!impl->MakeImage(std::max(1, attributes.width), std::max(1, attributes.height)))
    return fail("The X server refused the shared image (a remote display?); frames go through the window surface.");
  Impl* raw = impl.get();
  impl->thread = std::thread([raw] { raw->Run(); });
  return std::unique_ptr<ShmPresenter>(new ShmPresenter(std::move(impl)));
}

bool ShmPresenter::Present(const std::uint8_t* bgra, std::size_t rowPitch, unsigned width, unsigned height,
                           const std::vector<NativeRect>& damage) {
  if (bgra == nullptr || width == 0 || height == 0) return false;
  Impl& d = *impl_;
  d.WaitIdle();
  if ((width != d.width || height != d.height) && !d.MakeImage(width, height)) return false;
  std::vector<NativeRect> rects;
  const NativeRect whole{0, 0, static_cast<int>(width), static_cast<int>(height)};
  for (const NativeRect& r : damage.empty() ? std::vector<NativeRect>{whole} : damage) {
    const int x0 = std::clamp(r.x, 0, whole.width);
    const int y0 = std::clamp(r.y, 0, whole.height);
    const int x1 = std::clamp(r.x + r.width, 0, whole.width);
    const int y1 = std::clamp(r.y + r.height, 0, whole.height);
    if (x1 <= x0 || y1 <= y0) continue;
    rects.push_back({x0, y0, x1 - x0, y1 - y0});
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * 4;
    for (int y = y0; y < y1; ++y)
      std::memcpy(
          d.image->data + static_cast<std::size_t>(y) * d.image->bytes_per_line + static_cast<std::size_t>(x0) * 4,
          bgra + static_cast<std::size_t>(y) * rowPitch + static_cast<std::size_t>(x0) * 4, bytes);
  }
  if (rects.empty()) return true;
  {
    std::lock_guard lock(d.mutex);
    d.job = std::move(rects);
    d.jobPending = true;
  }
  d.changed.notify_all();
  return true;
}

void ShmPresenter::Flush() {
  impl_->WaitIdle();
}

}  // namespace zk::platform
