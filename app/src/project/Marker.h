#pragma once
// A marker on a sequence's ruler. A plain value; the sequence keeps its markers in a
// shared list that it copies before a change.

#include <cstdint>
#include <string>

namespace mt::project {

enum class MarkerKind : int32_t { Ordinary = 0, Beat = 1 };

struct Marker {
  uint64_t id = 0;
  int64_t time = 0;      // ticks
  int64_t duration = 0;  // ticks
  std::wstring name;
  std::wstring comment;
  int32_t color = 0;  // index into the timeline's marker palette, not range-checked
  MarkerKind kind = MarkerKind::Ordinary;

  friend bool operator==(const Marker&, const Marker&) = default;
};

}  // namespace mt::project
