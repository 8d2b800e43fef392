#include "framework/gpu/GpuRuntime.h"

#include "framework/ui/render/device/CommandQueue.h"

namespace zk::gpu {
namespace {

std::atomic<std::uint64_t> g_nextRuntimeId{1};

class RuntimeRaster final : public GpuRuntime {
 public:
  RuntimeRaster(std::shared_ptr<ui::GpuDevice> device, GpuCapabilities capabilities, const RuntimeCreateInfo& info)
      : device_(std::move(device)),
        queue_(device_->NewCommandQueue()),
        capabilities_(std::move(capabilities)),
        createInfo_(info),
        runtimeId_(g_nextRuntimeId.fetch_add(1)) {}

  const GpuCapabilities& Capabilities() const override { return capabilities_; }
  DeviceRecord Device() const override { return {device_.get(), Epoch(), capabilities_.adapter.index}; }
  std::uint32_t Epoch() const override { return epoch_.load(std::memory_order_acquire); }
  bool IsAvailable() const override { return available_.load(std::memory_order_acquire) && device_ != nullptr; }

  std::uint64_t Budget() const {
    const std::uint64_t forced = budgetOverride_.load(std::memory_order_acquire);
    return forced != 0 ? forced : device_->RecommendedMaxWorkingSetSize();
  }

  zk::gpu::MemorySnapshot MemorySnapshot() const override {
    if (!device_) return {};
    zk::gpu::MemorySnapshot snapshot;
    snapshot.budgetBytes = Budget();
    snapshot.usedBytes = device_->CurrentAllocatedSize();
    return snapshot;
  }

  MemoryPressure CurrentPressure() const override {
    const std::uint64_t budget = device_ ? Budget() : 0;
    if (budget == 0) return MemoryPressure::None;
    const double r = static_cast<double>(device_->CurrentAllocatedSize()) / static_cast<double>(budget);
    if (r >= 0.85) return MemoryPressure::Critical;
    if (r >= 0.80) return MemoryPressure::Trimming;
    if (r >= 0.70) return MemoryPressure::Soft;
    return MemoryPressure::None;
  }

  bool WouldAdmit(MemoryCategory category, std::uint64_t bytes) const override {
    const std::uint64_t budget = device_ ? Budget() : 0;
    if (budget == 0) return true;
    const double r = (static_cast<double>(device_->CurrentAllocatedSize()) + static_cast<double>(bytes)) /
                     static_cast<double>(budget);
    switch (static_cast<int>(category)) {
      case 0:
        return true;
      case 1:
      case 2:
        return r < 0.85;
      case 3:
        return r < 0.80;
      case 4:
        return r < 0.70;
      default:
        return false;
    }
  }

  void DebugSetBudgetOverride(std::uint64_t bytes) override { budgetOverride_.store(bytes, std::memory_order_release); }
  bool SupportsQueue(QueueKind kind) const override {
    const int k = static_cast<int>(kind);
    return queue_ != nullptr && k >= 0 && k <= 2;
  }
  Timeline QueueTimeline(QueueKind) const override { return {}; }
  Timeline TimelineOf(void*) const override { return {}; }
  SyncPoint SignalQueue(QueueKind) override { return {}; }
  WaitStatus Status(const SyncPoint&) const override { return WaitStatus::Unsupported; }
  bool IsRetired(const RetirementSet& set) const override { return set.count == 0; }
  WaitStatus WaitOnWorker(const SyncPoint&, std::uint32_t) override { return WaitStatus::Unsupported; }
  bool QueueWaitsFor(QueueKind, const SyncPoint&) override { return false; }
  Texture CreateTexture(const TextureDescription&) override { return {}; }
  SyncPoint SubmitClear(const Texture&, const float[4]) override { return {}; }
  SyncPoint SubmitTriangles(const Texture&, const float[4], const PrimitiveVertex*, std::uint32_t) override {
    return {};
  }
  SyncPoint SubmitUiPrimitives(const Texture&, const float[4], const UiPrimitiveBatch&) override { return {}; }
  bool ReadbackTexture(const Texture&, std::vector<std::uint8_t>&, std::uint32_t) override { return false; }
  SyncPoint UploadTexture(const Texture&, const void*, std::uint64_t, std::uint32_t) override { return {}; }
  SyncPoint ExecuteGraph(const CompiledGraph&, const GraphBuilder&, const std::vector<Texture>&,
                         const std::function<void(PassContext&)>&) override {
    return {};
  }
  std::uint32_t DebugCommandAllocatorCount() const override { return 0; }

  std::uint32_t RegisterEpochCallback(EpochCallback callback) override {
    std::lock_guard lock(callbackMutex_);
    const std::uint32_t id = nextCallbackId_++;
    epochCallbacks_.emplace_back(id, std::move(callback));
    return id;
  }

  void UnregisterEpochCallback(std::uint32_t id) override {
    std::lock_guard lock(callbackMutex_);
    for (auto it = epochCallbacks_.begin(); it != epochCallbacks_.end(); ++it) {
      if (it->first == id) {
        epochCallbacks_.erase(it);
        return;
      }
    }
  }

  std::vector<std::uint32_t> CallbackIds() const {
    std::lock_guard lock(callbackMutex_);
    std::vector<std::uint32_t> ids;
    for (const auto& entry : epochCallbacks_) ids.push_back(entry.first);
    return ids;
  }

  void DebugForceDeviceRemoval() override { available_.store(false, std::memory_order_release); }

  std::string DiagnosticReport() const override {
    std::string text = capabilities_.Summary();
    text += "\n  epoch: " + std::to_string(Epoch());
    text += std::string("\n  available: ") + (IsAvailable() ? "yes" : "no");
    const std::uint64_t budget = device_ ? Budget() : 0;
    if (device_ && budget != 0) {
      text += "\n  memory: " + std::to_string(device_->CurrentAllocatedSize() / 1048576) + " of " +
              std::to_string(budget / 1048576) + " MB working set (" + ToString(CurrentPressure()) + ")";
    }
    text += "\n  video: decoded on the processor, outside the device's queues";
    text +=
        "\n  submission: not offered by this runtime; timelines, resources and graph execution refuse, and drawing "
        "goes through the interface render path and the graphics device";
    return text;
  }

  void SetDebugName(const std::string& name) override {
    if (!createInfo_.debugNames || !device_ || !queue_) return;
    queue_->SetLabel(name);
  }

  const ui::CommandQueue* Queue() const { return queue_.get(); }
  std::uint64_t RuntimeId() const { return runtimeId_; }

 private:
  std::shared_ptr<ui::GpuDevice> device_;
  std::shared_ptr<ui::CommandQueue> queue_;
  GpuCapabilities capabilities_;
  RuntimeCreateInfo createInfo_;
  std::uint64_t runtimeId_;
  std::atomic<std::uint32_t> epoch_{1};
  std::atomic<bool> available_{true};
  std::atomic<std::uint64_t> budgetOverride_{0};
  mutable std::mutex callbackMutex_;
  std::vector<std::pair<std::uint32_t, EpochCallback>> epochCallbacks_;
  std::uint32_t nextCallbackId_ = 1;
};

std::shared_ptr<GpuRuntime> Fail(RuntimeCreateError* error, GpuResult result, std::string message,
                                 std::vector<std::string> unmet = {}, AdapterDescription adapter = {}) {
  if (error != nullptr) {
    error->result = result;
    error->message = std::move(message);
    error->unmetRequirements = std::move(unmet);
    error->adapter = std::move(adapter);
  }
  return nullptr;
}

}  // namespace

const char* ToString(MemoryPressure pressure) {
  switch (pressure) {
    case MemoryPressure::None:
      return "none";
    case MemoryPressure::Soft:
      return "soft";
    case MemoryPressure::Trimming:
      return "trimming";
    case MemoryPressure::Critical:
      return "critical";
  }
  return "unknown";
}

bool GpuRuntime::SupportsTextureFormat(int format, std::uint32_t, bool) const {
  return format != 0;
}
Buffer GpuRuntime::CreateBuffer(const BufferDescription&) {
  return {};
}
SyncPoint GpuRuntime::UploadBuffer(const Buffer&, const void*, std::uint64_t, std::uint64_t) {
  return {};
}
RenderPipeline GpuRuntime::CreateRenderPipeline(const RenderPipelineDescription&, std::string* error) {
  if (error != nullptr) *error = "This GPU backend does not implement render pipeline creation yet.";
  return {};
}
void GpuRuntime::DestroyRenderPipeline(const RenderPipeline&) {}
std::uint32_t GpuRuntime::DebugValidationMessageCount() const {
  return 0;
}

std::shared_ptr<GpuRuntime> GpuPlatform::CreateRuntime(const RuntimeCreateInfo& info, RuntimeCreateError* error) {
  return CreateRuntimeWith(info, error, DeviceCapabilities());
}

std::shared_ptr<GpuRuntime> CreateRuntimeWith(const RuntimeCreateInfo& info, RuntimeCreateError* error,
                                              GpuCapabilities capabilities) {
  if (info.adapterKind == AdapterKind::Software) {
    return Fail(error, GpuResult::Unsupported,
                "This system has no separate software adapter; the processor renderer is its graphics device. Request "
                "the integrated adapter instead.");
  }
  std::shared_ptr<ui::GpuDevice> device = ui::GpuDevice::SystemDefault();
  if (!device) return Fail(error, GpuResult::Unsupported, "No graphics device is available on this system.");
  if (info.adapterIndex != -1 && info.adapterIndex != 0) {
    return Fail(error, GpuResult::AdapterGone, "The requested adapter no longer exists.");
  }
  capabilities.adapter.index = 0;
  std::vector<std::string> unmet = capabilities.UnmetRequirements();
  if (!unmet.empty()) {
    return Fail(error, GpuResult::Unsupported, "This graphics device does not meet the minimum requirements.",
                std::move(unmet), capabilities.adapter);
  }
  auto runtime = std::make_shared<RuntimeRaster>(std::move(device), std::move(capabilities), info);
  runtime->SetDebugName("zk::gpu direct");
  runtime->SetDebugName("zk::gpu::GpuRuntime");
  if (error != nullptr) error->result = GpuResult::Success;
  return runtime;
}

}  // namespace zk::gpu
