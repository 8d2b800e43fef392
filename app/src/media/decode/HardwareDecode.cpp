#include "media/decode/HardwareDecode.h"

#include "media/decode/FFmpegSupport.h"
#include "media/decode/VideoDecoder.h"
#include "media/decode/detail/HardwareDevices.h"

extern "C" {
#include <libavutil/hwcontext.h>
}

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace mt::media {

using namespace detail;

namespace {

std::atomic<uint64_t> gSharedDeviceCount{0};

struct DeviceEntry {
  std::weak_ptr<const void> device;
  const void* key = nullptr;
  BufferPtr reference;  // null: creation failed for this device, not tried again
};

struct DeviceRegistry {
  std::mutex mutex;
  std::vector<DeviceEntry> entries;
  HardwareDecodeBackend backend = DefaultHardwareDecodeBackend();
};

DeviceRegistry& Registry() {
  static DeviceRegistry* registry = new DeviceRegistry();  // lives to the end of the process
  return *registry;
}

}  // namespace

AVBufferRef* detail::AcquireSharedHardwareDevice(const GraphicsDeviceRef& device, int* deviceType) {
  DeviceRegistry& r = Registry();
  std::lock_guard lock(r.mutex);
  if (!r.backend.allows || !r.backend.allows(device)) return nullptr;
  std::erase_if(r.entries, [](const DeviceEntry& e) { return e.device.expired(); });
  *deviceType = r.backend.deviceType;
  for (DeviceEntry& e : r.entries) {
    if (e.key == device.get()) {
      gSharedDeviceCount.store(r.entries.size());
      return e.reference ? av_buffer_ref(e.reference.get()) : nullptr;
    }
  }
  DeviceEntry entry;
  entry.device = device;
  entry.key = device.get();
  entry.reference.reset(r.backend.create ? r.backend.create() : nullptr);
  AVBufferRef* out = entry.reference ? av_buffer_ref(entry.reference.get()) : nullptr;
  r.entries.push_back(std::move(entry));
  gSharedDeviceCount.store(r.entries.size());
  return out;
}

HardwareDecodeBackend DefaultHardwareDecodeBackend() {
  HardwareDecodeBackend backend;
  backend.deviceType = AV_HWDEVICE_TYPE_VAAPI;
  // The graphics devices of this platform draw on the CPU and have no video
  // engine, so none allows hardware decoding.
  backend.allows = [](const GraphicsDeviceRef&) { return false; };
  backend.create = []() -> AVBufferRef* {
    AVBufferRef* ref = nullptr;
    if (av_hwdevice_ctx_create(&ref, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0) < 0) return nullptr;
    return ref;
  };
  return backend;
}

void SetVideoDecoderHardwareBackend(HardwareDecodeBackend backend) {
  DeviceRegistry& r = Registry();
  std::lock_guard lock(r.mutex);
  r.backend = std::move(backend);
  r.entries.clear();
  gSharedDeviceCount.store(0);
}

uint64_t VideoDecoderSharedHardwareDeviceCount() {
  return gSharedDeviceCount.load();
}

}  // namespace mt::media
