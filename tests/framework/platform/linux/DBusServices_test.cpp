// The D-Bus backends against stand-in services on a private bus (a
// dbus-daemon of this test program), when dbus-daemon is installed.

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/platform/DesktopNotifier.h"
#include "framework/platform/Secrets.h"
#include "framework/platform/SystemServices.h"
#include "framework/platform/SystemSleepBlocker.h"
#include "framework/platform/linux/LinuxDesktopServices.h"
#include "support/PrivateServers.h"
#include "support/SyncHelpers.h"

namespace zk::platform {
namespace {

// One object with one interface on the private bus, served by a thread of its
// own. The handler answers each call (or returns an error) itself.
class FakeBusService {
 public:
  using Handler = std::function<void(const std::string& method, GVariant* parameters, GDBusMethodInvocation*)>;

  FakeBusService(std::string address, std::string name, std::string path, std::string introspection, Handler handler)
      : handler_(std::move(handler)) {
    thread_ = std::thread([=, this] { Run(address, name, path, introspection); });
    // GDBus bounds every step of Run by its own call time-outs; this wait
    // is bounded too, so a stuck bus fails the test instead of hanging it.
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, std::chrono::seconds(60), [this] { return state_ != 0; });
  }
  ~FakeBusService() {
    // The service thread must be joined: one that never comes up or never leaves its
    // loop stops the test program with a message instead of hanging it.
    const zk::platform::testing::Deadline deadline("the fake bus service thread to end");
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return state_ != 0; });
    }
    if (loop_) {
      g_main_context_invoke(
          context_,
          [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
          },
          loop_);
    }
    thread_.join();
  }
  bool Running() const { return state_ == 1; }

 private:
  static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    static_cast<FakeBusService*>(self)->handler_(method, parameters, invocation);
  }

  void Run(const std::string& address, const std::string& name, const std::string& path, const std::string& xml) {
    context_ = g_main_context_new();
    g_main_context_push_thread_default(context_);
    int state = -1;
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml.c_str(), nullptr);
    if (connection && info) {
      static const GDBusInterfaceVTable vtable = {&OnCall, nullptr, nullptr, {}};
      const guint object = g_dbus_connection_register_object(connection, path.c_str(), info->interfaces[0], &vtable,
                                                             this, nullptr, nullptr);
      GVariant* owned =
          g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                      "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", name.c_str(), 4u),
                                      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      if (object != 0 && owned) {
        state = 1;
        g_variant_unref(owned);
        loop_ = g_main_loop_new(context_, FALSE);
      }
    }
    {
      std::lock_guard lock(mutex_);
      state_ = state;
    }
    ready_.notify_all();
    if (loop_) {
      g_main_loop_run(loop_);
      g_main_loop_unref(loop_);
    }
    if (info) g_dbus_node_info_unref(info);
    if (connection) {
      // Give the name back before leaving, so that the bus has forgotten
      // it by the time the destructor returns.
      GVariant* released = g_dbus_connection_call_sync(
          connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
          g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      if (released) g_variant_unref(released);
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
    }
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  Handler handler_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::atomic<int> state_{0};  // 0 starting, 1 serving, -1 failed
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
};

class DBusServicesTest : public ::testing::Test {
 protected:
  // One private bus for the suite; each test's stand-in service leaves with
  // its name before the next test begins.
  static void SetUpTestSuite() {
    bus_ = test::PrivateBus::Start(&whyNot_);
    if (bus_) address_ = bus_->Address();
  }
  static void TearDownTestSuite() {
    bus_.reset();
    address_.clear();
  }
  void SetUp() override {
    if (!bus_) GTEST_SKIP() << "The D-Bus backends are not tested: " << whyNot_;
  }

  static inline std::unique_ptr<test::PrivateBus> bus_;
  static inline std::string address_;
  static inline std::string whyNot_;
};

constexpr const char* kNotificationsXml = R"(<node><interface name="org.freedesktop.Notifications">
  <method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/></method>
</interface></node>)";

TEST_F(DBusServicesTest, NotificationsAreSentAndRefusalsReportedAtOnce) {
  const std::shared_ptr<NotificationService> service = MakeDBusNotificationService(address_);
  std::wstring error;
  EXPECT_FALSE(service->Available(&error)) << "no notification service on the bus yet";
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(service->Notify("Export finished", "Trailer.mp4", &error));
  EXPECT_FALSE(error.empty());

  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> received;
  bool refuse = false;
  FakeBusService fake(address_, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", kNotificationsXml,
                      [&](const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation) {
                        ASSERT_EQ(method, "Notify");
                        const gchar* summary = nullptr;
                        const gchar* body = nullptr;
                        g_variant_get_child(parameters, 3, "&s", &summary);
                        g_variant_get_child(parameters, 4, "&s", &body);
                        std::lock_guard lock(mutex);
                        if (refuse) {
                          g_dbus_method_invocation_return_dbus_error(invocation, "org.example.Error.Full",
                                                                     "Too many notifications");
                          return;
                        }
                        received.emplace_back(summary, body);
                        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 7u));
                      });
  ASSERT_TRUE(fake.Running());
  EXPECT_TRUE(service->Available(&error));
  EXPECT_TRUE(service->Notify("Export abgeschlossen", "Trailer.mp4", &error));
  EXPECT_TRUE(error.empty());
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], (std::pair<std::string, std::string>{"Export abgeschlossen", "Trailer.mp4"}));
    refuse = true;
  }
  EXPECT_FALSE(service->Notify("Export finished", "Second.mp4", &error)) << "this call's failure, not the next";
  EXPECT_NE(error.find(L"Too many notifications"), std::wstring::npos);

  // Through the notifier as the application uses it.
  const std::shared_ptr<NotificationService> previous = SetNotificationService(service);
  {
    DesktopNotifier notifier;
    EXPECT_FALSE(notifier.Show(L"Export finished", L"Third.mp4"));
    std::lock_guard lock(mutex);
    refuse = false;
  }
  DesktopNotifier notifier;
  EXPECT_TRUE(notifier.Show(L"Export finished", L"Fourth.mp4"));
  SetNotificationService(previous);
}

constexpr const char* kLogindXml = R"(<node><interface name="org.freedesktop.login1.Manager">
  <method name="Inhibit"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="h" direction="out"/></method>
</interface></node>)";

TEST_F(DBusServicesTest, IdleHoldLastsUntilItsDescriptorIsClosed) {
  std::mutex mutex;
  std::vector<std::string> calls;
  std::vector<int> keptEnds;  // the service's ends of the holds
  FakeBusService fake(address_, "org.freedesktop.login1", "/org/freedesktop/login1", kLogindXml,
                      [&](const std::string&, GVariant* parameters, GDBusMethodInvocation* invocation) {
                        const gchar *what, *who, *why, *mode;
                        g_variant_get(parameters, "(&s&s&s&s)", &what, &who, &why, &mode);
                        int ends[2];
                        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
                        GUnixFDList* list = g_unix_fd_list_new_from_array(&ends[1], 1);  // takes the write end
                        {
                          std::lock_guard lock(mutex);
                          calls.push_back(std::string(what) + "|" + why + "|" + mode);
                          keptEnds.push_back(ends[0]);
                        }
                        g_dbus_method_invocation_return_value_with_unix_fd_list(invocation, g_variant_new("(h)", 0),
                                                                                list);
                        g_object_unref(list);
                      });
  ASSERT_TRUE(fake.Running());
  // Puts the process-wide service back and closes the service's ends, also
  // when an assertion ends the test early.
  struct Restore {
    std::shared_ptr<IdleInhibitService> previous;
    std::mutex& mutex;
    std::vector<int>& ends;
    ~Restore() {
      SetIdleInhibitService(previous);
      std::lock_guard lock(mutex);
      for (int end : ends) close(end);
    }
  } restore{SetIdleInhibitService(MakeLogindIdleInhibitor(address_)), mutex, keptEnds};
  int serviceEnd = -1;
  {
    SystemSleepBlocker blocker(L"Exporting Trailer");
    ASSERT_TRUE(blocker.SetActive(true));
    std::lock_guard lock(mutex);
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(keptEnds.size(), 1u);
    EXPECT_EQ(calls[0], "idle|Exporting Trailer|block");
    serviceEnd = keptEnds[0];
    pollfd fd{serviceEnd, POLLIN, 0};
    EXPECT_EQ(poll(&fd, 1, 0), 0) << "the hold is still open";
  }
  // Destroying the blocker closed our end: the service sees the hang-up
  // (the limit only bounds a broken run; a sound one answers at once).
  pollfd fd{serviceEnd, POLLIN, 0};
  EXPECT_EQ(poll(&fd, 1, 30000), 1);
  EXPECT_NE(fd.revents & POLLHUP, 0);
}

constexpr const char* kFileManagerXml = R"(<node><interface name="org.freedesktop.FileManager1">
  <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
</interface></node>)";

TEST_F(DBusServicesTest, RevealAsksTheFileManagerWhenOneIsThere) {
  const std::shared_ptr<FileRevealer> revealer = MakeDBusFileRevealer(address_);
  EXPECT_FALSE(revealer->ShowItems({"file:///media/a.mov"})) << "no file manager on the bus";

  std::mutex mutex;
  std::condition_variable called;
  std::vector<std::string> uris;
  FakeBusService fake(address_, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", kFileManagerXml,
                      [&](const std::string&, GVariant* parameters, GDBusMethodInvocation* invocation) {
                        GVariantIter* list = nullptr;
                        const gchar* startup = nullptr;
                        g_variant_get(parameters, "(as&s)", &list, &startup);
                        const gchar* uri = nullptr;
                        std::lock_guard lock(mutex);
                        while (g_variant_iter_next(list, "&s", &uri)) uris.emplace_back(uri);
                        g_variant_iter_free(list);
                        g_dbus_method_invocation_return_value(invocation, nullptr);
                        called.notify_all();
                      });
  ASSERT_TRUE(fake.Running());
  EXPECT_TRUE(revealer->ShowItems({"file:///media/a%20b.mov"}));
  std::unique_lock lock(mutex);
  ASSERT_TRUE(called.wait_for(lock, std::chrono::seconds(30), [&] { return !uris.empty(); }));
  EXPECT_EQ(uris, std::vector<std::string>{"file:///media/a%20b.mov"});
}

// libsecret always uses the process's session bus, so this test points that at
// a socket where nothing listens (GLib does not keep a failed connection).
TEST(LibsecretStoreTest, WithoutSecretServiceWritingFailsAndNothingIsStoredElsewhere) {
  const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string previousAddress = saved ? saved : "";
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zk-no-bus", 1);
  const std::shared_ptr<SecretStore> previous = SetSecretStore(MakeLibsecretStore());
  std::wstring error;
  EXPECT_FALSE(WriteSecret("rtmp://live.example/app", "hunter2", &error));
  EXPECT_EQ(error, kNoKeyringMessage);
  EXPECT_EQ(ReadSecret("rtmp://live.example/app"), std::nullopt);
  EXPECT_FALSE(DeleteSecret("rtmp://live.example/app"));
  SetSecretStore(previous);
  if (saved) {
    setenv("DBUS_SESSION_BUS_ADDRESS", previousAddress.c_str(), 1);
  } else {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
}

}  // namespace
}  // namespace zk::platform
