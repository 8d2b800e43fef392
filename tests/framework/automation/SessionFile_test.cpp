#include "framework/automation/SessionFile.h"

#include "support/FileText.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace zk::automation {
namespace {

namespace fs = std::filesystem;
using zk::test::ReadText;
using zk::test::ScopedEnv;
using zk::test::WriteText;

const std::string kNonce(64, 'a');

SessionInfo Valid() {
  return {1, 4242, kNonce, "/run/user/1000/zk-link/abc.sock"};
}

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

class SessionFileTest : public ::testing::Test {
 protected:
  zk::test::TempDir temp_{"session-file"};
  fs::path file_ = temp_.path() / "data" / "automation-session.json";
};

TEST_F(SessionFileTest, WrittenPrivatelyWhateverTheMaskAndReadBack) {
  const mode_t saved = ::umask(0);
  const bool written = WriteSessionInfo(file_, Valid());
  ::umask(saved);
  ASSERT_TRUE(written);
  EXPECT_EQ(ModeOf(file_), 0600u);
  EXPECT_EQ(ModeOf(file_.parent_path()), 0700u);
  EXPECT_EQ(ReadText(file_),
            "{\n  \"endpoint\": \"/run/user/1000/zk-link/abc.sock\",\n  \"nonce\": \"" + kNonce +
                "\",\n  \"process_id\": 4242,\n  \"schema_version\": 1,\n  \"transport\": \"zk-link-local-user\"\n}\n");
  // A second write keeps its backup private too.
  SessionInfo next = Valid();
  next.process_id = 4343;
  ASSERT_TRUE(WriteSessionInfo(file_, next));
  const fs::path backup = file_.string() + ".bak";
  if (fs::exists(backup)) EXPECT_EQ(ModeOf(backup), 0600u);

  SessionInfo read;
  std::string error;
  ASSERT_TRUE(ReadSessionInfo(file_, read, &error)) << error;
  EXPECT_EQ(read.process_id, 4343u);
  EXPECT_EQ(read.nonce, kNonce);
  EXPECT_EQ(read.endpoint, Valid().endpoint);
}

TEST_F(SessionFileTest, InvalidFilesAreRefusedAndLeaveTheRecord) {
  struct Row {
    const char* name;
    std::string text;
    const char* error;
  };
  const std::string fields = "\"endpoint\":\"/s\",\"process_id\":9";
  const Row rows[] = {
      {"version 2", "{" + fields + ",\"nonce\":\"" + kNonce + "\",\"schema_version\":2}",
       "automation session file has invalid required fields"},
      {"63 digits", "{" + fields + ",\"nonce\":\"" + std::string(63, 'a') + "\",\"schema_version\":1}",
       "automation session file has invalid required fields"},
      {"65 digits", "{" + fields + ",\"nonce\":\"" + std::string(65, 'a') + "\",\"schema_version\":1}",
       "automation session file has invalid required fields"},
      {"a g", "{" + fields + ",\"nonce\":\"" + std::string(63, 'a') + "g\",\"schema_version\":1}",
       "automation session file has invalid required fields"},
      {"negative process id",
       "{\"endpoint\":\"/s\",\"process_id\":-9,\"nonce\":\"" + kNonce + "\",\"schema_version\":1}",
       "automation session file has invalid required fields"},
      {"no endpoint", "{\"process_id\":9,\"nonce\":\"" + kNonce + "\",\"schema_version\":1}",
       "automation session file has invalid required fields"},
      {"a list", "[1]", "automation session file is not a JSON object"},
  };
  fs::create_directories(file_.parent_path());
  for (const Row& row : rows) {
    WriteText(file_, row.text);
    SessionInfo read = Valid();
    std::string error;
    EXPECT_FALSE(ReadSessionInfo(file_, read, &error)) << row.name;
    EXPECT_EQ(error, row.error) << row.name;
    EXPECT_EQ(read.process_id, 4242u) << row.name;
  }
  SessionInfo read;
  std::string error;
  EXPECT_FALSE(ReadSessionInfo(temp_.path() / "missing.json", read, &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(SessionFileTest, UpperCaseNonceAndAnyTransportAreAccepted) {
  fs::create_directories(file_.parent_path());
  WriteText(file_, "{\"endpoint\":\"/s\",\"process_id\":9,\"nonce\":\"" + std::string(64, 'F') +
                       "\",\"schema_version\":1,\"transport\":\"carrier-pigeon\"}");
  SessionInfo read;
  EXPECT_TRUE(ReadSessionInfo(file_, read));
  WriteText(file_, "{\"endpoint\":\"/s\",\"process_id\":9,\"nonce\":\"" + kNonce + "\",\"schema_version\":1}");
  EXPECT_TRUE(ReadSessionInfo(file_, read));
}

TEST_F(SessionFileTest, OnlyTheOwnerRemovesTheFile) {
  ASSERT_TRUE(WriteSessionInfo(file_, Valid()));
  std::string other = kNonce;
  other.back() = 'b';
  RemoveOwnedSessionInfo(file_, other);
  EXPECT_TRUE(fs::exists(file_));
  RemoveOwnedSessionInfo(file_, kNonce);
  EXPECT_FALSE(fs::exists(file_));
  RemoveOwnedSessionInfo(file_, kNonce);  // nothing there: nothing happens
}

TEST_F(SessionFileTest, PathsFollowTheDataFolders) {
  ScopedEnv data("VEDIRUDEDEZ_DATA_DIR", (temp_.path() / "override").string());
  ScopedEnv zkData("ZKCORE_DATA_DIR", (temp_.path() / "override").string());
  ScopedEnv runtime("XDG_RUNTIME_DIR", temp_.path().string());
  const std::optional<fs::path> own = AutomationSessionPath();
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ(*own, temp_.path() / "override" / "automation-session.json");
  EXPECT_EQ(AutomationSessionPathFor(L""), own);
  {
    ScopedEnv dataHome("XDG_DATA_HOME", (temp_.path() / "share").string());
    EXPECT_EQ(AutomationSessionPathFor(L"VedirUdedez"),
              temp_.path() / "share" / "VedirUdedez" / "automation-session.json");
  }
  ScopedEnv noDataHome("XDG_DATA_HOME", "");
  ScopedEnv home("HOME", (temp_.path() / "home").string());
  EXPECT_EQ(AutomationSessionPathFor(L"VedirUdedez"),
            temp_.path() / "home" / ".local" / "share" / "VedirUdedez" / "automation-session.json");
  ScopedEnv noHome("HOME", "");
  EXPECT_FALSE(AutomationSessionPathFor(L"VedirUdedez").has_value());
}

}  // namespace
}  // namespace zk::automation
