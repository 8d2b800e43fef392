#pragma once
// Ordering of texture writes and reads across command buffers that know
// nothing of each other: the process-wide GPU write registry.
//
// A producer that writes a texture on its own command buffer publishes the
// write before committing; a consumer that records its own command buffer
// makes it wait for that write (the wait runs on the consumer's queue, not on
// the thread recording it); a consumer on the processor blocks until the
// producer's buffer has completed. The registry also keeps the producer's
// owning object alive until every reader that asked for it has finished.
//
// Textures are zk::ui::Texture and command buffers zk::ui::CommandBuffer,
// passed as untyped pointers; a command buffer must be owned by a shared
// pointer (as CommandQueue::NewCommandBuffer makes them). Null arguments make
// every call a no-operation (PublishMetalGpuWrite answers false).
//
// Records: one per texture, replaced by a newer write to it, removed by a note
// with a null command buffer, and swept by any later note or publication once
// their command buffer has finished and their owner is gone. Reads and waits
// never remove records.
//
// Threads: any. One mutex guards the registry and is never held while waiting.

#include <memory>

namespace zk::ui {

// Records that `commandBuffer` writes `texture`, with an event that the buffer
// signals (value 1) after the write and a weak reference to `owner`. Call after
// encoding the write and before committing. False, recording nothing, when the
// texture or command buffer is null.
bool PublishMetalGpuWrite(void* texture, void* commandBuffer, const std::shared_ptr<void>& owner);

// Records a write without an event (processor waits only); a null command
// buffer forgets the texture.
void NoteMetalGpuWrite(void* texture, void* commandBuffer);

// Makes `commandBuffer` (not yet committed) wait for the texture's recorded
// write, and keeps `keepAlive` (or, when empty, the writer's owner while it
// still lives) alive until the reader completes.
void EncodeMetalGpuRead(void* texture, void* commandBuffer, std::shared_ptr<void> keepAlive);

// Blocks until the texture's recorded command buffer has completed; returns at
// once when there is none.
void AwaitMetalGpuWrite(void* texture);

// The owner of the texture's recorded write while it lives; empty otherwise.
std::shared_ptr<void> LiveGpuWriteOwner(void* texture);

// Records held by the registry (for diagnostics and tests).
std::size_t GpuWriteRecordCount();

}  // namespace zk::ui
