// Desktop services reached over D-Bus: notifications, the file manager's
// ShowItems and logind's idle inhibitor.

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <string>

#include "framework/core/AppInfo.h"
#include "framework/core/Unicode.h"
#include "framework/platform/linux/DBusConnection.h"
#include "framework/platform/linux/LinuxDesktopServices.h"

namespace zk::platform {
namespace {

using linux_detail::BusKind;
using linux_detail::LazyBus;

constexpr int kCallTimeoutMs = 5000;

std::string TakeMessage(GError* error) {
  std::string message = error ? error->message : "unknown failure";
  if (error) g_error_free(error);
  return message;
}

class DBusNotificationService final : public NotificationService {
 public:
  explicit DBusNotificationService(std::string address) : bus_(BusKind::Session, std::move(address)) {}

  bool Available(std::wstring* error) override {
    std::string reason;
    GDBusConnection* connection = bus_.Get(&reason);
    if (!connection) {
      if (error) *error = L"Desktop notifications are not available because no desktop session bus was found.";
      return false;
    }
    const bool reachable = linux_detail::BusNameReachable(connection, "org.freedesktop.Notifications");
    g_object_unref(connection);
    if (!reachable && error) {
      *error =
          L"Desktop notifications are not available because no notification service is running. "
          L"Start your desktop's notification service and try again.";
    }
    return reachable;
  }

  bool Notify(const std::string& title, const std::string& body, std::wstring* error) override {
    std::string reason;
    GDBusConnection* connection = bus_.Get(&reason);
    if (!connection) {
      if (error) *error = L"The notification was not shown because no desktop session bus was found.";
      return false;
    }
    const std::string appName = ToUtf8(GetAppInfo().displayName);
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    GError* failure = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
        "Notify",
        g_variant_new("(susssasa{sv}i)", appName.c_str(), 0u, "", title.c_str(), body.c_str(), &actions, &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &failure);
    g_object_unref(connection);
    if (!reply) {
      if (error) {
        *error = L"The notification was not shown: " + ToWide(TakeMessage(failure)) +
                 L". Check that your desktop's notification service is running.";
      } else {
        g_error_free(failure);
      }
      return false;
    }
    g_variant_unref(reply);
    if (error) error->clear();
    return true;
  }

 private:
  LazyBus bus_;
};

class DBusFileRevealer final : public FileRevealer {
 public:
  explicit DBusFileRevealer(std::string address) : bus_(BusKind::Session, std::move(address)) {}

  bool ShowItems(const std::vector<std::string>& fileUris) override {
    GDBusConnection* connection = bus_.Get(nullptr);
    if (!connection) return false;
    if (!linux_detail::BusNameReachable(connection, "org.freedesktop.FileManager1")) {
      g_object_unref(connection);
      return false;
    }
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    for (const std::string& uri : fileUris) g_variant_builder_add(&uris, "s", uri.c_str());
    // Not awaited: the file manager may take its time to start, and a
    // missing answer changes nothing for the caller.
    g_dbus_connection_call(connection, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    g_dbus_connection_flush_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    return true;
  }

 private:
  LazyBus bus_;
};

class LogindIdleInhibitor final : public IdleInhibitService {
 public:
  explicit LogindIdleInhibitor(std::string address) : bus_(BusKind::System, std::move(address)) {}

  std::optional<std::int64_t> Acquire(const std::string& reason) override {
    GDBusConnection* connection = bus_.Get(nullptr);
    if (!connection) return std::nullopt;
    const std::string who = ToUtf8(GetAppInfo().displayName);
    GUnixFDList* fds = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        connection, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "Inhibit",
        g_variant_new("(ssss)", "idle", who.c_str(), reason.c_str(), "block"), G_VARIANT_TYPE("(h)"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &fds, nullptr, nullptr);
    g_object_unref(connection);
    std::optional<std::int64_t> hold;
    if (reply && fds) {
      gint32 index = -1;
      g_variant_get(reply, "(h)", &index);
      // The hold lasts while this descriptor is open.
      const int fd = g_unix_fd_list_get(fds, index, nullptr);
      if (fd >= 0) hold = fd;
    }
    if (fds) g_object_unref(fds);
    if (reply) g_variant_unref(reply);
    return hold;
  }

  bool Release(std::int64_t handle) override { return ::close(static_cast<int>(handle)) == 0; }

 private:
  LazyBus bus_;
};

}  // namespace

std::shared_ptr<NotificationService> MakeDBusNotificationService(std::string busAddress) {
  return std::make_shared<DBusNotificationService>(std::move(busAddress));
}

std::shared_ptr<FileRevealer> MakeDBusFileRevealer(std::string busAddress) {
  return std::make_shared<DBusFileRevealer>(std::move(busAddress));
}

std::shared_ptr<IdleInhibitService> MakeLogindIdleInhibitor(std::string busAddress) {
  return std::make_shared<LogindIdleInhibitor>(std::move(busAddress));
}

}  // namespace zk::platform
