#include "framework/audio/FeatureTrack.h"

#include <algorithm>
#include <cmath>

namespace zk::audio {
namespace {

constexpr float kFloorDb = -90.0f;
constexpr float kCeilingDb = 0.0f;

std::uint8_t LevelByte(float level) {
  if (!(level > 0.0f)) return 0;
  if (level >= 1.0f) return 255;
  return static_cast<std::uint8_t>(level * 255.0f + 0.5f);
}

std::int8_t WaveByte(float x) {
  return static_cast<std::int8_t>(std::round(std::clamp(x, -1.0f, 1.0f) * 127.0f));
}

float Percentile95(const std::vector<std::uint8_t>& values) {
  std::uint64_t histogram[256] = {};
  for (std::uint8_t v : values) ++histogram[v];
  const auto target = static_cast<std::uint64_t>(static_cast<double>(values.size()) * 0.95);
  std::uint64_t cumulative = 0;
  for (int k = 0; k < 256; ++k) {
    cumulative += histogram[k];
    if (cumulative >= target) return static_cast<float>(k) / 255.0f;
  }
  return 1.0f;
}

}  // namespace

BandLayout FeatureBandLayout() {
  return BandLayout{kFeatureBands, 30.0f, 16000.0f};
}

double FeatureTrack::SecondsPerRow() const noexcept {
  return sampleRate == 0 ? 0.0 : static_cast<double>(kFeatureFramesPerRow) / sampleRate;
}

double FeatureTrack::Duration() const noexcept {
  return sampleRate == 0 ? 0.0 : static_cast<double>(frameCount) / sampleRate;
}

double FeatureTrack::RowAt(double seconds) const noexcept {
  const double perRow = SecondsPerRow();
  return perRow > 0.0 ? seconds / perRow : 0.0;
}

std::size_t FeatureTrack::ByteSize() const noexcept {
  return sizeof(FeatureTrack) + beatGrid.beats.size() * sizeof(double) + bands.size() + channelLevels.size() +
         peakLevels.size() + onsets.size() * sizeof(std::uint16_t) + wave.size();
}

bool FeatureTrack::Valid() const noexcept {
  const std::size_t rows = Rows();
  if (sampleRate < 1 || sampleRate > 768000 || (channels != 1 && channels != 2) || rows > kFeatureMaxRows) {
    return false;
  }
  if (bands.size() != rows * channels * kFeatureBands || channelLevels.size() != rows * channels ||
      onsets.size() != rows || wave.size() != rows * 2 * kFeatureWavePairs) {
    return false;
  }
  if (beatGrid.beats.size() > kFeatureMaxBeats || !std::isfinite(beatGrid.bpm) || !std::isfinite(beatGrid.confidence)) {
    return false;
  }
  double previous = -1.0;
  for (double t : beatGrid.beats) {
    if (!std::isfinite(t) || !(t > previous)) return false;
    previous = t;
  }
  return true;
}

FeatureBuilder::FeatureBuilder(std::uint32_t sampleRate, std::uint32_t channels, std::uint64_t rowCap)
    : sampleRate_(sampleRate),
      channels_(channels),
      rowCap_(std::min(rowCap, kFeatureMaxRows)),
      valid_(sampleRate >= 1 && sampleRate <= 768000 && (channels == 1 || channels == 2)),
      spectrum_(valid_ ? sampleRate : 0, kFeatureFftSize),
      onsets_(valid_ ? sampleRate : 0) {
  for (auto& q : queues_) q.reserve(4096);
}

void FeatureBuilder::AppendInterleaved(const float* samples, std::uint64_t frames) {
  if (!valid_ || samples == nullptr || frames == 0) return;
  frameCount_ += frames;
  const bool capped = rows_.size() >= rowCap_;
  mono_.resize(static_cast<std::size_t>(frames));
  for (std::uint64_t f = 0; f < frames; ++f) {
    float sum = 0.0f;
    for (std::uint32_t c = 0; c < channels_; ++c) {
      const float x = samples[f * channels_ + c];
      if (!capped) queues_[c].push_back(x);
      sum += x;
    }
    mono_[static_cast<std::size_t>(f)] = sum / static_cast<float>(channels_);
  }
  onsets_.Push(mono_);
  while (queues_[0].size() >= kFeatureFftSize && rows_.size() < rowCap_) {
    rows_.push_back(AnalyzeRow(spectrum_, 0, queues_[0].size()));
    for (std::uint32_t c = 0; c < channels_; ++c) {
      queues_[c].erase(queues_[c].begin(), queues_[c].begin() + kFeatureFramesPerRow);
    }
  }
  if (rows_.size() >= rowCap_) {
    // No row will ever be analysed from these samples again.
    for (auto& q : queues_) q.clear();
  }
}

FeatureBuilder::Row FeatureBuilder::AnalyzeRow(SpectrumAccumulator& spectrum, std::size_t offset,
                                               std::size_t available) const {
  Row row;
  const BandLayout layout = FeatureBandLayout();
  float window[kFeatureFftSize];
  float levels[kFeatureBands];
  const std::size_t rowFrames = std::min<std::size_t>(available, kFeatureFramesPerRow);
  for (std::uint32_t c = 0; c < channels_; ++c) {
    const std::vector<float>& q = queues_[c];
    for (std::size_t i = 0; i < kFeatureFftSize; ++i) {
      const std::size_t at = offset + i;
      window[i] = (i < available && at < q.size()) ? q[at] : 0.0f;
    }
    spectrum.Reset();
    if (spectrum.AddWindow(window) && MapSpectrumToBands(spectrum.Finish(), layout, levels, kFloorDb, kCeilingDb)) {
      for (std::uint32_t k = 0; k < kFeatureBands; ++k) row.bands[c * kFeatureBands + k] = LevelByte(levels[k]);
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < rowFrames && offset + i < q.size(); ++i) {
      sum += static_cast<double>(q[offset + i]) * q[offset + i];
    }
    row.channelLevels[c] =
        available == 0 ? 0 : LevelByte(BandLevelFromAmplitude(std::sqrt(sum / 512.0), kFloorDb, kCeilingDb));
  }
  auto mono = [&](std::size_t k) {
    float sum = 0.0f;
    for (std::uint32_t c = 0; c < channels_; ++c) {
      const std::size_t at = offset + k;
      sum += at < queues_[c].size() ? queues_[c][at] : 0.0f;
    }
    return sum / static_cast<float>(channels_);
  };
  float peak = 0.0f;
  for (std::size_t k = 0; k < rowFrames; ++k) peak = std::max(peak, std::abs(mono(k)));
  row.peakLevel = LevelByte(BandLevelFromAmplitude(peak, kFloorDb, kCeilingDb));
  for (std::size_t j = 0; j < kFeatureWavePairs; ++j) {
    float lo = 0.0f;
    float hi = 0.0f;
    bool any = false;
    for (std::size_t k = 64 * j; k < 64 * j + 64 && k < rowFrames; ++k) {
      const float v = mono(k);
      lo = any ? std::min(lo, v) : v;
      hi = any ? std::max(hi, v) : v;
      any = true;
    }
    row.wave[2 * j] = any ? WaveByte(lo) : 0;
    row.wave[2 * j + 1] = any ? WaveByte(hi) : 0;
  }
  return row;
}

FeatureTrack FeatureBuilder::Finish(bool complete) const {
  FeatureTrack track;
  if (!valid_) return track;
  track.sampleRate = sampleRate_;
  track.channels = channels_;
  track.frameCount = frameCount_;
  track.complete = complete;
  const std::uint64_t wanted = (frameCount_ + kFeatureFramesPerRow - 1) / kFeatureFramesPerRow;
  std::vector<Row> rows = rows_;
  SpectrumAccumulator tail(sampleRate_, kFeatureFftSize);
  const std::size_t queued = queues_[0].size();
  for (std::size_t offset = 0; offset <= 2560 && rows.size() < wanted && rows.size() < rowCap_; offset += 512) {
    rows.push_back(AnalyzeRow(tail, offset, queued >= offset ? queued - offset : 0));
  }
  const std::size_t n = rows.size();
  track.bands.reserve(n * channels_ * kFeatureBands);
  std::vector<std::uint8_t> rowBandPeaks(n), rowLevelPeaks(n);
  for (std::size_t r = 0; r < n; ++r) {
    const Row& row = rows[r];
    std::uint8_t bandPeak = 0;
    std::uint8_t levelPeak = 0;
    for (std::uint32_t c = 0; c < channels_; ++c) {
      for (std::uint32_t k = 0; k < kFeatureBands; ++k) {
        track.bands.push_back(row.bands[c * kFeatureBands + k]);
        bandPeak = std::max(bandPeak, row.bands[c * kFeatureBands + k]);
      }
      track.channelLevels.push_back(row.channelLevels[c]);
      levelPeak = std::max(levelPeak, row.channelLevels[c]);
    }
    track.peakLevels.push_back(row.peakLevel);
    track.wave.insert(track.wave.end(), std::begin(row.wave), std::end(row.wave));
    rowBandPeaks[r] = bandPeak;
    rowLevelPeaks[r] = levelPeak;
  }
  track.onsets.assign(n, 0);
  if (n > 0) {
    track.peakBandLevel = *std::max_element(rowBandPeaks.begin(), rowBandPeaks.end()) / 255.0f;
    track.peakChannelLevel = *std::max_element(rowLevelPeaks.begin(), rowLevelPeaks.end()) / 255.0f;
    track.typicalBandLevel = Percentile95(rowBandPeaks);
    track.typicalChannelLevel = Percentile95(rowLevelPeaks);
  }
  const std::vector<float> envelope = onsets_.Envelope();
  const float maximum = envelope.empty() ? 0.0f : *std::max_element(envelope.begin(), envelope.end());
  if (maximum > 0.0f && n > 0) {
    const float scale = 65535.0f / maximum;
    for (std::size_t i = 0; i < std::min(envelope.size(), n); ++i) {
      const float v = envelope[i];
      if (v <= 0.0f) continue;
      track.onsets[i] = v * scale >= 65535.0f ? 65535 : static_cast<std::uint16_t>(v * scale + 0.5f);
    }
  }
  const BeatDetectResult beats = onsets_.Finish(BeatDetectParams{70.0, 180.0, 0.5, 1.0});
  if (beats.bpm > 0.0 && !beats.beats.empty()) {
    track.beatGrid.bpm = beats.bpm;
    track.beatGrid.confidence = beats.confidence;
    track.beatGrid.beats.assign(
        beats.beats.begin(),
        beats.beats.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(beats.beats.size(), kFeatureMaxBeats)));
  }
  return track;
}

bool SampleFeatureBands(const FeatureTrack& track, double seconds, std::span<float> out) {
  const std::size_t rows = track.Rows();
  if (track.channels == 0 || rows == 0 || out.size() != kFeatureBands) return false;
  const double perRow = track.SecondsPerRow();
  const double p = perRow > 0.0 ? seconds / perRow : 0.0;
  std::size_t a = 0;
  std::size_t b = 0;
  float t = 0.0f;
  if (p <= 0.0) {
    a = b = 0;
  } else if (p >= static_cast<double>(rows - 1)) {
    a = b = rows - 1;
  } else {
    a = static_cast<std::size_t>(std::floor(p));
    b = a + 1;
    t = static_cast<float>(p - std::floor(p));
  }
  const std::size_t stride = static_cast<std::size_t>(track.channels) * kFeatureBands;
  for (std::uint32_t k = 0; k < kFeatureBands; ++k) {
    float sum = 0.0f;
    for (std::uint32_t c = 0; c < track.channels; ++c) {
      const float va = track.bands[a * stride + c * kFeatureBands + k];
      const float vb = track.bands[b * stride + c * kFeatureBands + k];
      sum += (va + (vb - va) * t) / 255.0f;
    }
    out[k] = sum / static_cast<float>(track.channels);
  }
  return true;
}

bool SampleFeatureWave(const FeatureTrack& track, double startSeconds, double spanSeconds, std::span<WaveSpan> out) {
  const std::size_t rows = track.Rows();
  if (track.channels == 0 || rows == 0 || !(spanSeconds > 0.0) || out.empty() || track.sampleRate == 0) {
    return false;
  }
  const double point = track.SecondsPerRow() / kFeatureWavePairs;
  const auto lastPoint = static_cast<std::int64_t>(rows * kFeatureWavePairs) - 1;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = startSeconds + static_cast<double>(i) * spanSeconds;
    auto first = static_cast<std::int64_t>(std::floor(t / point));
    auto last = std::max(first, static_cast<std::int64_t>(std::ceil((t + spanSeconds) / point)) - 1);
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, lastPoint);
    if (first > last) {
      out[i] = {0.0f, 0.0f};
      continue;
    }
    WaveSpan span{1.0f, -1.0f};
    for (std::int64_t k = first; k <= last; ++k) {
      span.min = std::min(span.min, track.wave[static_cast<std::size_t>(2 * k)] / 127.0f);
      span.max = std::max(span.max, track.wave[static_cast<std::size_t>(2 * k + 1)] / 127.0f);
    }
    out[i] = span;
  }
  return true;
}

FeatureSample SampleFeatures(const FeatureTrack& track, const FeatureSampleRequest& request) {
  FeatureSample s;
  const std::size_t rows = track.Rows();
  const double perRow = track.SecondsPerRow();
  if (track.channels == 0 || rows == 0 || !std::isfinite(request.seconds) || track.sampleRate == 0 || !(perRow > 0.0)) {
    return s;
  }
  s.valid = true;
  s.channels = track.channels;
  const double b = request.seconds / perRow;
  const double rel = request.releaseSeconds / perRow;
  const double att = request.attackSeconds / perRow;
  const auto first = static_cast<std::int64_t>(std::max(std::floor(b - rel), 0.0));
  const auto last = std::min(static_cast<std::int64_t>(std::ceil(b + att)), static_cast<std::int64_t>(rows) - 1);
  const std::size_t stride = static_cast<std::size_t>(track.channels) * kFeatureBands;
  for (std::int64_t r = first; r <= last; ++r) {
    const double d = b - static_cast<double>(r);
    double weight = 0.0;
    if (d >= 0.0) {
      weight = rel > 0.0 ? 1.0 - d / rel : (d == 0.0 ? 1.0 : 0.0);
    } else {
      weight = att > 0.0 ? 1.0 + d / att : 0.0;
    }
    if (weight <= 0.0) continue;
    const auto w = static_cast<float>(weight);
    const auto row = static_cast<std::size_t>(r);
    for (std::uint32_t k = 0; k < kFeatureBands; ++k) {
      float sum = 0.0f;
      for (std::uint32_t c = 0; c < track.channels; ++c) {
        const float v = track.bands[row * stride + c * kFeatureBands + k] / 255.0f;
        sum += v;
        if (request.perChannel) s.channelBands[c][k] = std::max(s.channelBands[c][k], w * v);
      }
      s.bands[k] = std::max(s.bands[k], w * (sum / static_cast<float>(track.channels)));
    }
    for (std::uint32_t c = 0; c < track.channels; ++c) {
      s.channelLevels[c] = std::max(s.channelLevels[c], w * (track.channelLevels[row * track.channels + c] / 255.0f));
    }
    s.peak = std::max(s.peak, w * (track.peakLevels[row] / 255.0f));
    s.onset = std::max(s.onset, w * (track.onsets[row] / 65535.0f));
  }
  s.level = std::max(s.channelLevels[0], s.channelLevels[1]);
  const BandLayout layout = FeatureBandLayout();
  const double lowEdge = layout.PositionOf(250.0);
  const double highEdge = layout.PositionOf(4000.0);
  float sums[3] = {};
  int counts[3] = {};
  for (std::uint32_t k = 0; k < kFeatureBands; ++k) {
    const double centre = k + 0.5;
    const int group = centre < lowEdge ? 0 : (centre < highEdge ? 1 : 2);
    sums[group] += s.bands[k];
    ++counts[group];
  }
  s.low = counts[0] > 0 ? sums[0] / static_cast<float>(counts[0]) : 0.0f;
  s.mid = counts[1] > 0 ? sums[1] / static_cast<float>(counts[1]) : 0.0f;
  s.high = counts[2] > 0 ? sums[2] / static_cast<float>(counts[2]) : 0.0f;
  s.beat = BeatContextAt(request.beatGrid != nullptr ? *request.beatGrid : track.beatGrid, request.seconds);
  return s;
}

BeatContext BeatContextAt(const FeatureBeatGrid& grid, double seconds) {
  BeatContext context;
  if (!(grid.bpm > 0.0) || !(grid.confidence >= 0.3) || grid.beats.size() < 2 || !std::isfinite(seconds)) {
    return context;
  }
  const double period = 60.0 / grid.bpm;
  context.valid = true;
  const auto next = std::upper_bound(grid.beats.begin(), grid.beats.end(), seconds);
  if (next == grid.beats.begin()) {
    context.beatIndex = -1;
    context.sincePrevious = 0.0;
    context.untilNext = *next - seconds;
    context.phase = context.untilNext >= period ? 0.0 : 1.0 - context.untilNext / period;
    return context;
  }
  const auto previous = next - 1;
  context.beatIndex = previous - grid.beats.begin();
  context.sincePrevious = seconds - *previous;
  context.untilNext = next != grid.beats.end() ? *next - seconds : std::max(period - context.sincePrevious, 0.0);
  const double sum = context.sincePrevious + context.untilNext;
  context.phase = sum > 0.0 ? std::min(context.sincePrevious / sum, 1.0) : 0.0;
  return context;
}

}  // namespace zk::audio
