#pragma once
// The undoable edits of one parameter of a graphic clip: set a value, reset it to the
// definition's default.
//
// "Fill Slot" and "Clear Slot" set the media of a media parameter.
//
// Some parameters decide which sounds a graphic plays, or when: a sound parameter, and
// the text and typing settings of the typewriter card. Editing one re-lays the graphic's
// sound cue clips in the same undo step, which may add media items (the sounds' files),
// so such an edit keeps the whole project; every other parameter edit keeps only the
// sequence. The choice is made when the command is first applied
// (DeferredGraphicParameterEdit). Either way the edit is refused when a cue clip of the
// graphic lies on a locked audio track and the parameter changes sound.
//
// Successive value edits of one parameter of one clip fold into one undo step; resets
// never fold, and a sound edit never folds with a plain one. UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "project/commands/clip/Coalescing.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/ProjectEdit.h"
#include "project/edit/Refusal.h"
#include "project/graphics/GraphicDefinition.h"
#include "project/graphics/GraphicInstance.h"

namespace mt::project::commands {

// True when editing the parameter can change the graphic's sound cues: a sound
// parameter, or "line", "type-duration" or "typewriter" of a "writer-card" graphic. False
// when the definition has no such parameter.
bool GraphicParameterChangesSound(const GraphicDefinition& definition, std::string_view parameterId);

// The sequence path: edits of one parameter of one clip fold (the sequence id is not
// part of the key).
struct GraphicParameterKey {
  uint64_t clipId = 0;
  std::string parameterId;
  friend bool operator==(const GraphicParameterKey&, const GraphicParameterKey&) = default;
};
using GraphicParameterEdit = CoalescingEdit<GraphicParameterKey>;

// The sound path: a project edit folding a newer one of the same sequence, clip and
// parameter.
class GraphicSoundParameterEdit : public ProjectEdit {
 public:
  GraphicSoundParameterEdit(std::wstring label, ExplainedEditFunction edit, uint64_t sequenceId, uint64_t clipId,
                            std::string parameterId);
  bool CoalesceWith(const ProjectCommand& newer) override;

 private:
  uint64_t sequenceId_ = 0;
  uint64_t clipId_ = 0;
  std::string parameterId_;
};

// Chooses at its first Apply between the sequence path and the sound path and keeps the
// choice for every undo and redo; before that it answers like an edit that did nothing.
class DeferredGraphicParameterEdit : public ProjectCommand, public RefusingCommand {
 public:
  using EditFunction = std::function<EditResult(Project&, Sequence&, Refusal&)>;

  DeferredGraphicParameterEdit(std::wstring label, uint64_t sequenceId, uint64_t clipId, std::string parameterId,
                               bool coalescing, EditFunction edit);

  const std::wstring& Label() const override { return label_; }
  bool Apply(Project& project) override;
  bool Revert(Project& project) override { return inner_ ? inner_->Revert(project) : false; }
  bool NothingToDo() const override { return inner_ ? inner_->NothingToDo() : false; }
  bool AffectsDerivedOutput() const override { return inner_ ? inner_->AffectsDerivedOutput() : true; }
  bool CoalesceWith(const ProjectCommand& newer) override;
  uint64_t MemoryCost() const override { return 128 + (inner_ ? inner_->MemoryCost() : 0); }
  const Refusal* LastRefusal() const override { return inner_ ? LastRefusalOf(*inner_) : nullptr; }

  // Whether the first Apply chose the sound path; false before it.
  bool OnSoundPath() const noexcept { return soundPath_; }

 private:
  std::wstring label_;
  uint64_t sequenceId_ = 0;
  uint64_t clipId_ = 0;
  std::string parameterId_;
  bool coalescing_ = false;
  bool soundPath_ = false;
  EditFunction edit_;
  ProjectCommandPtr inner_;
};

// "Fill Slot" / "Clear Slot": the media a Media parameter of a graphic clip shows. The
// value written is the parameter's default with the fill's media and source range; a
// clear writes media 0 with an unset range (the override stays; a reset removes it).
// Refused for a locked track, a clip that is not a graphic, a parameter that is missing
// or not a media parameter, a media item that is missing or has no picture, and an
// instance that fails validation; nothing to do when the slot already holds the value.
// Slots never change the sound cues: a sequence edit. WriteSlot is the edit function of
// both. None for a zero id, an empty slot id, or (Fill Slot) media id 0.
EditResult WriteSlot(const Project& project, Sequence& sequence, uint64_t clipId, std::string_view slotId,
                     const GraphicSlotMedia& fill, Refusal& why);
ProjectCommandPtr FillSlot(uint64_t sequenceId, uint64_t clipId, std::string slotId, GraphicSlotMedia fill);
ProjectCommandPtr ClearSlot(uint64_t sequenceId, uint64_t clipId, std::string slotId);

// "Edit Graphic": the clip's override of the parameter takes `value` (appended when it
// has none). Refused for a locked track, a clip that is not a graphic, a parameter the
// definition lacks, a value of another type and an instance that fails validation;
// nothing to do when the override already holds the value. None for a zero id or an
// empty parameter id.
ProjectCommandPtr SetGraphicParameter(uint64_t sequenceId, uint64_t clipId, std::string parameterId,
                                      GraphicParameterValue value);
// "Reset Graphic Parameter": the override goes (the others keep their order); nothing to
// do without one. None for a zero id or an empty parameter id.
ProjectCommandPtr ResetGraphicParameter(uint64_t sequenceId, uint64_t clipId, std::string parameterId);

}  // namespace mt::project::commands
