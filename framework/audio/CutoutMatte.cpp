#include "framework/audio/CutoutMatte.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zk::audio {
namespace detail {
namespace {

float ScalarScore(const std::uint8_t* p, int x, float dy2, const CutoutScoreInputs& in) {
  const float r = static_cast<float>(p[0]) / 255.0f - in.background[0];
  const float g = static_cast<float>(p[1]) / 255.0f - in.background[1];
  const float b = static_cast<float>(p[2]) / 255.0f - in.background[2];
  const float d = std::sqrt(r * r + g * g + b * b);
  const float dx = static_cast<float>(x) - in.cx;
  const float c = (1.0f - std::sqrt(dx * dx + dy2) / in.radius) * 0.18f;
  return std::min(std::max(d * 1.15f + c, 0.0f), 1.0f);
}

#if defined(__SSE2__)
// Four pixels x .. x + 3, the same operations in the same order as ScalarScore.
__m128 VectorScore4(const std::uint8_t* p, int x, __m128 dy2, const CutoutScoreInputs& in) {
  alignas(16) float r[4], g[4], b[4];
  for (int i = 0; i < 4; ++i) {
    r[i] = static_cast<float>(p[4 * i]);
    g[i] = static_cast<float>(p[4 * i + 1]);
    b[i] = static_cast<float>(p[4 * i + 2]);
  }
  const __m128 scale = _mm_set1_ps(255.0f);
  const __m128 vr = _mm_sub_ps(_mm_div_ps(_mm_load_ps(r), scale), _mm_set1_ps(in.background[0]));
  const __m128 vg = _mm_sub_ps(_mm_div_ps(_mm_load_ps(g), scale), _mm_set1_ps(in.background[1]));
  const __m128 vb = _mm_sub_ps(_mm_div_ps(_mm_load_ps(b), scale), _mm_set1_ps(in.background[2]));
  const __m128 d = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(vr, vr), _mm_mul_ps(vg, vg)), _mm_mul_ps(vb, vb)));
  const __m128 xs = _mm_set_ps(static_cast<float>(x + 3), static_cast<float>(x + 2), static_cast<float>(x + 1),
                               static_cast<float>(x));
  const __m128 dx = _mm_sub_ps(xs, _mm_set1_ps(in.cx));
  const __m128 distance = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), dy2));
  const __m128 c =
      _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(1.0f), _mm_div_ps(distance, _mm_set1_ps(in.radius))), _mm_set1_ps(0.18f));
  const __m128 score = _mm_add_ps(_mm_mul_ps(d, _mm_set1_ps(1.15f)), c);
  return _mm_min_ps(_mm_max_ps(score, _mm_setzero_ps()), _mm_set1_ps(1.0f));
}
#endif

}  // namespace

void ScoreCutoutRow(const std::uint8_t* row, int width, int y, const CutoutScoreInputs& in, float* out, bool vector) {
  const float dy = static_cast<float>(y) - in.cy;
  const float dy2 = dy * dy;
  int x = 0;
#if defined(__SSE2__)
  if (vector && width >= 9) {
    const __m128 vdy2 = _mm_set1_ps(dy2);
    for (; x + 16 <= width; x += 16) {
      for (int q = 0; q < 16; q += 4) _mm_storeu_ps(out + x + q, VectorScore4(row + 4 * (x + q), x + q, vdy2, in));
    }
    for (; x + 8 <= width; x += 8) {
      for (int q = 0; q < 8; q += 4) _mm_storeu_ps(out + x + q, VectorScore4(row + 4 * (x + q), x + q, vdy2, in));
    }
  }
#else
  (void)vector;
#endif
  for (; x < width; ++x) out[x] = ScalarScore(row + 4 * x, x, dy2, in);
}

}  // namespace detail

namespace {

// Sliding-window extreme over one line (stride apart), window [i - r, i + r]
// clipped to the line, with a monotonic queue of indices.
void SlidingExtreme(const float* in, float* out, int n, int stride, int r, bool maximum, std::vector<int>& queue) {
  int head = 0;
  int tail = 0;
  auto beats = [maximum](float a, float b) { return maximum ? a >= b : a <= b; };
  int next = 0;  // next index to enter the queue
  for (int i = 0; i < n; ++i) {
    const int hi = std::min(i + r, n - 1);
    for (; next <= hi; ++next) {
      const float v = in[next * stride];
      while (tail > head && beats(v, in[queue[tail - 1] * stride])) --tail;
      queue[tail++] = next;
    }
    while (queue[head] < i - r) ++head;
    out[i * stride] = in[queue[head] * stride];
  }
}

}  // namespace

void ComputeCutoutMatte(std::span<const std::uint8_t> rgba, int width, int height, std::span<std::uint8_t> matte,
                        const CutoutRefine& refine) {
  if (width <= 0 || height <= 0) return;
  const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (rgba.size() < pixels * 4 || matte.size() < pixels) return;

  const int m = std::min(width, height);
  const int band = std::min(std::max(m, 95) / 32, m);
  std::vector<float> samples[3];
  auto sample = [&](int x, int y) {
    const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    for (int c = 0; c < 3; ++c) samples[c].push_back(static_cast<float>(p[c]) / 255.0f);
  };
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < band; ++y) sample(x, y);
    for (int y = height - band; y < height; ++y) sample(x, y);
  }
  if (band < height - band) {
    for (int y = band; y < height - band; ++y) {
      for (int x = 0; x < band; ++x) sample(x, y);
      for (int x = width - band; x < width; ++x) sample(x, y);
    }
  }
  detail::CutoutScoreInputs in{};
  for (int c = 0; c < 3; ++c) {
    auto& list = samples[c];
    const auto mid = list.begin() + static_cast<std::ptrdiff_t>(list.size() / 2);
    std::nth_element(list.begin(), mid, list.end());
    in.background[c] = *mid;
  }
  const float t = std::clamp(refine.threshold, 0.02f, 0.98f);
  const float f = std::clamp(refine.feather, 0.0f, 0.5f);
  in.cx = static_cast<float>(width - 1) / 2.0f;
  in.cy = static_cast<float>(height - 1) / 2.0f;
  in.radius = std::sqrt(in.cx * in.cx + in.cy * in.cy) + 1.0f;

  std::vector<float> scores(pixels);
  for (int y = 0; y < height; ++y) {
    detail::ScoreCutoutRow(rgba.data() + static_cast<std::size_t>(y) * width * 4, width, y, in,
                           scores.data() + static_cast<std::size_t>(y) * width, true);
  }

  const long r = std::lround(std::abs(refine.choke) * 24.0f);
  if (r >= 1) {
    const bool grow = refine.choke > 0.0f;
    std::vector<float> rows(pixels);
    std::vector<int> queue(static_cast<std::size_t>(std::max(width, height)));
    for (int y = 0; y < height; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * width;
      SlidingExtreme(scores.data() + at, rows.data() + at, width, 1, static_cast<int>(r), grow, queue);
    }
    for (int x = 0; x < width; ++x) {
      SlidingExtreme(rows.data() + x, scores.data() + x, height, width, static_cast<int>(r), grow, queue);
    }
  }

  const float lo = t - f * 0.5f;
  const float hi = t + f * 0.5f;
  for (std::size_t i = 0; i < pixels; ++i) {
    const float s = refine.invert ? 1.0f - scores[i] : scores[i];
    float alpha;
    if (s <= lo) {
      alpha = 0.0f;
    } else if (s >= hi) {
      alpha = 255.0f;
    } else {
      alpha = (s - lo) / (hi - lo + 0.000001f) * 255.0f;
    }
    matte[i] = static_cast<std::uint8_t>(std::round(alpha));
  }
}

}  // namespace zk::audio
