#include "project/TitleUnitProgramEval.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <utility>

#include "project/TitleAnimationWindow.h"

namespace mt::project {

namespace {

char32_t FoldTitleChar(char32_t c) noexcept {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1u;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1u) != 0 ? c + 1 : c;
  if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return c + 0x20;
  if (c == 0x3C2) return 0x3C3;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

bool IsTitleSpace(wchar_t c) {
  return std::iswspace(static_cast<wint_t>(c)) != 0;
}

std::wstring_view Trim(std::wstring_view s) {
  while (!s.empty() && IsTitleSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsTitleSpace(s.back())) s.remove_suffix(1);
  return s;
}

int64_t Limit(int64_t v, int64_t lo, int64_t hi) {
  return std::max(lo, std::min(v, hi));
}

bool TreatmentActs(const TitleUnitGroup& group) noexcept {
  return group.colorEnabled || group.opacity != 1.0 || group.scale != 1.0;
}

// One acting group while a program is evaluated: its spans, and per segment the units'
// schedule and the segment's finish inside the window.
struct ResolvedGroup {
  const TitleUnitGroup* group = nullptr;
  std::vector<TitleUnitSpan> spans;
  std::vector<TitleUnitSchedule> schedules;
  std::vector<int64_t> finishes;
};

// The segment's frame for unit `index` with interval [s, f) at `time`; false when the
// segment leaves the unit untouched then.
bool SegmentFrame(const TitleUnitSegment& segment, TitleUnitInterval interval, int64_t finish, uint64_t index,
                  int64_t time, TitleUnitFrame& out) {
  const auto [s, f] = interval;
  const int64_t period = segment.period > 0 ? segment.period : f - s;
  if (period < 1) return false;
  int64_t runs = std::max<int64_t>(finish - s, 0) / period + 1;
  if (segment.repeat >= 1) runs = std::min<int64_t>(runs, segment.repeat);
  const int64_t activeUntil = std::min(s + runs * period, finish);
  if (time >= activeUntil) return false;
  const bool cycle = segment.shape == TitleSegmentShape::Cycle;
  double progress = 0.0;
  if (time < s) {
    if (cycle || segment.motion.preState == TitleUnitPreState::Neutral) return false;
  } else {
    const double phase = static_cast<double>((time - s) % period) / static_cast<double>(period);
    progress = cycle ? std::abs(2.0 * phase - 1.0) : phase;
  }
  const double eased = EaseTitleUnitProgress(segment.motion.ease, progress);
  out = segment.motion.preset != TitleAnimationPreset::None ? PresetUnitFrame(segment.motion.preset, eased, index)
                                                            : CustomUnitFrame(segment.motion, eased);
  return true;
}

std::vector<TitleProgramUnit> EvaluateGroups(std::wstring_view text, const std::vector<TitleUnitGroup>& groups,
                                             TitleUnitInterval window, int64_t time) {
  std::vector<TitleProgramUnit> out;
  if (text.empty() || groups.empty()) return out;
  const auto [b, e] = window;
  std::vector<uint64_t> bounds{0, text.size()};
  std::vector<ResolvedGroup> resolved;
  for (const TitleUnitGroup& group : groups) {
    if (!TitleUnitGroupActs(group)) continue;
    ResolvedGroup r;
    r.group = &group;
    r.spans = ResolveTitleUnitGroupSpans(text, group);
    for (const TitleUnitSpan& span : r.spans) {
      bounds.push_back(span.begin);
      bounds.push_back(span.end);
    }
    for (const TitleUnitSegment& segment : group.segments) {
      const int64_t start = Limit(segment.begin, b, e);
      const int64_t finish = segment.end > segment.begin ? Limit(segment.end, start, e) : e;
      const bool marks = segment.timing == TitleUnitTiming::Marks && !segment.marks.empty();
      r.schedules.push_back(marks ? MakeMarksSchedule(r.spans.size(), segment.motion, segment.marks, {start, finish})
                                  : MakeStaggerSchedule(r.spans.size(), segment.motion, {start, finish}));
      r.finishes.push_back(finish);
    }
    resolved.push_back(std::move(r));
  }
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  if (resolved.empty() || bounds.size() < 2) return out;
  const size_t pieces = bounds.size() - 1;
  std::vector<TitleUnitFrame> frames(pieces);
  const auto position = [&](uint64_t v) {
    return static_cast<size_t>(std::lower_bound(bounds.begin(), bounds.end(), v) - bounds.begin());
  };
  for (const ResolvedGroup& r : resolved) {
    const TitleUnitGroup& group = *r.group;
    for (size_t j = 0; j < r.spans.size(); ++j) {
      const size_t l = position(r.spans[j].begin);
      const size_t right = std::min(position(r.spans[j].end), pieces);
      if (l >= pieces) continue;
      TitleUnitFrame acc;
      acc.opacity = group.opacity;
      acc.scaleX = acc.scaleY = group.scale;
      if (group.colorEnabled) {
        acc.colorWeight = 1.0;
        acc.color = group.color;
      }
      bool applied = TreatmentActs(group);
      for (size_t k = 0; k < group.segments.size(); ++k) {
        if (j >= r.schedules[k].size()) continue;
        TitleUnitFrame frame;
        if (!SegmentFrame(group.segments[k], r.schedules[k][j], r.finishes[k], j, time, frame)) continue;
        acc = ComposeUnitFrame(acc, frame);
        applied = true;
      }
      if (!applied) continue;
      for (size_t p = l; p < right; ++p) frames[p] = ComposeUnitFrame(frames[p], acc);
    }
  }
  const TitleUnitFrame identity;
  if (std::all_of(frames.begin(), frames.end(), [&](const TitleUnitFrame& f) { return f == identity; })) return out;
  out.reserve(pieces);
  for (size_t p = 0; p < pieces; ++p) {
    if (!out.empty() && out.back().end == bounds[p] && out.back().frame == frames[p]) {
      out.back().end = bounds[p + 1];
    } else {
      out.push_back({bounds[p], bounds[p + 1], frames[p]});
    }
  }
  return out;
}

}  // namespace

bool TitleWordsEqual(std::wstring_view a, std::wstring_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldTitleChar(static_cast<char32_t>(a[i])) != FoldTitleChar(static_cast<char32_t>(b[i]))) return false;
  }
  return true;
}

std::vector<TitleUnitSpan> ResolveTitleUnitGroupSpans(std::wstring_view text, const TitleUnitGroup& group) {
  std::vector<TitleUnitSpan> spans;
  if (text.empty()) return spans;
  const auto length = static_cast<int64_t>(text.size());
  if (!group.spans.empty()) {
    for (const auto& [begin, end] : group.spans) {
      const int64_t lo = Limit(begin, 0, length);
      const int64_t hi = Limit(end, 0, length);
      if (hi > lo) spans.push_back({static_cast<uint64_t>(lo), static_cast<uint64_t>(hi)});
    }
    return spans;
  }
  if (group.match.empty()) return TitleAnimationUnitSpans(text, group.unit);
  if (text.size() < group.match.size()) return spans;
  const std::wstring_view match = Trim(group.match);
  if (match.empty() || text.size() < match.size()) return spans;
  for (const TitleUnitSpan& word : TitleAnimationUnitSpans(text, TitleAnimationUnit::Word)) {
    const std::wstring_view wordText = Trim(text.substr(word.begin, word.end - word.begin));
    if (TitleWordsEqual(wordText, match)) spans.push_back({word.begin, word.begin + match.size()});
  }
  return spans;
}

bool TitleUnitGroupActs(const TitleUnitGroup& group) noexcept {
  return TreatmentActs(group) || !group.segments.empty();
}

bool TitleUnitProgramActs(const TitleUnitProgram& program) noexcept {
  return std::any_of(program.groups.begin(), program.groups.end(), TitleUnitGroupActs);
}

bool TitleAnimationHasUnitProgram(const TitleAnimation& animation) noexcept {
  return animation.enabled && animation.program &&
         std::any_of(animation.program->begin(), animation.program->end(), TitleUnitGroupActs);
}

std::vector<TitleProgramUnit> EvaluateTitleUnitFrames(std::wstring_view text, const TitleUnitProgram& program,
                                                      TitleUnitInterval window, int64_t time) {
  return EvaluateGroups(text, program.groups, window, time);
}

std::vector<TitleProgramUnit> EvaluateTitleUnitProgram(std::wstring_view text, const TitleAnimation& animation,
                                                       int64_t time, int64_t duration) {
  if (!TitleAnimationHasUnitProgram(animation)) return {};
  return EvaluateGroups(text, *animation.program, ResolveTitleAnimationWindow(animation, duration), time);
}

}  // namespace mt::project
