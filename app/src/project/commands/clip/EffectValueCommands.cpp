#include "project/commands/clip/EffectValueCommands.h"

#include <functional>
#include <memory>
#include <utility>

#include "project/Project.h"
#include "project/TitleAnimationModel.h"
#include "project/Track.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

using EffectEdit = std::function<EditResult(const Project&, const Sequence&, Effect&, Refusal&)>;

// Finds the effect on an unlocked track and hands it to `edit`.
ProjectCommandPtr EditEffect(std::wstring label, uint64_t sequenceId, uint64_t clipId, uint64_t effectId,
                             EffectEdit edit) {
  return std::make_unique<SequenceEdit>(
      std::move(label), sequenceId,
      [clipId, effectId, edit = std::move(edit)](Project& project, Sequence& sequence, Refusal& why) {
        const Track* track = std::as_const(sequence).FindTrackOfClip(clipId);
        if (track == nullptr) return Refuse(why, RefusalCode::ClipMissing, ClipRef(clipId));
        if (track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(track->Id()));
        if (track->FindClip(clipId)->FindEffect(effectId) == nullptr)
          return Refuse(why, RefusalCode::EffectMissing, ClipRef(clipId));
        Effect effect = *track->FindClip(clipId)->FindEffect(effectId);
        const EditResult result = edit(std::as_const(project), std::as_const(sequence), effect, why);
        if (result == EditResult::Changed) *sequence.FindClip(clipId)->FindEffect(effectId) = std::move(effect);
        return result;
      });
}

EffectParam* ParameterOfKind(Effect& effect, std::wstring_view name, EffectParamKind kind) {
  EffectParam* param = effect.Find(name);
  return param != nullptr && param->Kind() == kind ? param : nullptr;
}

}  // namespace

ProjectCommandPtr SetCaptionEffectSource(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, uint64_t trackId) {
  return EditEffect(L"Set Captions Source Track", sequenceId, clipId, effectId,
                    [clipId, trackId](const Project&, const Sequence& sequence, Effect& effect, Refusal& why) {
                      const Track* track = sequence.FindTrack(trackId);
                      if (trackId != 0 && (track == nullptr || track->Kind() != TrackKind::Transcript))
                        return Refuse(&why, RefusalCode::TrackRefusesClip, TrackRef(trackId),
                                      L"Choose a Transcript track as the captions' source.");
                      if (effect.type != EffectType::Captions)
                        return Refuse(why, RefusalCode::EffectMissing, ClipRef(clipId));
                      EffectParam* param = effect.Find(L"Source Track");
                      if (param == nullptr) return Refuse(why, RefusalCode::ParameterMissing, ClipRef(clipId));
                      const EffectParam before = *param;
                      param->reference = trackId;
                      param->referenceScope = trackId != 0 ? sequence.Id() : 0;
                      param->text = track != nullptr && trackId != 0 ? track->Read().name : std::wstring();
                      return *param == before ? EditResult::Unchanged : EditResult::Changed;
                    });
}

ProjectCommandPtr SetCaptionEffectFontMedia(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, uint64_t mediaId) {
  return EditEffect(L"Set Caption Font", sequenceId, clipId, effectId,
                    [clipId, mediaId](const Project& project, const Sequence&, Effect& effect, Refusal& why) {
                      const MediaItem* media = project.FindMedia(mediaId);
                      if (mediaId != 0 && (media == nullptr || media->fontFamilies.empty()))
                        return Refuse(&why, RefusalCode::InvalidValue, MediaRef(mediaId),
                                      L"Choose a font file from the project's media.");
                      if (effect.type != EffectType::Captions)
                        return Refuse(why, RefusalCode::EffectMissing, ClipRef(clipId));
                      EffectParam* param = effect.Find(L"Font Media");
                      if (param == nullptr) return Refuse(why, RefusalCode::ParameterMissing, ClipRef(clipId));
                      if (param->reference == mediaId) return EditResult::Unchanged;
                      param->reference = mediaId;
                      return EditResult::Changed;
                    });
}

ProjectCommandPtr SetEffectText(uint64_t sequenceId, uint64_t clipId, uint64_t effectId, std::wstring parameterName,
                                std::wstring text) {
  if (text.size() > kMaxEffectTextCharacters) return nullptr;
  std::wstring label = L"Set " + parameterName;
  return EditEffect(std::move(label), sequenceId, clipId, effectId,
                    [clipId, name = std::move(parameterName), text = std::move(text)](const Project&, const Sequence&,
                                                                                      Effect& effect, Refusal& why) {
                      EffectParam* param = ParameterOfKind(effect, name, EffectParamKind::Text);
                      if (param == nullptr) return Refuse(why, RefusalCode::ParameterMissing, ClipRef(clipId));
                      if (name == L"Font" && text.empty())
                        return Refuse(&why, RefusalCode::InvalidValue, ClipRef(clipId),
                                      L"Choose a font family; a font cannot be left empty.");
                      if (param->text == text) return EditResult::Unchanged;
                      param->text = text;
                      return EditResult::Changed;
                    });
}

ProjectCommandPtr SetEffectAnimationValue(uint64_t sequenceId, uint64_t clipId, uint64_t effectId,
                                          TitleAnimation animation) {
  if (TitleAnimationUsesMarquee(animation.preset)) {
    animation.preset = TitleAnimationPreset::None;
    animation.enabled = false;
  }
  return EditEffect(
      L"Set Caption Animation", sequenceId, clipId, effectId,
      [clipId, animation = std::move(animation)](const Project&, const Sequence&, Effect& effect, Refusal& why) {
        EffectParam* param = ParameterOfKind(effect, L"Animation", EffectParamKind::Animation);
        if (param == nullptr) return Refuse(why, RefusalCode::ParameterMissing, ClipRef(clipId));
        EffectAnimationValue value(std::make_shared<const TitleAnimation>(animation));
        if (param->animation == value) return EditResult::Unchanged;
        param->animation = std::move(value);
        return EditResult::Changed;
      });
}

}  // namespace mt::project::commands
