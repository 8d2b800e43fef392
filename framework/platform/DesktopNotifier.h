#pragma once

// Desktop notifications ("Export finished"), shown by the desktop's
// notification service even while the application is in front.
//
// The application object owns one notifier: it calls Prepare when an export
// render begins and Show when a finished export is drained. Tick, Clear and
// SetNativeWindow exist for platforms that need them and do nothing here.
//
// The service is reached through a NotificationService that the platform
// installs (the freedesktop notification service over D-Bus on Linux, see
// platform/linux/LinuxDesktopServices.h). Texts are translated with the
// installed UI text translator before they are shown.
//
// All members run on the main thread. Nothing throws.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zk::platform {

struct DesktopNotification {
  std::wstring title;  // translated when a delivery handler receives it
  std::wstring body;
};

// The desktop's notification service.
class NotificationService {
 public:
  virtual ~NotificationService() = default;

  // Whether the service can show notifications now (it is running and
  // answering). `error` (may be null) receives a sentence for people when not.
  virtual bool Available(std::wstring* error) = 0;

  // Shows one notification (UTF-8 texts). False, with a sentence for people in
  // `error` (may be null), when the service did not accept it.
  virtual bool Notify(const std::string& title, const std::string& body, std::wstring* error) = 0;
};

// Installs the process-wide service (null removes it) that notifiers created
// afterwards use. Returns the previous one.
std::shared_ptr<NotificationService> SetNotificationService(std::shared_ptr<NotificationService> service);

// Translates a UI text into the user's language (zk::text::TranslateUiText once the
// UI layer installs it; texts are shown as written until then).
using UiTextTranslator = std::wstring (*)(std::wstring_view text);
void SetNotificationTextTranslator(UiTextTranslator translator);

class DesktopNotifier {
 public:
  using DeliveryHandler = std::function<bool(const DesktopNotification&)>;

  // Takes the installed service; no handler.
  DesktopNotifier();
  ~DesktopNotifier();
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  // Whether notifications can be shown: true with a delivery handler;
  // otherwise whether a service is installed and available.
  bool Prepare();

  // Translates both texts; false when either is then empty. With a delivery
  // handler, its answer. Otherwise false when Prepare fails or the service
  // refuses this notification (LastError says why), else true.
  bool Show(std::wstring title, std::wstring body);

  // Why the last Prepare or Show without a handler failed; empty after success.
  const std::wstring& LastError() const;

  // Nothing to do on this platform.
  void Tick(double seconds);
  void Clear();
  void SetNativeWindow(void* window);

  // Replaces the delivery handler; an empty function removes it.
  void SetDeliveryHandlerForTesting(DeliveryHandler handler);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  DeliveryHandler deliveryHandler_;
};

}  // namespace zk::platform
