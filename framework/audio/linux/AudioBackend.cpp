#include "framework/audio/linux/AudioBackend.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "framework/audio/devices/NullAudioDevice.h"
#include "framework/audio/linux/PulseAudioDevice.h"
#include "framework/audio/linux/detail/PulseConnection.h"
#include "framework/core/Unicode.h"

namespace zk::audio {
namespace {

std::mutex gLogMutex;
std::function<void(std::string_view)> gLog;

void Log(std::string_view line) {
  std::lock_guard lock(gLogMutex);
  if (gLog) {
    gLog(line);
  } else {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
}

}  // namespace

void SetAudioBackendLog(std::function<void(std::string_view)> sink) {
  std::lock_guard lock(gLogMutex);
  gLog = std::move(sink);
}

AudioBackend ProbeAudioBackend() {
  if (const char* forced = std::getenv(kAudioBackendVariable)) {
    const std::string value(forced);
    if (value == "null") return AudioBackend::Null;
    if (value == "pulse") return AudioBackend::PulseAudio;
  }
  detail::PulseConnection probe;
  return probe.Connect("Vedir Udedez probe", std::chrono::milliseconds(1000), nullptr) ? AudioBackend::PulseAudio
                                                                                       : AudioBackend::Null;
}

namespace {

std::mutex gChoiceMutex;
std::optional<AudioBackend> gChoice;

}  // namespace

AudioBackend ActiveAudioBackend() {
  std::lock_guard lock(gChoiceMutex);
  if (gChoice) return *gChoice;
  gChoice = ProbeAudioBackend();
  if (*gChoice == AudioBackend::Null) {
    const char* forced = std::getenv(kAudioBackendVariable);
    if (forced != nullptr && std::string(forced) == "null") {
      Log("Audio plays and records on the silent null device, as VEDIRUDEDEZ_AUDIO_BACKEND asks.");
    } else {
      Log("No PulseAudio server answered; audio plays and records on the silent null device. Start "
          "PulseAudio or PipeWire, then restart the application to use the sound hardware.");
    }
  }
  return *gChoice;
}

void ForgetAudioBackendChoice() {
  std::lock_guard lock(gChoiceMutex);
  gChoice.reset();
}

std::unique_ptr<AudioDevice> AudioDevice::Create() {
  if (ActiveAudioBackend() == AudioBackend::PulseAudio) return std::make_unique<PulsePlaybackDevice>();
  return std::make_unique<NullPlaybackDevice>();
}

std::unique_ptr<AudioDevice> AudioDevice::CreateCapture() {
  auto authorization = CurrentMicrophoneAuthorizationProvider();
  if (ActiveAudioBackend() == AudioBackend::PulseAudio) {
    return std::make_unique<PulseCaptureDevice>(std::move(authorization));
  }
  return std::make_unique<NullCaptureDevice>(NullCaptureOptions{}, std::move(authorization));
}

namespace {

struct ListState {
  AudioDeviceKind kind;
  std::stop_token stop;
  bool stopped = false;
  std::string defaultName;
  std::vector<AudioDeviceInfo> devices;
};

template <class Info>
void Collect(ListState& s, const Info* info, bool skip) {
  if (s.stopped || info == nullptr) return;
  if (s.stop.stop_requested()) {
    s.stopped = true;
    return;
  }
  if (skip || info->name == nullptr) return;
  AudioDeviceInfo d;
  d.deviceId = info->name;
  const char* label = info->description != nullptr && info->description[0] != '\0' ? info->description : info->name;
  d.name = zk::ToWide(label);
  d.systemDefault = d.deviceId == s.defaultName;
  d.sampleRate = static_cast<std::int32_t>(info->sample_spec.rate);
  d.channels = info->sample_spec.channels;
  s.devices.push_back(std::move(d));
}

constexpr std::size_t kMaxListedDevices = 1024;

std::vector<AudioDeviceInfo> ListPulse(AudioDeviceKind kind, std::stop_token stop, std::string* error) {
  const bool output = kind == AudioDeviceKind::Output;
  const char* failure = output ? "CoreAudio could not enumerate audio outputs ("
                               : "macOS could not enumerate audio input devices. Restart the application, then try "
                                 "again.";
  detail::PulseConnection connection;
  std::string why;
  if (!connection.Connect("Vedir Udedez devices", detail::kPulseWaitLimit, &why)) {
    if (error) *error = output ? std::string(failure) + std::to_string(PA_ERR_CONNECTIONREFUSED) + ")." : failure;
    return {};
  }
  ListState state{kind, stop, false, {}, {}};
  connection.Lock();
  const AudioDeviceInfo fallback = connection.DescribeLocked(kind, {});
  state.defaultName = fallback.deviceId;
  pa_operation* op = nullptr;
  if (output) {
    op = pa_context_get_sink_info_list(
        connection.Context(),
        [](pa_context*, const pa_sink_info* info, int eol, void* user) {
          if (eol == 0) Collect(*static_cast<ListState*>(user), info, false);
        },
        &state);
  } else {
    // Monitor sources replay an output: like hidden devices they are no microphone.
    op = pa_context_get_source_info_list(
        connection.Context(),
        [](pa_context*, const pa_source_info* info, int eol, void* user) {
          if (eol == 0) Collect(*static_cast<ListState*>(user), info, info->monitor_of_sink != PA_INVALID_INDEX);
        },
        &state);
  }
  const bool ok = connection.WaitOperation(op, detail::kPulseWaitLimit);
  const int code = pa_context_errno(connection.Context());
  connection.Unlock();
  if (state.stopped || stop.stop_requested()) return {};
  if (!ok) {
    if (error) *error = output ? std::string(failure) + std::to_string(code) + ")." : failure;
    return {};
  }
  if (state.devices.size() > kMaxListedDevices) {
    if (error) *error = "CoreAudio returned an invalid audio device list.";
    return {};
  }
  if (output) {
    std::erase_if(state.devices, [](const AudioDeviceInfo& d) { return d.deviceId.empty() || d.channels <= 0; });
    SortOutputDevices(state.devices);
  } else {
    SortInputDevices(state.devices);
  }
  return state.devices;
}

}  // namespace

std::vector<AudioDeviceInfo> EnumerateAudioDevices(AudioDeviceKind kind, std::stop_token stop, std::string* error) {
  if (error) error->clear();
  if (stop.stop_requested()) return {};
  if (ActiveAudioBackend() == AudioBackend::PulseAudio) return ListPulse(kind, std::move(stop), error);
  return {kind == AudioDeviceKind::Output ? NullPlaybackDevice::Describe() : NullCaptureDevice::Describe()};
}

std::vector<AudioDeviceInfo> EnumerateAudioDevices(AudioDeviceKind kind, std::stop_token stop) {
  return EnumerateAudioDevices(kind, std::move(stop), nullptr);
}

std::vector<AudioDeviceInfo> EnumerateAudioDevices(AudioDeviceKind kind) {
  return EnumerateAudioDevices(kind, std::stop_token{}, nullptr);
}

bool HasAudioDevice(AudioDeviceKind kind) {
  if (ActiveAudioBackend() == AudioBackend::Null) return true;  // the null device stands in
  std::string error;
  return !ListPulse(kind, std::stop_token{}, &error).empty();
}

}  // namespace zk::audio
