#include "framework/platform/AsyncLogger.h"

#include "framework/platform/Diagnostics.h"

#include "support/SyncHelpers.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace zk::platform {
namespace {

namespace fs = std::filesystem;

struct LogLine {
  unsigned long long ms;
  std::string text;
};

// Splits a log file into lines of the form "[<ms>] <text>"; a line of any
// other form fails the test.
std::vector<LogLine> ReadLog(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<LogLine> lines;
  std::string raw;
  const std::regex form(R"(^\[(\d+)\] (.*)$)");
  while (std::getline(in, raw)) {
    std::smatch match;
    if (!std::regex_match(raw, match, form)) {
      ADD_FAILURE() << "malformed log line: " << raw;
      continue;
    }
    lines.push_back({std::stoull(match[1].str()), match[2].str()});
  }
  return lines;
}

std::vector<std::string> Texts(const std::vector<LogLine>& lines) {
  std::vector<std::string> texts;
  for (const LogLine& line : lines) texts.push_back(line.text);
  return texts;
}

class AsyncLoggerTest : public ::testing::Test {
 protected:
  zk::test::TempDir temp_{"zk_async_logger"};
  fs::path dir_ = temp_.path();
  fs::path log_ = dir_ / "startup.log";
};

TEST_F(AsyncLoggerTest, LinesBeforeThePathAreWrittenInOrderOnceItIsSet) {
  const auto before =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  {
    AsyncLogger logger;
    logger.Write(L"Shell ready");
    logger.Write(L"caf\u00e9 \u65e5\u672c");
    logger.Write(L"");
    EXPECT_FALSE(fs::exists(log_)) << "nothing is written before a path is set";
    logger.SetPath(log_);
    logger.Write(L"after the path");
  }
  const auto after =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  const std::vector<LogLine> lines = ReadLog(log_);
  EXPECT_THAT(Texts(lines),
              ::testing::ElementsAre("Shell ready", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", "", "after the path"));
  unsigned long long previous = 0;
  for (const LogLine& line : lines) {
    EXPECT_GE(line.ms, static_cast<unsigned long long>(before)) << "the monotonic clock in milliseconds";
    EXPECT_LE(line.ms, static_cast<unsigned long long>(after));
    EXPECT_GE(line.ms, previous);
    previous = line.ms;
  }
}

TEST_F(AsyncLoggerTest, AppendsToAnExistingLog) {
  std::ofstream(log_, std::ios::binary) << "[1] earlier run\n";
  {
    AsyncLogger logger;
    logger.SetPath(log_);
    logger.Write(L"this run");
  }
  EXPECT_THAT(Texts(ReadLog(log_)), ::testing::ElementsAre("earlier run", "this run"));
}

TEST_F(AsyncLoggerTest, LinesFromManyThreadsAreAllWrittenInEachThreadsOrder) {
  constexpr int kThreads = 4;
  constexpr int kLines = 500;
  {
    AsyncLogger logger;
    logger.SetPath(log_);
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
      writers.emplace_back([&logger, t] {
        for (int i = 0; i < kLines; ++i) {
          logger.Write(L"t" + std::to_wstring(t) + L" " + std::to_wstring(i));
        }
      });
    }
    testing::JoinAll(writers, "the logging threads to finish");
  }
  const std::vector<LogLine> lines = ReadLog(log_);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  std::vector<int> next(kThreads, 0);
  for (const LogLine& line : lines) {
    const int t = line.text[1] - '0';
    ASSERT_EQ(line.text, "t" + std::to_string(t) + " " + std::to_string(next[t])) << "lost or reordered";
    ++next[t];
  }
}

TEST_F(AsyncLoggerTest, EveryLineIsNotedInTheDiagnosticTrailBeforeItIsQueued) {
  ClearDiagnostics();
  AsyncLogger logger;  // no path: the file side never sees these lines
  logger.Write(L"first");
  logger.Write(L"second");
  EXPECT_THAT(RecentDiagnostics(), ::testing::ElementsAre(L"first", L"second"));
}

TEST_F(AsyncLoggerTest, AnUnwritableLogDropsTheLinesButKeepsThemInTheTrail) {
  ClearDiagnostics();
  {
    AsyncLogger logger;
    logger.SetPath(dir_);  // a folder cannot be opened for appending
    logger.Write(L"lost line");
  }
  EXPECT_TRUE(fs::is_directory(dir_));
  EXPECT_THAT(RecentDiagnostics(), ::testing::ElementsAre(L"lost line"));
}

}  // namespace
}  // namespace zk::platform
