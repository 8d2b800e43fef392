#include "project/commands/clip/LookPreset.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "framework/look/LookPresetCatalog.h"
#include "project/edit/SequenceEdit.h"
#include "project/effects/LookEffect.h"

namespace mt::project::commands {

namespace {

// What the clip's stack looked like: the types in order and its first Look.
struct LookState {
  std::vector<EffectType> types;
  std::optional<Effect> look;

  explicit LookState(const Clip& clip) {
    for (const Effect& effect : clip.effects) {
      types.push_back(effect.type);
      if (!look && effect.type == EffectType::Look) look = effect;
    }
  }
};

bool LookChanged(const LookState& before, const Clip& clip) {
  const LookState after(clip);
  if (!before.look || before.types != after.types) return true;
  return before.look->enabled != after.look->enabled || before.look->params != after.look->params;
}

}  // namespace

ProjectCommandPtr ApplyLookPreset(uint64_t sequenceId, std::vector<uint64_t> clipIds, int32_t presetIndex,
                                  Refusal* why) {
  if (clipIds.empty()) return RefuseCommand(why, RefusalCode::NoClipsGiven);
  const std::vector<zk::look::LookPreset>& catalog = zk::look::LookPresetCatalog();
  if (presetIndex < 0 || static_cast<size_t>(presetIndex) >= catalog.size()) {
    return RefuseCommand(why, RefusalCode::PresetMissing);
  }
  const zk::look::LookPreset& preset = catalog[static_cast<size_t>(presetIndex)];
  return std::make_unique<SequenceEdit>(
      L"Apply Look " + std::wstring(preset.name), sequenceId,
      [clipIds = std::move(clipIds), &preset](Project& project, Sequence& sequence, Refusal& refusal) {
        bool changed = false;
        for (uint64_t clipId : clipIds) {
          const Track* track = std::as_const(sequence).FindTrackOfClip(clipId);
          if (track == nullptr || track->Read().locked) continue;
          Clip* clip = sequence.FindClip(clipId);
          if (clip == nullptr || clip->kind == ClipKind::Audio) continue;
          const LookState before(*clip);
          project.EnsureUnique();
          const uint64_t id = project.AllocateId();
          if (id == 0) return Refuse(refusal, RefusalCode::IdsExhausted);
          ReplaceClipLook(clip->effects, MakeLookPresetEffect(preset, id));
          changed = LookChanged(before, *clip) || changed;
        }
        return changed ? EditResult::Changed : EditResult::Unchanged;
      });
}

}  // namespace mt::project::commands
