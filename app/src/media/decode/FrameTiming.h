#pragma once

// The real picture times of a video file, for stepping, snapping and marking
// by pictures where a stream is not evenly spaced. ScanFrameTiming reads every
// packet timestamp of the video stream (nothing is decoded); a stream whose
// declared rates agree is trusted and not scanned. Times are ticks.
//
// Failures: every failure is an empty index with a whole sentence in the
// scan's message; the picture timing cache stores those too.

#include "framework/core/Time.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mt::media {

struct FrameTimingStamp {
  int64_t device = 0;
  uint64_t fileIdHash = 0;
  int64_t size = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  bool valid = false;
  friend bool operator==(const FrameTimingStamp&, const FrameTimingStamp&) = default;
};

struct FrameTimingIndex {
  FrameTimingStamp source_stamp;        // the file when scanned (set by the cache)
  std::vector<int64_t> picture_starts;  // ascending, no duplicates
  int64_t end_ticks = 0;                // end of the last picture; 0 without pictures
  bool irregular = false;               // not evenly spaced at the declared rate
  std::string message;                  // why the index is empty or incomplete

  // -1 without pictures; else the last picture starting at or before t (0 before the first).
  int64_t IndexAt(int64_t t) const;
  // Start of picture i clamped to the pictures; 0 without pictures.
  int64_t StartOf(int64_t i) const;
  // The start k pictures from the one holding t (t itself for k 0, no pictures,
  // or stepping back from before the first).
  int64_t Step(int64_t t, int64_t k) const;
  // Start of the last picture at or before t; t itself without pictures or before the first.
  int64_t SnapToPicture(int64_t t) const;
};

struct FrameTimingScan {
  FrameTimingIndex index;
  bool scanned = false;  // packet reading began
  std::string message;
};

// Both rates positive and within 0.1% of each other.
bool FrameRatesDeclareConstant(zk::Rational a, zk::Rational b);
FrameTimingIndex MakeFrameTimingIndex(std::vector<int64_t> times, zk::Rational rate, int64_t end);
// Refuses files with more than `limit` timestamped pictures.
FrameTimingScan ScanFrameTiming(const std::filesystem::path& path, int64_t limit);
uint64_t FrameTimingIndexBytes(const std::wstring& key, const FrameTimingIndex& index);

}  // namespace mt::media
