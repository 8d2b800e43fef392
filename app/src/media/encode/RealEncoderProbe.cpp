#include "media/encode/RealEncoderProbe.h"

#include "framework/core/Unicode.h"
#include "media/decode/FFmpegSupport.h"
#include "media/encode/AudioEncoder.h"
#include "media/encode/Encoder.h"
#include "project/exporting/RenderFormatNames.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <map>
#include <mutex>

namespace mt::media {

using project::ExportAudioCodec;
using project::ExportContainer;
using project::ExportVideoCodec;
using project::HardwareEncoderAnswer;

namespace {

const AVCodec* EncoderOf(const std::string& name) {
  return name.empty() ? nullptr : avcodec_find_encoder_by_name(name.c_str());
}

bool ContainerAccepts(ExportContainer container, const std::string& encoderName) {
  const AVCodec* encoder = EncoderOf(encoderName);
  const char* muxer = ExportContainerFormatName(container);
  if (!encoder || !muxer) return false;
  const AVOutputFormat* format = av_guess_format(muxer, nullptr, nullptr);
  if (!format) return false;
  // A negative answer means the muxer cannot tell: counted as accepted.
  return avformat_query_codec(format, encoder->id, FF_COMPLIANCE_NORMAL) != 0;
}

HardwareEncoderAnswer HardwareAnswer(ExportVideoCodec codec, const std::wstring& adapterName) {
  HardwareEncoderAnswer answer;
  if (codec == ExportVideoCodec::None) {
    answer.reason = L"This format has no hardware encoder path.";
    return answer;
  }
  int failedTests = 0;
  bool anyPath = false;
  for (const VideoEncoderChoice& choice :
       VideoEncoderCandidates(codec, 8, project::VideoChromaSubsampling::Auto, adapterName)) {
    if (!choice.hardware) continue;
    const std::wstring backend = project::HardwareBackendForEncoderName(choice.name);
    if (backend == L"Media Foundation") continue;
    anyPath = true;
    const AVCodec* encoder = EncoderOf(choice.name);
    if (!encoder) continue;
    bool accepted = choice.trusted;
    if (!accepted) {
      detail::CodecPtr context(avcodec_alloc_context3(encoder));
      if (context) {
        context->width = 320;
        context->height = 176;
        context->time_base = AVRational{1, 30};
        context->framerate = AVRational{30, 1};
        context->pix_fmt = static_cast<AVPixelFormat>(choice.pixelFormat);
        context->bit_rate = 250'000;
        accepted = avcodec_open2(context.get(), encoder, nullptr) >= 0;
      }
      if (!accepted) ++failedTests;
    }
    if (accepted) {
      answer.hasHardwarePath = true;
      answer.available = true;
      answer.encoderName = choice.name;
      answer.backend = backend;
      return answer;
    }
  }
  answer.hasHardwarePath = anyPath;
  if (failedTests > 0) {
    answer.reason = L"No hardware encoder on this computer accepted this format.";
  } else if (anyPath) {
    answer.reason = L"This build of FFmpeg has no hardware encoder for this format.";
  } else {
    answer.reason = L"This format has no hardware encoder path.";
  }
  return answer;
}

}  // namespace

std::wstring EncoderEnvironmentKey(std::wstring_view adapter, std::wstring_view driver) {
  return L"probe/1|" + std::wstring(adapter.empty() ? L"unknown-adapter" : adapter) + L"|" +
         std::wstring(driver.empty() ? L"unknown-driver" : driver) + L"|avcodec/" + std::to_wstring(avcodec_version()) +
         L"|avformat/" + std::to_wstring(avformat_version());
}

std::string FirstAvailableVideoEncoder(ExportVideoCodec codec, const std::wstring& adapterName) {
  if (codec == ExportVideoCodec::None) return std::string();
  for (const VideoEncoderChoice& choice :
       VideoEncoderCandidates(codec, 8, project::VideoChromaSubsampling::Auto, adapterName)) {
    if (EncoderOf(choice.name)) return choice.name;
  }
  return std::string();
}

std::string AudioEncoderName(ExportAudioCodec codec) {
  const char* name = ExportAudioCodecName(codec);
  return name && avcodec_find_encoder_by_name(name) ? std::string(name) : std::string();
}

project::EncoderProbe RealEncoderProbe(const std::wstring& adapterName) {
  detail::QuietFFmpegLogsOnce();
  project::EncoderProbe probe;
  probe.videoEncoderName = [adapterName](ExportVideoCodec codec) {
    return FirstAvailableVideoEncoder(codec, adapterName);
  };
  probe.audioEncoderName = [](ExportAudioCodec codec) { return AudioEncoderName(codec); };
  probe.containerAcceptsVideo = [adapterName](ExportContainer container, ExportVideoCodec codec) {
    return ContainerAccepts(container, FirstAvailableVideoEncoder(codec, adapterName));
  };
  probe.containerAcceptsAudio = [](ExportContainer container, ExportAudioCodec codec) {
    return ContainerAccepts(container, AudioEncoderName(codec));
  };
  probe.hardwareEncoder = [adapterName](ExportVideoCodec codec) { return HardwareAnswer(codec, adapterName); };
  probe.environmentKey = [adapterName] { return EncoderEnvironmentKey(adapterName, L""); };
  return probe;
}

namespace {
// Probes run at most once per codec; later callers wait for the first.
std::mutex gRefusalMutex;
std::map<ExportVideoCodec, bool> gEncoderAvailable;
int gRefusalProbes = 0;
}  // namespace

int RenderFormatRefusalProbeCountForTest() {
  std::lock_guard lock(gRefusalMutex);
  return gRefusalProbes;
}

std::string RenderFormatEncoderRefusal(const project::RenderSettings& settings) {
  if (settings.videoCodec == ExportVideoCodec::None) return std::string();
  bool available = false;
  {
    std::lock_guard lock(gRefusalMutex);
    const auto found = gEncoderAvailable.find(settings.videoCodec);
    if (found != gEncoderAvailable.end()) {
      available = found->second;
    } else {
      ++gRefusalProbes;
      const project::EncoderProbe probe = RealEncoderProbe(std::wstring());
      available = probe.videoEncoderName && !probe.videoEncoderName(settings.videoCodec).empty();
      gEncoderAvailable.emplace(settings.videoCodec, available);
    }
  }
  if (available) return std::string();
  return "This build has no encoder for " + zk::ToUtf8(project::RenderFormatDisplayName(settings)) +
         ". Choose another format.";
}

}  // namespace mt::media
