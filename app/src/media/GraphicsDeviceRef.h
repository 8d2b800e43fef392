#pragma once

// The graphics device that decoders, converters and caches work for. The media
// layer only keeps it, compares it by address and watches for its end, so it
// holds the device type-erased: a shared pointer to the UI renderer's graphics
// device converts to it without a cast. Whether a device may decode video in
// hardware is asked of the decoder's hardware backend (media/decode), which
// knows the device type.

#include <memory>

namespace mt::media {

using GraphicsDeviceRef = std::shared_ptr<const void>;

}  // namespace mt::media
