// Secrets in the Secret Service (GNOME Keyring, KWallet) through libsecret.

#include <libsecret/secret.h>

#include "framework/platform/linux/LinuxDesktopServices.h"

namespace zk::platform {
namespace {

// Items carry "service" and "account" like generic passwords elsewhere, so the
// same pair finds the same secret.
const SecretSchema* Schema() {
  static const SecretSchema schema = {
      "org.zk.platform.GenericPassword",
      SECRET_SCHEMA_NONE,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
  };
  return &schema;
}

// The attribute table of one item; the strings stay owned by the caller.
class Attributes {
 public:
  Attributes(const std::string& service, const std::string& account)
      : table_(g_hash_table_new(g_str_hash, g_str_equal)) {
    g_hash_table_insert(table_, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
    g_hash_table_insert(table_, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
  }
  ~Attributes() { g_hash_table_unref(table_); }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;
  GHashTable* get() const { return table_; }

 private:
  GHashTable* table_;
};

class LibsecretStore final : public SecretStore {
 public:
  bool Store(const std::string& service, const std::string& account, std::string_view value,
             std::wstring* error) override {
    const Attributes attributes(service, account);
    SecretValue* secret = secret_value_new(value.data(), static_cast<gssize>(value.size()), "application/octet-stream");
    const std::string label = service + ": " + account;
    GError* failure = nullptr;
    const gboolean stored = secret_password_storev_binary_sync(Schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                                               label.c_str(), secret, nullptr, &failure);
    secret_value_unref(secret);
    if (stored) return true;
    const bool locked = failure && g_error_matches(failure, SECRET_ERROR, SECRET_ERROR_IS_LOCKED);
    if (failure) g_error_free(failure);
    *error =
        locked ? std::wstring(L"The keyring is locked, so the secret was not saved. Unlock your keyring and try again.")
               : std::wstring(kNoKeyringMessage);
    return false;
  }

  std::optional<std::string> Lookup(const std::string& service, const std::string& account) override {
    const Attributes attributes(service, account);
    GError* failure = nullptr;
    SecretValue* secret = secret_password_lookupv_binary_sync(Schema(), attributes.get(), nullptr, &failure);
    if (failure) g_error_free(failure);
    if (!secret) return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(secret, &length);
    std::string value(bytes, length);
    secret_value_unref(secret);
    return value;
  }

  bool Remove(const std::string& service, const std::string& account) override {
    const Attributes attributes(service, account);
    GError* failure = nullptr;
    secret_password_clearv_sync(Schema(), attributes.get(), nullptr, &failure);
    if (!failure) return true;  // removed, or there was nothing to remove
    g_error_free(failure);
    return false;
  }
};

}  // namespace

std::shared_ptr<SecretStore> MakeLibsecretStore() {
  return std::make_shared<LibsecretStore>();
}

}  // namespace zk::platform
