#pragma once
// One export run on the queue's worker: the values derived once from the
// request and shared by its passes, and the steps of the run and of one
// encode pass. Only ExportQueue uses it.

#include "engine/audio/FeatureStore.h"
#include "engine/audio/OfflineAudioMixer.h"
#include "engine/export/ExportFrameSource.h"
#include "engine/export/ExportQueue.h"
#include "engine/export/ExportRequest.h"
#include "media/encode/Encoder.h"
#include "media/encode/LoudnessPass.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mt::engine {

class ExportRun {
 public:
  ExportRun(ExportQueue& queue, ExportRequest request);
  ~ExportRun();
  ExportRun(const ExportRun&) = delete;
  ExportRun& operator=(const ExportRun&) = delete;

  ExportCompleted Run();

 private:
  bool Prepare();
  void WarmSources();
  bool PrepareFeatures();
  bool PrepareAudio();
  bool RunLoudnessPass();
  bool Publish();
  void InstallSidecars();
  void Finish();

  bool EncodeTo(const std::filesystem::path& path, int32_t startNumber);
  bool EncodePass(const std::filesystem::path& path, int32_t startNumber, int32_t passKind,
                  const std::string& passStats, bool withAudio, std::string* statsOut);
  bool FillEncoderSettings(media::EncoderSettings& settings, const std::filesystem::path& path, int32_t startNumber,
                           int32_t passKind, const std::string& passStats, bool withAudio);
  bool EnsureFrameSource(int32_t surfaceBitDepth);
  uint64_t SubmitFrame(int64_t frameIndex);
  bool AwaitFrame(uint64_t serial, int64_t frameIndex, ExportFrameCompletion& completion);
  bool WriteAudioUpTo(media::Encoder& encoder, int64_t target, std::vector<float>& buffer);
  void UpdateProgress(int64_t frameIndex, int32_t passKind);
  void TakeStatisticsSample(int64_t frames);
  void Cancelled();
  void Log(const std::wstring& line) const;
  double SecondsSinceStart() const;

  ExportQueue& queue_;
  ExportRequest request_;
  ExportCompleted record_;

  // Copied from the queue when the run begins.
  std::shared_ptr<zk::ui::GraphicsDevice> device_;
  media::IntermediateCache* cache_ = nullptr;
  ExportFrameSourceFactory frameSourceFactory_;
  ExportQueue::LogSink logSink_;

  // Derived once (the run's shared values).
  const project::Sequence* sequence_ = nullptr;
  bool hasVideo_ = false;
  int32_t outputWidth_ = 0, outputHeight_ = 0;
  int32_t rotation_ = 0;
  int32_t encodedWidth_ = 0, encodedHeight_ = 0;
  zk::Rational frameRate_{0, 1};
  int64_t rangeStart_ = 0, rangeEnd_ = 0, rangeLength_ = 0;
  int64_t frameTicks_ = 0;
  int64_t frameCount_ = 0;
  bool hasAudio_ = false;
  bool loudnessPass_ = false;
  bool twoPass_ = false;
  int32_t passCount_ = 1;
  int64_t totalSamples_ = 0;
  AudioSequencePlan audioPlan_;
  OfflineAudioMixer mixer_;
  std::filesystem::path loudnessFile_;
  media::LoudnessReport loudnessReport_;
  std::FILE* normalizedAudio_ = nullptr;
  int64_t samplesWritten_ = 0;
  std::unique_ptr<FeatureStore> featureStore_;
  std::unique_ptr<ExportFrameSource> frameSource_;

  // Times.
  ExportQueue::Clock::time_point start_{};
  double cpuAtStart_ = 0.0;
  bool cpuKnownAtStart_ = false;
  uint64_t cacheHitsAtStart_ = 0, cacheMissesAtStart_ = 0;

  // The remaining-time estimate: a ring of (work units done, elapsed seconds).
  std::array<std::pair<double, double>, 16> ring_{};
  int ringCount_ = 0;
  int ringNext_ = 0;
  int32_t ringPass_ = -1;

  ExportQueue::Clock::time_point lastPreview_{};
};

}  // namespace mt::engine
