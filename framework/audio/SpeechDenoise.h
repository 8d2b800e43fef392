#pragma once

// Removes noise from speech and, in two further modes, isolates or enhances a
// voice. A short-time spectral processor: interleaved audio of 1 to 64
// channels at 8 to 192 kHz is cut into 512-sample frames with a hop of 256,
// each frame is transformed, one gain per bin (257 bins, shared by all
// channels) is computed from a running noise estimate and, in the voice modes,
// from a voice analysis (pitch harmonicity, a presence detector, bursts), and
// the frames are transformed back and overlap-added.
//
// The output trails the input by exactly 512 frames, whatever the block sizes:
// every state change happens once per hop, so feeding 1000 frames in one call
// or in calls of one frame gives the same output.
//
// One thread at a time; Prepare sizes every buffer, after which Process,
// SetSettings, SetNoiseProfile, NoiseProfile and Reset allocate nothing and
// may run on the audio render thread. Nothing throws; refusals answer false.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "framework/audio/DenoiseProfile.h"

namespace zk::audio {

inline constexpr float kDenoiseMaximumStrength = 2.0f;
inline constexpr float kDenoiseMaximumReductionDb = 48.0f;
inline constexpr float kDenoiseSensitivityRangeDb = 12.0f;
inline constexpr float kDenoiseMaximumRumbleHz = 400.0f;
inline constexpr float kDenoiseMaximumClarityDb = 12.0f;
inline constexpr float kDenoiseToneRangeDb = 12.0f;
inline constexpr std::size_t kDenoiseBins = 257;

enum class DenoiseMode : std::int32_t { ReduceNoise = 0, IsolateVoice = 1, EnhanceVoice = 2 };

// The effect's parameters (percentages arrive divided by 100).
struct DenoiseSettings {
  std::int32_t fullBand = 1;  // "Model": 1 Full Band, 0 Light
  float strength = 1.0f;      // 0..2; above 1 the gain is raised to a power
  bool voiceMaterial = true;  // "Material": voice or music
  DenoiseMode mode = DenoiseMode::ReduceNoise;
  float reductionLimitDb = 0.0f;  // 0..48: lowers the gain floor
  float sensitivityDb = 0.0f;     // -12..+12: scales the noise estimate
  float smoothing = 0.0f;         // 0..1: time smoothing of the gains
  float rumbleCutHz = 0.0f;       // 0..400: high-pass corner, 0 off
  float outputMix = 1.0f;         // 0 unprocessed .. 1 processed
  float musicRejection = 0.6f;    // isolate
  float pauseDucking = 0.5f;      // isolate
  float centerFocus = 0.5f;       // isolate, stereo only
  float clarityDb = 3.0f;         // enhance: 0..12 around 3.5 kHz
  float warmthDb = 1.5f;          // enhance: -12..12 below 250 Hz
  float airDb = 2.0f;             // enhance: -12..12 above 9 kHz
  float deEss = 0.4f;             // enhance
  float leveling = 0.5f;          // enhance

  friend bool operator==(const DenoiseSettings&, const DenoiseSettings&) = default;
};

bool DenoiseSettingsFinite(const DenoiseSettings& settings);
DenoiseSettings ClampDenoiseSettings(DenoiseSettings settings);

class SpeechDenoise {
 public:
  SpeechDenoise();
  ~SpeechDenoise();
  SpeechDenoise(SpeechDenoise&&) noexcept;
  SpeechDenoise& operator=(SpeechDenoise&&) noexcept;
  SpeechDenoise(const SpeechDenoise&) = delete;
  SpeechDenoise& operator=(const SpeechDenoise&) = delete;

  // Rates 8000..192000, 1..64 channels and finite settings; false otherwise
  // (nothing changed).
  bool Prepare(int sampleRate, int channels, DenoiseSettings settings);
  // Ignored when a float field is not finite; takes effect at the next frame,
  // the output mix gliding over one hop.
  void SetSettings(DenoiseSettings settings);
  const DenoiseSettings& Settings() const noexcept { return settings_; }
  // The learned noise floor (257 bins); zeros when not prepared.
  DenoiseProfile NoiseProfile() const;
  // Seeds the noise estimate, resampled to this rate; false for a profile
  // that is not 257 finite bins in 0..1e6 at 8..384 kHz, or when not prepared.
  bool SetNoiseProfile(const DenoiseProfile& profile);
  void Reset();
  std::size_t PreparedStorageBytes() const;
  // Interleaved, the prepared channel count; returns `frames`, or 0 when not
  // prepared or given nothing.
  std::size_t Process(const float* input, float* output, std::size_t frames);

  // Offline, in place, latency-compensated; whole frames only. Left untouched
  // when the denoiser cannot be prepared.
  static void ProcessBuffer(std::span<float> samples, int channels, int sampleRate, DenoiseSettings settings);

  static constexpr std::size_t kFrame = 512;
  static constexpr std::size_t kHop = 256;

 private:
  struct VoiceState;
  void RunFrame();
  void UpdateRumble();
  void FeedPitch();
  float Harmonicity() const;
  bool Presence(float level, float harmonicity, bool burst);
  void IsolateStage(float depth);
  void EnhanceStage();

  DenoiseSettings settings_;
  int sampleRate_ = 0;
  int channels_ = 0;
  bool prepared_ = false;
  std::size_t gathered_ = 0;
  std::size_t writeLead_ = kHop;
  std::size_t readPosition_ = 0;
  std::vector<float> input_;      // channel x 512, oldest first
  std::vector<float> overlap_;    // channel x 512
  std::vector<float> delay_;      // channel x 512
  std::vector<float> window_;     // 512
  std::vector<float> spectrum_;   // channel x 1024: real, then imaginary
  std::vector<float> gains_;      // applied, per bin
  std::vector<float> magnitude_;  // current frame, per bin
  std::vector<float> noise_;      // running estimate, per bin
  std::vector<float> tilt_;       // previous input of the presence tilt, per channel
  std::unique_ptr<VoiceState> voice_;
};

}  // namespace zk::audio
