#include "framework/platform/linux/GDBusFileChooserPortal.h"

#include <gio/gio.h>
#include <unistd.h>
#include <atomic>
#include <string>

namespace zk::platform {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kChooserInterface = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";

struct Wait {
  bool done = false;
  guint32 response = 2;
  GVariant* results = nullptr;  // owned
};

void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                gpointer data) {
  auto* wait = static_cast<Wait*>(data);
  if (wait->done || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &wait->response, &results);
  wait->results = results;
  wait->done = true;
}

// The portal left the bus: no answer will come.
void OnOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                    gpointer data) {
  auto* wait = static_cast<Wait*>(data);
  const gchar* name = nullptr;
  const gchar* oldOwner = nullptr;
  const gchar* newOwner = nullptr;
  g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
  if (!wait->done && newOwner && newOwner[0] == '\0') {
    wait->response = 2;
    wait->done = true;
  }
}

std::string RequestPath(GDBusConnection* bus, const std::string& token) {
  std::string sender = g_dbus_connection_get_unique_name(bus) ? g_dbus_connection_get_unique_name(bus) : "";
  if (!sender.empty() && sender.front() == ':') sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

GVariant* Options(const FileChooserRequest& request, const std::string& token) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
  if (request.kind == FileChooserRequest::Kind::Open) {
    g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(request.multiple));
    g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(request.directory));
  } else if (!request.currentName.empty()) {
    g_variant_builder_add(&options, "{sv}", "current_name", g_variant_new_string(request.currentName.c_str()));
  }
  if (!request.currentFolder.empty())
    g_variant_builder_add(&options, "{sv}", "current_folder", g_variant_new_bytestring(request.currentFolder.c_str()));
  if (!request.patterns.empty()) {
    GVariantBuilder patterns;
    g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
    for (const std::string& pattern : request.patterns) g_variant_builder_add(&patterns, "(us)", 0u, pattern.c_str());
    GVariant* filter =
        g_variant_ref_sink(g_variant_new("(s@a(us))", request.filterName.c_str(), g_variant_builder_end(&patterns)));
    GVariantBuilder filters;
    g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
    g_variant_builder_add_value(&filters, filter);
    g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
    g_variant_builder_add(&options, "{sv}", "current_filter", filter);
    g_variant_unref(filter);
  }
  return g_variant_builder_end(&options);
}

}  // namespace

FileChooserAnswer GDBusFileChooserPortal::Run(const FileChooserRequest& request) {
  static std::atomic<unsigned> serial{0};
  FileChooserAnswer answer;

  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  // A connection of its own for each dialog: nothing shared with other users
  // of the session bus can be closed under it, and closing it cannot end the
  // process (as losing the shared session connection would).
  GError* error = nullptr;
  GDBusConnection* bus = nullptr;
  if (gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error)) {
    bus = g_dbus_connection_new_for_address_sync(address,
                                                 GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                      G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                 nullptr, nullptr, &error);
    g_free(address);
  }
  if (!bus) {
    g_clear_error(&error);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return answer;
  }

  const std::string token = "zk" + std::to_string(::getpid()) + "_" + std::to_string(serial.fetch_add(1));
  std::string handle = RequestPath(bus, token);
  Wait wait;
  // Subscribed before the call so that a quick answer is not missed.
  guint responseId = g_dbus_connection_signal_subscribe(bus, kPortalName, kRequestInterface, "Response", handle.c_str(),
                                                        nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, &wait, nullptr);
  const guint ownerId = g_dbus_connection_signal_subscribe(bus, "org.freedesktop.DBus", "org.freedesktop.DBus",
                                                           "NameOwnerChanged", "/org/freedesktop/DBus", kPortalName,
                                                           G_DBUS_SIGNAL_FLAGS_NONE, OnOwnerChanged, &wait, nullptr);

  const char* method = request.kind == FileChooserRequest::Kind::Open ? "OpenFile" : "SaveFile";
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kPortalName, kPortalPath, kChooserInterface, method,
      g_variant_new("(ss@a{sv})", request.parentWindow.c_str(), request.title.c_str(), Options(request, token)),
      G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);

  bool called = reply != nullptr;
  if (reply) {
    const gchar* returned = nullptr;
    g_variant_get(reply, "(&o)", &returned);
    if (returned && handle != returned) {
      // An older portal chose its own request path.
      g_dbus_connection_signal_unsubscribe(bus, responseId);
      handle = returned;
      responseId = g_dbus_connection_signal_subscribe(bus, kPortalName, kRequestInterface, "Response", handle.c_str(),
                                                      nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, &wait, nullptr);
    }
    g_variant_unref(reply);
  }
  g_clear_error(&error);

  if (called) {
    while (!wait.done) g_main_context_iteration(context, TRUE);
    if (wait.response == 0) {
      answer.status = FileChooserAnswer::Status::Chosen;
      if (wait.results) {
        const gchar** uris = nullptr;
        if (g_variant_lookup(wait.results, "uris", "^a&s", &uris) && uris) {
          for (const gchar** uri = uris; *uri; ++uri) answer.uris.emplace_back(*uri);
          g_free(uris);
        }
      }
    } else {
      answer.status = wait.response == 1 ? FileChooserAnswer::Status::Cancelled : FileChooserAnswer::Status::Ended;
    }
  }
  if (wait.results) g_variant_unref(wait.results);
  g_dbus_connection_signal_unsubscribe(bus, responseId);
  g_dbus_connection_signal_unsubscribe(bus, ownerId);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  // Let the unsubscriptions release their data before the context goes.
  while (g_main_context_iteration(context, FALSE)) {}
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return answer;
}

}  // namespace zk::platform
