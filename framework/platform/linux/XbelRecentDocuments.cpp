// The desktop's recently-used list: the XBEL file that GTK and other
// toolkits share ($XDG_DATA_HOME/recently-used.xbel).

#include <gio/gio.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "framework/core/AppInfo.h"
#include "framework/core/Unicode.h"
#include "framework/platform/Clipboard.h"
#include "framework/platform/DurableFile.h"
#include "framework/platform/linux/LinuxDesktopServices.h"

namespace zk::platform {
namespace {

std::filesystem::path DefaultRecentFile() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && dataHome[0] == '/') return std::filesystem::path(dataHome) / "recently-used.xbel";
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return {};
  return std::filesystem::path(home) / ".local" / "share" / "recently-used.xbel";
}

class XbelRecentDocumentList final : public RecentDocumentList {
 public:
  explicit XbelRecentDocumentList(std::filesystem::path file) : file_(std::move(file)) {}

  void Add(const std::filesystem::path& path) override {
    const std::string uri = FileUriFromPath(path);
    if (uri.empty()) return;
    Edit([&](GBookmarkFile* bookmarks, const std::string& app) {
      if (!g_bookmark_file_has_item(bookmarks, uri.c_str())) {
        gboolean uncertain = FALSE;
        gchar* type = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
        gchar* mime = type ? g_content_type_get_mime_type(type) : nullptr;
        g_bookmark_file_set_mime_type(bookmarks, uri.c_str(), mime ? mime : "application/octet-stream");
        g_free(mime);
        g_free(type);
      }
      gchar* self = g_file_read_link("/proc/self/exe", nullptr);
      gchar* quoted = self ? g_shell_quote(self) : nullptr;
      const std::string exec = quoted ? std::string(quoted) + " %u" : std::string();
      g_free(quoted);
      g_free(self);
      // Registering again raises the count and the time of use.
      g_bookmark_file_add_application(bookmarks, uri.c_str(), app.c_str(), exec.empty() ? nullptr : exec.c_str());
      return true;
    });
  }

  void Clear() override {
    Edit([](GBookmarkFile* bookmarks, const std::string& app) {
      bool changed = false;
      gsize count = 0;
      gchar** uris = g_bookmark_file_get_uris(bookmarks, &count);
      for (gsize i = 0; i < count; ++i) {
        if (!g_bookmark_file_has_application(bookmarks, uris[i], app.c_str(), nullptr)) continue;
        changed = true;
        gsize apps = 0;
        g_strfreev(g_bookmark_file_get_applications(bookmarks, uris[i], &apps, nullptr));
        // Entries that other applications also used stay for them.
        if (apps <= 1) {
          g_bookmark_file_remove_item(bookmarks, uris[i], nullptr);
        } else {
          g_bookmark_file_remove_application(bookmarks, uris[i], app.c_str(), nullptr);
        }
      }
      g_strfreev(uris);
      return changed;
    });
  }

 private:
  template <typename Change>
  void Edit(Change change) {
    std::lock_guard lock(mutex_);
    const std::filesystem::path file = file_.empty() ? DefaultRecentFile() : file_;
    if (file.empty()) return;
    GBookmarkFile* bookmarks = g_bookmark_file_new();
    GError* error = nullptr;
    if (!g_bookmark_file_load_from_file(bookmarks, file.c_str(), &error)) {
      // A missing list is started afresh; an unreadable one is left alone
      // rather than replaced by ours.
      const bool missing = g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT);
      g_error_free(error);
      if (!missing) {
        g_bookmark_file_free(bookmarks);
        return;
      }
    }
    if (change(bookmarks, ToUtf8(GetAppInfo().displayName))) {
      gsize length = 0;
      gchar* data = g_bookmark_file_to_data(bookmarks, &length, nullptr);
      if (data) {
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
        CommitTextFile(file, std::string_view(data, length));
        g_free(data);
      }
    }
    g_bookmark_file_free(bookmarks);
  }

  std::filesystem::path file_;
  std::mutex mutex_;
};

}  // namespace

std::shared_ptr<RecentDocumentList> MakeXbelRecentDocumentList(std::filesystem::path file) {
  return std::make_shared<XbelRecentDocumentList>(std::move(file));
}

}  // namespace zk::platform
