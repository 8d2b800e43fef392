#include "project/edit/Refusal.h"

#include <utility>

namespace mt::project {

namespace {

struct RefusalRow {
  RefusalCode code;
  const char* key;
  const wchar_t* sentence;
};

// One row per code. The rolling edit's sentences are the trim tools' own words.
constexpr RefusalRow kRefusals[] = {
    {RefusalCode::None, "none", L""},
    {RefusalCode::Refused, "refused",
     L"The edit could not be made. Check the clips and tracks it concerns, then try again."},
    {RefusalCode::NothingToDo, "nothing_to_do", L"Nothing needed changing: the timeline already looks like that."},
    {RefusalCode::SequenceMissing, "sequence_not_found",
     L"The sequence no longer exists. Open a sequence, then try again."},
    {RefusalCode::TrackMissing, "track_not_found",
     L"The track no longer exists. Choose another track, then try again."},
    {RefusalCode::ClipMissing, "clip_not_found",
     L"The clip is no longer in the sequence. Select the clips to edit, then try again."},
    {RefusalCode::NoClipsGiven, "no_clips", L"No clips were chosen. Select the clips to edit, then try again."},
    {RefusalCode::ClipNamedTwice, "clip_named_twice", L"A clip was named twice in one edit. Name each clip once."},
    {RefusalCode::TrackLocked, "track_locked", L"The track is locked. Unlock it to edit its clips."},
    {RefusalCode::LinkedClipLocked, "linked_clip_locked",
     L"A linked clip lies on a locked track. Unlock that track or unlink the clips, then try again."},
    {RefusalCode::TrackRefusesClip, "track_refuses_clip",
     L"That track does not take this kind of clip. Choose a track of the clip's own kind."},
    {RefusalCode::ClipsWouldOverlap, "clips_overlap",
     L"The clips would land on other clips. Choose free space, or use an overwrite or insert edit."},
    {RefusalCode::OutsideProjectRange, "outside_project_range",
     L"The edit would move material before the start or past the end of the time a project can hold. Choose a "
     L"smaller change."},
    {RefusalCode::SourceExhausted, "source_exhausted",
     L"The clip has no more source media for that change. Choose a smaller change."},
    {RefusalCode::ClipTooShort, "clip_too_short", L"A clip cannot last less than one frame. Choose a smaller change."},
    {RefusalCode::NoClipAtTime, "no_clip_at_time",
     L"No clip crosses that time. Move the playhead over a clip, then try again."},
    {RefusalCode::NoGapThere, "no_gap", L"There is no gap there to close. Choose an empty stretch before a clip."},
    {RefusalCode::EmptyRange, "empty_range", L"The range is empty. Set the out point after the in point."},
    {RefusalCode::NoFrameRate, "no_frame_rate",
     L"The sequence has no usable frame rate. Set one in the sequence settings."},
    {RefusalCode::NoDestinationTrack, "no_destination_track",
     L"Select an unlocked destination track, then try again. Add one if none exists."},
    {RefusalCode::NestingRefused, "nesting_refused",
     L"That sequence cannot go here: it contains this sequence or nests too deeply. Choose another sequence."},
    {RefusalCode::NewTrackRequestInvalid, "new_track_request_invalid",
     L"The clips ask for new tracks the edit cannot make. Ask for one new track of each kind."},
    {RefusalCode::TooManyTracks, "too_many_tracks",
     L"The edit would add more tracks than one edit may. Work on fewer tracks at once."},
    {RefusalCode::RippleConflict, "ripple_conflict",
     L"Two clips of one track would move the same material. Edit them one at a time."},
    {RefusalCode::InvalidSpeed, "invalid_speed", L"A speed must be a rate above zero. Choose a positive speed."},
    {RefusalCode::BreaksInvariant, "breaks_invariant",
     L"The edit was not made because it would leave the document inconsistent. Please report this fault."},
    {RefusalCode::EditFault, "edit_fault",
     L"The edit was not made because of a fault in the editor. Please report this fault."},
    {RefusalCode::IdsExhausted, "ids_exhausted",
     L"The project holds as many items as a project can number, so nothing new can be added. Remove what is no "
     L"longer needed, or continue in a new project."},
    {RefusalCode::EffectMissing, "effect_not_found",
     L"The effect is no longer on the clip. Select the effect again, then try again."},
    {RefusalCode::ParameterMissing, "parameter_not_found",
     L"The clips or effects named do not carry that parameter. Choose a parameter they show, then try again."},
    {RefusalCode::KeyframeMissing, "keyframe_not_found",
     L"There is no keyframe at that time. Move the playhead onto a keyframe, then try again."},
    {RefusalCode::InvalidValue, "invalid_value", L"The value is not a usable number. Enter a finite number."},
    {RefusalCode::EffectRefused, "effect_refused",
     L"That effect cannot go there. Choose a clip of the effect's kind, or a place among effects of its stage."},
    {RefusalCode::EffectsRefused, "effects_refused",
     L"Some of the clips cannot take the captions or music visualization effects being pasted. Paste onto clips "
     L"that accept them, or leave the effects out."},
    {RefusalCode::MaskMissing, "mask_not_found",
     L"The mask is no longer on the clip. Select the mask again, then try again."},
    {RefusalCode::TooManyMasks, "too_many_masks",
     L"The clip already holds 32 masks. Remove a mask before adding another."},
    {RefusalCode::MaskInvalid, "mask_invalid",
     L"The mask is not valid: check its contours, points and curves, then try again."},
    {RefusalCode::PresetMissing, "preset_not_found",
     L"There is no such preset. Choose a preset from the list, then try again."},
    {RefusalCode::RollTargetInvalid, "invalid_roll_target", L"The rolling edit must move to another valid frame"},
    {RefusalCode::RollNoCut, "no_rolling_cut", L"There is no rolling cut at that exact time"},
    {RefusalCode::RollTrackLocked, "roll_track_locked", L"The roll track is locked"},
    {RefusalCode::RollOutgoingHandle, "outgoing_handle_exhausted",
     L"The outgoing clip has no source handle for that roll"},
    {RefusalCode::RollIncomingHandle, "incoming_handle_exhausted",
     L"The incoming clip has no source handle for that roll"},
    {RefusalCode::RollLinkedTrackLocked, "linked_track_locked",
     L"Linked audio is on a locked track. Unlock it to roll this cut"},
    {RefusalCode::RollLinkedCutMisaligned, "linked_cut_misaligned",
     L"Linked audio does not share this cut. Restore sync before rolling"},
    {RefusalCode::RollLinkedOutgoingHandle, "linked_outgoing_handle_exhausted",
     L"The linked audio outgoing clip has no source handle for that roll"},
    {RefusalCode::RollLinkedIncomingHandle, "linked_incoming_handle_exhausted",
     L"The linked audio incoming clip has no source handle for that roll"},
    {RefusalCode::TransitionMissing, "transition_not_found",
     L"The transition is no longer on the track. Select the transition again, then try again."},
    {RefusalCode::TransitionDoesNotFit, "transition_does_not_fit",
     L"The transition does not fit at this edit point. Choose a shorter duration or another edit point."},
    {RefusalCode::MarkerMissing, "marker_not_found",
     L"The marker is gone, or is a beat marker that cannot be changed. Select an editorial marker, then try again."},
    {RefusalCode::MarkerOccupied, "marker_occupied",
     L"A marker of that kind already sits at that time. Choose another time."},
    {RefusalCode::TooManySoundCues, "too_many_sound_cues",
     L"The graphic would need more than 1,000 sound cues. Shorten its text or turn its typing sound off."},
    {RefusalCode::DocumentMovedOn, "document_moved_on",
     L"The project changed while this edit was being prepared. Run the edit again to prepare it from the current "
     L"project."},
    {RefusalCode::SoundUnavailable, "sound_unavailable",
     L"That sound is not installed with this application. Choose another sound, or reinstall the application to "
     L"restore its sounds."},
};

const RefusalRow* RowOf(RefusalCode code) noexcept {
  for (const RefusalRow& row : kRefusals) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

}  // namespace

const char* RefusalKey(RefusalCode code) noexcept {
  const RefusalRow* row = RowOf(code);
  return row != nullptr ? row->key : RowOf(RefusalCode::Refused)->key;
}

std::wstring RefusalSentence(RefusalCode code) {
  const RefusalRow* row = RowOf(code);
  return row != nullptr ? row->sentence : RowOf(RefusalCode::Refused)->sentence;
}

Refusal MakeRefusal(RefusalCode code, ObjectRef object) {
  return Refusal{code, RefusalSentence(code), object, InvariantRule::None};
}

Refusal BrokenInvariantRefusal(InvariantRule rule, ObjectRef object) {
  Refusal refusal = MakeRefusal(RefusalCode::BreaksInvariant, object);
  refusal.rule = rule;
  return refusal;
}

EditResult Refuse(Refusal& why, RefusalCode code, ObjectRef object) {
  why = MakeRefusal(code, object);
  return EditResult::Failed;
}

EditResult Refuse(Refusal* why, RefusalCode code, ObjectRef object) {
  if (why != nullptr) *why = MakeRefusal(code, object);
  return EditResult::Failed;
}

EditResult Refuse(Refusal* why, RefusalCode code, ObjectRef object, std::wstring sentence) {
  if (why != nullptr) *why = Refusal{code, std::move(sentence), object, InvariantRule::None};
  return EditResult::Failed;
}

ProjectCommandPtr RefuseCommand(Refusal* why, RefusalCode code, ObjectRef object) {
  if (why != nullptr) *why = MakeRefusal(code, object);
  return nullptr;
}

const Refusal* LastRefusalOf(const ProjectCommand& command) {
  const auto* refusing = dynamic_cast<const RefusingCommand*>(&command);
  return refusing != nullptr ? refusing->LastRefusal() : nullptr;
}

}  // namespace mt::project
