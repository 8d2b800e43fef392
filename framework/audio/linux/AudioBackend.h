#pragma once

// Which device backend AudioDevice::Create, CreateCapture and the enumeration
// use: PulseAudio when a server answers, else the silent null devices (said
// once through the log sink). The environment setting
// VEDIRUDEDEZ_AUDIO_BACKEND = "pulse" or "null" forces either.

#include <functional>
#include <string_view>

namespace zk::audio {

enum class AudioBackend { PulseAudio, Null };

inline constexpr const char* kAudioBackendVariable = "VEDIRUDEDEZ_AUDIO_BACKEND";

// Decides now: the setting, else whether a PulseAudio server answers.
AudioBackend ProbeAudioBackend();
// ProbeAudioBackend once per process; later calls answer the same.
AudioBackend ActiveAudioBackend();
// Makes the next ActiveAudioBackend decide again (for tests that switch the
// setting within one process).
void ForgetAudioBackendChoice();
// Where the fallback notice goes (standard error by default).
void SetAudioBackendLog(std::function<void(std::string_view)> sink);

}  // namespace zk::audio
