// The desktop's contrast and animation preferences through the freedesktop
// settings portal (org.freedesktop.portal.Settings.Read).

#include <gio/gio.h>

#include <string>

#include "framework/platform/linux/DBusConnection.h"
#include "framework/platform/linux/SdlWindowSystem.h"

namespace zk::platform {
namespace {

constexpr int kPortalTimeoutMs = 1000;

// The value of one setting, unwrapped from the reply's variants; null when the
// portal does not answer or does not know the key. Unref the result.
GVariant* ReadSetting(GDBusConnection* connection, const char* ns, const char* key) {
  GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.portal.Desktop",
                                                "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                                "Read", g_variant_new("(ss)", ns, key), G_VARIANT_TYPE("(v)"),
                                                G_DBUS_CALL_FLAGS_NO_AUTO_START, kPortalTimeoutMs, nullptr, nullptr);
  if (reply == nullptr) return nullptr;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  // Older portals wrap the value in a second variant.
  while (value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(value);
    g_variant_unref(value);
    value = inner;
  }
  return value;
}

}  // namespace

DesktopAccessibilityPreferences ReadDesktopAccessibilityPreferences(const std::string& busAddress) {
  DesktopAccessibilityPreferences prefs;
  // Without an address GIO would try to launch a bus of its own; no bus
  // answers then, and the preferences stay off.
  if (busAddress.empty() && g_getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) return prefs;
  linux_detail::LazyBus bus(linux_detail::BusKind::Session, busAddress);
  GDBusConnection* connection = bus.Get(nullptr);
  if (connection == nullptr) return prefs;
  if (GVariant* contrast = ReadSetting(connection, "org.freedesktop.appearance", "contrast")) {
    if (g_variant_is_of_type(contrast, G_VARIANT_TYPE_UINT32)) prefs.highContrast = g_variant_get_uint32(contrast) == 1;
    g_variant_unref(contrast);
  }
  if (GVariant* animations = ReadSetting(connection, "org.gnome.desktop.interface", "enable-animations")) {
    if (g_variant_is_of_type(animations, G_VARIANT_TYPE_BOOLEAN))
      prefs.reducedMotion = !g_variant_get_boolean(animations);
    g_variant_unref(animations);
  }
  g_object_unref(connection);
  return prefs;
}

}  // namespace zk::platform
