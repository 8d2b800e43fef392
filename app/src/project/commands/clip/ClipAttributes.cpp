#include "project/commands/clip/ClipAttributes.h"

#include <algorithm>
#include <utility>

#include "framework/core/Time.h"
#include "project/commands/clip/ClipParameter.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {

namespace {

template <typename T>
bool Store(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}

bool AnyKind(const Clip&) {
  return true;
}

}  // namespace

bool ClipCanFreeze(const Clip& clip) noexcept {
  return clip.kind == ClipKind::Vuzer || clip.kind == ClipKind::Title || clip.kind == ClipKind::Nested ||
         clip.kind == ClipKind::Graphic;
}

int64_t FreezeSourceTickFor(const Clip& clip, FreezeHold hold, int64_t tick) noexcept {
  const int64_t start = clip.timelineStart;
  switch (hold) {
    case FreezeHold::FirstFrame:
      return clip.SourceTicksIgnoringFreeze(start);
    case FreezeHold::LastFrame: {
      const int64_t last = zk::SaturatingSub(zk::SaturatingAdd(start, clip.timelineDuration), 1);
      return clip.SourceTicksIgnoringFreeze(std::max(last, start));
    }
    case FreezeHold::SourceTick:
      return std::max<int64_t>(tick, 0);
    case FreezeHold::AtSequenceTime:
    default:
      return clip.SourceTicksIgnoringFreeze(tick);
  }
}

ProjectCommandPtr SetClipEnabled(uint64_t sequenceId, std::vector<uint64_t> clipIds, bool enabled) {
  if (clipIds.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(
      enabled ? L"Enable Clip" : L"Disable Clip", sequenceId,
      [clipIds = std::move(clipIds), enabled](Project&, Sequence& sequence, Refusal& why) {
        bool found = false;
        const Track* unlocked = nullptr;
        const Track* locked = nullptr;
        for (uint64_t clipId : clipIds) {
          const Track* track = std::as_const(sequence).FindTrackOfClip(clipId);
          if (track == nullptr) continue;
          found = true;
          if (!track->Read().locked) {
            unlocked = track;
          } else if (locked == nullptr) {
            locked = track;  // the first, to name in the refusal
          }
        }
        if (found && unlocked == nullptr) return Refuse(why, RefusalCode::TrackLocked, TrackRef(locked->Read().id));
        return ForEachClip(sequence, clipIds, AnyKind, [enabled](Clip& clip) { return Store(clip.enabled, enabled); });
      });
}

ProjectCommandPtr SetClipShowBeats(uint64_t sequenceId, std::vector<uint64_t> clipIds, bool show) {
  if (clipIds.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(
      show ? L"Show Beats" : L"Hide Beats", sequenceId,
      [clipIds = std::move(clipIds), show](Project&, Sequence& sequence) {
        return ForEachClip(
            sequence, clipIds, [](const Clip& clip) { return clip.kind == ClipKind::Audio; },
            [show](Clip& clip) {
              if (clip.Extras().showBeats == show) return false;
              clip.MutableExtras().showBeats = show;
              return true;
            });
      },
      /*affectsDerivedOutput=*/false);
}

ProjectCommandPtr SetClipLabel(uint64_t sequenceId, std::vector<uint64_t> clipIds, int32_t labelColor) {
  if (clipIds.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(
      L"Set Label Color", sequenceId, [clipIds = std::move(clipIds), labelColor](Project&, Sequence& sequence) {
        return ForEachClip(sequence, clipIds, AnyKind,
                           [labelColor](Clip& clip) { return Store(clip.labelColor, labelColor); });
      });
}

ProjectCommandPtr SetClipName(uint64_t sequenceId, std::vector<uint64_t> clipIds, std::wstring name) {
  if (clipIds.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(
      L"Rename Clip", sequenceId, [clipIds = std::move(clipIds), name = std::move(name)](Project&, Sequence& sequence) {
        return ForEachClip(sequence, clipIds, AnyKind, [&name](Clip& clip) { return Store(clip.name, name); });
      });
}

ProjectCommandPtr SetClipFreeze(uint64_t sequenceId, std::vector<uint64_t> clipIds, FreezeHold hold, int64_t tick) {
  if (clipIds.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(
      L"Freeze Frame", sequenceId, [clipIds = std::move(clipIds), hold, tick](Project&, Sequence& sequence) {
        return ForEachClip(sequence, clipIds, ClipCanFreeze, [hold, tick](Clip& clip) {
          const int64_t held = FreezeSourceTickFor(clip, hold, tick);
          if (clip.freezeFrame && clip.freezeSourceTick == held) return false;
          clip.freezeFrame = true;
          clip.freezeSourceTick = held;
          return true;
        });
      });
}

ProjectCommandPtr ClearClipFreeze(uint64_t sequenceId, std::vector<uint64_t> clipIds) {
  if (clipIds.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(
      L"Remove Freeze Frame", sequenceId, [clipIds = std::move(clipIds)](Project&, Sequence& sequence) {
        return ForEachClip(sequence, clipIds, AnyKind, [](Clip& clip) { return Store(clip.freezeFrame, false); });
      });
}

}  // namespace mt::project::commands
