#include "framework/audio/SilenceFinding.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "framework/audio/Bands.h"

namespace zk::audio {
namespace {

struct Candidate {
  std::size_t start;
  std::size_t end;
};

float ByteLevel(std::uint8_t b) {
  return std::min(b / 255.0f, 1.0f);
}
float ByteDb(std::uint8_t b) {
  return DecibelsFromBandLevel(ByteLevel(b), -90.0f, 0.0f);
}

double NonNegative(double v) {
  return v > 0.0 ? v : 0.0;
}

// Candidates to ranges: length, leads, and merging across short gaps without a burst.
std::vector<SilenceRange> ToRanges(const std::vector<Candidate>& candidates, double sp, double duration,
                                   double minimumSilence, double leadIn, double leadOut, double minimumKeep,
                                   const std::function<bool(std::size_t)>& burst) {
  std::vector<SilenceRange> ranges;
  std::size_t lastEnd = 0;
  for (const Candidate& c : candidates) {
    const double start = sp * static_cast<double>(c.start);
    const double end = std::min(sp * static_cast<double>(c.end), duration);
    if (end - start + 1e-12 < NonNegative(minimumSilence)) continue;
    const double a = start + NonNegative(leadIn);
    const double b = end - NonNegative(leadOut);
    if (!(a < b)) continue;
    bool merge = false;
    if (!ranges.empty() &&
        sp * (static_cast<double>(c.start) - static_cast<double>(lastEnd)) < NonNegative(minimumKeep)) {
      merge = true;
      for (std::size_t r = lastEnd; r < c.start; ++r) {
        if (burst(r)) {
          merge = false;
          break;
        }
      }
    }
    if (merge) {
      ranges.back().end = b;
    } else {
      ranges.push_back({a, b});
    }
    lastEnd = c.end;
  }
  return ranges;
}

std::uint8_t RowChannelByte(const FeatureTrack& track, std::size_t row) {
  std::uint8_t best = 0;
  for (std::uint32_t c = 0; c < track.channels; ++c)
    best = std::max(best, track.channelLevels[row * track.channels + c]);
  return best;
}

bool Measurable(const FeatureTrack& track) {
  const double sp = track.SecondsPerRow();
  return track.Valid() && track.channels > 0 && track.Rows() > 0 && sp > 0.0 && std::isfinite(sp);
}

}  // namespace

std::vector<SilenceRange> FindSilence(const FeatureTrack& track, const SilenceSettings& settings) {
  if (!Measurable(track)) return {};
  const std::size_t rows = track.Rows();
  const float loud = DecibelsFromBandLevel(std::clamp(track.typicalChannelLevel, 0.0f, 1.0f), -90.0f, 0.0f);
  const float quiet = loud - std::max(settings.belowLoudDb, 0.0f);
  const float exit = quiet + std::max(settings.hysteresisDb, 0.0f);
  const float burstLevel = quiet + 20.0f;
  auto burst = [&](std::size_t r) {
    const float pd = ByteDb(track.peakLevels[r]);
    const float scale = std::max({std::abs(pd), 1.0f, std::abs(burstLevel)});
    return pd - burstLevel > scale * 9.5367431640625e-7f;
  };
  std::vector<Candidate> candidates;
  bool inRun = false;
  std::size_t s = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    const std::uint8_t cb = RowChannelByte(track, r);
    const float c = ByteLevel(cb);
    const float cd = ByteDb(cb);
    if (burst(r)) {
      if (inRun && r > s) candidates.push_back({s, r});
      inRun = false;
    } else if (inRun) {
      if (c != 0.0f && cd > exit) {
        if (r > s) candidates.push_back({s, r});
        inRun = false;
      }
    } else if (c == 0.0f || cd < quiet) {
      inRun = true;
      s = r;
    }
  }
  if (inRun && rows > s) candidates.push_back({s, rows});
  return ToRanges(candidates, track.SecondsPerRow(), track.Duration(), settings.minimumSilenceSeconds,
                  settings.leadInSeconds, settings.leadOutSeconds, settings.minimumKeepSeconds, burst);
}

double QuietestNear(const FeatureTrack& track, double time, double radius) {
  if (!Measurable(track) || !std::isfinite(time) || !(radius >= 0.0) || std::isinf(radius)) return time;
  const double sp = track.SecondsPerRow();
  const auto rows = static_cast<std::int64_t>(track.Rows());
  const double m = track.RowAt(time);
  const auto lo = static_cast<std::int64_t>(std::max(std::ceil(m - radius / sp), 0.0));
  const auto hi = std::min(static_cast<std::int64_t>(std::floor(m + radius / sp)), rows - 1);
  if (hi < lo) return time;
  std::int64_t best = lo;
  float bestScore = 2.0f;
  for (std::int64_t i = lo; i <= hi; ++i) {
    float sum = 0.0f;
    int count = 0;
    for (std::int64_t k = i - 1; k <= i + 1; ++k) {
      if (k < 0 || k >= rows) continue;
      sum += ByteLevel(RowChannelByte(track, static_cast<std::size_t>(k)));
      ++count;
    }
    const float score = sum / static_cast<float>(count);
    if (score < bestScore) {
      bestScore = score;
      best = i;
    }
  }
  return std::min(sp * static_cast<double>(best), track.Duration());
}

std::vector<SilenceRange> FindSilenceFromVad(const VadTrack& track, const VadSettings& settings) {
  const std::size_t hops = track.probabilities.size();
  if (hops == 0 || track.sampleRate != kVadSampleRate) return {};
  const float speech = std::clamp(settings.speechProbability, 0.05f, 0.95f);
  const float release = std::min(std::max(settings.releaseProbability, 0.02f), speech);
  auto probability = [&](std::size_t h) { return h < hops ? track.probabilities[h] / 255.0f : 0.0f; };
  std::vector<Candidate> candidates;
  bool inSpeech = probability(0) >= speech;
  std::size_t start = 0;
  bool open = !inSpeech;
  for (std::size_t h = 0; h < hops; ++h) {
    const float p = probability(h);
    if (inSpeech) {
      if (p < release) {
        inSpeech = false;
        open = true;
        start = h;
      }
    } else if (p >= speech) {
      inSpeech = true;
      if (open && start < h) candidates.push_back({start, h});
      open = false;
    }
  }
  if (open && start < hops) candidates.push_back({start, hops});
  return ToRanges(candidates, 0.032, static_cast<double>(track.sampleCount) / kVadSampleRate,
                  settings.minimumSilenceSeconds, settings.leadInSeconds, settings.leadOutSeconds,
                  settings.minimumKeepSeconds, [&](std::size_t h) { return probability(h) >= speech; });
}

SilenceSkip SkipSilenceAt(const VadTrack& track, double time, const VadSettings& settings) {
  if (!std::isfinite(time) || track.probabilities.empty()) return {};
  for (const SilenceRange& r : FindSilenceFromVad(track, settings)) {
    if (r.start <= time && time < r.end) return {true, r.end, r.end - time};
  }
  return {};
}

}  // namespace zk::audio
