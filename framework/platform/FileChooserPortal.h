#pragma once

// The desktop's file-chooser service (the freedesktop portal) as the dialog
// service uses it: one request in, one answer out. The Linux layer talks to
// the real portal over D-Bus (platform/linux/GDBusFileChooserPortal.h); tests
// use FakeFileChooserPortal below.

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace zk::platform {

struct FileChooserRequest {
  enum class Kind { Open, Save };
  Kind kind = Kind::Open;
  std::string parentWindow;           // "x11:<hex id>", "wayland:<handle>" or empty
  std::string title;                  // UTF-8, already translated
  bool multiple = false;              // Open: several files may be chosen
  bool directory = false;             // Open: folders instead of files
  std::string currentFolder;          // native path bytes; empty: the service's choice
  std::string currentName;            // Save: the suggested file name (UTF-8)
  std::string filterName;             // display name of the one filter (UTF-8)
  std::vector<std::string> patterns;  // glob patterns; empty: unrestricted
};

struct FileChooserAnswer {
  enum class Status {
    Chosen,       // the user chose; `uris` holds the choice
    Cancelled,    // the user closed the dialog
    Ended,        // the dialog ended some other way
    Unavailable,  // no file chooser answered (no session bus, no portal, the call failed)
  };
  Status status = Status::Unavailable;
  std::vector<std::string> uris;  // "file:///..." addresses, in the chooser's order
};

class FileChooserPortal {
 public:
  virtual ~FileChooserPortal() = default;
  // Shows the dialog and blocks until it closed. Any thread.
  virtual FileChooserAnswer Run(const FileChooserRequest& request) = 0;
};

// The path of a local "file://" address ("file:///a%20b" -> "/a b"; the host
// may be empty or "localhost"); empty for any other address or a malformed
// escape.
std::string PathFromFileUri(const std::string& uri);

// A scripted portal for tests: answers from a queue (Unavailable once it is
// empty) and records every request. Thread-safe.
class FakeFileChooserPortal : public FileChooserPortal {
 public:
  void Push(FileChooserAnswer answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
  }
  // Called during Run, before it answers (e.g. to look at files published meanwhile).
  void OnRun(std::function<void(const FileChooserRequest&)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
  }
  std::vector<FileChooserRequest> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  FileChooserAnswer Run(const FileChooserRequest& request) override {
    std::function<void(const FileChooserRequest&)> hook;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
      hook = hook_;
    }
    if (hook) hook(request);
    std::lock_guard lock(mutex_);
    if (answers_.empty()) return {};
    FileChooserAnswer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
  }

 private:
  mutable std::mutex mutex_;
  std::deque<FileChooserAnswer> answers_;
  std::vector<FileChooserRequest> requests_;
  std::function<void(const FileChooserRequest&)> hook_;
};

}  // namespace zk::platform
