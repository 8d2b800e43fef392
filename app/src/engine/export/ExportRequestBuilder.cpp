#include "engine/export/ExportRequestBuilder.h"

#include "engine/export/ExportTreatments.h"
#include "framework/core/Unicode.h"
#include "project/CaptionQuality.h"
#include "project/exporting/DeliveryLevels.h"
#include "project/exporting/ExportDisplayNames.h"
#include "project/exporting/RenderSettingsValidation.h"
#include "project/exporting/preflight/ExportMediaCheck.h"

#include <algorithm>
#include <memory>

namespace mt::engine {
namespace {

using project::PreflightCode;

ExportRequestResult Refuse(std::wstring message, PreflightCode code) {
  ExportRequestResult result;
  result.message = std::move(message);
  result.code = code;
  return result;
}

}  // namespace

bool ApplyRenderSettings(const project::RenderSettings& settings, ExportRequest* request, std::string* error) {
  if (!request) {
    if (error) *error = "No export request destination was provided.";
    return false;
  }
  const project::RenderSettingsValidation validation = project::ValidateRenderSettings(settings);
  if (!validation.errors.empty()) {
    if (error) *error = validation.Summary();
    return false;
  }
  ExportRequest& r = *request;
  r.videoCodec = settings.exportVideo ? settings.videoCodec : project::ExportVideoCodec::None;
  r.audioCodec = settings.exportAudio ? settings.audioCodec : project::ExportAudioCodec::None;
  r.container = settings.container;
  r.encoderSpeed = settings.encoderSpeed;
  r.videoBitRate = settings.videoBitRate;
  r.videoRateControl = settings.videoRateControl;
  r.videoProfile = settings.videoProfile;
  r.videoLevel = settings.videoLevel;
  r.videoBitDepth = settings.videoBitDepth;
  r.videoChromaSubsampling = settings.videoChromaSubsampling;
  r.videoEncodingPerformance = settings.videoEncodingPerformance;
  r.allowHardwareEncode = settings.videoEncodingPerformance == project::VideoEncodingPerformance::Hardware;
  r.referenceGraphics = settings.exportVideo &&
                        settings.videoEncodingPerformance == project::VideoEncodingPerformance::Software &&
                        (settings.videoCodec == project::ExportVideoCodec::H264 ||
                         settings.videoCodec == project::ExportVideoCodec::Hevc);
  r.videoMaximumBitRate = settings.videoMaximumBitRate;
  r.keyFrameDistance = settings.keyFrameDistance;
  r.keyFrameIntervalSeconds = settings.keyFrameIntervalSeconds;
  r.keyframesAtCuts = settings.keyframesAtCuts;
  r.exportAsSequence = settings.exportAsSequence;
  r.timeInterpolation = settings.timeInterpolation;
  r.useMaximumRenderQuality = settings.useMaximumRenderQuality;
  r.toneMapping = settings.toneMapping;
  r.outputLook = settings.outputLook;
  if (settings.outputLook.enabled && settings.outputLook.source == project::OutputLookSource::CubeFile) {
    auto lut = std::make_shared<zk::look::CubeLut>();
    std::string lutError;
    if (!zk::look::LoadCubeLut(settings.outputLook.lutPath, lut.get(), &lutError)) {
      if (error) *error = "The applied LUT could not be loaded: " + lutError;
      return false;
    }
    r.outputLookLut = std::move(lut);
  } else {
    r.outputLookLut.reset();
  }
  r.sdrConform = settings.sdrConform;
  r.imageOverlay = settings.imageOverlay;
  r.timecodeOverlay = settings.timecodeOverlay;
  r.nameOverlay = settings.nameOverlay;
  r.outputWidth = settings.outputWidth;
  r.outputHeight = settings.outputHeight;
  r.frameRateNumerator = settings.frameRateNumerator;
  r.frameRateDenominator = settings.frameRateDenominator;
  r.exportAudio = settings.exportAudio;
  r.audioSampleRate = settings.audioSampleRate;
  r.audioChannelCount = settings.audioChannelCount;
  r.audioBitRate = settings.audioBitRate;
  r.loudness = settings.loudness;
  r.color = settings.color;
  r.metadataExportMode = settings.metadataExportMode;
  r.metadata = settings.metadata;
  r.caption = settings.caption;
  r.gifLoop = std::clamp(settings.gifLoop, -1, 65'535);
  r.gifColors = std::clamp(settings.gifColors, 2, 256);
  r.gifDither = settings.gifDither;
  return true;
}

ExportRequestResult BuildExportRequest(const project::Project& project, const ExportRequestOptions& options) {
  const project::Sequence* sequence = project.FindSequence(options.sequenceId);
  if (!sequence) return Refuse(L"That sequence is not in the project.", PreflightCode::NoSequence);
  const int64_t duration = sequence->Duration();
  if (duration < 1) return Refuse(L"The sequence has nothing to export.", PreflightCode::EmptySequence);
  if (options.outputPath.empty()) return Refuse(L"An export needs an output path.", PreflightCode::NoDestination);
  const bool rangeGiven = options.rangeStart != 0 || options.rangeEnd != 0;
  if (rangeGiven && (options.rangeStart < 0 || options.rangeEnd <= options.rangeStart || options.rangeEnd > duration)) {
    return Refuse(L"Set an export range that starts and ends within the sequence, with the end after the start.",
                  PreflightCode::SettingsInvalid);
  }

  ExportRequestResult result;
  ExportRequest& request = result.request;
  request.project = CaptureProjectSnapshotForExport(project);
  request.sequenceId = options.sequenceId;
  request.outputPath = options.outputPath;
  std::string reason;
  if (!ApplyRenderSettings(options.settings, &request, &reason)) {
    return Refuse(L"Export settings are invalid: " + zk::ToWide(reason), PreflightCode::SettingsInvalid);
  }

  const project::RenderSettings& s = options.settings;
  const project::SequenceSettings& format = sequence->Read().settings;
  if (s.exportVideo) {
    const int32_t width = s.outputWidth >= 1 ? s.outputWidth : format.width;
    const int32_t height = s.outputHeight >= 1 ? s.outputHeight : format.height;
    const zk::Rational rate = s.frameRateNumerator != 0 && s.frameRateDenominator != 0
                                  ? zk::Rational{s.frameRateNumerator, s.frameRateDenominator}
                                  : format.frameRate;
    const int64_t bitRate = s.videoMaximumBitRate > 0 ? s.videoMaximumBitRate : s.videoBitRate;
    if (!project::VideoLevelSupportsDelivery(s.videoCodec, s.videoLevel, width, height, rate, s.videoProfile,
                                             bitRate)) {
      return Refuse(L"Vuzer level " + project::VideoLevelDisplayName(s.videoCodec, s.videoLevel) +
                        L" cannot carry the resolved output size, frame rate, profile, and bitrate.",
                    PreflightCode::SettingsInvalid);
    }
  }
  request.requireHardwareEncode = options.requireHardwareEncode;

  if (s.caption.exportMode != project::CaptionExportMode::Off && s.caption.useProjectTranscript) {
    const project::TranscriptRules* rules =
        s.caption.projectTranscriptReadingRules ? &*s.caption.projectTranscriptReadingRules : nullptr;
    auto track = std::make_shared<project::CaptionTrack>(
        project::BuildSequenceCaptionTrack(*sequence, s.caption.projectTranscriptTrackId, rules));
    if (track->empty()) {
      return Refuse(L"The sequence has no transcript cues to export.", PreflightCode::SettingsInvalid);
    }
    request.captionTrack = std::move(track);
  }

  if (rangeGiven) {
    request.rangeStart = options.rangeStart;
    request.rangeEnd = options.rangeEnd;
  } else if (options.rangeFromWorkArea && sequence->Read().workAreaIn < sequence->Read().workAreaOut) {
    request.rangeStart = sequence->Read().workAreaIn;
    request.rangeEnd = sequence->Read().workAreaOut;
  }

  const int64_t checkEnd = request.rangeEnd >= 1 ? request.rangeEnd : duration;
  const std::vector<project::PreflightFinding> findings =
      project::CheckExportMedia(project, *sequence, request.rangeStart, checkEnd);
  if (!findings.empty()) {
    const project::PreflightFinding& first = findings.front();
    return Refuse(first.remedy.empty() ? first.message : first.message + L" " + first.remedy, first.code);
  }
  result.ok = true;
  return result;
}

uint64_t EstimateAnimatedGifBytes(int32_t width, int32_t height, zk::Rational frameRate, int64_t durationTicks,
                                  int32_t colors) {
  const double fps = frameRate.num != 0 && frameRate.den != 0
                         ? static_cast<double>(frameRate.num) / static_cast<double>(frameRate.den)
                         : 12.0;
  const double seconds =
      durationTicks >= 1 ? static_cast<double>(durationTicks) / static_cast<double>(zk::kTicksPerSecond) : 1.0;
  const double frames = std::max(fps * seconds, 1.0);
  const double share = static_cast<double>(std::clamp(colors, 2, 256)) / 256.0;
  const double perPixel = 0.22 + 0.55 * share;
  const double pixels = static_cast<double>(std::max(width, 1)) * static_cast<double>(std::max(height, 1));
  return static_cast<uint64_t>(perPixel * (pixels * frames));
}

}  // namespace mt::engine
