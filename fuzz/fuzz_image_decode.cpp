// Feeds arbitrary bytes to the image decoder and checks what must hold for any
// input: no crash, no allocation beyond what the input could honestly
// describe, and a result that is either the empty image or a whole one whose
// pixels are premultiplied (no colour byte above its alpha).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "framework/ui/render/image/ImageFiles.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zk::ui::DecodedImage image = zk::ui::DecodeImageBytes(data, size);
  if (image.pixels.empty()) {
    Check(image.width == 0 && image.height == 0, "the empty image has no size");
    return 0;
  }
  Check(image.width > 0 && image.height > 0, "a decoded image has a size");
  Check(image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height),
        "one word a pixel");
  Check(zk::ui::DecodeFits(image.width, image.height, size), "the decoded size fits the input's budget");
  for (std::uint32_t p : image.pixels) {
    const std::uint32_t a = p >> 24;
    Check((p & 0xFF) <= a && ((p >> 8) & 0xFF) <= a && ((p >> 16) & 0xFF) <= a, "pixels are premultiplied");
  }
  return 0;
}
