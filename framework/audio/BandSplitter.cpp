#include "framework/audio/BandSplitter.h"

#include <cmath>

namespace zk::audio {

float BandSplitter::Biquad::Process(float x) noexcept {
  const float y = std::fma(b0, x, z1);
  const float n1 = std::fma(b1, x, std::fma(-a1, y, z2));
  const float n2 = std::fma(b2, x, -a2 * y);
  if (!std::isfinite(y) || !std::isfinite(n1) || !std::isfinite(n2)) {
    Reset();
    return 0.0f;
  }
  z1 = n1;
  z2 = n2;
  return y;
}

namespace {

BandSplitter::Biquad PassThrough() {
  BandSplitter::Biquad b;
  b.b0 = 1.0f;
  return b;
}

}  // namespace

BandSplitter::Biquad BandSplitter::MakeLowPass(std::uint32_t sampleRate, float cutoffHz) noexcept {
  if (sampleRate == 0 || !std::isfinite(cutoffHz) || cutoffHz <= 0.0f) return {};
  if (cutoffHz >= static_cast<float>(sampleRate) * 0.5f) return PassThrough();
  const float w = 2.0f * static_cast<float>(M_PI) * cutoffHz / static_cast<float>(sampleRate);
  const float cw = std::cos(w);
  const float alpha = std::sin(w) / std::sqrt(2.0f);
  const float n = 1.0f + alpha;
  Biquad b;
  b.b0 = (1.0f - cw) / 2.0f / n;
  b.b1 = (1.0f - cw) / n;
  b.b2 = b.b0;
  b.a1 = -2.0f * cw / n;
  b.a2 = (1.0f - alpha) / n;
  return b;
}

BandSplitter::Biquad BandSplitter::MakeHighPass(std::uint32_t sampleRate, float cutoffHz) noexcept {
  if (sampleRate == 0 || !std::isfinite(cutoffHz) || cutoffHz >= static_cast<float>(sampleRate) * 0.5f) return {};
  if (cutoffHz <= 0.0f) return PassThrough();
  const float w = 2.0f * static_cast<float>(M_PI) * cutoffHz / static_cast<float>(sampleRate);
  const float cw = std::cos(w);
  const float alpha = std::sin(w) / std::sqrt(2.0f);
  const float n = 1.0f + alpha;
  Biquad b;
  b.b0 = (1.0f + cw) / 2.0f / n;
  b.b1 = -(1.0f + cw) / n;
  b.b2 = b.b0;
  b.a1 = -2.0f * cw / n;
  b.a2 = (1.0f - alpha) / n;
  return b;
}

BandSplitter::BandSplitter(std::uint32_t sampleRate) : sampleRate_(sampleRate) {
  sections_[0] = sections_[1] = MakeLowPass(sampleRate, kLowCrossoverHz);
  sections_[2] = sections_[3] = MakeHighPass(sampleRate, kHighCrossoverHz);
  sections_[4] = sections_[5] = MakeHighPass(sampleRate, kLowCrossoverHz);
  sections_[6] = sections_[7] = MakeLowPass(sampleRate, kHighCrossoverHz);
}

void BandSplitter::Process(float sample, float* low, float* mid, float* high) noexcept {
  if (sampleRate_ == 0) {
    if (low != nullptr) *low = 0.0f;
    if (mid != nullptr) *mid = 0.0f;
    if (high != nullptr) *high = 0.0f;
    return;
  }
  const float x = std::isfinite(sample) ? sample : 0.0f;
  const float l = sections_[1].Process(sections_[0].Process(x));
  const float h = sections_[3].Process(sections_[2].Process(x));
  const float m = sections_[7].Process(sections_[6].Process(sections_[5].Process(sections_[4].Process(x))));
  if (low != nullptr) *low = l;
  if (mid != nullptr) *mid = m;
  if (high != nullptr) *high = h;
}

void BandSplitter::ProcessMono(const float* samples, std::size_t count, float* out) noexcept {
  if (samples == nullptr || out == nullptr || count == 0) return;
  for (std::size_t i = 0; i < count; ++i) Process(samples[i], out + 3 * i, out + 3 * i + 1, out + 3 * i + 2);
}

void BandSplitter::Reset() noexcept {
  for (Biquad& b : sections_) b.Reset();
}

}  // namespace zk::audio
