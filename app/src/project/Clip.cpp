#include "project/Clip.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "framework/core/EnumKeys.h"
#include "framework/core/Time.h"

namespace mt::project {

namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

bool HasCycle(const Clip& clip) noexcept {
  return clip.animatedImage.cycleDuration > 0;
}

// The longest source span below `above` whose timeline duration is at most `duration`,
// or 0 when none: durations grow with the span, so a binary search finds it.
int64_t LongestSpanWithin(const Clip& clip, int64_t above, int64_t duration, zk::Rational frameRate) noexcept {
  int64_t low = 0;
  int64_t high = above;
  while (high - low > 1) {
    const int64_t mid = low + (high - low) / 2;
    if (clip.DurationForSourceSpan(mid, frameRate) <= duration)
      low = mid;
    else
      high = mid;
  }
  return low;
}

}  // namespace

namespace {

constexpr zk::EnumKey<ClipKind> kClipKindKeys[] = {
    {ClipKind::Vuzer, "video"},       {ClipKind::Audio, "audio"},           {ClipKind::Title, "title"},
    {ClipKind::Nested, "nested"},     {ClipKind::Adjustment, "adjustment"}, {ClipKind::Transcript, "transcript"},
    {ClipKind::Graphic, "graphic"},   {ClipKind::Blank, "blank"},           {ClipKind::Visualization, "visualization"},
    {ClipKind::Backdrop, "backdrop"}, {ClipKind::Particle, "particle"},     {ClipKind::Caption, "caption"},
};
static_assert(std::size(kClipKindKeys) == kLastClipKind + 1, "one key per clip kind");

}  // namespace

const char* ClipKindKey(ClipKind kind) noexcept {
  return zk::KeyOf(kClipKindKeys, kind, "video");
}

bool ClipKindFromKey(std::string_view key, ClipKind* out) noexcept {
  return out != nullptr && zk::FromKey(kClipKindKeys, key, out);
}

Effect* Clip::FindEffect(uint64_t effectId) noexcept {
  for (Effect& effect : effects) {
    if (effect.id == effectId) return &effect;
  }
  return nullptr;
}

const Effect* Clip::FindEffect(uint64_t effectId) const noexcept {
  return const_cast<Clip*>(this)->FindEffect(effectId);
}

Mask* Clip::FindMask(uint64_t maskId) noexcept {
  for (Mask& mask : masks) {
    if (mask.id == maskId) return &mask;
  }
  return nullptr;
}

const Mask* Clip::FindMask(uint64_t maskId) const noexcept {
  return const_cast<Clip*>(this)->FindMask(maskId);
}

// ---- Time mapping ------------------------------------------------------------------

int64_t Clip::SourceOffsetFor(int64_t timelineOffset) const noexcept {
  if (speed.rate.num == 0 || speed.rate.den == 0) return timelineOffset;
  return zk::detail::MulDivRound(timelineOffset, speed.rate.num, speed.rate.den);
}

int64_t Clip::TimelineOffsetForSource(int64_t sourceOffset) const noexcept {
  if (speed.rate.num == 0 || speed.rate.den == 0) return sourceOffset;
  return zk::detail::MulDivRound(sourceOffset, speed.rate.den, speed.rate.num);
}

int64_t Clip::SourceTicksAt(int64_t t) const noexcept {
  if (freezeFrame) return std::max<int64_t>(freezeSourceTick, 0);
  return SourceTicksIgnoringFreeze(t);
}

int64_t Clip::SourceTicksIgnoringFreeze(int64_t t) const noexcept {
  if (timelineDuration <= 0) return sourceIn;
  const int64_t last = zk::SaturatingAdd(timelineStart, timelineDuration - 1);
  const int64_t clamped = std::clamp(t, timelineStart, std::max(timelineStart, last));
  const int64_t offset = SourceOffsetFor(clamped - timelineStart);
  if (sourceOut <= sourceIn) return sourceIn;
  const int64_t head = std::clamp<int64_t>(offset, 0, zk::SaturatingSub(zk::SaturatingSub(sourceOut, sourceIn), 1));

  const AnimatedImageCycle& cycle = animatedImage;
  if (cycle.cycleDuration <= 0) return speed.reverse ? sourceOut - 1 - head : sourceIn + head;

  // The direction is applied inside the cycle, not to the position.
  int64_t position = zk::SaturatingAdd(sourceIn, head);
  if (cycle.playCount > 0) {
    const int64_t total = zk::SaturatingMul(cycle.cycleDuration, static_cast<int64_t>(cycle.playCount));
    int64_t loopEnd = 0;
    if (zk::CheckedAdd(cycle.cycleStart, total, &loopEnd)) position = std::min(position, loopEnd - 1);
  }
  const int64_t r = std::max<int64_t>(zk::SaturatingSub(position, cycle.cycleStart), 0);
  const uint64_t pass = static_cast<uint64_t>(r) / static_cast<uint64_t>(cycle.cycleDuration);
  const int64_t within = static_cast<int64_t>(static_cast<uint64_t>(r) % static_cast<uint64_t>(cycle.cycleDuration));
  const bool backwards = cycle.pingPong && (pass % 2 == 1);
  if (speed.reverse == backwards) return cycle.cycleStart + within;
  return cycle.cycleStart + cycle.cycleDuration - 1 - within;
}

int64_t Clip::TimelineBoundaryAtSource(int64_t s) const noexcept {
  const int64_t clamped = std::max(sourceIn, std::min(s, sourceOut));
  const int64_t d = speed.reverse ? zk::SaturatingSub(sourceOut, clamped) : zk::SaturatingSub(clamped, sourceIn);
  return zk::SaturatingAdd(timelineStart, TimelineOffsetForSource(d));
}

std::pair<int64_t, int64_t> Clip::TimelineSpanForSource(int64_t a, int64_t b) const noexcept {
  auto map = [this](int64_t s) {
    const int64_t d = speed.reverse ? zk::SaturatingSub(sourceOut, s) : zk::SaturatingSub(s, sourceIn);
    return zk::SaturatingAdd(timelineStart, TimelineOffsetForSource(d));
  };
  // Clamped to the clip: a source range reaching past the clip's own range occupies only
  // the part of the timeline the clip covers.
  const int64_t first = timelineStart;
  const int64_t last = std::max(first, ClipTimelineEnd(*this));
  const int64_t ta = std::clamp(map(a), first, last);
  const int64_t tb = std::clamp(map(b), first, last);
  return {std::min(ta, tb), std::max(ta, tb)};
}

int64_t Clip::HeadHandle(int64_t mediaDuration) const noexcept {
  if (speed.reverse && !HasCycle(*this)) {
    if (mediaDuration <= 0) return kMin;
    return TimelineOffsetForSource(std::max<int64_t>(zk::SaturatingSub(mediaDuration, sourceOut), 0));
  }
  return TimelineOffsetForSource(std::max<int64_t>(sourceIn, 0));
}

int64_t Clip::TailHandle(int64_t mediaDuration) const noexcept {
  if (speed.reverse && !HasCycle(*this)) return TimelineOffsetForSource(std::max<int64_t>(sourceIn, 0));
  if (mediaDuration <= 0) return kMin;
  return TimelineOffsetForSource(std::max<int64_t>(zk::SaturatingSub(mediaDuration, sourceOut), 0));
}

Clip::SourceSplit Clip::SplitSourceAt(int64_t d) const noexcept {
  const int64_t span = std::max<int64_t>(zk::SaturatingSub(sourceOut, sourceIn), 0);
  const int64_t s = std::clamp<int64_t>(SourceOffsetFor(d), 0, span);
  SourceSplit split;
  if (speed.reverse && !HasCycle(*this)) {
    // The earlier piece on the timeline plays the end of the source.
    split.leftIn = sourceOut - s;
    split.leftOut = sourceOut;
    split.rightIn = sourceIn;
    split.rightOut = sourceOut - s;
  } else {
    split.leftIn = sourceIn;
    split.leftOut = sourceIn + s;
    split.rightIn = sourceIn + s;
    split.rightOut = sourceOut;
  }
  return split;
}

int64_t Clip::DurationForSourceSpan(int64_t span, zk::Rational frameRate) const noexcept {
  if (span <= 0) return 0;
  const int64_t t = TimelineOffsetForSource(span);
  if (t <= 0) return 0;
  if (kind == ClipKind::Audio || frameRate.num == 0 || frameRate.den == 0) return t;
  const int64_t unit = zk::SaturatingMul(frameRate.den, zk::kTicksPerSecond);
  const int64_t frame = zk::detail::MulDivRound(1, unit, frameRate.num);
  if (frame <= 0) return t;
  const int64_t frames = std::max<int64_t>(t / frame + (t % frame != 0 ? 1 : 0), 1);
  return zk::detail::MulDivRound(frames, unit, frameRate.num);
}

int64_t Clip::DurationForSource(zk::Rational frameRate) const noexcept {
  return DurationForSourceSpan(zk::SaturatingSub(sourceOut, sourceIn), frameRate);
}

int64_t Clip::SourceSpanForDuration(int64_t duration, zk::Rational frameRate) const noexcept {
  if (duration <= 0) return 0;
  auto D = [&](int64_t span) { return DurationForSourceSpan(span, frameRate); };
  const int64_t estimate = SourceOffsetFor(duration);
  const int64_t first = std::max<int64_t>(estimate, 1);
  const int64_t atFirst = D(first);
  if (atFirst == duration) return first;

  int64_t g = 0;
  if (atFirst > duration) {
    int64_t low = 0;
    int64_t high = estimate;
    while (high - low > 1) {
      const int64_t mid = low + (high - low) / 2;
      if (D(mid) <= duration)
        low = mid;
      else
        high = mid;
    }
    g = low;
  } else {
    int64_t high = first;
    while (D(high) < duration) {
      if (high > (int64_t{1} << 60)) return 0;
      high *= 2;
    }
    int64_t low = first;  // D(low) < duration <= D(high)
    while (high - low > 1) {
      const int64_t mid = low + (high - low) / 2;
      if (D(mid) >= duration)
        high = mid;
      else
        low = mid;
    }
    g = high;
  }
  return D(g) == duration ? g : 0;
}

double Clip::FadeGain(int64_t offset) const noexcept {
  const int64_t x = std::clamp<int64_t>(offset, 0, std::max<int64_t>(timelineDuration, 0));
  double gain = 1.0;
  if (fadeIn >= 1 && zk::SaturatingAdd(x, fadeInOffset) < fadeIn) {
    gain = static_cast<double>(zk::SaturatingAdd(x, fadeInOffset)) / static_cast<double>(fadeIn);
  }
  if (fadeOut >= 1) {
    const int64_t r = zk::SaturatingAdd(zk::SaturatingSub(timelineDuration, x), fadeOutBeyond);
    if (r < fadeOut) gain *= static_cast<double>(std::max<int64_t>(r, 0)) / static_cast<double>(fadeOut);
  }
  return gain;
}

// ---- Changes ----------------------------------------------------------------------

void Clip::ClampFadesToDuration() noexcept {
  const int64_t d = std::max<int64_t>(timelineDuration, 0);
  int64_t sum = 0;
  if (fadeIn < 0) {
    fadeIn = 0;
  } else if (zk::CheckedAdd(d, fadeInOffset, &sum)) {
    fadeIn = std::min(fadeIn, sum);
  }
  if (fadeOut < 0) {
    fadeOut = 0;
  } else if (zk::CheckedAdd(d, fadeOutBeyond, &sum)) {
    fadeOut = std::min(fadeOut, sum);
  }
  const int64_t visibleIn = std::max<int64_t>(zk::SaturatingSub(fadeIn, fadeInOffset), 0);
  const int64_t visibleOut = std::max<int64_t>(zk::SaturatingSub(fadeOut, fadeOutBeyond), 0);
  if (visibleIn > d - visibleOut) {
    // Overlapping fades share the clip in proportion to their visible lengths.
    const double share = static_cast<double>(visibleIn) /
                         (static_cast<double>(visibleIn) + static_cast<double>(visibleOut)) * static_cast<double>(d);
    const int64_t k = static_cast<int64_t>(share);
    fadeIn = zk::SaturatingAdd(fadeInOffset, k);
    fadeOut = zk::SaturatingSub(zk::SaturatingAdd(d, fadeOutBeyond), k);
  }
}

void Clip::AdoptFadesForRange(const Clip& source, int64_t a, int64_t b) noexcept {
  const int64_t sourceFadeIn = source.fadeIn;
  const int64_t sourceFadeInOffset = source.fadeInOffset;
  const int64_t sourceFadeOut = source.fadeOut;
  const int64_t end = zk::SaturatingAdd(source.timelineDuration, source.fadeOutBeyond);

  fadeIn = sourceFadeIn;
  fadeInOffset = zk::SaturatingAdd(sourceFadeInOffset, a);
  if (sourceFadeIn < 1 || fadeInOffset >= fadeIn) {
    fadeIn = 0;
    fadeInOffset = 0;
  }
  fadeOut = sourceFadeOut;
  fadeOutBeyond = zk::SaturatingSub(end, std::max(a, b));
  if (sourceFadeOut < 1 || end <= a || fadeOutBeyond >= fadeOut) {
    fadeOut = 0;
    fadeOutBeyond = 0;
  }
}

bool Clip::TrimSourceToDuration(int64_t duration, zk::Rational frameRate) noexcept {
  if (duration <= 0 || sourceOut <= sourceIn) return false;
  const int64_t span = zk::SaturatingSub(sourceOut, sourceIn);
  const int64_t full = DurationForSourceSpan(span, frameRate);
  if (full <= duration) {
    timelineDuration = full;
    ClampFadesToDuration();
    return true;
  }
  const int64_t low = LongestSpanWithin(*this, span, duration, frameRate);
  if (low == 0) return false;
  if (speed.reverse && !HasCycle(*this)) {
    sourceIn = sourceOut - low;  // the head shows the end of the source
  } else {
    sourceOut = sourceIn + low;
  }
  timelineDuration = DurationForSourceSpan(low, frameRate);
  ClampFadesToDuration();
  return timelineDuration > 0 && timelineDuration <= duration;
}

int64_t Clip::SyncDurationToSource(zk::Rational frameRate) noexcept {
  timelineDuration = DurationForSource(frameRate);
  ClampFadesToDuration();
  return timelineDuration;
}

bool Clip::FitSourceToDuration(int64_t duration, Edge edge, zk::Rational frameRate) noexcept {
  if (duration <= 0) return false;
  int64_t span = 0;
  if (edge == Edge::Head && timelineDuration > 0 && sourceOut > sourceIn) {
    // The head moves by the change of duration, and the new head shows the source the
    // clip showed (or would show) there. Several spans can last `duration` when frames
    // are rounded, so the one the time mapping gives is taken when it fits: a span that
    // does not fill its last frame keeps that short frame at the tail, and the source
    // under every frame that stays is the same as before.
    const int64_t moved = SourceOffsetFor(zk::SaturatingSub(timelineDuration, duration));
    const int64_t mapped = zk::SaturatingSub(zk::SaturatingSub(sourceOut, sourceIn), moved);
    if (mapped > 0 && DurationForSourceSpan(mapped, frameRate) == duration) span = mapped;
  }
  if (span == 0) span = SourceSpanForDuration(duration, frameRate);
  if (span == 0) {
    // No span lasts exactly `duration`: take the longest that does not exceed it.
    const int64_t estimate = SourceOffsetFor(duration);
    span = std::max<int64_t>(estimate, 1);
    if (DurationForSourceSpan(span, frameRate) > duration) {
      if (estimate < 2) return false;
      const int64_t low = LongestSpanWithin(*this, span, duration, frameRate);
      if (low == 0) return false;
      span = low;
    }
  }
  // Which end of the source range the timeline edge shows.
  bool moveOut = false;
  if (HasCycle(*this) || !speed.reverse) {
    moveOut = edge == Edge::Tail;
  } else {
    moveOut = edge == Edge::Head;
  }
  int64_t newIn = sourceIn;
  int64_t newOut = sourceOut;
  if (moveOut) {
    newOut = zk::SaturatingAdd(sourceIn, span);
  } else {
    newIn = zk::SaturatingSub(sourceOut, span);
  }
  if (newIn < 0 || newIn >= newOut) return false;
  sourceIn = newIn;
  sourceOut = newOut;
  timelineDuration = DurationForSourceSpan(span, frameRate);
  ClampFadesToDuration();
  return timelineDuration > 0;
}

}  // namespace mt::project
