#pragma once
// The one graphics device that every picture of the program goes through: the
// media pipeline (decoders, compositor, rasterizers, encoders, frame caches)
// and the interface share it. It creates textures from processor pixels,
// copies and reads back textures while respecting writes still in flight
// (GpuWrites.h), reports the device's capabilities and memory budget, and owns
// the submission lock that keeps the interface's submissions and background
// work from starving each other.
//
// On this platform the device is the processor raster device (CommandQueue.h):
// one "Integrated" adapter named for what it is, no hardware video decoding,
// and a working-set budget that is a share of installed memory.
//
// Sizes are computed in size_t: a texture wider or higher than the device's
// maximum dimension, one whose bytes do not fit, or one that would take the
// textures in use past the budget is refused (empty result), never created
// short.
//
// Threads: every operation may be called from any thread. Submissions that
// must not interleave (the copies and read-backs here, the compositor, the
// interface when it holds the lock) are serialized by the submission lock, a
// recursive timed mutex; interface code reaches it only through the try forms.
// Waiting for recorded writes happens before the lock is taken, never under it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "framework/ui/render/device/CommandQueue.h"
#include "framework/ui/render/device/Texture.h"

namespace zk::ui {

enum class GraphicsTextureFormat : int {
  Bgra8 = 0,       // 8-bit BGRA, normalised
  LinearHalf = 2,  // four binary16 floats, RGBA, linear light
};

// A texture created by the graphics device. Not copyable; shared by pointer.
class GraphicsTexture {
 public:
  GraphicsTexture() = default;
  GraphicsTexture(std::shared_ptr<Texture> texture, std::int32_t width, std::int32_t height,
                  GraphicsTextureFormat format)
      : texture_(std::move(texture)), width(width), height(height), format(format) {}
  GraphicsTexture(const GraphicsTexture&) = delete;
  GraphicsTexture& operator=(const GraphicsTexture&) = delete;

  // The native texture (the device's typed image), or null.
  Texture* NativeTexture() const { return texture_.get(); }
  const std::shared_ptr<Texture>& SharedTexture() const { return texture_; }

 private:
  std::shared_ptr<Texture> texture_;

 public:
  std::int32_t width = 0;
  std::int32_t height = 0;
  GraphicsTextureFormat format = GraphicsTextureFormat::Bgra8;
};

struct GraphicsDeviceCapabilities {
  std::int32_t backend = 0;                // 0 until initialized, 1 with the device in use
  bool hardware = false;                   // a GPU in hardware; false for the processor renderer
  bool gpuDecode = false;                  // video decoding on the device; false here
  bool sharedTextures = false;             // textures are visible to the processor (true here)
  bool timelineEvents = false;             // ordering through events (true here)
  std::uint32_t vendorId = 0;              // left 0
  std::wstring adapterName;                // the device's name
  std::uint64_t dedicatedVideoMemory = 0;  // left 0
  std::uint64_t sharedSystemMemory = 0;    // left 0
  std::uint32_t maxTextureDimension = 0;   // largest width or height of a 2-D texture
};

struct GraphicsDeviceMemoryInfo {
  bool valid = false;
  std::uint64_t usedBytes = 0;
  std::uint64_t budgetBytes = 0;
};

// What interface code sees of the device.
class GraphicsDeviceProvider {
 public:
  virtual ~GraphicsDeviceProvider() = default;
  virtual void* NativeDevice() = 0;
  virtual bool TryLockSubmission() = 0;
  virtual bool TryLockSubmission(int waitMicros) = 0;
  virtual void UnlockSubmission() = 0;
};

class GraphicsDevice {
 public:
  // A device initialized with Initialize; empty when that fails. The flags
  // and the adapter list have no effect on this platform.
  static std::shared_ptr<GraphicsDevice> CreateDefault(bool allowHardware, bool allowSoftware, std::uint64_t adapterId,
                                                       std::span<const std::uint32_t> adapters);
  // A device over a given processor device (tests and benchmarks).
  static std::shared_ptr<GraphicsDevice> CreateOn(std::shared_ptr<GpuDevice> device);

  GraphicsDevice();
  ~GraphicsDevice();
  GraphicsDevice(const GraphicsDevice&) = delete;
  GraphicsDevice& operator=(const GraphicsDevice&) = delete;

  // Takes the device whose registry id is `adapterId` when one has it, else
  // the system default; fills the capabilities.
  bool Initialize(bool allowHardware, bool allowSoftware, std::uint64_t adapterId,
                  std::span<const std::uint32_t> adapters);

  const GraphicsDeviceCapabilities& Capabilities() const { return capabilities; }
  std::int32_t RemovedReason() const { return removedReason; }
  GraphicsDeviceMemoryInfo MemoryInfo() const;
  // Replaces the budget (0 restores the device's own).
  void DebugSetBudgetOverride(std::uint64_t bytes);

  // Uploads tight rows (width × 4 bytes, or × 8 for LinearHalf), top row first.
  std::shared_ptr<GraphicsTexture> CreateUploadedTexture(const void* pixels, std::int32_t width, std::int32_t height,
                                                         GraphicsTextureFormat format);
  std::shared_ptr<GraphicsTexture> CreateBgra8Texture(const void* pixels, std::int32_t width, std::int32_t height);
  std::shared_ptr<GraphicsTexture> CreateLinearTextureHalf(const std::uint16_t* halves, std::int32_t width,
                                                           std::int32_t height);
  // A copy of a BGRA8 texture ordered after the writes pending on it.
  std::shared_ptr<GraphicsTexture> CopyBgra8Texture(void* texture, std::int32_t width, std::int32_t height);
  // Reads a BGRA8 (or BGR10A2, answered as packed RGB10A2 words) texture after
  // its pending writes into `out` (width × 4 bytes a row); false leaves `out`
  // untouched.
  bool ReadBgra8(void* texture, std::int32_t width, std::int32_t height, std::vector<std::uint8_t>* out);
  bool ReadRgb10A2(void* texture, std::int32_t width, std::int32_t height, std::vector<std::uint8_t>* out);

  // The processor device (a GpuDevice), or null before initialization.
  void* NativeDevice() const { return device_.get(); }
  GpuDevice* Device() const { return device_.get(); }
  void* NativeImmediateContext() const { return nullptr; }

  void LockSubmission();
  bool TryLockSubmission();
  bool TryLockSubmission(int waitMicros);
  void UnlockSubmission();
  // True when the interface tried to take the lock within the last 50 ms.
  bool UiSubmissionRecentlyActive() const;
  // Replaces the steady clock (microseconds) that stamps interface attempts.
  void SetClockForTesting(std::function<std::int64_t()> nowMicros);

  GraphicsDeviceCapabilities capabilities;
  std::int32_t removedReason = 0;

 private:
  void Adopt(std::shared_ptr<GpuDevice> gpu);
  bool ReadWords(void* texture, std::int32_t width, std::int32_t height, PixelFormat format,
                 std::vector<std::uint8_t>& bytes);
  std::uint64_t Budget() const;

  std::shared_ptr<GpuDevice> device_;
  std::shared_ptr<CommandQueue> queue_;  // made by the first copy
  std::mutex queueMutex_;
  std::recursive_timed_mutex submissionMutex_;
  std::atomic<bool> uiLockMissed_{false};
  std::atomic<std::int64_t> lastUiAttemptMicros_{0};
  std::atomic<std::uint64_t> budgetOverride_{0};
  std::function<std::int64_t()> nowMicros_;
};

// Hands the device to interface code. With no device the try forms answer
// false, NativeDevice null and UnlockSubmission does nothing.
class UiDeviceBridge : public GraphicsDeviceProvider {
 public:
  explicit UiDeviceBridge(std::shared_ptr<GraphicsDevice> device) : device_(std::move(device)) {}
  void* NativeDevice() override { return device_ ? device_->NativeDevice() : nullptr; }
  bool TryLockSubmission() override { return device_ && device_->TryLockSubmission(); }
  bool TryLockSubmission(int waitMicros) override { return device_ && device_->TryLockSubmission(waitMicros); }
  void UnlockSubmission() override {
    if (device_) device_->UnlockSubmission();
  }

 private:
  std::shared_ptr<GraphicsDevice> device_;
};

}  // namespace zk::ui
