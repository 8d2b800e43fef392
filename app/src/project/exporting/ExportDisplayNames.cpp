#include "project/exporting/ExportDisplayNames.h"

#include "framework/core/EnumKeys.h"
#include "framework/core/Unicode.h"

namespace mt::project {
namespace {

template <class E>
using Names = zk::EnumKey<E, wchar_t>;

constexpr Names<ExportVideoCodec> kVideoCodecs[] = {
    {ExportVideoCodec::None, L"None"},
    {ExportVideoCodec::H264, L"H.264"},
    {ExportVideoCodec::Hevc, L"HEVC"},
    {ExportVideoCodec::ProRes, L"Apple ProRes"},
    {ExportVideoCodec::DnxHr, L"DNxHR"},
    {ExportVideoCodec::Ffv1, L"FFV1"},
    {ExportVideoCodec::Av1, L"AV1"},
    {ExportVideoCodec::Vp9, L"VP9"},
    {ExportVideoCodec::Vp8, L"VP8"},
    {ExportVideoCodec::Theora, L"Theora"},
    {ExportVideoCodec::Mpeg2, L"MPEG-2"},
    {ExportVideoCodec::Mpeg1, L"MPEG-1"},
    {ExportVideoCodec::Mpeg4, L"MPEG-4 Part 2"},
    {ExportVideoCodec::Mjpeg, L"Motion JPEG"},
    {ExportVideoCodec::HuffYuv, L"HuffYUV"},
    {ExportVideoCodec::UtVideo, L"Ut Vuzer"},
    {ExportVideoCodec::QtRle, L"QuickTime Animation"},
    {ExportVideoCodec::CineForm, L"GoPro CineForm"},
    {ExportVideoCodec::Jpeg2000, L"JPEG 2000"},
    {ExportVideoCodec::Bmp, L"Bitmap"},
    {ExportVideoCodec::Dpx, L"DPX"},
    {ExportVideoCodec::Gif, L"GIF"},
    {ExportVideoCodec::Jpeg, L"JPEG"},
    {ExportVideoCodec::OpenExr, L"OpenEXR"},
    {ExportVideoCodec::Png, L"PNG"},
    {ExportVideoCodec::Targa, L"Targa"},
    {ExportVideoCodec::Tiff, L"TIFF"},
};
constexpr Names<ExportAudioCodec> kAudioCodecs[] = {
    {ExportAudioCodec::None, L"None"}, {ExportAudioCodec::Aac, L"AAC"},       {ExportAudioCodec::Pcm, L"PCM"},
    {ExportAudioCodec::Opus, L"Opus"}, {ExportAudioCodec::Vorbis, L"Vorbis"}, {ExportAudioCodec::Mp3, L"MP3"},
    {ExportAudioCodec::Flac, L"FLAC"}, {ExportAudioCodec::Mp2, L"MP2"},
};
constexpr Names<ExportOverlayPosition> kPositions[] = {
    {ExportOverlayPosition::TopLeft, L"Top Left"},       {ExportOverlayPosition::TopCenter, L"Top Center"},
    {ExportOverlayPosition::TopRight, L"Top Right"},     {ExportOverlayPosition::CenterLeft, L"Center Left"},
    {ExportOverlayPosition::Center, L"Center"},          {ExportOverlayPosition::CenterRight, L"Center Right"},
    {ExportOverlayPosition::BottomLeft, L"Bottom Left"}, {ExportOverlayPosition::BottomCenter, L"Bottom Center"},
};
constexpr Names<NameOverlayFormat> kNameFormats[] = {
    {NameOverlayFormat::PrefixSuffixOnly, L"Prefix and Suffix Only"},
    {NameOverlayFormat::SourceFileNameNoExtension, L"Source File Name (Without Extension)"},
    {NameOverlayFormat::OutputFileName, L"Output File Name"},
    {NameOverlayFormat::OutputFileNameNoExtension, L"Output File Name (Without Extension)"},
};
constexpr Names<MetadataExportMode> kMetadataModes[] = {
    {MetadataExportMode::Embed, L"Embed in Output File"},
    {MetadataExportMode::Sidecar, L"Create Sidecar File"},
    {MetadataExportMode::EmbedAndSidecar, L"Embed and Create Sidecar"},
};
constexpr Names<CaptionExportMode> kCaptionModes[] = {
    {CaptionExportMode::BurnIn, L"Burn Captions Into Vuzer"},
    {CaptionExportMode::Embed, L"Embed in Output File"},
    {CaptionExportMode::Sidecar, L"Create Sidecar File"},
};
constexpr Names<EncoderSpeed> kSpeeds[] = {
    {EncoderSpeed::Fastest, L"Fastest"},
    {EncoderSpeed::Balanced, L"Balanced"},
    {EncoderSpeed::HighestQuality, L"Highest Quality"},
};
constexpr Names<VideoProfile> kProfiles[] = {
    {VideoProfile::Baseline, L"Baseline"},
    {VideoProfile::Main, L"Main"},
    {VideoProfile::Main10, L"Main 10"},
    {VideoProfile::High, L"High"},
};
constexpr Names<VideoChromaSubsampling> kSubsamplings[] = {
    {VideoChromaSubsampling::Yuv420, L"4:2:0"},
    {VideoChromaSubsampling::Yuv422, L"4:2:2"},
    {VideoChromaSubsampling::Yuv444, L"4:4:4"},
};

}  // namespace

std::wstring MetadataExportModeDisplayName(MetadataExportMode mode) {
  return zk::KeyOf(kMetadataModes, mode, L"Off");
}
std::wstring CaptionExportModeDisplayName(CaptionExportMode mode) {
  return zk::KeyOf(kCaptionModes, mode, L"Off");
}
std::wstring LoudnessStandardDisplayName(LoudnessStandard standard) {
  if (standard == LoudnessStandard::ItuBs1770_3) return L"ITU BS.1770-3";
  if (standard == LoudnessStandard::EbuR128) return L"EBU R128";
  return L"ATSC A/85";
}
std::wstring TimeInterpolationDisplayName(TimeInterpolation interpolation) {
  return interpolation == TimeInterpolation::FrameBlending ? L"Frame Blending" : L"Frame Sampling";
}
std::wstring ExportOverlayPositionDisplayName(ExportOverlayPosition position) {
  return zk::KeyOf(kPositions, position, L"Bottom Right");
}
std::wstring TimecodeSourceDisplayName(TimecodeSource source) {
  return source == TimecodeSource::Generate ? L"Generate Timecode" : L"Media File";
}
std::wstring NameOverlayFormatDisplayName(NameOverlayFormat format) {
  return zk::KeyOf(kNameFormats, format, L"Source File Name");
}
std::wstring VideoCodecDisplayName(ExportVideoCodec codec) {
  return zk::KeyOf(kVideoCodecs, codec, L"Unknown");
}
std::wstring AudioCodecDisplayName(ExportAudioCodec codec) {
  return zk::KeyOf(kAudioCodecs, codec, L"Unknown");
}
std::wstring EncoderSpeedDisplayName(EncoderSpeed speed) {
  return zk::KeyOf(kSpeeds, speed, L"Unknown");
}
std::wstring VideoRateControlDisplayName(VideoRateControl control) {
  if (control == VideoRateControl::Cbr) return L"CBR";
  if (control == VideoRateControl::Vbr2Pass) return L"VBR 2 Pass";
  return L"VBR 1 Pass";
}
std::wstring VideoProfileDisplayName(VideoProfile profile) {
  return zk::KeyOf(kProfiles, profile, L"Automatic");
}
std::wstring VideoLevelDisplayName(ExportVideoCodec codec, int32_t level) {
  if (level == 0) return L"Automatic";
  return zk::ToWide(VideoLevelToken(codec, level));
}
std::wstring VideoBitDepthDisplayName(int32_t bits) {
  if (bits == 10) return L"10-bit";
  if (bits == 8) return L"8-bit";
  return L"Automatic";
}
std::wstring VideoChromaSubsamplingDisplayName(VideoChromaSubsampling subsampling) {
  return zk::KeyOf(kSubsamplings, subsampling, L"Automatic");
}
std::wstring VideoEncodingPerformanceDisplayName(VideoEncodingPerformance performance) {
  return performance == VideoEncodingPerformance::Software ? L"Software Only" : L"Hardware Accelerated";
}

double LoudnessTargetLufs(const LoudnessSettings& loudness) {
  if (loudness.standard == LoudnessStandard::EbuR128) return -23.0;
  if (loudness.standard == LoudnessStandard::ItuBs1770_3) return loudness.targetLufs;
  return -24.0;
}

}  // namespace mt::project
