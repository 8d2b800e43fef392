#include "framework/audio/VoiceActivity.h"

#include <algorithm>
#include <cmath>

namespace zk::audio {
namespace {

float GoertzelPower(const float* x, float c) {
  float y1 = 0.0f;
  float y2 = 0.0f;
  for (std::uint32_t n = 0; n < kVadHop; ++n) {
    const float y = x[n] + c * y1 - y2;
    y2 = y1;
    y1 = y;
  }
  return y1 * y1 + y2 * y2 - c * y1 * y2;
}

}  // namespace

void VadBuilder::AppendMono16k(const float* samples, std::size_t count) {
  if (samples == nullptr || count == 0) return;
  pending_.insert(pending_.end(), samples, samples + count);
  sampleCount_ += count;
  AnalyzeHops();
}

void VadBuilder::AppendInterleaved(const float* samples, std::size_t frames, std::uint32_t channels,
                                   std::uint32_t sampleRate) {
  if (samples == nullptr || frames == 0 || channels == 0 || sampleRate == 0) return;
  if (channels == 1 && sampleRate == kVadSampleRate) {
    AppendMono16k(samples, frames);
    return;
  }
  if (inputRate_ != 0 && inputRate_ != sampleRate) {
    resampleInput_.clear();
    resamplePosition_ = 0.0;
  }
  inputRate_ = sampleRate;
  for (std::size_t f = 0; f < frames; ++f) {
    float sum = 0.0f;
    for (std::uint32_t c = 0; c < channels; ++c) sum += samples[f * channels + c];
    resampleInput_.push_back(channels == 1 ? sum : sum / static_cast<float>(channels));
  }
  resampled_.clear();
  const double step = static_cast<double>(inputRate_) / kVadSampleRate;
  while (resamplePosition_ + 1.0 < static_cast<double>(resampleInput_.size())) {
    const auto i = static_cast<std::size_t>(std::floor(resamplePosition_));
    const auto f = static_cast<float>(resamplePosition_ - static_cast<double>(i));
    resampled_.push_back(resampleInput_[i] + (resampleInput_[i + 1] - resampleInput_[i]) * f);
    resamplePosition_ += step;
  }
  if (resamplePosition_ >= 1.0) {
    const auto drop = static_cast<std::size_t>(std::floor(resamplePosition_));
    if (drop <= resampleInput_.size()) {
      resampleInput_.erase(resampleInput_.begin(), resampleInput_.begin() + static_cast<std::ptrdiff_t>(drop));
      resamplePosition_ -= static_cast<double>(drop);
    }
  }
  AppendMono16k(resampled_.data(), resampled_.size());
}

void VadBuilder::AnalyzeHops() {
  std::size_t at = 0;
  while (pending_.size() - at >= kVadHop) {
    const float* x = pending_.data() + at;
    int crossings = 0;
    for (std::uint32_t n = 1; n < kVadHop; ++n) {
      if ((x[n - 1] < 0.0f) != (x[n] < 0.0f)) ++crossings;
    }
    const float zcr = static_cast<float>(crossings) / 512.0f;
    double energy = 0.0;
    for (std::uint32_t n = 0; n < kVadHop; ++n) energy += static_cast<double>(x[n]) * x[n];
    const auto rms = static_cast<float>(std::sqrt(energy / 512.0));
    const float power = std::max(GoertzelPower(x, 1.9811387f) + GoertzelPower(x, 0.90798086f), 0.0f);
    const float score = 1.8f * power / (512.0f * static_cast<float>(energy) + 1e-8f) +
                        2.4f * (std::log(rms + 1e-6f) + 4.2f) - 3.2f * zcr;
    float p;
    if (score > 16.0f) {
      p = 0.38f;
    } else if (score < -16.0f) {
      p = 0.0f;
    } else {
      p = 0.38f / (1.0f + std::exp(-score));
    }
    smoothed_ = 0.62f * smoothed_ + p;
    std::uint8_t byte;
    if (smoothed_ <= 0.0f) {
      byte = 0;
    } else if (smoothed_ >= 1.0f) {
      byte = 255;
    } else {
      byte = static_cast<std::uint8_t>(smoothed_ * 255.0f + 0.5f);
    }
    probabilities_.push_back(byte);
    at += kVadHop;
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

VadTrack VadBuilder::Finish(bool complete) {
  if (!pending_.empty()) {
    pending_.resize(kVadHop, 0.0f);
    AnalyzeHops();
  }
  VadTrack track;
  track.sampleCount = sampleCount_;
  track.complete = complete;
  track.probabilities = std::move(probabilities_);
  *this = VadBuilder();
  return track;
}

VadTrack BuildVadTrack(std::span<const float> samples, const std::atomic<bool>* cancel) {
  VadBuilder builder;
  for (std::size_t at = 0; at < samples.size(); at += 4096) {
    if (cancel != nullptr && cancel->load()) return VadTrack{};
    builder.AppendMono16k(samples.data() + at, std::min<std::size_t>(4096, samples.size() - at));
  }
  return builder.Finish(true);
}

bool VadEngineAvailable() {
  return true;
}
std::string VadUnavailableReason() {
  return {};
}

}  // namespace zk::audio
