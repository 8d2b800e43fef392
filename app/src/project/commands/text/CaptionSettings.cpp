#include "project/commands/text/CaptionSettings.h"

#include <memory>
#include <utility>

#include "project/commands/text/CaptionStyleEdit.h"
#include "project/edit/ProjectEdit.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

bool ValidRules(const TranscriptRules& rules) {
  return rules.charsPerLine >= 1 && rules.maxLines >= 1 && rules.minDuration >= 1 &&
         rules.maxDuration >= rules.minDuration && rules.minGap >= 0 && rules.charsPerSecond > 0;
}

bool NameTaken(const Project& project, const std::wstring& name) {
  for (const CaptionStyle& style : project.CaptionStyles()) {
    if (style.name == name) return true;
  }
  return false;
}

// The project style named like the preset, else 0 for Broadcast (the default) or a new
// style made from the preset. False when no id was left for the new style.
bool ResolvePreset(Project& project, CaptionStylePreset preset, uint64_t* styleId) {
  const std::wstring name = CaptionStylePresetName(preset);
  for (const CaptionStyle& style : project.CaptionStyles()) {
    if (style.name == name) {
      *styleId = style.id;
      return true;
    }
  }
  if (name == CaptionStylePresetName(CaptionStylePreset::Broadcast)) {
    *styleId = 0;
    return true;
  }
  const CaptionStyle* added = project.AddCaptionStyle(MakeCaptionStyle(preset));
  if (added == nullptr) return false;
  *styleId = added->id;
  return true;
}

std::wstring PresetLabel(CaptionStylePreset preset) {
  return std::wstring(L"Caption Style: ") + CaptionStylePresetName(preset);
}

ProjectCommandPtr MakeStyleEdit(uint64_t sequenceId, std::wstring label, CaptionStyleField field,
                                std::function<void(CaptionStyle&)> edit) {
  if (label.empty()) label = L"Caption Style";
  return std::make_unique<CaptionStyleEdit>(
      std::move(label),
      [sequenceId, edit = std::move(edit)](Project& project) {
        const Sequence* found = std::as_const(project).FindSequence(sequenceId);
        if (!edit || found == nullptr) return EditResult::Failed;
        uint64_t styleId = found->Content().captions.style;
        if (styleId == 0 || std::as_const(project).FindCaptionStyle(styleId) == nullptr) {
          const CaptionStyle& broadcast = BroadcastCaptionStyle();
          styleId = 0;
          for (const CaptionStyle& style : project.CaptionStyles()) {
            if (style.name == broadcast.name) {
              styleId = style.id;
              break;
            }
          }
          if (styleId == 0) {
            const CaptionStyle* added = project.AddCaptionStyle(broadcast);
            if (added == nullptr) return EditResult::Failed;
            styleId = added->id;
          }
          project.FindSequence(sequenceId)->Write().captions.style = styleId;
        }
        CaptionStyle* style = project.FindCaptionStyle(styleId);
        if (style == nullptr) return EditResult::Failed;
        const CaptionStyle kept = *style;
        edit(*style);
        // A stored style keeps its rules whatever the edit wrote (a run of 2..8 words, no
        // scrolling look).
        SanitizeCaptionStyle(style);
        style->id = kept.id;
        style->name = kept.name;
        style->builtIn = false;
        if (*style == kept) return EditResult::Unchanged;
        project.SetModified(true);
        return EditResult::Changed;
      },
      sequenceId, static_cast<uint64_t>(field));
}

}  // namespace

ProjectCommandPtr SetSequenceCaptions(uint64_t sequenceId, SequenceCaptions captions) {
  const wchar_t* label = captions.enabled ? L"Show Captions" : L"Hide Captions";
  return std::make_unique<SequenceEdit>(label, sequenceId, [captions](Project& project, Sequence& sequence) {
    SequenceCaptions wanted = captions;
    const Track* source = std::as_const(sequence).FindTrack(wanted.sourceTrack);
    if (source == nullptr || source->Kind() != TrackKind::Transcript) wanted.sourceTrack = 0;
    if (wanted.style != 0 && std::as_const(project).FindCaptionStyle(wanted.style) == nullptr) wanted.style = 0;
    if (wanted == sequence.Content().captions) return EditResult::Unchanged;
    sequence.Write().captions = wanted;
    return EditResult::Changed;
  });
}

ProjectCommandPtr SetSequenceCaptionStyle(uint64_t sequenceId, uint64_t styleId) {
  return std::make_unique<SequenceEdit>(L"Caption Style", sequenceId, [styleId](Project& project, Sequence& sequence) {
    if (styleId != 0 && std::as_const(project).FindCaptionStyle(styleId) == nullptr) return EditResult::Failed;
    if (styleId == sequence.Content().captions.style) return EditResult::Unchanged;
    sequence.Write().captions.style = styleId;
    return EditResult::Changed;
  });
}

ProjectCommandPtr SetSequenceReadingRules(uint64_t sequenceId, std::optional<TranscriptRules> rules) {
  return std::make_unique<SequenceEdit>(L"Reading Rules", sequenceId,
                                        [rules](Project&, Sequence& sequence, Refusal& why) {
                                          if (rules && !ValidRules(*rules))
                                            return Refuse(why, RefusalCode::InvalidValue, SequenceRef(sequence.Id()));
                                          if (rules == sequence.Content().readingRules) return EditResult::Unchanged;
                                          sequence.Write().readingRules = rules;
                                          return EditResult::Changed;
                                        });
}

ProjectCommandPtr UseCaptionStylePreset(uint64_t sequenceId, CaptionStylePreset preset) {
  return std::make_unique<ProjectEdit>(
      PresetLabel(preset),
      [sequenceId, preset](Project& project, Refusal& why) {
        if (std::as_const(project).FindSequence(sequenceId) == nullptr) {
          return Refuse(why, RefusalCode::SequenceMissing, SequenceRef(sequenceId));
        }
        uint64_t styleId = 0;
        if (!ResolvePreset(project, preset, &styleId)) return Refuse(why, RefusalCode::IdsExhausted);
        if (styleId == std::as_const(project).FindSequence(sequenceId)->Content().captions.style) {
          return EditResult::Unchanged;
        }
        project.FindSequence(sequenceId)->Write().captions.style = styleId;
        project.SetModified(true);
        return EditResult::Changed;
      },
      true);
}

ProjectCommandPtr UseCaptionStylePreset(uint64_t sequenceId, uint64_t clipId, CaptionStylePreset preset) {
  return std::make_unique<ProjectEdit>(
      PresetLabel(preset),
      [sequenceId, clipId, preset](Project& project, Refusal& why) {
        const Sequence* sequence = std::as_const(project).FindSequence(sequenceId);
        if (sequence == nullptr) return Refuse(why, RefusalCode::SequenceMissing, SequenceRef(sequenceId));
        const Track* track = sequence->FindTrackOfClip(clipId);
        if (track == nullptr) return Refuse(why, RefusalCode::ClipMissing, ClipRef(clipId));
        if (track->Read().locked) return Refuse(why, RefusalCode::TrackLocked, TrackRef(track->Id()));
        if (track->FindClip(clipId)->kind != ClipKind::Caption) {
          return Refuse(why, RefusalCode::TrackRefusesClip, ClipRef(clipId));
        }
        uint64_t styleId = 0;
        if (!ResolvePreset(project, preset, &styleId)) return Refuse(why, RefusalCode::IdsExhausted);
        const Clip* clip = std::as_const(project).FindSequence(sequenceId)->FindClip(clipId);
        if (clip->Extras().caption.style == styleId) return EditResult::Unchanged;
        project.FindSequence(sequenceId)->FindClip(clipId)->MutableExtras().caption.style = styleId;
        project.SetModified(true);
        return EditResult::Changed;
      },
      true);
}

ProjectCommandPtr EditCaptionStyle(uint64_t sequenceId, std::wstring label, CaptionStyleField field,
                                   std::function<void(CaptionStyle&)> edit) {
  return MakeStyleEdit(sequenceId, std::move(label), field, std::move(edit));
}

ProjectCommandPtr EditCaptionStyle(uint64_t sequenceId, std::wstring label, std::function<void(CaptionStyle&)> edit) {
  return MakeStyleEdit(sequenceId, std::move(label), CaptionStyleField::Other, std::move(edit));
}

ProjectCommandPtr DuplicateCaptionStyle(uint64_t sequenceId, std::wstring name) {
  return std::make_unique<ProjectEdit>(
      L"Duplicate Caption Style",
      [sequenceId, name = std::move(name)](Project& project, Refusal& why) {
        const Sequence* sequence = std::as_const(project).FindSequence(sequenceId);
        if (sequence == nullptr) return Refuse(why, RefusalCode::SequenceMissing, SequenceRef(sequenceId));
        CaptionStyle copy = CaptionStyleFor(project, *sequence);
        copy.id = 0;
        const std::wstring wanted = name.empty() ? copy.name + L" Copy" : name;
        // Numbering goes on as long as names are taken, so the copy never shares a name,
        // which renaming would refuse to make.
        copy.name = wanted;
        for (uint64_t n = 2; NameTaken(project, copy.name); ++n) copy.name = wanted + L" " + std::to_wstring(n);
        const CaptionStyle* added = project.AddCaptionStyle(std::move(copy));
        if (added == nullptr) return Refuse(why, RefusalCode::IdsExhausted);
        project.FindSequence(sequenceId)->Write().captions.style = added->id;
        project.SetModified(true);
        return EditResult::Changed;
      },
      true);
}

ProjectCommandPtr RenameCaptionStyle(uint64_t styleId, std::wstring name) {
  return std::make_unique<ProjectEdit>(
      L"Rename Caption Style",
      [styleId, name = std::move(name)](Project& project, Refusal& why) {
        if (name.empty()) return Refuse(why, RefusalCode::InvalidValue);
        const CaptionStyle* style = std::as_const(project).FindCaptionStyle(styleId);
        if (style == nullptr) return Refuse(why, RefusalCode::Refused);
        if (style->name == name) return EditResult::Unchanged;
        if (NameTaken(project, name)) {
          return Refuse(&why, RefusalCode::Refused, {},
                        L"Another caption style already has that name. Choose a different name.");
        }
        project.FindCaptionStyle(styleId)->name = name;
        project.SetModified(true);
        return EditResult::Changed;
      },
      true);
}

}  // namespace mt::project::commands
