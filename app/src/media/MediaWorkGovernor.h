#pragma once

// Ranks the kinds of background media work that compete for the video
// engines. Each kind raises its tier's want bit while it has work; only the
// highest-ranked wanted tier (the lowest number) may run. When the turn passes
// down from a higher tier to a background tier, that tier waits a resume delay
// first, so a short pause in playback does not let an export grab the engines.
//
// Threads: SetWants is serialised by a mutex; every query reads atomics, so
// workers on any thread may poll MayRun cheaply. The application owns one.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace mt::media {

enum class MediaWorkTier : uint32_t {
  kForegroundExport = 0,
  kPlayback = 1,
  kSequencePreviewRender = 2,
  kBackgroundExport = 3,
  kOptimizeMedia = 4,
  kTranscription = 5,
};

// "foreground_export", "playback", ... ; "unknown" for any other value.
const char* MediaWorkTierName(MediaWorkTier tier);

class MediaWorkGovernor {
 public:
  using Clock = std::function<uint64_t()>;  // milliseconds

  // An empty clock means the steady clock.
  explicit MediaWorkGovernor(Clock clock = {});

  uint64_t Now() const;
  void SetWants(MediaWorkTier tier, bool wanted);
  bool Wants(MediaWorkTier tier) const;
  std::optional<MediaWorkTier> ActiveTier() const;
  // The active tier; a background tier also waits out the resume delay.
  bool MayRun(MediaWorkTier tier) const;
  // The active tier when it is another one (the resume delay not considered).
  std::optional<MediaWorkTier> BlockedBy(MediaWorkTier tier) const;
  bool ForegroundExportActive() const;

  void SetResumeDelayMs(uint64_t ms);
  uint64_t ResumeDelayMs() const;
  uint64_t TransitionCount() const;

 private:
  Clock clock_;
  std::mutex mutex_;
  std::atomic<uint32_t> wants_{0};
  std::atomic<uint64_t> resume_at_ms_{0};
  // Atomic so that a worker polling MayRun may race with a setter safely.
  std::atomic<uint64_t> resume_delay_ms_{500};
  std::atomic<uint64_t> transitions_{0};
};

// Waits, polling every 10 ms, until `tier` may run: true then, false when
// `cancel` is or becomes set. Without a governor, true at once. The caller
// raises its own want bit first; a tier nobody wants never becomes active.
bool WaitForMediaWorkTurn(const MediaWorkGovernor* governor, MediaWorkTier tier, const std::atomic<bool>* cancel);

}  // namespace mt::media
