#pragma once
// The formats this machine can export, worked out once from an encoder
// probe (EncoderProbe.h) and shared process-wide: the export dialogs and
// preflight read them, the hardware warm-up refreshes them at start-up.

#include "project/exporting/EncoderProbe.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace mt::project {

struct ExportCapabilities {
  std::wstring environmentKey;                                 // the probe's environment
  std::map<ExportVideoCodec, std::string> videoEncoders;       // codec -> FFmpeg encoder ("" none)
  std::map<ExportAudioCodec, std::string> audioEncoders;       // codec -> FFmpeg encoder ("" none)
  std::map<ExportVideoCodec, HardwareEncoderAnswer> hardware;  // H.264 and HEVC
  std::map<std::string, bool> presetAvailable;                 // built-in preset id -> writable here

  friend bool operator==(const ExportCapabilities& a, const ExportCapabilities& b) {
    return a.environmentKey == b.environmentKey && a.videoEncoders == b.videoEncoders &&
           a.audioEncoders == b.audioEncoders && a.presetAvailable == b.presetAvailable;
  }
};

// Asks the probe about every codec and every built-in preset: a preset is
// available when its codecs have encoders and its container takes them.
ExportCapabilities ProbeExportCapabilities(const EncoderProbe& probe);

// The latest published capabilities, under a lock of its own. Any thread.
class ExportCapabilityCache {
 public:
  std::optional<ExportCapabilities> Get() const;
  void Publish(ExportCapabilities capabilities);

 private:
  mutable std::mutex mutex_;
  std::optional<ExportCapabilities> current_;
};

ExportCapabilityCache& SharedExportCapabilities();

}  // namespace mt::project
