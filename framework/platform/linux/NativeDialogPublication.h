#pragma once

// While a system dialog is open, the fact is published in "native-dialog.json"
// in the data folder: {"process_id": <this process>, "title": <translated
// title>}, readable by the owner only (0600). The command-line automation
// bridge reads it and refuses tool calls while it names a running process.
//
// One object per open dialog: it publishes on construction and ends the
// publication on End() or destruction. Ending removes the file only when it
// still names this process, so a file written meanwhile by another instance
// stays. A publication that fails never blocks the dialog. Any thread.

#include <filesystem>
#include <string>

namespace zk::platform {

class NativeDialogPublication {
 public:
  explicit NativeDialogPublication(const std::wstring& title);
  ~NativeDialogPublication();
  NativeDialogPublication(const NativeDialogPublication&) = delete;
  NativeDialogPublication& operator=(const NativeDialogPublication&) = delete;

  // The published file; empty when nothing was published (or it has ended).
  const std::filesystem::path& Path() const { return path_; }

  void End();

  static constexpr const char* kFileName = "native-dialog.json";

 private:
  std::filesystem::path path_;
};

}  // namespace zk::platform
