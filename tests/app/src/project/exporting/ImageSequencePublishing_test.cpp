#include "project/exporting/ImageSequencePublishing.h"

#include "framework/platform/StagingJournal.h"
#include "project/exporting/OutputPaths.h"

#include <gtest/gtest.h>

#include "support/FileText.h"
#include "support/SyncHelpers.h"
#include "support/TempDir.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace mt::project {
namespace {

namespace fs = std::filesystem;
using zk::test::ReadText;
using zk::test::WriteText;

// Frame n of a printf-style pattern.
fs::path PatternFrame(const fs::path& pattern, int32_t number) {
  char name[4096];
  std::snprintf(name, sizeof name, pattern.c_str(), number);
  return name;
}

// A render writing "new <index>" into every frame.
ImageSequenceRender Writer(int64_t frameCount) {
  return [frameCount](const fs::path& pattern, int32_t start) {
    for (int64_t i = 0; i < frameCount; ++i)
      WriteText(PatternFrame(pattern, start + static_cast<int32_t>(i)), "new " + std::to_string(i));
    return true;
  };
}

class ImageSequencePublishingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zk::platform::SetProcessStagingJournal(temp_.path() / "journal");
    fs::create_directories(out_);
  }
  void TearDown() override { zk::platform::SetProcessStagingJournal({}); }

  fs::path Frame(int64_t index) const { return ImageSequenceFramePath(ResolveImageSequenceOutputName(output_), index); }
  void Previous(int64_t count) {
    for (int64_t i = 0; i < count; ++i) WriteText(Frame(i), "old " + std::to_string(i));
  }
  // Every file of the output folder with its bytes.
  std::map<std::string, std::string> Folder() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(out_))
      files[entry.path().filename().string()] = entry.is_regular_file() ? ReadText(entry.path()) : "<folder>";
    return files;
  }
  std::size_t JournalRecords() const {
    std::error_code ec;
    if (!fs::exists(temp_.path() / "journal", ec)) return 0;
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(temp_.path() / "journal"), fs::directory_iterator()));
  }

  zk::test::TempDir temp_{"vu-imageseq"};
  fs::path out_ = temp_.path() / "shots";
  fs::path output_ = out_ / "take_0001.png";
};

TEST_F(ImageSequencePublishingTest, ReplacesTheRenderedFramesAndReportsHigherLeftovers) {
  Previous(15);
  std::string error;
  std::string notice = "stale";
  fs::path seenPattern;
  int32_t seenStart = -1;
  const ImageSequenceRender write = Writer(10);
  ASSERT_TRUE(PublishImageSequence(
      output_, 10,
      [&](const fs::path& pattern, int32_t start) {
        seenPattern = pattern;
        seenStart = start;
        EXPECT_EQ(JournalRecords(), 1u);  // the staging folder is journaled while it exists
        return write(pattern, start);
      },
      &error, {}, &notice));
  EXPECT_EQ(seenStart, 1);
  EXPECT_EQ(seenPattern.filename(), "take_%04d.png");
  EXPECT_EQ(seenPattern.parent_path().parent_path(), out_);
  EXPECT_EQ(seenPattern.parent_path().filename().string().rfind(".take_0001.png.zul-stage-", 0), 0u);
  for (int64_t i = 0; i < 15; ++i) EXPECT_EQ(ReadText(Frame(i)), (i < 10 ? "new " : "old ") + std::to_string(i));
  EXPECT_EQ(notice,
            "This render wrote 10 frames, and the folder still holds 5 higher-numbered frames from an earlier render, "
            "starting at take_0011.png. They were not replaced and were not removed.");
  EXPECT_EQ(Folder().size(), 15u);  // no staging folder, no set-aside frames
  EXPECT_EQ(JournalRecords(), 0u);
}

TEST_F(ImageSequencePublishingTest, LeftoverNoticeWording) {
  struct Case {
    const char* name;
    int64_t frames;
    std::vector<int64_t> leftovers;
    std::string notice;
  };
  const Case cases[] = {
      {"none", 3, {}, ""},
      {"one: the first count stays plural",
       1,
       {1},
       "This render wrote 1 frames, and the folder still holds 1 higher-numbered frame from an earlier render, "
       "starting at take_0002.png. They were not replaced and were not removed."},
      {"a gap ends the search",
       12,
       {12, 14},
       "This render wrote 12 frames, and the folder still holds 1 higher-numbered frame from an earlier render, "
       "starting at take_0013.png. They were not replaced and were not removed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_);
    fs::create_directories(out_);
    for (int64_t i : c.leftovers) WriteText(Frame(i), "left");
    std::string notice;
    ASSERT_TRUE(PublishImageSequence(output_, c.frames, Writer(c.frames), nullptr, {}, &notice));
    EXPECT_EQ(notice, c.notice);
  }
}

TEST_F(ImageSequencePublishingTest, FailuresLeaveTheDestinationAsItWas) {
  struct Case {
    const char* name;
    ImageSequenceRender render;
    std::function<bool()> cancel;
    std::string error;
  };
  const Case cases[] = {
      {"a zero-byte staged frame",
       [](const fs::path& pattern, int32_t start) {
         for (int32_t i = 0; i < 4; ++i) WriteText(PatternFrame(pattern, start + i), i == 2 ? "" : "new");
         return true;
       },
       {},
       "The encoder did not produce every image sequence frame."},
      {"a missing staged frame",
       [](const fs::path& pattern, int32_t start) {
         for (int32_t i = 0; i < 3; ++i) WriteText(PatternFrame(pattern, start + i), "new");
         return true;
       },
       {},
       "The encoder did not produce every image sequence frame."},
      {"the render fails (or sees a cancel) and reports for itself",
       [](const fs::path& pattern, int32_t start) {
         WriteText(PatternFrame(pattern, start), "new");
         return false;
       },
       {},
       "untouched"},
      {"a cancel after the render", Writer(4), [] { return true; }, "Export canceled."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_);
    fs::create_directories(out_);
    Previous(6);
    const auto before = Folder();
    std::string error = "untouched";
    EXPECT_FALSE(PublishImageSequence(output_, 4, c.render, &error, c.cancel, nullptr));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(Folder(), before);
    EXPECT_EQ(JournalRecords(), 0u);
  }
}

TEST_F(ImageSequencePublishingTest, AFrameThatCannotBeInstalledRollsBackTheEarlierOnes) {
  // Frames 0, 2 and 4 existed; frame 5's place is taken by a folder, which is never replaced.
  for (int64_t i : {0, 2, 4}) WriteText(Frame(i), "old " + std::to_string(i));
  fs::create_directories(Frame(5) / "inside");
  const auto before = Folder();
  std::string error;
  EXPECT_FALSE(PublishImageSequence(output_, 8, Writer(8), &error, {}, nullptr));
  EXPECT_EQ(error, "An image sequence frame could not be installed.");
  EXPECT_EQ(Folder(), before);
  EXPECT_EQ(JournalRecords(), 0u);
}

TEST_F(ImageSequencePublishingTest, RefusalsBeforeAnyRender) {
  bool rendered = false;
  const ImageSequenceRender spy = [&](const fs::path&, int32_t) { return rendered = true; };
  std::string error;
  EXPECT_FALSE(PublishImageSequence({}, 3, spy, &error, {}, nullptr));
  EXPECT_EQ(error, "The image sequence output is invalid.");
  EXPECT_FALSE(PublishImageSequence(output_, 0, spy, &error, {}, nullptr));
  EXPECT_EQ(error, "The image sequence output is invalid.");
  EXPECT_FALSE(PublishImageSequence(output_, 3, {}, &error, {}, nullptr));
  EXPECT_EQ(error, "The image sequence output is invalid.");
  EXPECT_FALSE(PublishImageSequence(temp_.path() / "missing" / "a.png", 3, spy, &error, {}, nullptr));
  EXPECT_EQ(error, "The image sequence staging folder is unavailable.");
  EXPECT_FALSE(rendered);
  EXPECT_EQ(JournalRecords(), 0u);
}

TEST_F(ImageSequencePublishingTest, AStagingFolderLeftByAKilledExportIsRemovedAtTheNextStart) {
  Previous(3);
  const auto before = Folder();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PublishImageSequence(
        output_, 3,
        [&](const fs::path& pattern, int32_t start) {
          WriteText(PatternFrame(pattern, start), "half");
          (void)!::write(ready[1], "y", 1);
          while (true) ::pause();
          return true;
        },
        nullptr, {}, nullptr);
    ::_exit(3);
  }
  ASSERT_EQ(zk::platform::testing::ReadByteWithin(ready[0], "the export to stage its first frame"), 'y');
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(Folder().size(), before.size() + 1);  // the abandoned staging folder

  const zk::platform::StagingSweepResult swept = zk::platform::StartProcessStagingJournal(temp_.path() / "journal");
  EXPECT_EQ(swept.removedFiles, 1u);
  EXPECT_EQ(swept.removedOutputNames, (std::vector<std::wstring>{L"take_0001.png"}));
  EXPECT_EQ(Folder(), before);
  EXPECT_EQ(JournalRecords(), 0u);
}

}  // namespace
}  // namespace mt::project
