#pragma once
// A plain float picture for the look renderer and the balance solver:
// straight (not premultiplied) linear-light RGB, Rec.709 primaries, SDR white
// at 1.0, values above 1 allowed. Kept minimal so a graphics device's own
// image type can wrap or replace it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zk::look {

struct LookImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<float> pixels;  // R, G, B per pixel, rows top to bottom, no padding

  std::size_t PixelCount() const { return static_cast<std::size_t>(width) * height; }
  // Non-zero size and at least width * height * 3 floats. Everything treats an
  // invalid image as empty: nothing is read from it or written to it.
  bool IsValid() const { return width > 0 && height > 0 && pixels.size() / 3 >= PixelCount(); }
  friend bool operator==(const LookImage&, const LookImage&) = default;
};

}  // namespace zk::look
