#include "engine/audio/AudioEffectProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "framework/audio/SpeechDenoise.h"
#include "framework/core/Time.h"
#include "project/effects/MakeEffect.h"

namespace mt::engine {

namespace {

using mt::project::Effect;
using mt::project::EffectType;

constexpr int64_t kTicksPerSecond = 254016000000;
constexpr int32_t kMaxFilteredChannels = 8;
constexpr int64_t kDenoiseLatency = 512;
constexpr uint64_t kDenoiseGrid = 256;

const zk::Curve& ZeroCurve() {
  static const zk::Curve zero;
  return zero;
}

const zk::Curve& ParamCurve(const Effect& effect, const wchar_t* name) {
  const mt::project::EffectParam* param = effect.Find(name);
  return param ? param->value : ZeroCurve();
}

// A denoise parameter: the effect's own, else the default denoise effect's.
const zk::Curve& DenoiseCurve(const Effect& effect, const wchar_t* name) {
  static const Effect defaults = mt::project::MakeEffect(EffectType::Denoise, 0);
  if (const auto* own = effect.Find(name)) return own->value;
  if (const auto* fallback = defaults.Find(name)) return fallback->value;
  return ZeroCurve();
}

double At(const zk::Curve& curve, int64_t tick) {
  return curve.keys.empty() ? curve.constant : curve.Evaluate(tick);
}

bool IsAudio(const Effect& effect) {
  return mt::project::DomainOf(effect.type) == mt::project::EffectDomain::Audio;
}

bool DenoiseActive(const Effect& effect) {
  const zk::Curve& strength = DenoiseCurve(effect, L"Strength");
  const zk::Curve& mode = DenoiseCurve(effect, L"Mode");
  const zk::Curve& rumble = DenoiseCurve(effect, L"Rumble Cut");
  return !strength.keys.empty() || strength.constant > 0.0 || !mode.keys.empty() || mode.constant >= 0.5 ||
         !rumble.keys.empty() || rumble.constant > 0.0;
}

constexpr const wchar_t* kDenoiseNames[17] = {L"Model",           L"Strength",        L"Material",      L"Mode",
                                              L"Reduction Limit", L"Sensitivity",     L"Smoothing",     L"Rumble Cut",
                                              L"Output Mix",      L"Music Rejection", L"Pause Ducking", L"Center Focus",
                                              L"Clarity",         L"Warmth",          L"Air",           L"De-Ess",
                                              L"Leveling"};

struct DenoiseCurves {
  std::array<const zk::Curve*, 17> curves{};
  bool animated = false;

  explicit DenoiseCurves(const Effect& effect) {
    for (size_t i = 0; i < curves.size(); ++i) {
      curves[i] = &DenoiseCurve(effect, kDenoiseNames[i]);
      animated = animated || !curves[i]->keys.empty();
    }
  }

  zk::audio::DenoiseSettings AtTick(int64_t tick) const {
    double v[17];
    for (size_t i = 0; i < curves.size(); ++i) v[i] = At(*curves[i], tick);
    zk::audio::DenoiseSettings s;
    s.fullBand = std::lround(v[0]) == 1 ? 0 : 1;
    s.strength = static_cast<float>(std::clamp(v[1] / 100.0, 0.0, 2.0));
    s.voiceMaterial = v[2] < 0.5;
    const long mode = std::lround(v[3]);
    s.mode = mode == 1   ? zk::audio::DenoiseMode::IsolateVoice
             : mode == 2 ? zk::audio::DenoiseMode::EnhanceVoice
                         : zk::audio::DenoiseMode::ReduceNoise;
    s.reductionLimitDb = static_cast<float>(v[4]);
    s.sensitivityDb = static_cast<float>(v[5]);
    s.smoothing = static_cast<float>(v[6] / 100.0);
    s.rumbleCutHz = static_cast<float>(v[7]);
    s.outputMix = static_cast<float>(v[8] / 100.0);
    s.musicRejection = static_cast<float>(v[9] / 100.0);
    s.pauseDucking = static_cast<float>(v[10] / 100.0);
    s.centerFocus = static_cast<float>(v[11] / 100.0);
    s.clarityDb = static_cast<float>(v[12]);
    s.warmthDb = static_cast<float>(v[13]);
    s.airDb = static_cast<float>(v[14]);
    s.deEss = static_cast<float>(v[15] / 100.0);
    s.leveling = static_cast<float>(v[16] / 100.0);
    if (!zk::audio::DenoiseSettingsFinite(s)) {
      zk::audio::DenoiseSettings fallback;
      fallback.fullBand = 1;
      fallback.strength = 1.0f;
      fallback.voiceMaterial = true;
      fallback.mode = zk::audio::DenoiseMode::ReduceNoise;
      fallback.reductionLimitDb = 0.0f;
      fallback.sensitivityDb = 0.0f;
      fallback.smoothing = 0.0f;
      fallback.rumbleCutHz = 0.0f;
      fallback.outputMix = 1.0f;
      fallback.musicRejection = 0.6f;
      fallback.pauseDucking = 0.5f;
      fallback.centerFocus = 0.5f;
      fallback.clarityDb = 3.0f;
      fallback.warmthDb = 1.5f;
      fallback.airDb = 2.0f;
      fallback.deEss = 0.4f;
      fallback.leveling = 0.5f;
      return fallback;
    }
    return zk::audio::ClampDenoiseSettings(s);
  }
};

struct Biquad {
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

Biquad FilterCoefficients(bool highPass, double cutoff, double resonance, int32_t rate) {
  double fc = std::isfinite(cutoff) ? cutoff : (highPass ? 80.0 : 12000.0);
  const double nyquistLimit = 0.49 * rate;
  fc = std::max(std::min(fc, nyquistLimit), std::min(20.0, nyquistLimit));
  double q = std::isfinite(resonance) ? resonance : 0.7;
  q = std::min(q, 10.0);
  const double twoQ = q < 0.1 ? 0.2 : 2.0 * q;
  const double w = 2.0 * M_PI * fc / rate;
  const double alpha = std::sin(w) / twoQ;
  const double a0 = 1.0 + alpha;
  const double c = std::cos(w);
  const double b0 = highPass ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0;
  const double b1 = highPass ? -(1.0 + c) : 1.0 - c;
  return {static_cast<float>(b0 / a0), static_cast<float>(b1 / a0), static_cast<float>(b0 / a0),
          static_cast<float>(-2.0 * c / a0), static_cast<float>((1.0 - alpha) / a0)};
}

}  // namespace

struct AudioEffectProcessor::EffectState {
  EffectType type = EffectType::Gain;
  int32_t sampleRate = 0;
  int32_t channels = 0;
  std::array<float, kMaxFilteredChannels> z1{};
  std::array<float, kMaxFilteredChannels> z2{};
  float envelope = 0.0f;
  std::unique_ptr<zk::audio::SpeechDenoise> denoiser;
  std::shared_ptr<const zk::audio::DenoiseProfile> profile;
  uint64_t denoisedFrames = 0;
  std::vector<float> denoiseOutput;
};

int64_t AudioEffectLatencyFrames(const mt::project::Clip& clip, int32_t sampleRate, int32_t channels) {
  if (sampleRate < 8000 || sampleRate > 192000 || channels < 1 || channels > 64) return 0;
  int64_t latency = 0;
  for (const Effect& effect : clip.effects) {
    if (effect.enabled && effect.type == EffectType::Denoise && DenoiseActive(effect)) latency += kDenoiseLatency;
  }
  return latency;
}

AudioEffectProcessor::AudioEffectProcessor() {
  states_.max_load_factor(1.0f);
}
AudioEffectProcessor::~AudioEffectProcessor() = default;

void AudioEffectProcessor::Reset() {
  if (!states_.empty()) states_.clear();
}

void AudioEffectProcessor::Process(const mt::project::Clip& clip, const AudioBlockTime& time, float* samples,
                                   uint64_t frames, int32_t channels) {
  if (samples == nullptr || frames == 0 || channels < 1 || time.sampleRate < 1) return;
  const int32_t filtered = std::min(channels, kMaxFilteredChannels);
  const auto width = static_cast<size_t>(channels);
  const int32_t rate = time.sampleRate;
  int64_t remaining = AudioEffectLatencyFrames(clip, rate, channels);
  size_t ran = 0;
  for (const Effect& effect : clip.effects) {
    if (!IsAudio(effect)) continue;
    if (!effect.enabled) {
      states_.erase(effect.id);
      continue;
    }
    std::unique_ptr<EffectState>& slot = states_[effect.id];
    if (!slot || slot->type != effect.type || slot->sampleRate != rate || slot->channels != channels ||
        slot->profile != effect.denoiseProfile) {
      slot = std::make_unique<EffectState>();
      slot->type = effect.type;
      slot->sampleRate = rate;
      slot->channels = channels;
      slot->profile = effect.denoiseProfile;
    }
    EffectState& state = *slot;
    ++ran;
    const int64_t base = time.position + time.step * remaining;
    const auto tickAt = [&](int64_t i) { return zk::detail::MulDivRound(base + time.step * i, kTicksPerSecond, rate); };

    switch (effect.type) {
      case EffectType::Gain: {
        const zk::Curve& gain = ParamCurve(effect, L"Gain");
        const float constant = static_cast<float>(std::pow(10.0, gain.constant / 20.0));
        for (uint64_t i = 0; i < frames; ++i) {
          const float factor =
              gain.keys.empty()
                  ? constant
                  : static_cast<float>(std::pow(10.0, gain.Evaluate(tickAt(static_cast<int64_t>(i))) / 20.0));
          for (size_t c = 0; c < width; ++c) samples[i * width + c] *= factor;
        }
        break;
      }
      case EffectType::HighPass:
      case EffectType::LowPass: {
        const bool highPass = effect.type == EffectType::HighPass;
        const zk::Curve& cutoff = ParamCurve(effect, L"Cutoff");
        const zk::Curve& resonance = ParamCurve(effect, L"Resonance");
        const bool animated = !cutoff.keys.empty() || !resonance.keys.empty();
        Biquad k = FilterCoefficients(highPass, cutoff.constant, resonance.constant, rate);
        for (uint64_t i = 0; i < frames; ++i) {
          if (animated) {
            const int64_t tick = tickAt(static_cast<int64_t>(i));
            k = FilterCoefficients(highPass, At(cutoff, tick), At(resonance, tick), rate);
          }
          for (int32_t c = 0; c < filtered; ++c) {
            float& x = samples[i * width + static_cast<size_t>(c)];
            float y = state.z1[c] + k.b0 * x;
            float z1 = state.z2[c] - k.a1 * y + k.b1 * x;
            float z2 = -k.a2 * y + k.b2 * x;
            if (!std::isfinite(y) || !std::isfinite(z1) || !std::isfinite(z2)) y = z1 = z2 = 0.0f;
            state.z1[c] = z1;
            state.z2[c] = z2;
            x = y;
          }
        }
        break;
      }
      case EffectType::Compressor: {
        const zk::Curve& thresholdDb = ParamCurve(effect, L"Threshold");
        const zk::Curve& ratioCurve = ParamCurve(effect, L"Ratio");
        const zk::Curve& attackMs = ParamCurve(effect, L"Attack");
        const zk::Curve& releaseMs = ParamCurve(effect, L"Release");
        const zk::Curve& makeupDb = ParamCurve(effect, L"Makeup");
        const bool animated = !thresholdDb.keys.empty() || !ratioCurve.keys.empty() || !attackMs.keys.empty() ||
                              !releaseMs.keys.empty() || !makeupDb.keys.empty();
        double threshold = 0, ratio = 1, attack = 0, release = 0, makeup = 1;
        const auto evaluate = [&](int64_t tick) {
          threshold = std::pow(10.0, At(thresholdDb, tick) / 20.0);
          ratio = std::max(At(ratioCurve, tick), 1.0);
          attack = std::exp(-1.0 / (std::max(At(attackMs, tick), 0.1) / 1000.0 * rate));
          release = std::exp(-1.0 / (std::max(At(releaseMs, tick), 1.0) / 1000.0 * rate));
          makeup = std::pow(10.0, At(makeupDb, tick) / 20.0);
        };
        evaluate(tickAt(0));
        for (uint64_t i = 0; i < frames; ++i) {
          if (animated && i > 0) evaluate(tickAt(static_cast<int64_t>(i)));
          float* frame = samples + i * width;
          float peak = 0.0f;
          for (int32_t c = 0; c < filtered; ++c) peak = std::max(peak, std::fabs(frame[c]));
          const double coefficient = peak > state.envelope ? attack : release;
          state.envelope = static_cast<float>(coefficient * state.envelope + (1.0 - coefficient) * peak);
          double gain = makeup;
          if (threshold > 0.0 && state.envelope > threshold) {
            gain = makeup * threshold * std::pow(state.envelope / threshold, 1.0 / ratio) / state.envelope;
          }
          for (int32_t c = 0; c < filtered; ++c) frame[c] = static_cast<float>(frame[c] * gain);
        }
        break;
      }
      case EffectType::Denoise: {
        if (!DenoiseActive(effect)) break;
        if (remaining >= kDenoiseLatency) remaining -= kDenoiseLatency;
        const DenoiseCurves curves(effect);
        if (!state.denoiser) {
          auto denoiser = std::make_unique<zk::audio::SpeechDenoise>();
          if (!denoiser->Prepare(rate, channels, curves.AtTick(tickAt(0)))) break;
          if (state.profile) denoiser->SetNoiseProfile(*state.profile);
          state.denoiser = std::move(denoiser);
          state.denoisedFrames = 0;
        }
        if (state.denoiseOutput.size() < frames * width) state.denoiseOutput.resize(frames * width);
        if (!curves.animated) {
          state.denoiser->SetSettings(curves.AtTick(tickAt(0)));
          state.denoiser->Process(samples, state.denoiseOutput.data(), frames);
          std::copy_n(state.denoiseOutput.data(), frames * width, samples);
          state.denoisedFrames += frames;
          break;
        }
        // Settings change at most once per grid cell of 256 denoised frames.
        uint64_t i = 0;
        while (i < frames) {
          const uint64_t intoCell = state.denoisedFrames % kDenoiseGrid;
          const uint64_t piece = std::min(kDenoiseGrid - intoCell, frames - i);
          state.denoiser->SetSettings(curves.AtTick(tickAt(static_cast<int64_t>(i) - static_cast<int64_t>(intoCell))));
          state.denoiser->Process(samples + i * width, state.denoiseOutput.data(), piece);
          std::copy_n(state.denoiseOutput.data(), piece * width, samples + i * width);
          state.denoisedFrames += piece;
          i += piece;
        }
        break;
      }
      default:
        break;
    }
  }
  if (ran < states_.size()) {
    std::erase_if(states_, [&clip](const auto& entry) {
      const Effect* effect = clip.FindEffect(entry.first);
      return effect == nullptr || !effect->enabled || !IsAudio(*effect);
    });
  }
}

}  // namespace mt::engine
