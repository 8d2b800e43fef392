#include "framework/audio/BeatDetector.h"

#include <algorithm>
#include <cmath>

namespace zk::audio {

BeatDetector::OnsetAccumulator::OnsetAccumulator(std::uint32_t sampleRate)
    : spectrum_(sampleRate, kWindow), sampleRate_(sampleRate), valid_(spectrum_.Valid()) {
  pending_.reserve(kWindow);
}

void BeatDetector::OnsetAccumulator::Push(std::span<const float> samples) {
  if (!valid_ || samples.empty()) return;
  samplesPushed_ += samples.size();
  pending_.insert(pending_.end(), samples.begin(), samples.end());
  std::size_t at = 0;
  while (pending_.size() - at >= kWindow) {
    Analyse(std::span<const float>(pending_.data() + at, kWindow));
    at += kHop;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

void BeatDetector::OnsetAccumulator::Analyse(std::span<const float> window) {
  spectrum_.Reset();
  if (!spectrum_.AddWindow(window)) return;
  const SpectrumResult r = spectrum_.Finish();
  if (r.power.size() != kWindow / 2 + 1 || r.windowCount != 1) return;
  std::vector<float> magnitudes(r.power.size());
  for (std::size_t k = 0; k < magnitudes.size(); ++k) magnitudes[k] = std::sqrt(std::max(r.power[k], 0.0f));
  double flux = 0.0;
  if (!previousMagnitudes_.empty()) {
    for (std::size_t k = 0; k < magnitudes.size(); ++k) {
      flux += std::max(magnitudes[k] - previousMagnitudes_[k], 0.0f);
    }
  }
  envelope_.push_back(static_cast<float>(flux));
  previousMagnitudes_ = std::move(magnitudes);
}

std::vector<float> BeatDetector::OnsetAccumulator::Envelope() const {
  const std::size_t n = envelope_.size();
  if (!valid_ || n == 0) return {};
  const std::size_t r = static_cast<std::size_t>(std::max(sampleRate_ / 512.0, 1.0));
  std::vector<double> prefix(n + 1, 0.0);
  for (std::size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + envelope_[i];
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t lo = i > r ? i - r : 0;
    const std::size_t hi = std::min(n - 1, i + r);
    const double mean = (prefix[hi + 1] - prefix[lo]) / static_cast<double>(hi - lo + 1);
    out[i] = static_cast<float>(std::max(envelope_[i] - mean, 0.0));
  }
  return out;
}

BeatDetectResult BeatDetector::OnsetAccumulator::Finish(const BeatDetectParams& p) const {
  if (!(p.minimumBpm >= 20.0) || !(p.minimumBpm < p.maximumBpm) || !(p.maximumBpm <= 400.0) ||
      !(p.sensitivity >= 0.0 && p.sensitivity <= 1.0) || !(p.markersPerBeat > 0.0) || !valid_) {
    return {};
  }
  const std::vector<float> e = Envelope();
  const std::size_t n = e.size();
  if (n < 16) return {};
  const double v = sampleRate_ / 512.0;
  const double u = 60.0 * v;
  const auto shortest = static_cast<std::size_t>(std::floor(u / p.maximumBpm));
  const auto longest = static_cast<std::size_t>(std::ceil(u / p.minimumBpm));
  if (shortest < 1 || longest <= shortest || n <= longest) return {};

  const auto correlation = [&](std::size_t lag) {
    if (lag >= n) return 0.0;
    double sum = 0.0;
    for (std::size_t a = 0; a + lag < n; ++a) sum += static_cast<double>(e[a]) * e[a + lag];
    return sum / static_cast<double>(n - lag);
  };
  std::size_t bestLag = 0;
  double best = 0.0;
  double total = 0.0;
  bool first = true;
  for (std::size_t lag = shortest; lag <= longest; ++lag) {
    const double score = correlation(lag) + 0.5 * correlation(2 * lag) + 0.25 * correlation(3 * lag);
    total += score;
    if (first || score > best) {
      best = score;
      bestLag = lag;
      first = false;
    }
  }
  if (bestLag == 0 || !(best > 0.0)) return {};
  BeatDetectResult result;
  result.bpm = u / static_cast<double>(bestLag);
  const double mean = total / static_cast<double>(longest - shortest + 1);
  result.confidence = mean > 0.0 ? std::min((best - mean) / (best + 1e-9), 1.0) : 0.0;

  const std::size_t lag = bestLag;
  std::size_t phase = 0;
  double phaseSum = -1.0;
  for (std::size_t l = 0; l < lag; ++l) {
    double sum = 0.0;
    for (std::size_t i = l; i < n; i += lag) sum += e[i];
    if (sum > phaseSum) {
      phaseSum = sum;
      phase = l;
    }
  }

  double envelopeSum = 0.0;
  for (float x : e) envelopeSum += x;
  const double threshold = (envelopeSum / static_cast<double>(n)) * (0.5 + 1.5 * p.sensitivity);
  const double reach = std::max(0.1 * static_cast<double>(lag), 1.0);
  std::vector<double> positions;
  for (std::size_t y = phase; y < n; y += lag) {
    const auto lo = static_cast<std::size_t>(std::max(static_cast<double>(y) - reach, 0.0));
    const auto hi = static_cast<std::size_t>(std::min(static_cast<double>(y) + reach, static_cast<double>(n - 1)));
    std::size_t peak = y;
    float peakValue = e[y];
    for (std::size_t i = lo; i <= hi; ++i) {
      if (e[i] > peakValue) {
        peakValue = e[i];
        peak = i;
      }
    }
    positions.push_back(peakValue >= threshold ? static_cast<double>(peak) : static_cast<double>(y));
  }

  const double count = static_cast<double>(positions.size());
  result.beats.reserve(static_cast<std::size_t>(count * std::max(p.markersPerBeat, 1.0)));
  for (std::size_t step = 0;; ++step) {
    const double a = static_cast<double>(step) / p.markersPerBeat;
    if (!(a < count)) break;
    const auto j = static_cast<std::size_t>(std::floor(a));
    const double interval = j + 1 < positions.size() ? positions[j + 1] - positions[j] : static_cast<double>(lag);
    const double time = (positions[j] + interval * (a - static_cast<double>(j))) / v;
    if (result.beats.empty() || time > result.beats.back() + 1e-6) result.beats.push_back(time);
  }
  return result;
}

std::vector<float> BeatDetector::OnsetEnvelope(std::span<const float> samples, std::uint32_t sampleRate) {
  OnsetAccumulator accumulator(sampleRate);
  accumulator.Push(samples);
  return accumulator.Envelope();
}

BeatDetectResult BeatDetector::Analyze(std::span<const float> samples, std::uint32_t sampleRate,
                                       const BeatDetectParams& params) {
  OnsetAccumulator accumulator(sampleRate);
  accumulator.Push(samples);
  return accumulator.Finish(params);
}

}  // namespace zk::audio
