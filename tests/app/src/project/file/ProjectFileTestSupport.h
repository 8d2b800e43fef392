#pragma once
// Shared helpers of the project file tests: a private temporary folder per test and
// small file utilities.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <charconv>

#include "platform/UserRuntimeDir.h"
#include "project/file/ProjectFileIO.h"

namespace mt::project::testing {

// A fresh folder under the test temporary folder, removed when the object ends.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::path(::testing::TempDir()) /
                ("vu-project-file-" + std::string(info ? info->name() : "x") + "-" +
                 std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The lock file a save of `destination` takes (in the private runtime folder).
inline std::filesystem::path SaveLockPathFor(const std::filesystem::path& destination) {
    const uint64_t key = Fnv1a64(NormalizedProjectFilePath(destination).string());
    char hex[17];
    const auto result = std::to_chars(hex, hex + sizeof hex, key, 16);
    return zk::platform::UserRuntimeDirectory() / ("zoa-project-save-" + std::string(hex, result.ptr) + ".lock");
}

}  // namespace mt::project::testing
