#pragma once

// Secrets kept in the user's keyring (the stream capture keeps the credentials
// of its stream addresses there).
//
// A secret is stored under two attributes: "service", the product code of the
// process-wide application record in UTF-8 ("VedirUdedez" for the editor,
// "ZkCore" for the framework's default record), and "account", the secret's
// name exactly as given. The value is the secret's bytes.
//
// The keyring is reached through a SecretStore that the platform installs (the
// Secret Service through libsecret on Linux, see
// platform/linux/LinuxDesktopServices.h). Secrets are never written anywhere
// else: without a store, or when the store does not answer, writing fails.
//
// Any thread. Nothing throws.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zk::platform {

// The user's keyring. `service` and `account` are UTF-8.
class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // Stores the value, replacing an item with the same service and account.
  // False with a sentence for people in `error` (never null) on failure.
  virtual bool Store(const std::string& service, const std::string& account, std::string_view value,
                     std::wstring* error) = 0;

  // The stored value; none when there is no such item or the keyring cannot
  // be read.
  virtual std::optional<std::string> Lookup(const std::string& service, const std::string& account) = 0;

  // Removes matching items. True when they are gone (also when there were
  // none); false when the keyring could not be asked.
  virtual bool Remove(const std::string& service, const std::string& account) = 0;
};

std::shared_ptr<SecretStore> SetSecretStore(std::shared_ptr<SecretStore> store);

// The message when no keyring can be reached.
inline constexpr std::wstring_view kNoKeyringMessage =
    L"No keyring service is available, so the secret was not saved. Unlock or start your desktop's keyring "
    L"(for example GNOME Keyring or KWallet) and try again.";

// Stores `value` under `name`. False for an empty name (the keyring is not
// asked) or when it could not be stored; `error` (may be null) then receives a
// sentence for people (empty for an empty name).
bool WriteSecret(std::string_view name, std::string_view value, std::wstring* error = nullptr);

// The value stored under `name`; none for an empty name or when there is none.
std::optional<std::string> ReadSecret(std::string_view name);

// Removes the secret. True when it is gone, also when it did not exist; false
// for an empty name or when the keyring could not be asked.
bool DeleteSecret(std::string_view name);

}  // namespace zk::platform
