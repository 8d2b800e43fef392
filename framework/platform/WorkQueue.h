#pragma once

// A background queue made for one request type and one result type.
//
// The owner (normally the UI thread) hands requests to the queue with an
// unsigned 64-bit serial; worker threads run the worker function on them; the
// owner collects the finished results in a tick stage with TakeCompleted.
// Work that a newer serial made stale is dropped: the owner raises the
// cancellation threshold with CancelBefore, and a result whose serial is below
// it never reaches TakeCompleted, whether it was waiting, being computed or
// already published.
//
//   zk::platform::WorkQueue<ScanRequest, ScanResult> queue(
//       {.threads = 1, .maxPending = 1, .latestOnly = true},
//       [](ScanRequest request, std::uint64_t serial) -> std::optional<ScanResult> { ... });
//   queue.Enqueue(std::move(request), ++serial);
//   ...
//   for (ScanResult& result : queue.TakeCompleted()) { ... }
//
// Threads: Enqueue, CancelBefore, TakeCompleted, TakeFailed, SetCompletionCallback
// and Shutdown belong to the owner's thread. The worker function and the
// completion callback run on worker threads (at the utility class), outside the
// queue's mutex; the worker function must not call Shutdown of its own queue.
//
// Failures: a worker function that throws does not end the program. The
// exception is caught on the worker thread, reported through
// ReportWorkerFailure (Diagnostics.h) and the job's serial is listed by
// TakeFailed (unless the serial was superseded or the queue shut down
// meanwhile); the completion callback is called as for a result.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zk::platform {

struct WorkQueueOptions {
  std::uint64_t threads = 1;          // worker threads; below 1 counts as 1
  std::uint64_t maxPending = 1;       // most waiting requests; below 1 counts as 1; unused with latestOnly
  bool latestOnly = false;            // a new request discards every waiting one, and a result is published
                                      // only when no newer request was accepted meanwhile
  bool runPendingOnShutdown = false;  // Shutdown lets waiting requests run (results discarded)
};

namespace detail {

// A value of any type, owned through its base.
struct ErasedValue {
  virtual ~ErasedValue() = default;
};

template <class T>
struct TypedValue final : ErasedValue {
  explicit TypedValue(T&& v) : value(std::move(v)) {}
  T value;
};

// The type-free engine behind WorkQueue: threads, the locked queue, serials.
class WorkQueueCore {
 public:
  // Runs one request; returns the result or null for none.
  using Job = std::function<std::unique_ptr<ErasedValue>(ErasedValue& request, std::uint64_t serial)>;
  // Builds the request only once the queue has accepted it (under the lock).
  using MakeRequest = std::unique_ptr<ErasedValue> (*)(void* source);

  WorkQueueCore(WorkQueueOptions options, Job job);
  ~WorkQueueCore();
  WorkQueueCore(const WorkQueueCore&) = delete;
  WorkQueueCore& operator=(const WorkQueueCore&) = delete;

  bool Enqueue(std::uint64_t serial, MakeRequest make, void* source);
  void CancelBefore(std::uint64_t serial);
  std::vector<std::unique_ptr<ErasedValue>> TakeCompleted();
  std::vector<std::uint64_t> TakeFailed();
  void SetCompletionCallback(std::function<void()> callback);
  void Shutdown();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace detail

template <class Request, class Result>
class WorkQueue {
 public:
  // Takes the request (moved out of the queue) and its serial; returns the
  // result, or nothing when there is nothing to publish.
  using Worker = std::function<std::optional<Result>(Request request, std::uint64_t serial)>;

  // Clamps the options and starts the worker threads at once.
  WorkQueue(WorkQueueOptions options, Worker worker)
      : core_(options,
              [worker = std::move(worker)](detail::ErasedValue& request,
                                           std::uint64_t serial) -> std::unique_ptr<detail::ErasedValue> {
                std::optional<Result> result =
                    worker(std::move(static_cast<detail::TypedValue<Request>&>(request).value), serial);
                if (!result) return nullptr;
                return std::make_unique<detail::TypedValue<Result>>(std::move(*result));
              }) {}

  // Shuts the queue down (see Shutdown).
  ~WorkQueue() = default;
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // False, leaving `request` untouched, when the queue is shut down, `serial`
  // is below the cancellation threshold, or (without latestOnly) maxPending
  // requests already wait. With latestOnly every waiting request is
  // discarded first. Requests start in the order they were accepted.
  bool Enqueue(Request&& request, std::uint64_t serial) { return core_.Enqueue(serial, &MakeRequest, &request); }
  bool Enqueue(const Request& request, std::uint64_t serial) {
    Request copy = request;
    return Enqueue(std::move(copy), serial);
  }

  // Raises the cancellation threshold to `serial` (it never goes down) and
  // discards waiting requests, published results and failures below it. A
  // result being computed below it is dropped when it finishes.
  void CancelBefore(std::uint64_t serial) { core_.CancelBefore(serial); }

  // All published results, oldest first; the list is left empty. With several
  // threads the publication order may differ from the acceptance order.
  std::vector<Result> TakeCompleted() {
    std::vector<std::unique_ptr<detail::ErasedValue>> erased = core_.TakeCompleted();
    std::vector<Result> results;
    results.reserve(erased.size());
    for (auto& value : erased) {
      results.push_back(std::move(static_cast<detail::TypedValue<Result>&>(*value).value));
    }
    return results;
  }

  // Serials of jobs whose worker function threw, oldest first; left empty.
  std::vector<std::uint64_t> TakeFailed() { return core_.TakeFailed(); }

  // Replaces the callback that a worker calls (outside the lock) after each
  // published result or failure. Empty at construction and after Shutdown.
  void SetCompletionCallback(std::function<void()> callback) { core_.SetCompletionCallback(std::move(callback)); }

  // Idempotent. Refuses new requests, discards waiting requests (unless
  // runPendingOnShutdown, where they still run and their results are
  // discarded), discards published results, releases the completion
  // callback, then joins the workers (waiting for the jobs they are running).
  void Shutdown() { core_.Shutdown(); }

 private:
  static std::unique_ptr<detail::ErasedValue> MakeRequest(void* source) {
    return std::make_unique<detail::TypedValue<Request>>(std::move(*static_cast<Request*>(source)));
  }

  detail::WorkQueueCore core_;
};

}  // namespace zk::platform
