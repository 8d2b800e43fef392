#include "project/exporting/RenderPresets.h"

#include "project/exporting/OutputPaths.h"

#include <algorithm>

namespace mt::project {
namespace {

using V = ExportVideoCodec;
using A = ExportAudioCodec;
using C = ExportContainer;
using G = RenderPresetGroup;
using S = EncoderSpeed;

RenderPreset Row(const char* id, G group, const wchar_t* name, const wchar_t* summary, const wchar_t* extension,
                 V video, A audio, C container, S speed, int64_t bitRate, int32_t width = 0, int32_t height = 0) {
  RenderPreset preset;
  preset.id = id;
  preset.group = group;
  preset.name = name;
  preset.summary = summary;
  preset.extension = extension;
  preset.videoCodec = video;
  preset.audioCodec = audio;
  preset.container = container;
  preset.encoderSpeed = speed;
  preset.videoBitRate = bitRate;
  preset.outputWidth = width;
  preset.outputHeight = height;
  preset.includeAudio = group != G::StillImageSequence;
  preset.color = {color_code::kMatrixBt709, color_code::kRangeLimited, color_code::kTransferBt1886,
                  color_code::kPrimariesBt709, 8};
  return preset;
}

std::vector<RenderPreset> MakeCatalog() {
  const G H = G::Hardware;
  const G W = G::FfmpegSoftware;
  const G I = G::StillImageSequence;
  return {
      Row("match-source-h264", H, L"Match Source - H.264", L"H.264 / AAC", L".mp4", V::H264, A::Aac, C::Mp4, S::Fastest,
          20'000'000),
      Row("match-source-hevc", H, L"Match Source - HEVC", L"HEVC / AAC", L".mp4", V::Hevc, A::Aac, C::Mp4, S::Balanced,
          16'000'000),
      Row("1080p-h264", H, L"1080p - H.264", L"H.264 / AAC", L".mp4", V::H264, A::Aac, C::Mp4, S::Balanced, 12'000'000,
          1920, 1080),
      Row("720p-h264", H, L"720p - H.264", L"H.264 / AAC", L".mp4", V::H264, A::Aac, C::Mp4, S::Fastest, 6'000'000,
          1280, 720),
      Row("av1-aac", W, L"AV1 - AAC", L"AV1 / AAC", L".mp4", V::Av1, A::Aac, C::Mp4, S::Fastest, 12'000'000),
      Row("vp9-opus", W, L"WebM - VP9 / Opus", L"VP9 / Opus", L".webm", V::Vp9, A::Opus, C::WebM, S::Fastest,
          12'000'000),
      Row("vp8-opus", W, L"WebM - VP8 / Opus", L"VP8 / Opus", L".webm", V::Vp8, A::Opus, C::WebM, S::Fastest,
          10'000'000),
      Row("prores-422-hq", W, L"Apple ProRes 422 HQ", L"ProRes 422 HQ / PCM", L".mov", V::ProRes, A::Pcm, C::QuickTime,
          S::HighestQuality, 0),
      Row("dnxhr-hq", W, L"Avid DNxHR HQ", L"DNxHR HQ / PCM", L".mxf", V::DnxHr, A::Pcm, C::Mxf, S::HighestQuality, 0),
      Row("cineform-422", W, L"GoPro CineForm 422", L"CineForm 422 / PCM", L".mov", V::CineForm, A::Pcm, C::QuickTime,
          S::HighestQuality, 0),
      Row("jpeg2000", W, L"JPEG 2000", L"JPEG 2000 / PCM", L".mov", V::Jpeg2000, A::Pcm, C::QuickTime,
          S::HighestQuality, 0),
      Row("ffv1-lossless", W, L"FFV1 Lossless", L"FFV1 / PCM", L".mkv", V::Ffv1, A::Pcm, C::Matroska, S::HighestQuality,
          0),
      Row("huffyuv-lossless", W, L"HuffYUV Lossless", L"HuffYUV / PCM", L".avi", V::HuffYuv, A::Pcm, C::Avi, S::Fastest,
          0),
      Row("utvideo-lossless", W, L"Ut Vuzer Lossless", L"Ut Vuzer / PCM", L".avi", V::UtVideo, A::Pcm, C::Avi,
          S::Fastest, 0),
      Row("quicktime-animation", W, L"QuickTime Animation", L"QuickTime Animation / PCM", L".mov", V::QtRle, A::Pcm,
          C::QuickTime, S::HighestQuality, 0),
      Row("mjpeg-avi", W, L"Motion JPEG - AVI", L"Motion JPEG / PCM", L".avi", V::Mjpeg, A::Pcm, C::Avi, S::Balanced,
          20'000'000),
      Row("mpeg2-mp2", W, L"MPEG-2 - MP2", L"MPEG-2 / MP2", L".mpg", V::Mpeg2, A::Mp2, C::MpegProgram, S::Fastest,
          12'000'000),
      Row("mpeg1-mp2", W, L"MPEG-1 - MP2", L"MPEG-1 / MP2", L".mpg", V::Mpeg1, A::Mp2, C::MpegProgram, S::Fastest,
          4'000'000),
      Row("mpeg4-aac", W, L"MPEG-4 Part 2 - AAC", L"MPEG-4 Part 2 / AAC", L".mp4", V::Mpeg4, A::Aac, C::Mp4, S::Fastest,
          10'000'000),
      Row("theora-vorbis", W, L"Ogg - Theora / Vorbis", L"Theora / Vorbis", L".ogv", V::Theora, A::Vorbis, C::Ogg,
          S::Fastest, 8'000'000),
      Row("bmp-sequence", I, L"BMP Sequence", L"BMP", L".bmp", V::Bmp, A::None, C::ImageSequence, S::HighestQuality, 0),
      Row("dpx-sequence", I, L"DPX Sequence", L"DPX", L".dpx", V::Dpx, A::None, C::ImageSequence, S::HighestQuality, 0),
      Row("gif-sequence", I, L"GIF Sequence", L"GIF", L".gif", V::Gif, A::None, C::ImageSequence, S::HighestQuality, 0),
      Row("jpeg-sequence", I, L"JPEG Sequence", L"JPEG", L".jpg", V::Jpeg, A::None, C::ImageSequence, S::HighestQuality,
          0),
      Row("openexr-sequence", I, L"OpenEXR Sequence", L"OpenEXR", L".exr", V::OpenExr, A::None, C::ImageSequence,
          S::HighestQuality, 0),
      Row("png-sequence", I, L"PNG Sequence", L"PNG", L".png", V::Png, A::None, C::ImageSequence, S::HighestQuality, 0),
      Row("targa-sequence", I, L"Targa Sequence", L"Targa", L".tga", V::Targa, A::None, C::ImageSequence,
          S::HighestQuality, 0),
      Row("tiff-sequence", I, L"TIFF Sequence", L"TIFF", L".tif", V::Tiff, A::None, C::ImageSequence, S::HighestQuality,
          0),
      Row("audio-wav", W, L"Audio Only - WAV", L"PCM Audio", L".wav", V::None, A::Pcm, C::Wave, S::Fastest, 0),
      Row("audio-aac", W, L"Audio Only - AAC", L"AAC Audio", L".aac", V::None, A::Aac, C::Adts, S::Fastest, 0),
      Row("audio-mp3", W, L"Audio Only - MP3", L"MP3 Audio", L".mp3", V::None, A::Mp3, C::Mp3, S::Fastest, 0),
      Row("audio-flac", W, L"Audio Only - FLAC", L"FLAC Audio", L".flac", V::None, A::Flac, C::Flac, S::Fastest, 0),
      Row("audio-opus", W, L"Audio Only - Opus", L"Opus Audio", L".opus", V::None, A::Opus, C::Opus, S::Fastest, 0),
      Row("audio-vorbis", W, L"Audio Only - Vorbis", L"Vorbis Audio", L".ogg", V::None, A::Vorbis, C::Ogg, S::Fastest,
          0),
  };
}

bool TakesMaximumBitRate(V codec) {
  return codec == V::H264 || codec == V::Hevc || codec == V::Vp9 || codec == V::Vp8 || codec == V::Mpeg2 ||
         codec == V::Mpeg1 || codec == V::Mpeg4;
}

}  // namespace

const std::vector<RenderPreset>& BuiltInRenderPresets() {
  static const std::vector<RenderPreset> catalog = MakeCatalog();
  return catalog;
}

const RenderPreset* FindRenderPreset(std::string_view id) {
  for (const RenderPreset& preset : BuiltInRenderPresets()) {
    if (preset.id == id) return &preset;
  }
  return nullptr;
}

RenderSettings ResolveRenderPreset(const RenderPreset& preset) {
  RenderSettings s;
  s.version = kCurrentRenderSettingsVersion;
  s.exportVideo = preset.videoCodec != V::None;
  s.exportAudio = preset.audioCodec != A::None && preset.includeAudio;
  s.videoEncodingPerformance = preset.videoCodec == V::H264 || preset.videoCodec == V::Hevc
                                   ? VideoEncodingPerformance::Hardware
                                   : VideoEncodingPerformance::Software;
  s.exportAsSequence = preset.container == C::ImageSequence;
  s.videoCodec = preset.videoCodec;
  s.audioCodec = preset.audioCodec;
  s.container = preset.container;
  s.encoderSpeed = preset.encoderSpeed;
  s.videoBitRate = preset.videoBitRate;
  if (TakesMaximumBitRate(preset.videoCodec) && preset.videoBitRate > 0) {
    s.videoMaximumBitRate = std::min<int64_t>(preset.videoBitRate + preset.videoBitRate / 2, 800'000'000);
  }
  s.outputWidth = preset.outputWidth;
  s.outputHeight = preset.outputHeight;
  s.audioSampleRate = 48'000;
  s.audioChannelCount = 2;
  s.audioBitRate = preset.audioCodec == A::Pcm ? 1'536'000 : preset.audioCodec == A::Mp2 ? 192'000 : 320'000;
  s.color = preset.color;
  return s;
}

std::optional<RenderSettings> ResolveRenderPreset(std::string_view id) {
  const RenderPreset* preset = FindRenderPreset(id);
  if (preset == nullptr) return std::nullopt;
  return ResolveRenderPreset(*preset);
}

std::optional<ResolvedRenderPreset> ResolveBuiltInRenderPreset(std::string_view id) {
  const RenderPreset* preset = FindRenderPreset(id);
  if (preset == nullptr) return std::nullopt;
  return ResolvedRenderPreset{preset->id, preset->name, preset->summary, preset->extension,
                              ResolveRenderPreset(*preset)};
}

std::wstring_view RenderPresetGroupName(RenderPresetGroup group) {
  switch (group) {
    case G::Hardware:
      return L"Hardware Accelerated";
    case G::FfmpegSoftware:
      return L"FFmpeg Software Transcode";
    case G::StillImageSequence:
      return L"Still Image Sequences";
  }
  return {};
}

std::string_view RenderPresetGroupId(RenderPresetGroup group) {
  switch (group) {
    case G::Hardware:
      return "hardware";
    case G::FfmpegSoftware:
      return "ffmpeg-software";
    case G::StillImageSequence:
      return "still-image-sequence";
  }
  return {};
}

bool RenderSettingsMatchPresetFormat(const RenderSettings& settings, const RenderPreset& preset) {
  return settings.videoCodec == preset.videoCodec && settings.audioCodec == preset.audioCodec &&
         settings.container == preset.container;
}

bool OutputPathMatchesRenderPreset(const std::filesystem::path& path, const RenderPreset& preset) {
  return OutputExtensionMatches(path, preset.extension);
}

}  // namespace mt::project
