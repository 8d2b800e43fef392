#include "framework/platform/RegularFile.h"

#include <gtest/gtest.h>

#include "support/FileText.h"
#include "support/TempDir.h"

#include <sys/stat.h>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace zk::platform;

namespace {

TEST(RegularFile, ReadsWholeFilesUpToTheLimitAndRefusesTheRest) {
  zk::test::TempDir temp{"zk-regular-file"};
  const fs::path dir = temp.path();
  zk::test::WriteText(dir / "ten.bin", std::string("0123456\0"
                                                   "89",
                                                   10));
  zk::test::WriteText(dir / "empty.bin", "");
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "ten.bin", dir / "link.bin");
  fs::create_symlink(dir / "missing.bin", dir / "dangling.bin");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);

  struct Case {
    const char* name;
    fs::path path;
    std::uint64_t limit;
    FileReadFailure failure;
    std::string bytes;  // when read
  };
  const Case cases[] = {
      {"whole file, zero bytes kept", dir / "ten.bin", 100, FileReadFailure::None,
       std::string("0123456\0"
                   "89",
                   10)},
      {"exactly the limit", dir / "ten.bin", 10, FileReadFailure::None,
       std::string("0123456\0"
                   "89",
                   10)},
      {"one byte over the limit", dir / "ten.bin", 9, FileReadFailure::TooLarge, ""},
      {"an empty file", dir / "empty.bin", 0, FileReadFailure::None, ""},
      {"a link to a file is followed", dir / "link.bin", 100, FileReadFailure::None,
       std::string("0123456\0"
                   "89",
                   10)},
      {"a folder", dir / "folder", 100, FileReadFailure::NotRegular, ""},
      {"a FIFO is refused without waiting for a writer", dir / "pipe", 100, FileReadFailure::NotRegular, ""},
      {"a device that never ends", "/dev/zero", 100, FileReadFailure::NotRegular, ""},
      {"missing", dir / "missing.bin", 100, FileReadFailure::Missing, ""},
      {"a dangling link", dir / "dangling.bin", 100, FileReadFailure::Missing, ""},
      {"a folder on the way is a file", dir / "ten.bin" / "inner", 100, FileReadFailure::Missing, ""},
      {"no path", fs::path(), 100, FileReadFailure::Missing, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = "untouched";
    FileReadFailure failure = FileReadFailure::Unreadable;
    const bool ok = ReadRegularFile(c.path, c.limit, &bytes, &failure);
    EXPECT_EQ(ok, c.failure == FileReadFailure::None);
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(bytes, ok ? c.bytes : std::string("untouched")) << "a refused read leaves the output alone";
    EXPECT_EQ(ReadRegularFile(c.path, c.limit, nullptr), ok) << "the outputs are optional";
  }
}

}  // namespace
