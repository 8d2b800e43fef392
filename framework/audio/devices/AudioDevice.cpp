#include "framework/audio/devices/AudioDevice.h"

#include <algorithm>

namespace zk::audio {

bool AudioDevice::StartLoopback(int, int, AudioRingBuffer*) {
  return false;
}
void AudioDevice::SetPreferredDevice(std::string) {}
AudioDeviceInfo AudioDevice::ActiveDevice() const {
  return {};
}
void AudioDevice::RequestStop() {}
std::uint64_t AudioDevice::PlayedFramesAt(AudioClock::time_point) const {
  return PlayedFrames();
}
std::int64_t AudioDevice::FirstPlayedSampleTime() const {
  return 0;
}
std::int64_t AudioDevice::FirstCapturedSampleTime() const {
  return 0;
}
void AudioDevice::ResetFirstCapturedSampleTime() {}

bool ActivatePlaybackSession() {
  return true;
}
bool ActivateCaptureSession() {
  return true;
}
void DeactivatePlaybackSession() {}
bool PlaybackSessionActive() {
  return false;
}
int TakePlaybackSessionEvent() {
  return 0;
}

void SortOutputDevices(std::vector<AudioDeviceInfo>& devices) {
  std::stable_sort(devices.begin(), devices.end(), [](const AudioDeviceInfo& a, const AudioDeviceInfo& b) {
    if (a.systemDefault != b.systemDefault) return a.systemDefault;
    if (a.systemDefault) return false;
    return a.name < b.name;
  });
}

void SortInputDevices(std::vector<AudioDeviceInfo>& devices) {
  std::stable_partition(devices.begin(), devices.end(), [](const AudioDeviceInfo& d) { return d.systemDefault; });
}

}  // namespace zk::audio
