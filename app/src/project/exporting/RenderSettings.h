#pragma once
// How one export is rendered: which streams are written, codecs and container,
// picture size and rate, rate control and encoder tuning, the export-time
// picture treatments, audio format, loudness normalization, colour signalling,
// metadata, captions and the animated GIF options.
//
// Presets, the export dialog and render settings files all produce this one
// record; ValidateRenderSettings (RenderSettingsValidation.h) judges it. Plain
// value: copy freely, compare member by member. Enumerations have fixed
// numeric values (other code compares against them) and are stored in JSON as
// the lower-case tokens of the token functions below.
//
// A default-constructed record has `version` 0 and so fails validation: every
// producer of a complete record (JSON reader, preset resolver, dialog) sets
// kCurrentRenderSettingsVersion after filling the rest.

#include "project/captions/TranscriptRules.h"
#include "project/exporting/ColorInfo.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace mt::project {

inline constexpr int32_t kCurrentRenderSettingsVersion = 25;

enum class ExportVideoCodec : int32_t {
  None = 0,
  H264 = 1,
  Hevc = 2,
  ProRes = 3,
  DnxHr = 4,
  Ffv1 = 5,
  Av1 = 6,
  Vp9 = 7,
  Vp8 = 8,
  Theora = 9,
  Mpeg2 = 10,
  Mpeg1 = 11,
  Mpeg4 = 12,
  Mjpeg = 13,
  HuffYuv = 14,
  UtVideo = 15,
  QtRle = 16,
  CineForm = 17,
  Jpeg2000 = 18,
  Bmp = 19,
  Dpx = 20,
  Gif = 21,
  Jpeg = 22,
  OpenExr = 23,
  Png = 24,
  Targa = 25,
  Tiff = 26,
};

enum class ExportAudioCodec : int32_t { None = 0, Aac = 1, Pcm = 2, Opus = 3, Vorbis = 4, Mp3 = 5, Flac = 6, Mp2 = 7 };

enum class ExportContainer : int32_t {
  Mp4 = 0,
  QuickTime = 1,
  Mxf = 2,
  Matroska = 3,
  Wave = 4,
  Adts = 5,
  WebM = 6,
  Ogg = 7,
  Avi = 8,
  MpegProgram = 9,
  Mp3 = 10,
  Flac = 11,
  Opus = 12,
  ImageSequence = 13,
  Gif = 14,
};

enum class EncoderSpeed : int32_t { Fastest = 0, Balanced = 1, HighestQuality = 2 };
enum class VideoRateControl : int32_t { Vbr = 0, Vbr2Pass = 1, Cbr = 2 };
enum class VideoProfile : int32_t { Auto = 0, Baseline = 1, Main = 2, Main10 = 3, High = 4 };
enum class VideoChromaSubsampling : int32_t { Auto = 0, Yuv420 = 1, Yuv422 = 2, Yuv444 = 3 };
enum class VideoEncodingPerformance : int32_t { Hardware = 0, Software = 1 };
enum class GifDither : int32_t { None = 0, Bayer = 1, FloydSteinberg = 2 };
enum class TimeInterpolation : int32_t { FrameSampling = 0, FrameBlending = 1 };
enum class ExportOverlayPosition : int32_t {
  TopLeft = 0,
  TopCenter = 1,
  TopRight = 2,
  CenterLeft = 3,
  Center = 4,
  CenterRight = 5,
  BottomLeft = 6,
  BottomCenter = 7,
  BottomRight = 8,
};
enum class TimecodeSource : int32_t { MediaFile = 0, Generate = 1 };
enum class NameOverlayFormat : int32_t {
  PrefixSuffixOnly = 0,
  SourceFileName = 1,
  SourceFileNameNoExtension = 2,
  OutputFileName = 3,
  OutputFileNameNoExtension = 4,
};
enum class MetadataExportMode : int32_t { Off = 0, Embed = 1, Sidecar = 2, EmbedAndSidecar = 3 };
enum class CaptionExportMode : int32_t { Off = 0, BurnIn = 1, Embed = 2, Sidecar = 3 };
enum class CaptionSidecarFormat : uint8_t { SubRip = 0, WebVtt = 1 };
enum class LoudnessStandard : int32_t { AtscA85 = 0, EbuR128 = 1, ItuBs1770_3 = 2 };
enum class ToneMappingMethod : int32_t { HuePreservation = 0, ByChannel = 1, MaxRgb = 2 };
enum class OutputLookSource : int32_t { BuiltIn = 0, CubeFile = 1 };
// Where a set of render settings came from; not a member of the record.
enum class RenderSettingsOrigin : int32_t { Preset = 0, Handoff = 1 };

struct ToneMappingSettings {
  bool enabled = false;
  ToneMappingMethod method = ToneMappingMethod::HuePreservation;
  double exposure = 0.0;              // stops
  double highlightSaturation = 50.0;  // percent
  double knee = 75.0;                 // percent
  friend bool operator==(const ToneMappingSettings&, const ToneMappingSettings&) = default;
};

struct OutputLookSettings {
  bool enabled = false;
  OutputLookSource source = OutputLookSource::BuiltIn;
  std::wstring presetName = L"Teal and Orange";
  std::filesystem::path lutPath;  // a .cube file
  friend bool operator==(const OutputLookSettings&, const OutputLookSettings&) = default;
};

struct SdrConformSettings {
  bool enabled = false;
  double brightness = 0.0;  // percent
  double contrast = 0.0;    // percent
  double softKnee = 50.0;   // percent
  friend bool operator==(const SdrConformSettings&, const SdrConformSettings&) = default;
};

struct ImageOverlaySettings {
  bool enabled = false;
  std::filesystem::path path;  // a still image
  ExportOverlayPosition position = ExportOverlayPosition::Center;
  int32_t offsetX = 0;  // pixels
  int32_t offsetY = 0;
  double size = 100.0;  // percent
  // Size is taken against the image's own pixels, not scaled with the output frame.
  bool absoluteSizing = false;
  double opacity = 100.0;  // percent
  friend bool operator==(const ImageOverlaySettings&, const ImageOverlaySettings&) = default;
};

struct NameOverlaySettings {
  bool enabled = false;
  std::wstring prefix;
  NameOverlayFormat format = NameOverlayFormat::SourceFileName;
  std::wstring suffix;
  ExportOverlayPosition position = ExportOverlayPosition::BottomLeft;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  double size = 5.0;      // percent
  double opacity = 75.0;  // percent
  friend bool operator==(const NameOverlaySettings&, const NameOverlaySettings&) = default;
};

struct TimecodeOverlaySettings {
  bool enabled = false;
  ExportOverlayPosition position = ExportOverlayPosition::BottomRight;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  double size = 5.0;
  double opacity = 100.0;
  TimecodeSource source = TimecodeSource::MediaFile;
  // Rate of generated timecode; a rate with a part below 1 is Match Output.
  int64_t rateNumerator = 0;
  int64_t rateDenominator = 1;
  int64_t generatedStart = 0;  // ticks
  int64_t offsetFrames = 0;    // frames of the timecode rate
  // The rate compares as a fraction (30/1 equals 60/2); every other member as itself.
  friend bool operator==(const TimecodeOverlaySettings& a, const TimecodeOverlaySettings& b) {
    return a.enabled == b.enabled && a.position == b.position && a.offsetX == b.offsetX && a.offsetY == b.offsetY &&
           a.size == b.size && a.opacity == b.opacity && a.source == b.source &&
           static_cast<uint64_t>(a.rateNumerator) * static_cast<uint64_t>(b.rateDenominator) ==
               static_cast<uint64_t>(b.rateNumerator) * static_cast<uint64_t>(a.rateDenominator) &&
           a.generatedStart == b.generatedStart && a.offsetFrames == b.offsetFrames;
  }
};

struct LoudnessSettings {
  bool enabled = false;
  LoudnessStandard standard = LoudnessStandard::AtscA85;
  double targetLufs = -24.0;  // used with ItuBs1770_3; the others fix -24 and -23
  bool truePeakLimiter = false;
  double maximumTruePeakDbtp = -2.0;
  double lookAheadMilliseconds = 10.0;
  double releaseMilliseconds = 100.0;
  bool writeReport = false;
  std::filesystem::path reportDirectory;  // empty: the output's folder
  friend bool operator==(const LoudnessSettings&, const LoudnessSettings&) = default;
};

struct ExportMetadata {
  std::wstring title;
  std::wstring creator;
  std::wstring description;
  std::wstring rights;
  std::wstring date;
  std::wstring keywords;
  bool includeSource = false;  // adds details of the source media
  uint32_t sourceFields = 63;  // which source details: the six low bits
  friend bool operator==(const ExportMetadata&, const ExportMetadata&) = default;
};

struct CaptionSettings {
  CaptionExportMode exportMode = CaptionExportMode::Off;
  CaptionSidecarFormat sidecarFormat = CaptionSidecarFormat::SubRip;
  std::filesystem::path sourcePath;  // caption file to deliver
  bool useProjectTranscript = false;
  uint64_t projectTranscriptTrackId = 0;
  std::optional<TranscriptRules> projectTranscriptReadingRules;
  bool burnInCaptions = false;  // needs a video stream
  friend bool operator==(const CaptionSettings&, const CaptionSettings&) = default;
};

struct RenderSettings {
  int32_t version = 0;
  bool exportVideo = true;
  bool exportAudio = true;
  ExportVideoCodec videoCodec = ExportVideoCodec::H264;
  ExportAudioCodec audioCodec = ExportAudioCodec::Aac;
  ExportContainer container = ExportContainer::Mp4;
  EncoderSpeed encoderSpeed = EncoderSpeed::Fastest;
  int32_t outputWidth = 0;  // width and height both 0: Match Source
  int32_t outputHeight = 0;
  int64_t frameRateNumerator = 0;
  int64_t frameRateDenominator = 1;
  int64_t videoBitRate = 20'000'000;  // bits per second
  VideoRateControl videoRateControl = VideoRateControl::Vbr;
  VideoProfile videoProfile = VideoProfile::Auto;
  // H.264: 10 x major + minor; HEVC: 30 x major + 3 x minor; 0 automatic.
  int32_t videoLevel = 0;
  int32_t videoBitDepth = 0;  // 0 automatic, 8 or 10
  VideoChromaSubsampling videoChromaSubsampling = VideoChromaSubsampling::Auto;
  VideoEncodingPerformance videoEncodingPerformance = VideoEncodingPerformance::Hardware;
  int64_t videoMaximumBitRate = 0;  // 0 none
  int32_t keyFrameDistance = 0;     // frames; 0 automatic
  double keyFrameIntervalSeconds = 0.0;
  bool keyframesAtCuts = false;
  bool exportAsSequence = false;
  TimeInterpolation timeInterpolation = TimeInterpolation::FrameSampling;
  bool useMaximumRenderQuality = false;
  ToneMappingSettings toneMapping;
  OutputLookSettings outputLook;
  SdrConformSettings sdrConform;
  ImageOverlaySettings imageOverlay;
  NameOverlaySettings nameOverlay;
  TimecodeOverlaySettings timecodeOverlay;
  int32_t audioSampleRate = 48'000;  // Hz; 0 Match Source
  int32_t audioChannelCount = 2;     // 0 Match Source
  int64_t audioBitRate = 320'000;
  LoudnessSettings loudness;
  ColorInfo color{color_code::kMatrixBt709, color_code::kRangeLimited, color_code::kTransferBt1886,
                  color_code::kPrimariesBt709, 8};
  MetadataExportMode metadataExportMode = MetadataExportMode::Off;
  ExportMetadata metadata;
  CaptionSettings caption;
  int32_t gifLoop = 0;  // -1 plays once, 0 repeats endlessly
  int32_t gifColors = 256;
  GifDither gifDither = GifDither::FloydSteinberg;

  // Member by member, version included, with no tolerance; the frame rate
  // compares term by term (30/1 and 60/2 differ), paths as paths.
  friend bool operator==(const RenderSettings&, const RenderSettings&) = default;
};

inline bool RenderSettingsEqual(const RenderSettings& a, const RenderSettings& b) {
  return a == b;
}
// The same codecs, container and streams.
inline bool RenderSettingsHaveSameFormat(const RenderSettings& a, const RenderSettings& b) {
  return a.videoCodec == b.videoCodec && a.audioCodec == b.audioCodec && a.container == b.container &&
         a.exportVideo == b.exportVideo && a.exportAudio == b.exportAudio;
}

// Out-record of loading a render settings file.
struct RenderSettingsLoadReport {
  bool usedBackup = false;  // the file was unusable and its backup was read
};

// Tokens written for each enumeration; values without a token write the
// fallback of their table.
const char* VideoCodecToken(ExportVideoCodec codec);
const char* AudioCodecToken(ExportAudioCodec codec);
const char* ContainerToken(ExportContainer container);
const char* EncoderSpeedToken(EncoderSpeed speed);
const char* VideoRateControlToken(VideoRateControl control);
const char* VideoProfileToken(VideoProfile profile);
const char* VideoLevelToken(ExportVideoCodec codec, int32_t level);
const char* VideoBitDepthToken(int32_t bitDepth);
const char* VideoChromaSubsamplingToken(VideoChromaSubsampling subsampling);
const char* VideoEncodingPerformanceToken(VideoEncodingPerformance performance);
const char* TimeInterpolationToken(TimeInterpolation interpolation);
const char* ExportOverlayPositionToken(ExportOverlayPosition position);
const char* TimecodeSourceToken(TimecodeSource source);
const char* NameOverlayFormatToken(NameOverlayFormat format);
const char* MetadataExportModeToken(MetadataExportMode mode);
const char* CaptionExportModeToken(CaptionExportMode mode);
const char* CaptionSidecarFormatToken(CaptionSidecarFormat format);
const char* LoudnessStandardToken(LoudnessStandard standard);
const char* ToneMappingMethodToken(ToneMappingMethod method);
const char* OutputLookSourceToken(OutputLookSource source);
const char* GifDitherToken(GifDither dither);
const char* RenderSettingsOriginToken(RenderSettingsOrigin origin);

// "none", "bayer", "floyd_steinberg" and "floyd-steinberg"; false leaves *out.
bool ParseGifDither(std::string_view text, GifDither* out);
// Handoff for exactly "handoff", Preset for anything else.
RenderSettingsOrigin ParseRenderSettingsOrigin(std::string_view text);

}  // namespace mt::project
