#include "project/exporting/RenderSettingsValidation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace mt::project {
namespace {

// A complete record as producers make it: the defaults with the current version.
RenderSettings Valid() {
  RenderSettings s;
  s.version = kCurrentRenderSettingsVersion;
  return s;
}

struct Case {
  const char* name;
  std::function<void(RenderSettings&)> change;
  std::vector<std::string> expected;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(RenderSettingsValidation, DefaultsWithTheCurrentVersionPass) {
  EXPECT_TRUE(ValidateRenderSettings(Valid()).errors.empty());
}

TEST(RenderSettingsValidation, AnyOtherVersionGivesOnlyThatSentence) {
  for (const int32_t version : {0, 24, 26}) {
    RenderSettings s = Valid();
    s.version = version;
    s.exportVideo = false;
    s.exportAudio = false;
    s.toneMapping.exposure = 50;
    EXPECT_EQ(ValidateRenderSettings(s).errors,
              std::vector<std::string>{"The render settings version is not supported."})
        << version;
  }
}

TEST(RenderSettingsValidation, EachRuleGivesItsSentence) {
  const std::vector<Case> cases = {
      {"nothing exported",
       [](RenderSettings& s) {
         s.exportVideo = false;
         s.exportAudio = false;
       },
       {"Enable Export Vuzer or Export Audio."}},
      {"burn-in and caption mode without video",
       [](RenderSettings& s) {
         s.exportVideo = false;
         s.caption.burnInCaptions = true;
         s.caption.exportMode = CaptionExportMode::Sidecar;
         s.caption.sourcePath = "/c/cues.srt";
       },
       {"Captions require Export Vuzer.", "Captions require Export Vuzer."}},
      {"embedded captions in WebM",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::Vp9;
         s.videoEncodingPerformance = VideoEncodingPerformance::Software;
         s.audioCodec = ExportAudioCodec::Opus;
         s.container = ExportContainer::WebM;
         s.caption.exportMode = CaptionExportMode::Embed;
         s.caption.sourcePath = "/c/cues.SRT";
       },
       {"The selected format cannot embed captions."}},
      {"caption source with a further extension",
       [](RenderSettings& s) {
         s.caption.exportMode = CaptionExportMode::Sidecar;
         s.caption.sourcePath = "/c/cues.srt.txt";
       },
       {"Captions require a SubRip .srt source file."}},
      {"caption source not needed with the project transcript",
       [](RenderSettings& s) {
         s.caption.exportMode = CaptionExportMode::Sidecar;
         s.caption.useProjectTranscript = true;
       },
       {}},
      {"loudness with Match Source channels and no audio",
       [](RenderSettings& s) {
         s.loudness.enabled = true;
         s.exportAudio = false;
         s.audioChannelCount = 0;
       },
       {"Loudness Normalization requires Export Audio.",
        "Choose Mono, Stereo, or 5.1 for Loudness Normalization; Match Source is not supported."}},
      {"loudness on four channels",
       [](RenderSettings& s) {
         s.loudness.enabled = true;
         s.audioChannelCount = 4;
       },
       {"Choose Mono, Stereo, or 5.1 for Loudness Normalization; Match Source is not supported."}},
      {"ITU target and limiter ranges",
       [](RenderSettings& s) {
         s.loudness.enabled = true;
         s.loudness.standard = LoudnessStandard::ItuBs1770_3;
         s.loudness.targetLufs = -71;
         s.loudness.truePeakLimiter = true;
         s.loudness.maximumTruePeakDbtp = kNaN;
         s.loudness.lookAheadMilliseconds = 0.05;
         s.loudness.releaseMilliseconds = 1001;
       },
       {"ITU loudness must be from -70 through -5 LUFS.", "Maximum True Peak must be from -9 through 0 dBTP.",
        "True Peak Look-Ahead Time must be from 0.1 through 80 ms.",
        "True Peak Release Time must be from 1 through 1000 ms."}},
      {"tone mapping ranges run while it is off",
       [](RenderSettings& s) {
         s.toneMapping.exposure = 10.5;
         s.toneMapping.highlightSaturation = -1;
         s.toneMapping.knee = 101;
       },
       {"Tone Mapping exposure must be from -10 through 10 stops.",
        "Tone Mapping highlight saturation must be from 0 through 100 percent.",
        "Tone Mapping knee must be from 0 through 100 percent."}},
      {"exposure of -10 passes", [](RenderSettings& s) { s.toneMapping.exposure = -10; }, {}},
      {"SDR conform",
       [](RenderSettings& s) {
         s.exportAudio = true;
         s.exportVideo = false;
         s.sdrConform.enabled = true;
         s.sdrConform.contrast = -101;
         s.sdrConform.softKnee = kNaN;
       },
       {"SDR Conform requires Export Vuzer.",
        "SDR Conform brightness and contrast must be from -100 through 100 percent.",
        "SDR Conform soft knee must be from 0 through 100 percent."}},
      {"Look preset name is case-sensitive",
       [](RenderSettings& s) {
         s.outputLook.enabled = true;
         s.outputLook.presetName = L"teal and orange";
       },
       {"Look requires a built-in applied preset."}},
      {"Look from a file that is no cube",
       [](RenderSettings& s) {
         s.outputLook.enabled = true;
         s.outputLook.source = OutputLookSource::CubeFile;
         s.outputLook.lutPath = "/looks/film.3dl";
       },
       {"Look requires an applied .cube LUT file."}},
      {"image overlay of a text file, out of range",
       [](RenderSettings& s) {
         s.imageOverlay.enabled = true;
         s.imageOverlay.path = "/logos/mark.txt";
         s.imageOverlay.offsetY = 16385;
         s.imageOverlay.size = 0.5;
         s.imageOverlay.opacity = 100.5;
       },
       {"Image Overlay requires a supported still image.",
        "Image Overlay X and Y offsets must be from -16384 through 16384 pixels.",
        "Image Overlay size must be from 1 through 100 percent.",
        "Image Overlay opacity must be from 0 through 100 percent."}},
      {"image overlay without a picture",
       [](RenderSettings& s) { s.imageOverlay.enabled = true; },
       {"Image Overlay requires an applied image."}},
      {"image overlay of a PNG in capitals passes",
       [](RenderSettings& s) {
         s.imageOverlay.enabled = true;
         s.imageOverlay.path = "/logos/MARK.PNG";
       },
       {}},
      {"timecode overlay",
       [](RenderSettings& s) {
         s.timecodeOverlay.enabled = true;
         s.timecodeOverlay.offsetX = -16385;
         s.timecodeOverlay.size = 100.5;
         s.timecodeOverlay.opacity = -0.5;
         s.timecodeOverlay.rateNumerator = 241;
         s.timecodeOverlay.offsetFrames = 10'000'001;
       },
       {"Timecode Overlay X and Y offsets must be from -16384 through 16384 pixels.",
        "Timecode Overlay size must be from 1 through 100 percent.",
        "Timecode Overlay opacity must be from 0 through 100 percent.",
        "Generated timecode format must be Match Output or from 1 through 240 fps.",
        "Timecode Overlay frame offset must be from -10000000 through 10000000 frames."}},
      {"generated timecode rate with a zero denominator",
       [](RenderSettings& s) {
         s.timecodeOverlay.enabled = true;
         s.timecodeOverlay.rateNumerator = 30;
         s.timecodeOverlay.rateDenominator = 0;
       },
       {"Generated timecode format must be Match Output or from 1 through 240 fps."}},
      {"name overlay text and format",
       [](RenderSettings& s) {
         s.nameOverlay.enabled = true;
         s.nameOverlay.format = NameOverlayFormat::PrefixSuffixOnly;
         s.nameOverlay.size = 0;
       },
       {"Name Overlay requires a prefix or suffix when Format is Prefix and Suffix Only.",
        "Name Overlay size must be from 1 through 100 percent."}},
      {"name overlay with a control character",
       [](RenderSettings& s) {
         s.nameOverlay.enabled = true;
         s.nameOverlay.suffix = L"take\x07";
       },
       {"Name Overlay prefix and suffix must be no longer than 4096 characters and cannot contain control "
        "characters."}},
      {"metadata of 4097 characters, tabs allowed",
       [](RenderSettings& s) {
         s.metadata.description = L"one\ttwo\r\nthree";
         s.metadata.keywords = std::wstring(4097, L'k');
       },
       {"Metadata fields must be no longer than 4096 characters and cannot contain control characters."}},
      {"metadata holding no code point",
       [](RenderSettings& s) { s.metadata.title = std::wstring(1, static_cast<wchar_t>(0x110000)); },
       {"Metadata fields must be no longer than 4096 characters and cannot contain control characters."}},
      {"embedded XMP in Matroska and a bad field selection",
       [](RenderSettings& s) {
         s.container = ExportContainer::Matroska;
         s.metadataExportMode = MetadataExportMode::EmbedAndSidecar;
         s.metadata.sourceFields = 64;
       },
       {"The selected format does not support embedded XMP metadata.",
        "The source metadata field selection is invalid."}},
      {"source metadata with no field",
       [](RenderSettings& s) {
         s.metadata.includeSource = true;
         s.metadata.sourceFields = 0;
       },
       {"Select at least one source metadata field."}},
      {"image sequence of H.264",
       [](RenderSettings& s) {
         s.container = ExportContainer::ImageSequence;
         s.exportAudio = false;
       },
       {"Choose a still-image codec for image output."}},
      {"PNG in MP4",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::Png;
         s.videoEncodingPerformance = VideoEncodingPerformance::Software;
         s.exportAudio = false;
       },
       {"Still-image codecs require the image-sequence format."}},
      {"GIF container with H.264, sequence outside images",
       [](RenderSettings& s) {
         s.container = ExportContainer::Gif;
         s.exportAsSequence = true;
       },
       {"The GIF container requires the GIF codec.", "Export As Sequence is available only for still-image formats."}},
      {"animated GIF options and audio",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::Gif;
         s.container = ExportContainer::Gif;
         s.videoEncodingPerformance = VideoEncodingPerformance::Software;
         s.gifLoop = -2;
         s.gifColors = 257;
       },
       {"Animated GIF loop must be -1 or greater, and colors 2 through 256.", "Animated GIF does not include audio."}},
      {"still images with an audio codec but no audio",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::Png;
         s.container = ExportContainer::ImageSequence;
         s.videoEncodingPerformance = VideoEncodingPerformance::Software;
         s.exportAudio = false;
         s.outputWidth = 1921;
         s.outputHeight = 1081;
       },
       {"Still-image exports do not include audio."}},
      {"odd H.264 size and a 0 width",
       [](RenderSettings& s) {
         s.outputWidth = 1920;
         s.outputHeight = 1081;
       },
       {"Vuzer dimensions must be even values from 16 through 16384, or both zero for Match Source."}},
      {"one dimension zero",
       [](RenderSettings& s) { s.outputHeight = 1080; },
       {"Vuzer dimensions must be even values from 16 through 16384, or both zero for Match Source."}},
      {"frame rate and bit rate",
       [](RenderSettings& s) {
         s.frameRateNumerator = 241;
         s.videoBitRate = 999'999;
       },
       {"Frame rate must be from 1 through 240 fps.", "Vuzer bitrate must be from 1 through 800 Mbps."}},
      {"ProRes ignores the bit rate but not hardware encoding",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::ProRes;
         s.container = ExportContainer::QuickTime;
         s.videoBitRate = 5;
       },
       {"The selected video codec, profile, and bit depth do not support this encoding performance."}},
      {"rate controls H.264 lacks",
       [](RenderSettings& s) { s.videoRateControl = VideoRateControl::Vbr2Pass; },
       {"The selected video codec does not support full-file VBR 2 Pass encoding."}},
      {"constant bit rate on AV1",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::Av1;
         s.videoEncodingPerformance = VideoEncodingPerformance::Software;
         s.videoRateControl = VideoRateControl::Cbr;
         s.container = ExportContainer::Matroska;
       },
       {"The selected video codec does not support constant bitrate encoding."}},
      {"profile and level of another codec",
       [](RenderSettings& s) {
         s.videoProfile = VideoProfile::Main10;
         s.videoLevel = 123;
       },
       {"The selected video codec does not support this profile.",
        "The selected video codec does not support this level."}},
      {"level too low for 1080p60",
       [](RenderSettings& s) {
         s.outputWidth = 1920;
         s.outputHeight = 1080;
         s.frameRateNumerator = 60;
         s.videoLevel = 41;
       },
       {"The selected video level is too low for the output size, frame rate, profile, or bitrate."}},
      {"bit depth and chroma on H.264",
       [](RenderSettings& s) {
         s.videoBitDepth = 10;
         s.videoChromaSubsampling = VideoChromaSubsampling::Yuv444;
       },
       {"The selected video codec does not support this bit depth.",
        "The selected video codec does not support this chroma subsampling."}},
      {"HEVC Main10 at 8 bits",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::Hevc;
         s.videoProfile = VideoProfile::Main10;
         s.videoBitDepth = 8;
       },
       {"HEVC Main requires 8-bit output and Main10 requires 10-bit output."}},
      {"HEVC Main10 with automatic depth passes",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::Hevc;
         s.videoProfile = VideoProfile::Main10;
       },
       {}},
      {"software HEVC at 10 bits is refused",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::Hevc;
         s.videoProfile = VideoProfile::Main10;
         s.videoEncodingPerformance = VideoEncodingPerformance::Software;
       },
       {"The selected video codec, profile, and bit depth do not support this encoding performance."}},
      {"maximum bit rate with constant rate gives only its own sentence",
       [](RenderSettings& s) {
         s.videoRateControl = VideoRateControl::Cbr;
         s.videoMaximumBitRate = 900'000'000;
       },
       {"Maximum bitrate is available only for variable bitrate encoding."}},
      {"maximum bit rate below the target",
       [](RenderSettings& s) { s.videoMaximumBitRate = 10'000'000; },
       {"Maximum bitrate must be at least the target bitrate and no more than 800 Mbps."}},
      {"maximum bit rate on AV1",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::Av1;
         s.videoEncodingPerformance = VideoEncodingPerformance::Software;
         s.container = ExportContainer::Matroska;
         s.videoMaximumBitRate = 30'000'000;
       },
       {"The selected video codec does not support a maximum bitrate."}},
      {"keyframe interval of 500 s at 30 fps",
       [](RenderSettings& s) {
         s.frameRateNumerator = 30;
         s.keyFrameIntervalSeconds = 500;
       },
       {"Keyframe interval must be greater than zero and no more than 10000 frames at the output frame rate, or "
        "zero for Automatic."}},
      {"keyframe interval of 500 s at Match Source passes",
       [](RenderSettings& s) { s.keyFrameIntervalSeconds = 500; },
       {}},
      {"NaN keyframe interval",
       [](RenderSettings& s) { s.keyFrameIntervalSeconds = kNaN; },
       {"Keyframe interval must be greater than zero and no more than 10000 frames at the output frame rate, or "
        "zero for Automatic."}},
      {"keyframe distance out of range",
       [](RenderSettings& s) { s.keyFrameDistance = 10001; },
       {"Keyframe interval must be from 1 through 10000 frames, or zero for Automatic."}},
      {"keyframes on MJPEG",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::Mjpeg;
         s.container = ExportContainer::Avi;
         s.videoEncodingPerformance = VideoEncodingPerformance::Software;
         s.keyFrameDistance = 10;
         s.keyframesAtCuts = true;
       },
       {"The selected video codec does not support a custom keyframe interval.",
        "The selected video codec does not support keyframes at cuts."}},
      {"no codecs",
       [](RenderSettings& s) {
         s.videoCodec = ExportVideoCodec::None;
         s.audioCodec = ExportAudioCodec::None;
       },
       {"Choose a video codec.",
        "The selected video codec, profile, and bit depth do not support this encoding performance.",
        "Choose an audio codec.", "The selected audio codec does not support this sample rate.",
        "The selected audio codec and format do not support this channel count."}},
      {"audio rates",
       [](RenderSettings& s) {
         s.audioCodec = ExportAudioCodec::Mp3;
         s.audioSampleRate = 96'000;
         s.audioChannelCount = 9;
       },
       {"The selected audio codec does not support this sample rate.",
        "Audio channels must be Match Source or from 1 through 8."}},
      {"audio sample rate out of range, AAC with 8 channels in MP4",
       [](RenderSettings& s) {
         s.audioSampleRate = 7'999;
         s.audioChannelCount = 8;
       },
       {"Audio sample rate must be Match Source or from 8000 through 192000 Hz.",
        "The selected audio codec and format do not support this channel count."}},
      {"audio bit rate one above the limit, also for PCM",
       [](RenderSettings& s) {
         s.audioCodec = ExportAudioCodec::Pcm;
         s.container = ExportContainer::QuickTime;
         s.audioBitRate = 1'536'001;
       },
       {"Audio bitrate must be from 8 through 1536 Kbps."}},
      {"audio bit rate at the limit passes", [](RenderSettings& s) { s.audioBitRate = 1'536'000; }, {}},
  };
  for (const Case& c : cases) {
    RenderSettings s = Valid();
    c.change(s);
    EXPECT_EQ(ValidateRenderSettings(s).errors, c.expected) << c.name;
  }
}

TEST(RenderSettingsValidation, SummaryJoinsWithOneSpace) {
  EXPECT_EQ(RenderSettingsValidation{}.Summary(), "");
  EXPECT_EQ((RenderSettingsValidation{{"One.", "Two."}}.Summary()), "One. Two.");
}

TEST(RenderSettingsValidation, VideoOffStillRunsTheOtherRules) {
  RenderSettings s = Valid();
  s.exportVideo = false;
  s.exportAudio = false;
  s.nameOverlay.enabled = true;
  s.nameOverlay.prefix = L"Draft ";
  s.nameOverlay.opacity = 120;
  EXPECT_EQ(ValidateRenderSettings(s).errors,
            (std::vector<std::string>{"Enable Export Vuzer or Export Audio.", "Name Overlay requires Export Vuzer.",
                                      "Name Overlay opacity must be from 0 through 100 percent."}));
}

}  // namespace
}  // namespace mt::project
