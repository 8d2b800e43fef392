#include "framework/platform/DesktopNotifier.h"

#include <atomic>
#include <utility>

#include "framework/core/Unicode.h"
#include "framework/platform/ServiceSlot.h"

namespace zk::platform {
namespace {

detail::ServiceSlot<std::shared_ptr<NotificationService>>& Service() {
  static detail::ServiceSlot<std::shared_ptr<NotificationService>> slot;
  return slot;
}

std::atomic<UiTextTranslator>& TranslatorSlot() {
  static std::atomic<UiTextTranslator> translator{nullptr};
  return translator;
}

std::wstring Translate(std::wstring_view text) {
  const UiTextTranslator translate = TranslatorSlot().load(std::memory_order_acquire);
  return translate ? translate(text) : std::wstring(text);
}

}  // namespace

std::shared_ptr<NotificationService> SetNotificationService(std::shared_ptr<NotificationService> service) {
  return Service().Exchange(std::move(service));
}

void SetNotificationTextTranslator(UiTextTranslator translator) {
  TranslatorSlot().store(translator, std::memory_order_release);
}

struct DesktopNotifier::Impl {
  std::shared_ptr<NotificationService> service;
  std::wstring lastError;
};

DesktopNotifier::DesktopNotifier() : impl_(std::make_unique<Impl>()) {
  impl_->service = Service().Get();
}

DesktopNotifier::~DesktopNotifier() = default;

bool DesktopNotifier::Prepare() {
  if (deliveryHandler_) return true;
  impl_->lastError.clear();
  if (!impl_->service) {
    impl_->lastError = L"Desktop notifications are not available in this session.";
    return false;
  }
  return impl_->service->Available(&impl_->lastError);
}

bool DesktopNotifier::Show(std::wstring title, std::wstring body) {
  const std::wstring shownTitle = Translate(title);
  const std::wstring shownBody = Translate(body);
  if (shownTitle.empty() || shownBody.empty()) return false;
  if (deliveryHandler_) return deliveryHandler_(DesktopNotification{shownTitle, shownBody});
  if (!Prepare()) return false;
  // The service answers each request before Notify returns, so a refused
  // notification is reported by this call, not by the next one.
  return impl_->service->Notify(ToUtf8(shownTitle), ToUtf8(shownBody), &impl_->lastError);
}

const std::wstring& DesktopNotifier::LastError() const {
  return impl_->lastError;
}

void DesktopNotifier::Tick(double) {}
void DesktopNotifier::Clear() {}
void DesktopNotifier::SetNativeWindow(void*) {}

void DesktopNotifier::SetDeliveryHandlerForTesting(DeliveryHandler handler) {
  deliveryHandler_ = std::move(handler);
}

}  // namespace zk::platform
