#include "framework/audio/devices/SoundDeviceRouter.h"

#include <utility>

namespace zk::audio {
namespace {

bool IsClient(SoundDeviceClient c) {
  const auto v = static_cast<std::int32_t>(c);
  return v >= 1 && v <= 3;
}

}  // namespace

void SoundDeviceRouter::Bind(SoundDeviceClient client, SoundDeviceEndpoint endpoint) {
  if (!IsClient(client)) return;
  endpoints_[static_cast<std::int32_t>(client) - 1] = std::move(endpoint);
}

SoundDeviceEndpoint* SoundDeviceRouter::Endpoint(SoundDeviceClient client) {
  return IsClient(client) ? &endpoints_[static_cast<std::int32_t>(client) - 1] : nullptr;
}

void SoundDeviceRouter::Request(SoundDeviceClient client, std::function<void(bool)> completion) {
  if (switchPending_) Complete(false);
  if (client == active_) {
    if (completion) completion(true);
    return;
  }
  requested_ = client;
  completion_ = std::move(completion);
  switchPending_ = true;
  releaseAsked_ = SoundDeviceClient::None;
  if (active_ == SoundDeviceClient::None) {
    Tick();
    return;
  }
  if (IsClient(active_)) {
    if (SoundDeviceEndpoint* e = Endpoint(active_); e->release) e->release();
  }
  releaseAsked_ = active_;
}

void SoundDeviceRouter::Tick() {
  if (!switchPending_) return;
  if (IsClient(active_)) {
    SoundDeviceEndpoint* e = Endpoint(active_);
    if (releaseAsked_ != active_) {
      if (e->release) e->release();
      releaseAsked_ = active_;
      return;
    }
    if (e->released && !e->released()) return;
    if (e->onReleased) e->onReleased();
    active_ = SoundDeviceClient::None;
    releaseAsked_ = SoundDeviceClient::None;
  } else if (active_ != SoundDeviceClient::None) {
    if (releaseAsked_ != active_) {
      releaseAsked_ = active_;
      return;
    }
    active_ = SoundDeviceClient::None;
    releaseAsked_ = SoundDeviceClient::None;
  }
  if (requested_ == SoundDeviceClient::None) {
    Complete(true);
    return;
  }
  if (!IsClient(requested_)) {
    Complete(false);
    return;
  }
  SoundDeviceEndpoint* target = Endpoint(requested_);
  if (target->acquire && !target->acquire()) {
    Complete(false);
    return;
  }
  active_ = requested_;
  Complete(true);
}

void SoundDeviceRouter::Complete(bool ok) {
  std::function<void(bool)> completion = std::move(completion_);
  completion_ = nullptr;
  requested_ = SoundDeviceClient::None;
  releaseAsked_ = SoundDeviceClient::None;
  switchPending_ = false;
  if (completion) completion(ok);
}

}  // namespace zk::audio
