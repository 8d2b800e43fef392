#include "project/commands/timeline/GeneratedClips.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "project/commands/timeline/Ripple.h"
#include "project/edit/ProjectEdit.h"
#include "project/edit/SequenceEdit.h"
#include "project/effects/EffectCatalog.h"
#include "project/effects/MakeEffect.h"
#include "project/presets/ParticlePresets.h"

namespace mt::project::commands {
namespace {

constexpr int64_t kDefaultGeneratedTicks = 5 * zk::kTicksPerSecond;

// Where the clip goes: the track to place on (null to fail) and whether it is inserted
// directly rather than placed.
struct Destination {
  Track* track = nullptr;
  bool direct = false;
};

using ChooseTrack = std::function<Destination(Project&, Sequence&, const Clip&)>;

// The named track, or the active video track for 0, when it is an unlocked video track.
Track* UsableVideoTrack(Sequence& sequence, uint64_t trackId) {
  const uint64_t id = trackId != 0 ? trackId : sequence.Content().activeVideoTrack;
  const Track* track = std::as_const(sequence).FindTrack(id);
  if (track == nullptr || track->Kind() != TrackKind::Vuzer || track->Read().locked) return nullptr;
  return sequence.FindTrack(id);
}

Clip GeneratedClip(ClipKind kind, int64_t start, int64_t duration) {
  Clip clip;
  clip.kind = kind;
  clip.sourceIn = 0;
  clip.sourceOut = duration > 0 ? duration : kDefaultGeneratedTicks;
  clip.timelineStart = std::max<int64_t>(0, start);
  return clip;
}

ProjectCommandPtr Generate(std::wstring label, uint64_t sequenceId, Clip prototype, bool drawId, EditMode mode,
                           std::shared_ptr<uint64_t> createdId, ChooseTrack choose) {
  if (sequenceId == 0) return nullptr;
  return std::make_unique<ProjectEdit>(
      std::move(label),
      [sequenceId, prototype = std::move(prototype), drawId, mode, createdId = std::move(createdId),
       choose = std::move(choose)](Project& project, Refusal& why) {
        if (std::as_const(project).FindSequence(sequenceId) == nullptr) {
          return Refuse(why, RefusalCode::SequenceMissing, SequenceRef(sequenceId));
        }
        Clip clip = prototype;
        if (drawId) {
          clip.id = project.AllocateId();
          if (clip.id == 0) return Refuse(why, RefusalCode::IdsExhausted);
        }
        Sequence& sequence = *project.FindSequence(sequenceId);
        const zk::Rational rate = sequence.FrameRate();
        if (rate.num != 0 && rate.den != 0) {
          clip.timelineStart = zk::FrameToTicks(zk::TicksToFrame(clip.timelineStart, rate), rate);
        }
        if (clip.kind != ClipKind::Adjustment) {
          clip.motion.CenterIn(sequence.Read().settings.width, sequence.Read().settings.height);
        }
        if (clip.SyncDurationToSource(rate) <= 0) return Refuse(why, RefusalCode::ClipTooShort);
        const Destination destination = choose(project, sequence, clip);
        if (destination.track == nullptr) return Refuse(why, RefusalCode::NoDestinationTrack, SequenceRef(sequenceId));
        const uint64_t trackId = destination.track->Id();
        EditResult result = EditResult::Changed;
        if (destination.direct) {
          if (!destination.track->Insert(clip)) return Refuse(why, RefusalCode::ClipsWouldOverlap, TrackRef(trackId));
        } else {
          std::vector<ClipPlacement> placements{{trackId, clip}};
          result = ApplyPlacements(project, sequence, placements, mode, false, false, &why);
          clip.id = placements.front().clip.id;
        }
        if (result == EditResult::Changed && createdId) *createdId = clip.id;
        return result;
      },
      true);
}

ChooseTrack NamedOrActive(uint64_t trackId) {
  return
      [trackId](Project&, Sequence& sequence, const Clip&) { return Destination{UsableVideoTrack(sequence, trackId)}; };
}

ChooseTrack NewTrackAt(int32_t index) {
  return [index](Project& project, Sequence& sequence, const Clip&) {
    return Destination{InsertTrack(project, sequence, TrackKind::Vuzer, index)};
  };
}

std::vector<TickRange> RangeOf(const Clip& clip) {
  return {{clip.timelineStart, clip.timelineDuration}};
}

}  // namespace

Track* ResolveOverlayRow(Project& project, Sequence& sequence, const std::vector<TickRange>& ranges) {
  const std::vector<Track>& video = std::as_const(sequence).TracksOfKind(TrackKind::Vuzer);
  int32_t occupied = -1;
  for (size_t i = 0; i < video.size(); ++i) {
    for (const TickRange& range : ranges) {
      if (range.length > 0 && !video[i].IsRangeFree(range.start, range.length, 0)) occupied = static_cast<int32_t>(i);
    }
  }
  if (occupied < 0 && !video.empty()) {
    const Track::ClipList& lowest = video.front().Clips();
    if (std::any_of(lowest.begin(), lowest.end(), [](const Track::ClipPtr& c) { return c->kind != ClipKind::Title; })) {
      occupied = 0;
    }
  }
  const uint64_t active = sequence.Content().activeVideoTrack;
  uint64_t chosen = 0;
  for (size_t i = static_cast<size_t>(occupied + 1); i < video.size(); ++i) {
    if (video[i].Read().locked) continue;
    if (video[i].Id() == active) {
      chosen = active;
      break;
    }
    if (chosen == 0) chosen = video[i].Id();
  }
  if (chosen != 0) return sequence.FindTrack(chosen);
  return AppendTrack(project, sequence, TrackKind::Vuzer);
}

ProjectCommandPtr AddAdjustment(uint64_t sequenceId, uint64_t trackId, int64_t start, int64_t duration, EditMode mode) {
  Clip clip = GeneratedClip(ClipKind::Adjustment, start, duration);
  clip.name = L"Adjustment";
  return Generate(L"Add Adjustment Clip", sequenceId, std::move(clip), false, mode, nullptr, NamedOrActive(trackId));
}

ProjectCommandPtr AddBlank(uint64_t sequenceId, uint64_t trackId, int64_t start, int64_t duration, zk::Color color,
                           std::wstring name, EditMode mode, std::shared_ptr<uint64_t> createdId, bool overlay) {
  Clip clip = GeneratedClip(ClipKind::Blank, start, duration);
  clip.name = name.empty() ? L"Blank" : std::move(name);
  clip.MutableExtras().blankColor = color;
  ChooseTrack choose = NamedOrActive(trackId);
  if (overlay) {
    choose = [](Project& project, Sequence& sequence, const Clip& c) {
      return Destination{ResolveOverlayRow(project, sequence, RangeOf(c))};
    };
  }
  return Generate(L"Add Blank Clip", sequenceId, std::move(clip), true, mode, std::move(createdId), std::move(choose));
}

ProjectCommandPtr AddBackdropClip(uint64_t sequenceId, uint64_t trackId, int64_t start, int64_t duration,
                                  EffectType effectType, std::wstring name, EditMode mode,
                                  std::shared_ptr<uint64_t> createdId, bool addTrack, int32_t trackIndex) {
  if (!IsBackdropEffect(effectType)) return nullptr;
  const std::wstring typeName(EffectName(effectType));
  Clip clip = GeneratedClip(ClipKind::Backdrop, start, duration);
  clip.name = name.empty() ? typeName : std::move(name);
  clip.MutableExtras().backdrop.type = effectType;
  clip.MutableExtras().backdrop.params = MakeEffect(effectType, 0).params;
  return Generate((addTrack ? L"Add Track and " : L"Add ") + typeName, sequenceId, std::move(clip), true, mode,
                  std::move(createdId), addTrack ? NewTrackAt(trackIndex) : NamedOrActive(trackId));
}

ProjectCommandPtr AddParticleClip(uint64_t sequenceId, uint64_t trackId, int64_t start, int64_t duration,
                                  int32_t presetIndex, std::wstring name, EditMode mode,
                                  std::shared_ptr<uint64_t> createdId, bool addTrack, int32_t trackIndex) {
  const size_t index = static_cast<size_t>(std::max(presetIndex, 0));
  const std::vector<ParticlePreset>& presets = ParticlePresets();
  const std::wstring presetName = index < presets.size() ? presets[index].name : L"Particle";
  Clip clip = GeneratedClip(ClipKind::Particle, start, duration);
  clip.name = name.empty() ? presetName : std::move(name);
  clip.MutableExtras().particle.params = MakeParticlePreset(index, 0).params;
  ChooseTrack choose;
  if (addTrack) {
    choose = NewTrackAt(trackIndex);
  } else if (trackId != 0) {
    choose = NamedOrActive(trackId);
  } else {
    choose = [](Project& project, Sequence& sequence, const Clip& c) {
      return Destination{ResolveOverlayRow(project, sequence, RangeOf(c)), true};
    };
  }
  return Generate((addTrack ? L"Add Track and " : L"Add ") + presetName, sequenceId, std::move(clip), true, mode,
                  std::move(createdId), std::move(choose));
}

}  // namespace mt::project::commands
