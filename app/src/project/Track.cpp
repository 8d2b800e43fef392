#include "project/Track.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "framework/core/EnumKeys.h"
#include "framework/core/Time.h"

namespace mt::project {

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
// Index entries at or above this are never trusted (results are 32-bit).
constexpr size_t kIndexLimit = size_t{1} << 31;

int64_t EndOf(const Clip& clip) noexcept {
  return ClipTimelineEnd(clip);
}

// Gives `side`, one side of a cut through a clip lasting `duration` ticks, the source
// [in, out) the cut gave it. That range is exact: kept whenever it lasts `duration` at
// the rate, so the two sides of a cut meet on the very tick of source where it fell.
// Only a range that does not last `duration` is refitted (moving the source end the
// `edge` shows), and when no fit exists the duration is kept as it is.
void TakeCutSource(Clip& side, int64_t in, int64_t out, int64_t duration, ClipEdge edge,
                   zk::Rational frameRate) noexcept {
  side.sourceIn = in;
  side.sourceOut = out;
  side.timelineDuration = side.DurationForSource(frameRate);
  if (side.timelineDuration == duration) {
    side.ClampFadesToDuration();
    return;
  }
  if (side.timelineDuration < 1) side.timelineDuration = duration;  // nothing to refit from
  if (!side.FitSourceToDuration(duration, edge, frameRate)) side.timelineDuration = duration;
}

}  // namespace

const char* TrackKindKey(TrackKind kind) noexcept {
  static constexpr zk::EnumKey<TrackKind> kKeys[] = {
      {TrackKind::Vuzer, "video"}, {TrackKind::Audio, "audio"}, {TrackKind::Transcript, "transcript"}};
  return zk::KeyOf(kKeys, kind, "video");
}

int64_t FrameLengthTicks(zk::Rational frameRate) noexcept {
  if (frameRate.num == 0 || frameRate.den == 0) return 0;
  return zk::detail::MulDivRound(1, zk::SaturatingMul(frameRate.den, zk::kTicksPerSecond), frameRate.num);
}

std::shared_ptr<Track::ClipIndex> Track::Data::MakeEmptyIndex() {
  auto index = std::make_shared<ClipIndex>();
  index->max_load_factor(1.0f);
  return index;
}

Track::Track() : data_(std::make_shared<Data>()) {}

Track::Track(uint64_t id, TrackKind kind, std::wstring name) : data_(std::make_shared<Data>()) {
  data_->id = id;
  data_->kind = kind;
  data_->name = std::move(name);
}

Track::Data& Track::Write() {
  EnsureUnique();
  return *data_;
}

// ---- Copy-on-write -----------------------------------------------------------------

void Track::EnsureUnique() {
  if (data_.use_count() != 1) data_ = std::make_shared<Data>(*data_);
}

void Track::EnsureUniqueClips() {
  EnsureUnique();
  if (data_->clips.use_count() != 1) data_->clips = std::make_shared<ClipList>(*data_->clips);
}

void Track::EnsureUniqueClipIndex() {
  EnsureUnique();
  if (data_->clipIndex.use_count() != 1) data_->clipIndex = std::make_shared<ClipIndex>(*data_->clipIndex);
}

void Track::EnsureUniqueTransitions() {
  EnsureUnique();
  if (data_->transitions.use_count() != 1) data_->transitions = std::make_shared<TransitionList>(*data_->transitions);
}

Clip* Track::MutableClipAt(size_t i) {
  if (i >= data_->clips->size()) return nullptr;
  EnsureUniqueClips();
  ClipPtr& slot = (*data_->clips)[i];
  if (slot.use_count() != 1) slot = std::make_shared<Clip>(*slot);
  return slot.get();
}

// ---- Lookups -----------------------------------------------------------------------

size_t Track::LowerBound(int64_t t) const noexcept {
  const ClipList& clips = *data_->clips;
  auto it = std::partition_point(clips.begin(), clips.end(), [t](const ClipPtr& c) { return c->timelineStart < t; });
  return static_cast<size_t>(it - clips.begin());
}

namespace {

// Position of the clip with that id: one hash lookup, trusted only when the clip at
// that position carries the id; a stale entry falls back to a scan. -1 when absent.
int32_t ResolveClipIndex(const Track::ClipList& clips, const Track::ClipIndex& index, uint64_t clipId) {
  auto it = index.find(clipId);
  if (it == index.end()) return -1;
  const size_t pos = it->second;
  if (pos < kIndexLimit && pos < clips.size() && clips[pos]->id == clipId) return static_cast<int32_t>(pos);
  for (size_t i = 0; i < clips.size() && i < kIndexLimit; ++i) {
    if (clips[i]->id == clipId) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

const Clip* Track::FindClip(uint64_t clipId) const {
  const int32_t pos = ResolveClipIndex(*data_->clips, *data_->clipIndex, clipId);
  return pos < 0 ? nullptr : (*data_->clips)[static_cast<size_t>(pos)].get();
}

Clip* Track::FindClip(uint64_t clipId) {
  // The same checked resolution as the const form: a stale index entry must never hand
  // out (and so let the caller write) a clip the id does not name, or read past the end.
  const int32_t pos = ResolveClipIndex(*data_->clips, *data_->clipIndex, clipId);
  return pos < 0 ? nullptr : MutableClipAt(static_cast<size_t>(pos));
}

int32_t Track::IndexOf(uint64_t clipId) const {
  return ResolveClipIndex(*data_->clips, *data_->clipIndex, clipId);
}

int32_t Track::IndexAt(int64_t t) const noexcept {
  const ClipList& clips = *data_->clips;
  auto it = std::partition_point(clips.begin(), clips.end(), [t](const ClipPtr& c) { return c->timelineStart <= t; });
  if (it == clips.begin()) return -1;
  const size_t i = static_cast<size_t>(it - clips.begin()) - 1;
  if (t < EndOf(*clips[i]) && i < kIndexLimit) return static_cast<int32_t>(i);
  return -1;
}

const Clip* Track::ClipAt(int64_t t) const noexcept {
  const int32_t i = IndexAt(t);
  return i < 0 ? nullptr : (*data_->clips)[static_cast<size_t>(i)].get();
}

Clip* Track::ClipAt(int64_t t) {
  const int32_t i = IndexAt(t);
  return i < 0 ? nullptr : MutableClipAt(static_cast<size_t>(i));
}

std::pair<size_t, size_t> Track::ClipRange(int64_t a, int64_t b) const noexcept {
  const ClipList& clips = *data_->clips;
  if (a >= b || clips.empty()) return {0, 0};
  auto first = std::partition_point(clips.begin(), clips.end(), [a](const ClipPtr& c) { return EndOf(*c) <= a; });
  auto last = std::partition_point(first, clips.end(), [b](const ClipPtr& c) { return c->timelineStart < b; });
  return {static_cast<size_t>(first - clips.begin()), static_cast<size_t>(last - clips.begin())};
}

std::optional<int64_t> Track::AdjacentEdge(int64_t t, bool forward) const noexcept {
  const ClipList& clips = *data_->clips;
  if (forward) {
    std::optional<int64_t> best;
    const size_t next = t == kMax ? clips.size() : LowerBound(t + 1);
    if (next < clips.size()) best = clips[next]->timelineStart;
    const int32_t covering = IndexAt(t);
    if (covering >= 0) {
      const int64_t end = EndOf(*clips[static_cast<size_t>(covering)]);
      if (end > t && (!best || end < *best)) best = end;
    }
    return best;
  }
  const size_t before = LowerBound(t);
  if (before == 0) return std::nullopt;
  const Clip& clip = *clips[before - 1];
  const int64_t end = EndOf(clip);
  if (end < t) return end;
  return clip.timelineStart;
}

bool Track::IsRangeFree(int64_t start, int64_t length, uint64_t ignoreId) const noexcept {
  if (length <= 0) return false;
  const auto [first, last] = ClipRange(start, zk::SaturatingAdd(start, length));
  const ClipList& clips = *data_->clips;
  for (size_t i = first; i < last; ++i) {
    if (clips[i]->id != ignoreId) return false;
  }
  return true;
}

std::optional<std::pair<int64_t, int64_t>> Track::BoundedGapAt(int64_t t) const noexcept {
  if (t < 0 || IndexAt(t) >= 0) return std::nullopt;
  const ClipList& clips = *data_->clips;
  const size_t next = LowerBound(t);
  if (next >= clips.size()) return std::nullopt;
  const int64_t gapStart = next == 0 ? 0 : EndOf(*clips[next - 1]);
  return std::make_pair(gapStart, clips[next]->timelineStart);
}

std::optional<Track::CutPoint> Track::CutAt(int64_t t, int64_t tolerance) const noexcept {
  const ClipList& clips = *data_->clips;
  const int64_t tol = std::max<int64_t>(tolerance, 0);
  const int64_t low = zk::SaturatingSub(t, tol);
  const int64_t high = zk::SaturatingAdd(t, tol);
  // Window: one clip before the first clip ending after t - tol, through the first clip
  // starting after t + tol.
  auto firstEnd =
      std::partition_point(clips.begin(), clips.end(), [low](const ClipPtr& c) { return EndOf(*c) <= low; });
  const size_t windowStart = firstEnd == clips.begin() ? 0 : static_cast<size_t>(firstEnd - clips.begin()) - 1;
  auto afterHigh =
      std::partition_point(clips.begin(), clips.end(), [high](const ClipPtr& c) { return c->timelineStart <= high; });
  const size_t windowEnd = std::min(clips.size(), static_cast<size_t>(afterHigh - clips.begin()) + 1);

  auto distance = [t](int64_t edge) -> uint64_t {
    return edge >= t ? static_cast<uint64_t>(edge) - static_cast<uint64_t>(t)
                     : static_cast<uint64_t>(t) - static_cast<uint64_t>(edge);
  };
  uint64_t best = static_cast<uint64_t>(tol) + 1;
  std::optional<int64_t> cut;
  for (size_t i = windowStart; i < windowEnd; ++i) {
    for (int64_t edge : {clips[i]->timelineStart, EndOf(*clips[i])}) {
      const uint64_t d = distance(edge);
      if (d <= static_cast<uint64_t>(tol) && d < best) {
        best = d;
        cut = edge;
      }
    }
  }
  if (!cut) return std::nullopt;
  CutPoint point;
  point.time = *cut;
  for (size_t i = windowStart; i < windowEnd; ++i) {
    if (EndOf(*clips[i]) == *cut) point.outgoingClipId = clips[i]->id;
    if (clips[i]->timelineStart == *cut) point.incomingClipId = clips[i]->id;
  }
  if (point.outgoingClipId == 0 && point.incomingClipId == 0) return std::nullopt;
  return point;
}

std::vector<uint64_t> Track::ClipsFrom(int64_t t, bool forward) const {
  std::vector<uint64_t> ids;
  for (const ClipPtr& clip : *data_->clips) {
    if (forward ? EndOf(*clip) > t : clip->timelineStart <= t) ids.push_back(clip->id);
  }
  return ids;
}

void Track::CollectEdges(std::vector<int64_t>& edges) const {
  edges.reserve(edges.size() + 2 * data_->clips->size());
  for (const ClipPtr& clip : *data_->clips) {
    edges.push_back(clip->timelineStart);
    edges.push_back(EndOf(*clip));
  }
}

bool Track::CheckInvariants(zk::Rational frameRate) const {
  return BrokenInvariant(frameRate) == InvariantRule::None;
}

InvariantRule Track::BrokenInvariant(zk::Rational frameRate) const {
  const ClipList& clips = *data_->clips;
  if (clips.empty()) return InvariantRule::None;
  const ClipIndex& index = *data_->clipIndex;
  if (index.empty()) return InvariantRule::TrackClipIndex;
  int64_t previousEnd = 0;
  for (size_t i = 0; i < clips.size(); ++i) {
    const Clip& clip = *clips[i];
    auto it = index.find(clip.id);
    if (it == index.end() || it->second != i) return InvariantRule::TrackClipIndex;
    if (clip.timelineDuration < 1 || clip.timelineStart < 0) return InvariantRule::ClipTimelineRange;
    int64_t end = 0;
    if (!zk::CheckedAdd(clip.timelineStart, clip.timelineDuration, &end)) {
      return InvariantRule::ClipTimelineRange;
    }
    if (clip.sourceIn >= clip.sourceOut) return InvariantRule::ClipSourceRange;
    if (clip.fadeIn < 0 || clip.fadeOut < 0 || clip.fadeInOffset < 0 || clip.fadeOutBeyond < 0) {
      return InvariantRule::ClipFades;
    }
    if (clip.fadeIn != 0 && clip.fadeOut != 0) {
      const int64_t roomForIn =
          zk::SaturatingSub(zk::SaturatingAdd(clip.timelineDuration, clip.fadeOutBeyond), clip.fadeOut);
      if (roomForIn < std::max<int64_t>(clip.fadeIn - clip.fadeInOffset, 0)) return InvariantRule::ClipFades;
    }
    if (clip.speed.rate.num <= 0 || clip.speed.rate.den <= 0) return InvariantRule::ClipSpeed;
    if (clip.timelineDuration != clip.DurationForSource(frameRate)) return InvariantRule::ClipDurationFromSource;
    if (i > 0 && clip.timelineStart < previousEnd) return InvariantRule::TrackClipsOverlap;
    previousEnd = end;
  }
  return InvariantRule::None;
}

// ---- Clip edits --------------------------------------------------------------------

void Track::RebuildClipIndex() {
  EnsureUnique();
  const ClipList& clips = *data_->clips;
  auto index = std::make_shared<ClipIndex>();
  index->max_load_factor(1.0f);
  index->reserve(clips.size());
  for (size_t i = 0; i < clips.size(); ++i) (*index)[clips[i]->id] = i;
  data_->clipIndex = std::move(index);
}

void Track::SortClips() {
  EnsureUniqueClips();
  std::stable_sort(data_->clips->begin(), data_->clips->end(),
                   [](const ClipPtr& a, const ClipPtr& b) { return a->timelineStart < b->timelineStart; });
  RebuildClipIndex();
}

bool Track::Insert(Clip clip) {
  if (clip.timelineDuration < 1) return false;
  const int64_t start = clip.timelineStart;
  const int64_t end = EndOf(clip);
  for (const ClipPtr& existing : *data_->clips) {
    if (existing->timelineStart >= end) break;
    if (existing->id != 0 && existing->timelineStart < end && EndOf(*existing) > start) return false;
  }
  EnsureUniqueClips();
  const size_t pos = LowerBound(start);
  data_->clips->insert(data_->clips->begin() + static_cast<std::ptrdiff_t>(pos),
                       std::make_shared<Clip>(std::move(clip)));
  RebuildClipIndex();
  return true;
}

bool Track::InsertBatch(std::vector<Clip> batch) {
  if (batch.empty()) return true;
  std::stable_sort(batch.begin(), batch.end(),
                   [](const Clip& a, const Clip& b) { return a.timelineStart < b.timelineStart; });
  const ClipList& existing = *data_->clips;
  ClipList merged;
  merged.reserve(existing.size() + batch.size());
  size_t i = 0;
  size_t j = 0;
  while (i < existing.size() || j < batch.size()) {
    // On equal starts the clip already on the track comes first.
    if (j >= batch.size() || (i < existing.size() && existing[i]->timelineStart <= batch[j].timelineStart)) {
      merged.push_back(existing[i++]);
    } else {
      merged.push_back(std::make_shared<Clip>(std::move(batch[j++])));
    }
  }
  for (size_t k = 0; k < merged.size(); ++k) {
    if (merged[k]->timelineDuration <= 0) return false;
    if (k > 0 && merged[k]->timelineStart < EndOf(*merged[k - 1])) return false;
  }
  EnsureUnique();
  data_->clips = std::make_shared<ClipList>(std::move(merged));
  RebuildClipIndex();
  return true;
}

void Track::Overwrite(const Clip& clip, uint64_t remainderId, zk::Rational frameRate) {
  if (clip.timelineDuration <= 0) return;
  const int64_t a = clip.timelineStart;
  const int64_t b = EndOf(clip);
  EnsureUnique();
  ClipList out;
  out.reserve(data_->clips->size() + 2);
  for (const ClipPtr& existing : *data_->clips) {
    const Clip& x = *existing;
    const int64_t c = x.timelineStart;
    const int64_t d = x.timelineDuration;
    const int64_t e = EndOf(x);
    if (e <= a || c >= b) {
      out.push_back(existing);  // untouched clips stay shared
      continue;
    }
    const bool left = c < a;
    if (left) {
      Clip piece = x;
      const Clip::SourceSplit split = x.SplitSourceAt(a - c);
      TakeCutSource(piece, split.leftIn, split.leftOut, a - c, ClipEdge::Tail, frameRate);
      piece.AdoptFadesForRange(x, 0, a - c);
      out.push_back(std::make_shared<Clip>(std::move(piece)));
    }
    if (b < e) {
      Clip piece = x;
      const Clip::SourceSplit split = x.SplitSourceAt(b - c);
      piece.timelineStart = b;
      TakeCutSource(piece, split.rightIn, split.rightOut, e - b, ClipEdge::Head, frameRate);
      piece.AdoptFadesForRange(x, b - c, d);
      // The new clip lies inside x: the left piece keeps x's id, this one is new.
      if (left) piece.id = remainderId;
      out.push_back(std::make_shared<Clip>(std::move(piece)));
    }
  }
  out.push_back(std::make_shared<Clip>(clip));
  data_->clips = std::make_shared<ClipList>(std::move(out));
  SortClips();
}

void Track::InsertGap(int64_t t, int64_t length, uint64_t remainderId, zk::Rational frameRate) {
  if (length <= 0) return;
  const int32_t covering = IndexAt(t);
  if (covering >= 0 && (*data_->clips)[static_cast<size_t>(covering)]->timelineStart < t)
    SplitAt(t, remainderId, frameRate);
  EnsureUniqueClips();
  for (size_t i = 0; i < data_->clips->size(); ++i) {
    const Clip& clip = *(*data_->clips)[i];
    if (clip.id != 0 && clip.timelineStart >= t) MutableClipAt(i)->timelineStart += length;
  }
  EnsureUniqueTransitions();
  for (Transition& transition : *data_->transitions) {
    if (transition.cutPoint >= t) transition.cutPoint += length;
  }
}

void Track::InsertAndRipple(const Clip& clip, uint64_t remainderId, zk::Rational frameRate) {
  if (clip.timelineDuration < 1) return;
  EnsureUniqueClips();
  InsertGap(clip.timelineStart, clip.timelineDuration, remainderId, frameRate);
  const size_t pos = LowerBound(clip.timelineStart);
  data_->clips->insert(data_->clips->begin() + static_cast<std::ptrdiff_t>(pos), std::make_shared<Clip>(clip));
  RebuildClipIndex();
}

uint64_t Track::SplitAt(int64_t t, uint64_t newId, zk::Rational frameRate) {
  const int32_t found = IndexAt(t);
  if (found < 0) return 0;
  const size_t idx = static_cast<size_t>(found);
  {
    const Clip& x = *(*data_->clips)[idx];
    if (t <= x.timelineStart || t >= EndOf(x)) return 0;
  }
  Clip* x = MutableClipAt(idx);
  const Clip original = *x;
  const int64_t e = t - original.timelineStart;
  const int64_t end = EndOf(original);
  const Clip::SourceSplit split = original.SplitSourceAt(e);

  Clip right = original;
  right.id = newId;
  right.timelineStart = t;
  TakeCutSource(right, split.rightIn, split.rightOut, end - t, ClipEdge::Head, frameRate);
  right.ShiftAnimation(-e, original.timelineDuration);

  x->ShiftAnimation(0);  // pins a title window to the duration before the split
  TakeCutSource(*x, split.leftIn, split.leftOut, e, ClipEdge::Tail, frameRate);
  x->AdoptFadesForRange(original, 0, e);
  right.AdoptFadesForRange(original, e, original.timelineDuration);

  data_->clips->insert(data_->clips->begin() + static_cast<std::ptrdiff_t>(idx + 1),
                       std::make_shared<Clip>(std::move(right)));
  RebuildClipIndex();
  EnsureUniqueTransitions();
  for (Transition& transition : *data_->transitions) {
    if (transition.cutPoint > t && transition.outgoingClipId == original.id) transition.outgoingClipId = newId;
  }
  return newId;
}

void Track::ShiftClips(int64_t t, int64_t delta, uint64_t keepId, bool inclusive) {
  if (delta == 0) return;
  EnsureUniqueClips();
  for (size_t i = 0; i < data_->clips->size(); ++i) {
    const Clip& clip = *(*data_->clips)[i];
    if (clip.id == keepId) continue;
    if (inclusive ? clip.timelineStart >= t : clip.timelineStart > t) MutableClipAt(i)->timelineStart += delta;
  }
}

bool Track::Remove(uint64_t clipId) {
  const int32_t pos = IndexOf(clipId);
  if (pos < 0) return false;
  EnsureUniqueClips();
  data_->clips->erase(data_->clips->begin() + pos);
  RebuildClipIndex();
  return true;
}

bool Track::RemoveAndRipple(uint64_t clipId) {
  const int32_t pos = IndexOf(clipId);
  if (pos < 0) return false;
  const Clip& removed = *(*data_->clips)[static_cast<size_t>(pos)];
  const int64_t length = removed.timelineDuration;
  const int64_t end = EndOf(removed);
  Remove(clipId);
  for (size_t i = static_cast<size_t>(pos); i < data_->clips->size(); ++i) MutableClipAt(i)->timelineStart -= length;
  EnsureUniqueTransitions();
  for (Transition& transition : *data_->transitions) {
    if (transition.cutPoint >= end) transition.cutPoint -= length;
  }
  return true;
}

size_t Track::RemoveSourceClips(uint64_t mediaId) {
  ClipList kept;
  kept.reserve(data_->clips->size());
  size_t removed = 0;
  for (const ClipPtr& clip : *data_->clips) {
    const bool usesMedia =
        clip->kind == ClipKind::Vuzer || clip->kind == ClipKind::Audio || clip->kind == ClipKind::Nested;
    if (usesMedia && clip->sourceId == mediaId) {
      ++removed;
    } else {
      kept.push_back(clip);
    }
  }
  if (removed > 0) {
    EnsureUnique();
    data_->clips = std::make_shared<ClipList>(std::move(kept));
    RebuildClipIndex();
    ReanchorTransitions();
  }
  return removed;
}

bool Track::MoveTo(uint64_t clipId, int64_t newStart) {
  const int32_t pos = IndexOf(clipId);
  if (pos < 0 || newStart < 0) return false;
  const int64_t duration = (*data_->clips)[static_cast<size_t>(pos)]->timelineDuration;
  if (duration <= 0 || !IsRangeFree(newStart, duration, clipId)) return false;
  EnsureUniqueClips();
  ClipPtr moved = (*data_->clips)[static_cast<size_t>(pos)];
  data_->clips->erase(data_->clips->begin() + pos);
  if (moved.use_count() != 1) moved = std::make_shared<Clip>(*moved);
  moved->timelineStart = newStart;
  const size_t at = LowerBound(newStart);
  data_->clips->insert(data_->clips->begin() + static_cast<std::ptrdiff_t>(at), std::move(moved));
  RebuildClipIndex();
  return true;
}

bool Track::TrimHead(uint64_t clipId, int64_t newStart, zk::Rational frameRate) {
  const int32_t pos = IndexOf(clipId);
  if (pos < 0) return false;
  const size_t idx = static_cast<size_t>(pos);
  const Clip& x = *(*data_->clips)[idx];
  const int64_t end = EndOf(x);
  const int64_t minimum = x.kind == ClipKind::Audio ? 1 : FrameLengthTicks(frameRate);
  if (newStart < 0 || newStart > end - minimum) return false;
  if (idx > 0 && EndOf(*(*data_->clips)[idx - 1]) > newStart) return false;

  Clip trimmed = x;
  if (!trimmed.FitSourceToDuration(end - newStart, ClipEdge::Head, frameRate)) return false;
  const int64_t start = end - trimmed.timelineDuration;  // frame snapping may move it
  if (start < 0) return false;
  const int64_t delta = start - x.timelineStart;
  trimmed.timelineStart = start;
  trimmed.ShiftAnimation(-delta, x.timelineDuration);
  if (delta >= 1) {
    // The head moved into the fade-in: keep its slope by counting the part cut away.
    trimmed.fadeInOffset += delta;
    if (trimmed.fadeIn < 1 || trimmed.fadeInOffset >= trimmed.fadeIn) {
      trimmed.fadeIn = 0;
      trimmed.fadeInOffset = 0;
    }
  }
  trimmed.ClampFadesToDuration();
  EnsureUniqueClips();
  (*data_->clips)[idx] = std::make_shared<Clip>(std::move(trimmed));
  return true;
}

bool Track::TrimTail(uint64_t clipId, int64_t newEnd, zk::Rational frameRate) {
  const int32_t pos = IndexOf(clipId);
  if (pos < 0) return false;
  const size_t idx = static_cast<size_t>(pos);
  const Clip& x = *(*data_->clips)[idx];
  const int64_t minimum = x.kind == ClipKind::Audio ? 1 : FrameLengthTicks(frameRate);
  if (newEnd < zk::SaturatingAdd(x.timelineStart, minimum)) return false;
  if (idx + 1 < data_->clips->size() && (*data_->clips)[idx + 1]->timelineStart < newEnd) return false;

  Clip trimmed = x;
  if (!trimmed.FitSourceToDuration(newEnd - x.timelineStart, ClipEdge::Tail, frameRate)) return false;
  const int64_t delta = x.timelineDuration - trimmed.timelineDuration;
  if (delta >= 1 && trimmed.fadeOutBeyond >= 1) {
    trimmed.fadeOutBeyond += delta;
    if (trimmed.fadeOut < 1 || trimmed.fadeOutBeyond >= trimmed.fadeOut) {
      trimmed.fadeOut = 0;
      trimmed.fadeOutBeyond = 0;
    }
  }
  trimmed.ClampFadesToDuration();
  EnsureUniqueClips();
  (*data_->clips)[idx] = std::make_shared<Clip>(std::move(trimmed));
  return true;
}

void Track::AppendClipForProjectIO(Clip clip) {
  EnsureUniqueClips();
  EnsureUniqueClipIndex();
  (*data_->clipIndex)[clip.id] = data_->clips->size();
  data_->clips->push_back(std::make_shared<Clip>(std::move(clip)));
}

bool TrackAcceptsClip(TrackKind trackKind, ClipKind clipKind) noexcept {
  const int32_t kind = static_cast<int32_t>(clipKind);
  if (kind < 0 || kind > kLastClipKind) return false;
  switch (clipKind) {
    case ClipKind::Audio:
      return trackKind == TrackKind::Audio;
    case ClipKind::Transcript:
      return trackKind == TrackKind::Transcript;
    default:
      return trackKind == TrackKind::Vuzer;
  }
}

}  // namespace mt::project
