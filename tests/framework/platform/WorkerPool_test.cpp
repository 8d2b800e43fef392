#include "framework/platform/WorkerPool.h"

#include "framework/platform/Diagnostics.h"
#include "framework/platform/ThreadClass.h"
#include "support/SyncHelpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zk::platform {
namespace {

using Chunk = std::pair<std::size_t, std::size_t>;
using testing::Counter;
using testing::Gate;

// Records every chunk a range callback was given.
struct ChunkLog {
  std::mutex mutex;
  std::vector<Chunk> chunks;
  std::vector<std::thread::id> threads;

  WorkerPool::RangeCallback Callback() {
    return [this](std::size_t begin, std::size_t end) {
      std::lock_guard lock(mutex);
      chunks.emplace_back(begin, end);
      threads.push_back(std::this_thread::get_id());
    };
  }
  std::vector<Chunk> Sorted() {
    std::lock_guard lock(mutex);
    std::vector<Chunk> sorted = chunks;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }
};

// The chunks cover [0, count) exactly once, without gaps or overlaps.
void ExpectExactCover(const std::vector<Chunk>& sorted, std::size_t count) {
  std::size_t next = 0;
  for (const Chunk& c : sorted) {
    ASSERT_EQ(c.first, next);
    ASSERT_LT(c.first, c.second);
    next = c.second;
  }
  EXPECT_EQ(next, count);
}

class WorkerPoolTest : public ::testing::Test {
 protected:
  void TearDown() override { SetWorkerFailureHook(nullptr); }
  // A range or a caller that never returns stops the test program instead of hanging it.
  const testing::TestDeadline deadline_;
};

TEST(RecommendedInteractiveThreadCount, FollowsTheCoreCount) {
  const std::pair<std::size_t, std::size_t> cases[] = {
      {0, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 2}, {6, 3}, {8, 4}, {12, 6}, {13, 6}, {20, 6},
  };
  for (const auto& [cores, threads] : cases) {
    EXPECT_EQ(RecommendedInteractiveThreadCount(cores), threads) << cores << " cores";
  }
}

TEST_F(WorkerPoolTest, ChunksCoverTheRangeOnceWithTheExpectedSize) {
  struct Case {
    const char* name;
    std::size_t threads, count, grain;
    std::size_t chunkSize;  // of every chunk but the last
  };
  const Case cases[] = {
      {"small count gives chunks of one", 4, 10, 1, 1},
      {"four chunks per participant", 4, 1000, 1, 63},
      {"grain is the floor", 4, 1000, 100, 100},
      {"zero grain counts as one", 4, 10, 0, 1},
      {"no workers runs inline", 1, 100, 1, 100},
      {"range within the grain runs inline", 4, 5, 8, 5},
      {"odd sizes", 8, 12345, 7, 386},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkerPool pool(c.threads);
    ChunkLog log;
    EXPECT_TRUE(pool.ForRange(c.count, c.grain, log.Callback()));
    const std::vector<Chunk> sorted = log.Sorted();
    ExpectExactCover(sorted, c.count);
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
      EXPECT_EQ(sorted[i].second - sorted[i].first, c.chunkSize);
    }
  }
}

TEST_F(WorkerPoolTest, InlineRangesRunOnTheCallingThread) {
  WorkerPool pool(4);
  ChunkLog log;
  EXPECT_TRUE(pool.ForRange(5, 8, log.Callback()));
  EXPECT_THAT(log.chunks, ::testing::ElementsAre(Chunk{0, 5}));
  EXPECT_THAT(log.threads, ::testing::ElementsAre(std::this_thread::get_id()));

  ChunkLog none;
  EXPECT_TRUE(pool.ForRange(0, 1, none.Callback()));
  EXPECT_TRUE(none.chunks.empty());
}

TEST_F(WorkerPoolTest, ARangeInsideACallbackRunsInline) {
  WorkerPool pool(4);
  std::mutex mutex;
  std::vector<std::pair<Chunk, bool>> nested;  // nested chunk, ran on the outer chunk's thread
  EXPECT_TRUE(pool.ForRange(64, 1, [&](std::size_t, std::size_t) {
    const auto outerThread = std::this_thread::get_id();
    pool.ForRange(1000, 1, [&](std::size_t b, std::size_t e) {
      std::lock_guard lock(mutex);
      nested.push_back({{b, e}, std::this_thread::get_id() == outerThread});
    });
  }));
  ASSERT_FALSE(nested.empty());
  for (const auto& [chunk, sameThread] : nested) {
    EXPECT_EQ(chunk, (Chunk{0, 1000}));
    EXPECT_TRUE(sameThread);
  }
}

TEST_F(WorkerPoolTest, ScopedSerialExecutionRunsRangesInlineWhileItLives) {
  WorkerPool pool(4);
  {
    ScopedSerialExecution off(false);
    ChunkLog log;
    pool.ForRange(1000, 1, log.Callback());
    EXPECT_GT(log.chunks.size(), 1u);
  }
  {
    ScopedSerialExecution serial(true);
    { ScopedSerialExecution nested(true); }
    ChunkLog log;
    pool.ForRange(1000, 1, log.Callback());
    EXPECT_THAT(log.chunks, ::testing::ElementsAre(Chunk{0, 1000})) << "the nested scope restored the setting";
  }
  ChunkLog after;
  pool.ForRange(1000, 1, after.Callback());
  EXPECT_GT(after.chunks.size(), 1u);
}

TEST_F(WorkerPoolTest, PoolThreadsShareTheRangeAtTheUtilityClass) {
  WorkerPool pool(3);
  ASSERT_EQ(pool.WorkerCount(), 2u);
  const auto caller = std::this_thread::get_id();
  Counter workerChunks;
  std::atomic<int> lowestWorkerNice{100};
  EXPECT_TRUE(pool.ForRange(100, 1, [&](std::size_t, std::size_t) {
    if (std::this_thread::get_id() == caller) {
      workerChunks.WaitFor(1);  // the caller holds its chunk until a pool thread ran one
      return;
    }
    int nice = CurrentThreadNiceValue();
    int seen = lowestWorkerNice.load();
    while (nice < seen && !lowestWorkerNice.compare_exchange_weak(seen, nice)) {}
    workerChunks.Add();
  }));
  EXPECT_GE(lowestWorkerNice.load(), 10);
  EXPECT_LT(lowestWorkerNice.load(), 100);
}

TEST_F(WorkerPoolTest, SeveralCallersShareOnePool) {
  WorkerPool pool(4);
  constexpr int kCallers = 4;
  constexpr std::size_t kCount = 5000;
  std::vector<std::vector<std::atomic<int>>> hits(kCallers);
  for (auto& h : hits) h = std::vector<std::atomic<int>>(kCount);
  std::vector<std::thread> callers;
  for (int c = 0; c < kCallers; ++c) {
    callers.emplace_back([&, c] {
      pool.ForRange(kCount, 3, [&](std::size_t b, std::size_t e) {
        for (std::size_t i = b; i < e; ++i) hits[c][i].fetch_add(1);
      });
    });
  }
  for (auto& t : callers) t.join();
  for (int c = 0; c < kCallers; ++c) {
    for (std::size_t i = 0; i < kCount; ++i) ASSERT_EQ(hits[c][i].load(), 1) << "caller " << c << " index " << i;
  }
}

TEST_F(WorkerPoolTest, PastFifteenActiveRangesNewRangesRunInline) {
  WorkerPool pool(2);
  Gate release;
  Counter callersInside;
  thread_local bool isBlockingCaller = false;
  std::vector<std::thread> callers;
  for (int c = 0; c < 16; ++c) {
    callers.emplace_back([&] {
      isBlockingCaller = true;
      bool first = true;
      pool.ForRange(1000, 1, [&](std::size_t, std::size_t) {
        if (isBlockingCaller && first) {
          first = false;
          callersInside.Add();
        }
        release.Wait();
      });
    });
  }
  callersInside.WaitFor(16);  // sixteen ranges are active, each held by its caller

  ChunkLog log;
  EXPECT_TRUE(pool.ForRange(1000, 1, log.Callback()));
  EXPECT_THAT(log.chunks, ::testing::ElementsAre(Chunk{0, 1000}));

  release.Open();
  for (auto& t : callers) t.join();
}

TEST_F(WorkerPoolTest, AThrowingCallbackFailsTheRangeAndThePoolKeepsWorking) {
  std::mutex mutex;
  std::vector<std::string> reports;
  SetWorkerFailureHook([&](std::string_view where, std::string_view what) {
    std::lock_guard lock(mutex);
    reports.push_back(std::string(where) + ": " + std::string(what));
  });
  struct Case {
    const char* name;
    std::size_t count, grain;
  };
  const Case cases[] = {{"inline", 5, 8}, {"pooled", 1000, 1}};
  WorkerPool pool(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reports.clear();
    EXPECT_FALSE(pool.ForRange(c.count, c.grain, [](std::size_t b, std::size_t e) {
      if (b <= 3 && 3 < e) throw std::runtime_error("bad index 3");
    }));
    std::lock_guard lock(mutex);
    EXPECT_THAT(reports, ::testing::ElementsAre("worker pool: bad index 3"));
  }
  ChunkLog log;
  EXPECT_TRUE(pool.ForRange(1000, 1, log.Callback()));
  ExpectExactCover(log.Sorted(), 1000);
}

TEST_F(WorkerPoolTest, TheInteractivePoolIsSharedAndWorks) {
  WorkerPool& pool = WorkerPool::Interactive();
  EXPECT_EQ(&pool, &WorkerPool::Interactive());
  EXPECT_EQ(pool.WorkerCount() + 1, RecommendedInteractiveThreadCount(std::thread::hardware_concurrency()));
  ChunkLog log;
  EXPECT_TRUE(pool.ForRange(777, 1, log.Callback()));
  ExpectExactCover(log.Sorted(), 777);
}

}  // namespace
}  // namespace zk::platform
