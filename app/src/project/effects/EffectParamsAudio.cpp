// Default lists of the audio effects. Units are the ones the user reads.
#include "project/effects/ParamRows.h"

namespace mt::project::effect_params {
namespace {

using namespace param_rows;

// Masks of the Denoise rows that belong to one "Mode" entry.
constexpr std::uint64_t kReduceNoiseOnly = 1;
constexpr std::uint64_t kIsolateVoiceOnly = 2;
constexpr std::uint64_t kEnhanceVoiceOnly = 4;

}  // namespace

ParamList Gain() {
  return {Number(L"Gain", 0, -60, 12, 0.15).Unit(L"dB")};
}

ParamList Pass(double cutoffHz) {
  return {
      Number(L"Cutoff", cutoffHz, 20, 20000, 0.004).Unit(L"Hz").Logarithmic(),
      Number(L"Resonance", 0.7, 0.1, 10, 0.01),
  };
}

ParamList Compressor() {
  return {
      Number(L"Threshold", -18, -60, 0, 0.2).Unit(L"dB"), Number(L"Ratio", 4, 1, 20, 0.05).Unit(L":1"),
      Number(L"Attack", 10, 0.1, 500, 0.5).Unit(L"ms"),   Number(L"Release", 100, 5, 2000, 2).Unit(L"ms"),
      Number(L"Makeup", 0, 0, 24, 0.1).Unit(L"dB"),
  };
}

// "Mode" controls the masks although "Model" and "Material" come before it.
ParamList Denoise() {
  return {
      Choice(L"Model", 0, {L"Full Band", L"Light"}).Mask(kReduceNoiseOnly),
      Number(L"Strength", 100, 0, 200, 0.4).Percent(),
      Choice(L"Material", 0, {L"Voice", L"Music"}).Mask(kReduceNoiseOnly),
      Choice(L"Mode", 0, {L"Reduce Noise", L"Isolate Voice", L"Enhance Voice"}).ControlsChoiceMask(),
      Number(L"Reduction Limit", 0, 0, 48, 0.15).Unit(L"dB"),
      Number(L"Sensitivity", 0, -12, 12, 0.1).Unit(L"dB"),
      Percent(L"Smoothing", 0),
      Number(L"Rumble Cut", 0, 0, 400, 1).Unit(L"Hz"),
      Percent(L"Output Mix", 100),
      Percent(L"Music Rejection", 60).Mask(kIsolateVoiceOnly),
      Percent(L"Pause Ducking", 50).Mask(kIsolateVoiceOnly),
      Percent(L"Center Focus", 50).Mask(kIsolateVoiceOnly),
      Number(L"Clarity", 3, 0, 12, 0.05).Unit(L"dB").Mask(kEnhanceVoiceOnly),
      Number(L"Warmth", 1.5, -12, 12, 0.05).Unit(L"dB").Mask(kEnhanceVoiceOnly),
      Number(L"Air", 2, -12, 12, 0.05).Unit(L"dB").Mask(kEnhanceVoiceOnly),
      Percent(L"De-Ess", 40).Mask(kEnhanceVoiceOnly),
      Percent(L"Leveling", 50).Mask(kEnhanceVoiceOnly),
  };
}

}  // namespace mt::project::effect_params
