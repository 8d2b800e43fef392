#include "media/MediaWorkGovernor.h"

#include <chrono>
#include <thread>

namespace mt::media {
namespace {

constexpr uint32_t kTierCount = 6;

std::optional<MediaWorkTier> ActiveOf(uint32_t bits) {
  for (uint32_t t = 0; t < kTierCount; ++t) {
    if (bits & (1u << t)) return static_cast<MediaWorkTier>(t);
  }
  return std::nullopt;
}

bool IsBackground(MediaWorkTier tier) {
  return static_cast<uint32_t>(tier) >= 2;
}

}  // namespace

const char* MediaWorkTierName(MediaWorkTier tier) {
  switch (tier) {
    case MediaWorkTier::kForegroundExport:
      return "foreground_export";
    case MediaWorkTier::kPlayback:
      return "playback";
    case MediaWorkTier::kSequencePreviewRender:
      return "sequence_preview_render";
    case MediaWorkTier::kBackgroundExport:
      return "background_export";
    case MediaWorkTier::kOptimizeMedia:
      return "optimize_media";
    case MediaWorkTier::kTranscription:
      return "transcription";
  }
  return "unknown";
}

MediaWorkGovernor::MediaWorkGovernor(Clock clock) : clock_(std::move(clock)) {}

uint64_t MediaWorkGovernor::Now() const {
  if (clock_) return clock_();
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

void MediaWorkGovernor::SetWants(MediaWorkTier tier, bool wanted) {
  const uint32_t t = static_cast<uint32_t>(tier);
  if (t >= 32) return;
  std::lock_guard lock(mutex_);
  const uint32_t old = wants_.load();
  const uint32_t next = wanted ? (old | (1u << t)) : (old & ~(1u << t));
  if (next == old) return;
  const auto before = ActiveOf(old);
  wants_.store(next);
  const auto after = ActiveOf(next);
  if (before != after) transitions_.fetch_add(1);
  if (before && after && IsBackground(*after) && static_cast<uint32_t>(*after) > static_cast<uint32_t>(*before)) {
    resume_at_ms_.store(Now() + resume_delay_ms_.load());
  }
}

bool MediaWorkGovernor::Wants(MediaWorkTier tier) const {
  const uint32_t t = static_cast<uint32_t>(tier);
  return t < 32 && (wants_.load() & (1u << t)) != 0;
}

std::optional<MediaWorkTier> MediaWorkGovernor::ActiveTier() const {
  return ActiveOf(wants_.load());
}

bool MediaWorkGovernor::MayRun(MediaWorkTier tier) const {
  const auto active = ActiveTier();
  if (!active || *active != tier) return false;
  if (!IsBackground(tier)) return true;
  return Now() >= resume_at_ms_.load();
}

std::optional<MediaWorkTier> MediaWorkGovernor::BlockedBy(MediaWorkTier tier) const {
  const auto active = ActiveTier();
  if (active && *active != tier) return active;
  return std::nullopt;
}

bool MediaWorkGovernor::ForegroundExportActive() const {
  return Wants(MediaWorkTier::kForegroundExport);
}

void MediaWorkGovernor::SetResumeDelayMs(uint64_t ms) {
  resume_delay_ms_.store(ms);
}
uint64_t MediaWorkGovernor::ResumeDelayMs() const {
  return resume_delay_ms_.load();
}
uint64_t MediaWorkGovernor::TransitionCount() const {
  return transitions_.load();
}

bool WaitForMediaWorkTurn(const MediaWorkGovernor* governor, MediaWorkTier tier, const std::atomic<bool>* cancel) {
  if (cancel && cancel->load()) return false;
  if (!governor) return true;
  for (;;) {
    if (governor->MayRun(tier)) return !(cancel && cancel->load());
    if (cancel && cancel->load()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace mt::media
