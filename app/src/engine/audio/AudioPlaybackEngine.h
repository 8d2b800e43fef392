#pragma once
// Plays one audio mix at a time through one output device.
//
// A caller posts a start request (a ready mix plan, or a project snapshot and a sequence
// id from which the engine builds the plan), at a speed, optionally looping a range, or
// as a short scrub grain. The engine's render thread turns the newest request into a
// session, mixes it in chunks of at most 1024 frames into a two-second ring buffer, and
// the device's render callback drains that ring. The frames the device has played,
// converted to ticks, are the playback clock (PositionTicks).
//
//   caller --(request slot, generation + 1)--> render thread --(ring)--> device callback
//          <--------------- PositionTicks (atomics, device counters) ---------------
//
// Requests never block on audio work: a start or Stop replaces the pending request under
// the engine mutex, advances the request generation and wakes the render thread, which
// checks the generation at every step, so a newer request silently abandons an older one.
//
// Failures go through one error slot (TakeError): device failures carry the
// device-stopped flag; an unreadable clip (open, seek, read) is a clip issue: it names
// the clip, leaves that clip silent for the rest of its session and lets the other clips
// play on. A natural end, an empty plan and a superseded request give no error.
// Texts are UTF-8 sentences; TakeErrorText decodes them for the interface.
//
// Threads: every public member may be called from any thread (usually the interface
// thread); PositionTicks, AudioRunning and AudioPreparing read only atomics. The render
// thread owns the session, the decoders and the device calls; it starts in the
// constructor and stops in the destructor.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioClipMix.h"
#include "engine/audio/AudioDecoderSource.h"
#include "engine/audio/AudioEffectProcessor.h"
#include "engine/audio/AudioMixPlan.h"
#include "engine/audio/AudioOutputLimiter.h"
#include "engine/audio/AudioTempo.h"
#include "engine/audio/LiveMixPatchBank.h"
#include "framework/audio/AudioRingBuffer.h"
#include "framework/audio/devices/AudioDevice.h"
#include "media/decode/AudioDecoder.h"
#include "project/Project.h"

namespace mt::media {
class IntermediateCache;
}

namespace mt::engine {

inline constexpr const char* kMissingAudioSequenceText = "The requested audio sequence no longer exists.";
inline constexpr const char* kSelectedOutputFailedText = "The selected audio output could not be opened.";
inline constexpr const char* kOutputFailedText = "The audio output could not be opened.";
inline constexpr const char* kOutputStoppedText = "The audio output device stopped.";
inline constexpr const char* kReconnectOutputText = " Reconnect the device and press Play to try again.";

// Counters of the engine; timings of the last session start.
struct AudioPlaybackDiagnostics {
  uint64_t requestGeneration = 0;
  uint64_t processingGeneration = 0;
  uint64_t startedGeneration = 0;
  uint64_t supersededSessions = 0;     // cumulative
  uint64_t cancelledDecoderOpens = 0;  // cumulative
  uint64_t reusedDecoders = 0;         // cumulative
  bool startPending = false;
  uint64_t startLatencyMicros = 0;
  uint64_t planBuildMicros = 0;
  uint64_t decoderOpenMicros = 0;
  uint64_t prefillMicros = 0;
  uint64_t deviceStartMicros = 0;
  uint64_t decoderOpens = 0;
  uint64_t decoderOpensAtStart = 0;
  uint64_t livePatchesApplied = 0;
  uint64_t livePatchMisses = 0;
  uint64_t chunksRendered = 0;         // cumulative; chunks written to a ring
  uint64_t framesRendered = 0;         // cumulative; output frames written to a ring
  uint64_t sessionFramesRendered = 0;  // output frames written to the ring of the last session
};

class AudioPlaybackEngine {
 public:
  // Over the platform playback device (PulseAudio, else the null device).
  AudioPlaybackEngine();
  // Over the given device; null gives an engine whose starts fail silently.
  explicit AudioPlaybackEngine(std::unique_ptr<zk::audio::AudioDevice> device);
  ~AudioPlaybackEngine();
  AudioPlaybackEngine(const AudioPlaybackEngine&) = delete;
  AudioPlaybackEngine& operator=(const AudioPlaybackEngine&) = delete;

  // The cache decoders opened from now on read through; may be null.
  void Configure(mt::media::IntermediateCache* cache);
  // The output device id copied into later requests; empty = the system default.
  void SetPreferredDevice(std::string deviceId);

  // Plan requests. Ticks on the plan's timeline; a start below 0 becomes 0. `rate` is the
  // signed speed: below 0.25 in magnitude (or not finite) it is 1, from 1 up it is rounded
  // to a whole number and at most 32, and in [0.25, 1) it keeps its value and its pitch.
  void Start(AudioSequencePlan plan, int64_t start);
  void StartAtRate(AudioSequencePlan plan, int64_t start, double rate);
  void StartLooping(AudioSequencePlan plan, int64_t start, int64_t loopStart, int64_t loopEnd);
  void StartLoopingAtRate(AudioSequencePlan plan, int64_t start, int64_t loopStart, int64_t loopEnd, double rate);
  // A short grain centred on `centre`, shaped by a Hann window; a grain below 2 ticks is 1.
  void StartScrubGrain(AudioSequencePlan plan, int64_t centre, int64_t grain);

  // Project requests: the render thread builds the plan of sequence `sequenceId`. Each
  // clears the live mix bank first.
  void StartProject(mt::project::Project project, uint64_t sequenceId, int64_t start, bool ignoreOptimized);
  void StartProjectAtRate(mt::project::Project project, uint64_t sequenceId, int64_t start, double rate,
                          bool ignoreOptimized);
  void StartProjectLooping(mt::project::Project project, uint64_t sequenceId, int64_t start, int64_t loopStart,
                           int64_t loopEnd, bool ignoreOptimized);
  void StartProjectLoopingAtRate(mt::project::Project project, uint64_t sequenceId, int64_t start, int64_t loopStart,
                                 int64_t loopEnd, double rate, bool ignoreOptimized);
  void StartProjectScrubGrain(mt::project::Project project, uint64_t sequenceId, int64_t centre, int64_t grain);

  // Live gain and pan of a clip while the user drags its handles; false when the bank is
  // full. Never takes the engine's lock.
  bool PublishLiveMix(uint64_t clipId, const zk::Curve& gain, const zk::Curve& pan, int64_t fadeIn, int64_t fadeOut);
  void ClearLiveMix();

  void Stop();

  // Before rewriting a media file: ask the engine to close every decoder of `path`, then
  // write once IdleForPath(path) answers true. An empty path is ignored (and idle).
  void ReleaseDecodersForPath(const std::filesystem::path& path);
  bool IdleForPath(const std::filesystem::path& path) const;

  // No request pending, no stop or start in progress, and nothing playing.
  bool Idle() const;
  // The playback clock in ticks on the plan's timeline. After a session ends it keeps
  // answering where that session stopped.
  int64_t PositionTicks() const;
  // The last error of the newest request, taken once; empty when there is none or the
  // render thread holds the slot at this instant (it stays for the next call). Errors of
  // superseded requests are dropped. `clipId` receives the clip an error belongs to, 0
  // for errors of the device or the session.
  std::optional<std::string> TakeError(bool* deviceStopped, uint64_t* clipId = nullptr);
  // The same, decoded from UTF-8 for the interface.
  std::optional<std::wstring> TakeErrorText(bool* deviceStopped, uint64_t* clipId = nullptr);
  AudioPlaybackDiagnostics GetDiagnostics() const;
  // The device runs for the newest request: PositionTicks is the clock.
  bool AudioRunning() const noexcept;
  // A start is posted or being set up.
  bool AudioPreparing() const noexcept;
  // Output channels that clipped since the last take (bit n = channel n).
  uint32_t TakeClipMask() noexcept { return limiter_.TakeClipMask(); }

 private:
  struct StartRequest {
    std::string deviceId;
    AudioSequencePlan plan;
    std::optional<mt::project::Project> project;
    uint64_t sequenceId = 0;
    bool ignoreOptimized = false;
    int64_t start = 0;
    int64_t grain = 0;
    int64_t loopStart = 0;
    int64_t loopEnd = INT64_MIN;
    bool looping = false;
    double rate = 1.0;
  };

  struct DecoderState {
    AudioClipPlan plan;
    mt::project::Clip decodeClip;  // the clip widened over its crossfades
    mt::media::AudioDecoder decoder;
    AudioEffectProcessor effects;
    AudioTempoReader tempo;
    std::vector<float> scratch;  // pre-roll frames
    AudioDecoderSource source;
    int64_t nextPosition = -1;  // timeline frame delivered next; -1 = the next read seeks
    bool open = false;
    bool openAttempted = false;
  };
  using DecoderList = std::vector<std::unique_ptr<DecoderState>>;

  // Request side.
  void Post(StartRequest request);

  // Render thread.
  void RenderLoop();
  void RecordError(const std::string& text, bool deviceStopped, uint64_t clipId = 0);
  void DropDecodersForPaths(const std::vector<std::filesystem::path>& paths);
  void WaitBriefly(uint64_t generation);

  // Session (render thread).
  bool StartSession(StartRequest request, uint64_t generation);
  void StopSession();
  bool RewindLoop();
  int64_t RemainingOutputFrames() const;
  uint64_t SessionOutputFrames() const;
  bool AtTimelineBoundary() const;
  bool AtPlaybackBoundary() const;
  bool SessionSuperseded() const;
  int64_t Step() const;  // timeline frames per output frame for speeds of 1 and above

  // Chunk rendering (render thread).
  bool RenderChunk();
  bool RenderRateChunk();
  bool MixDefaultSpeedClip(DecoderState& state, int64_t from, int64_t to);
  bool DeliverTempoOutput(int64_t frames);
  size_t WriteToRing(const float* samples, int64_t frames);
  float SeamGain(int64_t framesToEnd);
  void ApplyOutputSeam(float* samples, uint64_t frames);
  float ScrubGain(int64_t offset) const;
  void ApplyLiveMixOverlay(AudioClipMixJob& job, const AudioClipPlan& clipPlan);
  void FailClip(DecoderState& state, const std::string& text);
  void CountCancellation(const DecoderState& state);
  int64_t FrameTicks(int64_t frame) const;

  // Decoders (render thread).
  void CreateDecoderState(const AudioClipPlan& clipPlan);
  bool EnsureDecoderOpen(DecoderState& state);
  void RetainDecoders();
  std::unique_ptr<DecoderState> TakeRetainedDecoder(const AudioDecoderSource& source);

  // ---- Request slot: guarded by mutex_. ----
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<StartRequest> pending_;
  bool stopRequested_ = false;
  bool shuttingDown_ = false;
  std::vector<std::filesystem::path> releasePending_;
  std::vector<std::filesystem::path> releasing_;
  std::string preferredDevice_;
  mt::media::IntermediateCache* cache_ = nullptr;

  // ---- Atomics read by any thread. ----
  std::atomic<uint64_t> requestGeneration_{0};
  std::atomic<uint64_t> pendingStartGeneration_{0};
  std::atomic<uint64_t> processingGeneration_{0};
  std::atomic<uint64_t> startedGeneration_{0};
  std::atomic<bool> playing_{false};
  std::atomic<bool> workerBusy_{false};
  std::atomic<int64_t> clockStartTicks_{0};
  std::atomic<int32_t> clockRate_{0};
  std::atomic<uint64_t> clockPlayed_{0};
  std::atomic<uint64_t> clockUnderruns_{0};
  std::atomic<int64_t> clockStart_{0};
  std::atomic<int64_t> clockBegin_{0};
  std::atomic<int64_t> clockEnd_{0};
  std::atomic<bool> clockLooping_{false};
  std::atomic<double> clockSpeed_{1.0};

  // ---- Error slot: its own mutex, only try-locked by TakeError. ----
  std::mutex errorMutex_;
  std::string errorText_;
  bool errorDeviceStopped_ = false;
  uint64_t errorClipId_ = 0;
  uint64_t errorGeneration_ = 0;
  std::atomic<bool> errorPending_{false};

  std::unique_ptr<zk::audio::AudioDevice> device_;
  LiveMixPatchBank liveMix_;
  OverlayScratch overlay_;
  AudioOutputLimiter limiter_;

  // ---- Session: render thread only. ----
  uint64_t sessionGeneration_ = 0;
  bool sessionActive_ = false;
  AudioSequencePlan plan_;
  double speed_ = 1.0;
  bool ratePath_ = false;
  bool scrub_ = false;
  bool looping_ = false;
  int64_t rangeBegin_ = 0;
  int64_t rangeEnd_ = 0;
  int64_t start_ = 0;
  int64_t cursor_ = 0;
  int64_t seam_ = 0;
  int64_t fadeInLeft_ = 0;
  int32_t emptyTakes_ = 0;
  bool tempoDrained_ = false;
  std::unique_ptr<zk::audio::AudioRingBuffer> ring_;
  std::vector<float> mixBuffer_;
  std::vector<float> clipBuffer_;
  std::vector<float> rateClipBuffer_;
  std::vector<float> tempoBuffer_;
  std::vector<float> gains_;
  std::vector<float> sampleScratch_;
  std::vector<double> ratePositions_;
  AudioTempoProcessor tempo_;
  DecoderList active_;
  DecoderList retained_;
  // Diagnostics the render thread adds to without the lock, folded in by GetDiagnostics.
  std::atomic<uint64_t> supersededSessions_{0};
  std::atomic<uint64_t> cancelledOpens_{0};
  std::atomic<uint64_t> reusedDecoders_{0};
  std::atomic<uint64_t> livePatchesApplied_{0};
  std::atomic<uint64_t> livePatchMisses_{0};
  std::atomic<uint64_t> chunksRendered_{0};
  std::atomic<uint64_t> framesRendered_{0};
  std::atomic<uint64_t> sessionFramesRendered_{0};
  std::atomic<uint64_t> startLatencyMicros_{0};
  std::atomic<uint64_t> planBuildMicros_{0};
  std::atomic<uint64_t> decoderOpenMicros_{0};
  std::atomic<uint64_t> prefillMicros_{0};
  std::atomic<uint64_t> deviceStartMicros_{0};
  std::atomic<uint64_t> decoderOpens_{0};
  std::atomic<uint64_t> decoderOpensAtStart_{0};

  std::thread thread_;
};

}  // namespace mt::engine
