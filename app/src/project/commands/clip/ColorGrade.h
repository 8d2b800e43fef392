#pragma once
// Colour grades: named values of a clip's first Look effect, written on a selection at
// once (a drag folds into one undo step by the caller's key) or with values of each
// clip's own (an automatic balance). A clip without a Look gets one, at the end of its
// stack, only when a value changes something. Audio clips are left alone; clips on
// locked tracks are skipped. Values are clamped into the parameter's range; a value that
// is not finite is refused by the factory. UI thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project::commands {

struct ColorGradeValue {
  std::wstring name;  // a Look parameter's display name (older aliases accepted)
  double value = 0.0;
};

struct ClipColorGrade {
  uint64_t clipId = 0;
  std::vector<ColorGradeValue> values;
};

// Writes `values` at `time` (sequence ticks) on every listed clip; folds a repeat with the
// same clip ids, key and time. Null for no clips, no values, an empty key or a value that
// is not finite. Fails when no value names a Look parameter.
ProjectCommandPtr SetColorGradeParameters(uint64_t sequenceId, std::vector<uint64_t> clipIds,
                                          std::vector<ColorGradeValue> values, int64_t time, std::wstring key,
                                          std::wstring label, Refusal* why = nullptr);

// Each clip's own values; never folds. Null for no grades, an empty label or a value that
// is not finite.
ProjectCommandPtr SetColorGradeParametersEach(uint64_t sequenceId, std::vector<ClipColorGrade> grades, int64_t time,
                                              std::wstring label, Refusal* why = nullptr);

}  // namespace mt::project::commands
