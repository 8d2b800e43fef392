#include "framework/ui/render/device/CommandQueue.h"

#include <unistd.h>
#include <deque>
#include <thread>

namespace zk::ui {

// ---- events -------------------------------------------------------------------

void GpuEvent::Signal(std::uint64_t value) {
  {
    std::lock_guard lock(mutex_);
    if (value > value_) value_ = value;
  }
  changed_.notify_all();
}

std::uint64_t GpuEvent::Value() const {
  std::lock_guard lock(mutex_);
  return value_;
}

void GpuEvent::Wait(std::uint64_t value) const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return value_ >= value; });
}

bool GpuEvent::WaitFor(std::uint64_t value, std::chrono::nanoseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return value_ >= value; });
}

// ---- queues -------------------------------------------------------------------

struct QueueState {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::shared_ptr<CommandBuffer>> pending;
  bool stopping = false;
  bool running = false;
  std::thread thread;
  std::string label;
};

void CommandQueue::RunQueue(const std::shared_ptr<QueueState>& state) {
  for (;;) {
    std::shared_ptr<CommandBuffer> next;
    {
      std::unique_lock lock(state->mutex);
      state->wake.wait(lock, [&] { return state->stopping || !state->pending.empty(); });
      if (state->pending.empty()) return;  // stopping and drained
      next = std::move(state->pending.front());
      state->pending.pop_front();
    }
    next->Run();
  }
}

CommandQueue::CommandQueue(platform::WorkerPool& pool) : state_(std::make_shared<QueueState>()), pool_(&pool) {}

CommandQueue::~CommandQueue() {
  std::thread thread;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    thread = std::move(state_->thread);
  }
  state_->wake.notify_all();
  if (!thread.joinable()) return;
  // A completion handler may drop the last reference to its own queue: the
  // thread then ends by itself once the queue is drained.
  if (thread.get_id() == std::this_thread::get_id()) {
    thread.detach();
  } else {
    thread.join();
  }
}

std::shared_ptr<CommandBuffer> CommandQueue::NewCommandBuffer() {
  auto buffer = std::make_shared<CommandBuffer>();
  buffer->queue_ = state_;
  buffer->pool_ = pool_;
  return buffer;
}

void CommandQueue::SetLabel(std::string label) {
  std::lock_guard lock(state_->mutex);
  state_->label = std::move(label);
}

std::string CommandQueue::Label() const {
  std::lock_guard lock(state_->mutex);
  return state_->label;
}

// ---- command buffers ------------------------------------------------------------

void CommandBuffer::EncodeWait(std::shared_ptr<GpuEvent> event, std::uint64_t value) {
  std::lock_guard lock(mutex_);
  if (status_ != CommandBufferStatus::NotEnqueued || !event) return;
  steps_.push_back({Step::Wait, std::move(event), value, {}});
}

void CommandBuffer::EncodeSignal(std::shared_ptr<GpuEvent> event, std::uint64_t value) {
  std::lock_guard lock(mutex_);
  if (status_ != CommandBufferStatus::NotEnqueued || !event) return;
  steps_.push_back({Step::Signal, std::move(event), value, {}});
}

void CommandBuffer::EncodePass(Pass pass) {
  std::lock_guard lock(mutex_);
  if (status_ != CommandBufferStatus::NotEnqueued || !pass) return;
  steps_.push_back({Step::Work, nullptr, 0, std::move(pass)});
}

void CommandBuffer::AddCompletedHandler(CompletedHandler handler) {
  std::lock_guard lock(mutex_);
  if (status_ != CommandBufferStatus::NotEnqueued || !handler) return;
  handlers_.push_back(std::move(handler));
}

void CommandBuffer::Commit() {
  {
    std::lock_guard lock(mutex_);
    if (status_ != CommandBufferStatus::NotEnqueued) return;
    status_ = CommandBufferStatus::Committed;
  }
  const std::shared_ptr<QueueState>& state = queue_;
  std::shared_ptr<CommandBuffer> self = weak_from_this().lock();
  if (!state || !self) {
    Run();  // a buffer no queue made runs where it is committed
    return;
  }
  {
    std::unique_lock lock(state->mutex);
    if (state->stopping) {
      // The queue is gone: run on the committing thread rather than never.
      lock.unlock();
      Run();
      return;
    }
    state->pending.push_back(std::move(self));
    if (!state->running) {
      state->running = true;
      state->thread = std::thread([state] { CommandQueue::RunQueue(state); });
    }
  }
  state->wake.notify_one();
}

void CommandBuffer::Run() {
  bool ok = true;
  for (Step& step : steps_) {
    switch (step.kind) {
      case Step::Wait:
        step.event->Wait(step.value);
        break;
      case Step::Signal:
        step.event->Signal(step.value);
        break;
      case Step::Work:
        if (!step.pass()) ok = false;
        break;
    }
  }
  steps_.clear();
  {
    std::lock_guard lock(mutex_);
    status_ = ok ? CommandBufferStatus::Completed : CommandBufferStatus::Error;
  }
  // Handlers see the final status; waiters wake once the handlers (and what
  // they hold) are gone.
  for (CompletedHandler& handler : handlers_) handler(*this);
  handlers_.clear();
  {
    std::lock_guard lock(mutex_);
    handled_ = true;
  }
  done_.notify_all();
}

CommandBufferStatus CommandBuffer::Status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

bool CommandBuffer::IsFinished() const {
  const CommandBufferStatus s = Status();
  return s == CommandBufferStatus::Completed || s == CommandBufferStatus::Error;
}

void CommandBuffer::WaitUntilCompleted() const {
  std::unique_lock lock(mutex_);
  if (status_ == CommandBufferStatus::NotEnqueued) return;
  done_.wait(lock, [&] { return handled_; });
}

// ---- devices --------------------------------------------------------------------

namespace {
std::atomic<std::uint64_t> g_nextRegistryId{0x100000001ull};
}

GpuDevice::GpuDevice(platform::WorkerPool& pool)
    : pool_(&pool), name_("CPU Raster Renderer"), registryId_(g_nextRegistryId.fetch_add(1)) {}

std::shared_ptr<GpuDevice> GpuDevice::SystemDefault() {
  static platform::WorkerPool* const pool = [] {
    const unsigned threads = std::thread::hardware_concurrency();
    return new platform::WorkerPool(threads == 0 ? 1 : threads);
  }();
  static const std::shared_ptr<GpuDevice> device = std::make_shared<GpuDevice>(*pool);
  return device;
}

std::uint64_t GpuDevice::RecommendedMaxWorkingSetSize() const {
  const std::uint64_t forced = workingSetOverride_.load();
  if (forced != 0) return forced;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2;
}

std::shared_ptr<Texture> GpuDevice::NewTexture(const TextureDescriptor& descriptor) const {
  return Texture::Create(descriptor, MaxTextureDimension());
}

std::shared_ptr<CommandQueue> GpuDevice::NewCommandQueue() {
  return std::make_shared<CommandQueue>(*pool_);
}

}  // namespace zk::ui
