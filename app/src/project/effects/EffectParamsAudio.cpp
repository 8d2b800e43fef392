// Default lists of the audio effects. Units are the ones the user reads.
#include "project/effects/EffectParamBuilders.h"

namespace mt::project {
namespace {

using namespace param_rows;

// Masks of the Denoise rows that belong to one "Mode" entry.
constexpr std::uint64_t kReduceNoiseOnly = 1;
constexpr std::uint64_t kIsolateVoiceOnly = 2;
constexpr std::uint64_t kEnhanceVoiceOnly = 4;

void AppendPass(double cutoff, std::vector<EffectParam>& out) {
  out.push_back(Number(L"Cutoff", cutoff, 20, 20000, 0.004).Unit(L"Hz").Logarithmic());
  out.push_back(Number(L"Resonance", 0.7, 0.1, 10, 0.01));
}

// "Mode" controls the masks although "Model" and "Material" come before it.
void AppendDenoise(std::vector<EffectParam>& out) {
  out.push_back(WithChoiceMask(Choice(L"Model", 0, {L"Full Band", L"Light"}), kReduceNoiseOnly));
  out.push_back(Number(L"Strength", 100, 0, 200, 0.4).Percent());
  out.push_back(WithChoiceMask(Choice(L"Material", 0, {L"Voice", L"Music"}), kReduceNoiseOnly));
  out.push_back(Choice(L"Mode", 0, {L"Reduce Noise", L"Isolate Voice", L"Enhance Voice"})
                    .ControlsChoiceMask());
  out.push_back(Number(L"Reduction Limit", 0, 0, 48, 0.15).Unit(L"dB"));
  out.push_back(Number(L"Sensitivity", 0, -12, 12, 0.1).Unit(L"dB"));
  out.push_back(Number(L"Smoothing", 0, 0, 100, 0.4).Percent());
  out.push_back(Number(L"Rumble Cut", 0, 0, 400, 1).Unit(L"Hz"));
  out.push_back(Number(L"Output Mix", 100, 0, 100, 0.4).Percent());
  out.push_back(
      WithChoiceMask(Number(L"Music Rejection", 60, 0, 100, 0.4).Percent(), kIsolateVoiceOnly));
  out.push_back(
      WithChoiceMask(Number(L"Pause Ducking", 50, 0, 100, 0.4).Percent(), kIsolateVoiceOnly));
  out.push_back(
      WithChoiceMask(Number(L"Center Focus", 50, 0, 100, 0.4).Percent(), kIsolateVoiceOnly));
  out.push_back(WithChoiceMask(Number(L"Clarity", 3, 0, 12, 0.05).Unit(L"dB"), kEnhanceVoiceOnly));
  out.push_back(
      WithChoiceMask(Number(L"Warmth", 1.5, -12, 12, 0.05).Unit(L"dB"), kEnhanceVoiceOnly));
  out.push_back(WithChoiceMask(Number(L"Air", 2, -12, 12, 0.05).Unit(L"dB"), kEnhanceVoiceOnly));
  out.push_back(WithChoiceMask(Number(L"De-Ess", 40, 0, 100, 0.4).Percent(), kEnhanceVoiceOnly));
  out.push_back(WithChoiceMask(Number(L"Leveling", 50, 0, 100, 0.4).Percent(), kEnhanceVoiceOnly));
}

}  // namespace

void AppendAudioEffectParams(EffectType type, std::vector<EffectParam>& out) {
  switch (type) {
    case EffectType::Gain: out.push_back(Number(L"Gain", 0, -60, 12, 0.15).Unit(L"dB")); break;
    case EffectType::HighPass: AppendPass(80, out); break;
    case EffectType::LowPass: AppendPass(12000, out); break;
    case EffectType::Compressor:
      out.push_back(Number(L"Threshold", -18, -60, 0, 0.2).Unit(L"dB"));
      out.push_back(Number(L"Ratio", 4, 1, 20, 0.05).Unit(L":1"));
      out.push_back(Number(L"Attack", 10, 0.1, 500, 0.5).Unit(L"ms"));
      out.push_back(Number(L"Release", 100, 5, 2000, 2).Unit(L"ms"));
      out.push_back(Number(L"Makeup", 0, 0, 24, 0.1).Unit(L"dB"));
      break;
    case EffectType::Denoise: AppendDenoise(out); break;
    default: break;
  }
}

}  // namespace mt::project
