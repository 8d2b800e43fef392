#include "engine/audio/AudioRateSampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioChannelInterpretation.h"
#include "framework/core/Time.h"
#include "media/decode/AudioDecoder.h"

namespace mt::engine {

namespace {

constexpr int64_t kTicksPerSecond = 254016000000;

int64_t Floor(double value) noexcept {
  return static_cast<int64_t>(std::floor(value));
}

// The source frames [a, b) an averaging output frame at `pos` covers.
void AveragingSpan(double pos, double ds, bool forward, int64_t* a, int64_t* b) noexcept {
  if (forward) {
    *a = Floor(pos);
    *b = Floor(pos + ds);
  } else {
    *a = static_cast<int64_t>(pos - ds) + 1;
    *b = Floor(pos) + 1;
  }
}

}  // namespace

double ClipAudioTempo(const mt::project::Clip& clip) noexcept {
  const zk::Rational rate = clip.speed.rate;
  if (rate.num == 0 || rate.den == 0) return 1.0;
  return std::fabs(static_cast<double>(rate.num) / static_cast<double>(rate.den));
}

bool NeedsPitchPreservingTempo(const mt::project::Clip& clip) noexcept {
  const zk::Rational rate = clip.speed.rate;
  return clip.speed.preservePitch && rate.num != 0 && rate.den != 0 && rate.num != rate.den;
}

bool SampleAudioClipAtRate(mt::media::AudioDecoder& decoder, mt::project::MediaAudioChannels interpretation,
                           const mt::project::Clip& clip, int32_t sampleRate, int32_t channels, int64_t position,
                           int64_t step, int32_t frames, float* destination, std::vector<float>& scratch,
                           std::vector<double>& positions, AudioRateWindow& window, std::string& error,
                           int64_t lookAhead) {
  window = {};
  error.clear();
  if (channels < 1 || sampleRate < 1 || frames <= 0 || destination == nullptr) return true;
  const auto width = static_cast<size_t>(channels);
  std::fill(destination, destination + static_cast<size_t>(frames) * width, 0.0f);
  positions.resize(static_cast<size_t>(frames));
  if (step == 0) step = 1;

  const int64_t clipStart = zk::TicksToSamples(clip.timelineStart, sampleRate);
  const int64_t clipEnd = zk::TicksToSamples(zk::SaturatingAdd(clip.timelineStart, clip.timelineDuration), sampleRate);
  const auto inside = [&](int64_t p) { return clipStart <= p && p < clipEnd; };
  for (int32_t i = 0; i < frames; ++i) {
    if (!inside(position + step * i)) continue;
    if (window.firstFrame < 0) window.firstFrame = i;
    window.lastFrame = i;
  }
  if (window.firstFrame < 0) return true;
  const int64_t firstAt = position + step * window.firstFrame;
  const int64_t lastAt = position + step * window.lastFrame;
  window.timelineLow = std::min(firstAt, lastAt);
  window.timelineHigh = std::max(firstAt, lastAt);

  const int64_t srcIn = zk::TicksToSamples(clip.sourceIn, sampleRate);
  const int64_t srcOut = zk::TicksToSamples(clip.sourceOut, sampleRate);
  if (srcIn >= srcOut) {
    window = {};
    return true;
  }
  const double tempo = ClipAudioTempo(clip);
  const double ds = tempo * static_cast<double>(std::llabs(step));
  const bool reverse = clip.speed.reverse;
  const bool forward = (step < 0) == reverse;

  // Map every frame inside the clip to its source position and gather the span to decode.
  int64_t lo = srcOut - 1;
  int64_t hi = srcIn;
  bool any = false;
  const auto framePosition = [&](int32_t i) { return position + step * (lookAhead + i); };
  for (int32_t i = window.firstFrame; i <= window.lastFrame; ++i) {
    const int64_t p = framePosition(i);
    if (!inside(p)) continue;
    const double d = tempo * static_cast<double>(p - clipStart);
    double pos = reverse ? static_cast<double>(srcOut - 1) - d : static_cast<double>(srcIn) + d;
    pos = std::clamp(pos, static_cast<double>(srcIn), static_cast<double>(srcOut - 1));
    positions[static_cast<size_t>(i)] = pos;
    any = true;
    if (ds >= 1.0) {
      int64_t a = 0;
      int64_t b = 0;
      AveragingSpan(pos, ds, forward, &a, &b);
      lo = std::min(lo, std::max(srcIn, a));
      hi = std::max(hi, std::min(b, srcOut) - 1);
    } else {
      lo = std::min(lo, Floor(pos));
      hi = std::max(hi, std::min(Floor(pos) + 1, srcOut - 1));
    }
  }
  if (!any) return true;
  if (hi < lo) {
    window = {};
    return true;
  }

  const auto count = static_cast<size_t>(hi - lo + 1);
  if (scratch.size() < count * width) scratch.resize(count * width);
  if (!decoder.Seek(zk::detail::MulDivRound(lo, kTicksPerSecond, sampleRate))) {
    error = decoder.LastError();
    return false;
  }
  const size_t read = decoder.ReadFrames(scratch.data(), count);
  if (read == 0 && !decoder.LastError().empty()) {
    error = decoder.LastError();
    return false;
  }
  ApplyAudioChannelInterpretation(interpretation, scratch.data(), read, channels);
  const auto got = static_cast<int64_t>(read);

  for (int32_t i = window.firstFrame; i <= window.lastFrame; ++i) {
    if (!inside(framePosition(i))) continue;
    const double pos = positions[static_cast<size_t>(i)];
    float* out = destination + static_cast<size_t>(i) * width;
    if (ds >= 1.0) {
      int64_t a = 0;
      int64_t b = 0;
      AveragingSpan(pos, ds, forward, &a, &b);
      a = std::max({a, srcIn, lo});
      b = std::min({b, srcOut, lo + got});
      if (b <= a) continue;
      for (size_t c = 0; c < width; ++c) {
        float sum = 0.0f;
        for (int64_t k = a; k < b; ++k) sum += scratch[static_cast<size_t>(k - lo) * width + c];
        out[c] = sum / static_cast<float>(b - a);
      }
    } else {
      const int64_t k = Floor(pos);
      if (k < lo || k >= lo + got) continue;
      const int64_t k2 = std::min(k + 1, srcOut - 1);
      const double f = pos - static_cast<double>(k);
      const float* s0 = scratch.data() + static_cast<size_t>(k - lo) * width;
      const float* s1 = scratch.data() + static_cast<size_t>(k2 - lo) * width;
      for (size_t c = 0; c < width; ++c) {
        out[c] = k2 < lo + got ? static_cast<float>(s0[c] + f * (static_cast<double>(s1[c]) - s0[c])) : s0[c];
      }
    }
  }
  return true;
}

}  // namespace mt::engine
