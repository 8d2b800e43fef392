#include "project/commands/clip/AttributeCopy.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "project/TranscriptClips.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {

namespace {

constexpr size_t kMaxCaptionAndVisualizationEffects = 4;

bool IsUnanimated(const zk::Curve& curve, double value) {
  return curve == zk::ConstantCurve(value);
}

// Same stack for a paste: same length, and per pair the same type, enabled flag and
// parameter values (ids and shared members are not compared).
bool SameEffects(const std::vector<Effect>& a, const std::vector<Effect>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Effect& x, const Effect& y) {
    return x.type == y.type && x.enabled == y.enabled && x.params == y.params;
  });
}

// The effects check of a paste: whether every listed clip can take the source's
// captions and music visualization effects.
bool TargetsTakeEffects(const Sequence& sequence, const Clip& source, const std::vector<uint64_t>& clipIds) {
  const size_t special = std::count_if(source.effects.begin(), source.effects.end(), [](const Effect& e) {
    return e.type == EffectType::Captions || e.type == EffectType::MusicVisualization;
  });
  const bool captions = std::any_of(source.effects.begin(), source.effects.end(),
                                    [](const Effect& e) { return e.type == EffectType::Captions; });
  for (uint64_t clipId : clipIds) {
    const Clip* clip = std::as_const(sequence).FindClip(clipId);
    if (clip == nullptr || clip->kind == ClipKind::Audio) continue;
    if (special > kMaxCaptionAndVisualizationEffects) return false;
    if (captions && !ClipAcceptsCaptions(*clip)) return false;
  }
  return true;
}

bool PasteOnto(Project& project, const Clip& source, ClipAttributeSet set, Clip& clip) {
  const bool sourceSound = source.kind == ClipKind::Audio;
  const bool targetSound = clip.kind == ClipKind::Audio;
  bool changed = false;
  if (!sourceSound && !targetSound) {
    if (set.motion && !(clip.motion == source.motion)) {
      clip.motion = source.motion;
      changed = true;
    }
    if (set.opacity && (!(clip.opacity == source.opacity) || clip.blendMode != source.blendMode)) {
      clip.opacity = source.opacity;
      clip.blendMode = source.blendMode;
      changed = true;
    }
    if (set.crop && !(clip.crop == source.crop)) {
      clip.crop = source.crop;
      changed = true;
    }
  } else if (set.audio && sourceSound && targetSound && !(clip.audio == source.audio)) {
    clip.audio = source.audio;
    changed = true;
  }
  if (set.effects) {
    const EffectDomain domain = targetSound ? EffectDomain::Audio : EffectDomain::Vuzer;
    std::vector<Effect> wanted;
    for (const Effect& effect : source.effects) {
      if (DomainOf(effect.type) == domain) wanted.push_back(effect);
    }
    if (!SameEffects(clip.effects, wanted)) {
      for (Effect& effect : wanted) effect.id = project.AllocateId();
      clip.effects = std::move(wanted);
      changed = true;
    }
  }
  if (set.fades) {
    const int64_t length = std::max<int64_t>(clip.timelineDuration, 0);
    const int64_t fadeIn = std::clamp<int64_t>(source.fadeIn, 0, length);
    const int64_t fadeOut = std::clamp<int64_t>(source.fadeOut, 0, std::max<int64_t>(length - fadeIn, 0));
    if (fadeIn != clip.fadeIn || fadeOut != clip.fadeOut) {
      clip.fadeIn = fadeIn;
      clip.fadeOut = fadeOut;
      changed = true;
    }
  }
  return changed;
}

bool RemoveFrom(const Motion& defaultMotion, ClipAttributeSet set, Clip& clip) {
  bool changed = false;
  if (clip.kind != ClipKind::Audio) {
    if (set.motion && !(clip.motion == defaultMotion)) {
      clip.motion = defaultMotion;
      changed = true;
    }
    if (set.opacity && (!IsUnanimated(clip.opacity, 100.0) || clip.blendMode != BlendMode::Normal)) {
      clip.opacity = zk::ConstantCurve(100.0);
      clip.blendMode = BlendMode::Normal;
      changed = true;
    }
    if (set.crop && !(clip.crop == Crop{})) {
      clip.crop = Crop{};
      changed = true;
    }
  } else if (set.audio && !(clip.audio == AudioLevels{})) {
    clip.audio = AudioLevels{};
    changed = true;
  }
  if (set.effects && !clip.effects.empty()) {
    clip.effects.clear();
    changed = true;
  }
  if (set.fades && (clip.fadeIn != 0 || clip.fadeOut != 0)) {
    clip.fadeIn = 0;
    clip.fadeOut = 0;
    changed = true;
  }
  return changed;
}

// Runs `change` on a copy of each reachable clip and writes back the changed copies.
template <typename Change>
EditResult ForEachReachable(Sequence& sequence, const std::vector<uint64_t>& clipIds, Change change) {
  bool changed = false;
  for (uint64_t clipId : clipIds) {
    const Clip* current = ReachableClip(sequence, clipId);
    if (current == nullptr) continue;
    Clip clip = *current;
    if (!change(clip)) continue;
    *sequence.FindClip(clipId) = std::move(clip);
    changed = true;
  }
  return changed ? EditResult::Changed : EditResult::Unchanged;
}

// The default of a parameter: the curve a newly made clip of a kind that carries it
// holds. Volume and Pan come from a sound clip, every other parameter from a picture clip
// centred in the frame.
zk::Curve DefaultCurve(const Sequence& sequence, ParamId id) {
  const SequenceSettings settings = sequence.Settings();
  Clip fresh;
  fresh.kind = (id == ParamId::Volume || id == ParamId::Pan) ? ClipKind::Audio : ClipKind::Vuzer;
  fresh.motion = DefaultMotionFor(settings.width, settings.height);
  const zk::Curve* curve = CurveFor(std::as_const(fresh), id);
  return curve != nullptr ? *curve : zk::Curve{};
}

}  // namespace

ProjectCommandPtr PasteClipAttributes(uint64_t sequenceId, Clip source, std::vector<uint64_t> clipIds,
                                      ClipAttributeSet set) {
  if (clipIds.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(
      L"Paste Attributes", sequenceId,
      [source = std::move(source), clipIds = std::move(clipIds), set](Project& project, Sequence& sequence,
                                                                      Refusal& why) {
        if (set.effects && !TargetsTakeEffects(sequence, source, clipIds)) {
          return Refuse(why, RefusalCode::EffectsRefused, ClipRef(source.id));
        }
        std::vector<uint64_t> targets;
        std::copy_if(clipIds.begin(), clipIds.end(), std::back_inserter(targets),
                     [&source](uint64_t id) { return id != source.id; });
        return ForEachReachable(sequence, targets, [&](Clip& clip) { return PasteOnto(project, source, set, clip); });
      });
}

ProjectCommandPtr RemoveClipAttributes(uint64_t sequenceId, std::vector<uint64_t> clipIds, ClipAttributeSet set) {
  if (clipIds.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(
      L"Remove Attributes", sequenceId, [clipIds = std::move(clipIds), set](Project&, Sequence& sequence) {
        const SequenceSettings settings = sequence.Settings();
        const Motion defaultMotion = DefaultMotionFor(settings.width, settings.height);
        return ForEachReachable(sequence, clipIds, [&](Clip& clip) { return RemoveFrom(defaultMotion, set, clip); });
      });
}

ProjectCommandPtr ResetParameter(uint64_t sequenceId, std::vector<uint64_t> clipIds, ParamId id) {
  if (clipIds.empty()) return nullptr;
  return std::make_unique<SequenceEdit>(std::wstring(L"Reset ") + ParameterName(id), sequenceId,
                                        [clipIds = std::move(clipIds), id](Project&, Sequence& sequence, Refusal& why) {
                                          const zk::Curve reset = DefaultCurve(sequence, id);
                                          bool reached = false;
                                          bool carried = false;
                                          const EditResult result =
                                              ForEachReachable(sequence, clipIds, [&](Clip& clip) {
                                                reached = true;
                                                zk::Curve* curve = CurveFor(clip, id);
                                                if (curve == nullptr) return false;
                                                carried = true;
                                                if (*curve == reset) return false;
                                                const std::vector<int64_t> keyTimes = clip.motion.PositionKeyTimes();
                                                *curve = reset;
                                                if (IsPositionParameter(id))
                                                  clip.motion.ReconcilePositionSpatialKeys(keyTimes);
                                                return true;
                                              });
                                          if (result == EditResult::Unchanged && reached && !carried) {
                                            return Refuse(why, RefusalCode::ParameterMissing, ClipRef(clipIds.front()));
                                          }
                                          return result;
                                        });
}

}  // namespace mt::project::commands
