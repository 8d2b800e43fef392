#pragma once
// The processor graphics device's execution model: devices, command queues,
// command buffers and events, shaped like a GPU's so that producers and
// consumers order their work the same way on every platform.
//
// A command buffer records steps (waits on events, passes of work, event
// signals) and is committed to its queue; each queue runs its committed
// buffers one after another, in commit order, on a thread of its own, and a
// pass spreads its pixels over the device's worker pool. A buffer completes
// (status Completed, or Error when a pass failed), then runs its completion
// handlers on the queue's thread, then wakes whoever waits for it.
//
// An event carries a 64-bit value that only grows; Wait blocks until it has
// reached a value. A queue that waits for an event which a later buffer of the
// same queue signals never runs again; as on a GPU, the caller must not ask
// for that.
//
// Threads: everything may be used from any thread. Recording into one
// command buffer belongs to one thread until Commit.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/platform/WorkerPool.h"
#include "framework/ui/render/device/Texture.h"

namespace zk::ui {

class GpuEvent {
 public:
  void Signal(std::uint64_t value);
  std::uint64_t Value() const;
  // Blocks until the value reaches `value`.
  void Wait(std::uint64_t value) const;
  // As Wait, giving up after `limit`: true when reached.
  bool WaitFor(std::uint64_t value, std::chrono::nanoseconds limit) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::uint64_t value_ = 0;
};

enum class CommandBufferStatus : std::uint8_t { NotEnqueued = 0, Committed = 1, Completed = 2, Error = 3 };

class CommandQueue;
struct QueueState;

class CommandBuffer : public std::enable_shared_from_this<CommandBuffer> {
 public:
  using Pass = std::function<bool()>;
  using CompletedHandler = std::function<void(CommandBuffer&)>;

  // Recording (before Commit; ignored afterwards).
  void EncodeWait(std::shared_ptr<GpuEvent> event, std::uint64_t value);
  void EncodeSignal(std::shared_ptr<GpuEvent> event, std::uint64_t value);
  // A pass of work; false marks the buffer failed (later passes still run,
  // signals still fire, so that waiting readers are never stranded).
  void EncodePass(Pass pass);
  void AddCompletedHandler(CompletedHandler handler);

  // Hands the buffer to its queue; a second call does nothing.
  void Commit();
  CommandBufferStatus Status() const;
  bool IsFinished() const;  // Completed or Error
  // Blocks until Completed or Error and the completion handlers have run. A
  // buffer never committed returns at once.
  void WaitUntilCompleted() const;

  // The worker pool that passes spread their work over.
  platform::WorkerPool& Pool() const { return *pool_; }

 private:
  friend class CommandQueue;
  struct Step {
    enum Kind : std::uint8_t { Wait, Signal, Work } kind = Work;
    std::shared_ptr<GpuEvent> event;
    std::uint64_t value = 0;
    Pass pass;
  };
  void Run();

  std::shared_ptr<QueueState> queue_;
  platform::WorkerPool* pool_ = nullptr;
  std::vector<Step> steps_;
  std::vector<CompletedHandler> handlers_;
  mutable std::mutex mutex_;
  mutable std::condition_variable done_;
  CommandBufferStatus status_ = CommandBufferStatus::NotEnqueued;
  bool handled_ = false;  // the completion handlers have run
};

class CommandQueue {
 public:
  explicit CommandQueue(platform::WorkerPool& pool);
  // Runs every committed buffer to its end, then stops the queue's thread.
  ~CommandQueue();
  CommandQueue(const CommandQueue&) = delete;
  CommandQueue& operator=(const CommandQueue&) = delete;

  std::shared_ptr<CommandBuffer> NewCommandBuffer();
  void SetLabel(std::string label);
  std::string Label() const;

 private:
  friend class CommandBuffer;  // starts the queue's thread on the first commit
  // The queue's thread: runs committed buffers in order until stopped and drained.
  static void RunQueue(const std::shared_ptr<QueueState>& state);

  std::shared_ptr<QueueState> state_;
  platform::WorkerPool* pool_;
};

// The device: what a GPU driver would report, and the factory of queues and
// textures. One process-wide device serves the program (SystemDefault); tests
// and benchmarks may make devices over worker pools of their own.
class GpuDevice {
 public:
  // The process's device over a pool of one thread per hardware thread.
  static std::shared_ptr<GpuDevice> SystemDefault();
  // A device over `pool`, which must outlive it.
  explicit GpuDevice(platform::WorkerPool& pool);
  GpuDevice(const GpuDevice&) = delete;
  GpuDevice& operator=(const GpuDevice&) = delete;

  const std::string& Name() const { return name_; }
  std::uint64_t RegistryId() const { return registryId_; }
  std::uint32_t MaxTextureDimension() const { return 16384; }
  // A share (half) of the installed memory: what the device plans to use at
  // most; the override instead while one is set.
  std::uint64_t RecommendedMaxWorkingSetSize() const;
  // Replaces the working-set size (0 restores the device's own).
  void DebugSetWorkingSetOverride(std::uint64_t bytes) { workingSetOverride_.store(bytes); }
  // Bytes held by texture images in the process.
  std::uint64_t CurrentAllocatedSize() const { return TextureBytesInUse(); }
  bool HasUnifiedMemory() const { return true; }
  bool IsLowPower() const { return false; }
  bool IsRemovable() const { return false; }

  std::shared_ptr<Texture> NewTexture(const TextureDescriptor& descriptor) const;
  std::shared_ptr<CommandQueue> NewCommandQueue();
  platform::WorkerPool& Pool() const { return *pool_; }

 private:
  platform::WorkerPool* pool_;
  std::string name_;
  std::uint64_t registryId_;
  std::atomic<std::uint64_t> workingSetOverride_{0};
};

}  // namespace zk::ui
