#pragma once
// Shared set-up of the title tests: pinned fonts, the fontconfig catalog, a graphics
// device over a worker pool of a chosen size, and pixel read-back.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/Hash.h"
#include "framework/platform/FontCatalog.h"
#include "framework/platform/WorkerPool.h"
#include "framework/platform/linux/FontconfigCatalog.h"
#include "framework/ui/render/device/GraphicsDevice.h"
#include "gfx/raster/titles/TitleRasterizer.h"
#include "support/PinnedFonts.h"

namespace mt::gfx::test {

inline void UseTestFonts() {
  zk::test::PinTestFonts();
  static const bool installed = [] {
    zk::platform::InstallFontCatalog(zk::platform::MakeFontconfigCatalog());
    return true;
  }();
  (void)installed;
}

struct DeviceRig {
  explicit DeviceRig(std::size_t threads = 4)
      : pool(threads), gpu(std::make_shared<zk::ui::GpuDevice>(pool)), device(zk::ui::GraphicsDevice::CreateOn(gpu)) {}
  zk::platform::WorkerPool pool;
  std::shared_ptr<zk::ui::GpuDevice> gpu;
  std::shared_ptr<zk::ui::GraphicsDevice> device;
};

// BGRA bytes of a surface, after the write that made it.
inline std::vector<std::uint8_t> ReadSurface(zk::ui::GraphicsDevice& device, const TitleSurface& surface) {
  std::vector<std::uint8_t> bytes;
  if (!device.ReadBgra8(surface.texture, surface.width, surface.height, &bytes)) bytes.clear();
  return bytes;
}

struct AlphaBox {
  int left = 0, top = 0, right = 0, bottom = 0;  // exclusive right and bottom
  std::uint64_t sum = 0;                         // of alpha bytes
  bool Empty() const { return right <= left || bottom <= top; }
};

inline AlphaBox InkOf(const std::vector<std::uint8_t>& bgra, int width, int height) {
  AlphaBox box{width, height, 0, 0, 0};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t a = bgra[(static_cast<std::size_t>(y) * width + x) * 4 + 3];
      if (a == 0) continue;
      box.sum += a;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

}  // namespace mt::gfx::test
