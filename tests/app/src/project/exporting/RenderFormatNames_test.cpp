#include "project/exporting/RenderFormatNames.h"

#include "project/exporting/ExportCapabilities.h"
#include "project/exporting/RenderPresets.h"

#include <gtest/gtest.h>

namespace mt::project {
namespace {

RenderSettings Format(ExportVideoCodec video, ExportAudioCodec audio, ExportContainer container,
                      bool exportVideo = true, bool exportAudio = true) {
  RenderSettings s;
  s.videoCodec = video;
  s.audioCodec = audio;
  s.container = container;
  s.exportVideo = exportVideo;
  s.exportAudio = exportAudio;
  return s;
}

TEST(RenderFormatNames, NamesComeFromTheCatalogueOrFromTheParts) {
  struct Case {
    const char* name;
    RenderSettings settings;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {"catalogue, audio switched off",
       Format(ExportVideoCodec::H264, ExportAudioCodec::Aac, ExportContainer::Mp4, true, false), L"H.264 / AAC"},
      {"QuickTime H.264 from parts", Format(ExportVideoCodec::H264, ExportAudioCodec::Aac, ExportContainer::QuickTime),
       L"H.264 / AAC"},
      {"QuickTime H.264 without audio",
       Format(ExportVideoCodec::H264, ExportAudioCodec::Aac, ExportContainer::QuickTime, true, false), L"H.264"},
      {"AV1 with Opus in Matroska", Format(ExportVideoCodec::Av1, ExportAudioCodec::Opus, ExportContainer::Matroska),
       L"AV1 / Opus"},
      {"Opus in WebM, no video",
       Format(ExportVideoCodec::None, ExportAudioCodec::Opus, ExportContainer::WebM, false, true), L"Opus Audio"},
      {"PCM in Wave from the catalogue", Format(ExportVideoCodec::None, ExportAudioCodec::Pcm, ExportContainer::Wave),
       L"PCM Audio"},
  };
  for (const Case& c : cases) EXPECT_EQ(RenderFormatDisplayName(c.settings), c.expected) << c.name;
}

TEST(RenderFormatNames, SupportedNamesAreTheCataloguesSummariesOnce) {
  const std::vector<std::wstring> expected = {L"H.264 / AAC",
                                              L"HEVC / AAC",
                                              L"AV1 / AAC",
                                              L"VP9 / Opus",
                                              L"VP8 / Opus",
                                              L"ProRes 422 HQ / PCM",
                                              L"DNxHR HQ / PCM",
                                              L"CineForm 422 / PCM",
                                              L"JPEG 2000 / PCM",
                                              L"FFV1 / PCM",
                                              L"HuffYUV / PCM",
                                              L"Ut Vuzer / PCM",
                                              L"QuickTime Animation / PCM",
                                              L"Motion JPEG / PCM",
                                              L"MPEG-2 / MP2",
                                              L"MPEG-1 / MP2",
                                              L"MPEG-4 Part 2 / AAC",
                                              L"Theora / Vorbis",
                                              L"BMP",
                                              L"DPX",
                                              L"GIF",
                                              L"JPEG",
                                              L"OpenEXR",
                                              L"PNG",
                                              L"Targa",
                                              L"TIFF",
                                              L"PCM Audio",
                                              L"AAC Audio",
                                              L"MP3 Audio",
                                              L"FLAC Audio",
                                              L"Opus Audio",
                                              L"Vorbis Audio"};
  EXPECT_EQ(SupportedRenderFormatNames(), expected);
}

TEST(ExportCapabilities, ProbedFromTheProbeAndSharedThroughTheCache) {
  EncoderProbe probe;
  probe.videoEncoderName = [](ExportVideoCodec codec) {
    return codec == ExportVideoCodec::H264 ? std::string("libx264") : std::string();
  };
  probe.audioEncoderName = [](ExportAudioCodec codec) {
    return codec == ExportAudioCodec::Aac ? std::string("aac") : std::string();
  };
  probe.containerAcceptsVideo = [](ExportContainer container, ExportVideoCodec) {
    return container == ExportContainer::Mp4;
  };
  probe.containerAcceptsAudio = [](ExportContainer, ExportAudioCodec) { return true; };
  probe.environmentKey = [] { return std::wstring(L"key"); };
  const ExportCapabilities caps = ProbeExportCapabilities(probe);
  EXPECT_EQ(caps.environmentKey, L"key");
  EXPECT_EQ(caps.videoEncoders.at(ExportVideoCodec::H264), "libx264");
  EXPECT_EQ(caps.videoEncoders.at(ExportVideoCodec::Hevc), "");
  EXPECT_TRUE(caps.hardware.empty());
  int available = 0;
  for (const RenderPreset& preset : BuiltInRenderPresets()) {
    const bool videoOk = preset.videoCodec == ExportVideoCodec::None ||
                         (preset.videoCodec == ExportVideoCodec::H264 && preset.container == ExportContainer::Mp4);
    const bool audioOk = preset.audioCodec == ExportAudioCodec::None || !preset.includeAudio ||
                         preset.audioCodec == ExportAudioCodec::Aac;
    const bool expected = videoOk && audioOk;
    EXPECT_EQ(caps.presetAvailable.at(preset.id), expected) << preset.id;
    available += expected ? 1 : 0;
  }
  EXPECT_GT(available, 0);
  ExportCapabilityCache cache;
  EXPECT_FALSE(cache.Get().has_value());
  cache.Publish(caps);
  ASSERT_TRUE(cache.Get().has_value());
  EXPECT_EQ(*cache.Get(), caps);
}

TEST(ExportCapabilities, HardwareFamiliesByEncoderName) {
  EXPECT_EQ(HardwareBackendForEncoderName("h264_vaapi"), L"VA-API");
  EXPECT_EQ(HardwareBackendForEncoderName("hevc_videotoolbox"), L"Apple VideoToolbox");
  EXPECT_EQ(HardwareBackendForEncoderName("h264_mf"), L"Media Foundation");
  EXPECT_EQ(HardwareBackendForEncoderName("libx264"), L"");
}

}  // namespace
}  // namespace mt::project
