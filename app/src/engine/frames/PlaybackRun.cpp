#include "engine/frames/PlaybackRun.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mt::engine {

namespace {

constexpr int64_t kTicks = 254016000000;
constexpr int64_t kDefaultFrame = 8467200000;
constexpr int64_t kQuarterSecond = 63504000000;
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

int64_t RateTicks(zk::Rational rate) {
  if (rate.num == 0 || rate.den == 0) return 0;
  return zk::detail::MulDivRound(1, zk::SaturatingMul(rate.den, kTicks), rate.num);
}

}  // namespace

int64_t SequenceFrameTicks(zk::Rational rate) {
  if (rate.num == 0 || rate.den == 0) return kDefaultFrame;
  return RateTicks(rate);
}

std::optional<PlayerHoldSpan> PlayerHoldSpanOf(const ProgramFramePlan& plan, int64_t minimumLength) {
  if (plan.previewEffect || plan.titleAnimationPreview || plan.layers.empty() || ClassifyProgramFrame(plan) != 0)
    return std::nullopt;
  for (const ProgramVideoLayerPlan& layer : plan.layers)
    if (IsOverlayLayer(layer) || layer.particle) return std::nullopt;
  const ProgramVideoLayerPlan& layer = plan.layers.front();
  zk::Rational rate = layer.media.interpretation.frameRate;
  if (rate.num == 0 || rate.den == 0) rate = layer.media.frameRate;
  const int64_t d = RateTicks(rate);
  if (d < 1) return std::nullopt;
  const zk::Rational speed = layer.clip.speed.rate;
  double s = 1.0;
  if (speed.num != 0 && speed.den != 0) s = std::fabs(static_cast<double>(speed.num) / static_cast<double>(speed.den));
  if (!std::isfinite(s) || s == 0.0) return std::nullopt;
  const int64_t r = layer.sourceTime % d;
  const int64_t t = plan.time;
  int64_t start = zk::SaturatingSub(t, static_cast<int64_t>(static_cast<double>(r) / s));
  int64_t end = zk::SaturatingAdd(t, static_cast<int64_t>(static_cast<double>(d - r) / s));
  if (layer.clip.timelineDuration >= 1) {
    start = std::max(start, layer.clip.timelineStart);
    end = std::min(end, project::ClipTimelineEnd(layer.clip));
  }
  if (end <= start || (minimumLength >= 1 && end - start < minimumLength)) return std::nullopt;
  return PlayerHoldSpan{start, end};
}

std::optional<int64_t> NextPlaybackSample(int64_t current, zk::Rational rate, double speed, int64_t duration, bool loop,
                                          int64_t loopStart, int64_t loopEnd) {
  const int64_t fd = SequenceFrameTicks(rate);
  if (fd < 1) return std::nullopt;
  const bool looping = loop && loopStart < loopEnd;
  if (!(speed < 0.0)) {
    int64_t next = zk::SaturatingAdd(current, fd);
    if (looping && next >= loopEnd) return loopStart;
    if (duration >= 1 && next >= duration) return std::nullopt;
    return next;
  }
  int64_t next = zk::SaturatingSub(current, fd);
  if (looping && next < loopStart) return std::max(loopEnd - fd, loopStart);
  if (next < 0) return std::nullopt;
  return next;
}

std::optional<int64_t> NextPlaybackSampleAfterHold(int64_t current, const PlayerHoldSpan& hold, zk::Rational rate,
                                                   double speed, int64_t duration, bool loop, int64_t loopStart,
                                                   int64_t loopEnd) {
  std::optional<int64_t> first = NextPlaybackSample(current, rate, speed, duration, loop, loopStart, loopEnd);
  if (!first || hold.end <= hold.start) return first;
  int64_t candidate = *first;
  const bool forward = !(speed < 0.0);
  for (int i = 0; i < 1024; ++i) {
    if (forward ? candidate >= hold.end : candidate < hold.start) break;
    std::optional<int64_t> next = NextPlaybackSample(candidate, rate, speed, duration, loop, loopStart, loopEnd);
    if (!next || (forward ? *next <= candidate : *next >= candidate)) break;
    candidate = *next;
  }
  if (forward ? candidate >= hold.end : candidate < hold.start) return candidate;
  return std::nullopt;
}

int64_t PlaybackPreparationTarget(int64_t start, int64_t frameTicks, double speed, uint64_t runDepth, int64_t duration,
                                  bool looping, int64_t loopStart, int64_t loopEnd) {
  const int64_t fd = std::max<int64_t>(frameTicks, 1);
  double a = std::isfinite(speed) ? std::fabs(speed) : 1.0;
  a = std::max(a, 0.01);
  const double wanted = std::ceil(a * static_cast<double>(kQuarterSecond) / static_cast<double>(fd));
  uint64_t frames =
      wanted >= 1.8e19 ? std::numeric_limits<uint64_t>::max() : std::max<uint64_t>(static_cast<uint64_t>(wanted), 1);
  const uint64_t cap = std::min<uint64_t>(std::max<uint64_t>(runDepth, 1), static_cast<uint64_t>(kMax / fd));
  frames = std::min(frames, cap);
  const int64_t span = static_cast<int64_t>(frames) * fd;
  if (!(speed < 0.0)) {
    const int64_t upper = looping ? loopEnd : duration;
    if (start < upper) return start > kMax - span ? upper : std::min(start + span, upper);
    return start > kMax - fd ? kMax : start + fd;
  }
  const int64_t lower = looping ? loopStart : 0;
  if (start < kMin + span) return lower;
  return std::max(start - span, lower);
}

bool ApplyRequestPreviewToPlan(std::optional<project::Effect>& previewEffect, std::vector<uint64_t>& previewClips,
                               std::optional<project::TitleAnimation>& previewTitleAnimation,
                               uint64_t previewTitleClipId, ProgramFramePlan& plan) {
  bool changed = false;
  if (previewEffect && !plan.previewEffect) {
    plan.previewEffect = std::move(previewEffect);
    plan.previewEffectClipIds = std::move(previewClips);
    changed = true;
  }
  previewEffect.reset();
  previewClips.clear();
  if (previewTitleAnimation && !plan.titleAnimationPreview) {
    plan.titleAnimationPreview = std::move(previewTitleAnimation);
    plan.titleAnimationPreviewClipId = previewTitleClipId;
    changed = true;
  }
  previewTitleAnimation.reset();
  return changed;
}

}  // namespace mt::engine
