// The encode pass of an export run: opens the encoder on one path, asks the
// frame source for every frame of the range one frame ahead, feeds the
// pictures and the interleaved audio to the encoder, keeps progress, the time
// estimate, statistics and preview frames current, and finishes the file.

#include "engine/export/ExportTreatments.h"
#include "engine/export/detail/ExportRun.h"
#include "framework/core/Unicode.h"
#include "framework/platform/DurableFile.h"
#include "media/cache/IntermediateCache.h"
#include "project/exporting/XmpSidecar.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

namespace mt::engine {
namespace {

namespace fs = std::filesystem;
using Stage = GpuRenderTelemetry::Stage;

constexpr int64_t kAudioTailBlock = 4096;
// How long one wait for a frame lasts before the watchdog looks at the clock.
constexpr std::chrono::milliseconds kFrameWaitSlice{250};
constexpr std::chrono::milliseconds kPreviewInterval{200};

int32_t CaptionModeFor(project::ExportContainer container) {
  switch (container) {
    case project::ExportContainer::Mp4:
    case project::ExportContainer::QuickTime:
      return 1;
    case project::ExportContainer::Matroska:
      return 2;
    default:
      return 0;
  }
}

bool IsNonEmptyRegularFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || ec) return false;
  const std::uintmax_t size = fs::file_size(path, ec);
  return !ec && size > 0;
}

std::string SourceFailureKind(int32_t code) {
  switch (code) {
    case 0:
      return "offline_media";
    case 1:
      return "missing_media";
    case 2:
      return "missing_video_stream";
    case 3:
      return "decode_failure";
    case 4:
      return "invalid_nested_sequence";
    case 5:
      return "invalid_graphic_definition";
    default:
      return "source_failure";
  }
}

}  // namespace

bool ExportRun::EncodeTo(const fs::path& path, int32_t startNumber) {
  if (!twoPass_) return EncodePass(path, startNumber, 0, {}, hasAudio_, nullptr);
  const fs::path firstPass = zk::platform::PathWithSuffix(path, L".pass1");
  zk::platform::RemoveFile(firstPass);
  std::string stats;
  const bool first = EncodePass(firstPass, startNumber, 1, {}, false, &stats);
  zk::platform::RemoveFile(firstPass);
  if (!first) return false;
  return EncodePass(path, startNumber, 2, stats, hasAudio_, nullptr);
}

bool ExportRun::FillEncoderSettings(media::EncoderSettings& s, const fs::path& path, int32_t startNumber,
                                    int32_t passKind, const std::string& passStats, bool withAudio) {
  s.outputPath = path;
  s.width = encodedWidth_;
  s.height = encodedHeight_;
  s.frameRate = frameRate_;
  s.videoCodec = request_.videoCodec;
  s.audioCodec = withAudio ? request_.audioCodec : project::ExportAudioCodec::None;
  s.container = request_.container;
  s.speed = request_.encoderSpeed;
  s.videoBitRate = request_.videoBitRate;
  s.rateControl = request_.videoRateControl;
  s.constantQuality = request_.videoConstantQuality;
  s.pass = passKind;
  s.passStats = passStats;
  s.profile = request_.videoProfile;
  s.level = request_.videoLevel;
  s.bitDepth = request_.videoBitDepth;
  s.chromaSubsampling = request_.videoChromaSubsampling;
  s.maximumBitRate = request_.videoMaximumBitRate;
  s.keyframeInterval = KeyframeIntervalFrames(request_.keyFrameIntervalSeconds, request_.keyFrameDistance, frameRate_);
  if (request_.keyframesAtCuts)
    s.forcedKeyframes = ForcedKeyframeFramesAtCuts(*sequence_, rangeStart_, rangeEnd_, frameRate_);
  s.imageSequenceNumbered = request_.exportAsSequence;
  s.imageSequenceStartNumber = startNumber;
  s.includeAudio = withAudio;
  if (withAudio) {
    s.sampleRate = mixer_.SampleRate();
    s.channels = mixer_.Channels();
  } else {
    s.sampleRate = sequence_->Read().settings.sampleRate;
    s.channels = audioPlan_.channelCount;
  }
  s.audioBitRate = request_.audioBitRate;
  s.threads = ExportEncoderThreads(std::thread::hardware_concurrency());
  s.allowHardware = request_.allowHardwareEncode;
  s.requireHardware = request_.requireHardwareEncode;
  if (passKind != 1 && (request_.metadataExportMode == project::MetadataExportMode::Embed ||
                        request_.metadataExportMode == project::MetadataExportMode::EmbedAndSidecar)) {
    const project::ExportMetadata& m = request_.metadata;
    s.metadata.title = m.title;
    s.metadata.artist = m.creator;
    s.metadata.comment = m.description;
    s.metadata.copyright = m.rights;
    s.metadata.date = m.date;
    s.metadata.keywords = m.keywords;
    s.metadata.xmpPacket = project::BuildXmpSidecar(m);
  }
  if (passKind != 1 && request_.caption.exportMode == project::CaptionExportMode::Embed) {
    if (!request_.captionTrack) {
      record_.error = "The embedded caption track is unavailable.";
      return false;
    }
    s.captionMode = CaptionModeFor(request_.container);
    for (const project::CaptionCue& cue : *request_.captionTrack) {
      const int64_t start = std::max(cue.start, rangeStart_);
      const int64_t end = std::min(cue.end, rangeEnd_);
      if (start >= end) continue;
      media::EncoderSubtitleCue out;
      out.start = project::CaptionFrameCeiling(start - rangeStart_, frameRate_);
      out.end = project::CaptionFrameCeiling(end - rangeStart_, frameRate_);
      if (out.end <= out.start) out.end = out.start + std::max<int64_t>(frameTicks_, 1);
      out.text = cue.text;
      s.captions.push_back(std::move(out));
    }
    if (s.captionMode == 0 || s.captions.empty()) {
      record_.error = "No caption cues can be embedded in the selected output range and format.";
      return false;
    }
  }
  s.gifLoop = request_.gifLoop;
  s.gifColors = request_.gifColors;
  s.gifDither = request_.gifDither;
  s.color = request_.color;
  return true;
}

bool ExportRun::EnsureFrameSource(int32_t surfaceBitDepth) {
  if (frameSource_) return true;
  ExportFrameSourceSetup setup;
  setup.request = &request_;
  setup.shape.rangeStart = rangeStart_;
  setup.shape.frameTicks = frameTicks_;
  setup.shape.frameRate = frameRate_;
  setup.shape.outputWidth = outputWidth_;
  setup.shape.outputHeight = outputHeight_;
  setup.shape.rotation = rotation_;
  setup.shape.surfaceBitDepth = surfaceBitDepth;
  setup.graphicsDevice = device_;
  setup.intermediateCache = cache_;
  setup.featureStore = featureStore_.get();
  frameSource_ = frameSourceFactory_(setup);
  if (!frameSource_) {
    record_.error = "The export compositor could not be started.";
    return false;
  }
  return true;
}

uint64_t ExportRun::SubmitFrame(int64_t frameIndex) {
  const uint64_t serial = frameSource_->Request(frameIndex, rangeStart_ + frameIndex * frameTicks_);
  queue_.telemetry_.CountFrameSubmitted();
  return serial;
}

bool ExportRun::AwaitFrame(uint64_t serial, int64_t frameIndex, ExportFrameCompletion& completion) {
  const GpuRenderTelemetry::ScopedStage stage(queue_.telemetry_, Stage::AwaitFrame);
  const auto waitStart = queue_.Time();
  bool warned = false;
  while (true) {
    switch (frameSource_->Wait(serial, queue_.cancelRequested_, kFrameWaitSlice, completion)) {
      case ExportFrameSource::WaitResult::Completed:
        return true;
      case ExportFrameSource::WaitResult::Canceled:
        Cancelled();
        return false;
      case ExportFrameSource::WaitResult::Pending:
        break;
    }
    if (queue_.cancelRequested_.load()) {
      Cancelled();
      return false;
    }
    // Waiting has no time-out (a long frame is not a failure), but a frame
    // that takes this long is worth a line in the log.
    if (!warned && queue_.Time() - waitStart >= ExportQueue::kSlowFrameWarning) {
      warned = true;
      Log(L"Export frame " + std::to_wstring(frameIndex + 1) + L" of " + std::to_wstring(frameCount_) +
          L" has taken more than a minute to render; still waiting for it.");
    }
  }
}

bool ExportRun::WriteAudioUpTo(media::Encoder& encoder, int64_t target, std::vector<float>& buffer) {
  const int64_t need = target - samplesWritten_;
  if (need <= 0) return true;
  const int32_t channels = mixer_.Channels();
  buffer.resize(static_cast<std::size_t>(need) * static_cast<std::size_t>(channels));
  int64_t got = 0;
  if (normalizedAudio_) {
    got = static_cast<int64_t>(std::fread(buffer.data(), sizeof(float) * static_cast<std::size_t>(channels),
                                          static_cast<std::size_t>(need), normalizedAudio_));
  } else {
    while (got < need) {
      const uint64_t n = mixer_.Render(buffer.data() + got * channels, static_cast<uint64_t>(need - got));
      if (n == 0 || !mixer_.LastError().empty()) break;
      got += static_cast<int64_t>(n);
    }
  }
  if (got < need || (!normalizedAudio_ && !mixer_.LastError().empty())) {
    record_.error = mixer_.LastError().empty() ? "The export audio mixer ended early." : mixer_.LastError();
    return false;
  }
  if (!encoder.WriteAudioSamples(buffer.data(), static_cast<uint64_t>(need))) {
    record_.error = encoder.LastError();
    return false;
  }
  samplesWritten_ += need;
  return true;
}

void ExportRun::UpdateProgress(int64_t frameIndex, int32_t passKind) {
  const double passIndex = (passKind == 2 ? 1 : 0) + (loudnessPass_ ? 1 : 0);
  const double done = static_cast<double>(frameIndex) + static_cast<double>(frameCount_) * passIndex + 1;
  const double total = static_cast<double>(frameCount_) * passCount_;
  const double progress = total > 0 ? done / total : 0.0;
  const double elapsed = SecondsSinceStart();
  queue_.progress_.store(progress);
  queue_.elapsedSeconds_.store(elapsed);

  if (ringPass_ != passKind) {
    ringPass_ = passKind;
    ringCount_ = 0;
    ringNext_ = 0;
  }
  double remaining = -1.0;
  if (done < total) {
    const bool hadSample = ringCount_ > 0;
    const std::pair<double, double> oldest = ringCount_ == 16 ? ring_[static_cast<std::size_t>(ringNext_)] : ring_[0];
    ring_[static_cast<std::size_t>(ringNext_)] = {done, elapsed};
    ringNext_ = (ringNext_ + 1) % 16;
    ringCount_ = std::min(ringCount_ + 1, 16);
    if (hadSample && elapsed > oldest.second && done > oldest.first) {
      const double rate = (done - oldest.first) / (elapsed - oldest.second);
      const double estimate = (total - done) / rate;
      if (estimate > 0) remaining = estimate;
    }
  }
  if (remaining < 0) remaining = progress > 0 ? (1.0 - progress) * elapsed / progress : 0.0;
  queue_.remainingSeconds_.store(remaining);
}

bool ExportRun::EncodePass(const fs::path& path, int32_t startNumber, int32_t passKind, const std::string& passStats,
                           bool withAudio, std::string* statsOut) {
  media::EncoderSettings settings;
  if (!FillEncoderSettings(settings, path, startNumber, passKind, passStats, withAudio)) return false;
  {
    std::lock_guard lock(queue_.mutex_);
    queue_.status_.pass = (passKind == 2 ? 2 : 1) + (loudnessPass_ ? 1 : 0);
    queue_.status_.passCount = passCount_;
  }
  if (withAudio) {
    samplesWritten_ = 0;
    if (normalizedAudio_) {
      std::clearerr(normalizedAudio_);
      std::rewind(normalizedAudio_);
    }
  }

  media::Encoder encoder;
  if (!encoder.Open(settings, device_)) {
    record_.error = encoder.LastError();
    return false;
  }
  record_.encoderName = encoder.EncoderName();
  record_.encodedColor = encoder.EncodedColorInfo();
  record_.gpuCompositing = false;  // the compositor runs on the processor graphics device
  record_.hardwareEncoding = hasVideo_ && encoder.HardwareAccelerated();
  record_.hardwareDecoded = false;
  TakeStatisticsSample(record_.framesEncoded);
  {
    std::lock_guard lock(queue_.mutex_);
    ExportQueueStatus& s = queue_.status_;
    s.message = record_.encoderName;
    s.hardwareDecoded = record_.hardwareDecoded;
    s.gpuCompositing = record_.gpuCompositing;
    s.hardwareEncoding = record_.hardwareEncoding;
    s.cacheBudgetBytes = record_.cacheBudgetBytes;
    s.warmedFiles = record_.warmedFiles;
    s.warmSeconds = record_.warmSeconds;
    if (cache_) s.cacheBytesUsed = cache_->GetStats().resident_bytes;
  }

  if (hasVideo_ && !EnsureFrameSource(encoder.RequiredSurfaceBitDepth())) return false;
  uint64_t pendingSerial = hasVideo_ ? SubmitFrame(0) : 0;
  std::vector<float> audio;
  bool firstOfPass = true;
  for (int64_t i = 0; i < frameCount_; ++i) {
    const int64_t x = i + 1;
    queue_.telemetry_.BeginFrame();
    if (queue_.cancelRequested_.load()) {
      Cancelled();
      return false;
    }
    {
      const GpuRenderTelemetry::ScopedStage stage(queue_.telemetry_, Stage::Yield);
      if (!queue_.WaitForWorkTurn()) {
        Cancelled();
        return false;
      }
    }
    bool nextSubmitted = false;
    if (hasVideo_) {
      ExportFrameCompletion completion;
      if (!AwaitFrame(pendingSerial, i, completion)) return false;
      if (!completion.error.empty()) {
        record_.error = completion.error;
        return false;
      }
      if (!completion.issues.empty()) {
        const ExportFrameIssue& issue = completion.issues.back();
        ExportSourceFailure failure;
        failure.kind = SourceFailureKind(issue.code);
        std::copy(std::begin(issue.position), std::end(issue.position), failure.position);
        failure.frameRate = sequence_->FrameRate();
        failure.mediaName = issue.mediaName;
        failure.mediaPath = issue.mediaPath;
        failure.detail = issue.detail;
        failure.advice = issue.hint;
        failure.message = issue.message;
        record_.sourceFailure = failure;
        if (!issue.message.empty()) {
          record_.error = issue.message;
        } else {
          record_.error = "A source frame could not be rendered";
          if (!issue.mediaName.empty()) record_.error += " (" + zk::ToUtf8(issue.mediaName) + ")";
          record_.error += ".";
          if (!issue.hint.empty()) record_.error += " " + zk::ToUtf8(issue.hint);
        }
        return false;
      }
      if (!completion.picture || !completion.picture->nativeBuffer) {
        record_.error = "The export compositor returned no frame.";
        return false;
      }
      queue_.telemetry_.CountFrameCompleted();
      const bool decodedInHardware =
          i == 0 && firstOfPass ? completion.hardwareDecoded : record_.hardwareDecoded && completion.hardwareDecoded;
      if (decodedInHardware != record_.hardwareDecoded || (i == 0 && firstOfPass)) {
        record_.hardwareDecoded = decodedInHardware;
        std::lock_guard lock(queue_.mutex_);
        queue_.status_.hardwareDecoded = decodedInHardware;
      }
      firstOfPass = false;
      if (x < frameCount_) {
        pendingSerial = SubmitFrame(x);
        nextSubmitted = true;
        queue_.telemetry_.CountEncodeOverlapIfActive();
      }
      {
        const GpuRenderTelemetry::ScopedStage stage(queue_.telemetry_, Stage::Encode);
        if (!encoder.WriteVideoTexture(completion.picture->nativeBuffer, i)) {
          record_.error = encoder.LastError();
          return false;
        }
      }
      queue_.telemetry_.RecordEncodeSplit(
          static_cast<uint64_t>(std::max<int64_t>(encoder.LastConvertMicros(), 0)),
          static_cast<uint64_t>(std::max<int64_t>(encoder.LastPacketMicros(), 0)),
          static_cast<uint64_t>(std::max<int64_t>(encoder.LastReadbackMicros(), 0)),
          static_cast<uint64_t>(std::max<int64_t>(encoder.LastColorConvertMicros(), 0)),
          static_cast<uint64_t>(std::max<int64_t>(encoder.LastHardwareUploadMicros(), 0)),
          encoder.LastUsedGpuNv12Conversion(), encoder.LastUsedGpuP010Conversion());
      queue_.telemetry_.CountFrameEncoded();
      if (i < 4 || x % 8 == 0 || x == frameCount_) TakeStatisticsSample(x + (passKind == 2 ? frameCount_ : 0));
      if (passKind != 1 && queue_.previewEnabled_.load()) {
        const auto now = queue_.Time();
        if (i == 0 || x == frameCount_ || now - lastPreview_ >= kPreviewInterval) {
          lastPreview_ = now;
          std::lock_guard lock(queue_.mutex_);
          if (queue_.previewEnabled_.load()) {
            queue_.previewFrame_ =
                ExportPreviewFrame{*completion.picture, i, frameCount_, rangeStart_ + i * frameTicks_};
            queue_.previewSerial_.fetch_add(1);
          }
        }
      }
    }
    if (withAudio) {
      const GpuRenderTelemetry::ScopedStage stage(queue_.telemetry_, Stage::Audio);
      const int64_t target = zk::TicksToSamples(std::min(x * frameTicks_, rangeLength_), mixer_.SampleRate());
      if (!WriteAudioUpTo(encoder, target, audio)) return false;
    }
    if (passKind != 1) record_.framesEncoded = x;
    UpdateProgress(i, passKind);
    if (hasVideo_) queue_.telemetry_.ObserveRenderStages(frameSource_->Diagnostics());
    queue_.telemetry_.EndFrame(i, nextSubmitted ? 1 : 0);
  }
  if (withAudio) {
    while (samplesWritten_ < totalSamples_) {
      if (!WriteAudioUpTo(encoder, std::min(samplesWritten_ + kAudioTailBlock, totalSamples_), audio)) return false;
    }
  }
  if (!encoder.Finish()) {
    record_.error = encoder.LastError();
    return false;
  }
  if (statsOut) *statsOut = encoder.VideoPassStats();
  TakeStatisticsSample(record_.framesEncoded);
  encoder.Close();
  if (queue_.cancelRequested_.load()) {
    Cancelled();
    return false;
  }
  if (passKind == 1 || request_.exportAsSequence || IsNonEmptyRegularFile(path)) return true;
  record_.error = "The encoder produced an empty export.";
  return false;
}

}  // namespace mt::engine
