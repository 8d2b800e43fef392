#include "framework/platform/Secrets.h"

#include <utility>

#include "framework/core/AppInfo.h"
#include "framework/core/Unicode.h"
#include "framework/platform/ServiceSlot.h"

namespace zk::platform {
namespace {

detail::ServiceSlot<std::shared_ptr<SecretStore>>& StoreSlot() {
  static detail::ServiceSlot<std::shared_ptr<SecretStore>> slot;
  return slot;
}

std::shared_ptr<SecretStore> CurrentStore() {
  return StoreSlot().Get();
}

std::string Service() {
  return ToUtf8(GetAppInfo().productCode);
}

}  // namespace

std::shared_ptr<SecretStore> SetSecretStore(std::shared_ptr<SecretStore> store) {
  return StoreSlot().Exchange(std::move(store));
}

bool WriteSecret(std::string_view name, std::string_view value, std::wstring* error) {
  std::wstring message;
  bool stored = false;
  if (!name.empty()) {
    const std::shared_ptr<SecretStore> store = CurrentStore();
    if (!store) {
      message = kNoKeyringMessage;
    } else {
      stored = store->Store(Service(), std::string(name), value, &message);
      if (!stored && message.empty()) message = kNoKeyringMessage;
    }
  }
  if (error) *error = stored ? std::wstring() : std::move(message);
  return stored;
}

std::optional<std::string> ReadSecret(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::shared_ptr<SecretStore> store = CurrentStore();
  if (!store) return std::nullopt;
  return store->Lookup(Service(), std::string(name));
}

bool DeleteSecret(std::string_view name) {
  if (name.empty()) return false;
  const std::shared_ptr<SecretStore> store = CurrentStore();
  if (!store) return false;
  return store->Remove(Service(), std::string(name));
}

}  // namespace zk::platform
