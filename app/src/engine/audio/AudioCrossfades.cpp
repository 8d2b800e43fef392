#include "engine/audio/AudioCrossfades.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mt::engine {

namespace {

using mt::project::Transition;
using mt::project::TransitionType;

bool IsCrossfade(TransitionType type) noexcept {
  return type == TransitionType::constantPower || type == TransitionType::constantGain;
}

// A quarter turn in single precision, so that gains match bit for bit wherever they are
// computed.
constexpr float kQuarterTurn = 1.5707964f;

}  // namespace

ActiveAudioTransitions FindActiveAudioTransitions(std::span<const Transition> transitions, uint64_t clipId,
                                                  int64_t from, int64_t to) noexcept {
  ActiveAudioTransitions active;
  for (const Transition& transition : transitions) {
    if (active.count >= 2) break;
    if (transition.outgoingClipId != clipId && transition.incomingClipId != clipId) continue;
    const int64_t start = transition.Start();
    const int64_t end = zk::SaturatingAdd(start, transition.duration);
    if (start < to && end > from) active.items[active.count++] = &transition;
  }
  return active;
}

float EvaluateAudioTransitionGain(const ActiveAudioTransitions& active, uint64_t clipId, int64_t tick) noexcept {
  float gain = 1.0f;
  for (uint64_t index = 0; index < active.count && index < 2; ++index) {
    const Transition* transition = active.items[index];
    if (transition == nullptr) continue;
    const float p = static_cast<float>(transition->Progress(tick));
    const bool outgoing = transition->outgoingClipId == clipId;
    switch (transition->type) {
      case TransitionType::constantGain:
        gain *= outgoing ? 1.0f - p : p;
        break;
      case TransitionType::constantPower:
        gain *= outgoing ? std::cos(p * kQuarterTurn) : std::sin(p * kQuarterTurn);
        break;
      default:
        break;
    }
  }
  return gain;
}

mt::project::Clip BuildAudioTransitionDecodeClip(const mt::project::Clip& clip, int64_t mediaDuration,
                                                 std::span<const Transition> transitions) {
  const int64_t start = clip.timelineStart;
  const int64_t end = zk::SaturatingAdd(start, clip.timelineDuration);
  int64_t neededStart = start;
  int64_t neededEnd = end;
  for (const Transition& transition : transitions) {
    if (transition.duration <= 0 || !IsCrossfade(transition.type)) continue;
    if (transition.outgoingClipId != clip.id && transition.incomingClipId != clip.id) continue;
    const int64_t from = transition.Start();
    neededStart = std::min(neededStart, from);
    neededEnd = std::max(neededEnd, zk::SaturatingAdd(from, transition.duration));
  }
  const int64_t headNeed = std::max<int64_t>(0, start - std::max<int64_t>(0, neededStart));
  const int64_t tailNeed = std::max<int64_t>(0, neededEnd - end);
  // An unknown media length reports its handles as the smallest value: take the need.
  const auto limit = [](int64_t handle, int64_t need) {
    return handle == std::numeric_limits<int64_t>::min() ? need : std::max<int64_t>(0, std::min(handle, need));
  };
  const int64_t head = limit(clip.HeadHandle(mediaDuration), headNeed);
  const int64_t tail = limit(clip.TailHandle(mediaDuration), tailNeed);

  mt::project::Clip decode;
  decode.id = clip.id;
  decode.kind = clip.kind;
  decode.sourceId = clip.sourceId;
  decode.streamIndex = clip.streamIndex;
  decode.speed = clip.speed;
  decode.timelineStart = start - head;
  decode.timelineDuration = clip.timelineDuration + head + tail;
  const int64_t headSource = std::max<int64_t>(0, clip.SourceOffsetFor(head));
  const int64_t tailSource = std::max<int64_t>(0, clip.SourceOffsetFor(tail));
  // A reversed clip plays its source backwards: material before its head comes from
  // after sourceOut, and material after its tail from before sourceIn.
  const bool reverse = clip.speed.reverse;
  decode.sourceIn = std::max<int64_t>(0, clip.sourceIn - (reverse ? tailSource : headSource));
  decode.sourceOut = clip.sourceOut + (reverse ? headSource : tailSource);
  if (mediaDuration > 0) {
    decode.sourceIn = std::min(decode.sourceIn, mediaDuration);
    decode.sourceOut = std::min(decode.sourceOut, mediaDuration);
  }
  return decode;
}

}  // namespace mt::engine
