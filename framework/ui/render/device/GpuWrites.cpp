#include "framework/ui/render/device/GpuWrites.h"

#include <mutex>
#include <unordered_map>

#include "framework/ui/render/device/CommandQueue.h"

namespace zk::ui {
namespace {

struct GpuWrite {
  std::shared_ptr<CommandBuffer> commandBuffer;
  std::shared_ptr<GpuEvent> event;  // may be empty
  std::weak_ptr<void> owner;
};

std::mutex& GpuWriteMutex() {
  static std::mutex* const mutex = new std::mutex;
  return *mutex;
}

std::unordered_map<const void*, GpuWrite>& GpuWrites() {
  static auto* const writes = new std::unordered_map<const void*, GpuWrite>;
  return *writes;
}

// The buffer's owning pointer; empty for a buffer no shared pointer owns.
std::shared_ptr<CommandBuffer> Owned(void* commandBuffer) {
  return static_cast<CommandBuffer*>(commandBuffer)->weak_from_this().lock();
}

// Under the lock: drops the records of finished writes whose owner is gone.
void Sweep() {
  auto& writes = GpuWrites();
  for (auto it = writes.begin(); it != writes.end();) {
    const bool finished = !it->second.commandBuffer || it->second.commandBuffer->IsFinished();
    if (finished && it->second.owner.expired()) {
      it = writes.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace

void NoteMetalGpuWrite(void* texture, void* commandBuffer) {
  if (texture == nullptr) return;
  std::shared_ptr<CommandBuffer> buffer = commandBuffer != nullptr ? Owned(commandBuffer) : nullptr;
  std::lock_guard lock(GpuWriteMutex());
  Sweep();
  if (buffer) {
    GpuWrites()[texture] = GpuWrite{std::move(buffer), nullptr, {}};
  } else {
    GpuWrites().erase(texture);
  }
}

bool PublishMetalGpuWrite(void* texture, void* commandBuffer, const std::shared_ptr<void>& owner) {
  if (texture == nullptr || commandBuffer == nullptr) return false;
  std::shared_ptr<CommandBuffer> buffer = Owned(commandBuffer);
  if (!buffer) return false;
  auto event = std::make_shared<GpuEvent>();
  buffer->EncodeSignal(event, 1);
  NoteMetalGpuWrite(texture, commandBuffer);
  std::lock_guard lock(GpuWriteMutex());
  GpuWrites()[texture] = GpuWrite{std::move(buffer), std::move(event), owner};
  return true;
}

void EncodeMetalGpuRead(void* texture, void* commandBuffer, std::shared_ptr<void> keepAlive) {
  if (texture == nullptr || commandBuffer == nullptr) return;
  std::shared_ptr<GpuEvent> event;
  {
    std::lock_guard lock(GpuWriteMutex());
    const auto it = GpuWrites().find(texture);
    if (it != GpuWrites().end()) {
      event = it->second.event;
      if (!keepAlive) keepAlive = it->second.owner.lock();
    }
  }
  auto* reader = static_cast<CommandBuffer*>(commandBuffer);
  if (event) reader->EncodeWait(std::move(event), 1);
  if (keepAlive) {
    reader->AddCompletedHandler([held = std::move(keepAlive)](CommandBuffer&) mutable { held.reset(); });
  }
}

void AwaitMetalGpuWrite(void* texture) {
  if (texture == nullptr) return;
  std::shared_ptr<CommandBuffer> buffer;
  {
    std::lock_guard lock(GpuWriteMutex());
    const auto it = GpuWrites().find(texture);
    if (it != GpuWrites().end()) buffer = it->second.commandBuffer;
  }
  if (buffer) buffer->WaitUntilCompleted();
}

std::shared_ptr<void> LiveGpuWriteOwner(void* texture) {
  if (texture == nullptr) return nullptr;
  std::lock_guard lock(GpuWriteMutex());
  const auto it = GpuWrites().find(texture);
  return it == GpuWrites().end() ? nullptr : it->second.owner.lock();
}

std::size_t GpuWriteRecordCount() {
  std::lock_guard lock(GpuWriteMutex());
  return GpuWrites().size();
}

}  // namespace zk::ui
