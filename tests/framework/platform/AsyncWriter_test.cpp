#include "framework/platform/AsyncWriter.h"

#include "framework/platform/Diagnostics.h"
#include "framework/platform/DurableFile.h"
#include "support/FileText.h"
#include "support/SyncHelpers.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace zk::platform {
namespace {

namespace fs = std::filesystem;
using testing::Counter;
using testing::Gate;

using zk::test::ReadText;

class AsyncWriterTest : public ::testing::Test {
 protected:
  void TearDown() override { SetWorkerFailureHook(nullptr); }

  // First, so it outlives every writer the test makes: a flush or a destructor that
  // never returns stops the test program instead of hanging it.
  const testing::TestDeadline deadline_;

  zk::test::TempDir temp_{"zk_async_writer"};
  fs::path dir_ = temp_.path();
};

Json Document(int value) {
  Json::ObjectType object;
  object["value"] = Json(value);
  object["name"] = Json("settings");
  return Json(std::move(object));
}

TEST_F(AsyncWriterTest, JsonWriterWritesDurablyAndReportsEachWrite) {
  AsyncJsonWriter writer;
  const fs::path path = dir_ / "settings.json";
  ASSERT_TRUE(writer.Write(path, Document(1)));
  writer.Flush();
  EXPECT_EQ(writer.PendingSize(), 0u);

  Json read;
  ASSERT_TRUE(Json::ReadFile(path, &read, nullptr));
  EXPECT_EQ(read["value"].AsInt(0), 1);
  EXPECT_EQ(read["name"].AsString(), "settings");

  ASSERT_TRUE(writer.Write(path, Document(2)));
  writer.Flush();
  EXPECT_TRUE(fs::exists(BackupPathFor(path))) << "a replacing write keeps a backup";

  const auto completed = writer.TakeCompleted();
  ASSERT_EQ(completed.size(), 2u);
  EXPECT_EQ(completed[0].path, path);
  EXPECT_TRUE(completed[0].success);
  EXPECT_TRUE(completed[1].success);
  EXPECT_TRUE(writer.TakeCompleted().empty());
}

TEST_F(AsyncWriterTest, FlushReturnsAfterTheLastAcceptedWrite) {
  AsyncJsonWriter writer;
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(writer.Write(dir_ / ("doc" + std::to_string(i) + ".json"), Document(i)));
  writer.Flush();
  EXPECT_EQ(writer.PendingSize(), 0u);
  Json last;
  ASSERT_TRUE(Json::ReadFile(dir_ / "doc9.json", &last, nullptr));
  EXPECT_EQ(last["value"].AsInt(-1), 9);
  EXPECT_EQ(writer.TakeCompleted().size(), 10u);
}

TEST_F(AsyncWriterTest, DestroyingAJsonWriterWritesEveryWaitingJob) {
  {
    AsyncJsonWriter writer;
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(writer.Write(dir_ / ("doc" + std::to_string(i) + ".json"), Document(i)));
  }
  for (int i = 0; i < 20; ++i) {
    Json read;
    ASSERT_TRUE(Json::ReadFile(dir_ / ("doc" + std::to_string(i) + ".json"), &read, nullptr)) << i;
    EXPECT_EQ(read["value"].AsInt(-1), i);
  }
}

TEST_F(AsyncWriterTest, EmptyPathsAreRefused) {
  AsyncJsonWriter json;
  AsyncTextWriter text;
  EXPECT_FALSE(json.Write(fs::path(), Document(1)));
  EXPECT_FALSE(text.Write(fs::path(), "text"));
  EXPECT_EQ(json.PendingSize(), 0u);
  json.Flush();
  EXPECT_TRUE(json.TakeCompleted().empty());
}

TEST_F(AsyncWriterTest, FailedWritesAreReportedAsFailed) {
  // A regular file where a folder is needed: neither writer can create the path.
  const fs::path blocker = dir_ / "blocker";
  std::ofstream(blocker) << "x";
  AsyncJsonWriter json;
  ASSERT_TRUE(json.Write(blocker / "settings.json", Document(1)));
  json.Flush();
  const auto jsonCompleted = json.TakeCompleted();
  ASSERT_EQ(jsonCompleted.size(), 1u);
  EXPECT_FALSE(jsonCompleted[0].success);

  Counter done;
  AsyncTextWriter text;
  text.SetCompletionCallback([&] { done.Add(); });
  ASSERT_TRUE(text.Write(blocker / "sub" / "notes.txt", "text"));
  done.WaitFor(1);
  const auto textCompleted = text.TakeCompleted();
  ASSERT_EQ(textCompleted.size(), 1u);
  EXPECT_FALSE(textCompleted[0].success);
}

TEST_F(AsyncWriterTest, TextWriterCreatesFoldersAndWritesBytesUnchanged) {
  Counter done;
  AsyncTextWriter writer;
  writer.SetCompletionCallback([&] { done.Add(); });
  const fs::path path = dir_ / "a" / "b" / "notes.txt";
  const std::string text = "line one\r\nline two\n\xC3\xA9t\xC3\xA9\n";
  ASSERT_TRUE(writer.Write(path, text));
  done.WaitFor(1);
  EXPECT_EQ(ReadText(path), text);
  const auto completed = writer.TakeCompleted();
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_EQ(completed[0].path, path);
  EXPECT_TRUE(completed[0].success);
}

// While the worker sits in the completion callback of a first write, the
// queue is observed: repeated writes of one path coalesce, and distinct paths
// are bounded.
TEST_F(AsyncWriterTest, WaitingWritesCoalesceByPathAndAreBounded) {
  Gate release;
  Counter callbacks;
  auto writer = std::make_unique<AsyncTextWriter>();
  writer->SetCompletionCallback([&] {
    callbacks.Add();
    if (callbacks.Value() == 1) release.Wait();
  });
  ASSERT_TRUE(writer->Write(dir_ / "first.txt", "first"));
  callbacks.WaitFor(1);  // the worker is busy

  const fs::path repeated = dir_ / "repeated.txt";
  ASSERT_TRUE(writer->Write(repeated, "one"));
  ASSERT_TRUE(writer->Write(repeated, "two"));
  ASSERT_TRUE(writer->Write(repeated, "three"));
  for (std::size_t i = 1; i < kAsyncWriterMaxJobs; ++i) {
    ASSERT_TRUE(writer->Write(dir_ / ("f" + std::to_string(i) + ".txt"), std::to_string(i))) << i;
  }
  EXPECT_FALSE(writer->Write(dir_ / "one-too-many.txt", "refused"));
  EXPECT_TRUE(writer->Write(repeated, "four")) << "a waiting path is still replaced when the queue is full";

  release.Open();
  writer.reset();  // drains the queue before the thread ends

  EXPECT_EQ(ReadText(repeated), "four");
  EXPECT_FALSE(fs::exists(dir_ / "one-too-many.txt"));
  EXPECT_EQ(ReadText(dir_ / "f255.txt"), "255");
  EXPECT_EQ(callbacks.Value(), 1 + kAsyncWriterMaxJobs) << "the repeated path was written once";
}

TEST_F(AsyncWriterTest, AThrowingCompletionCallbackIsReportedAndTheWriterKeepsServing) {
  std::mutex mutex;
  std::vector<std::string> reports;
  SetWorkerFailureHook([&](std::string_view where, std::string_view what) {
    std::lock_guard lock(mutex);
    reports.push_back(std::string(where) + ": " + std::string(what));
  });
  Counter calls;
  AsyncTextWriter writer;
  writer.SetCompletionCallback([&] {
    calls.Add();
    if (calls.Value() == 1) throw std::runtime_error("callback broke");
  });
  ASSERT_TRUE(writer.Write(dir_ / "a.txt", "a"));
  calls.WaitFor(1);
  ASSERT_TRUE(writer.Write(dir_ / "b.txt", "b"));
  calls.WaitFor(2);
  EXPECT_EQ(ReadText(dir_ / "b.txt"), "b");
  std::lock_guard lock(mutex);
  EXPECT_THAT(reports, ::testing::ElementsAre("async text writer: callback broke"));
}

}  // namespace
}  // namespace zk::platform
