#include "project/exporting/ExportCapabilities.h"

#include "project/exporting/RenderPresets.h"

namespace mt::project {

ExportCapabilities ProbeExportCapabilities(const EncoderProbe& probe) {
  ExportCapabilities out;
  if (probe.environmentKey) out.environmentKey = probe.environmentKey();
  for (int v = static_cast<int>(ExportVideoCodec::H264); v <= static_cast<int>(ExportVideoCodec::Tiff); ++v) {
    const auto codec = static_cast<ExportVideoCodec>(v);
    out.videoEncoders[codec] = probe.videoEncoderName ? probe.videoEncoderName(codec) : std::string();
  }
  for (int a = static_cast<int>(ExportAudioCodec::Aac); a <= static_cast<int>(ExportAudioCodec::Mp2); ++a) {
    const auto codec = static_cast<ExportAudioCodec>(a);
    out.audioEncoders[codec] = probe.audioEncoderName ? probe.audioEncoderName(codec) : std::string();
  }
  if (probe.hardwareEncoder) {
    for (ExportVideoCodec codec : {ExportVideoCodec::H264, ExportVideoCodec::Hevc}) {
      out.hardware[codec] = probe.hardwareEncoder(codec);
    }
  }
  for (const RenderPreset& preset : BuiltInRenderPresets()) {
    bool ok = true;
    if (preset.videoCodec != ExportVideoCodec::None) {
      ok = !out.videoEncoders[preset.videoCodec].empty() && probe.containerAcceptsVideo &&
           probe.containerAcceptsVideo(preset.container, preset.videoCodec);
    }
    if (ok && preset.audioCodec != ExportAudioCodec::None && preset.includeAudio) {
      ok = !out.audioEncoders[preset.audioCodec].empty() && probe.containerAcceptsAudio &&
           probe.containerAcceptsAudio(preset.container, preset.audioCodec);
    }
    out.presetAvailable[preset.id] = ok;
  }
  return out;
}

std::optional<ExportCapabilities> ExportCapabilityCache::Get() const {
  std::lock_guard lock(mutex_);
  return current_;
}

void ExportCapabilityCache::Publish(ExportCapabilities capabilities) {
  std::lock_guard lock(mutex_);
  current_ = std::move(capabilities);
}

ExportCapabilityCache& SharedExportCapabilities() {
  static ExportCapabilityCache cache;
  return cache;
}

}  // namespace mt::project
