#include "engine/export/detail/ExportRun.h"

#include "engine/audio/AudioMixPlan.h"
#include "engine/export/ExportTreatments.h"
#include "engine/export/VisualizationFeatures.h"
#include "framework/core/Unicode.h"
#include "framework/platform/Diagnostics.h"
#include "framework/platform/DurableFile.h"
#include "framework/platform/PathUtil.h"
#include "framework/platform/ProcessMetrics.h"
#include "framework/platform/StagingJournal.h"
#include "framework/ui/render/device/GraphicsDevice.h"
#include "media/cache/IntermediateCache.h"
#include "media/encode/LoudnessPass.h"
#include "media/probe/MediaProbe.h"
#include "project/exporting/AudioFormatRules.h"
#include "project/exporting/ImageSequencePublishing.h"
#include "project/exporting/OutputPaths.h"
#include "project/exporting/RenderSettingsValidation.h"
#include "project/exporting/XmpSidecar.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>

namespace mt::engine {
namespace {

namespace fs = std::filesystem;
using project::ExportContainer;
using project::ExportVideoCodec;

constexpr const char* kCanceled = "Export canceled.";
// The export's own store of the audio features that visualizations draw.
constexpr uint64_t kExportFeatureStoreBytes = 64ull * 1024 * 1024;

int64_t RoundedTicksPerFrame(zk::Rational rate) {
  if (rate.num <= 0 || rate.den <= 0) return 0;
  return zk::detail::MulDivRound(1, rate.den * zk::kTicksPerSecond, rate.num);
}

}  // namespace

std::wstring DeliveredVideoProfileName(ExportVideoCodec codec, int32_t profileNumber) {
  if (profileNumber == -99) return {};
  struct Row {
    ExportVideoCodec codec;
    int32_t number;
    const wchar_t* name;
  };
  static constexpr Row kNames[] = {
      {ExportVideoCodec::H264, 66, L"Baseline"},
      {ExportVideoCodec::H264, 77, L"Main"},
      {ExportVideoCodec::H264, 88, L"Extended"},
      {ExportVideoCodec::H264, 100, L"High"},
      {ExportVideoCodec::H264, 110, L"High 10"},
      {ExportVideoCodec::H264, 122, L"High 4:2:2"},
      {ExportVideoCodec::H264, 244, L"High 4:4:4"},
      {ExportVideoCodec::H264, 578, L"Constrained Baseline"},
      {ExportVideoCodec::Hevc, 1, L"Main"},
      {ExportVideoCodec::Hevc, 2, L"Main 10"},
      {ExportVideoCodec::Hevc, 3, L"Main Still Picture"},
      {ExportVideoCodec::Hevc, 4, L"Range Extensions"},
      {ExportVideoCodec::ProRes, 0, L"Proxy"},
      {ExportVideoCodec::ProRes, 1, L"LT"},
      {ExportVideoCodec::ProRes, 2, L"Standard"},
      {ExportVideoCodec::ProRes, 3, L"HQ"},
      {ExportVideoCodec::ProRes, 4, L"4444"},
      {ExportVideoCodec::ProRes, 5, L"4444 XQ"},
      {ExportVideoCodec::Av1, 0, L"Main"},
      {ExportVideoCodec::Av1, 1, L"High"},
      {ExportVideoCodec::Av1, 2, L"Professional"},
  };
  for (const Row& row : kNames) {
    if (row.codec == codec && row.number == profileNumber) return row.name;
  }
  return L"Profile " + std::to_wstring(profileNumber);
}

ExportRun::ExportRun(ExportQueue& queue, ExportRequest request) : queue_(queue), request_(std::move(request)) {
  record_.outputPath = request_.outputPath;
  record_.encodedColor.bitDepth = 8;
}

ExportRun::~ExportRun() {
  if (normalizedAudio_) std::fclose(normalizedAudio_);
  if (!loudnessFile_.empty()) zk::platform::RemoveFile(loudnessFile_);
}

double ExportRun::SecondsSinceStart() const {
  return std::chrono::duration<double>(queue_.Time() - start_).count();
}

void ExportRun::Log(const std::wstring& line) const {
  if (logSink_) {
    logSink_(line);
  } else {
    zk::platform::NoteDiagnostic(line);
  }
}

void ExportRun::Cancelled() {
  record_.canceled = true;
  record_.error = kCanceled;
}

ExportCompleted ExportRun::Run() {
  if (Prepare() && PrepareAudio() && RunLoudnessPass() && Publish()) {
    InstallSidecars();
    record_.succeeded = true;
  }
  Finish();
  return std::move(record_);
}

bool ExportRun::Prepare() {
  start_ = queue_.Time();
  const zk::platform::ProcessCpuTime cpu = zk::platform::CurrentProcessCpuTime();
  cpuKnownAtStart_ = cpu.known;
  cpuAtStart_ = cpu.userSeconds + cpu.systemSeconds;

  if (!request_.allowHardwareDecode) {
    request_.project.EnsureUniqueMedia();
    for (std::shared_ptr<project::MediaItem>& item : request_.project.MutableMediaList()) {
      if (!item) continue;
      auto copy = std::make_shared<project::MediaItem>(*item);
      copy->softwareDecodeOnly = true;
      item = std::move(copy);
    }
  }

  sequence_ = request_.project.FindSequence(request_.sequenceId);
  if (!sequence_ || sequence_->Duration() <= 0 || sequence_->Read().settings.width <= 0 ||
      sequence_->Read().settings.height <= 0) {
    record_.error = "The selected sequence has no duration to export.";
    return false;
  }
  hasVideo_ = request_.videoCodec != ExportVideoCodec::None;

  {
    std::lock_guard lock(queue_.mutex_);
    device_ = queue_.graphicsDevice_;
    cache_ = queue_.intermediateCache_;
    frameSourceFactory_ = queue_.frameSourceFactory_;
    logSink_ = queue_.logSink_;
  }
  if (hasVideo_ && !device_) {
    record_.error = "No shared GPU is configured for export.";
    return false;
  }
  if (hasVideo_ && !frameSourceFactory_) {
    record_.error = "No frame renderer is configured for export. Restart the application and try again.";
    return false;
  }
  if (cache_) {
    const media::IntermediateCache::Stats stats = cache_->GetStats();
    record_.cacheBudgetBytes = stats.budget_bytes;
    cacheHitsAtStart_ = stats.hits;
    cacheMissesAtStart_ = stats.misses;
  }

  const project::SequenceSettings& settings = sequence_->Read().settings;
  outputWidth_ = request_.outputWidth >= 1 ? request_.outputWidth : settings.width;
  outputHeight_ = request_.outputHeight >= 1 ? request_.outputHeight : settings.height;
  const int32_t reduced = ((request_.rotationDegrees % 360) + 360) % 360;
  rotation_ = reduced == 90 || reduced == 180 || reduced == 270 ? reduced : 0;
  const bool swap = rotation_ == 90 || rotation_ == 270;
  encodedWidth_ = swap ? outputHeight_ : outputWidth_;
  encodedHeight_ = swap ? outputWidth_ : outputHeight_;
  if (device_) record_.graphicsAdapterName = device_->Capabilities().adapterName;
  if (hasVideo_) TakeStatisticsSample(0);

  if (hasVideo_ &&
      (encodedWidth_ < 1 || encodedHeight_ < 1 ||
       (!project::IsStillImageCodec(request_.videoCodec) && (encodedWidth_ % 2 != 0 || encodedHeight_ % 2 != 0)))) {
    record_.error = "The export dimensions are not supported by the selected format.";
    return false;
  }

  frameRate_ = request_.frameRateNumerator != 0 && request_.frameRateDenominator != 0
                   ? zk::Rational{request_.frameRateNumerator, request_.frameRateDenominator}
                   : sequence_->FrameRate();
  const int64_t duration = sequence_->Duration();
  rangeStart_ = std::clamp<int64_t>(request_.rangeStart, 0, duration);
  rangeEnd_ = request_.rangeEnd > rangeStart_ ? std::min(request_.rangeEnd, duration) : duration;
  if (rangeStart_ >= rangeEnd_) {
    record_.error = "The selected export range is empty.";
    return false;
  }
  rangeLength_ = rangeEnd_ - rangeStart_;
  frameTicks_ = RoundedTicksPerFrame(frameRate_);
  if (frameRate_.num == 0 || frameRate_.den == 0 || frameTicks_ < 1 || rangeLength_ < 1) {
    record_.error = "The sequence frame range is empty.";
    return false;
  }
  frameCount_ = hasVideo_
                    ? ExportPictureCount(request_.videoCodec, request_.container, request_.exportAsSequence,
                                         rangeLength_, frameTicks_)
                    : ExportPictureCount(ExportVideoCodec::None, request_.container, false, rangeLength_, frameTicks_);

  WarmSources();
  return !hasVideo_ || PrepareFeatures();
}

bool ExportRun::PrepareFeatures() {
  featureStore_ = std::make_unique<FeatureStore>(kExportFeatureStoreBytes);
  std::wstring message;
  const bool ready = PrepareVisualizationFeatures(
      request_, *sequence_, *featureStore_, queue_.cancelRequested_,
      [this](const std::wstring& text) {
        std::lock_guard lock(queue_.mutex_);
        queue_.status_.message = text;
      },
      message);
  if (ready) return true;
  if (queue_.cancelRequested_.load()) {
    Cancelled();
  } else {
    record_.error = zk::ToUtf8(message);
  }
  return false;
}

void ExportRun::WarmSources() {
  const auto warmStart = queue_.Time();
  std::vector<fs::path> paths;
  const auto add = [&](const fs::path& path) {
    const fs::path normal = zk::platform::NormalizePathLexically(path);
    if (std::find(paths.begin(), paths.end(), normal) == paths.end()) paths.push_back(normal);
  };
  bool anySolo = false;
  for (const project::Track* track : sequence_->AllTracks()) anySolo = anySolo || track->Read().soloed;
  for (const project::Track* track : sequence_->AllTracks()) {
    const project::Track::Data& t = track->Read();
    if (!t.enabled || t.kind == project::TrackKind::Transcript) continue;
    if (t.kind == project::TrackKind::Audio && (t.muted || (anySolo && !t.soloed))) continue;
    for (const std::shared_ptr<project::Clip>& clipPointer : track->Clips()) {
      if (!clipPointer) continue;
      const project::Clip& clip = *clipPointer;
      if (!clip.enabled || clip.timelineStart >= rangeEnd_ || clip.timelineStart + clip.timelineDuration <= rangeStart_)
        continue;
      const project::MediaItem* item = request_.project.FindMedia(clip.sourceId);
      if (!item || item->offlineReason != project::MediaOfflineReason::None || item->path.empty()) continue;
      add(item->path);
    }
  }
  if (request_.imageOverlayMedia && !request_.imageOverlayMedia->path.empty()) add(request_.imageOverlayMedia->path);

  if (cache_ && cache_->BudgetBytes() > 0 && !paths.empty()) {
    const std::size_t hardware =
        std::max<std::size_t>(1, std::min<std::size_t>(std::thread::hardware_concurrency(), 4));
    const std::size_t threadCount = std::min(paths.size(), hardware);
    std::atomic<std::size_t> next{0};
    std::atomic<int64_t> warmed{0};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < threadCount; ++i) {
      threads.emplace_back([&] {
        for (std::size_t at = next.fetch_add(1); at < paths.size(); at = next.fetch_add(1)) {
          if (cache_->WarmFile(paths[at], 0)) warmed.fetch_add(1);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    record_.warmedFiles = warmed.load();
  }
  record_.warmSeconds = std::chrono::duration<double>(queue_.Time() - warmStart).count();
}

bool ExportRun::PrepareAudio() {
  audioPlan_ = AudioSequencePlan{};
  if (request_.exportAudio) {
    audioPlan_ = BuildAudioPlan(request_.project, *sequence_, true);
    audioPlan_.sampleRate =
        project::ResolveAudioSampleRate(request_.audioCodec, request_.audioSampleRate, audioPlan_.sampleRate);
    audioPlan_.channelCount = project::ResolveAudioChannelCount(request_.audioCodec, request_.container,
                                                                request_.audioChannelCount, audioPlan_.channelCount);
  }
  hasAudio_ =
      request_.exportAudio && request_.audioCodec != project::ExportAudioCodec::None && !audioPlan_.clips.empty();
  loudnessPass_ = request_.loudness.enabled && hasAudio_;
  twoPass_ =
      hasVideo_ && !request_.exportAsSequence && request_.videoRateControl == project::VideoRateControl::Vbr2Pass;
  passCount_ = 1 + (twoPass_ ? 1 : 0) + (loudnessPass_ ? 1 : 0);
  if (!hasVideo_ && !hasAudio_) {
    record_.error = "The selected sequence has no audio to export.";
    return false;
  }
  if (hasAudio_ && !mixer_.Open(audioPlan_, cache_, rangeStart_, rangeEnd_)) {
    record_.error = mixer_.LastError();
    return false;
  }
  if (loudnessPass_ && mixer_.Channels() != 1 && mixer_.Channels() != 2 && mixer_.Channels() != 6) {
    record_.error = "Loudness Normalization supports mono, stereo, or 5.1 audio.";
    return false;
  }
  totalSamples_ = hasAudio_ ? zk::TicksToSamples(rangeLength_, mixer_.SampleRate()) : 0;
  return true;
}

bool ExportRun::RunLoudnessPass() {
  if (!loudnessPass_) return true;
  loudnessFile_ = zk::platform::PathWithSuffix(zk::platform::StagingPathFor(request_.outputPath), L".loudness.f32");
  zk::platform::RemoveFile(loudnessFile_);
  {
    std::lock_guard lock(queue_.mutex_);
    queue_.status_.message = L"Analyzing Loudness";
    queue_.status_.pass = 1;
    queue_.status_.passCount = passCount_;
  }
  std::string error;
  const bool ok = media::NormalizeAudioToRawFile(
      request_.loudness, mixer_.SampleRate(), mixer_.Channels(), totalSamples_,
      [this](float* out, int64_t frames) -> int64_t {
        if (!mixer_.LastError().empty()) return 0;
        const uint64_t got = mixer_.Render(out, static_cast<uint64_t>(frames));
        return mixer_.LastError().empty() ? static_cast<int64_t>(got) : 0;
      },
      loudnessFile_, &loudnessReport_, &error,
      [this](int64_t done, int64_t total) {
        queue_.progress_.store(total > 0 ? static_cast<double>(done) / static_cast<double>(total) / passCount_ : 0.0);
      },
      [this] { return queue_.cancelRequested_.load(); });
  if (!ok) {
    if (queue_.cancelRequested_.load()) {
      Cancelled();
    } else {
      record_.error = error;
    }
    return false;
  }
  normalizedAudio_ = std::fopen(loudnessFile_.c_str(), "rb");
  if (!normalizedAudio_) {
    record_.error = "The normalized audio temporary file could not be opened.";
    return false;
  }
  return true;
}

bool ExportRun::Publish() {
  if (request_.exportAsSequence) {
    std::string notice;
    const bool ok = project::PublishImageSequence(
        request_.outputPath, frameCount_,
        [this](const fs::path& pattern, int32_t startNumber) { return EncodeTo(pattern, startNumber); }, &record_.error,
        [this] { return queue_.cancelRequested_.load(); }, &notice);
    if (!notice.empty()) record_.warnings += (record_.warnings.empty() ? "" : " ") + notice;
    if (!ok && queue_.cancelRequested_.load()) Cancelled();
    return ok;
  }
  // The staging file is journaled while it exists, so a process killed
  // mid-export leaves nothing the next start-up does not remove.
  const zk::platform::StagingRecordScope journal(zk::platform::ProcessStagingJournal(), request_.outputPath);
  const zk::platform::AtomicFileWriteResult result = zk::platform::CreateFileAtomicallyDetailed(
      request_.outputPath, [this](const fs::path& staging) { return EncodeTo(staging, 0); });
  if (result == zk::platform::AtomicFileWriteResult::Committed) return true;
  if (record_.error.empty()) {
    switch (result) {
      case zk::platform::AtomicFileWriteResult::DestinationUnavailable:
        record_.error = "The export destination could not be inspected. Check its permissions and try again.";
        break;
      case zk::platform::AtomicFileWriteResult::DestinationBusy:
        record_.error =
            "Another Vedir Udedez export is publishing to this destination. Wait for it to finish or choose a "
            "different file.";
        break;
      case zk::platform::AtomicFileWriteResult::DestinationChanged:
        record_.error =
            "The destination changed while this export was running. The completed render was not installed. "
            "Review the existing file, then export again.";
        break;
      default:
        record_.error = "The completed export could not be installed.";
        break;
    }
  }
  return false;
}

void ExportRun::InstallSidecars() {
  const auto warn = [this](const char* fixed) {
    std::string text = fixed;
    if (!record_.error.empty()) {
      text = std::move(record_.error);
      record_.error.clear();
    }
    record_.warnings += (record_.warnings.empty() ? "" : " ") + text;
  };
  if (request_.metadataExportMode == project::MetadataExportMode::Sidecar ||
      request_.metadataExportMode == project::MetadataExportMode::EmbedAndSidecar) {
    if (!project::WriteXmpSidecar(request_.outputPath, request_.metadata))
      warn("The XMP sidecar could not be installed.");
  }
  if (request_.caption.exportMode == project::CaptionExportMode::Sidecar) {
    if (!request_.captionTrack ||
        !project::WriteCaptionSidecarAs(request_.outputPath, *request_.captionTrack, rangeStart_, rangeEnd_,
                                        request_.caption.sidecarFormat, frameRate_, &record_.error)) {
      warn("The caption sidecar could not be installed.");
    }
  }
  if (loudnessPass_ && request_.loudness.writeReport &&
      !media::WriteLoudnessReportXml(request_.outputPath, request_.loudness, loudnessReport_, &record_.error)) {
    warn("The loudness report could not be installed.");
  }
}

void ExportRun::Finish() {
  if (frameSource_) record_.titleFontSubstitutions = frameSource_->TakeTitleFontSubstitutions();
  if (record_.succeeded && hasVideo_ && !request_.exportAsSequence) {
    const media::CoreMediaProbeResult probe = media::ProbeMediaCore(request_.outputPath);
    if (probe.error.empty() && probe.info.videoStreams > 0)
      record_.deliveredVideoProfile = DeliveredVideoProfileName(request_.videoCodec, probe.info.codecProfile);
  }
  record_.elapsedSeconds = SecondsSinceStart();
  TakeStatisticsSample(record_.framesEncoded);
  if (cache_) {
    const media::IntermediateCache::Stats stats = cache_->GetStats();
    record_.cacheBytesUsed = stats.resident_bytes;
    record_.cacheHits = stats.hits - std::min(stats.hits, cacheHitsAtStart_);
    record_.cacheMisses = stats.misses - std::min(stats.misses, cacheMissesAtStart_);
  }
  if (!record_.succeeded && record_.error.empty()) record_.error = "The completed export could not be installed.";
}

void ExportRun::TakeStatisticsSample(int64_t frames) {
  if (hasVideo_ && device_) {
    const zk::ui::GraphicsDeviceMemoryInfo memory = device_->MemoryInfo();
    if (memory.valid) {
      if (!record_.gpuMemorySampled) {
        record_.gpuMemorySampled = true;
        record_.gpuMemoryBudget = memory.budgetBytes;
        record_.gpuMemoryAtStart = memory.usedBytes;
        record_.gpuMemoryPeak = memory.usedBytes;
      } else {
        if (memory.budgetBytes != 0 && (record_.gpuMemoryBudget == 0 || memory.budgetBytes < record_.gpuMemoryBudget))
          record_.gpuMemoryBudget = memory.budgetBytes;
        record_.gpuMemoryPeak = std::max(record_.gpuMemoryPeak, memory.usedBytes);
      }
      record_.gpuMemoryGrowth =
          record_.gpuMemoryPeak > record_.gpuMemoryAtStart ? record_.gpuMemoryPeak - record_.gpuMemoryAtStart : 0;
    }
  }
  const double elapsed = SecondsSinceStart();
  const zk::platform::ProcessCpuTime cpu = zk::platform::CurrentProcessCpuTime();
  if (cpuKnownAtStart_ && cpu.known) {
    record_.cpuMeasured = true;
    record_.cpuSeconds = std::max(0.0, cpu.userSeconds + cpu.systemSeconds - cpuAtStart_);
  }
  record_.framesPerSecond = elapsed > 0 ? static_cast<double>(frames) / elapsed : 0.0;
  record_.cpuLoad = elapsed > 0 ? record_.cpuSeconds / elapsed : 0.0;
  std::lock_guard lock(queue_.mutex_);
  ExportQueueStatus& s = queue_.status_;
  s.framesPerSecond = record_.framesPerSecond;
  s.cpuMeasured = record_.cpuMeasured;
  s.cpuSeconds = record_.cpuSeconds;
  s.cpuLoad = record_.cpuLoad;
  s.gpuMemorySampled = record_.gpuMemorySampled;
  s.gpuMemoryBudget = record_.gpuMemoryBudget;
  s.gpuMemoryAtStart = record_.gpuMemoryAtStart;
  s.gpuMemoryPeak = record_.gpuMemoryPeak;
  s.gpuMemoryGrowth = record_.gpuMemoryGrowth;
}

}  // namespace mt::engine
