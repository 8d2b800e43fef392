#include "project/exporting/RenderSettingsValidation.h"

#include "framework/look/LookPresetCatalog.h"
#include "project/exporting/AudioFormatRules.h"
#include "project/exporting/DeliveryLevels.h"
#include "project/exporting/StillImageExtensions.h"

#include <cmath>
#include <initializer_list>

namespace mt::project {
namespace {

using Codec = ExportVideoCodec;

// What each video codec allows, for the video rules.
struct CodecAllows {
  bool bitRateRange = false;
  bool cbr = false;
  bool vbr2Pass = false;
  bool maximumBitRate = false;
  bool keyframeInterval = false;
  bool keyframesAtCuts = false;
};

CodecAllows AllowsOf(Codec codec) {
  switch (codec) {
    case Codec::H264:
    case Codec::Hevc:
      return {true, true, false, true, true, true};
    case Codec::Vp9:
    case Codec::Vp8:
    case Codec::Mpeg2:
    case Codec::Mpeg1:
    case Codec::Mpeg4:
      return {true, true, true, true, true, true};
    case Codec::Theora:
      return {true, true, true, false, true, true};
    case Codec::Av1:
      return {true, false, false, false, true, true};
    case Codec::Mjpeg:
      return {true, false, false, false, false, false};
    default:
      return {};
  }
}

bool OneOf(Codec codec, std::initializer_list<Codec> codecs) {
  for (const Codec c : codecs) {
    if (c == codec) return true;
  }
  return false;
}

// Outside [low, high], or not finite.
bool Outside(double value, double low, double high) {
  return !std::isfinite(value) || value < low || value > high;
}
bool AbsAbove(double value, double limit) {
  return !std::isfinite(value) || std::fabs(value) > limit;
}
bool OffsetsOutside(int32_t x, int32_t y) {
  return x < -16384 || x > 16384 || y < -16384 || y > 16384;
}

// Longer than 4096 code points, or holding a control character other than
// tab, line feed and carriage return, or something that is no code point.
bool BadText(const std::wstring& text) {
  if (text.size() > 4096) return true;
  for (const wchar_t c : text) {
    const auto u = static_cast<uint32_t>(c);
    if ((u < 32 && u != 9 && u != 10 && u != 13) || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return true;
  }
  return false;
}

bool HasExtension(const std::filesystem::path& path, const wchar_t* extension) {
  return LowerExtension(path) == extension;
}

// The bit depth the encoder will write.
int EffectiveBitDepth(const RenderSettings& s) {
  if (s.videoBitDepth == 8 || s.videoBitDepth == 10) return s.videoBitDepth;
  if (s.videoProfile == VideoProfile::Main10) return 10;
  if (OneOf(s.videoCodec, {Codec::Hevc, Codec::Av1, Codec::Vp9}) && s.color.bitDepth >= 10) return 10;
  if (OneOf(s.videoCodec, {Codec::ProRes, Codec::CineForm, Codec::Jpeg2000, Codec::Dpx, Codec::OpenExr})) return 10;
  return 8;
}

bool EncodingPerformanceAllowed(const RenderSettings& s) {
  if (s.videoCodec == Codec::None) return s.videoEncodingPerformance == VideoEncodingPerformance::Software;
  if (s.videoEncodingPerformance == VideoEncodingPerformance::Software) {
    return !(s.videoCodec == Codec::Hevc && EffectiveBitDepth(s) == 10);
  }
  return OneOf(s.videoCodec, {Codec::H264, Codec::Hevc});
}

bool SizeValid(const RenderSettings& s) {
  if (s.outputWidth == 0 && s.outputHeight == 0) return true;
  auto inRange = [](int32_t v) { return v >= 16 && v <= 16384; };
  if (!inRange(s.outputWidth) || !inRange(s.outputHeight)) return false;
  return IsStillImageCodec(s.videoCodec) || (s.outputWidth % 2 == 0 && s.outputHeight % 2 == 0);
}

bool RateOutside(int64_t numerator, int64_t denominator, double low, double high) {
  if (numerator == 0) return false;
  if (denominator == 0) return true;
  const double rate = static_cast<double>(numerator) / static_cast<double>(denominator);
  return rate < low || rate > high;
}

// Empty when the keyframe settings pass.
const char* KeyframeProblem(const RenderSettings& s, const CodecAllows& allows) {
  constexpr const char* kNoCustom = "The selected video codec does not support a custom keyframe interval.";
  if (s.keyFrameIntervalSeconds != 0.0) {
    if (!allows.keyframeInterval) return kNoCustom;
    double limit = 10000.0;
    if (s.frameRateNumerator != 0 && s.frameRateDenominator != 0) {
      limit = 10000.0 / (static_cast<double>(s.frameRateNumerator) / static_cast<double>(s.frameRateDenominator));
    }
    if (!(s.keyFrameIntervalSeconds > 0.0 && s.keyFrameIntervalSeconds <= limit)) {
      return "Keyframe interval must be greater than zero and no more than 10000 frames at the output frame rate, "
             "or zero for Automatic.";
    }
    return nullptr;
  }
  if (s.keyFrameDistance != 0) {
    if (!allows.keyframeInterval) return kNoCustom;
    if (s.keyFrameDistance < 1 || s.keyFrameDistance > 10000) {
      return "Keyframe interval must be from 1 through 10000 frames, or zero for Automatic.";
    }
  }
  return nullptr;
}

bool ProfileAllowed(Codec codec, VideoProfile profile) {
  if (profile == VideoProfile::Auto) return true;
  if (codec == Codec::Hevc) return profile == VideoProfile::Main || profile == VideoProfile::Main10;
  if (codec == Codec::H264) {
    return profile == VideoProfile::Baseline || profile == VideoProfile::Main || profile == VideoProfile::High;
  }
  return false;
}

void CheckVideo(const RenderSettings& s, std::vector<std::string>& e) {
  const CodecAllows allows = AllowsOf(s.videoCodec);
  if (s.videoCodec == Codec::None) e.emplace_back("Choose a video codec.");
  if (!SizeValid(s)) {
    e.emplace_back(IsStillImageCodec(s.videoCodec)
                       ? "Image dimensions must be from 16 through 16384, or both zero for Match Source."
                       : "Vuzer dimensions must be even values from 16 through 16384, or both zero for Match Source.");
  }
  if (RateOutside(s.frameRateNumerator, s.frameRateDenominator, 1.0, 240.0)) {
    e.emplace_back("Frame rate must be from 1 through 240 fps.");
  }
  if (allows.bitRateRange && (s.videoBitRate < 1'000'000 || s.videoBitRate > 800'000'000)) {
    e.emplace_back("Vuzer bitrate must be from 1 through 800 Mbps.");
  }
  if (s.videoRateControl == VideoRateControl::Cbr && !allows.cbr) {
    e.emplace_back("The selected video codec does not support constant bitrate encoding.");
  }
  if (s.videoRateControl == VideoRateControl::Vbr2Pass && !allows.vbr2Pass) {
    e.emplace_back("The selected video codec does not support full-file VBR 2 Pass encoding.");
  }
  if (!ProfileAllowed(s.videoCodec, s.videoProfile)) {
    e.emplace_back("The selected video codec does not support this profile.");
  }
  if (!VideoLevelSupported(s.videoCodec, s.videoLevel)) {
    e.emplace_back("The selected video codec does not support this level.");
  } else {
    const int64_t bitRate = s.videoMaximumBitRate > 0 ? s.videoMaximumBitRate : s.videoBitRate;
    if (!VideoLevelSupportsDelivery(s.videoCodec, s.videoLevel, s.outputWidth, s.outputHeight,
                                    zk::Rational{s.frameRateNumerator, s.frameRateDenominator}, s.videoProfile,
                                    bitRate)) {
      e.emplace_back("The selected video level is too low for the output size, frame rate, profile, or bitrate.");
    }
  }
  if (s.videoBitDepth != 0 && !((s.videoBitDepth == 8 || s.videoBitDepth == 10) &&
                                OneOf(s.videoCodec, {Codec::Hevc, Codec::Av1, Codec::Vp9}))) {
    e.emplace_back("The selected video codec does not support this bit depth.");
  }
  if (s.videoChromaSubsampling != VideoChromaSubsampling::Auto && !OneOf(s.videoCodec, {Codec::Vp9, Codec::Mjpeg})) {
    e.emplace_back("The selected video codec does not support this chroma subsampling.");
  }
  if (!EncodingPerformanceAllowed(s)) {
    e.emplace_back("The selected video codec, profile, and bit depth do not support this encoding performance.");
  }
  if (s.videoCodec == Codec::Hevc && ((s.videoProfile == VideoProfile::Main && EffectiveBitDepth(s) != 8) ||
                                      (s.videoProfile == VideoProfile::Main10 && EffectiveBitDepth(s) != 10))) {
    e.emplace_back("HEVC Main requires 8-bit output and Main10 requires 10-bit output.");
  }
  if (s.videoMaximumBitRate != 0) {
    if (s.videoRateControl == VideoRateControl::Cbr) {
      e.emplace_back("Maximum bitrate is available only for variable bitrate encoding.");
    } else if (!allows.maximumBitRate) {
      e.emplace_back("The selected video codec does not support a maximum bitrate.");
    } else if (s.videoMaximumBitRate > 800'000'000 || s.videoMaximumBitRate < s.videoBitRate) {
      e.emplace_back("Maximum bitrate must be at least the target bitrate and no more than 800 Mbps.");
    }
  }
  if (const char* problem = KeyframeProblem(s, allows)) e.emplace_back(problem);
  if (s.keyframesAtCuts && !allows.keyframesAtCuts) {
    e.emplace_back("The selected video codec does not support keyframes at cuts.");
  }
}

void CheckAudio(const RenderSettings& s, std::vector<std::string>& e) {
  if (s.audioCodec == ExportAudioCodec::None) e.emplace_back("Choose an audio codec.");
  const bool rateInRange = s.audioSampleRate >= 8'000 && s.audioSampleRate <= 192'000;
  if (s.audioSampleRate != 0 && !rateInRange) {
    e.emplace_back("Audio sample rate must be Match Source or from 8000 through 192000 Hz.");
  }
  if (rateInRange && !AudioCodecSupportsSampleRate(s.audioCodec, s.audioSampleRate)) {
    e.emplace_back("The selected audio codec does not support this sample rate.");
  }
  if (s.audioChannelCount < 0 || s.audioChannelCount > 8) {
    e.emplace_back("Audio channels must be Match Source or from 1 through 8.");
  }
  if (s.audioChannelCount >= 1 && s.audioChannelCount <= 8 &&
      !AudioCodecSupportsChannelCount(s.audioCodec, s.container, s.audioChannelCount)) {
    e.emplace_back("The selected audio codec and format do not support this channel count.");
  }
  if (s.audioBitRate < 8'000 || s.audioBitRate > 1'536'000) {
    e.emplace_back("Audio bitrate must be from 8 through 1536 Kbps.");
  }
}

}  // namespace

bool IsStillImageCodec(ExportVideoCodec codec) {
  return OneOf(
      codec, {Codec::Bmp, Codec::Dpx, Codec::Gif, Codec::Jpeg, Codec::OpenExr, Codec::Png, Codec::Targa, Codec::Tiff});
}

bool IsAnimatedGif(const RenderSettings& s) {
  return s.videoCodec == Codec::Gif && s.container == ExportContainer::Gif;
}

bool IsImageSequence(const RenderSettings& s) {
  return s.container == ExportContainer::ImageSequence && IsStillImageCodec(s.videoCodec);
}

std::string RenderSettingsValidation::Summary() const {
  std::string joined;
  for (const std::string& error : errors) {
    if (!joined.empty()) joined += ' ';
    joined += error;
  }
  return joined;
}

RenderSettingsValidation ValidateRenderSettings(const RenderSettings& s) {
  RenderSettingsValidation result;
  std::vector<std::string>& e = result.errors;
  if (s.version != kCurrentRenderSettingsVersion) {
    e.emplace_back("The render settings version is not supported.");
    return result;
  }
  constexpr const char* kCaptionsNeedVideo = "Captions require Export Vuzer.";
  if (!s.exportVideo && !s.exportAudio) e.emplace_back("Enable Export Vuzer or Export Audio.");
  if (s.caption.burnInCaptions && !s.exportVideo) e.emplace_back(kCaptionsNeedVideo);
  if (s.caption.exportMode != CaptionExportMode::Off) {
    if (!s.exportVideo) e.emplace_back(kCaptionsNeedVideo);
    if (s.caption.exportMode == CaptionExportMode::Embed && s.container != ExportContainer::Mp4 &&
        s.container != ExportContainer::QuickTime && s.container != ExportContainer::Matroska) {
      e.emplace_back("The selected format cannot embed captions.");
    }
    if (!s.caption.useProjectTranscript &&
        (s.caption.sourcePath.empty() || !HasExtension(s.caption.sourcePath, L".srt"))) {
      e.emplace_back("Captions require a SubRip .srt source file.");
    }
  }
  const LoudnessSettings& loudness = s.loudness;
  if (loudness.enabled) {
    if (!s.exportAudio) e.emplace_back("Loudness Normalization requires Export Audio.");
    if (s.audioChannelCount != 1 && s.audioChannelCount != 2 && s.audioChannelCount != 6) {
      e.emplace_back("Choose Mono, Stereo, or 5.1 for Loudness Normalization; Match Source is not supported.");
    }
    if (loudness.standard == LoudnessStandard::ItuBs1770_3 && Outside(loudness.targetLufs, -70, -5)) {
      e.emplace_back("ITU loudness must be from -70 through -5 LUFS.");
    }
    if (loudness.truePeakLimiter) {
      if (Outside(loudness.maximumTruePeakDbtp, -9, 0)) {
        e.emplace_back("Maximum True Peak must be from -9 through 0 dBTP.");
      }
      if (Outside(loudness.lookAheadMilliseconds, 0.1, 80)) {
        e.emplace_back("True Peak Look-Ahead Time must be from 0.1 through 80 ms.");
      }
      if (Outside(loudness.releaseMilliseconds, 1, 1000)) {
        e.emplace_back("True Peak Release Time must be from 1 through 1000 ms.");
      }
    }
  }
  if (s.toneMapping.enabled && !s.exportVideo) e.emplace_back("Tone Mapping requires Export Vuzer.");
  if (AbsAbove(s.toneMapping.exposure, 10)) {
    e.emplace_back("Tone Mapping exposure must be from -10 through 10 stops.");
  }
  if (Outside(s.toneMapping.highlightSaturation, 0, 100)) {
    e.emplace_back("Tone Mapping highlight saturation must be from 0 through 100 percent.");
  }
  if (Outside(s.toneMapping.knee, 0, 100)) e.emplace_back("Tone Mapping knee must be from 0 through 100 percent.");
  if (s.sdrConform.enabled && !s.exportVideo) e.emplace_back("SDR Conform requires Export Vuzer.");
  if (AbsAbove(s.sdrConform.brightness, 100) || AbsAbove(s.sdrConform.contrast, 100)) {
    e.emplace_back("SDR Conform brightness and contrast must be from -100 through 100 percent.");
  }
  if (Outside(s.sdrConform.softKnee, 0, 100)) {
    e.emplace_back("SDR Conform soft knee must be from 0 through 100 percent.");
  }
  if (s.outputLook.enabled) {
    if (!s.exportVideo) e.emplace_back("Look requires Export Vuzer.");
    if (s.outputLook.source == OutputLookSource::BuiltIn && zk::look::FindLookPreset(s.outputLook.presetName) < 0) {
      e.emplace_back("Look requires a built-in applied preset.");
    }
    if (s.outputLook.source == OutputLookSource::CubeFile &&
        (s.outputLook.lutPath.empty() || !HasExtension(s.outputLook.lutPath, L".cube"))) {
      e.emplace_back("Look requires an applied .cube LUT file.");
    }
  }
  const ImageOverlaySettings& image = s.imageOverlay;
  if (image.enabled) {
    if (!s.exportVideo) e.emplace_back("Image Overlay requires Export Vuzer.");
    if (image.path.empty()) e.emplace_back("Image Overlay requires an applied image.");
    if (!image.path.empty() && !IsStillImagePath(image.path)) {
      e.emplace_back("Image Overlay requires a supported still image.");
    }
    if (OffsetsOutside(image.offsetX, image.offsetY)) {
      e.emplace_back("Image Overlay X and Y offsets must be from -16384 through 16384 pixels.");
    }
    if (Outside(image.size, 1, 100)) e.emplace_back("Image Overlay size must be from 1 through 100 percent.");
    if (Outside(image.opacity, 0, 100)) e.emplace_back("Image Overlay opacity must be from 0 through 100 percent.");
  }
  const TimecodeOverlaySettings& timecode = s.timecodeOverlay;
  if (timecode.enabled) {
    if (!s.exportVideo) e.emplace_back("Timecode Overlay requires Export Vuzer.");
    if (OffsetsOutside(timecode.offsetX, timecode.offsetY)) {
      e.emplace_back("Timecode Overlay X and Y offsets must be from -16384 through 16384 pixels.");
    }
    if (Outside(timecode.size, 1, 100)) e.emplace_back("Timecode Overlay size must be from 1 through 100 percent.");
    if (Outside(timecode.opacity, 0, 100)) {
      e.emplace_back("Timecode Overlay opacity must be from 0 through 100 percent.");
    }
    if (RateOutside(timecode.rateNumerator, timecode.rateDenominator, 1.0, 240.0)) {
      e.emplace_back("Generated timecode format must be Match Output or from 1 through 240 fps.");
    }
    if (timecode.offsetFrames < -10'000'000 || timecode.offsetFrames > 10'000'000) {
      e.emplace_back("Timecode Overlay frame offset must be from -10000000 through 10000000 frames.");
    }
  }
  const NameOverlaySettings& name = s.nameOverlay;
  if (name.enabled) {
    if (!s.exportVideo) e.emplace_back("Name Overlay requires Export Vuzer.");
    if (BadText(name.prefix) || BadText(name.suffix)) {
      e.emplace_back(
          "Name Overlay prefix and suffix must be no longer than 4096 characters and cannot contain control "
          "characters.");
    }
    if (name.format == NameOverlayFormat::PrefixSuffixOnly && name.prefix.empty() && name.suffix.empty()) {
      e.emplace_back("Name Overlay requires a prefix or suffix when Format is Prefix and Suffix Only.");
    }
    if (OffsetsOutside(name.offsetX, name.offsetY)) {
      e.emplace_back("Name Overlay X and Y offsets must be from -16384 through 16384 pixels.");
    }
    if (Outside(name.size, 1, 100)) e.emplace_back("Name Overlay size must be from 1 through 100 percent.");
    if (Outside(name.opacity, 0, 100)) e.emplace_back("Name Overlay opacity must be from 0 through 100 percent.");
  }
  const ExportMetadata& m = s.metadata;
  if (BadText(m.title) || BadText(m.creator) || BadText(m.description) || BadText(m.rights) || BadText(m.date) ||
      BadText(m.keywords)) {
    e.emplace_back("Metadata fields must be no longer than 4096 characters and cannot contain control characters.");
  }
  if ((s.metadataExportMode == MetadataExportMode::Embed ||
       s.metadataExportMode == MetadataExportMode::EmbedAndSidecar) &&
      s.container != ExportContainer::Mp4 && s.container != ExportContainer::QuickTime) {
    e.emplace_back("The selected format does not support embedded XMP metadata.");
  }
  if (m.sourceFields >= 64) e.emplace_back("The source metadata field selection is invalid.");
  if (m.includeSource && m.sourceFields == 0) e.emplace_back("Select at least one source metadata field.");

  const bool stillCodec = IsStillImageCodec(s.videoCodec);
  const bool animatedGif = IsAnimatedGif(s);
  const bool imageSequence = IsImageSequence(s);
  if (s.container == ExportContainer::ImageSequence && !stillCodec) {
    e.emplace_back("Choose a still-image codec for image output.");
  }
  if (stillCodec && !animatedGif && s.container != ExportContainer::ImageSequence) {
    e.emplace_back("Still-image codecs require the image-sequence format.");
  }
  if (s.container == ExportContainer::Gif && s.videoCodec != Codec::Gif) {
    e.emplace_back("The GIF container requires the GIF codec.");
  }
  if (animatedGif && (s.gifLoop < -1 || s.gifColors < 2 || s.gifColors > 256)) {
    e.emplace_back("Animated GIF loop must be -1 or greater, and colors 2 through 256.");
  }
  if (s.exportAsSequence && !imageSequence) {
    e.emplace_back("Export As Sequence is available only for still-image formats.");
  }
  if ((imageSequence || animatedGif) && (s.exportAudio || s.audioCodec != ExportAudioCodec::None)) {
    e.emplace_back(imageSequence ? "Still-image exports do not include audio."
                                 : "Animated GIF does not include audio.");
  }
  if (s.exportVideo) CheckVideo(s, e);
  if (s.exportAudio) CheckAudio(s, e);
  return result;
}

}  // namespace mt::project
