#include "framework/audio/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace zk::audio {
namespace {

// The transform by its definition, in double, as the independent reference.
std::vector<std::complex<double>> NaiveDft(const std::vector<float>& re, const std::vector<float>& im) {
  const std::size_t n = re.size();
  std::vector<std::complex<double>> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    std::complex<double> sum;
    for (std::size_t t = 0; t < n; ++t) {
      const double angle = -2.0 * std::numbers::pi * static_cast<double>(k * t) / static_cast<double>(n);
      sum += std::complex<double>(re[t], im[t]) * std::polar(1.0, angle);
    }
    out[k] = sum;
  }
  return out;
}

TEST(FftRadix2, MatchesTheDefinitionForEverySizeAndSignal) {
  for (std::size_t n : {1u, 2u, 8u, 64u, 512u}) {
    std::vector<float> re(n), im(n);
    for (std::size_t i = 0; i < n; ++i) {
      // A mix of a tone, a ramp and a constant, with an imaginary part.
      re[i] = static_cast<float>(std::sin(0.37 * static_cast<double>(i)) + 0.01 * static_cast<double>(i) + 0.5);
      im[i] = static_cast<float>(std::cos(1.1 * static_cast<double>(i)));
    }
    const auto expected = NaiveDft(re, im);
    ASSERT_TRUE(FftRadix2(re.data(), im.data(), n, false));
    for (std::size_t k = 0; k < n; ++k) {
      // Float butterflies accumulate about log2(n) roundings of the input's size.
      const double tolerance = 1e-4 * static_cast<double>(n);
      EXPECT_NEAR(re[k], expected[k].real(), tolerance) << "n " << n << " bin " << k;
      EXPECT_NEAR(im[k], expected[k].imag(), tolerance) << "n " << n << " bin " << k;
    }
  }
}

TEST(FftRadix2, InverseUndoesForward) {
  const std::size_t n = 512;
  std::vector<float> re(n), im(n, 0.0f);
  for (std::size_t i = 0; i < n; ++i) re[i] = static_cast<float>((i * 7919u) % 97u) / 97.0f - 0.5f;
  const std::vector<float> original = re;
  ASSERT_TRUE(FftRadix2(re.data(), im.data(), n, false));
  ASSERT_TRUE(FftRadix2(re.data(), im.data(), n, true));
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_NEAR(re[i], original[i], 1e-5) << i;
    EXPECT_NEAR(im[i], 0.0f, 1e-5) << i;
  }
}

TEST(FftRadix2, RefusesSizesThatAreNotPowersOfTwo) {
  for (std::size_t n : {0u, 3u, 6u, 511u}) {
    std::vector<float> re(n + 1, 1.0f), im(n + 1, 2.0f);
    EXPECT_FALSE(FftRadix2(re.data(), im.data(), n, false)) << n;
    for (float v : re) EXPECT_EQ(v, 1.0f);
    for (float v : im) EXPECT_EQ(v, 2.0f);
  }
}

}  // namespace
}  // namespace zk::audio
