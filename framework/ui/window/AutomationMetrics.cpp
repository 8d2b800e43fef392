#include "framework/ui/window/AutomationMetrics.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "framework/core/Unicode.h"

namespace zk::ui {
namespace {

void AppendSummaryLines(std::string& out, std::string_view prefix, const AutomationMetrics::Summary& s, bool p50,
                        bool p95) {
  const auto line = [&out, prefix](std::string_view suffix, double value) {
    out += "  ";
    out += JsonQuotedKey(std::string(prefix) + std::string(suffix));
    out += ": ";
    out += JsonNumber12(value);
    out += ",\n";
  };
  if (p50) line("_p50_ms", s.p50);
  if (p95) line("_p95_ms", s.p95);
  line("_p99_ms", s.p99);
  line("_max_ms", s.max);
}

template <class Entries>
void AppendObject(std::string& out, std::string_view name, const Entries& entries, bool trailingComma) {
  out += "  ";
  out += JsonQuotedKey(name);
  out += ": {";
  bool first = true;
  for (const auto& [key, value] : entries) {
    out += first ? "\n" : ",\n";
    first = false;
    out += "    ";
    out += JsonQuotedKey(key);
    out += ": ";
    out += JsonNumber12(static_cast<double>(value));
  }
  out += first ? "  }" : "\n  }";
  out += trailingComma ? ",\n" : "\n";
}

}  // namespace

std::string JsonQuotedKey(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Bytes that do not form UTF-8 become U+FFFD; the rest is kept.
  const std::string utf8 = ToUtf8(ToWide(text));
  std::string out;
  out.reserve(utf8.size() + 2);
  out += '"';
  for (const char byte : utf8) {
    const auto c = static_cast<unsigned char>(byte);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += byte;
        }
        break;
    }
  }
  out += '"';
  return out;
}

std::string JsonNumber12(double value) {
  if (!std::isfinite(value)) return "null";
  if (value == 0.0) return "0";  // no "-0"
  char digits[40];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 12);
  return std::string(digits, result.ptr);
}

void AutomationMetrics::RecordFrame(double frameMs, double workMs, double waitMs, double paintMs, double endMs) {
  rings_[kFrame][index_] = frameMs;
  rings_[kFrameWork][index_] = workMs;
  rings_[kPresentWait][index_] = waitMs;
  rings_[kPaint][index_] = paintMs;
  rings_[kEndWork][index_] = endMs;
  index_ = (index_ + 1) % kRingSize;
  count_ = std::min(count_ + 1, kRingSize);
  ++framesTimed_;
}

AutomationMetrics::Summary AutomationMetrics::Summarize(Ring ring) const {
  Summary s;
  const std::size_t n = count_;
  if (n == 0) return s;
  std::vector<double> sorted(rings_[ring].begin(), rings_[ring].begin() + static_cast<std::ptrdiff_t>(n));
  std::sort(sorted.begin(), sorted.end());
  const auto at = [&](double q) {
    const auto index = static_cast<std::size_t>(static_cast<double>(n - 1) * q + 0.5);
    return sorted[std::min(index, n - 1)];
  };
  s.samples = n;
  s.p50 = at(0.5);
  s.p95 = at(0.95);
  s.p99 = at(0.99);
  s.max = sorted.back();
  return s;
}

void AutomationMetrics::AddStages(const Stages& stages) {
  stageTotals_.layout += stages.layout;
  stageTotals_.begin += stages.begin;
  stageTotals_.paint += stages.paint;
  stageTotals_.backdrop += stages.backdrop;
  stageTotals_.clear += stages.clear;
  stageTotals_.tree += stages.tree;
  stageTotals_.end += stages.end;
  ++stageFrames_;
}

void AutomationMetrics::Set(std::string_view name, double value) {
  if (name.empty()) return;
  std::string key(name);
  auto it = positions_.find(key);
  if (it != positions_.end()) {
    entries_[it->second].second = value;
    return;
  }
  positions_.emplace(key, entries_.size());
  entries_.emplace_back(std::move(key), value);
}

void AutomationMetrics::RecordMax(std::string_view name, double value) {
  if (name.empty()) return;
  auto it = positions_.find(std::string(name));
  if (it != positions_.end()) {
    double& stored = entries_[it->second].second;
    stored = std::max(stored, value);
    return;
  }
  Set(name, value);
}

std::optional<double> AutomationMetrics::Value(std::string_view name) const {
  auto it = positions_.find(std::string(name));
  if (it == positions_.end()) return std::nullopt;
  return entries_[it->second].second;
}

void AutomationMetrics::Reset() {
  ++resetCount_;
  framesTimed_ = 0;
  for (auto& ring : rings_) ring.fill(0.0);
  index_ = 0;
  count_ = 0;
  entries_.clear();
  positions_.clear();
  stageTotals_ = Stages{};
  stageFrames_ = 0;
  redrawRequesters_.clear();
  playbackStaleRequesters_.clear();
}

std::string AutomationMetrics::Report(const WindowFigures& figures) const {
  const Summary frame = Summarize(kFrame);
  const Summary work = Summarize(kFrameWork);
  const Summary wait = Summarize(kPresentWait);
  const Summary paint = Summarize(kPaint);
  const Summary end = Summarize(kEndWork);
  std::string out = "{\n";
  const auto line = [&out](std::string_view key, double value) {
    out += "  ";
    out += JsonQuotedKey(key);
    out += ": ";
    out += JsonNumber12(value);
    out += ",\n";
  };
  line("frame_samples", static_cast<double>(frame.samples));
  line("presented_frames_lifetime", static_cast<double>(figures.presentedFramesLifetime));
  AppendSummaryLines(out, "frame", frame, true, true);
  AppendSummaryLines(out, "frame_work", work, true, true);
  AppendSummaryLines(out, "present_wait", wait, true, true);
  AppendSummaryLines(out, "paint", paint, false, false);
  AppendSummaryLines(out, "end_work", end, false, false);
  line("client_width_px", figures.clientWidthPx);
  line("client_height_px", figures.clientHeightPx);
  line("dpi_scale", figures.dpiScale);
  line("display_refresh_hz", figures.displayRefreshHz);
  line("tick_rate_hz", figures.tickRateHz);
  AppendObject(out, "app", entries_, true);
  AppendObject(out, "redraw_requesters", redrawRequesters_, true);
  AppendObject(out, "playback_stale_requesters", playbackStaleRequesters_, false);
  out += "}\n";
  return out;
}

}  // namespace zk::ui
