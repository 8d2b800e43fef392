#include "framework/audio/SpeechDenoise.h"

#include "framework/audio/Fft.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zk::audio {
namespace {

constexpr std::size_t kFrame = SpeechDenoise::kFrame;
constexpr std::size_t kBins = kDenoiseBins;

float Smoothstep(float x) {
  const float y = std::clamp(x, 0.0f, 1.0f);
  return y * y * (3.0f - 2.0f * y);
}

}  // namespace

bool DenoiseSettingsFinite(const DenoiseSettings& s) {
  const float values[] = {
      s.strength,     s.reductionLimitDb, s.sensitivityDb, s.smoothing, s.rumbleCutHz, s.outputMix, s.musicRejection,
      s.pauseDucking, s.centerFocus,      s.clarityDb,     s.warmthDb,  s.airDb,       s.deEss,     s.leveling};
  return std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); });
}

DenoiseSettings ClampDenoiseSettings(DenoiseSettings s) {
  s.strength = std::clamp(s.strength, 0.0f, kDenoiseMaximumStrength);
  if (s.mode != DenoiseMode::IsolateVoice && s.mode != DenoiseMode::EnhanceVoice) s.mode = DenoiseMode::ReduceNoise;
  s.reductionLimitDb = std::clamp(s.reductionLimitDb, 0.0f, kDenoiseMaximumReductionDb);
  s.sensitivityDb = std::clamp(s.sensitivityDb, -kDenoiseSensitivityRangeDb, 12.0f);
  s.smoothing = std::clamp(s.smoothing, 0.0f, 1.0f);
  s.rumbleCutHz = std::clamp(s.rumbleCutHz, 0.0f, kDenoiseMaximumRumbleHz);
  s.outputMix = std::clamp(s.outputMix, 0.0f, 1.0f);
  s.musicRejection = std::clamp(s.musicRejection, 0.0f, 1.0f);
  s.pauseDucking = std::clamp(s.pauseDucking, 0.0f, 1.0f);
  s.centerFocus = std::clamp(s.centerFocus, 0.0f, 1.0f);
  s.clarityDb = std::clamp(s.clarityDb, 0.0f, kDenoiseMaximumClarityDb);
  s.warmthDb = std::clamp(s.warmthDb, -kDenoiseToneRangeDb, 12.0f);
  s.airDb = std::clamp(s.airDb, -12.0f, 12.0f);
  s.deEss = std::clamp(s.deEss, 0.0f, 1.0f);
  s.leveling = std::clamp(s.leveling, 0.0f, 1.0f);
  return s;
}

// What the voice modes and the rumble filter derive at Prepare and carry from
// frame to frame.
struct SpeechDenoise::VoiceState {
  double hop = 0.0;  // seconds
  std::size_t speechLo = 1, speechHi = 1, bandLo = 1, bandHi = 1;
  int burstLimit = 2;
  int confirmation = 1;
  int decimation = 1;
  std::size_t pitchWindow = 0, shortestLag = 2, longestLag = 2;
  std::vector<float> pitch;
  std::vector<float> speechBand, clarity, warmth, air, sibilance;
  std::vector<float> noiseGain, held, fast, slow, fluctuation, preBurst, midPower, sidePower, isolation, tone;
  double elapsed = 0.0;
  float bandAverage = 0.0f;
  int burstCount = 0;
  bool burstLatch = false;
  float level = 0.0f, floor = 0.0f, peak = 0.0f, slowLevel = 0.0f, steadyTime = 0.0f;
  int voicedCount = 0;
  float hangover = 0.2f;
  bool active = true;
  float envelope = 1.0f;
  float speechAverage = 0.0f, deEssGain = 1.0f, levelingLevel = 0.0f, levelingGain = 1.0f;
  float previousMix = 1.0f;
  float toneClarity = 0.0f, toneWarmth = 0.0f, toneAir = 0.0f;
  bool toneReady = false;
  float pitchSum = 0.0f;
  int pitchCount = 0;
  float pitchPrevious = 0.0f, pitchOutput = 0.0f;
  float rumbleCorner = 0.0f;
  float rb0 = 0, rb1 = 0, rb2 = 0, ra1 = 0, ra2 = 0;
  std::vector<float> rumbleState;  // channel x 2

  float C(double tau) const { return static_cast<float>(1.0 - std::exp(-hop / tau)); }

  void Prepare(int rate, int channels) {
    hop = static_cast<double>(kHop) / rate;
    const double spacing = static_cast<double>(rate) / kFrame;
    auto bin = [&](double hz) { return static_cast<std::size_t>(std::clamp(std::round(hz / spacing), 1.0, 256.0)); };
    speechLo = bin(150);
    speechHi = std::max(bin(4000), speechLo);
    bandLo = bin(300);
    bandHi = std::max(bin(8000), bandLo);
    burstLimit = std::max(static_cast<int>(std::ceil(0.012 / hop)), 2);
    confirmation = std::max(static_cast<int>(std::ceil(0.012 / hop)), 1);
    decimation = std::max(rate / 8000, 1);
    const double r = static_cast<double>(rate) / decimation;
    pitchWindow = static_cast<std::size_t>(std::round(0.032 * r));
    shortestLag = std::max<std::size_t>(static_cast<std::size_t>(std::floor(r / 400)), 2);
    longestLag = std::max(static_cast<std::size_t>(std::ceil(r / 80)), shortestLag);
    pitch.assign(pitchWindow + longestLag, 0.0f);
    auto curve = [&](std::vector<float>& v, auto f) {
      v.resize(kBins);
      for (std::size_t i = 0; i < kBins; ++i) v[i] = f(static_cast<float>(i * spacing), i);
    };
    curve(speechBand, [](float f, std::size_t) {
      return Smoothstep((f - 60.0f) / 80.0f) * (1.0f - Smoothstep((f - 9000.0f) / 5000.0f));
    });
    curve(clarity, [](float f, std::size_t i) {
      if (i == 0 || !(f > 0.0f)) return 0.0f;
      const float x = std::log2(f / 3500.0f) / 0.6f;
      return std::exp(-0.5f * x * x);
    });
    curve(warmth, [](float f, std::size_t) { return 1.0f / (1.0f + (f / 250.0f) * (f / 250.0f)); });
    curve(air, [](float f, std::size_t) {
      const float q = (f / 9000.0f) * (f / 9000.0f);
      return q / (1.0f + q);
    });
    curve(sibilance, [](float f, std::size_t) {
      return Smoothstep((f - 4000.0f) / 1500.0f) * (1.0f - Smoothstep((f - 9500.0f) / 2500.0f));
    });
    for (auto* v :
         {&noiseGain, &held, &fast, &slow, &fluctuation, &preBurst, &midPower, &sidePower, &isolation, &tone}) {
      v->assign(kBins, 0.0f);
    }
    rumbleState.assign(static_cast<std::size_t>(channels) * 2, 0.0f);
    Reset();
  }

  void Reset() {
    std::fill(pitch.begin(), pitch.end(), 0.0f);
    for (auto* v : {&held, &fast, &slow, &preBurst, &midPower, &sidePower}) std::fill(v->begin(), v->end(), 0.0f);
    for (auto* v : {&noiseGain, &fluctuation, &isolation, &tone}) std::fill(v->begin(), v->end(), 1.0f);
    std::fill(rumbleState.begin(), rumbleState.end(), 0.0f);
    elapsed = 0.0;
    bandAverage = 0.0f;
    burstCount = 0;
    burstLatch = false;
    level = floor = peak = slowLevel = steadyTime = 0.0f;
    voicedCount = 0;
    hangover = 0.2f;
    active = true;
    envelope = 1.0f;
    speechAverage = 0.0f;
    deEssGain = 1.0f;
    levelingLevel = 0.0f;
    levelingGain = 1.0f;
    previousMix = 1.0f;
    toneReady = false;
    pitchSum = 0.0f;
    pitchCount = 0;
    pitchPrevious = pitchOutput = 0.0f;
    rumbleCorner = 0.0f;
    rb0 = rb1 = rb2 = ra1 = ra2 = 0.0f;
  }

  std::size_t Bytes() const {
    std::size_t bytes = sizeof(*this) + pitch.capacity() * sizeof(float) + rumbleState.capacity() * sizeof(float);
    for (const auto* v : {&speechBand, &clarity, &warmth, &air, &sibilance, &noiseGain, &held, &fast, &slow,
                          &fluctuation, &preBurst, &midPower, &sidePower, &isolation, &tone}) {
      bytes += v->capacity() * sizeof(float);
    }
    return bytes;
  }
};

SpeechDenoise::SpeechDenoise() = default;
SpeechDenoise::~SpeechDenoise() = default;
SpeechDenoise::SpeechDenoise(SpeechDenoise&&) noexcept = default;
SpeechDenoise& SpeechDenoise::operator=(SpeechDenoise&&) noexcept = default;

bool SpeechDenoise::Prepare(int sampleRate, int channels, DenoiseSettings settings) {
  if (sampleRate < 8000 || sampleRate > 192000 || channels < 1 || channels > 64 || !DenoiseSettingsFinite(settings)) {
    return false;
  }
  settings_ = ClampDenoiseSettings(settings);
  sampleRate_ = sampleRate;
  channels_ = channels;
  const auto ch = static_cast<std::size_t>(channels);
  window_.resize(kFrame);
  for (std::size_t i = 0; i < kFrame; ++i) {
    window_[i] = std::sqrt(std::max(
        0.0f, 0.5f - 0.5f * std::cos(2.0f * static_cast<float>(std::numbers::pi) * static_cast<float>(i) / 512.0f)));
  }
  input_.assign(ch * kFrame, 0.0f);
  overlap_.assign(ch * kFrame, 0.0f);
  delay_.assign(ch * kFrame, 0.0f);
  spectrum_.assign(ch * 2 * kFrame, 0.0f);
  gains_.assign(kBins, 1.0f);
  magnitude_.assign(kBins, 0.0f);
  noise_.assign(kBins, 1e-6f);
  tilt_.assign(ch, 0.0f);
  if (!voice_) voice_ = std::make_unique<VoiceState>();
  voice_->Prepare(sampleRate, channels);
  prepared_ = true;
  Reset();
  return true;
}

void SpeechDenoise::SetSettings(DenoiseSettings settings) {
  if (!DenoiseSettingsFinite(settings)) return;
  settings_ = ClampDenoiseSettings(settings);
}

DenoiseProfile SpeechDenoise::NoiseProfile() const {
  DenoiseProfile profile;
  profile.sampleRate = static_cast<std::uint32_t>(sampleRate_);
  profile.noiseSpectrum = prepared_ ? noise_ : std::vector<float>(kBins, 0.0f);
  return profile;
}

bool SpeechDenoise::SetNoiseProfile(const DenoiseProfile& profile) {
  if (!prepared_ || profile.sampleRate < 8000 || profile.sampleRate > 384000 || profile.noiseSpectrum.size() != kBins) {
    return false;
  }
  for (float v : profile.noiseSpectrum) {
    if (!std::isfinite(v) || v < 0.0f || v > 1e6f) return false;
  }
  const auto& bins = profile.noiseSpectrum;
  for (std::size_t i = 0; i < kBins; ++i) {
    const double x = static_cast<double>(i) * sampleRate_ / profile.sampleRate;
    if (x < 256.0) {
      const auto k = static_cast<std::size_t>(std::floor(x));
      const auto f = static_cast<float>(x - static_cast<double>(k));
      noise_[i] = bins[k] + (bins[k + 1] - bins[k]) * f;
    } else if (x == 256.0) {
      noise_[i] = bins[256];
    } else {
      noise_[i] = 1e-6f;
    }
  }
  return true;
}

void SpeechDenoise::Reset() {
  if (!prepared_) return;
  std::fill(input_.begin(), input_.end(), 0.0f);
  std::fill(overlap_.begin(), overlap_.end(), 0.0f);
  std::fill(delay_.begin(), delay_.end(), 0.0f);
  std::fill(spectrum_.begin(), spectrum_.end(), 0.0f);
  std::fill(gains_.begin(), gains_.end(), 1.0f);
  std::fill(magnitude_.begin(), magnitude_.end(), 0.0f);
  std::fill(noise_.begin(), noise_.end(), 1e-6f);
  std::fill(tilt_.begin(), tilt_.end(), 0.0f);
  voice_->Reset();
  gathered_ = 0;
  readPosition_ = 0;
  writeLead_ = kHop;
}

std::size_t SpeechDenoise::PreparedStorageBytes() const {
  std::size_t bytes = 0;
  for (const auto* v : {&input_, &overlap_, &delay_, &window_, &spectrum_, &gains_, &magnitude_, &noise_, &tilt_}) {
    bytes += v->capacity() * sizeof(float);
  }
  return bytes + (voice_ ? voice_->Bytes() : 0);
}

std::size_t SpeechDenoise::Process(const float* input, float* output, std::size_t frames) {
  if (!prepared_ || input == nullptr || output == nullptr || frames == 0) return 0;
  const auto ch = static_cast<std::size_t>(channels_);
  std::size_t done = 0;
  while (done < frames) {
    const std::size_t piece = std::min(frames - done, kHop - gathered_);
    for (std::size_t c = 0; c < ch; ++c) {
      float* frame = input_.data() + c * kFrame + kHop + gathered_;
      for (std::size_t k = 0; k < piece; ++k) frame[k] = input[(done + k) * ch + c];
    }
    gathered_ += piece;
    if (gathered_ == kHop) {
      RunFrame();
      gathered_ = 0;
    }
    for (std::size_t k = 0; k < piece; ++k) {
      for (std::size_t c = 0; c < ch; ++c) output[(done + k) * ch + c] = delay_[c * kFrame + readPosition_];
      readPosition_ = (readPosition_ + 1) % kFrame;
    }
    writeLead_ -= piece;
    done += piece;
  }
  return frames;
}

void SpeechDenoise::UpdateRumble() {
  VoiceState& v = *voice_;
  const float corner = settings_.rumbleCutHz;
  if (corner == v.rumbleCorner) return;
  if (corner <= 0.0f || v.rumbleCorner <= 0.0f) std::fill(v.rumbleState.begin(), v.rumbleState.end(), 0.0f);
  v.rumbleCorner = corner;
  if (corner <= 0.0f) return;
  const double f = std::min(static_cast<double>(corner), 0.45 * sampleRate_);
  const double w0 = 2.0 * std::numbers::pi * f / sampleRate_;
  const double alpha = std::sin(w0) / (2.0 * (1.0 / std::sqrt(2.0)));
  const double a0 = 1.0 + alpha;
  const double cw = std::cos(w0);
  v.rb0 = static_cast<float>((1.0 + cw) / 2.0 / a0);
  v.rb1 = static_cast<float>(-(1.0 + cw) / a0);
  v.rb2 = v.rb0;
  v.ra1 = static_cast<float>(-2.0 * cw / a0);
  v.ra2 = static_cast<float>((1.0 - alpha) / a0);
}

void SpeechDenoise::FeedPitch() {
  VoiceState& v = *voice_;
  const auto ch = static_cast<std::size_t>(channels_);
  float fresh[kHop];
  std::size_t count = 0;
  for (std::size_t k = 0; k < kHop; ++k) {
    float mean = 0.0f;
    for (std::size_t c = 0; c < ch; ++c) mean += input_[c * kFrame + kHop + k];
    v.pitchSum += mean / static_cast<float>(ch);
    if (++v.pitchCount == v.decimation) {
      const float x = v.pitchSum / static_cast<float>(v.decimation);
      v.pitchSum = 0.0f;
      v.pitchCount = 0;
      const float y = x - v.pitchPrevious + 0.97f * v.pitchOutput;
      v.pitchPrevious = x;
      v.pitchOutput = y;
      fresh[count++] = y;
    }
  }
  const std::size_t size = v.pitch.size();
  if (count >= size) {
    std::copy(fresh + count - size, fresh + count, v.pitch.begin());
  } else {
    std::copy(v.pitch.begin() + static_cast<std::ptrdiff_t>(count), v.pitch.end(), v.pitch.begin());
    std::copy(fresh, fresh + count, v.pitch.end() - static_cast<std::ptrdiff_t>(count));
  }
}

float SpeechDenoise::Harmonicity() const {
  const VoiceState& v = *voice_;
  const std::size_t n = v.pitch.size();
  const std::size_t a = v.pitchWindow;
  const float* x = v.pitch.data();
  double energy = 0.0;
  for (std::size_t k = n - a; k < n; ++k) energy += static_cast<double>(x[k]) * x[k];
  if (energy < static_cast<double>(a) * 1e-9) return 0.0f;
  float best = 0.0f;
  bool any = false;
  for (std::size_t lag = v.shortestLag; lag <= v.longestLag; ++lag) {
    double cross = 0.0;
    double lagged = 0.0;
    for (std::size_t k = n - a; k < n; ++k) {
      cross += static_cast<double>(x[k]) * x[k - lag];
      lagged += static_cast<double>(x[k - lag]) * x[k - lag];
    }
    if (!(cross > 0.0)) continue;
    const auto r = static_cast<float>(cross / std::sqrt(energy * lagged + 1e-20));
    if (!any || r > best) best = r;
    any = true;
  }
  return any ? best : 0.0f;
}

bool SpeechDenoise::Presence(float s, float harmonicity, bool burst) {
  VoiceState& v = *voice_;
  const auto hop = static_cast<float>(v.hop);
  v.level += v.C(0.030) * (s - v.level);
  if (v.level < v.floor) {
    v.floor += v.C(0.080) * (v.level - v.floor);
  } else {
    v.floor += (v.elapsed < 1.5 ? v.C(0.4) : v.C(4.0)) * (v.level - v.floor);
  }
  if (v.level > v.peak) {
    v.peak = v.level;
  } else {
    v.peak += v.C(8.0) * (v.level - v.peak);
  }
  v.slowLevel += v.C(0.150) * (v.level - v.slowLevel);
  bool steady = false;
  if (std::abs(v.level - v.slowLevel) < 0.2f * v.slowLevel) {
    v.steadyTime += hop;
    steady = v.steadyTime >= 0.2f;
  } else {
    v.steadyTime = 0.0f;
  }
  const bool voiced = !burst && v.level > 1e-9f && v.level > v.floor * (v.active ? 1.6f : 2.5f) &&
                      v.level > v.peak * 0.001f && harmonicity >= 0.35f && !steady;
  bool speech = false;
  if (voiced) {
    ++v.voicedCount;
    if (v.active || v.voicedCount >= v.confirmation) {
      v.hangover = 0.2f;
      v.active = true;
      v.envelope += v.C(0.008) * (1.0f - v.envelope);
      return true;
    }
    speech = true;
  } else {
    v.voicedCount = 0;
  }
  const bool wasHeld = v.hangover > 0.0f;
  v.hangover = std::max(v.hangover - hop, 0.0f);
  v.active = wasHeld;
  const float target = v.active ? 1.0f : 0.0f;
  v.envelope += (target > v.envelope ? v.C(0.008) : v.C(0.100)) * (target - v.envelope);
  return speech;
}

void SpeechDenoise::IsolateStage(float) {
  VoiceState& v = *voice_;
  const float rejection = settings_.musicRejection;
  const float focus = settings_.centerFocus;
  const float ducking = settings_.pauseDucking;
  const float floorGain = rejection > 0.0f ? std::pow(10.0f, -2.0f * rejection) : 1.0f;
  double bandPower = 0.0;
  float bandPeak = 0.0f;
  for (std::size_t i = v.bandLo; i <= v.bandHi; ++i) {
    const float p = magnitude_[i] * magnitude_[i];
    bandPower += p;
    bandPeak = std::max(bandPeak, p);
  }
  const auto band = static_cast<float>(bandPower);
  const auto bandBins = static_cast<float>(v.bandHi - v.bandLo + 1);
  bool burst = false;
  if (band <= 6.3f * v.bandAverage) {
    v.burstCount = 0;
    v.burstLatch = false;
    v.bandAverage += v.C(0.030) * (band - v.bandAverage);
  } else if (rejection > 0.0f && !v.burstLatch && v.elapsed >= 0.05 && bandPeak < 12.0f * band / bandBins) {
    burst = true;
    if (++v.burstCount >= v.burstLimit) v.burstLatch = true;
  } else {
    v.bandAverage += v.C(0.030) * (band - v.bandAverage);
  }
  const bool stereo = channels_ == 2;
  const float* lRe = spectrum_.data();
  const float* lIm = lRe + kFrame;
  const float* rRe = stereo ? spectrum_.data() + 2 * kFrame : nullptr;
  const float* rIm = stereo ? rRe + kFrame : nullptr;
  for (std::size_t i = 0; i < kBins; ++i) {
    const float m = magnitude_[i];
    float& fast = v.fast[i];
    float& slow = v.slow[i];
    float& phi = v.fluctuation[i];
    float& held = v.held[i];
    fast += v.C(0.040) * (m - fast);
    slow += v.C(0.250) * (fast - slow);
    phi += v.C(0.200) * (std::min(std::abs(fast - slow) / (slow + 1e-9f), 2.0f) - phi);
    if (fast < held) {
      held += v.C(0.120) * (fast - held);
    } else {
      held += (v.C(0.150) * std::clamp(1.0f - 4.0f * phi, 0.0f, 1.0f) + v.C(1.5)) * (fast - held);
    }
    const float r = 1.15f * held / (std::max(fast, m / 1.6f) + 1e-9f);
    float gain = std::sqrt(std::max(1.0f - r * r, 0.0f));
    if (burst) {
      gain *= std::min((2.0f * v.preBurst[i] + 1e-9f) / (m + 1e-9f), 1.0f);
    } else {
      v.preBurst[i] += v.C(0.030) * (m - v.preBurst[i]);
    }
    gain *= 1.0f - rejection * (1.0f - v.speechBand[i]);
    float w = std::max(gain, floorGain);
    if (stereo) {
      const float midRe = lRe[i] + rRe[i];
      const float midIm = lIm[i] + rIm[i];
      const float sideRe = lRe[i] - rRe[i];
      const float sideIm = lIm[i] - rIm[i];
      v.midPower[i] += v.C(0.040) * (midRe * midRe + midIm * midIm - v.midPower[i]);
      v.sidePower[i] += v.C(0.040) * (sideRe * sideRe + sideIm * sideIm - v.sidePower[i]);
      if (focus > 0.0f) {
        const float ratio = std::max(v.midPower[i] - v.sidePower[i], 0.0f) / (v.midPower[i] + v.sidePower[i] + 1e-20f);
        w = std::min(w, std::max(std::pow(ratio, 2.0f * focus), 0.01f));
      }
    }
    float& g = v.isolation[i];
    g += (w > g ? v.C(0.004) : v.C(0.040)) * (w - g);
  }
  double speechPower = 0.0;
  for (std::size_t i = v.speechLo; i <= v.speechHi; ++i) {
    const double x = static_cast<double>(v.isolation[i]) * magnitude_[i] * gains_[i];
    speechPower += x * x;
  }
  Presence(static_cast<float>(speechPower * std::ldexp(1.0, -16)), Harmonicity(), burst);
  const float duck = std::pow(10.0f, -30.0f * ducking * (1.0f - v.envelope) / 20.0f);
  for (std::size_t i = 0; i < kBins; ++i) gains_[i] *= duck * v.isolation[i];
}

void SpeechDenoise::EnhanceStage() {
  VoiceState& v = *voice_;
  if (!v.toneReady || v.toneClarity != settings_.clarityDb || v.toneWarmth != settings_.warmthDb ||
      v.toneAir != settings_.airDb) {
    for (std::size_t i = 0; i < kBins; ++i) {
      v.tone[i] = std::pow(
          10.0f,
          (settings_.clarityDb * v.clarity[i] + settings_.warmthDb * v.warmth[i] + settings_.airDb * v.air[i]) / 20.0f);
    }
    v.toneClarity = settings_.clarityDb;
    v.toneWarmth = settings_.warmthDb;
    v.toneAir = settings_.airDb;
    v.toneReady = true;
  }
  double speechPower = 0.0;
  double sibilancePower = 0.0;
  for (std::size_t i = 0; i < kBins; ++i) {
    const double x = static_cast<double>(magnitude_[i]) * gains_[i];
    if (i >= v.speechLo && i <= v.speechHi) speechPower += x * x;
    sibilancePower += x * x * v.sibilance[i];
  }
  const auto s = static_cast<float>(speechPower * std::ldexp(1.0, -16));
  const bool speech = Presence(s, Harmonicity(), false);
  if (speech) v.speechAverage += (s > v.speechAverage ? v.C(0.050) : v.C(3.0)) * (s - v.speechAverage);
  float deEssTarget = 1.0f;
  if (settings_.deEss > 0.0f && v.speechAverage > 0.0f) {
    const float ratio = static_cast<float>(sibilancePower * std::ldexp(1.0, -16)) / (0.04f * v.speechAverage);
    if (ratio > 1.0f) {
      deEssTarget = std::pow(10.0f, -settings_.deEss * std::min(10.0f * std::log10(ratio), 15.0f) / 20.0f);
    }
  }
  if (deEssTarget < v.deEssGain) {
    v.deEssGain = deEssTarget;
  } else {
    v.deEssGain += v.C(0.030) * (deEssTarget - v.deEssGain);
  }
  if (speech) {
    if (v.levelingLevel == 0.0f) {
      v.levelingLevel = s;
    } else {
      v.levelingLevel += (s > v.levelingLevel ? v.C(0.100) : v.C(1.2)) * (s - v.levelingLevel);
    }
  }
  float levelTarget = 1.0f;
  if (settings_.leveling > 0.0f && v.levelingLevel > 0.0f) {
    levelTarget = std::pow(
        10.0f, settings_.leveling * std::clamp(10.0f * std::log10(0.0158f / v.levelingLevel), -12.0f, 12.0f) / 20.0f);
  }
  v.levelingGain += v.C(0.300) * (levelTarget - v.levelingGain);
  const float leveling = v.levelingGain > 1.0f ? 1.0f + (v.levelingGain - 1.0f) * v.envelope : v.levelingGain;
  for (std::size_t i = 0; i < kBins; ++i) {
    gains_[i] *= leveling * v.tone[i] * (1.0f + (v.deEssGain - 1.0f) * v.sibilance[i]);
  }
}

void SpeechDenoise::RunFrame() {
  VoiceState& v = *voice_;
  const auto ch = static_cast<std::size_t>(channels_);
  const bool voiceMode = settings_.mode != DenoiseMode::ReduceNoise;
  if (voiceMode) FeedPitch();
  for (std::size_t c = 0; c < ch; ++c) {
    float* re = spectrum_.data() + c * 2 * kFrame;
    float* im = re + kFrame;
    const float* in = input_.data() + c * kFrame;
    for (std::size_t i = 0; i < kFrame; ++i) {
      re[i] = in[i] * window_[i];
      im[i] = 0.0f;
    }
    FftRadix2(re, im, kFrame, false);
  }
  const bool voice = voiceMode || settings_.voiceMaterial;
  const bool fullBand = voiceMode || settings_.fullBand == 1;
  const float sensitivity = 1.5f * std::pow(10.0f, settings_.sensitivityDb / 20.0f);
  const float exponent = settings_.strength > 1.0f ? 1.0f + 3.0f * (settings_.strength - 1.0f) : 1.0f;
  const float depth = std::min(settings_.strength, 1.0f);
  const float base = voice ? (fullBand ? 0.08f : 0.18f) : 0.25f;
  const float floorGain = base * std::pow(10.0f, -settings_.reductionLimitDb / 20.0f);
  const float constant = voice ? 1.2f : 0.6f;
  const bool smoothing = settings_.smoothing > 0.0f;
  const float rise = smoothing ? v.C(0.042 * settings_.smoothing) : 1.0f;
  const float fall = smoothing ? v.C(0.12 * settings_.smoothing) : 1.0f;
  UpdateRumble();

  double powerSum = 0.0;
  float peakPower = 0.0f;
  for (std::size_t i = 0; i < kBins; ++i) {
    float sumRe = 0.0f;
    float sumIm = 0.0f;
    for (std::size_t c = 0; c < ch; ++c) {
      sumRe += spectrum_[c * 2 * kFrame + i];
      sumIm += spectrum_[c * 2 * kFrame + kFrame + i];
    }
    magnitude_[i] = std::hypot(sumRe, sumIm) / static_cast<float>(ch);
    const float p = magnitude_[i] * magnitude_[i];
    powerSum += p;
    peakPower = std::max(peakPower, p);
  }
  const auto meanPower = static_cast<float>(powerSum / static_cast<double>(kBins));
  const bool flat = peakPower < 20.0f * meanPower;
  for (std::size_t i = 0; i < kBins; ++i) {
    const float m = magnitude_[i];
    float& n = noise_[i];
    if (m < n) {
      n += 0.1f * (m - n);
    } else if (flat || m * m < 0.5f * meanPower) {
      n += 0.05f * (m - n);
    }
  }
  for (std::size_t i = 0; i < kBins; ++i) {
    const float ratio = (magnitude_[i] + 1e-8f) / (noise_[i] * sensitivity + 1e-8f);
    float gain = ratio / (constant + ratio);
    if (exponent != 1.0f) gain = std::pow(gain, exponent);
    gain = std::max(gain, floorGain);
    if (smoothing) {
      const float previous = v.noiseGain[i];
      gain = previous + (gain > previous ? rise : fall) * (gain - previous);
    }
    v.noiseGain[i] = gain;
    const float used = (i == 0 && voice && settings_.rumbleCutHz <= 0.0f) ? 0.35f * gain : gain;
    gains_[i] = 1.0f + (used - 1.0f) * depth;
  }
  if (settings_.mode == DenoiseMode::IsolateVoice) {
    IsolateStage(depth);
  } else if (settings_.mode == DenoiseMode::EnhanceVoice) {
    EnhanceStage();
  }
  v.elapsed += v.hop;
  const float mixBefore = v.previousMix;
  const float mixAfter = settings_.outputMix;
  v.previousMix = mixAfter;

  const std::size_t writeAt = (writeLead_ + readPosition_) % kFrame;
  const float tiltAmount = 0.12f * depth;
  const bool tilt = voice && fullBand;
  for (std::size_t c = 0; c < ch; ++c) {
    float* re = spectrum_.data() + c * 2 * kFrame;
    float* im = re + kFrame;
    for (std::size_t i = 0; i < kBins; ++i) {
      re[i] *= gains_[i];
      im[i] *= gains_[i];
    }
    for (std::size_t i = kBins; i < kFrame; ++i) {
      re[i] *= gains_[kFrame - i];
      im[i] *= gains_[kFrame - i];
    }
    FftRadix2(re, im, kFrame, true);
    float* acc = overlap_.data() + c * kFrame;
    for (std::size_t i = 0; i < kFrame; ++i) acc[i] += re[i] * window_[i];
    float* frame = input_.data() + c * kFrame;
    float* ring = delay_.data() + c * kFrame;
    float* state = v.rumbleState.data() + 2 * c;
    for (std::size_t k = 0; k < kHop; ++k) {
      const float x = acc[k];
      float y = x;
      if (tilt) {
        y = x + tiltAmount * (x - tilt_[c]);
        tilt_[c] = x;
      }
      if (v.rumbleCorner > 0.0f) {
        const float out = v.rb0 * y + state[0];
        state[0] = v.rb1 * y - v.ra1 * out + state[1];
        state[1] = v.rb2 * y - v.ra2 * out;
        y = out;
      }
      if (mixBefore != 1.0f || mixAfter != 1.0f) {
        const float dry = frame[k];
        y = dry + (y - dry) * (mixBefore + (mixAfter - mixBefore) * static_cast<float>(k + 1) / 256.0f);
      }
      ring[(writeAt + k) % kFrame] = y;
    }
    std::copy(acc + kHop, acc + kFrame, acc);
    std::fill(acc + kHop, acc + kFrame, 0.0f);
    std::copy(frame + kHop, frame + kFrame, frame);
  }
  writeLead_ += kHop;
}

void SpeechDenoise::ProcessBuffer(std::span<float> samples, int channels, int sampleRate, DenoiseSettings settings) {
  if (channels <= 0) return;
  const auto ch = static_cast<std::size_t>(channels);
  const std::size_t frames = samples.size() / ch;
  if (frames == 0) return;
  SpeechDenoise denoiser;
  if (!denoiser.Prepare(sampleRate, channels, settings)) return;
  const std::size_t used = frames * ch;
  std::vector<float> padded((frames + kFrame) * ch, 0.0f);
  for (std::size_t i = 0; i < used; ++i) padded[i] = samples[i];
  std::vector<float> out(padded.size());
  denoiser.Process(padded.data(), out.data(), frames + kFrame);
  for (std::size_t i = 0; i < used; ++i) samples[i] = out[kFrame * ch + i];
}

}  // namespace zk::audio
