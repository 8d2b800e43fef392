#include "framework/audio/PeakPyramid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zk::audio {

bool PeakPyramid::Empty() const noexcept {
  return channels == 0 || levels.empty() || levels.front().bins.empty();
}

std::uint64_t PeakPyramid::BinCount(std::size_t level) const noexcept {
  if (channels == 0 || level >= levels.size()) return 0;
  return levels[level].bins.size() / channels;
}

double PeakPyramid::FramesPerBin(std::size_t level) const noexcept {
  if (levels.empty()) return 0.0;
  return static_cast<double>(levels[std::min(level, levels.size() - 1)].framesPerBin);
}

double PeakPyramid::SecondsPerBin(std::size_t level) const noexcept {
  if (sampleRate == 0 || levels.empty()) return 0.0;
  return FramesPerBin(level) / static_cast<double>(sampleRate);
}

std::size_t PeakPyramid::LevelFor(double framesPerPixel) const noexcept {
  if (levels.empty() || std::isnan(framesPerPixel)) return 0;
  std::size_t best = 0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (static_cast<double>(levels[i].framesPerBin) <= framesPerPixel) best = i;
  }
  return best;
}

std::uint64_t PeakPyramid::BinForFrame(std::uint64_t frame, std::size_t level) const noexcept {
  if (levels.empty()) return 0;
  const std::uint32_t fpb = levels[std::min(level, levels.size() - 1)].framesPerBin;
  return fpb == 0 ? 0 : frame / fpb;
}

const PeakBin* PeakPyramid::At(std::size_t level, std::uint64_t bin, std::uint32_t channel) const noexcept {
  if (level >= levels.size() || channel >= channels) return nullptr;
  const auto& bins = levels[level].bins;
  if (bin > (std::numeric_limits<std::uint64_t>::max() - channel) / channels) return nullptr;
  const std::uint64_t entry = bin * channels + channel;
  return entry < bins.size() ? &bins[static_cast<std::size_t>(entry)] : nullptr;
}

const PeakBin* PeakPyramid::AtFrame(std::uint64_t frame, std::size_t level, std::uint32_t channel) const noexcept {
  if (frame >= frames) return nullptr;
  return At(level, BinForFrame(frame, level), channel);
}

PeakAccumulator::PeakAccumulator(std::uint32_t sampleRate, std::uint32_t channels,
                                 std::span<const std::uint32_t> binSizes)
    : sampleRate_(std::max<std::uint32_t>(sampleRate, 1)), channels_(std::max<std::uint32_t>(channels, 1)) {
  std::uint32_t last = 0;
  auto add = [&](std::uint32_t size) {
    LevelState level;
    level.framesPerBin = size;
    level.minimum.assign(channels_, std::numeric_limits<float>::infinity());
    level.maximum.assign(channels_, -std::numeric_limits<float>::infinity());
    level.sumSquares.assign(channels_, 0.0);
    levels_.push_back(std::move(level));
  };
  for (std::uint32_t size : binSizes) {
    if (size == 0 || size <= last) continue;
    add(size);
    last = size;
  }
  if (levels_.empty()) add(1);
}

void PeakAccumulator::Flush(LevelState& level) {
  if (level.count == 0) return;
  AppendPartial(level, channels_, level.bins);
  std::fill(level.minimum.begin(), level.minimum.end(), std::numeric_limits<float>::infinity());
  std::fill(level.maximum.begin(), level.maximum.end(), -std::numeric_limits<float>::infinity());
  std::fill(level.sumSquares.begin(), level.sumSquares.end(), 0.0);
  level.count = 0;
}

void PeakAccumulator::AppendPartial(const LevelState& level, std::uint32_t channels, std::vector<PeakBin>& bins) {
  if (level.count == 0) return;
  for (std::uint32_t c = 0; c < channels; ++c) {
    bins.push_back(PeakBin{level.minimum[c], level.maximum[c],
                           static_cast<float>(std::sqrt(level.sumSquares[c] / static_cast<double>(level.count)))});
  }
}

void PeakAccumulator::AppendInterleaved(const float* samples, std::uint64_t frames) {
  if (samples == nullptr || frames == 0) return;
  for (std::uint64_t f = 0; f < frames; ++f) {
    const float* frame = samples + f * channels_;
    for (LevelState& level : levels_) {
      for (std::uint32_t c = 0; c < channels_; ++c) {
        const float s = std::isfinite(frame[c]) ? frame[c] : 0.0f;
        level.minimum[c] = std::min(level.minimum[c], s);
        level.maximum[c] = std::max(level.maximum[c], s);
        level.sumSquares[c] += static_cast<double>(s) * static_cast<double>(s);
      }
      if (++level.count == level.framesPerBin) Flush(level);
    }
  }
  frames_ += frames;
}

PeakPyramid PeakAccumulator::Snapshot(bool complete) const {
  PeakPyramid pyramid;
  pyramid.sampleRate = sampleRate_;
  pyramid.channels = channels_;
  pyramid.frames = frames_;
  pyramid.complete = complete;
  for (const LevelState& level : levels_) {
    PeakLevel out;
    out.framesPerBin = level.framesPerBin;
    out.bins = level.bins;
    AppendPartial(level, channels_, out.bins);
    pyramid.levels.push_back(std::move(out));
  }
  return pyramid;
}

namespace {

bool IsChain(std::span<const std::uint32_t> sizes) {
  if (sizes.size() == 1) return true;
  if (sizes.size() < 2) return false;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    if (sizes[i] == 0) return false;
    if (i > 0 && (sizes[i] <= sizes[i - 1] || sizes[i] % sizes[i - 1] != 0)) return false;
  }
  return true;
}

}  // namespace

PeakPyramid BuildPeakPyramid(const float* samples, std::uint64_t frames, std::uint32_t sampleRate,
                             std::uint32_t channels, std::span<const std::uint32_t> binSizes) {
  if (!IsChain(binSizes)) {
    PeakAccumulator all(sampleRate, channels, binSizes);
    all.AppendInterleaved(samples, frames);
    return all.Snapshot(true);
  }
  PeakAccumulator finest(sampleRate, channels, binSizes.first(1));
  finest.AppendInterleaved(samples, frames);
  PeakPyramid pyramid = finest.Snapshot(true);
  const std::uint32_t ch = pyramid.channels;
  for (std::size_t i = 1; i < binSizes.size(); ++i) {
    const PeakLevel& previous = pyramid.levels.back();
    const std::uint64_t h = previous.framesPerBin;
    const std::uint64_t r = binSizes[i] / h;
    const std::uint64_t count = previous.bins.size() / ch;
    const std::uint64_t merged = (count + r - 1) / r;
    PeakLevel level;
    level.framesPerBin = binSizes[i];
    level.bins.resize(static_cast<std::size_t>(merged * ch));
    for (std::uint64_t b = 0; b < merged; ++b) {
      const std::uint64_t first = r * b;
      const std::uint64_t last = std::min(first + r, count);
      for (std::uint32_t c = 0; c < ch; ++c) {
        float lo = std::numeric_limits<float>::infinity();
        float hi = -std::numeric_limits<float>::infinity();
        double weighted = 0.0;
        double weight = 0.0;
        for (std::uint64_t k = first; k < last; ++k) {
          const PeakBin& bin = previous.bins[static_cast<std::size_t>(k * ch + c)];
          lo = std::min(lo, bin.minimum);
          hi = std::max(hi, bin.maximum);
          const double w = static_cast<double>(std::min<std::uint64_t>(h, pyramid.frames - k * h));
          weighted += static_cast<double>(bin.rms) * static_cast<double>(bin.rms) * w;
          weight += w;
        }
        PeakBin& out = level.bins[static_cast<std::size_t>(b * ch + c)];
        out.minimum = std::isfinite(lo) ? lo : 0.0f;
        out.maximum = std::isfinite(hi) ? hi : 0.0f;
        out.rms = weight > 0.0 ? static_cast<float>(std::sqrt(weighted / weight)) : 0.0f;
      }
    }
    pyramid.levels.push_back(std::move(level));
  }
  return pyramid;
}

}  // namespace zk::audio
