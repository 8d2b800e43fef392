// The portal client against a stand-in portal on a private session bus. Needs
// dbus-daemon; skipped (with the reason) where it is not installed.

#include "framework/platform/linux/GDBusFileChooserPortal.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/PrivateServers.h"
#include "support/SyncHelpers.h"

using namespace zk::platform;

namespace {

const char* const kIntrospection = R"xml(
<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="SaveFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
  </interface>
</node>)xml";

// What the stand-in portal saw, and how it answers.
struct PortalScript {
  std::mutex mutex;
  guint32 response = 0;
  std::vector<std::string> uris;
  std::string method;
  std::string parent;
  std::string title;
  std::string options;  // the options dictionary as GVariant text
};

void HandleCall(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* script = static_cast<PortalScript*>(data);
  const gchar* parent = nullptr;
  const gchar* title = nullptr;
  GVariant* options = nullptr;
  g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
  const gchar* token = "t";
  g_variant_lookup(options, "handle_token", "&s", &token);
  std::string senderPart = sender + 1;  // without the leading ':'
  for (char& c : senderPart)
    if (c == '.') c = '_';
  const std::string handle = "/org/freedesktop/portal/desktop/request/" + senderPart + "/" + token;

  GVariantBuilder results;
  g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
  {
    std::lock_guard lock(script->mutex);
    script->method = method;
    script->parent = parent;
    script->title = title;
    gchar* text = g_variant_print(options, FALSE);
    script->options = text;
    g_free(text);
    if (!script->uris.empty()) {
      GVariantBuilder uris;
      g_variant_builder_init(&uris, G_VARIANT_TYPE_STRING_ARRAY);
      for (const std::string& uri : script->uris) g_variant_builder_add(&uris, "s", uri.c_str());
      g_variant_builder_add(&results, "{sv}", "uris", g_variant_builder_end(&uris));
    }
  }
  g_variant_unref(options);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));
  guint32 response = 0;
  {
    std::lock_guard lock(script->mutex);
    response = script->response;
  }
  g_dbus_connection_emit_signal(connection, sender, handle.c_str(), "org.freedesktop.portal.Request", "Response",
                                g_variant_new("(u@a{sv})", response, g_variant_builder_end(&results)), nullptr);
}

class PortalOnPrivateBus : public ::testing::Test {
 protected:
  void SetUp() override {
    // A dbus-daemon of this test program (not GTestDBus, whose watcher is
    // a fork without exec that can deadlock once other threads exist).
    std::string whyNot;
    bus_ = zk::platform::test::PrivateBus::Start(&whyNot);
    if (!bus_) GTEST_SKIP() << "The portal client is covered by the fake portal only: " << whyNot;
    // The portal client reads the session bus address.
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    savedAddress_ = saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_->Address().c_str(), 1);

    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    std::mutex readyMutex;
    std::condition_variable readyCv;
    bool ready = false;
    server_ = std::thread([&] {
      g_main_context_push_thread_default(context_);
      GError* error = nullptr;
      connection_ =
          g_dbus_connection_new_for_address_sync(bus_->Address().c_str(),
                                                 GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                      G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                 nullptr, nullptr, &error);
      if (connection_) {
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        static const GDBusInterfaceVTable vtable = {HandleCall, nullptr, nullptr, {nullptr}};
        objectId_ = g_dbus_connection_register_object(connection_, "/org/freedesktop/portal/desktop",
                                                      node->interfaces[0], &vtable, &script_, nullptr, nullptr);
        g_dbus_node_info_unref(node);
        GVariant* owned = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
            -1, nullptr, nullptr);
        if (owned) g_variant_unref(owned);
      }
      g_clear_error(&error);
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
    // The thread uses this frame's locals until it reports: one that never does
    // stops the test program with a message instead of hanging it.
    const zk::platform::testing::Deadline deadline("the fake portal thread to start");
    std::unique_lock lock(readyMutex);
    readyCv.wait(lock, [&] { return ready; });
    ASSERT_NE(connection_, nullptr);
  }

  void TearDown() override {
    if (!bus_) return;
    // Quit from inside the loop: a quit sent before the server thread
    // enters g_main_loop_run would be lost and the join would hang.
    g_main_context_invoke(
        context_,
        [](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    if (server_.joinable()) {
      const zk::platform::testing::Deadline deadline("the fake portal thread to leave its loop");
      server_.join();
    }
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
    if (savedAddress_)
      setenv("DBUS_SESSION_BUS_ADDRESS", savedAddress_->c_str(), 1);
    else
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    bus_.reset();
  }

  PortalScript script_;
  std::unique_ptr<zk::platform::test::PrivateBus> bus_;
  std::optional<std::string> savedAddress_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  guint objectId_ = 0;
  std::thread server_;
};

TEST_F(PortalOnPrivateBus, OpenFileSendsTheRequestAndReadsTheChosenAddresses) {
  script_.uris = {"file:///tmp/a%20b.mov", "file:///tmp/c.mov"};
  FileChooserRequest request;
  request.parentWindow = "x11:2a";
  request.title = "Importer";
  request.multiple = true;
  request.currentFolder = "/tmp";
  request.filterName = "Movies";
  request.patterns = {"*.[mM][oO][vV]"};
  GDBusFileChooserPortal portal;
  const FileChooserAnswer answer = portal.Run(request);
  EXPECT_EQ(answer.status, FileChooserAnswer::Status::Chosen);
  EXPECT_EQ(answer.uris, (std::vector<std::string>{"file:///tmp/a%20b.mov", "file:///tmp/c.mov"}));

  std::lock_guard lock(script_.mutex);
  EXPECT_EQ(script_.method, "OpenFile");
  EXPECT_EQ(script_.parent, "x11:2a");
  EXPECT_EQ(script_.title, "Importer");
  EXPECT_NE(script_.options.find("'multiple': <true>"), std::string::npos) << script_.options;
  EXPECT_NE(script_.options.find("'directory': <false>"), std::string::npos) << script_.options;
  EXPECT_NE(script_.options.find("'current_folder': <b'/tmp'>"), std::string::npos) << script_.options;
  EXPECT_NE(script_.options.find("'filters': <[('Movies', [(uint32 0, '*.[mM][oO][vV]')])]>"), std::string::npos)
      << script_.options;
}

TEST_F(PortalOnPrivateBus, CancelAndOtherEndsAreToldApart) {
  FileChooserRequest request;
  request.kind = FileChooserRequest::Kind::Save;
  request.currentName = "Trailer.mp4";
  GDBusFileChooserPortal portal;
  script_.response = 1;
  EXPECT_EQ(portal.Run(request).status, FileChooserAnswer::Status::Cancelled);
  script_.response = 2;
  EXPECT_EQ(portal.Run(request).status, FileChooserAnswer::Status::Ended);
  std::lock_guard lock(script_.mutex);
  EXPECT_EQ(script_.method, "SaveFile");
  EXPECT_NE(script_.options.find("'current_name': <'Trailer.mp4'>"), std::string::npos) << script_.options;
}

}  // namespace
