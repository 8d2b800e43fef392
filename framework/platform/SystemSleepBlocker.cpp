#include "framework/platform/SystemSleepBlocker.h"

#include <utility>

#include "framework/core/Unicode.h"
#include "framework/platform/Diagnostics.h"
#include "framework/platform/ServiceSlot.h"

namespace zk::platform {
namespace {

detail::ServiceSlot<std::shared_ptr<IdleInhibitService>>& Service() {
  static detail::ServiceSlot<std::shared_ptr<IdleInhibitService>> slot;
  return slot;
}

// The UI text rewrite reaches this layer through the alert texts' source.
std::wstring Rewritten(std::wstring text) {
  AlertRequest request;
  request.message = std::move(text);
  return AlertRequestAsShown(request).message;
}

}  // namespace

std::shared_ptr<IdleInhibitService> SetIdleInhibitService(std::shared_ptr<IdleInhibitService> service) {
  return Service().Exchange(std::move(service));
}

SystemSleepBlocker::SystemSleepBlocker(std::wstring reason)
    : service_(Service().Get()), reason_(reason.empty() ? std::wstring(L"Background processing") : std::move(reason)) {}

SystemSleepBlocker::~SystemSleepBlocker() {
  SetActive(false);
}

bool SystemSleepBlocker::SetActive(bool active) {
  if (active == active_) return true;
  if (active) {
    if (!service_) return false;
    hold_ = service_->Acquire(ToUtf8(reason_));
    active_ = hold_.has_value();
    return active_;
  }
  bool released = true;
  if (hold_) released = service_->Release(*hold_);
  hold_.reset();
  active_ = false;
  return released;
}

bool SystemSleepBlocker::SetReason(std::wstring reason) {
  std::wstring shown = Rewritten(std::move(reason));
  if (shown.empty() || shown == reason_) return true;
  reason_ = std::move(shown);
  if (!active_) return true;
  // Take the new hold even when the old one could not be given back, so the
  // machine stays awake; the failed release is still reported.
  const bool released = SetActive(false);
  const bool taken = SetActive(true);
  return released && taken;
}

}  // namespace zk::platform
