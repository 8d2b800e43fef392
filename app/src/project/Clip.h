#pragma once
// One placement on a track: which source it shows, which stretch of it, where and how
// long on the timeline, how fast and in which direction, and everything applied to it.
// A plain value: every field is owned by the clip and copies are deep, except the record
// of what only some kinds carry (ClipExtras), which copies share until one of them writes
// to it; other objects are named only by id (0 = none). Tracks hold clips through shared
// pointers and copy a clip before changing it, so a clip that sits in a track is never
// changed in place once shared.
//
// Times are int64 ticks (zk::kTicksPerSecond per second). The clip occupies
//   [timelineStart, timelineStart + timelineDuration)   on the timeline and shows
//   [sourceIn, sourceOut)                               of its source.
// Animation keys held by the clip are clip-local (0 is timelineStart). Opacity and
// scales are percent with 100 as the identity.
//
// The time mapping members are pure arithmetic (no allocation) and may run on any
// thread on a clip no other thread changes; they never fail, giving the documented
// fallbacks for bad input.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/Color.h"
#include "framework/core/Curve.h"
#include "framework/core/Time.h"
#include "project/ClipEdge.h"
#include "project/ClipExtras.h"
#include "project/Mask.h"
#include "project/Motion.h"
#include "project/effects/Effect.h"
#include "project/graphics/GraphicDefinition.h"

namespace mt::project {

enum class ClipKind : int32_t {
  Vuzer = 0,          // picture of media item sourceId
  Audio = 1,          // sound of media item sourceId (stream streamIndex) or of a sequence
  Title = 2,          // the clip's own title
  Nested = 3,         // the sequence sourceId
  Adjustment = 4,     // no source: its effects apply to the tracks below
  Transcript = 5,     // the clip's own transcript, timed against media sourceId
  Graphic = 6,        // the graphic definition Extras().graphic.definitionId
  Blank = 7,          // solid Extras().blankColor
  Visualization = 8,  // music visualization of media sourceId over Extras().blankColor
  Backdrop = 9,       // generated backdrop Extras().backdrop.type
  Particle = 10,      // particle system with Extras().particle.params
  Caption = 11,       // captions of the transcript clip Extras().caption.transcriptClip
};
inline constexpr int32_t kLastClipKind = 11;

// File key of a clip kind ("video", "audio", ...); an unknown value gives "video".
const char* ClipKindKey(ClipKind kind) noexcept;
// The clip kind of exactly `key`: true with *out set; false (*out untouched) for any
// other text or a null `out`.
bool ClipKindFromKey(std::string_view key, ClipKind* out) noexcept;

enum class BlendMode : int32_t {
  Normal = 0,
  Multiply = 1,
  Screen = 2,
  Overlay = 3,
  Darken = 4,
  Lighten = 5,
  ColorDodge = 6,
  ColorBurn = 7,
  HardLight = 8,
  SoftLight = 9,
  Difference = 10,
  Exclusion = 11,
  Add = 12,
  Subtract = 13,
};

// rate: source ticks advanced per timeline tick (2/1 plays twice as fast). A rate with a
// zero part is treated as 1/1 by every conversion.
struct Speed {
  zk::Rational rate{1, 1};
  bool reverse = false;  // plays the source range backwards
  bool preservePitch = true;

  friend bool operator==(const Speed&, const Speed&) = default;
};

// Crop of each edge, animatable.
struct Crop {
  zk::Curve left;
  zk::Curve top;
  zk::Curve right;
  zk::Curve bottom;

  friend bool operator==(const Crop&, const Crop&) = default;
};

inline constexpr size_t kMaxChannelLevels = 64;

struct AudioLevels {
  zk::Curve gainDb;  // decibels
  zk::Curve pan;
  std::vector<double> channelLevels;  // at most kMaxChannelLevels, each 0..1

  friend bool operator==(const AudioLevels&, const AudioLevels&) = default;
};

// A loop inside the source of an animated image: with cycleDuration > 0 the source
// position folds into [cycleStart, cycleStart + cycleDuration), playCount times (forever
// when 0 or less), every second pass backwards with pingPong.
struct AnimatedImageCycle {
  int64_t cycleStart = 0;
  int64_t cycleDuration = 0;  // 0 = no loop
  int32_t playCount = 0;      // 0 = forever
  bool pingPong = false;

  friend bool operator==(const AnimatedImageCycle&, const AnimatedImageCycle&) = default;
};

inline constexpr size_t kMaxClipMasks = 32;

struct Clip {
  // The edge of a clip that moves when its source range is refitted.
  using Edge = ClipEdge;

  uint64_t id = 0;
  ClipKind kind = ClipKind::Vuzer;
  uint64_t sourceId = 0;
  int32_t streamIndex = 0;
  int64_t sourceIn = 0;
  int64_t sourceOut = 0;  // exclusive
  int64_t timelineStart = 0;
  int64_t timelineDuration = 0;
  Speed speed;
  AnimatedImageCycle animatedImage;
  bool freezeFrame = false;  // shows freezeSourceTick throughout
  int64_t freezeSourceTick = 0;
  uint64_t linkGroupId = 0;  // clips sharing a non-zero link group are linked
  uint64_t groupId = 0;      // clips sharing a non-zero group are linked as well
  bool enabled = true;
  std::wstring name;
  int32_t labelColor = 0;
  Motion motion;
  zk::Curve opacity = zk::ConstantCurve(100.0);  // percent
  BlendMode blendMode = BlendMode::Normal;
  Crop crop;
  AudioLevels audio;
  std::vector<Effect> effects;  // applied in order
  std::vector<Mask> masks;      // at most kMaxClipMasks
  uint64_t alphaMaskId = 0;
  int64_t fadeIn = 0;         // fade-in length
  int64_t fadeOut = 0;        // fade-out length
  int64_t fadeInOffset = 0;   // part of the fade-in before the head
  int64_t fadeOutBeyond = 0;  // part of the fade-out after the tail

  // ---- What only some kinds carry, shared with the clip's copies. Extras() never
  // copies; MutableExtras() makes the record or detaches it from the copies, so write
  // through it only what changes: a clip that gets a record keeps it.
  const ClipExtras& Extras() const noexcept { return extras_.Read(); }
  ClipExtras& MutableExtras() { return extras_.Write(); }
  // Identity of the record (null when none), for telling whether two clips share it.
  const void* ExtrasIdentity() const noexcept { return extras_.Identity(); }
  // Keeps the record as it is while held (see SharedClipExtras::Share); caches of values
  // computed from it key on it.
  std::shared_ptr<const void> ExtrasShare() const noexcept { return extras_.Share(); }

  // Every field by value, the shared record included.
  friend bool operator==(const Clip&, const Clip&) = default;

  // ---- Lookups: the first match, or null.
  Effect* FindEffect(uint64_t effectId) noexcept;
  const Effect* FindEffect(uint64_t effectId) const noexcept;
  Mask* FindMask(uint64_t maskId) noexcept;
  const Mask* FindMask(uint64_t maskId) const noexcept;

  // ---- Time mapping (timeline time t, offsets from timelineStart, source ticks).
  // Source tick shown at t: max(freezeSourceTick, 0) for a freeze frame, else
  // SourceTicksIgnoringFreeze(t). t is clamped into the clip.
  int64_t SourceTicksAt(int64_t t) const noexcept;
  // Source tick at t as if the clip were not frozen, through speed, direction and cycle.
  int64_t SourceTicksIgnoringFreeze(int64_t t) const noexcept;
  // Timeline offset -> source offset and back, through the rate (rounded half away).
  int64_t SourceOffsetFor(int64_t timelineOffset) const noexcept;
  int64_t TimelineOffsetForSource(int64_t sourceOffset) const noexcept;
  // Timeline time at which the clip reaches source tick s (clamped to the range).
  int64_t TimelineBoundaryAtSource(int64_t s) const noexcept;
  // (earlier, later) timeline times of source ticks a and b, each clamped to the clip's
  // timeline range [timelineStart, timelineStart + timelineDuration]: a source range
  // outside the clip gives an empty span at the nearer edge.
  std::pair<int64_t, int64_t> TimelineSpanForSource(int64_t a, int64_t b) const noexcept;
  // Timeline ticks of media available before the head / after the tail, for a media
  // duration in source ticks. INT64_MIN means unknown (media duration <= 0).
  int64_t HeadHandle(int64_t mediaDuration) const noexcept;
  int64_t TailHandle(int64_t mediaDuration) const noexcept;

  // Source ranges of the two pieces of a split at timeline offset d inside the clip.
  // A reversed clip without a cycle gives its left (earlier) piece the end of the source.
  struct SourceSplit {
    int64_t leftIn = 0;
    int64_t leftOut = 0;
    int64_t rightIn = 0;
    int64_t rightOut = 0;
  };
  SourceSplit SplitSourceAt(int64_t d) const noexcept;

  // Timeline duration of a source span, snapped up to whole frames at frameRate (audio
  // clips and rates with a zero part are not snapped). 0 for a span <= 0.
  int64_t DurationForSourceSpan(int64_t span, zk::Rational frameRate) const noexcept;
  int64_t DurationForSource(zk::Rational frameRate) const noexcept;
  // The source span whose DurationForSourceSpan is exactly `duration`, or 0 when none.
  int64_t SourceSpanForDuration(int64_t duration, zk::Rational frameRate) const noexcept;
  // Linear fade gain 0..1 at a clip-local offset (clamped into the clip).
  double FadeGain(int64_t offset) const noexcept;

  // ---- Changes of this clip only.
  // Keeps fades non-negative, within the clip plus their outside parts, and shares the
  // clip between the visible parts in proportion when they overlap.
  void ClampFadesToDuration() noexcept;
  // Gives this piece, cut from `source` over its clip-local range [a, b), the part of
  // the source's fades that falls on it.
  void AdoptFadesForRange(const Clip& source, int64_t a, int64_t b) noexcept;
  // Shortens the source range (keeping the head) so the clip lasts at most `duration`.
  // False with nothing changed when impossible.
  bool TrimSourceToDuration(int64_t duration, zk::Rational frameRate) noexcept;
  // timelineDuration = DurationForSource; clamps the fades; returns the duration.
  int64_t SyncDurationToSource(zk::Rational frameRate) noexcept;
  // Makes the clip last `duration` by moving one end of its source range (the end that
  // the timeline `edge` shows). The result may be shorter when no span fits exactly.
  // False with nothing changed when no valid range exists.
  bool FitSourceToDuration(int64_t duration, Edge edge, zk::Rational frameRate) noexcept;
  // Moves every animation key by `delta` (the head moved by -delta). An enabled title
  // animation's window is made explicit against `clipDuration`, also for delta 0.
  void ShiftAnimation(int64_t delta, int64_t clipDuration);
  void ShiftAnimation(int64_t delta) { ShiftAnimation(delta, timelineDuration); }
  // After timelineDuration changed from `previousDuration`: scales every animation time
  // by current/previous. Nothing when either is <= 0 or they are equal.
  void RetimeAnimation(int64_t previousDuration);

 private:
  SharedClipExtras extras_;
};

// The first tick after the clip on the timeline (start + duration, saturated).
constexpr int64_t ClipTimelineEnd(const Clip& clip) noexcept {
  return zk::SaturatingAdd(clip.timelineStart, clip.timelineDuration);
}

// Timeline time whose picture is shown at t after the clip's enabled time effects
// (step rate, frame hold). A freeze frame returns t.
int64_t ClipPictureTime(const Clip& clip, int64_t t, zk::Rational frameRate);
// Source tick at t, continuing the mapping beyond the clip's ends; with `clamp`, clamped
// into [0, max(mediaDuration - 1, 0)].
int64_t ExtendedSourceTime(const Clip& clip, int64_t t, int64_t mediaDuration, bool clamp) noexcept;
// Clip-local animation time of a title at source tick s.
int64_t TitleAnimationTime(const Clip& clip, int64_t sourceTick) noexcept;
// Clip-local animation time of a title at timeline time t: reversed clips animate
// backwards, frozen ones stand still.
int64_t TitleAnimationTimeAt(const Clip& clip, int64_t t, zk::Rational frameRate);
// Scene time in ticks of a graphic clip at timeline time t; Lottie scenes run at their
// "speed" parameter and may loop.
int64_t GraphicSceneTime(const Clip& clip, const GraphicDefinition& definition, int64_t t);

}  // namespace mt::project
