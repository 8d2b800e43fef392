#include "project/commands/clip/ClipSpeed.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "framework/core/Time.h"
#include "project/commands/timeline/GraphicSoundCues.h"
#include "project/commands/timeline/Ripple.h"
#include "project/edit/ProjectRange.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

bool UsableRate(zk::Rational rate) {
  return rate.den != 0 && rate.num > 0;
}

ProjectCommandPtr SpeedEdit(std::wstring label, uint64_t sequenceId, std::vector<uint64_t> clipIds, bool ripple,
                            SpeedFunction speedOf) {
  return std::make_unique<SequenceEdit>(std::move(label), sequenceId,
                                        [ids = std::move(clipIds), ripple, speedOf = std::move(speedOf)](
                                            Project& project, Sequence& sequence, Refusal& why) {
                                          return ApplyClipSpeeds(project, sequence, ids, ripple, speedOf, &why);
                                        });
}

}  // namespace

EditResult ApplyClipSpeeds(Project& project, Sequence& sequence, const std::vector<uint64_t>& clipIds, bool ripple,
                           const SpeedFunction& speedOf, Refusal* why) {
  const Sequence& view = sequence;
  const zk::Rational rate = sequence.FrameRate();

  // 1-2. Listed graphics carry their cue clips: the cues are laid out again afterwards.
  std::unordered_set<uint64_t> graphics;
  for (uint64_t id : clipIds) {
    const Clip* clip = view.FindClip(id);
    if (clip != nullptr && clip->kind == ClipKind::Graphic) graphics.insert(id);
  }
  std::vector<std::pair<uint64_t, GraphicCueLayout>> cues;
  for (uint64_t id : clipIds) {
    const Clip* clip = view.FindClip(id);
    if (clip == nullptr || clip->Extras().graphicHostId == 0 || graphics.count(clip->Extras().graphicHostId) == 0)
      continue;
    const uint64_t host = clip->Extras().graphicHostId;
    if (std::any_of(cues.begin(), cues.end(), [&](const auto& c) { return c.first == host; })) continue;
    const Clip* graphic = view.FindClip(host);
    if (graphic == nullptr) continue;
    GraphicCueLayout layout = CaptureGraphicCueLayout(project, view, *graphic);
    if (layout.locked) return Refuse(why, RefusalCode::LinkedClipLocked, ClipRef(host));
    cues.emplace_back(host, layout);
  }

  int64_t tolerance = FrameLengthTicks(rate);
  if (tolerance < 1) tolerance = 1;

  // Retime each clip.
  bool changed = false;
  // Made after every clip is retimed; the retimed clip of each track keeps its place.
  std::vector<RippleEvent> events;
  std::unordered_set<uint64_t> done;
  for (uint64_t id : clipIds) {
    if (!done.insert(id).second) continue;
    const Track* track = view.FindTrackOfClip(id);
    if (track == nullptr) continue;
    if (track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(track->Id()));
    const int32_t index = track->IndexOf(id);
    if (index < 0) continue;
    const Clip& clip = *track->Clips()[static_cast<size_t>(index)];
    if (clip.Extras().graphicHostId != 0 && graphics.count(clip.Extras().graphicHostId) != 0) continue;

    const Speed speed = speedOf(clip);
    Clip retimed = clip;
    retimed.speed = speed;
    retimed.SyncDurationToSource(rate);
    retimed.RetimeAnimation(clip.timelineDuration);
    // An extreme rate can ask for a length no project can hold.
    if (!SpanInProjectRange(retimed.timelineStart, retimed.timelineDuration)) {
      return Refuse(why, RefusalCode::OutsideProjectRange, ClipRef(id));
    }

    const uint64_t trackId = track->Id();
    const size_t following = static_cast<size_t>(index) + 1;
    const int64_t nextStart = following < track->ClipCount() ? track->Clips()[following]->timelineStart : -1;

    if (retimed.timelineDuration != clip.timelineDuration) {
      int64_t delta = 0;
      int64_t oldEnd = 0;
      int64_t newEnd = 0;
      if (!zk::CheckedSub(retimed.timelineDuration, clip.timelineDuration, &delta) ||
          !zk::CheckedAdd(clip.timelineStart, clip.timelineDuration, &oldEnd) ||
          !zk::CheckedAdd(retimed.timelineStart, retimed.timelineDuration, &newEnd)) {
        return Refuse(why, RefusalCode::OutsideProjectRange, ClipRef(id));
      }
      if (ripple) {
        auto near = std::find_if(events.begin(), events.end(), [&](const RippleEvent& e) {
          const __int128 gap = static_cast<__int128>(e.position) - oldEnd;
          return (gap < 0 ? -gap : gap) < tolerance;
        });
        if (near != events.end()) {
          // Two clips of one track would move the same boundary.
          if (!near->AddTrack(trackId, id)) return Refuse(why, RefusalCode::RippleConflict, TrackRef(trackId));
          near->position = std::min(near->position, oldEnd);
          near->amount = std::max(near->amount, delta);
        } else {
          events.push_back(RippleEvent{oldEnd, delta, {trackId}, {{trackId, id}}});
        }
      } else if (delta > 0 && nextStart >= 0 && newEnd > nextStart) {
        return Refuse(why, RefusalCode::ClipsWouldOverlap, ClipRef(id),
                      L"The slower clip would run into the clip after it. Make room, or change the speed with ripple "
                      L"to move what follows.");
      }
    }
    if (!zk::EqualRatio(retimed.speed.rate, clip.speed.rate) || retimed.speed.reverse != clip.speed.reverse ||
        retimed.speed.preservePitch != clip.speed.preservePitch || retimed.timelineDuration != clip.timelineDuration) {
      changed = true;
    }
    Clip* live = sequence.FindClip(id);
    if (live == nullptr) return EditResult::Failed;
    *live = std::move(retimed);
  }

  // Ripple the retimed ends, latest first, so that an earlier ripple never moves a later
  RippleEvent failed;
  if (ripple && !ShiftRippleTracksLatestFirst(sequence, std::move(events), &failed)) {
    return Refuse(why, RefusalCode::OutsideProjectRange, TrackRef(failed.trackIds.front()));
  }
  if (!changed) return EditResult::Unchanged;
  for (const auto& [graphicId, layout] : cues) {
    Clip* graphic = sequence.FindClip(graphicId);
    if (graphic == nullptr) continue;
    const CuePlacement placed = PlaceGraphicSoundCues(project, sequence, *graphic, layout);
    if (placed != CuePlacement::Placed) return RefuseCuePlacement(why, placed, graphicId);
  }
  return EditResult::Changed;
}

ProjectCommandPtr SetClipSpeed(uint64_t sequenceId, std::vector<uint64_t> clipIds, Speed speed, bool ripple,
                               Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven, SequenceRef(sequenceId));
  if (!UsableRate(speed.rate)) return RefuseCommand(why, RefusalCode::InvalidSpeed, SequenceRef(sequenceId));
  return SpeedEdit(L"Set Clip Speed", sequenceId, std::move(clipIds), ripple, [speed](const Clip&) { return speed; });
}

ProjectCommandPtr SetClipReverse(uint64_t sequenceId, std::vector<uint64_t> clipIds, bool reverse, bool ripple,
                                 Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven, SequenceRef(sequenceId));
  return SpeedEdit(L"Reverse", sequenceId, std::move(clipIds), ripple, [reverse](const Clip& clip) {
    Speed speed = clip.speed;
    speed.reverse = reverse;
    return speed;
  });
}

ProjectCommandPtr SetClipRate(uint64_t sequenceId, std::vector<uint64_t> clipIds, zk::Rational rate, bool ripple,
                              Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven, SequenceRef(sequenceId));
  if (!UsableRate(rate)) return RefuseCommand(why, RefusalCode::InvalidSpeed, SequenceRef(sequenceId));
  return SpeedEdit(L"Set Clip Speed", sequenceId, std::move(clipIds), ripple, [rate](const Clip& clip) {
    Speed speed = clip.speed;
    speed.rate = rate;
    return speed;
  });
}

ProjectCommandPtr SetAnimatedImagePlayback(uint64_t sequenceId, std::vector<uint64_t> clipIds, int32_t playCount,
                                           bool pingPong) {
  if (playCount < 0 || playCount > 1000 || clipIds.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(
      L"Set GIF Playback", sequenceId, [ids = std::move(clipIds), playCount, pingPong](Project&, Sequence& sequence) {
        const Sequence& view = sequence;
        bool changed = false;
        std::unordered_set<uint64_t> done;
        for (uint64_t id : ids) {
          if (!done.insert(id).second) continue;
          const Track* track = view.FindTrackOfClip(id);
          if (track == nullptr || track->Read().locked) continue;
          const Clip* clip = track->FindClip(id);
          if (clip == nullptr || clip->kind != ClipKind::Vuzer || clip->animatedImage.cycleDuration <= 0) continue;
          if (clip->animatedImage.playCount == playCount && clip->animatedImage.pingPong == pingPong) continue;
          Clip* live = sequence.FindClip(id);
          if (live == nullptr) return EditResult::Failed;
          live->animatedImage.playCount = playCount;
          live->animatedImage.pingPong = pingPong;
          changed = true;
        }
        return changed ? EditResult::Changed : EditResult::Unchanged;
      });
}

}  // namespace mt::project::commands
