#pragma once
// Start-up work on a worker thread the application starts: refreshes the
// shared export capabilities from a fresh encoder probe, then wakes the
// hardware video encoder by opening it on a tiny hidden file
// (".zoa-encoder-warmup.mp4" in `folder`, removed afterwards), so that the
// first real export does not pay for its first start. Without a hardware
// graphics device (every device of this platform today) the capabilities are
// still published and the warm-up reports "No hardware GPU is available."

#include <filesystem>
#include <memory>
#include <string>

namespace zk::ui {
class GraphicsDevice;
}

namespace mt::media {

struct HardwareWarmupResult {
  bool succeeded = false;
  double elapsedMilliseconds = 0.0;  // of the encoder open
  std::string error;                 // UTF-8; empty on success
};

HardwareWarmupResult PrimeHardwareEncoder(const std::shared_ptr<zk::ui::GraphicsDevice>& graphicsDevice,
                                          const std::filesystem::path& folder);

}  // namespace mt::media
