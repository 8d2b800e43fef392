#include "engine/audio/VisualizationInputBuilder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "framework/look/GradientRamp.h"

namespace mt::engine {

namespace {

using mt::gfx::VisualizationInput;
using mt::project::VisualizationSettings;

constexpr int32_t kWaveformStyle = 2;
constexpr uint32_t kMostBands = 512;
constexpr uint32_t kMostWavePoints = 4096;
// One analysis hop: 2048 samples at 48 kHz.
constexpr double kTapSeconds = 2048.0 / 48000.0;
constexpr int kMostTaps = 12;
constexpr double kBlendLookBack = 0.08;   // seconds
constexpr double kHistorySeconds = 1.6;   // the history always spans this long
constexpr double kReferenceFloor = 0.05;  // reference levels at or below are unusable
constexpr double kTwoPi = 2.0 * std::numbers::pi;

zk::audio::BandLayout OutputLayout(const VisualizationSettings& settings) {
  const auto count = static_cast<uint32_t>(std::clamp<int64_t>(settings.bands, 1, kMostBands));
  return {count, static_cast<float>(settings.lowFrequency), static_cast<float>(settings.highFrequency)};
}

float Clamp01(double v) {
  return v > 0.0 ? static_cast<float>(std::min(v, 1.0)) : 0.0f;
}

// The analysed sound's pieces shared by every step.
struct AnalysedContext {
  const zk::audio::FeatureTrack& track;
  zk::audio::BandLayout layout;
  double gain = 1.0;
  float smoothing = 0.0f;
  std::vector<float> scratch;

  float GainClamp(double v) const { return Clamp01(v * gain); }

  // The track's 64 feature bands carried to the output layout, smoothed and gain-clamped.
  void Bands(std::span<const float> feature, std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0f);
    if (!zk::audio::ResampleBands(feature, zk::audio::FeatureBandLayout(), layout, out)) return;
    scratch.resize(out.size());
    zk::audio::SmoothBands(out, smoothing, scratch);
    for (float& level : out) level = GainClamp(level);
  }
};

void BuildAnalysed(const zk::audio::FeatureTrack& track, const VisualizationSampleRequest& request,
                   VisualizationInput& input) {
  const VisualizationSettings& settings = request.settings;
  AnalysedContext context{track, OutputLayout(settings), 1.0, static_cast<float>(settings.smoothing), {}};
  const uint32_t bandCount = context.layout.bandCount;
  const double t = request.audioTime + settings.offset;
  const double reference = track.typicalBandLevel > kReferenceFloor ? track.typicalBandLevel
                           : track.peakBandLevel > kReferenceFloor  ? track.peakBandLevel
                                                                    : 1.0;
  context.gain = settings.sensitivity / reference;
  const bool perChannel = settings.NeedsPerChannel();

  zk::audio::FeatureSampleRequest sampling;
  sampling.seconds = t;
  sampling.attackSeconds = static_cast<float>(settings.attack);
  sampling.releaseSeconds = static_cast<float>(settings.release);
  sampling.perChannel = perChannel;
  sampling.beatGrid = request.beatGrid;
  const zk::audio::FeatureSample frame = zk::audio::SampleFeatures(track, sampling);

  // Band levels after time smoothing and frequency blend; the frame's other values stay.
  constexpr size_t kBands = zk::audio::kFeatureBands;
  float bands[kBands];
  float channelBands[2][kBands];
  std::copy_n(frame.bands, kBands, bands);
  std::copy_n(&frame.channelBands[0][0], 2 * kBands, &channelBands[0][0]);
  if (settings.timeSmoothing > 0.0005) {
    const int taps = std::clamp(static_cast<int>(std::ceil(3.0 * settings.timeSmoothing / kTapSeconds)), 1, kMostTaps);
    double sum[kBands] = {};
    double channelSum[2][kBands] = {};
    double weights = 0.0;
    for (int i = 0; i < taps; ++i) {
      zk::audio::FeatureSample tap = frame;
      if (i > 0) {
        zk::audio::FeatureSampleRequest earlier = sampling;
        earlier.seconds = t - i * kTapSeconds;
        tap = zk::audio::SampleFeatures(track, earlier);
      }
      const double w = std::exp(-i * kTapSeconds / settings.timeSmoothing);
      weights += w;
      for (size_t b = 0; b < kBands; ++b) {
        sum[b] += w * tap.bands[b];
        channelSum[0][b] += w * tap.channelBands[0][b];
        channelSum[1][b] += w * tap.channelBands[1][b];
      }
    }
    for (size_t b = 0; b < kBands; ++b) {
      bands[b] = static_cast<float>(sum[b] / weights);
      channelBands[0][b] = static_cast<float>(channelSum[0][b] / weights);
      channelBands[1][b] = static_cast<float>(channelSum[1][b] / weights);
    }
  }
  if (settings.frequencyBlend > 0.0) {
    zk::audio::FeatureSampleRequest earlier = sampling;
    earlier.seconds = t - kBlendLookBack;
    const zk::audio::FeatureSample before = zk::audio::SampleFeatures(track, earlier);
    const auto blend = static_cast<float>(settings.frequencyBlend);
    for (size_t b = 0; b < kBands; ++b) {
      bands[b] += (before.bands[b] - bands[b]) * blend;
      channelBands[0][b] += (before.channelBands[0][b] - channelBands[0][b]) * blend;
      channelBands[1][b] += (before.channelBands[1][b] - channelBands[1][b]) * blend;
    }
  }

  input.bandLevels.resize(bandCount);
  context.Bands(bands, input.bandLevels);
  if (perChannel && track.channels >= 2) {
    input.leftBandLevels.resize(bandCount);
    input.rightBandLevels.resize(bandCount);
    context.Bands(channelBands[0], input.leftBandLevels);
    context.Bands(channelBands[1], input.rightBandLevels);
  }
  if (settings.peakHold) {
    zk::audio::FeatureSampleRequest peak;
    peak.seconds = t;
    peak.attackSeconds = 0.0f;
    peak.releaseSeconds = static_cast<float>(settings.peakFall);
    peak.beatGrid = request.beatGrid;
    const zk::audio::FeatureSample held = zk::audio::SampleFeatures(track, peak);
    input.peakBandLevels.resize(bandCount);
    context.Bands(held.bands, input.peakBandLevels);
  }

  input.level = context.GainClamp(frame.level);
  input.energy = context.GainClamp(frame.peak);
  input.low = context.GainClamp(frame.low);
  input.mid = context.GainClamp(frame.mid);
  input.high = context.GainClamp(frame.high);
  input.onset = std::clamp(frame.onset, 0.0f, 1.0f);

  // The beat, thinned to every s-th beat by the cooldown.
  input.beatPhase = frame.beat.phase;
  input.secondsSinceBeat = frame.beat.sincePrevious;
  input.secondsToNextBeat = frame.beat.untilNext;
  input.beatValid = frame.beat.beatIndex >= 0 && frame.beat.valid;
  input.beatIndex = frame.beat.beatIndex;
  const zk::audio::FeatureBeatGrid& grid = request.beatGrid != nullptr ? *request.beatGrid : track.beatGrid;
  if (grid.bpm > 0.0) input.beatPeriod = 60.0 / grid.bpm;
  const double period = input.beatPeriod;
  const int64_t stride =
      period > 0.0 ? std::max<int64_t>(1, static_cast<int64_t>(std::ceil(settings.beatCooldown / period))) : 1;
  const int64_t k = frame.beat.beatIndex;
  const auto beats = static_cast<int64_t>(grid.beats.size());
  if (k >= 0 && input.beatValid) {
    const int64_t j = (k / stride) * stride;
    if (j < beats) {
      input.beatIndex = j;
      input.secondsSinceBeat = t - grid.beats[static_cast<size_t>(j)];
      input.beatPhase = input.secondsSinceBeat / period;
      input.secondsToNextBeat = std::max(period * static_cast<double>(stride) - input.secondsSinceBeat, 0.0);
      for (int m = 0; m < 4; ++m) {
        const int64_t index = j - m * stride;
        if (index < 0 || index >= beats) break;
        const double age = t - grid.beats[static_cast<size_t>(index)];
        if (age >= 0.0) {
          input.recentBeatAges.push_back(static_cast<float>(age));
          input.recentBeatIndices.push_back(static_cast<uint64_t>(index));
        }
      }
    }
  }

  const int32_t rows = settings.HistoryRows();
  if (rows > 0) {
    input.history.assign(static_cast<size_t>(rows) * bandCount, 0.0f);
    float row[kBands];
    for (int32_t i = 0; i < rows; ++i) {
      if (!zk::audio::SampleFeatureBands(track, t - i * kHistorySeconds / rows, row)) continue;
      context.Bands(row, std::span<float>(input.history).subspan(static_cast<size_t>(i) * bandCount, bandCount));
    }
  }

  if (settings.style == kWaveformStyle && request.wavePointCount > 0) {
    const uint32_t points = std::min(request.wavePointCount, kMostWavePoints);
    input.playheadIndex = static_cast<int32_t>(std::round(settings.playhead * (points - 1)));
    const double span = std::max(settings.window, 0.05) / points;
    std::vector<zk::audio::WaveSpan> spans(points);
    if (!zk::audio::SampleFeatureWave(track, t - input.playheadIndex * span, span, spans)) {
      std::fill(spans.begin(), spans.end(), zk::audio::WaveSpan{});
    }
    input.waveform.resize(points);
    const auto scaled = [&](float v) { return static_cast<float>(std::clamp(v * settings.sensitivity, -1.0, 1.0)); };
    for (uint32_t j = 0; j < points; ++j) input.waveform[j] = {scaled(spans[j].min), scaled(spans[j].max)};
  }
}

float Average(std::span<const float> levels, double from, double to) {
  const size_t count = levels.size();
  double sum = 0.0;
  size_t n = 0;
  for (size_t k = 0; k < count; ++k) {
    const double p = static_cast<double>(k) / static_cast<double>(count - 1);
    if (p < from || p > to) continue;
    sum += levels[k];
    ++n;
  }
  return n == 0 ? 0.0f : static_cast<float>(sum / static_cast<double>(n));
}

void BuildResting(const VisualizationSampleRequest& request, VisualizationInput& input) {
  const VisualizationSettings& settings = request.settings;
  const uint32_t bandCount = OutputLayout(settings).bandCount;
  input.resting = true;
  const double h = request.clockTime * settings.speed;
  std::vector<float> scratch;
  FillRestingBands(settings, h, 0.0, bandCount, settings.sensitivity, input.bandLevels, scratch);
  if (settings.NeedsPerChannel()) {
    FillRestingBands(settings, h, -0.12, bandCount, settings.sensitivity, input.leftBandLevels, scratch);
    FillRestingBands(settings, h, 0.12, bandCount, settings.sensitivity, input.rightBandLevels, scratch);
  }
  if (settings.peakHold) {
    const double v = -(settings.speed * std::max(settings.peakFall, 0.05));
    input.peakBandLevels.assign(bandCount, 0.0f);
    std::vector<float> spectrum;
    for (int step = 0; step <= 8; ++step) {
      FillRestingBands(settings, h + v * step * 0.125, 0.0, bandCount, settings.sensitivity, spectrum, scratch);
      for (uint32_t b = 0; b < bandCount; ++b) input.peakBandLevels[b] = std::max(input.peakBandLevels[b], spectrum[b]);
    }
  }

  const std::vector<float>& b = input.bandLevels;
  if (b.size() == 1) {
    input.low = Clamp01(1.15 * b[0]);
    input.level = Clamp01(1.25 * b[0]);
  } else if (b.size() > 1) {
    input.low = Clamp01(1.15 * Average(b, 0.0, 0.18));
    input.mid = Clamp01(Average(b, 0.18, 0.55));
    input.high = Clamp01(1.2 * Average(b, 0.55, 1.0));
    input.level = Clamp01(1.25 * Average(b, 0.0, 1.0));
  }
  input.energy = Clamp01(1.4 * input.level);

  const int32_t rows = settings.HistoryRows();
  if (rows > 0) {
    input.history.assign(static_cast<size_t>(rows) * bandCount, 0.0f);
    std::vector<float> row;
    for (int32_t i = 0; i < rows; ++i) {
      FillRestingBands(settings, h - settings.speed * kHistorySeconds * i / rows, 0.0, bandCount, settings.sensitivity,
                       row, scratch);
      std::copy(row.begin(), row.end(), input.history.begin() + static_cast<std::ptrdiff_t>(i) * bandCount);
    }
  }

  if (settings.style == kWaveformStyle && request.wavePointCount > 0) {
    const uint32_t points = std::min(request.wavePointCount, kMostWavePoints);
    input.playheadIndex = static_cast<int32_t>(std::round(settings.playhead * (points - 1)));
    const double span = std::max(settings.window, 0.05) / points;
    input.waveform.resize(points);
    for (uint32_t j = 0; j < points; ++j) {
      const double theta =
          kTwoPi * (request.clockTime * settings.speed + (static_cast<double>(j) - input.playheadIndex) * span);
      const double a = settings.sensitivity * (0.55 + 0.45 * std::sin(3.1 * theta)) *
                       (0.09 + 0.15 * (0.5 + 0.5 * std::sin(0.23 * theta + 1.4 * std::sin(0.071 * theta))));
      const auto clamped = static_cast<float>(std::clamp(a, -1.0, 1.0));
      input.waveform[j] = {-clamped, clamped};
    }
  }
}

}  // namespace

mt::gfx::VisualizationRamp BakeVisualizationRamp(const mt::project::Gradient& gradient, int64_t time) {
  const zk::look::GradientRamp evaluated = mt::project::EvaluateGradient(gradient, time);
  if (evaluated.colorStops.empty() && evaluated.opacityStops.empty()) return mt::gfx::VisualizationRamp::Neutral();
  const zk::look::GradientRampSampler sampler(evaluated);
  mt::gfx::VisualizationRamp ramp;
  for (int i = 0; i < mt::gfx::VisualizationRamp::kEntries; ++i) {
    const double u = static_cast<double>(i) / 255.0;
    const zk::look::GradientSample sample = sampler.Sample(zk::look::NormalizeGradientCoordinate(evaluated, u));
    float* entry = ramp.rgba.data() + static_cast<size_t>(i) * 4;
    entry[0] = static_cast<float>(sample.red);
    entry[1] = static_cast<float>(sample.green);
    entry[2] = static_cast<float>(sample.blue);
    entry[3] = static_cast<float>(sample.alpha);
  }
  return ramp;
}

void FillRestingBands(const VisualizationSettings& settings, double time, double channelOffset, uint32_t bandCount,
                      double sensitivity, std::vector<float>& out, std::vector<float>& scratch) {
  out.assign(bandCount, 0.0f);
  if (bandCount == 0) return;
  const double e = kTwoPi * time;
  const double wobble = 1.3 * std::sin(0.07 * e);
  const double pulse = 0.6 + 0.4 * std::sin(0.11 * e + 1.1);
  for (uint32_t k = 0; k < bandCount; ++k) {
    const double x =
        channelOffset + (bandCount == 1 ? 0.0 : static_cast<double>(k) / static_cast<double>(bandCount - 1));
    const double tilt = 0.18 + 0.82 * std::exp(-2.1 * x);
    const double v = std::sin(kTwoPi * (1.35 * x - 0.19 * time) + wobble);
    const double w = std::sin(kTwoPi * (4.7 * x + 0.13 * time));
    const double z = std::sin(kTwoPi * (9.0 * x - 0.37 * time));
    const double level = pulse * tilt * 0.46 *
                         (0.24 + 0.42 * (0.5 + 0.5 * v) + 0.2 * (0.5 + 0.5 * w) + 0.14 * (0.5 + 0.5 * z)) * sensitivity;
    out[k] = Clamp01(level);
  }
  scratch.resize(out.size());
  zk::audio::SmoothBands(out, static_cast<float>(settings.smoothing), scratch);
}

mt::gfx::VisualizationInput BuildVisualizationInput(const zk::audio::FeatureTrack* track,
                                                    const VisualizationSampleRequest& request,
                                                    const mt::gfx::VisualizationRamp& ramp) {
  VisualizationInput input;
  input.settings = request.settings;
  input.clockTime = request.clockTime;
  input.ramp = ramp;
  if (track != nullptr && track->channels > 0 && track->Rows() > 0) {
    BuildAnalysed(*track, request, input);
  } else {
    BuildResting(request, input);
  }
  return input;
}

}  // namespace mt::engine
