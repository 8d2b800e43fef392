#pragma once

// The process-wide registry of hardware device contexts, one per graphics
// device, shared by the video decoders (HardwareDecode.h says the rules).

#include "media/GraphicsDeviceRef.h"

extern "C" {
struct AVBufferRef;
}

namespace mt::media::detail {

// A new reference to the shared device context for `device`, with the
// backend's device type in `deviceType`; null when the backend does not allow
// the device or its creation failed (now or before).
AVBufferRef* AcquireSharedHardwareDevice(const GraphicsDeviceRef& device, int* deviceType);

}  // namespace mt::media::detail
