#include "framework/audio/Loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zk::audio {

double LoudnessForEnergy(double e) noexcept {
  if (!(e > 0.0) || !std::isfinite(e)) return kLoudnessFloor;
  return std::max(10.0 * std::log10(e) - 0.691, kLoudnessFloor);
}

double EnergyForLoudness(double l) noexcept {
  if (!std::isfinite(l) || l <= kLoudnessFloor) return 0.0;
  return std::pow(10.0, (l + 0.691) / 10.0);
}

float DecibelsForAmplitude(double a) noexcept {
  if (!(a > 0.0) || !std::isfinite(a)) return static_cast<float>(kLoudnessFloor);
  return static_cast<float>(std::max(20.0 * std::log10(a), kLoudnessFloor));
}

float IntegratedLoudness(std::span<const double> blocks) noexcept {
  if (blocks.empty()) return static_cast<float>(kLoudnessFloor);
  std::vector<double> windows;
  if (blocks.size() > 3) {
    windows.reserve(blocks.size() - 3);
    for (std::size_t i = 0; i + 3 < blocks.size(); ++i) {
      windows.push_back((blocks[i] + blocks[i + 1] + blocks[i + 2] + blocks[i + 3]) / 4.0);
    }
  } else {
    double sum = 0.0;
    for (double b : blocks) sum += b;
    windows.push_back(sum / static_cast<double>(blocks.size()));
  }
  std::vector<double> kept;
  kept.reserve(windows.size());
  for (double e : windows) {
    if (!(e > 0.0) || !std::isfinite(e)) continue;
    const double l = 10.0 * std::log10(e) - 0.691;
    if (l > kLoudnessFloor && l >= -70.0) kept.push_back(e);
  }
  if (kept.empty()) return static_cast<float>(kLoudnessFloor);
  double sum = 0.0;
  for (double e : kept) sum += e;
  const double mean = sum / static_cast<double>(kept.size());
  const double relative = (mean > 0.0 && std::isfinite(mean)) ? LoudnessForEnergy(mean) - 10.0 : -170.0;
  const double threshold = std::max(relative, -70.0);
  double gatedSum = 0.0;
  std::size_t gated = 0;
  for (double e : kept) {
    if (std::max(10.0 * std::log10(e) - 0.691, kLoudnessFloor) >= threshold) {
      gatedSum += e;
      ++gated;
    }
  }
  if (gated == 0) return static_cast<float>(kLoudnessFloor);
  return static_cast<float>(LoudnessForEnergy(gatedSum / static_cast<double>(gated)));
}

namespace {

float MaximumWindow(std::span<const double> blocks, std::size_t width) {
  if (blocks.empty()) return static_cast<float>(kLoudnessFloor);
  const std::size_t w = std::min(blocks.size(), width);
  double sum = 0.0;
  for (std::size_t i = 0; i < w; ++i) sum += blocks[i];
  double best = sum / static_cast<double>(w);
  for (std::size_t i = w; i < blocks.size(); ++i) {
    sum += blocks[i] - blocks[i - w];
    best = std::max(best, sum / static_cast<double>(w));
  }
  return static_cast<float>(LoudnessForEnergy(best));
}

}  // namespace

float MaximumShortTermLoudness(std::span<const double> blocks) noexcept {
  return MaximumWindow(blocks, 30);
}
float MaximumMomentaryLoudness(std::span<const double> blocks) noexcept {
  return MaximumWindow(blocks, 4);
}

double KWeightingFilter::Biquad::Process(double x) noexcept {
  const double y = b0 * x + z1;
  z1 = z2 + b1 * x - a1 * y;
  z2 = b2 * x - a2 * y;
  return y;
}

KWeightingFilter::KWeightingFilter(std::uint32_t sampleRate) {
  const double fs = sampleRate == 0 ? 48000.0 : static_cast<double>(sampleRate);
  {
    const double vh = 1.5848647011308556;
    const double vb = 1.2587209302325617;
    const double q = 0.7071752369554196;
    const double k = std::tan(5284.078578647628 / fs);
    const double a0 = 1.0 + k / q + k * k;
    stage1_.b0 = (vh + vb * k / q + k * k) / a0;
    stage1_.b1 = 2.0 * (k * k - vh) / a0;
    stage1_.b2 = (vh - vb * k / q + k * k) / a0;
    stage1_.a1 = 2.0 * (k * k - 1.0) / a0;
    stage1_.a2 = (1.0 - k / q + k * k) / a0;
  }
  {
    const double q = 0.5003270373238773;
    const double k = std::tan(119.8061151453059 / fs);
    const double a0 = 1.0 + k / q + k * k;
    stage2_.b0 = 1.0 / a0;
    stage2_.b1 = -2.0 / a0;
    stage2_.b2 = 1.0 / a0;
    stage2_.a1 = 2.0 * (k * k - 1.0) / a0;
    stage2_.a2 = (1.0 - k / q + k * k) / a0;
  }
}

void KWeightingFilter::Reset() noexcept {
  stage1_.z1 = stage1_.z2 = 0.0;
  stage2_.z1 = stage2_.z2 = 0.0;
}

TruePeakMeter::TruePeakMeter(std::uint32_t channels) : history_(channels) {
  for (int p = 0; p < kPhases; ++p) {
    double table[kTaps];
    double sum = 0.0;
    for (int j = 0; j < kTaps; ++j) {
      const double d = p / 4.0 + j - 7.0;
      const double w = std::abs(d) < 8.0 ? 0.5 * (1.0 + std::cos(std::numbers::pi * d / 8.0)) : 0.0;
      const double sinc = std::abs(d) < 1e-12 ? 1.0 : std::sin(std::numbers::pi * d) / (std::numbers::pi * d);
      table[j] = w * sinc;
      sum += table[j];
    }
    for (int j = 0; j < kTaps; ++j) taps_[j][p] = std::abs(sum) > 1e-12 ? table[j] / sum : table[j];
  }
}

void TruePeakMeter::Push(std::uint32_t channel, float x) noexcept {
  if (channel >= history_.size()) return;
  History& h = history_[channel];
  h.head = h.head == 0 ? kTaps - 1 : h.head - 1;
  h.ring[h.head] = x;
  h.ring[h.head + kTaps] = x;
  const double* window = h.ring.data() + h.head;
  double y[kPhases] = {};
  for (int j = 0; j < kTaps; ++j) {
    for (int p = 0; p < kPhases; ++p) y[p] += window[j] * taps_[j][p];
  }
  for (int p = 0; p < kPhases; ++p) truePeak_ = std::max(truePeak_, std::abs(y[p]));
}

void TruePeakMeter::Flush() noexcept {
  for (int i = 0; i < kTaps; ++i) {
    for (std::uint32_t c = 0; c < history_.size(); ++c) Push(c, 0.0f);
  }
}

LoudnessMeter::LoudnessMeter(std::uint32_t sampleRate, std::uint32_t channels)
    : sampleRate_(sampleRate),
      channels_(channels),
      blockFrames_(std::max<std::uint64_t>(static_cast<std::uint64_t>(std::round(sampleRate * 0.1)), 1)),
      filters_(channels, KWeightingFilter(sampleRate)),
      truePeak_(channels) {}

void LoudnessMeter::Push(const float* frames, std::uint64_t count) {
  if (frames == nullptr || channels_ == 0 || count == 0) return;
  for (std::uint64_t f = 0; f < count; ++f) {
    const float* frame = frames + f * channels_;
    double sum = 0.0;
    for (std::uint32_t c = 0; c < channels_; ++c) {
      const float x = frame[c];
      if (!std::isfinite(x)) continue;
      samplePeak_ = std::max(samplePeak_, static_cast<double>(std::abs(x)));
      truePeak_.Push(c, x);
      const double y = filters_[c].Process(x);
      sum += y * y;
    }
    blockSum_ += sum;
    ++blockFill_;
    ++framesMeasured_;
    if (blockFill_ == blockFrames_) {
      blockEnergies_.push_back(blockSum_ / static_cast<double>(blockFill_));
      blockSum_ = 0.0;
      blockFill_ = 0;
    }
  }
}

LoudnessMeasurement LoudnessMeter::Finish() {
  if (blockFill_ > 0) {
    blockEnergies_.push_back(blockSum_ / static_cast<double>(blockFill_));
    blockSum_ = 0.0;
    blockFill_ = 0;
  }
  truePeak_.Flush();
  LoudnessMeasurement m;
  m.frames = framesMeasured_;
  m.channels = channels_;
  m.sampleRate = sampleRate_;
  if (framesMeasured_ == 0) return m;
  m.integratedLufs = IntegratedLoudness(blockEnergies_);
  m.shortTermMaxLufs = MaximumShortTermLoudness(blockEnergies_);
  m.momentaryMaxLufs = MaximumMomentaryLoudness(blockEnergies_);
  m.truePeakDbtp = DecibelsForAmplitude(truePeak_.TruePeak());
  m.samplePeakDb = DecibelsForAmplitude(samplePeak_);
  return m;
}

LoudnessMeasurement MeasureLoudness(std::span<const float> samples, std::uint32_t channels, std::uint32_t sampleRate) {
  if (channels == 0 || sampleRate == 0) return {};
  LoudnessMeter meter(sampleRate, channels);
  meter.Push(samples.data(), samples.size() / channels);
  return meter.Finish();
}

}  // namespace zk::audio
