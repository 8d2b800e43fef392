#include "framework/platform/FolderWatcher.h"

#include "framework/core/Unicode.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

#include <fcntl.h>
#include <unistd.h>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace zk::platform;

namespace {

WatchEvent Event(WatchEventKind kind, std::wstring path, std::wstring root = L"/w", std::uint64_t generation = 1) {
  return WatchEvent{kind, std::move(path), std::wstring(), std::move(root), generation};
}

constexpr auto C = WatchEventKind::Created;
constexpr auto R = WatchEventKind::Removed;
constexpr auto M = WatchEventKind::Modified;
constexpr auto S = WatchEventKind::Rescan;

TEST(CoalesceWatchEvents, MergesPerPathRootAndGenerationWithBarriers) {
  struct Case {
    const char* name;
    std::vector<WatchEvent> in;
    std::vector<std::pair<WatchEventKind, std::wstring>> out;
  };
  const Case cases[] = {
      {"created, modified, removed -> one Removed at the first place",
       {Event(C, L"/w/a"), Event(C, L"/w/b"), Event(M, L"/w/a"), Event(R, L"/w/a")},
       {{R, L"/w/a"}, {C, L"/w/b"}}},
      {"removed then modified -> Created", {Event(R, L"/w/a"), Event(M, L"/w/a")}, {{C, L"/w/a"}}},
      {"modified then created -> Created", {Event(M, L"/w/a"), Event(C, L"/w/a")}, {{C, L"/w/a"}}},
      {"created then modified stays Created",
       {Event(C, L"/w/a"), Event(M, L"/w/a"), Event(M, L"/w/a")},
       {{C, L"/w/a"}}},
      {"slashes and letter case fold; the later path text is kept",
       {Event(C, L"/w/Clip.MOV"), Event(R, L"\\W\\clip.mov", L"\\W")},
       {{R, L"\\W\\clip.mov"}}},
      {"a rescan between two events keeps both",
       {Event(C, L"/w/a"), Event(S, L"/w"), Event(M, L"/w/a")},
       {{C, L"/w/a"}, {S, L"/w"}, {M, L"/w/a"}}},
      {"rescans are never merged", {Event(S, L"/w"), Event(S, L"/w")}, {{S, L"/w"}, {S, L"/w"}}},
      {"kinds 3 and 4 are barriers",
       {Event(C, L"/w/a"), Event(static_cast<WatchEventKind>(3), L"/w/a"),
        Event(static_cast<WatchEventKind>(4), L"/w/a"), Event(M, L"/w/a")},
       {{C, L"/w/a"},
        {static_cast<WatchEventKind>(3), L"/w/a"},
        {static_cast<WatchEventKind>(4), L"/w/a"},
        {M, L"/w/a"}}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<WatchEvent> got = CoalesceWatchEvents(c.in);
    ASSERT_EQ(got.size(), c.out.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.out[i].first) << i;
      EXPECT_EQ(got[i].path, c.out[i].second) << i;
    }
  }
}

TEST(CoalesceWatchEvents, KeepsApartOtherRootsGenerationsAndSecondPaths) {
  std::vector<WatchEvent> in = {Event(C, L"/w/a", L"/w", 1), Event(M, L"/w/a", L"/w", 1), Event(R, L"/w/a", L"/v", 1),
                                Event(R, L"/w/a", L"/w", 2)};
  WatchEvent moved = Event(C, L"/w/a", L"/w", 1);
  moved.secondPath = L"/w/b";
  in.push_back(moved);
  in.push_back(Event(R, L"/w/a", L"/w", 2));
  const std::vector<WatchEvent> got = CoalesceWatchEvents(in);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].kind, C);  // the Modified of the same root and generation merged into it
  EXPECT_EQ(got[1].root, L"/v");
  EXPECT_EQ(got[2].generation, 2u);
  EXPECT_EQ(got[3].secondPath, L"/w/b");
  EXPECT_EQ(got[4].kind, R);  // after the barrier, not merged with the generation-2 Removed
}

// ---- The watcher on real folders --------------------------------------------------

class FolderWatcherTest : public ::testing::Test {
 protected:
  static std::wstring W(const fs::path& path) { return zk::ToWide(path.native()); }
  static void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
  }
  static std::vector<WatchEvent> Of(const std::vector<WatchEvent>& events, WatchEventKind kind) {
    std::vector<WatchEvent> out;
    for (const WatchEvent& event : events)
      if (event.kind == kind) out.push_back(event);
    return out;
  }
  static bool Mentions(const std::vector<WatchEvent>& events, const fs::path& path) {
    for (const WatchEvent& event : events)
      if (event.path == W(path)) return true;
    return false;
  }

  zk::test::TempDir temp_{"zk-watch"};
  fs::path root_ = fs::canonical(temp_.path());
};

TEST_F(FolderWatcherTest, ABurstOnOneFileReachesTheCallerAsOneEvent) {
  FolderWatcher watcher;
  ASSERT_TRUE(watcher.Watch(W(root_), true, 7));
  EXPECT_TRUE(watcher.IsConnected(W(root_)));
  const fs::path file = root_ / "take.wav";
  Write(file, "a");
  Write(file, "b");
  fs::remove(file);
  Write(root_ / "kept.wav", "x");

  const std::vector<WatchEvent> events = watcher.Poll();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, WatchEventKind::Removed);
  EXPECT_EQ(events[0].path, W(file));
  EXPECT_EQ(events[0].root, W(root_));
  EXPECT_EQ(events[0].generation, 7u);
  EXPECT_EQ(events[1].kind, WatchEventKind::Created);
  EXPECT_EQ(events[1].path, W(root_ / "kept.wav"));
  EXPECT_TRUE(watcher.Poll().empty());

  // Moving a file within the folder: gone under the old name, there under the new.
  fs::rename(root_ / "kept.wav", root_ / "renamed.wav");
  const std::vector<WatchEvent> moved = watcher.Poll();
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0].kind, WatchEventKind::Removed);
  EXPECT_EQ(moved[1].kind, WatchEventKind::Created);
  EXPECT_EQ(moved[1].path, W(root_ / "renamed.wav"));
}

TEST_F(FolderWatcherTest, RecursiveWatchFollowsNewSubFoldersAfterARescan) {
  fs::create_directories(root_ / "old" / "deep");
  FolderWatcher watcher;
  ASSERT_TRUE(watcher.Watch(W(root_), true, 1));
  Write(root_ / "old" / "deep" / "a.mov", "x");
  fs::create_directories(root_ / "new");
  std::vector<WatchEvent> events = watcher.Poll();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, WatchEventKind::Created);
  EXPECT_EQ(events[0].path, W(root_ / "old" / "deep" / "a.mov"));
  EXPECT_EQ(events[1].kind, WatchEventKind::Rescan);
  EXPECT_EQ(events[1].path, W(root_ / "new"));

  Write(root_ / "new" / "b.mov", "x");
  events = watcher.Poll();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, WatchEventKind::Created);
  EXPECT_EQ(events[0].path, W(root_ / "new" / "b.mov"));

  fs::remove_all(root_ / "old");
  events = watcher.Poll();
  ASSERT_FALSE(Of(events, WatchEventKind::Rescan).empty());
  EXPECT_TRUE(Mentions(events, root_ / "old"));
}

TEST_F(FolderWatcherTest, NonRecursiveWatchSeesOnlyItsOwnFiles) {
  fs::create_directories(root_ / "sub");
  FolderWatcher watcher;
  ASSERT_TRUE(watcher.Watch(W(root_), false, 1));
  Write(root_ / "sub" / "inner.mov", "x");
  Write(root_ / "outer.mov", "x");
  std::vector<WatchEvent> events = watcher.Poll();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].path, W(root_ / "outer.mov"));

  // Watching again recursively upgrades the one entry; a later plain watch keeps it recursive.
  EXPECT_TRUE(watcher.Watch(W(root_), true, 2));
  EXPECT_TRUE(watcher.Watch(W(root_), false, 3));
  EXPECT_EQ(watcher.Watched().size(), 1u);
  Write(root_ / "sub" / "inner.mov", "y");
  events = watcher.Poll();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, WatchEventKind::Modified);
  EXPECT_EQ(events[0].path, W(root_ / "sub" / "inner.mov"));
  EXPECT_EQ(events[0].generation, 3u);
}

TEST_F(FolderWatcherTest, QueueOverflowBecomesARescanBarrier) {
  long limit = 16384;
  {
    std::ifstream in("/proc/sys/fs/inotify/max_queued_events");
    in >> limit;
  }
  if (limit > 200000)
    GTEST_SKIP() << "the kernel queue holds " << limit << " events; overflowing it would take too long";
  FolderWatcher watcher;
  ASSERT_TRUE(watcher.Watch(W(root_), true, 1));
  // Each new file queues a creation and a close-after-write: twice the limit overflows.
  for (long i = 0; i < limit / 2 + 64; ++i) {
    const int fd = ::open((root_ / ("f" + std::to_string(i))).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  const std::vector<WatchEvent> events = watcher.Poll();
  const std::vector<WatchEvent> rescans = Of(events, WatchEventKind::Rescan);
  ASSERT_EQ(rescans.size(), 1u);
  EXPECT_EQ(rescans[0].path, W(root_));
  EXPECT_EQ(rescans[0].root, W(root_));
  // Nothing merged across the barrier: every file before it appears once.
  EXPECT_LT(events.size(), static_cast<std::size_t>(limit));
  EXPECT_TRUE(watcher.IsConnected(W(root_)));
}

TEST_F(FolderWatcherTest, FilesAreRefusedAndMissingFoldersWaitForTheirFolder) {
  Write(root_ / "file.txt", "x");
  FolderWatcher watcher;
  EXPECT_FALSE(watcher.Watch(W(root_ / "file.txt"), true, 1));
  EXPECT_TRUE(watcher.Watched().empty());
  EXPECT_EQ(watcher.StreamGroupCount(), 0u);

  const fs::path later = root_ / "later" / "inner";
  EXPECT_FALSE(watcher.Watch(W(later), true, 4));
  ASSERT_EQ(watcher.Watched().size(), 1u);
  EXPECT_FALSE(watcher.IsConnected(W(later)));

  fs::create_directories(later);
  std::vector<WatchEvent> events = watcher.Poll();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, WatchEventKind::Rescan);
  EXPECT_EQ(events.back().root, W(later));
  EXPECT_TRUE(watcher.IsConnected(W(later)));

  Write(later / "clip.mov", "x");
  events = watcher.Poll();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].path, W(later / "clip.mov"));
}

TEST_F(FolderWatcherTest, FolderWatchedThroughALinkReportsUnderTheLinkName) {
  fs::create_directories(root_ / "real");
  fs::create_directory_symlink(root_ / "real", root_ / "link");
  FolderWatcher watcher;
  ASSERT_TRUE(watcher.Watch(W(root_ / "link"), true, 1));
  EXPECT_EQ(watcher.Watched(), std::vector<std::wstring>{W(root_ / "real")});
  Write(root_ / "real" / "clip.mov", "x");
  const std::vector<WatchEvent> events = watcher.Poll();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].path, W(root_ / "link" / "clip.mov"));
  EXPECT_EQ(events[0].root, W(root_ / "link"));
  EXPECT_TRUE(watcher.IsConnected(W(root_ / "link")));
}

TEST_F(FolderWatcherTest, FoldersArePackedIntoAtMostSixteenGroups) {
  fs::create_directories(root_ / "a");
  fs::create_directories(root_ / "b");
  FolderWatcher watcher;
  ASSERT_TRUE(watcher.Watch(W(root_ / "a"), true, 1));
  ASSERT_TRUE(watcher.Watch(W(root_ / "b"), true, 1));
  EXPECT_EQ(watcher.GroupOf(W(root_ / "a")), watcher.GroupOf(W(root_ / "b")));
  EXPECT_EQ(watcher.StreamGroupCount(), 1u);

  // Folders that share only "/" with the others get groups of their own (they
  // need not exist to be registered).
  auto away = [](int i) { return L"/zk-watch-nowhere-" + std::to_wstring(::getpid()) + L"-" + std::to_wstring(i); };
  for (int i = 1; i < 16; ++i) {
    watcher.Watch(away(i) + L"/x", false, 1);
    EXPECT_EQ(watcher.GroupOf(away(i) + L"/x"), std::optional<std::size_t>(i));
  }
  EXPECT_EQ(watcher.StreamGroupCount(), 16u);

  // With every group in use a folder joins the deepest shared ancestor...
  watcher.Watch(away(5) + L"/y", false, 1);
  EXPECT_EQ(watcher.GroupOf(away(5) + L"/y"), std::optional<std::size_t>(5));
  // ...even when that is only the root.
  watcher.Watch(L"/zk-watch-elsewhere/z", false, 1);
  EXPECT_TRUE(watcher.GroupOf(L"/zk-watch-elsewhere/z").has_value());
  EXPECT_EQ(watcher.StreamGroupCount(), 16u);

  // An emptied group is reused first.
  watcher.Unwatch(away(9) + L"/x");
  EXPECT_FALSE(watcher.GroupOf(away(9) + L"/x"));
  watcher.Watch(L"/zk-watch-again/q", false, 1);
  EXPECT_EQ(watcher.GroupOf(L"/zk-watch-again/q"), std::optional<std::size_t>(9));

  // Still watching the real folders after all that.
  Write(root_ / "a" / "f.mov", "x");
  const std::vector<WatchEvent> events = watcher.Poll();
  EXPECT_TRUE(Mentions(events, root_ / "a" / "f.mov"));

  watcher.UnwatchAll();
  EXPECT_TRUE(watcher.Watched().empty());
  EXPECT_EQ(watcher.StreamGroupCount(), 0u);
  EXPECT_FALSE(watcher.IsConnected(W(root_ / "a")));
}

TEST_F(FolderWatcherTest, GenerationChangesAreStampedOnLaterEvents) {
  FolderWatcher watcher;
  ASSERT_TRUE(watcher.Watch(W(root_), false, 1));
  Write(root_ / "a", "x");
  EXPECT_TRUE(watcher.SetGeneration(W(root_ / "."), 2));
  EXPECT_FALSE(watcher.SetGeneration(W(root_ / "other"), 3));
  Write(root_ / "b", "x");
  const std::vector<WatchEvent> events = watcher.Poll();
  ASSERT_EQ(events.size(), 2u);
  // Events are stamped when the watcher reads them.
  EXPECT_EQ(events[1].generation, 2u);
  watcher.Unwatch(W(root_));
  EXPECT_TRUE(watcher.Watched().empty());
  Write(root_ / "c", "x");
  EXPECT_TRUE(watcher.Poll().empty());
}

}  // namespace
