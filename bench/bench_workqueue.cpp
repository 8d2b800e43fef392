// Throughput of small jobs through the background-work primitives: how many
// requests per second a work queue moves from Enqueue to TakeCompleted, and
// the cost of splitting a small range over the worker pool.

#include "framework/platform/WorkQueue.h"
#include "framework/platform/WorkerPool.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace {

using zk::platform::WorkQueue;
using zk::platform::WorkQueueOptions;

// Enqueues a batch of tiny jobs and waits until every result is published,
// then collects them.
void BM_WorkQueueSmallJobs(benchmark::State& state) {
  const auto threads = static_cast<std::uint64_t>(state.range(0));
  constexpr int kBatch = 1000;
  std::mutex mutex;
  std::condition_variable done;
  int published = 0;
  WorkQueue<int, int> queue({.threads = threads, .maxPending = kBatch},
                            [](int request, std::uint64_t) -> std::optional<int> { return request * 3 + 1; });
  queue.SetCompletionCallback([&] {
    {
      std::lock_guard lock(mutex);
      ++published;
    }
    done.notify_one();
  });
  std::uint64_t serial = 0;
  std::int64_t checksum = 0;
  for (auto _ : state) {
    {
      std::lock_guard lock(mutex);
      published = 0;
    }
    for (int i = 0; i < kBatch; ++i) queue.Enqueue(i, ++serial);
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return published == kBatch; });
    lock.unlock();
    for (int value : queue.TakeCompleted()) checksum += value;
  }
  benchmark::DoNotOptimize(checksum);
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_WorkQueueSmallJobs)->Arg(1)->Arg(2)->Arg(4)->UseRealTime();

// A latest-only queue fed faster than it runs: the cost of superseding.
void BM_WorkQueueLatestOnlyEnqueue(benchmark::State& state) {
  WorkQueue<int, int> queue({.threads = 1, .latestOnly = true},
                            [](int request, std::uint64_t) -> std::optional<int> { return request; });
  std::uint64_t serial = 0;
  for (auto _ : state) {
    queue.Enqueue(1, ++serial);
    if ((serial & 1023) == 0) benchmark::DoNotOptimize(queue.TakeCompleted());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorkQueueLatestOnlyEnqueue);

void BM_WorkerPoolForRange(benchmark::State& state) {
  zk::platform::WorkerPool pool(4);
  const auto count = static_cast<std::size_t>(state.range(0));
  std::atomic<std::uint64_t> sum{0};
  for (auto _ : state) {
    pool.ForRange(count, 16, [&](std::size_t begin, std::size_t end) {
      std::uint64_t local = 0;
      for (std::size_t i = begin; i < end; ++i) local += i;
      sum.fetch_add(local, std::memory_order_relaxed);
    });
  }
  benchmark::DoNotOptimize(sum.load());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WorkerPoolForRange)->Arg(1024)->Arg(65536)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
