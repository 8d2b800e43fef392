#include "framework/platform/Json.h"

#include <gtest/gtest.h>

#include "support/FileText.h"
#include "support/TempDir.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using zk::platform::Json;
using zk::platform::JsonFileStatus;
using zk::test::ReadText;
using zk::test::WriteText;

class JsonFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_ / "settings.json";
    backup_ = dir_ / "settings.json.bak";
  }

  fs::path Aside(int n) const {
    return n == 0 ? fs::path(file_.string() + ".unreadable")
                  : fs::path(file_.string() + ".unreadable." + std::to_string(n));
  }

  zk::test::TempDir temp_{"json-file"};
  fs::path dir_ = temp_.path();
  fs::path file_;
  fs::path backup_;
};

// Accepts documents of version 1 only, as a program reading a newer file would.
const Json::Validator kVersionOne = [](const Json& doc) { return doc["version"].AsInt() == 1; };

const std::string kGood = R"({"version":1,"volume":7})";
const std::string kBackup = R"({"version":1,"volume":3})";
const std::string kTruncated = R"({"version":1,"vol)";

TEST_F(JsonFileTest, ReadFileMessages) {
  WriteText(file_, "[1,2]x");
  WriteText(dir_ / "big.json", "[" + std::string(20000, ' ') + "1]");
  struct Case {
    const char* name;
    fs::path path;
    std::size_t maxBytes;
    bool cancel;
    std::string expected;
  };
  const Case cases[] = {
      {"missing", dir_ / "none.json", SIZE_MAX, false, "file not found"},
      {"parse error keeps position", file_, SIZE_MAX, false, "trailing content at byte 5"},
      {"over the limit", dir_ / "big.json", 20002, false, "file exceeds the read size limit"},
      {"cancelled", file_, SIZE_MAX, true, "canceled"},
  };
  for (const auto& c : cases) {
    Json out = Json("untouched");
    std::string error;
    EXPECT_FALSE(Json::ReadFile(
        c.path, &out, &error, [&] { return c.cancel; }, c.maxBytes))
        << c.name;
    EXPECT_EQ(error, c.expected) << c.name;
    EXPECT_EQ(out.AsStringRef(), "untouched") << c.name;
  }
  Json out;
  std::string error;
  ASSERT_TRUE(Json::ReadFile(dir_ / "big.json", &out, &error, {}, 20003)) << error;  // exactly the size
  EXPECT_EQ(out[0].AsInt(), 1);
}

// A FIFO or a device at the path must be refused at once: opening a FIFO
// waits for a writer forever and /dev/zero never ends. The reads run in a child
// with an alarm so that a hang fails the test instead of stalling it.
TEST_F(JsonFileTest, SpecialFilesAreRefusedWithoutWaitingOrReadingForever) {
  const fs::path fifo = dir_ / "settings.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WriteText(backup_, kBackup);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(20);
    int code = 0;
    for (const fs::path& path : {fifo, fs::path("/dev/zero")}) {
      Json out = Json("untouched");
      std::string error;
      if (Json::ReadFile(path, &out, &error) || error != "cannot open file" || out.AsStringRef() != "untouched")
        code |= 1;
    }
    Json out;
    const auto read = Json::ReadFileWithBackup(fifo, &out, kVersionOne);
    if (read.status != JsonFileStatus::LoadedFromBackup || out["volume"].AsInt() != 3) code |= 2;
    struct stat st {};
    if (::lstat(fifo.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) code |= 4;  // left as it was
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the read hung (signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(JsonFileTest, ReadWithBackupOutcomes) {
  struct Case {
    const char* name;
    const std::string* file;    // null: no file
    const std::string* backup;  // null: no backup
    JsonFileStatus status;
    int volume;  // expected value read; -1: output untouched
    std::string primaryError;
    std::string backupError;
  };
  const std::string newer = R"({"version":2,"volume":9})";
  const Case cases[] = {
      {"neither exists", nullptr, nullptr, JsonFileStatus::Missing, -1, "", ""},
      {"good file", &kGood, &kBackup, JsonFileStatus::Loaded, 7, "", ""},
      {"truncated file, good backup", &kTruncated, &kBackup, JsonFileStatus::LoadedFromBackup, 3,
       "unterminated string at byte 17", ""},
      {"only the backup", nullptr, &kBackup, JsonFileStatus::LoadedFromBackup, 3, "", ""},
      {"newer file, no backup", &newer, nullptr, JsonFileStatus::Unreadable, -1, "not usable by this version", ""},
      {"newer file, good backup", &newer, &kBackup, JsonFileStatus::LoadedFromBackup, 3, "not usable by this version",
       ""},
      {"both bad", &kTruncated, &kTruncated, JsonFileStatus::Unreadable, -1, "unterminated string at byte 17",
       "unterminated string at byte 17"},
      {"truncated, no backup", &kTruncated, nullptr, JsonFileStatus::Unreadable, -1, "unterminated string at byte 17",
       ""},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (c.file) WriteText(file_, *c.file);
    if (c.backup) WriteText(backup_, *c.backup);
    Json out = Json("untouched");
    const auto read = Json::ReadFileWithBackup(file_, &out, kVersionOne);
    EXPECT_EQ(read.status, c.status) << c.name;
    EXPECT_EQ(read.primaryError, c.primaryError) << c.name;
    EXPECT_EQ(read.backupError, c.backupError) << c.name;
    if (c.volume < 0)
      EXPECT_EQ(out.AsStringRef(), "untouched") << c.name;
    else
      EXPECT_EQ(out["volume"].AsInt(), c.volume) << c.name;
  }
}

TEST_F(JsonFileTest, BadFileIsKeptAsideThenReplacedByTheBackup) {
  WriteText(file_, kTruncated);
  WriteText(backup_, kBackup);
  Json out;
  ASSERT_EQ(Json::ReadFileWithBackup(file_, &out).status, JsonFileStatus::LoadedFromBackup);
  EXPECT_EQ(ReadText(Aside(0)), kTruncated);
  EXPECT_EQ(ReadText(file_), kBackup);
  EXPECT_EQ(ReadText(backup_), kBackup);
}

TEST_F(JsonFileTest, EveryDifferentBadVersionIsKept) {
  // A second, different bad file must not be lost, and the first copy stays.
  const std::string bad[] = {kTruncated, "{\"version\":1,", kTruncated};
  WriteText(backup_, kBackup);
  for (const auto& bytes : bad) {
    WriteText(file_, bytes);
    Json out;
    ASSERT_EQ(Json::ReadFileWithBackup(file_, &out).status, JsonFileStatus::LoadedFromBackup);
  }
  EXPECT_EQ(ReadText(Aside(0)), kTruncated);
  EXPECT_EQ(ReadText(Aside(1)), "{\"version\":1,");
  // The third bad file equals the first: already kept, no new copy.
  EXPECT_FALSE(fs::exists(Aside(2)));
}

TEST_F(JsonFileTest, NewerVersionFileIsNeverOverwritten) {
  const std::string newer = R"({"version":2,"volume":9})";
  WriteText(file_, newer);
  WriteText(backup_, kBackup);
  for (int round = 0; round < 2; ++round) {
    Json out;
    const auto read = Json::ReadFileWithBackup(file_, &out, kVersionOne);
    ASSERT_EQ(read.status, JsonFileStatus::LoadedFromBackup);
    EXPECT_EQ(out["volume"].AsInt(), 3);
    EXPECT_EQ(ReadText(file_), newer) << round;
  }
  // A copy is kept aside too (once), as later saves rotate the backup.
  EXPECT_EQ(ReadText(Aside(0)), newer);
  EXPECT_FALSE(fs::exists(Aside(1)));
}

TEST_F(JsonFileTest, UnreadableWithoutBackupLeavesTheFileInPlace) {
  WriteText(file_, kTruncated);
  Json out;
  EXPECT_EQ(Json::ReadFileWithBackup(file_, &out).status, JsonFileStatus::Unreadable);
  EXPECT_EQ(ReadText(file_), kTruncated);
  EXPECT_EQ(ReadText(Aside(0)), kTruncated);
}

TEST_F(JsonFileTest, CancellationStopsWithoutTouchingFiles) {
  WriteText(file_, kTruncated);
  WriteText(backup_, kBackup);
  struct Case {
    const char* name;
    int trueFromCall;
  };
  const Case cases[] = {{"before anything", 1}, {"while the file is read", 3}};
  for (const auto& c : cases) {
    int calls = 0;
    Json out = Json("untouched");
    const auto read = Json::ReadFileWithBackup(file_, &out, {}, [&] { return ++calls >= c.trueFromCall; });
    EXPECT_EQ(read.status, JsonFileStatus::Canceled) << c.name;
    EXPECT_EQ(out.AsStringRef(), "untouched") << c.name;
    EXPECT_EQ(ReadText(file_), kTruncated) << c.name;
    EXPECT_FALSE(fs::exists(Aside(0))) << c.name;
  }
  Json out;
  EXPECT_EQ(Json::ReadFileWithBackup(file_, nullptr).status, JsonFileStatus::Missing);
}

TEST_F(JsonFileTest, WriteFileCommitsWithBackup) {
  const Json first = Json::MakeObject().Set("version", 1).Set("volume", 1);
  const Json second = Json::MakeObject().Set("version", 1).Set("volume", 2);
  ASSERT_TRUE(Json::WriteFile(file_, first, 2));
  EXPECT_EQ(ReadText(file_), first.Write(2));
  ASSERT_TRUE(Json::WriteFile(file_, second, 0));
  EXPECT_EQ(ReadText(file_), second.Write(0));
  EXPECT_EQ(ReadText(backup_), first.Write(2));
  Json out;
  ASSERT_EQ(Json::ReadFileWithBackup(file_, &out, kVersionOne).status, JsonFileStatus::Loaded);
  EXPECT_EQ(out, second);
  // A folder in the file's place is never replaced.
  fs::create_directory(dir_ / "folder.json");
  EXPECT_FALSE(Json::WriteFile(dir_ / "folder.json", first, 0));
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.json"));
}

}  // namespace
