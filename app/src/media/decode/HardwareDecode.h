#pragma once

// How video decoders reach a hardware decoding device. A backend says which
// FFmpeg hardware device type to look for among a decoder's configurations,
// whether a graphics device may decode video in hardware at all, and creates
// the FFmpeg device context. One device context is shared by all decoders
// working for the same graphics device, lives as long as that device, and a
// failed creation is remembered for it (never tried again).
//
// The default backend looks for VA-API and creates its device through
// av_hwdevice_ctx_create, but no graphics device of this platform offers
// hardware video decoding (the CPU graphics device has no video engine), so
// decoding is software unless a backend that allows it is installed: tests
// install fakes to check the sharing and remembered-failure rules.
//
// Threads: the backend is set at start-up or in tests, before decoders open.

#include "media/GraphicsDeviceRef.h"

#include <functional>

extern "C" {
struct AVBufferRef;
}

namespace mt::media {

struct HardwareDecodeBackend {
  int deviceType = 0;                                    // an AVHWDeviceType
  std::function<bool(const GraphicsDeviceRef&)> allows;  // may this device decode video in hardware?
  std::function<AVBufferRef*()> create;                  // a new device context reference, or null
};

HardwareDecodeBackend DefaultHardwareDecodeBackend();
// Replaces the backend for decoders opened from now on, and forgets every
// shared device context (so a new backend starts from a clean registry).
void SetVideoDecoderHardwareBackend(HardwareDecodeBackend backend);

}  // namespace mt::media
