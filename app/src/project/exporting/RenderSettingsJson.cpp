#include "project/exporting/RenderSettingsJson.h"

#include "framework/core/EnumKeys.h"
#include "framework/core/Unicode.h"
#include "project/captions/TranscriptRulesJson.h"
#include "project/exporting/ColorInfoJson.h"
#include "project/exporting/RenderSettingsValidation.h"

#include <string_view>

namespace mt::project {
namespace {

using zk::platform::Json;

constexpr zk::EnumKey<ExportVideoCodec> kVideoCodecs[] = {
    {ExportVideoCodec::None, "none"},         {ExportVideoCodec::H264, "h264"},
    {ExportVideoCodec::Hevc, "hevc"},         {ExportVideoCodec::ProRes, "prores"},
    {ExportVideoCodec::DnxHr, "dnxhr"},       {ExportVideoCodec::Ffv1, "ffv1"},
    {ExportVideoCodec::Av1, "av1"},           {ExportVideoCodec::Vp9, "vp9"},
    {ExportVideoCodec::Vp8, "vp8"},           {ExportVideoCodec::Theora, "theora"},
    {ExportVideoCodec::Mpeg2, "mpeg2"},       {ExportVideoCodec::Mpeg1, "mpeg1"},
    {ExportVideoCodec::Mpeg4, "mpeg4"},       {ExportVideoCodec::Mjpeg, "mjpeg"},
    {ExportVideoCodec::HuffYuv, "huffyuv"},   {ExportVideoCodec::UtVideo, "utvideo"},
    {ExportVideoCodec::QtRle, "qtrle"},       {ExportVideoCodec::CineForm, "cineform"},
    {ExportVideoCodec::Jpeg2000, "jpeg2000"}, {ExportVideoCodec::Bmp, "bmp"},
    {ExportVideoCodec::Dpx, "dpx"},           {ExportVideoCodec::Gif, "gif"},
    {ExportVideoCodec::Jpeg, "jpeg"},         {ExportVideoCodec::OpenExr, "openexr"},
    {ExportVideoCodec::Png, "png"},           {ExportVideoCodec::Targa, "targa"},
    {ExportVideoCodec::Tiff, "tiff"},
};
constexpr zk::EnumKey<ExportAudioCodec> kAudioCodecs[] = {
    {ExportAudioCodec::None, "none"}, {ExportAudioCodec::Aac, "aac"},       {ExportAudioCodec::Pcm, "pcm"},
    {ExportAudioCodec::Opus, "opus"}, {ExportAudioCodec::Vorbis, "vorbis"}, {ExportAudioCodec::Mp3, "mp3"},
    {ExportAudioCodec::Flac, "flac"}, {ExportAudioCodec::Mp2, "mp2"},
};
constexpr zk::EnumKey<ExportContainer> kContainers[] = {
    {ExportContainer::Mp4, "mp4"},   {ExportContainer::QuickTime, "quicktime"},
    {ExportContainer::Mxf, "mxf"},   {ExportContainer::Matroska, "matroska"},
    {ExportContainer::Wave, "wave"}, {ExportContainer::Adts, "adts"},
    {ExportContainer::WebM, "webm"}, {ExportContainer::Ogg, "ogg"},
    {ExportContainer::Avi, "avi"},   {ExportContainer::MpegProgram, "mpeg-program"},
    {ExportContainer::Mp3, "mp3"},   {ExportContainer::Flac, "flac"},
    {ExportContainer::Opus, "opus"}, {ExportContainer::ImageSequence, "image-sequence"},
    {ExportContainer::Gif, "gif"},
};
constexpr zk::EnumKey<EncoderSpeed> kEncoderSpeeds[] = {
    {EncoderSpeed::Fastest, "fastest"},
    {EncoderSpeed::Balanced, "balanced"},
    {EncoderSpeed::HighestQuality, "highest-quality"},
};
constexpr zk::EnumKey<VideoRateControl> kRateControls[] = {
    {VideoRateControl::Vbr, "vbr"}, {VideoRateControl::Vbr2Pass, "vbr-2-pass"}, {VideoRateControl::Cbr, "cbr"}};
constexpr zk::EnumKey<VideoProfile> kProfiles[] = {
    {VideoProfile::Auto, "auto"},     {VideoProfile::Baseline, "baseline"}, {VideoProfile::Main, "main"},
    {VideoProfile::Main10, "main10"}, {VideoProfile::High, "high"},
};
constexpr zk::EnumKey<int32_t> kH264Levels[] = {
    {0, "auto"}, {10, "1.0"}, {11, "1.1"}, {12, "1.2"}, {13, "1.3"}, {20, "2.0"}, {21, "2.1"},
    {22, "2.2"}, {30, "3.0"}, {31, "3.1"}, {32, "3.2"}, {40, "4.0"}, {41, "4.1"}, {42, "4.2"},
    {50, "5.0"}, {51, "5.1"}, {52, "5.2"}, {60, "6.0"}, {61, "6.1"}, {62, "6.2"},
};
constexpr zk::EnumKey<int32_t> kHevcLevels[] = {
    {0, "auto"},  {30, "1.0"},  {60, "2.0"},  {63, "2.1"},  {90, "3.0"},  {93, "3.1"},  {120, "4.0"},
    {123, "4.1"}, {150, "5.0"}, {153, "5.1"}, {156, "5.2"}, {180, "6.0"}, {183, "6.1"}, {186, "6.2"},
};
constexpr zk::EnumKey<int32_t> kNoLevels[] = {{0, "auto"}};
constexpr zk::EnumKey<int32_t> kBitDepths[] = {{0, "auto"}, {8, "8"}, {10, "10"}};
constexpr zk::EnumKey<VideoChromaSubsampling> kSubsamplings[] = {
    {VideoChromaSubsampling::Auto, "auto"},
    {VideoChromaSubsampling::Yuv420, "4:2:0"},
    {VideoChromaSubsampling::Yuv422, "4:2:2"},
    {VideoChromaSubsampling::Yuv444, "4:4:4"},
};
constexpr zk::EnumKey<VideoEncodingPerformance> kPerformances[] = {{VideoEncodingPerformance::Hardware, "hardware"},
                                                                   {VideoEncodingPerformance::Software, "software"}};
constexpr zk::EnumKey<TimeInterpolation> kInterpolations[] = {{TimeInterpolation::FrameSampling, "frame-sampling"},
                                                              {TimeInterpolation::FrameBlending, "frame-blending"}};
constexpr zk::EnumKey<ExportOverlayPosition> kPositions[] = {
    {ExportOverlayPosition::TopLeft, "top-left"},
    {ExportOverlayPosition::TopCenter, "top-center"},
    {ExportOverlayPosition::TopRight, "top-right"},
    {ExportOverlayPosition::CenterLeft, "center-left"},
    {ExportOverlayPosition::Center, "center"},
    {ExportOverlayPosition::CenterRight, "center-right"},
    {ExportOverlayPosition::BottomLeft, "bottom-left"},
    {ExportOverlayPosition::BottomCenter, "bottom-center"},
    {ExportOverlayPosition::BottomRight, "bottom-right"},
};
constexpr zk::EnumKey<TimecodeSource> kTimecodeSources[] = {{TimecodeSource::MediaFile, "media-file"},
                                                            {TimecodeSource::Generate, "generate"}};
constexpr zk::EnumKey<NameOverlayFormat> kNameFormats[] = {
    {NameOverlayFormat::PrefixSuffixOnly, "prefix-suffix-only"},
    {NameOverlayFormat::SourceFileName, "source-file-name"},
    {NameOverlayFormat::SourceFileNameNoExtension, "source-file-name-no-extension"},
    {NameOverlayFormat::OutputFileName, "output-file-name"},
    {NameOverlayFormat::OutputFileNameNoExtension, "output-file-name-no-extension"},
};
constexpr zk::EnumKey<MetadataExportMode> kMetadataModes[] = {
    {MetadataExportMode::Off, "off"},
    {MetadataExportMode::Embed, "embed"},
    {MetadataExportMode::Sidecar, "sidecar"},
    {MetadataExportMode::EmbedAndSidecar, "embed-and-sidecar"},
};
constexpr zk::EnumKey<CaptionExportMode> kCaptionModes[] = {
    {CaptionExportMode::Off, "off"},
    {CaptionExportMode::BurnIn, "burn-in"},
    {CaptionExportMode::Embed, "embed"},
    {CaptionExportMode::Sidecar, "sidecar"},
};
constexpr zk::EnumKey<CaptionSidecarFormat> kSidecarFormats[] = {
    {CaptionSidecarFormat::SubRip, "subrip"},
    {CaptionSidecarFormat::WebVtt, "webvtt"},
    {CaptionSidecarFormat::SubRip, "srt"},
    {CaptionSidecarFormat::WebVtt, "vtt"},
};
constexpr zk::EnumKey<LoudnessStandard> kLoudnessStandards[] = {
    {LoudnessStandard::AtscA85, "atsc-a85"},
    {LoudnessStandard::EbuR128, "ebu-r128"},
    {LoudnessStandard::ItuBs1770_3, "itu-bs1770-3"},
};
constexpr zk::EnumKey<ToneMappingMethod> kToneMethods[] = {
    {ToneMappingMethod::HuePreservation, "hue-preservation"},
    {ToneMappingMethod::ByChannel, "by-channel"},
    {ToneMappingMethod::MaxRgb, "max-rgb"},
};
constexpr zk::EnumKey<OutputLookSource> kLookSources[] = {{OutputLookSource::BuiltIn, "built-in"},
                                                          {OutputLookSource::CubeFile, "cube-file"}};
constexpr zk::EnumKey<GifDither> kDithers[] = {
    {GifDither::None, "none"},
    {GifDither::Bayer, "bayer"},
    {GifDither::FloydSteinberg, "floyd_steinberg"},
    {GifDither::FloydSteinberg, "floyd-steinberg"},
};
constexpr zk::EnumKey<RenderSettingsOrigin> kOrigins[] = {{RenderSettingsOrigin::Preset, "preset"},
                                                          {RenderSettingsOrigin::Handoff, "handoff"}};

const zk::EnumKey<int32_t>* LevelTable(ExportVideoCodec codec, std::size_t* count) {
  if (codec == ExportVideoCodec::H264) {
    *count = std::size(kH264Levels);
    return kH264Levels;
  }
  if (codec == ExportVideoCodec::Hevc) {
    *count = std::size(kHevcLevels);
    return kHevcLevels;
  }
  *count = std::size(kNoLevels);
  return kNoLevels;
}

std::string Utf8(const std::wstring& text) {
  return zk::ToUtf8(text);
}
std::string PathText(const std::filesystem::path& path) {
  return path.string();
}
std::filesystem::path PathOf(const Json& value) {
  return std::filesystem::path(value.AsString());
}

// Reads one token member into *out; false when absent, not a string or not accepted.
template <class E, std::size_t N>
bool ReadToken(const Json& object, const char* key, const zk::EnumKey<E> (&table)[N], E* out) {
  return zk::FromKey(table, object[key].AsStringView(), out);
}

}  // namespace

const char* VideoCodecToken(ExportVideoCodec codec) {
  return zk::KeyOf(kVideoCodecs, codec, "none");
}
const char* AudioCodecToken(ExportAudioCodec codec) {
  return zk::KeyOf(kAudioCodecs, codec, "none");
}
const char* ContainerToken(ExportContainer container) {
  return zk::KeyOf(kContainers, container, "mp4");
}
const char* EncoderSpeedToken(EncoderSpeed speed) {
  return zk::KeyOf(kEncoderSpeeds, speed, "fastest");
}
const char* VideoRateControlToken(VideoRateControl control) {
  return zk::KeyOf(kRateControls, control, "vbr");
}
const char* VideoProfileToken(VideoProfile profile) {
  return zk::KeyOf(kProfiles, profile, "auto");
}
const char* VideoLevelToken(ExportVideoCodec codec, int32_t level) {
  std::size_t count = 0;
  const zk::EnumKey<int32_t>* table = LevelTable(codec, &count);
  for (std::size_t i = 0; i < count; ++i) {
    if (table[i].value == level) return table[i].key;
  }
  return "auto";
}
const char* VideoBitDepthToken(int32_t bitDepth) {
  return zk::KeyOf(kBitDepths, bitDepth, "auto");
}
const char* VideoChromaSubsamplingToken(VideoChromaSubsampling subsampling) {
  return zk::KeyOf(kSubsamplings, subsampling, "auto");
}
const char* VideoEncodingPerformanceToken(VideoEncodingPerformance performance) {
  return zk::KeyOf(kPerformances, performance, "hardware");
}
const char* TimeInterpolationToken(TimeInterpolation interpolation) {
  return zk::KeyOf(kInterpolations, interpolation, "frame-sampling");
}
const char* ExportOverlayPositionToken(ExportOverlayPosition position) {
  return zk::KeyOf(kPositions, position, "bottom-right");
}
const char* TimecodeSourceToken(TimecodeSource source) {
  return zk::KeyOf(kTimecodeSources, source, "media-file");
}
const char* NameOverlayFormatToken(NameOverlayFormat format) {
  return zk::KeyOf(kNameFormats, format, "source-file-name");
}
const char* MetadataExportModeToken(MetadataExportMode mode) {
  return zk::KeyOf(kMetadataModes, mode, "off");
}
const char* CaptionExportModeToken(CaptionExportMode mode) {
  return zk::KeyOf(kCaptionModes, mode, "off");
}
const char* CaptionSidecarFormatToken(CaptionSidecarFormat format) {
  return zk::KeyOf(kSidecarFormats, format, "subrip");
}
const char* LoudnessStandardToken(LoudnessStandard standard) {
  return zk::KeyOf(kLoudnessStandards, standard, "atsc-a85");
}
const char* ToneMappingMethodToken(ToneMappingMethod method) {
  return zk::KeyOf(kToneMethods, method, "hue-preservation");
}
const char* OutputLookSourceToken(OutputLookSource source) {
  return zk::KeyOf(kLookSources, source, "built-in");
}
const char* GifDitherToken(GifDither dither) {
  return zk::KeyOf(kDithers, dither, "floyd_steinberg");
}
const char* RenderSettingsOriginToken(RenderSettingsOrigin origin) {
  return zk::KeyOf(kOrigins, origin, "preset");
}

bool ParseGifDither(std::string_view text, GifDither* out) {
  return zk::FromKey(kDithers, text, out);
}

RenderSettingsOrigin ParseRenderSettingsOrigin(std::string_view text) {
  return text == "handoff" ? RenderSettingsOrigin::Handoff : RenderSettingsOrigin::Preset;
}

void WriteRenderSettings(Json& parent, const std::string& key, const RenderSettings& s) {
  Json o = Json::MakeObject();
  o.Set("version", Json(int64_t{s.keyFrameIntervalSeconds != 0.0 || s.keyframesAtCuts ? 25 : 24}));
  o.Set("exportVideo", Json(s.exportVideo));
  o.Set("exportAudio", Json(s.exportAudio));
  o.Set("videoCodec", Json(VideoCodecToken(s.videoCodec)));
  o.Set("audioCodec", Json(AudioCodecToken(s.audioCodec)));
  o.Set("container", Json(ContainerToken(s.container)));
  o.Set("encoderSpeed", Json(EncoderSpeedToken(s.encoderSpeed)));
  o.Set("outputWidth", Json(int64_t{s.outputWidth}));
  o.Set("outputHeight", Json(int64_t{s.outputHeight}));
  o.Set("frameRateNumerator", Json(s.frameRateNumerator));
  o.Set("frameRateDenominator", Json(s.frameRateDenominator));
  o.Set("videoBitRate", Json(s.videoBitRate));
  o.Set("videoRateControl", Json(VideoRateControlToken(s.videoRateControl)));
  o.Set("videoProfile", Json(VideoProfileToken(s.videoProfile)));
  o.Set("videoLevel", Json(VideoLevelToken(s.videoCodec, s.videoLevel)));
  o.Set("videoBitDepth", Json(VideoBitDepthToken(s.videoBitDepth)));
  o.Set("videoChromaSubsampling", Json(VideoChromaSubsamplingToken(s.videoChromaSubsampling)));
  o.Set("videoEncodingPerformance", Json(VideoEncodingPerformanceToken(s.videoEncodingPerformance)));
  o.Set("videoMaximumBitRate", Json(s.videoMaximumBitRate));
  o.Set("keyFrameDistance", Json(int64_t{s.keyFrameDistance}));
  o.Set("keyFrameIntervalSeconds", Json(s.keyFrameIntervalSeconds));
  o.Set("keyframesAtCuts", Json(s.keyframesAtCuts));
  o.Set("exportAsSequence", Json(s.exportAsSequence));
  o.Set("timeInterpolation", Json(TimeInterpolationToken(s.timeInterpolation)));
  o.Set("useMaximumRenderQuality", Json(s.useMaximumRenderQuality));
  o.Set("toneMappingEnabled", Json(s.toneMapping.enabled));
  o.Set("toneMappingMethod", Json(ToneMappingMethodToken(s.toneMapping.method)));
  o.Set("toneMappingExposure", Json(s.toneMapping.exposure));
  o.Set("toneMappingHighlightSaturation", Json(s.toneMapping.highlightSaturation));
  o.Set("toneMappingKnee", Json(s.toneMapping.knee));
  o.Set("outputLookEnabled", Json(s.outputLook.enabled));
  o.Set("outputLookPresetName", Json(Utf8(s.outputLook.presetName)));
  o.Set("outputLookSource", Json(OutputLookSourceToken(s.outputLook.source)));
  o.Set("outputLookLutPath", Json(PathText(s.outputLook.lutPath)));
  o.Set("sdrConformEnabled", Json(s.sdrConform.enabled));
  o.Set("sdrConformBrightness", Json(s.sdrConform.brightness));
  o.Set("sdrConformContrast", Json(s.sdrConform.contrast));
  o.Set("sdrConformSoftKnee", Json(s.sdrConform.softKnee));
  o.Set("imageOverlayEnabled", Json(s.imageOverlay.enabled));
  o.Set("imageOverlayPath", Json(PathText(s.imageOverlay.path)));
  o.Set("imageOverlayPosition", Json(ExportOverlayPositionToken(s.imageOverlay.position)));
  o.Set("imageOverlayOffsetX", Json(int64_t{s.imageOverlay.offsetX}));
  o.Set("imageOverlayOffsetY", Json(int64_t{s.imageOverlay.offsetY}));
  o.Set("imageOverlaySize", Json(s.imageOverlay.size));
  o.Set("imageOverlayAbsoluteSizing", Json(s.imageOverlay.absoluteSizing));
  o.Set("imageOverlayOpacity", Json(s.imageOverlay.opacity));
  o.Set("timecodeOverlayEnabled", Json(s.timecodeOverlay.enabled));
  o.Set("timecodeOverlayPosition", Json(ExportOverlayPositionToken(s.timecodeOverlay.position)));
  o.Set("timecodeOverlayOffsetX", Json(int64_t{s.timecodeOverlay.offsetX}));
  o.Set("timecodeOverlayOffsetY", Json(int64_t{s.timecodeOverlay.offsetY}));
  o.Set("timecodeOverlaySize", Json(s.timecodeOverlay.size));
  o.Set("timecodeOverlayOpacity", Json(s.timecodeOverlay.opacity));
  o.Set("timecodeOverlaySource", Json(TimecodeSourceToken(s.timecodeOverlay.source)));
  o.Set("timecodeOverlayRateNumerator", Json(s.timecodeOverlay.rateNumerator));
  o.Set("timecodeOverlayRateDenominator", Json(s.timecodeOverlay.rateDenominator));
  o.Set("timecodeOverlayGeneratedStart", Json(s.timecodeOverlay.generatedStart));
  o.Set("timecodeOverlayOffsetFrames", Json(s.timecodeOverlay.offsetFrames));
  o.Set("nameOverlayEnabled", Json(s.nameOverlay.enabled));
  o.Set("nameOverlayPrefix", Json(Utf8(s.nameOverlay.prefix)));
  o.Set("nameOverlayFormat", Json(NameOverlayFormatToken(s.nameOverlay.format)));
  o.Set("nameOverlaySuffix", Json(Utf8(s.nameOverlay.suffix)));
  o.Set("nameOverlayPosition", Json(ExportOverlayPositionToken(s.nameOverlay.position)));
  o.Set("nameOverlayOffsetX", Json(int64_t{s.nameOverlay.offsetX}));
  o.Set("nameOverlayOffsetY", Json(int64_t{s.nameOverlay.offsetY}));
  o.Set("nameOverlaySize", Json(s.nameOverlay.size));
  o.Set("nameOverlayOpacity", Json(s.nameOverlay.opacity));
  o.Set("audioSampleRate", Json(int64_t{s.audioSampleRate}));
  o.Set("audioChannelCount", Json(int64_t{s.audioChannelCount}));
  o.Set("audioBitRate", Json(s.audioBitRate));
  o.Set("metadataExportMode", Json(MetadataExportModeToken(s.metadataExportMode)));
  o.Set("metadataTitle", Json(Utf8(s.metadata.title)));
  o.Set("metadataCreator", Json(Utf8(s.metadata.creator)));
  o.Set("metadataDescription", Json(Utf8(s.metadata.description)));
  o.Set("metadataRights", Json(Utf8(s.metadata.rights)));
  o.Set("metadataDate", Json(Utf8(s.metadata.date)));
  o.Set("metadataKeywords", Json(Utf8(s.metadata.keywords)));
  o.Set("metadataIncludeSource", Json(s.metadata.includeSource));
  o.Set("metadataSourceFields", Json(uint64_t{s.metadata.sourceFields}));
  o.Set("captionExportMode", Json(CaptionExportModeToken(s.caption.exportMode)));
  o.Set("captionSidecarFormat", Json(CaptionSidecarFormatToken(s.caption.sidecarFormat)));
  o.Set("captionSourcePath", Json(PathText(s.caption.sourcePath)));
  o.Set("captionUseProjectTranscript", Json(s.caption.useProjectTranscript));
  o.Set("captionProjectTranscriptTrackId", Json(s.caption.projectTranscriptTrackId));
  if (s.caption.projectTranscriptReadingRules) {
    o.Set("captionProjectTranscriptReadingRules",
          TranscriptRulesSnapshotToJson(*s.caption.projectTranscriptReadingRules));
  }
  o.Set("captionBurnInCaptions", Json(s.caption.burnInCaptions));
  o.Set("loudnessEnabled", Json(s.loudness.enabled));
  o.Set("loudnessStandard", Json(LoudnessStandardToken(s.loudness.standard)));
  o.Set("loudnessTargetLufs", Json(s.loudness.targetLufs));
  o.Set("loudnessTruePeakLimiter", Json(s.loudness.truePeakLimiter));
  o.Set("loudnessMaximumTruePeakDbtp", Json(s.loudness.maximumTruePeakDbtp));
  o.Set("loudnessLookAheadMilliseconds", Json(s.loudness.lookAheadMilliseconds));
  o.Set("loudnessReleaseMilliseconds", Json(s.loudness.releaseMilliseconds));
  o.Set("loudnessWriteReport", Json(s.loudness.writeReport));
  o.Set("loudnessReportDirectory", Json(PathText(s.loudness.reportDirectory)));
  o.Set("gifLoop", Json(int64_t{s.gifLoop}));
  o.Set("gifColors", Json(int64_t{s.gifColors}));
  o.Set("gifDither", Json(GifDitherToken(s.gifDither)));
  WriteColorInfo(o, "color", s.color);
  parent.Set(key, std::move(o));
}

namespace {

// Integer members narrower than 64 bits keep the low bits of the value read.
int32_t Low32(const Json& value, int64_t fallback) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value.AsInt(fallback))));
}

bool Fail(std::string* error, const char* message) {
  if (error) *error = message;
  return false;
}

bool IsDeepColorCodec(ExportVideoCodec codec) {
  return codec == ExportVideoCodec::Hevc || codec == ExportVideoCodec::Av1 || codec == ExportVideoCodec::Vp9;
}

VideoEncodingPerformance DerivedPerformance(ExportVideoCodec codec) {
  return codec == ExportVideoCodec::H264 || codec == ExportVideoCodec::Hevc ? VideoEncodingPerformance::Hardware
                                                                            : VideoEncodingPerformance::Software;
}

}  // namespace

bool ReadRenderSettings(const Json& parent, const std::string& key, RenderSettings* out, std::string* error) {
  if (out == nullptr) return Fail(error, "No render settings destination was provided.");
  const Json& o = parent[key];
  if (!o.IsObject()) return Fail(error, "The render settings value is not an object.");
  const uint32_t version = static_cast<uint32_t>(static_cast<uint64_t>(o["version"].AsInt(0)));
  if (version < 1 || version > 25) return Fail(error, "The render settings version is not supported.");

  RenderSettings s;
  s.version = kCurrentRenderSettingsVersion;
  s.exportVideo = o["exportVideo"].AsBool(true);
  s.exportAudio = o["exportAudio"].AsBool(true);
  if (!ReadToken(o, "videoCodec", kVideoCodecs, &s.videoCodec) ||
      !ReadToken(o, "audioCodec", kAudioCodecs, &s.audioCodec) ||
      !ReadToken(o, "container", kContainers, &s.container) ||
      !ReadToken(o, "encoderSpeed", kEncoderSpeeds, &s.encoderSpeed)) {
    return Fail(error, "The render settings contain an unknown codec, container, or encoder speed.");
  }
  s.outputWidth = Low32(o["outputWidth"], 0);
  s.outputHeight = Low32(o["outputHeight"], 0);
  s.frameRateNumerator = o["frameRateNumerator"].AsInt(0);
  s.frameRateDenominator = o["frameRateDenominator"].AsInt(0);
  s.videoBitRate = o["videoBitRate"].AsInt(0);
  if (version >= 2) {
    s.videoMaximumBitRate = o["videoMaximumBitRate"].AsInt(0);
    s.keyFrameDistance = Low32(o["keyFrameDistance"], 0);
  }
  s.keyFrameIntervalSeconds = o["keyFrameIntervalSeconds"].AsDouble(0.0);
  s.keyframesAtCuts = o["keyframesAtCuts"].AsBool(false);
  if (version >= 3 && !ReadToken(o, "videoRateControl", kRateControls, &s.videoRateControl)) {
    return Fail(error, "The render settings contain an unknown video rate control.");
  }
  if (version >= 4) {
    std::size_t count = 0;
    const zk::EnumKey<int32_t>* levels = LevelTable(s.videoCodec, &count);
    bool levelRead = false;
    const std::string_view levelText = o["videoLevel"].AsStringView();
    for (std::size_t i = 0; i < count && !levelRead; ++i) {
      if (levelText == levels[i].key) {
        s.videoLevel = levels[i].value;
        levelRead = true;
      }
    }
    if (!ReadToken(o, "videoProfile", kProfiles, &s.videoProfile) || !levelRead) {
      return Fail(error, "The render settings contain an unknown video profile or level.");
    }
  }
  s.audioSampleRate = Low32(o["audioSampleRate"], 0);
  s.audioChannelCount = Low32(o["audioChannelCount"], 0);
  s.audioBitRate = o["audioBitRate"].AsInt(0);
  ReadColorInfo(o, "color", s.color);

  if (version <= 4) {
    if (s.color.primaries == color_code::kPrimariesBt2020 && IsDeepColorCodec(s.videoCodec)) {
      s.videoBitDepth = 10;
      if (s.videoCodec == ExportVideoCodec::Hevc && s.videoProfile == VideoProfile::Main) {
        s.videoProfile = VideoProfile::Main10;
      }
    }
    s.videoEncodingPerformance = DerivedPerformance(s.videoCodec);
  } else {
    if (!ReadToken(o, "videoBitDepth", kBitDepths, &s.videoBitDepth)) {
      return Fail(error, "The render settings contain an unknown video bit depth.");
    }
    if (version == 5) {
      s.videoEncodingPerformance = DerivedPerformance(s.videoCodec);
    } else if (!ReadToken(o, "videoEncodingPerformance", kPerformances, &s.videoEncodingPerformance)) {
      return Fail(error, "The render settings contain an unknown video encoding performance.");
    }
  }
  if (version >= 7) s.exportAsSequence = o["exportAsSequence"].AsBool(false);
  if (version >= 8) {
    if (!ReadToken(o, "metadataExportMode", kMetadataModes, &s.metadataExportMode)) {
      return Fail(error, "The render settings contain an unknown metadata export mode.");
    }
    s.metadata.title = o["metadataTitle"].AsWide();
    s.metadata.creator = o["metadataCreator"].AsWide();
    s.metadata.description = o["metadataDescription"].AsWide();
    s.metadata.rights = o["metadataRights"].AsWide();
    if (version >= 23) {
      s.metadata.date = o["metadataDate"].AsWide();
      s.metadata.keywords = o["metadataKeywords"].AsWide();
      s.metadata.includeSource = o["metadataIncludeSource"].AsBool(false);
      s.metadata.sourceFields = static_cast<uint32_t>(o["metadataSourceFields"].AsUint(63));
    }
  }
  if (version >= 9 && !ReadToken(o, "timeInterpolation", kInterpolations, &s.timeInterpolation)) {
    return Fail(error, "The render settings contain an unknown time interpolation mode.");
  }
  if (version >= 11) s.useMaximumRenderQuality = o["useMaximumRenderQuality"].AsBool(false);
  if (version >= 12 && !ReadToken(o, "videoChromaSubsampling", kSubsamplings, &s.videoChromaSubsampling)) {
    return Fail(error, "The render settings contain an unknown video chroma subsampling.");
  }
  if (version >= 14) {
    TimecodeOverlaySettings& t = s.timecodeOverlay;
    t.enabled = o["timecodeOverlayEnabled"].AsBool(false);
    if (!ReadToken(o, "timecodeOverlayPosition", kPositions, &t.position) ||
        !ReadToken(o, "timecodeOverlaySource", kTimecodeSources, &t.source)) {
      return Fail(error, "The render settings contain an unknown timecode overlay option.");
    }
    t.offsetX = Low32(o["timecodeOverlayOffsetX"], 0);
    t.offsetY = Low32(o["timecodeOverlayOffsetY"], 0);
    t.size = o["timecodeOverlaySize"].AsDouble(5.0);
    t.opacity = o["timecodeOverlayOpacity"].AsDouble(100.0);
    t.rateNumerator = o["timecodeOverlayRateNumerator"].AsInt(0);
    t.rateDenominator = o["timecodeOverlayRateDenominator"].AsInt(0);
    t.generatedStart = o["timecodeOverlayGeneratedStart"].AsInt(0);
    t.offsetFrames = o["timecodeOverlayOffsetFrames"].AsInt(0);
  }
  if (version >= 15) {
    NameOverlaySettings& n = s.nameOverlay;
    n.enabled = o["nameOverlayEnabled"].AsBool(false);
    n.prefix = o["nameOverlayPrefix"].AsWide();
    n.suffix = o["nameOverlaySuffix"].AsWide();
    if (!ReadToken(o, "nameOverlayFormat", kNameFormats, &n.format) ||
        !ReadToken(o, "nameOverlayPosition", kPositions, &n.position)) {
      return Fail(error, "The render settings contain an unknown name overlay option.");
    }
    n.offsetX = Low32(o["nameOverlayOffsetX"], 0);
    n.offsetY = Low32(o["nameOverlayOffsetY"], 0);
    n.size = o["nameOverlaySize"].AsDouble(5.0);
    n.opacity = o["nameOverlayOpacity"].AsDouble(75.0);
  }
  if (version >= 16) {
    ImageOverlaySettings& i = s.imageOverlay;
    i.enabled = o["imageOverlayEnabled"].AsBool(false);
    i.path = PathOf(o["imageOverlayPath"]);
    if (!ReadToken(o, "imageOverlayPosition", kPositions, &i.position)) {
      return Fail(error, "The render settings contain an unknown image overlay position.");
    }
    i.offsetX = Low32(o["imageOverlayOffsetX"], 0);
    i.offsetY = Low32(o["imageOverlayOffsetY"], 0);
    i.size = o["imageOverlaySize"].AsDouble(100.0);
    i.absoluteSizing = o["imageOverlayAbsoluteSizing"].AsBool(false);
    i.opacity = o["imageOverlayOpacity"].AsDouble(100.0);
  }
  if (version >= 17) {
    s.outputLook.enabled = o["outputLookEnabled"].AsBool(false);
    s.outputLook.presetName = o["outputLookPresetName"].AsWide();
  }
  if (version >= 18) {
    if (!ReadToken(o, "outputLookSource", kLookSources, &s.outputLook.source)) {
      return Fail(error, "The render settings contain an unknown Look source.");
    }
    s.outputLook.lutPath = PathOf(o["outputLookLutPath"]);
  }
  if (version >= 19) {
    ToneMappingSettings& t = s.toneMapping;
    t.enabled = o["toneMappingEnabled"].AsBool(false);
    if (!ReadToken(o, "toneMappingMethod", kToneMethods, &t.method)) {
      return Fail(error, "The render settings contain an unknown Tone Mapping method.");
    }
    t.exposure = o["toneMappingExposure"].AsDouble(0.0);
    t.highlightSaturation = o["toneMappingHighlightSaturation"].AsDouble(50.0);
    t.knee = o["toneMappingKnee"].AsDouble(75.0);
    SdrConformSettings& c = s.sdrConform;
    c.enabled = o["sdrConformEnabled"].AsBool(false);
    c.brightness = o["sdrConformBrightness"].AsDouble(0.0);
    c.contrast = o["sdrConformContrast"].AsDouble(0.0);
    c.softKnee = o["sdrConformSoftKnee"].AsDouble(50.0);
  }
  if (version >= 20) {
    if (!ReadToken(o, "captionExportMode", kCaptionModes, &s.caption.exportMode)) {
      return Fail(error, "The render settings contain an unknown caption export mode.");
    }
    s.caption.sourcePath = PathOf(o["captionSourcePath"]);
  }
  if (o.Has("captionSidecarFormat") &&
      !ReadToken(o, "captionSidecarFormat", kSidecarFormats, &s.caption.sidecarFormat)) {
    return Fail(error, "The render settings contain an unknown caption sidecar format.");
  }
  if (version >= 24) s.caption.useProjectTranscript = o["captionUseProjectTranscript"].AsBool(false);
  s.caption.burnInCaptions = o["captionBurnInCaptions"].AsBool(false);
  s.caption.projectTranscriptTrackId = o["captionProjectTranscriptTrackId"].AsUint(0);
  s.caption.projectTranscriptReadingRules = TranscriptRulesSnapshotFromJson(o["captionProjectTranscriptReadingRules"]);
  if (version >= 21) {
    LoudnessSettings& l = s.loudness;
    l.enabled = o["loudnessEnabled"].AsBool(false);
    if (!ReadToken(o, "loudnessStandard", kLoudnessStandards, &l.standard)) {
      return Fail(error, "The render settings contain an unknown loudness standard.");
    }
    l.targetLufs = o["loudnessTargetLufs"].AsDouble(-24.0);
    l.truePeakLimiter = o["loudnessTruePeakLimiter"].AsBool(false);
    l.maximumTruePeakDbtp = o["loudnessMaximumTruePeakDbtp"].AsDouble(-2.0);
    l.lookAheadMilliseconds = o["loudnessLookAheadMilliseconds"].AsDouble(10.0);
    l.releaseMilliseconds = o["loudnessReleaseMilliseconds"].AsDouble(100.0);
    l.writeReport = o["loudnessWriteReport"].AsBool(false);
    l.reportDirectory = PathOf(o["loudnessReportDirectory"]);
  }
  s.gifLoop = Low32(o["gifLoop"], 0);
  s.gifColors = Low32(o["gifColors"], 256);
  if (o.Has("gifDither") && !ParseGifDither(o["gifDither"].AsStringView(), &s.gifDither)) {
    return Fail(error, "The render settings contain an unknown GIF dither.");
  }

  const RenderSettingsValidation validation = ValidateRenderSettings(s);
  if (!validation.errors.empty()) {
    if (error) *error = validation.Summary();
    return false;
  }
  *out = std::move(s);
  return true;
}

}  // namespace mt::project
