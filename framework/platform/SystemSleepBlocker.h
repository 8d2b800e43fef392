#pragma once

// Keeps the computer from idle sleep while the application works in the
// background (the application's sleep-blocker stage switches it on and off and
// changes its reason).
//
// The hold is taken through an IdleInhibitService that the platform installs
// (logind's "idle" inhibitor on Linux, see
// platform/linux/LinuxDesktopServices.h). Without a service, switching on
// fails.
//
// One thread at a time per blocker (the main thread). Nothing throws.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zk::platform {

// The system's idle-sleep hold.
class IdleInhibitService {
 public:
  virtual ~IdleInhibitService() = default;
  // Takes a hold shown with `reason` (UTF-8); its handle, none on failure.
  virtual std::optional<std::int64_t> Acquire(const std::string& reason) = 0;
  // Gives the hold back; false when the system refused.
  virtual bool Release(std::int64_t handle) = 0;
};

std::shared_ptr<IdleInhibitService> SetIdleInhibitService(std::shared_ptr<IdleInhibitService> service);

class SystemSleepBlocker {
 public:
  // Inactive; an empty reason becomes "Background processing". Takes the
  // installed service.
  explicit SystemSleepBlocker(std::wstring reason);
  // Releases an active hold.
  ~SystemSleepBlocker();
  SystemSleepBlocker(const SystemSleepBlocker&) = delete;
  SystemSleepBlocker& operator=(const SystemSleepBlocker&) = delete;

  // Takes or gives back the hold. True when already in the asked state.
  // Switching on: whether the hold was taken. Switching off: whether the
  // release succeeded (the blocker is inactive either way).
  bool SetActive(bool active);

  // Applies the UI text rewrite to the reason. An empty result, or the
  // current reason, changes nothing (true). Otherwise stores it; an active
  // blocker gives its hold back and takes a new one with the new reason,
  // returning whether both succeeded (the new hold is taken even when the
  // release failed).
  bool SetReason(std::wstring reason);

  bool IsActive() const { return active_; }
  const std::wstring& Reason() const { return reason_; }

 private:
  std::shared_ptr<IdleInhibitService> service_;
  std::wstring reason_;
  std::optional<std::int64_t> hold_;
  bool active_ = false;
};

}  // namespace zk::platform
