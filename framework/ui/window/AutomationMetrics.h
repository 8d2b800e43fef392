#pragma once
// The performance figures a window collects in automation test mode: timing
// samples of the last 512 frames, per-stage paint totals, named numeric
// metrics in the order they were first set, and two tables of redraw
// requesters; and the JSON report made of them.
//
// Units: milliseconds for every sample and stage total.
//
// The report is always valid JSON: keys and labels are escaped (bytes that
// are not UTF-8 become U+FFFD), numbers that are not finite are written as null.
//
// Threads: the window's thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zk::ui {

class AutomationMetrics {
 public:
  static constexpr std::size_t kRingSize = 512;
  enum Ring : std::size_t { kFrame = 0, kFrameWork = 1, kPresentWait = 2, kPaint = 3, kEndWork = 4, kRingCount = 5 };

  struct Summary {
    std::uint64_t samples = 0;
    double p50 = 0.0;
    double p95 = 0.0;
    double p99 = 0.0;
    double max = 0.0;
  };

  struct Stages {
    double layout = 0.0;
    double begin = 0.0;
    double paint = 0.0;
    double backdrop = 0.0;
    double clear = 0.0;
    double tree = 0.0;
    double end = 0.0;
  };

  // The window and clock figures written beside the samples.
  struct WindowFigures {
    std::uint64_t presentedFramesLifetime = 0;
    unsigned clientWidthPx = 0;
    unsigned clientHeightPx = 0;
    double dpiScale = 1.0;
    double displayRefreshHz = 0.0;
    double tickRateHz = 0.0;
  };

  // One sample into each ring (the rings share one index and count).
  void RecordFrame(double frameMs, double workMs, double waitMs, double paintMs, double endMs);
  // Quantile q at index min(trunc((n − 1) × q + 0.5), n − 1) of the sorted samples.
  Summary Summarize(Ring ring) const;
  std::uint64_t FramesTimed() const { return framesTimed_; }
  std::uint64_t ResetCount() const { return resetCount_; }

  void AddStages(const Stages& stages);
  const Stages& StageTotals() const { return stageTotals_; }
  std::uint64_t StageFrames() const { return stageFrames_; }

  // Named metrics; an empty name is ignored.
  void Set(std::string_view name, double value);
  void RecordMax(std::string_view name, double value);
  std::optional<double> Value(std::string_view name) const;
  const std::vector<std::pair<std::string, double>>& Entries() const { return entries_; }

  void CountRedrawRequester(const std::string& label) { ++redrawRequesters_[label]; }
  void CountPlaybackStaleRequester(const std::string& label) { ++playbackStaleRequesters_[label]; }
  const std::map<std::string, std::uint64_t>& RedrawRequesters() const { return redrawRequesters_; }
  const std::map<std::string, std::uint64_t>& PlaybackStaleRequesters() const { return playbackStaleRequesters_; }

  // Clears samples, named metrics, stages and both tables; counts a reset.
  void Reset();

  // The report: the scalar lines in their fixed order, then the "app",
  // "redraw_requesters" and "playback_stale_requesters" objects.
  std::string Report(const WindowFigures& figures) const;

 private:
  std::array<std::array<double, kRingSize>, kRingCount> rings_{};
  std::size_t index_ = 0;
  std::size_t count_ = 0;
  std::uint64_t framesTimed_ = 0;
  std::uint64_t resetCount_ = 0;
  Stages stageTotals_;
  std::uint64_t stageFrames_ = 0;
  std::vector<std::pair<std::string, double>> entries_;
  std::unordered_map<std::string, std::size_t> positions_;
  std::map<std::string, std::uint64_t> redrawRequesters_;
  std::map<std::string, std::uint64_t> playbackStaleRequesters_;
};

// A JSON string literal of `text`: quotes, backslashes and control bytes
// escaped, bytes that do not form UTF-8 replaced by U+FFFD.
std::string JsonQuotedKey(std::string_view text);
// A JSON number with 12 significant digits; "null" when not finite.
std::string JsonNumber12(double value);

}  // namespace zk::ui
