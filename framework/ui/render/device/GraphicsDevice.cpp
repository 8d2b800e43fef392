#include "framework/ui/render/device/GraphicsDevice.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "framework/ui/render/device/GpuWrites.h"

namespace zk::ui {
namespace {

std::int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::wstring Widen(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

}  // namespace

GraphicsDevice::GraphicsDevice() : nowMicros_(NowMicros) {}

void GraphicsDevice::SetClockForTesting(std::function<std::int64_t()> nowMicros) {
  nowMicros_ = std::move(nowMicros);
}

GraphicsDevice::~GraphicsDevice() = default;

std::shared_ptr<GraphicsDevice> GraphicsDevice::CreateDefault(bool allowHardware, bool allowSoftware,
                                                              std::uint64_t adapterId,
                                                              std::span<const std::uint32_t> adapters) {
  auto device = std::make_shared<GraphicsDevice>();
  if (!device->Initialize(allowHardware, allowSoftware, adapterId, adapters)) return nullptr;
  return device;
}

std::shared_ptr<GraphicsDevice> GraphicsDevice::CreateOn(std::shared_ptr<GpuDevice> gpu) {
  if (!gpu) return nullptr;
  auto device = std::make_shared<GraphicsDevice>();
  device->Adopt(std::move(gpu));
  return device;
}

void GraphicsDevice::Adopt(std::shared_ptr<GpuDevice> gpu) {
  device_ = std::move(gpu);
  capabilities.backend = 1;
  capabilities.hardware = false;  // the processor renderer is no GPU in hardware
  capabilities.gpuDecode = false;
  capabilities.sharedTextures = true;
  capabilities.timelineEvents = true;
  capabilities.adapterName = Widen(device_->Name());
  capabilities.maxTextureDimension = device_->MaxTextureDimension();
}

bool GraphicsDevice::Initialize(bool, bool, std::uint64_t adapterId, std::span<const std::uint32_t>) {
  // The system has one device; an adapter id that names no device falls back to it.
  (void)adapterId;
  std::shared_ptr<GpuDevice> chosen = GpuDevice::SystemDefault();
  if (!chosen) return false;
  Adopt(std::move(chosen));
  return true;
}

std::uint64_t GraphicsDevice::Budget() const {
  const std::uint64_t forced = budgetOverride_.load(std::memory_order_acquire);
  if (forced != 0) return forced;
  return device_ ? device_->RecommendedMaxWorkingSetSize() : 0;
}

void GraphicsDevice::DebugSetBudgetOverride(std::uint64_t bytes) {
  budgetOverride_.store(bytes, std::memory_order_release);
}

GraphicsDeviceMemoryInfo GraphicsDevice::MemoryInfo() const {
  if (!device_) return {};
  return {true, device_->CurrentAllocatedSize(), Budget()};
}

std::shared_ptr<GraphicsTexture> GraphicsDevice::CreateUploadedTexture(const void* pixels, std::int32_t width,
                                                                       std::int32_t height,
                                                                       GraphicsTextureFormat format) {
  if (!device_ || pixels == nullptr || width < 1 || height < 1) return nullptr;
  const std::uint32_t limit = capabilities.maxTextureDimension;
  if (limit != 0 && (static_cast<std::uint32_t>(width) > limit || static_cast<std::uint32_t>(height) > limit)) {
    return nullptr;
  }
  const bool half = format == GraphicsTextureFormat::LinearHalf;
  TextureDescriptor descriptor;
  descriptor.format = half ? PixelFormat::Rgba16Float : PixelFormat::Bgra8Unorm;
  descriptor.width = static_cast<std::uint32_t>(width);
  descriptor.height = static_cast<std::uint32_t>(height);
  descriptor.usage = kUsageShaderRead;
  descriptor.cpuVisible = true;
  const std::optional<std::size_t> bytes = TextureByteSize(descriptor);
  if (!bytes) return nullptr;
  const std::uint64_t budget = Budget();
  const std::uint64_t used = device_->CurrentAllocatedSize();
  if (budget != 0 && (*bytes > budget || used > budget - *bytes)) return nullptr;
  std::shared_ptr<TextureImage> image = TextureImage::Make(descriptor);
  if (!image) return nullptr;
  std::memcpy(image->MutableLevel(0), pixels, *bytes);
  std::shared_ptr<Texture> texture = device_->NewTexture(descriptor);
  if (!texture || !texture->Publish(std::move(image))) return nullptr;
  return std::make_shared<GraphicsTexture>(std::move(texture), width, height,
                                           half ? GraphicsTextureFormat::LinearHalf : GraphicsTextureFormat::Bgra8);
}

std::shared_ptr<GraphicsTexture> GraphicsDevice::CreateBgra8Texture(const void* pixels, std::int32_t width,
                                                                    std::int32_t height) {
  return CreateUploadedTexture(pixels, width, height, GraphicsTextureFormat::Bgra8);
}

std::shared_ptr<GraphicsTexture> GraphicsDevice::CreateLinearTextureHalf(const std::uint16_t* halves,
                                                                         std::int32_t width, std::int32_t height) {
  return CreateUploadedTexture(halves, width, height, GraphicsTextureFormat::LinearHalf);
}

std::shared_ptr<GraphicsTexture> GraphicsDevice::CopyBgra8Texture(void* native, std::int32_t width,
                                                                  std::int32_t height) {
  if (!device_ || width < 1 || height < 1 || native == nullptr) return nullptr;
  auto* source = static_cast<Texture*>(native);
  const TextureDescriptor& sd = source->Descriptor();
  if (sd.format != PixelFormat::Bgra8Unorm || sd.depth != 1 || sd.width != static_cast<std::uint32_t>(width) ||
      sd.height != static_cast<std::uint32_t>(height)) {
    return nullptr;
  }
  // A live pending write is waited for on the queue; anything else on this thread, before the lock.
  const std::shared_ptr<void> liveOwner = LiveGpuWriteOwner(native);
  if (!liveOwner) AwaitMetalGpuWrite(native);

  std::lock_guard submission(submissionMutex_);
  std::shared_ptr<CommandQueue> queue;
  {
    std::lock_guard lock(queueMutex_);
    if (!queue_) queue_ = device_->NewCommandQueue();
    queue = queue_;
  }
  if (!queue) return nullptr;
  TextureDescriptor descriptor = sd;
  descriptor.mipLevels = 1;
  descriptor.usage = kUsageShaderRead;
  descriptor.cpuVisible = false;
  std::shared_ptr<Texture> copy = device_->NewTexture(descriptor);
  if (!copy) return nullptr;
  auto result = std::make_shared<GraphicsTexture>(copy, width, height, GraphicsTextureFormat::Bgra8);
  std::shared_ptr<CommandBuffer> buffer = queue->NewCommandBuffer();
  if (liveOwner) EncodeMetalGpuRead(native, buffer.get(), {});
  buffer->EncodePass([source, copy, keep = liveOwner]() {
    const std::shared_ptr<const TextureImage> contents = source->Contents();
    std::shared_ptr<TextureImage> image = TextureImage::Make(copy->Descriptor());
    if (!contents || !image) return false;
    std::memcpy(image->MutableLevel(0), contents->Level(0), image->Bytes().size());
    return copy->Publish(std::move(image));
  });
  bool published = false;
  if (liveOwner) published = PublishMetalGpuWrite(copy.get(), buffer.get(), result);
  buffer->Commit();
  if (published) return result;
  buffer->WaitUntilCompleted();
  return buffer->Status() == CommandBufferStatus::Completed ? result : nullptr;
}

bool GraphicsDevice::ReadWords(void* native, std::int32_t width, std::int32_t height, PixelFormat format,
                               std::vector<std::uint8_t>& bytes) {
  auto* texture = static_cast<Texture*>(native);
  const TextureDescriptor& d = texture->Descriptor();
  if (d.format != format || d.width != static_cast<std::uint32_t>(width) ||
      d.height != static_cast<std::uint32_t>(height)) {
    return false;
  }
  const std::size_t size = static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height);
  bytes.assign(size, 0);
  AwaitMetalGpuWrite(native);
  std::lock_guard submission(submissionMutex_);
  if (d.cpuVisible) {
    const std::shared_ptr<const TextureImage> contents = texture->Contents();
    std::memcpy(bytes.data(), contents->Level(0), size);
    return true;
  }
  // A private texture is read through a copy on the device's queue, made once.
  std::shared_ptr<CommandQueue> queue;
  {
    std::lock_guard lock(queueMutex_);
    if (!queue_) queue_ = device_->NewCommandQueue();
    queue = queue_;
  }
  std::shared_ptr<CommandBuffer> buffer = queue->NewCommandBuffer();
  buffer->EncodePass([texture, &bytes, size]() {
    const std::shared_ptr<const TextureImage> contents = texture->Contents();
    if (!contents) return false;
    std::memcpy(bytes.data(), contents->Level(0), size);
    return true;
  });
  buffer->Commit();
  buffer->WaitUntilCompleted();
  return buffer->Status() == CommandBufferStatus::Completed;
}

bool GraphicsDevice::ReadBgra8(void* texture, std::int32_t width, std::int32_t height, std::vector<std::uint8_t>* out) {
  if (!device_ || width < 1 || height < 1 || out == nullptr || texture == nullptr) return false;
  std::vector<std::uint8_t> bytes;
  if (!ReadWords(texture, width, height, PixelFormat::Bgra8Unorm, bytes)) return false;
  *out = std::move(bytes);
  return true;
}

bool GraphicsDevice::ReadRgb10A2(void* texture, std::int32_t width, std::int32_t height,
                                 std::vector<std::uint8_t>* out) {
  if (!device_ || width < 1 || height < 1 || out == nullptr || texture == nullptr) return false;
  std::vector<std::uint8_t> bytes;
  if (!ReadWords(texture, width, height, PixelFormat::Bgr10A2Unorm, bytes)) return false;
  // Stored blue-low; callers want red in the lowest ten bits.
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::uint32_t word;
    std::memcpy(&word, bytes.data() + i, 4);
    const std::uint32_t blue = word & 1023u;
    const std::uint32_t red = (word >> 20) & 1023u;
    word = (word & ~((1023u << 20) | 1023u)) | (blue << 20) | red;
    std::memcpy(bytes.data() + i, &word, 4);
  }
  *out = std::move(bytes);
  return true;
}

void GraphicsDevice::LockSubmission() {
  if (uiLockMissed_.exchange(false, std::memory_order_acq_rel)) {
    // The interface just missed the lock: let it in first.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  submissionMutex_.lock();
}

bool GraphicsDevice::TryLockSubmission() {
  lastUiAttemptMicros_.store(nowMicros_(), std::memory_order_release);
  const bool locked = submissionMutex_.try_lock();
  uiLockMissed_.store(!locked, std::memory_order_release);
  return locked;
}

bool GraphicsDevice::TryLockSubmission(int waitMicros) {
  if (waitMicros < 1) return TryLockSubmission();
  lastUiAttemptMicros_.store(nowMicros_(), std::memory_order_release);
  const bool locked = submissionMutex_.try_lock_for(std::chrono::microseconds(waitMicros));
  uiLockMissed_.store(!locked, std::memory_order_release);
  return locked;
}

void GraphicsDevice::UnlockSubmission() {
  submissionMutex_.unlock();
}

bool GraphicsDevice::UiSubmissionRecentlyActive() const {
  const std::int64_t last = lastUiAttemptMicros_.load(std::memory_order_acquire);
  if (last <= 0) return false;
  const std::int64_t age = nowMicros_() - last;
  return age >= 0 && age <= 50000;
}

}  // namespace zk::ui
