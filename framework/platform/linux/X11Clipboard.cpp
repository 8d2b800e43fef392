// The X11 CLIPBOARD selection.
//
// Reading runs on the calling thread over a connection of its own (serialised
// by a mutex). Owning the selection needs someone to answer other clients'
// requests at any time, so writes hand their offers to a thread that holds a
// second connection and serves them, in increments (INCR) for large data.
// XFixes reports every change of owner, which is the change count.

// Our headers first: Xlib defines macros (None, True, Status) that clash with
// names declared there.
#include "framework/platform/linux/LinuxDesktopServices.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zk::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Time allowed for the owner's answer, and for each increment of a large one.
constexpr std::chrono::milliseconds kReplyTimeout{3000};
// Data above this goes in increments; well below every server's request limit.
constexpr std::size_t kChunkBytes = 256 * 1024;

// Xlib's default handler ends the process on any protocol error, and a
// requestor window that closes mid-transfer causes one. Errors on our own
// connections are ignored; others go to the handler that was there before.
std::mutex gDisplaysMutex;
std::vector<Display*> gDisplays;
XErrorHandler gPreviousHandler = nullptr;

int IgnoreOwnErrors(Display* display, XErrorEvent* event) {
  {
    std::lock_guard lock(gDisplaysMutex);
    for (Display* own : gDisplays) {
      if (own == display) return 0;
    }
  }
  return gPreviousHandler ? gPreviousHandler(display, event) : 0;
}

Display* OpenDisplay(const std::string& name) {
  Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
  if (!display) return nullptr;
  std::lock_guard lock(gDisplaysMutex);
  if (gDisplays.empty()) {
    XErrorHandler previous = XSetErrorHandler(&IgnoreOwnErrors);
    if (previous != &IgnoreOwnErrors) gPreviousHandler = previous;
  }
  gDisplays.push_back(display);
  return display;
}

void CloseDisplay(Display* display) {
  if (!display) return;
  {
    std::lock_guard lock(gDisplaysMutex);
    std::erase(gDisplays, display);
  }
  XCloseDisplay(display);
}

// Waits for the next event until `deadline`; false on time-out.
bool NextEvent(Display* display, XEvent* event, Clock::time_point deadline) {
  while (XPending(display) == 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return false;
  }
  XNextEvent(display, event);
  return true;
}

struct Property {
  Atom type = None;
  int format = 0;
  std::vector<std::uint8_t> bytes;  // for format 32: an array of long
};

Property ReadProperty(Display* display, Window window, Atom property) {
  Property result;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, LONG_MAX / 4, True, AnyPropertyType, &result.type,
                         &result.format, &items, &after, &data) != Success) {
    return result;
  }
  std::size_t unit = 1;
  if (result.format == 16) unit = sizeof(short);
  if (result.format == 32) unit = sizeof(long);
  if (data) {
    result.bytes.assign(data, data + items * unit);
    XFree(data);
  }
  return result;
}

// ---- The owner: serves our offers to other clients ---------------------------------

class SelectionOwner {
 public:
  explicit SelectionOwner(std::string displayName) : displayName_(std::move(displayName)) {}

  ~SelectionOwner() {
    if (thread_.joinable()) {
      stop_ = true;
      Wake();
      thread_.join();
    }
    if (wake_[0] >= 0) ::close(wake_[0]);
    if (wake_[1] >= 0) ::close(wake_[1]);
    CloseDisplay(display_);
  }

  // Replaces what we offer (empty: give the clipboard up). Whether we own
  // the clipboard afterwards (for an empty list: true).
  bool Offer(std::vector<ClipboardOffer> offers) {
    std::unique_lock lock(mutex_);
    if (!Start()) return false;
    pending_ = std::move(offers);
    const std::uint64_t ticket = ++requested_;
    Wake();
    if (!done_.wait_for(lock, kReplyTimeout, [&] { return answered_ >= ticket; })) return false;
    return result_;
  }

 private:
  struct Transfer {
    Window requestor;
    Atom property;
    Atom type;
    std::string data;
    std::size_t offset = 0;
  };

  bool Start() {
    if (thread_.joinable()) return true;
    if (!display_) {
      display_ = OpenDisplay(displayName_);
      if (!display_) return false;
      window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
      clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
      targets_ = XInternAtom(display_, "TARGETS", False);
      timestamp_ = XInternAtom(display_, "TIMESTAMP", False);
      incr_ = XInternAtom(display_, "INCR", False);
      XFlush(display_);
    }
    if (wake_[0] < 0 && ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (...) {
      return false;
    }
    return true;
  }

  void Wake() {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_[1], &byte, 1);
  }

  void Run() {
    while (!stop_) {
      pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (XPending(display_) == 0) poll(fds, 2, 1000);
      char drain[64];
      while (::read(wake_[0], drain, sizeof drain) > 0) {}
      ApplyPending();
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        Handle(event);
      }
    }
    if (!offers_.empty() && XGetSelectionOwner(display_, clipboard_) == window_) {
      XSetSelectionOwner(display_, clipboard_, None, CurrentTime);
      XFlush(display_);
    }
  }

  void ApplyPending() {
    std::vector<ClipboardOffer> offers;
    std::uint64_t ticket = 0;
    {
      std::lock_guard lock(mutex_);
      if (answered_ == requested_) return;
      offers = std::move(pending_);
      ticket = requested_;
    }
    bool owned = true;
    offerAtoms_.clear();
    for (const ClipboardOffer& offer : offers)
      offerAtoms_.push_back(XInternAtom(display_, offer.mimeType.c_str(), False));
    offers_ = std::move(offers);
    transfers_.clear();
    if (offers_.empty()) {
      if (XGetSelectionOwner(display_, clipboard_) == window_) {
        XSetSelectionOwner(display_, clipboard_, None, CurrentTime);
      }
    } else {
      XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
      owned = XGetSelectionOwner(display_, clipboard_) == window_;
      if (!owned) offers_.clear();
    }
    XFlush(display_);
    {
      std::lock_guard lock(mutex_);
      result_ = owned;
      answered_ = ticket;
    }
    done_.notify_all();
  }

  void Handle(const XEvent& event) {
    if (event.type == SelectionClear && event.xselectionclear.selection == clipboard_) {
      // Another client took the clipboard.
      offers_.clear();
      offerAtoms_.clear();
      transfers_.clear();
    } else if (event.type == SelectionRequest) {
      Answer(event.xselectionrequest);
    } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
      Continue(event.xproperty.window, event.xproperty.atom);
    }
  }

  void Answer(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // Clients from before ICCCM leave the property unset: use the target.
    const Atom property = request.property == None ? request.target : request.property;
    reply.property = None;
    if (request.selection == clipboard_ && request.owner == window_ && !offers_.empty()) {
      if (request.target == targets_) {
        std::vector<Atom> atoms = {targets_, timestamp_};
        atoms.insert(atoms.end(), offerAtoms_.begin(), offerAtoms_.end());
        XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
        reply.property = property;
      } else if (request.target == timestamp_) {
        const long time = CurrentTime;
        XChangeProperty(display_, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&time), 1);
        reply.property = property;
      } else {
        for (std::size_t i = 0; i < offers_.size(); ++i) {
          if (offerAtoms_[i] != request.target) continue;
          const std::string& data = offers_[i].bytes;
          if (data.size() <= kChunkBytes) {
            XChangeProperty(display_, request.requestor, property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
          } else {
            // Announce the size; the requestor deleting the
            // property asks for each next piece.
            XSelectInput(display_, request.requestor, PropertyChangeMask);
            const long size = static_cast<long>(data.size());
            XChangeProperty(display_, request.requestor, property, incr_, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&size), 1);
            std::erase_if(transfers_, [&](const Transfer& t) {
              return t.requestor == request.requestor && t.property == property;
            });
            transfers_.push_back({request.requestor, property, request.target, data, 0});
          }
          reply.property = property;
          break;
        }
      }
    }
    XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display_);
  }

  void Continue(Window window, Atom property) {
    for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
      if (it->requestor != window || it->property != property) continue;
      const std::size_t count = std::min(kChunkBytes, it->data.size() - it->offset);
      XChangeProperty(display_, window, property, it->type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(it->data.data() + it->offset), static_cast<int>(count));
      it->offset += count;
      // The empty piece after the last one ends the transfer.
      if (count == 0) {
        XSelectInput(display_, window, NoEventMask);
        transfers_.erase(it);
      }
      XFlush(display_);
      return;
    }
  }

  std::string displayName_;
  Display* display_ = nullptr;
  Window window_ = 0;
  Atom clipboard_ = None, targets_ = None, timestamp_ = None, incr_ = None;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<bool> stop_{false};

  std::mutex mutex_;
  std::condition_variable done_;
  std::vector<ClipboardOffer> pending_;
  std::uint64_t requested_ = 0;
  std::uint64_t answered_ = 0;
  bool result_ = false;

  // Owned by the thread.
  std::vector<ClipboardOffer> offers_;
  std::vector<Atom> offerAtoms_;
  std::vector<Transfer> transfers_;
};

// ---- The backend --------------------------------------------------------------------

class X11ClipboardBackend final : public ClipboardBackend {
 public:
  explicit X11ClipboardBackend(std::string displayName) : displayName_(displayName), owner_(std::move(displayName)) {}

  ~X11ClipboardBackend() override { CloseDisplay(display_); }

  std::int64_t ChangeCount() override {
    std::lock_guard lock(mutex_);
    if (!Connect()) return 0;
    XSync(display_, False);
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      Note(event);
    }
    if (fixesEventBase_ < 0) {
      // Without XFixes only a change of owner can be seen.
      const Window owner = XGetSelectionOwner(display_, clipboard_);
      if (owner != lastOwner_) {
        lastOwner_ = owner;
        ++changes_;
      }
    }
    return changes_;
  }

  std::vector<std::vector<std::string>> ItemMimeTypes() override {
    std::lock_guard lock(mutex_);
    if (!Connect() || XGetSelectionOwner(display_, clipboard_) == None) return {};
    const std::optional<Property> targets = Convert(XInternAtom(display_, "TARGETS", False), 1024 * 1024);
    if (!targets || targets->format != 32) return {};
    const std::size_t count = targets->bytes.size() / sizeof(long);
    std::vector<Atom> atoms(count);
    for (std::size_t i = 0; i < count; ++i) {
      long value = 0;
      std::memcpy(&value, targets->bytes.data() + i * sizeof(long), sizeof(long));
      atoms[i] = static_cast<Atom>(value);
    }
    std::vector<std::string> names;
    for (Atom atom : atoms) {
      char* name = atom != None ? XGetAtomName(display_, atom) : nullptr;
      if (!name) continue;
      names.emplace_back(name);
      XFree(name);
    }
    return {std::move(names)};
  }

  std::optional<std::vector<std::uint8_t>> ReadData(std::size_t item, std::string_view mimeType,
                                                    std::size_t maxBytes) override {
    if (item != 0) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (!Connect()) return std::nullopt;
    std::optional<Property> data = Convert(XInternAtom(display_, std::string(mimeType).c_str(), False), maxBytes);
    if (!data) return std::nullopt;
    return std::move(data->bytes);
  }

  bool Write(std::vector<ClipboardOffer> offers) override { return owner_.Offer(std::move(offers)); }

 private:
  bool Connect() {
    if (display_) return true;
    display_ = OpenDisplay(displayName_);
    if (!display_) return false;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display_, window_, PropertyChangeMask);
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    incr_ = XInternAtom(display_, "INCR", False);
    property_ = XInternAtom(display_, "ZK_CLIPBOARD_DATA", False);
    int errorBase = 0;
    if (XFixesQueryExtension(display_, &fixesEventBase_, &errorBase)) {
      XFixesSelectSelectionInput(display_, window_, clipboard_,
                                 XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                     XFixesSelectionClientCloseNotifyMask);
    } else {
      fixesEventBase_ = -1;
    }
    lastOwner_ = XGetSelectionOwner(display_, clipboard_);
    XSync(display_, False);
    return true;
  }

  // Counts the clipboard changes among events that arrive while waiting.
  void Note(const XEvent& event) {
    if (fixesEventBase_ >= 0 && event.type == fixesEventBase_ + XFixesSelectionNotify) {
      const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
      if (notify.selection == clipboard_) ++changes_;
    }
  }

  // Asks the owner for `target` and collects the answer, at most maxBytes + 1
  // bytes of it. None when the owner refuses or does not answer in time.
  std::optional<Property> Convert(Atom target, std::size_t maxBytes) {
    XDeleteProperty(display_, window_, property_);
    XConvertSelection(display_, clipboard_, target, property_, window_, CurrentTime);
    XFlush(display_);
    XEvent event;
    for (;;) {
      if (!NextEvent(display_, &event, Clock::now() + kReplyTimeout)) return std::nullopt;
      if (event.type == SelectionNotify && event.xselection.requestor == window_ &&
          event.xselection.selection == clipboard_) {
        break;
      }
      Note(event);
    }
    if (event.xselection.property == None) return std::nullopt;
    Property property = ReadProperty(display_, window_, property_);
    if (property.type != incr_) return property;

    // Increments: each deletion (done by ReadProperty) asks for the next
    // piece; an empty piece ends the data.
    Property whole;
    for (;;) {
      bool arrived = false;
      while (!arrived) {
        if (!NextEvent(display_, &event, Clock::now() + kReplyTimeout)) return std::nullopt;
        arrived = event.type == PropertyNotify && event.xproperty.window == window_ &&
                  event.xproperty.atom == property_ && event.xproperty.state == PropertyNewValue;
        if (!arrived) Note(event);
      }
      Property piece = ReadProperty(display_, window_, property_);
      if (piece.bytes.empty()) return whole;
      whole.type = piece.type;
      whole.format = piece.format;
      whole.bytes.insert(whole.bytes.end(), piece.bytes.begin(), piece.bytes.end());
      // Too long for the caller: stop here; the owner gives up on its own.
      if (whole.bytes.size() > maxBytes) {
        whole.bytes.resize(maxBytes + 1);
        return whole;
      }
    }
  }

  std::string displayName_;
  SelectionOwner owner_;
  std::mutex mutex_;
  Display* display_ = nullptr;
  Window window_ = 0;
  Atom clipboard_ = None, incr_ = None, property_ = None;
  int fixesEventBase_ = -1;
  Window lastOwner_ = None;
  std::int64_t changes_ = 1;
};

}  // namespace

std::shared_ptr<ClipboardBackend> MakeX11ClipboardBackend(std::string displayName) {
  return std::make_shared<X11ClipboardBackend>(std::move(displayName));
}

}  // namespace zk::platform
