#pragma once
// The framework's platform-neutral GPU service: one adapter's device and
// queue, a memory budget with pressure levels and admission control, an epoch
// that would change when the device is lost, and a diagnostic report.
//
// On this platform the runtime describes the processor raster device in full
// (selection, capabilities, budget, report); its submission side (timelines,
// resources, pipelines, submissions, graph execution) is not offered and
// every such call answers its empty record, false or 0. Drawing goes through
// the interface render path and the graphics device instead.
//
// Threads: the epoch, the availability flag and the budget override are
// atomics; the epoch callbacks are guarded by a mutex; the rest is fixed at
// creation.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "framework/gpu/GpuAdapters.h"

namespace zk::ui {
class GpuDevice;
class CommandQueue;
}  // namespace zk::ui

namespace zk::gpu {

enum class GpuResult : std::uint8_t {
  Success = 0,
  Unsupported = 1,  // cannot be created on this machine
  AdapterGone = 4,  // the requested adapter no longer exists
};

struct RuntimeCreateInfo {
  AdapterKind adapterKind = AdapterKind::Integrated;
  std::int32_t adapterIndex = -1;  // −1 or 0: the system default device
  std::uint64_t adapterLuid = 0;   // kept, not interpreted here
  bool debugNames = false;         // label the command queue for debugging tools
};

struct RuntimeCreateError {
  GpuResult result = GpuResult::Success;
  std::string message;
  std::vector<std::string> unmetRequirements;
  AdapterDescription adapter;
};

enum class MemoryPressure : int { None = 0, Soft = 1, Trimming = 2, Critical = 3 };
// "none", "soft", "trimming", "critical"; "unknown" otherwise.
const char* ToString(MemoryPressure pressure);

// Categories of allocations, told apart only by their admission threshold:
// 0 always admitted, 1 and 2 below 85 % of the budget, 3 below 80 %, 4 below 70 %.
enum class MemoryCategory : int { Essential = 0, Frame = 1, Interface = 2, Cache = 3, Speculative = 4 };
enum class QueueKind : int { Direct = 0, Compute = 1, Copy = 2 };

// Handles and sync points begin alike; the empty record has id 0, value 0 and
// two all-ones words.
struct HandleHeader {
  std::uint64_t id = 0;
  std::uint32_t value = 0;
  std::uint32_t generation = 0xFFFFFFFFu;
  std::uint32_t slot = 0xFFFFFFFFu;
  bool Empty() const { return id == 0; }
};
struct Texture : HandleHeader {};
struct Buffer : HandleHeader {};
struct RenderPipeline : HandleHeader {};
struct Timeline : HandleHeader {};
struct SyncPoint : HandleHeader {
  std::uint64_t fenceValue = 0;
};
struct RetirementSet {
  std::vector<SyncPoint> points;
  std::uint64_t count = 0;
};

struct TextureDescription {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int format = 0;
  std::uint32_t usage = 0;
};
struct BufferDescription {
  std::uint64_t size = 0;
  std::uint32_t usage = 0;
};
struct RenderPipelineDescription {
  std::string vertexEntry;
  std::string fragmentEntry;
};
struct PrimitiveVertex {
  float position[2] = {0, 0};
  float color[4] = {0, 0, 0, 0};
};
struct UiPrimitiveBatch {
  const void* primitives = nullptr;
  std::uint32_t count = 0;
};
struct CompiledGraph {};
struct GraphBuilder {};
struct PassContext {};

struct DeviceRecord {
  void* nativeDevice = nullptr;
  std::uint32_t epoch = 0;
  std::int32_t adapterIndex = -1;
};

struct MemorySnapshot {
  std::uint64_t budgetBytes = 0;
  std::uint64_t usedBytes = 0;
  std::uint64_t reservedBytes = 0;
  std::uint64_t evictableBytes = 0;
};

enum class WaitStatus : int { Signaled = 0, Pending = 1, TimedOut = 2, Unsupported = 3 };

class GpuRuntime {
 public:
  using EpochCallback = std::function<void(std::uint32_t epoch)>;
  virtual ~GpuRuntime() = default;
  virtual const GpuCapabilities& Capabilities() const = 0;
  virtual DeviceRecord Device() const = 0;
  virtual std::uint32_t Epoch() const = 0;
  virtual bool IsAvailable() const = 0;
  virtual zk::gpu::MemorySnapshot MemorySnapshot() const = 0;
  virtual MemoryPressure CurrentPressure() const = 0;
  virtual bool WouldAdmit(MemoryCategory category, std::uint64_t bytes) const = 0;
  virtual void DebugSetBudgetOverride(std::uint64_t bytes) = 0;
  virtual bool SupportsQueue(QueueKind kind) const = 0;
  virtual Timeline QueueTimeline(QueueKind kind) const = 0;
  virtual Timeline TimelineOf(void* fence) const = 0;
  virtual SyncPoint SignalQueue(QueueKind kind) = 0;
  virtual WaitStatus Status(const SyncPoint& point) const = 0;
  virtual bool IsRetired(const RetirementSet& set) const = 0;
  virtual WaitStatus WaitOnWorker(const SyncPoint& point, std::uint32_t timeoutMs) = 0;
  virtual bool QueueWaitsFor(QueueKind kind, const SyncPoint& point) = 0;
  virtual Texture CreateTexture(const TextureDescription& description) = 0;
  virtual bool SupportsTextureFormat(int format, std::uint32_t usage, bool renderTarget) const;
  virtual Buffer CreateBuffer(const BufferDescription& description);
  virtual SyncPoint UploadBuffer(const Buffer& buffer, const void* bytes, std::uint64_t size, std::uint64_t offset);
  virtual RenderPipeline CreateRenderPipeline(const RenderPipelineDescription& description, std::string* error);
  virtual void DestroyRenderPipeline(const RenderPipeline& pipeline);
  virtual SyncPoint SubmitClear(const Texture& target, const float color[4]) = 0;
  virtual SyncPoint SubmitTriangles(const Texture& target, const float color[4], const PrimitiveVertex* vertices,
                                    std::uint32_t count) = 0;
  virtual SyncPoint SubmitUiPrimitives(const Texture& target, const float color[4], const UiPrimitiveBatch& batch) = 0;
  virtual bool ReadbackTexture(const Texture& texture, std::vector<std::uint8_t>& out, std::uint32_t rowPitch) = 0;
  virtual SyncPoint UploadTexture(const Texture& texture, const void* bytes, std::uint64_t size,
                                  std::uint32_t rowPitch) = 0;
  virtual SyncPoint ExecuteGraph(const CompiledGraph& graph, const GraphBuilder& builder,
                                 const std::vector<Texture>& textures,
                                 const std::function<void(PassContext&)>& passWork) = 0;
  virtual std::uint32_t DebugCommandAllocatorCount() const = 0;
  virtual std::uint32_t DebugValidationMessageCount() const;
  virtual std::uint32_t RegisterEpochCallback(EpochCallback callback) = 0;
  virtual void UnregisterEpochCallback(std::uint32_t id) = 0;
  virtual void DebugForceDeviceRemoval() = 0;
  virtual std::string DiagnosticReport() const = 0;
  virtual void SetDebugName(const std::string& name) = 0;
};

// GpuPlatform::CreateRuntime with given capabilities (how a device that misses
// the minimum is refused, without such a device at hand).
std::shared_ptr<GpuRuntime> CreateRuntimeWith(const RuntimeCreateInfo& info, RuntimeCreateError* error,
                                              GpuCapabilities capabilities);

}  // namespace zk::gpu
