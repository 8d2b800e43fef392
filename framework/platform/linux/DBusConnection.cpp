#include "framework/platform/linux/DBusConnection.h"

#include <gio/gio.h>

#include <cstring>

namespace zk::platform::linux_detail {

LazyBus::LazyBus(BusKind kind, std::string address) : kind_(kind), address_(std::move(address)) {}

LazyBus::~LazyBus() {
  if (connection_) g_object_unref(connection_);
}

GDBusConnection* LazyBus::Get(std::string* error) {
  std::lock_guard lock(mutex_);
  if (connection_ && g_dbus_connection_is_closed(connection_)) {
    g_object_unref(connection_);
    connection_ = nullptr;
  }
  if (!connection_) {
    GError* failure = nullptr;
    if (address_.empty()) {
      connection_ =
          g_bus_get_sync(kind_ == BusKind::System ? G_BUS_TYPE_SYSTEM : G_BUS_TYPE_SESSION, nullptr, &failure);
    } else {
      connection_ = g_dbus_connection_new_for_address_sync(
          address_.c_str(),
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, &failure);
    }
    if (!connection_) {
      if (error) *error = failure ? failure->message : "no bus";
      if (failure) g_error_free(failure);
      return nullptr;
    }
    g_dbus_connection_set_exit_on_close(connection_, FALSE);
  }
  return static_cast<GDBusConnection*>(g_object_ref(connection_));
}

bool BusNameReachable(GDBusConnection* connection, const char* name) {
  GVariant* owned = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (owned) {
    gboolean has = FALSE;
    g_variant_get(owned, "(b)", &has);
    g_variant_unref(owned);
    if (has) return true;
  }
  GVariant* activatable = g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListActivatableNames",
      nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (!activatable) return false;
  bool found = false;
  GVariantIter* names = nullptr;
  g_variant_get(activatable, "(as)", &names);
  const gchar* candidate = nullptr;
  while (!found && g_variant_iter_next(names, "&s", &candidate)) found = std::strcmp(candidate, name) == 0;
  g_variant_iter_free(names);
  g_variant_unref(activatable);
  return found;
}

}  // namespace zk::platform::linux_detail
