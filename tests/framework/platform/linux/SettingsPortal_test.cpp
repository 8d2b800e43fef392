// The desktop's contrast and motion preferences read from a stand-in settings
// portal on a private session bus. Needs dbus-daemon; skipped (with the
// reason) where it is not installed.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "framework/platform/linux/SdlWindowSystem.h"
#include "support/PrivateServers.h"
#include "support/SyncHelpers.h"

namespace zk::platform {
namespace {

const char* const kIntrospection = R"xml(
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
  </interface>
</node>)xml";

// What the stand-in answers: a missing value is an error reply, as a portal
// without the key gives.
struct Settings {
  std::mutex mutex;
  bool hasContrast = false;
  guint32 contrast = 0;
  bool hasAnimations = false;
  bool animations = true;
  bool doubleWrapped = false;
};

void HandleRead(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                GDBusMethodInvocation* invocation, gpointer data) {
  auto* settings = static_cast<Settings*>(data);
  const gchar* ns = nullptr;
  const gchar* key = nullptr;
  g_variant_get(parameters, "(&s&s)", &ns, &key);
  std::lock_guard lock(settings->mutex);
  GVariant* value = nullptr;
  if (std::string(ns) == "org.freedesktop.appearance" && std::string(key) == "contrast" && settings->hasContrast)
    value = g_variant_new_uint32(settings->contrast);
  if (std::string(ns) == "org.gnome.desktop.interface" && std::string(key) == "enable-animations" &&
      settings->hasAnimations)
    value = g_variant_new_boolean(settings->animations);
  if (value == nullptr) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                               "Requested setting not found");
    return;
  }
  if (settings->doubleWrapped) value = g_variant_new_variant(value);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
}

class SettingsPortalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    bus_ = test::PrivateBus::Start(&whyNot);
    if (!bus_) GTEST_SKIP() << "The settings portal is not tested: " << whyNot;
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    std::mutex readyMutex;
    std::condition_variable readyCv;
    bool ready = false;
    server_ = std::thread([&] {
      g_main_context_push_thread_default(context_);
      connection_ =
          g_dbus_connection_new_for_address_sync(bus_->Address().c_str(),
                                                 GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                      G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                 nullptr, nullptr, nullptr);
      if (connection_) {
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        static const GDBusInterfaceVTable vtable = {HandleRead, nullptr, nullptr, {nullptr}};
        objectId_ = g_dbus_connection_register_object(connection_, "/org/freedesktop/portal/desktop",
                                                      node->interfaces[0], &vtable, &settings_, nullptr, nullptr);
        g_dbus_node_info_unref(node);
        GVariant* owned = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
            -1, nullptr, nullptr);
        if (owned) g_variant_unref(owned);
      }
      {
        std::lock_guard lock(readyMutex);
        ready = true;
      }
      readyCv.notify_all();
      g_main_loop_run(loop_);
      if (connection_) {
        g_dbus_connection_unregister_object(connection_, objectId_);
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
      }
      g_main_context_pop_thread_default(context_);
    });
    const testing::Deadline deadline("the stand-in settings portal to start");
    std::unique_lock lock(readyMutex);
    readyCv.wait(lock, [&] { return ready; });
    ASSERT_NE(connection_, nullptr);
  }

  void TearDown() override {
    if (!bus_) return;
    g_main_context_invoke(
        context_,
        [](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    if (server_.joinable()) {
      const testing::Deadline deadline("the stand-in settings portal to stop");
      server_.join();
    }
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  std::unique_ptr<test::PrivateBus> bus_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread server_;
  GDBusConnection* connection_ = nullptr;
  guint objectId_ = 0;
  Settings settings_;
};

TEST_F(SettingsPortalTest, ContrastAndAnimationsBecomeThePreferences) {
  struct Case {
    const char* name;
    bool hasContrast;
    guint32 contrast;
    bool hasAnimations;
    bool animations;
    bool doubleWrapped;
    bool highContrast;
    bool reducedMotion;
  };
  const Case cases[] = {
      {"nothing known", false, 0, false, true, false, false, false},
      {"high contrast", true, 1, false, true, false, true, false},
      {"no preference", true, 0, true, true, false, false, false},
      {"animations off", false, 0, true, false, false, false, true},
      {"older portal wraps twice", true, 1, true, false, true, true, true},
  };
  for (const Case& c : cases) {
    {
      std::lock_guard lock(settings_.mutex);
      settings_.hasContrast = c.hasContrast;
      settings_.contrast = c.contrast;
      settings_.hasAnimations = c.hasAnimations;
      settings_.animations = c.animations;
      settings_.doubleWrapped = c.doubleWrapped;
    }
    const DesktopAccessibilityPreferences prefs = ReadDesktopAccessibilityPreferences(bus_->Address());
    EXPECT_EQ(prefs.highContrast, c.highContrast) << c.name;
    EXPECT_EQ(prefs.reducedMotion, c.reducedMotion) << c.name;
  }
}

TEST(SettingsPortalWithoutBus, PreferencesAreOff) {
  const DesktopAccessibilityPreferences prefs = ReadDesktopAccessibilityPreferences("unix:path=/nonexistent/bus");
  EXPECT_FALSE(prefs.highContrast);
  EXPECT_FALSE(prefs.reducedMotion);
}

}  // namespace
}  // namespace zk::platform
