#pragma once
// A request to the interface thread that is carried out once however often
// it is made: a worker raises it (Raise), the poster delivers one callback to
// the interface thread, which clears the pending flag when it runs.
//
// Copies share one state. Closing (the destructor of the last copy, or
// Close) stops every later delivery; a guarded callback that arrives after
// that does nothing.
//
// Threads: every member may be called from any thread; the poster runs under
// the state's lock and must not call back into the wake.

#include <functional>
#include <memory>
#include <mutex>

namespace zk::platform {

class CoalescedWake {
 public:
  using Poster = std::function<bool()>;

  CoalescedWake();

  // Replaces the poster; when a wake is pending, posts it now (a false answer
  // drops the pending flag). Nothing once closed.
  void Connect(Poster poster);
  // Marks a wake pending and posts it unless one is pending already. False
  // when closed or when posting failed.
  bool Raise();
  // A function that calls `callback` only while the wake is open.
  std::function<void()> GuardUiCallback(std::function<void()> callback) const;
  // Reads and clears the pending flag; false once closed.
  bool TakePending();
  bool Pending() const;
  bool Closed() const;
  void Close();

 private:
  struct State {
    mutable std::mutex mutex;
    Poster poster;
    bool pending = false;
    bool closed = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace zk::platform
