#include "framework/audio/Fft.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace zk::audio {

bool FftRadix2(float* re, float* im, std::size_t n, bool inverse) noexcept {
  if (n == 0 || (n & (n - 1)) != 0) return false;
  // Bit-reversed order, then butterflies of length 2, 4, ..., n.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; (j & bit) != 0; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  for (std::size_t span = 2; span <= n; span <<= 1) {
    const double angle = (inverse ? 2.0 : -2.0) * std::numbers::pi / static_cast<double>(span);
    const auto stepRe = static_cast<float>(std::cos(angle));
    const auto stepIm = static_cast<float>(std::sin(angle));
    const std::size_t half = span / 2;
    for (std::size_t start = 0; start < n; start += span) {
      float wRe = 1.0f;
      float wIm = 0.0f;
      for (std::size_t k = 0; k < half; ++k) {
        const std::size_t a = start + k;
        const std::size_t b = a + half;
        const float tRe = re[b] * wRe - im[b] * wIm;
        const float tIm = re[b] * wIm + im[b] * wRe;
        re[b] = re[a] - tRe;
        im[b] = im[a] - tIm;
        re[a] += tRe;
        im[a] += tIm;
        const float nextRe = wRe * stepRe - wIm * stepIm;
        wIm = wRe * stepIm + wIm * stepRe;
        wRe = nextRe;
      }
    }
  }
  if (inverse) {
    const auto count = static_cast<float>(n);
    for (std::size_t i = 0; i < n; ++i) {
      re[i] /= count;
      im[i] /= count;
    }
  }
  return true;
}

}  // namespace zk::audio
