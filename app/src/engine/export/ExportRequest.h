#pragma once
// One export's input and outcome.
//
// ExportRequest is everything one export needs, frozen when it is asked for:
// a private snapshot of the project, which sequence and range, where the file
// goes and the resolved render settings, with the objects already loaded for
// the render (the Look's LUT, the overlay image's media item, the caption
// track). It is built by BuildExportRequest (ExportRequestBuilder.h) or filled
// directly by a planner, moved into the export queue and read, never changed,
// by the run. Movable, never copied.
//
// ExportCompleted is what one run hands back; ExportPreviewFrame the latest
// rendered frame offered to the interface while a run goes; ExportSourceFailure
// the source failure that stopped a run.
//
// Units: times are ticks (zk::kTicksPerSecond to the second), bit rates bits
// per second, sizes pixels.

#include "engine/export/RenderTelemetry.h"
#include "framework/core/Time.h"
#include "framework/look/CubeLut.h"
#include "media/VideoFrame.h"
#include "project/MediaItem.h"
#include "project/Project.h"
#include "project/exporting/CaptionSidecar.h"
#include "project/exporting/ColorInfo.h"
#include "project/exporting/RenderSettings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mt::engine {

struct ExportRequest {
  ExportRequest() = default;
  ExportRequest(ExportRequest&&) noexcept = default;
  ExportRequest& operator=(ExportRequest&&) noexcept = default;
  ExportRequest(const ExportRequest&) = delete;
  ExportRequest& operator=(const ExportRequest&) = delete;

  project::Project project;                 // private snapshot (CaptureProjectSnapshotForExport)
  uint64_t sequenceId = 0;                  // 0 is refused by ExportQueue::Start
  std::filesystem::path overlaySourcePath;  // the name overlay's source-file name
  std::filesystem::path outputPath;         // destination; for image sequences the path frames are named from
  std::filesystem::path workFolder;         // cached audio feature files; empty: none
  project::ExportVideoCodec videoCodec = project::ExportVideoCodec::H264;  // None: no video stream
  project::ExportAudioCodec audioCodec = project::ExportAudioCodec::Aac;   // None: no audio stream
  project::ExportContainer container = project::ExportContainer::Mp4;
  project::EncoderSpeed encoderSpeed = project::EncoderSpeed::Fastest;
  int64_t videoBitRate = 20'000'000;
  project::VideoRateControl videoRateControl = project::VideoRateControl::Vbr;  // Vbr2Pass encodes twice
  int32_t videoConstantQuality = 0;  // libx264 and libx265: a constant rate factor instead of the bit rate; 0 none
  project::VideoProfile videoProfile = project::VideoProfile::Auto;
  int32_t videoLevel = 0;
  int32_t videoBitDepth = 0;
  project::VideoChromaSubsampling videoChromaSubsampling = project::VideoChromaSubsampling::Auto;
  project::VideoEncodingPerformance videoEncodingPerformance = project::VideoEncodingPerformance::Hardware;
  int64_t videoMaximumBitRate = 0;  // 0 none
  int32_t keyFrameDistance = 0;     // frames; used when keyFrameIntervalSeconds is not positive
  double keyFrameIntervalSeconds = 0.0;
  bool keyframesAtCuts = false;
  bool exportAsSequence = false;  // one still file a frame
  project::TimeInterpolation timeInterpolation = project::TimeInterpolation::FrameSampling;
  bool useMaximumRenderQuality = false;
  project::ToneMappingSettings toneMapping;
  project::OutputLookSettings outputLook;
  std::shared_ptr<const zk::look::CubeLut> outputLookLut;  // loaded when the Look is on with a .cube file
  project::SdrConformSettings sdrConform;
  project::ImageOverlaySettings imageOverlay;
  std::optional<project::MediaItem> imageOverlayMedia;  // the overlay is drawn only when present
  project::NameOverlaySettings nameOverlay;
  project::TimecodeOverlaySettings timecodeOverlay;
  int32_t outputWidth = 0;  // below 1: the sequence's
  int32_t outputHeight = 0;
  int64_t frameRateNumerator = 0;  // a zero part: the sequence's rate
  int64_t frameRateDenominator = 1;
  int64_t rangeStart = 0;
  int64_t rangeEnd = 0;         // not above rangeStart: the end of the sequence
  int32_t rotationDegrees = 0;  // 90, 180, 270 (modulo 360) rotate; 90 and 270 swap width and height
  bool exportAudio = true;
  int32_t audioSampleRate = 0;    // 0: the audio plan's
  int32_t audioChannelCount = 0;  // 0: the audio plan's
  int64_t audioBitRate = 320'000;
  project::LoudnessSettings loudness;
  bool allowHardwareDecode = true;
  bool allowHardwareEncode = true;
  bool requireHardwareEncode = false;
  bool referenceGraphics = false;
  project::ColorInfo color{project::color_code::kMatrixBt709, project::color_code::kRangeLimited,
                           project::color_code::kTransferBt1886, project::color_code::kPrimariesBt709, 8};
  project::MetadataExportMode metadataExportMode = project::MetadataExportMode::Off;
  project::ExportMetadata metadata;
  project::CaptionSettings caption;
  std::shared_ptr<const project::CaptionTrack> captionTrack;
  int32_t gifLoop = 0;
  int32_t gifColors = 256;
  project::GifDither gifDither = project::GifDither::FloydSteinberg;
  bool stripOverlays = false;  // render the bare program: no overlay layers, no captions
};

struct ExportSourceFailure {
  std::string kind;          // "offline_media", "missing_media", ... "source_failure"
  int64_t position[3] = {};  // timeline position of the failed frame and the affected clip range
  zk::Rational frameRate{0, 1};
  std::wstring mediaName;
  std::string mediaPath;
  std::wstring detail;
  std::wstring advice;
  std::string message;
  friend bool operator==(const ExportSourceFailure&, const ExportSourceFailure&) = default;
};

// A font a title asked for and the one used instead.
struct ExportFontSubstitution {
  std::wstring requested;
  std::wstring used;
  friend bool operator==(const ExportFontSubstitution&, const ExportFontSubstitution&) = default;
};

struct ExportCompleted {
  bool succeeded = false;
  bool canceled = false;
  std::filesystem::path outputPath;
  int64_t framesEncoded = 0;  // by the last video pass
  double elapsedSeconds = 0.0;
  std::wstring encoderName;
  std::wstring deliveredVideoProfile;
  bool hardwareDecoded = false;
  bool gpuCompositing = false;
  bool hardwareEncoding = false;
  uint64_t cacheBudgetBytes = 0;
  uint64_t cacheBytesUsed = 0;
  uint64_t cacheHits = 0;
  uint64_t cacheMisses = 0;
  int64_t warmedFiles = 0;
  double warmSeconds = 0.0;
  double framesPerSecond = 0.0;
  bool cpuMeasured = false;
  double cpuSeconds = 0.0;
  double cpuLoad = 0.0;
  bool gpuMemorySampled = false;
  uint64_t gpuMemoryBudget = 0;
  uint64_t gpuMemoryAtStart = 0;
  uint64_t gpuMemoryPeak = 0;
  uint64_t gpuMemoryGrowth = 0;
  std::wstring graphicsAdapterName;
  project::ColorInfo encodedColor{0, 0, 0, 0, 8};
  std::vector<ExportFontSubstitution> titleFontSubstitutions;
  std::optional<ExportSourceFailure> sourceFailure;
  std::string error;     // why the run failed; empty on success
  std::string warnings;  // problems that did not fail the run, joined by single spaces
};

struct ExportPreviewFrame {
  media::VideoFrame frame;
  int64_t frameIndex = 0;  // in its pass
  int64_t frameCount = 0;  // of the pass
  int64_t time = 0;        // sequence time, ticks
};

// The profile name of a delivered file from its codec and the probed profile
// number; empty for -99 (none found), "Profile <n>" for numbers not named.
std::wstring DeliveredVideoProfileName(project::ExportVideoCodec codec, int32_t profileNumber);

}  // namespace mt::engine
