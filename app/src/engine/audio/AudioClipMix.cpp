#include "engine/audio/AudioClipMix.h"

#include <algorithm>
#include <cmath>

#include "framework/core/Time.h"

namespace mt::engine {

namespace {

constexpr int64_t kTicksPerSecond = 254016000000;
constexpr int32_t kMaxShortcutChannels = 8;

double CurveAt(const zk::Curve& curve, int64_t time) noexcept {
  return curve.keys.empty() ? curve.constant : curve.Evaluate(time);
}

float DecibelsToGain(double db) noexcept {
  return static_cast<float>(std::pow(10.0, db / 20.0));
}

// What the block mixes with: the clip's own curves and fades, or a direct live patch's.
struct MixSources {
  const zk::Curve* gain = nullptr;
  const zk::Curve* pan = nullptr;
  int64_t fadeIn = 0;
  int64_t fadeOut = 0;
  bool ownFades = true;
  bool hostPatch = false;
  bool hostRatioConstant = false;
  float hostRatio = 1.0f;
};

MixSources ChooseSources(const AudioClipMixJob& job) noexcept {
  const mt::project::Clip& clip = *job.clip;
  MixSources sources{&clip.audio.gainDb, &clip.audio.pan, clip.fadeIn, clip.fadeOut};
  const OverlayScratch* overlay = job.overlay;
  if (overlay != nullptr && job.hostClipId == 0) {
    if (overlay->gain != nullptr) sources.gain = overlay->gain;
    if (overlay->pan != nullptr) sources.pan = overlay->pan;
    sources.fadeIn = overlay->fadeIn;
    sources.fadeOut = overlay->fadeOut;
    sources.ownFades = false;
  } else if (overlay != nullptr && job.hostGain != nullptr && overlay->gain != nullptr) {
    // A nested clip whose host is being changed live keeps its own curves and follows
    // the host's change as a ratio.
    sources.hostPatch = true;
    if (overlay->gain->keys.empty() && job.hostGain->keys.empty()) {
      sources.hostRatioConstant = true;
      sources.hostRatio = DecibelsToGain(overlay->gain->constant - job.hostGain->constant);
    }
  }
  return sources;
}

double FadeFor(const mt::project::Clip& clip, const MixSources& sources, int64_t clipTime) noexcept {
  if (sources.ownFades) return clip.FadeGain(clipTime);
  const int64_t c = std::clamp<int64_t>(clipTime, 0, std::max<int64_t>(clip.timelineDuration, 0));
  double fade = 1.0;
  if (sources.fadeIn >= 1 && clip.fadeInOffset + c < sources.fadeIn) {
    fade = static_cast<double>(clip.fadeInOffset + c) / static_cast<double>(sources.fadeIn);
  }
  const int64_t y = clip.timelineDuration - c + clip.fadeOutBeyond;
  if (sources.fadeOut >= 1 && y < sources.fadeOut) {
    fade *= static_cast<double>(std::max<int64_t>(0, y)) / static_cast<double>(sources.fadeOut);
  }
  return fade;
}

// The frame's weight before channel levels and pan; the pan gains go to *pan.
float FrameWeight(const AudioClipMixJob& job, const MixSources& sources, uint64_t i, AudioPanGains* pan) noexcept {
  const int64_t offset = job.step * static_cast<int64_t>(i);
  int64_t clipTime = 0;
  int64_t timelineTime = 0;
  if (job.sampleRate >= 1) {
    clipTime = zk::detail::MulDivRound(job.position - job.clipStart + offset, kTicksPerSecond, job.sampleRate);
    timelineTime = zk::detail::MulDivRound(job.position + offset, kTicksPerSecond, job.sampleRate);
  }
  const float gain = DecibelsToGain(CurveAt(*sources.gain, clipTime));
  *pan = AudioPanGainsFor(CurveAt(*sources.pan, clipTime));
  double fade = FadeFor(*job.clip, sources, clipTime);
  if (job.transitions != nullptr && job.transitions->count > 0) {
    fade *= EvaluateAudioTransitionGain(*job.transitions, job.clip->id, timelineTime);
  }
  float w = static_cast<float>(fade) * gain;
  if (sources.hostPatch) {
    if (sources.hostRatioConstant) {
      w *= sources.hostRatio;
    } else {
      const int64_t hostTime = timelineTime - job.hostTimelineStart;
      w *= DecibelsToGain(CurveAt(*job.overlay->gain, hostTime) - CurveAt(*job.hostGain, hostTime));
    }
  }
  return w;
}

float ChannelWeight(const AudioClipMixJob& job, float w, const AudioPanGains& pan, int32_t channel) noexcept {
  const std::vector<double>& levels = job.clip->audio.channelLevels;
  float wc = static_cast<size_t>(channel) < levels.size() ? w * static_cast<float>(levels[channel]) : w;
  if (job.channels >= 2) {
    if (channel == 0) wc *= pan.left;
    if (channel == 1) wc *= pan.right;
  }
  return wc;
}

bool Usable(const AudioClipMixJob& job) noexcept {
  return job.clip != nullptr && job.input != nullptr && job.output != nullptr && job.frames > 0 && job.channels >= 1;
}

}  // namespace

AudioPanGains AudioPanGainsFor(double pan) noexcept {
  const double x = std::min(pan / 100.0, 1.0);
  const double theta = x < -1.0 ? 0.0 : (x + 1.0) * M_PI / 4.0;
  return {static_cast<float>(std::cos(theta)), static_cast<float>(std::sin(theta))};
}

void MixAudioClipBlockPerFrame(const AudioClipMixJob& job) noexcept {
  if (!Usable(job)) return;
  const MixSources sources = ChooseSources(job);
  const auto channels = static_cast<uint64_t>(job.channels);
  for (uint64_t i = 0; i < job.frames; ++i) {
    AudioPanGains pan;
    const float w = FrameWeight(job, sources, i, &pan);
    const float* in = job.input + i * channels;
    float* out = job.output + i * channels;
    for (int32_t c = 0; c < job.channels; ++c) {
      out[c] = std::fma(in[c], ChannelWeight(job, w, pan, c), out[c]);
    }
  }
}

void MixAudioClipBlock(const AudioClipMixJob& job) noexcept {
  if (!Usable(job)) return;
  const mt::project::Clip& clip = *job.clip;
  const bool transitions = job.transitions != nullptr && job.transitions->count > 0;
  bool constant = job.overlay == nullptr && !transitions && clip.audio.gainDb.keys.empty() &&
                  clip.audio.pan.keys.empty() && job.channels <= kMaxShortcutChannels;
  if (constant) {
    // Fade ramps rise from the head and fall towards the tail, so full gain at both ends
    // of the block means full gain throughout.
    const auto clipTimeAt = [&](uint64_t i) {
      if (job.sampleRate < 1) return int64_t{0};
      return zk::detail::MulDivRound(job.position - job.clipStart + job.step * static_cast<int64_t>(i), kTicksPerSecond,
                                     job.sampleRate);
    };
    constant = clip.FadeGain(clipTimeAt(0)) == 1.0 && clip.FadeGain(clipTimeAt(job.frames - 1)) == 1.0;
  }
  if (!constant) {
    MixAudioClipBlockPerFrame(job);
    return;
  }
  const MixSources sources = ChooseSources(job);
  AudioPanGains pan;
  const float w = FrameWeight(job, sources, 0, &pan);
  float weights[kMaxShortcutChannels];
  for (int32_t c = 0; c < job.channels; ++c) weights[c] = ChannelWeight(job, w, pan, c);
  const auto channels = static_cast<uint64_t>(job.channels);
  for (uint64_t i = 0; i < job.frames; ++i) {
    const float* in = job.input + i * channels;
    float* out = job.output + i * channels;
    for (int32_t c = 0; c < job.channels; ++c) out[c] = std::fma(in[c], weights[c], out[c]);
  }
}

}  // namespace mt::engine
