#pragma once
// Test helper: a fresh, empty folder under the test temporary folder, removed with
// everything in it when the object ends. Its name is "<prefix>-<process id>-<n>",
// n counting up within the process, so test programs running side by side and
// several folders of one test never meet; a folder left by an earlier process of
// the same id is emptied first.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace zk::test {

class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "zk-test") {
    static std::atomic<unsigned> counter{0};
    path_ = std::filesystem::path(::testing::TempDir()) /
            (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    // A test may have taken the owner's rights away from the folder itself.
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace zk::test
