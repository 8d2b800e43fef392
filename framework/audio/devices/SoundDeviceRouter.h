#pragma once

// Lets several clients of the audio output take turns. Before a client may
// play, the client holding the output is asked to let go, and the switch
// completes only once it has:
//
//   Request(Editor) -> Main.release() ... Tick: Main.released()? -> no: wait
//                                         Tick: yes -> Main.onReleased(),
//                                                      Editor.acquire(), done(true)
//
// A switch leaves its pending state only through Complete: after acquisition,
// refusal, an invalid target, or replacement by a newer request; there is no
// time limit. Not synchronised: everything, including the endpoint callbacks,
// runs on the owner's thread.

#include <cstdint>
#include <functional>

namespace zk::audio {

enum class SoundDeviceClient : std::int32_t { None = 0, Main = 1, Secondary = 2, Editor = 3 };

struct SoundDeviceEndpoint {
  std::function<void()> release;     // ask the client to let go
  std::function<bool()> released;    // true once it has; empty counts as true
  std::function<bool()> acquire;     // give the device; false refuses; empty counts as true
  std::function<void()> onReleased;  // told after letting go, before the device passes on
};

class SoundDeviceRouter {
 public:
  // Clients 1..3 only; other values are ignored.
  void Bind(SoundDeviceClient client, SoundDeviceEndpoint endpoint);
  SoundDeviceEndpoint* Endpoint(SoundDeviceClient client);
  // `completion` is called exactly once: at once, from a later Tick, or with
  // false when a newer request replaces this one.
  void Request(SoundDeviceClient client, std::function<void(bool)> completion);
  void Tick();
  // Ends the pending switch; the router is idle again before the callback runs.
  void Complete(bool ok);

  SoundDeviceClient Active() const noexcept { return active_; }
  bool SwitchPending() const noexcept { return switchPending_; }

 private:
  SoundDeviceEndpoint endpoints_[3];
  SoundDeviceClient active_ = SoundDeviceClient::None;
  SoundDeviceClient requested_ = SoundDeviceClient::None;
  SoundDeviceClient releaseAsked_ = SoundDeviceClient::None;
  std::function<void(bool)> completion_;
  bool switchPending_ = false;
};

}  // namespace zk::audio
