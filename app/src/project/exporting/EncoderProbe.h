#pragma once
// What this machine can encode, asked through six operations that the media
// layer fills from the FFmpeg libraries it loaded (RealEncoderProbe) and that
// tests fill with fakes: which encoder would serve a codec, whether a
// container takes it, whether a hardware encoder exists and works, and the
// environment (graphics adapter, FFmpeg versions) the answers hold for.

#include "project/exporting/RenderSettings.h"

#include <functional>
#include <string>
#include <string_view>

namespace mt::project {

struct HardwareEncoderAnswer {
  bool hasHardwarePath = false;  // the codec has a hardware encoder family at all
  bool available = false;        // one of them opened here
  std::string encoderName;       // FFmpeg encoder, UTF-8
  std::wstring backend;          // the family's display name (HardwareBackendForEncoderName)
  std::wstring reason;           // why none is available; empty when available
};

struct EncoderProbe {
  std::function<std::string(ExportVideoCodec)> videoEncoderName;  // empty: none
  std::function<std::string(ExportAudioCodec)> audioEncoderName;  // empty: none
  std::function<bool(ExportContainer, ExportVideoCodec)> containerAcceptsVideo;
  std::function<bool(ExportContainer, ExportAudioCodec)> containerAcceptsAudio;
  std::function<HardwareEncoderAnswer(ExportVideoCodec)> hardwareEncoder;
  std::function<std::wstring()> environmentKey;
};

// The hardware family of an FFmpeg encoder by its name's ending: "_vaapi"
// "VA-API", "_nvenc" "NVIDIA NVENC", "_qsv" "Intel Quick Sync Video", "_amf"
// "AMD AMF", "_videotoolbox" "Apple VideoToolbox", "_mf" "Media Foundation";
// empty for a software encoder.
std::wstring HardwareBackendForEncoderName(std::string_view encoderName);

}  // namespace mt::project
