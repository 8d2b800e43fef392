#pragma once
// Why an edit was refused: one record for every command and planner, which automation
// maps to its error codes and the interface shows in its status line.
//
//   code      what stopped the edit; one row per code in the table behind RefusalKey
//             and RefusalSentence (a key for automation, a default sentence for people)
//   sentence  whole sentences for people that name the remedy; usually the code's own,
//             sometimes more precise (which track kind, which limit)
//   object    what the refusal concerns: a sequence, track, clip or media item
//   rule      for BreaksInvariant, the invariant found broken (for logs and tests)
//
// Commands answer it through the RefusingCommand interface after a failed Apply;
// factories that refuse their arguments fill a `Refusal* why` argument when one is
// given and return null. The document model itself keeps its bool and null answers.

#include <cstdint>
#include <string>

#include "project/InvariantRule.h"
#include "project/edit/ProjectCommand.h"

namespace mt::project {

enum class ObjectKind : int32_t { None = 0, Sequence = 1, Track = 2, Clip = 3, MediaItem = 4 };

// An object of the document by kind and id; kind None (id 0) names nothing.
struct ObjectRef {
  ObjectKind kind = ObjectKind::None;
  uint64_t id = 0;

  friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
};

constexpr ObjectRef SequenceRef(uint64_t id) noexcept {
  return {ObjectKind::Sequence, id};
}
constexpr ObjectRef TrackRef(uint64_t id) noexcept {
  return {ObjectKind::Track, id};
}
constexpr ObjectRef ClipRef(uint64_t id) noexcept {
  return {ObjectKind::Clip, id};
}
constexpr ObjectRef MediaRef(uint64_t id) noexcept {
  return {ObjectKind::MediaItem, id};
}

enum class RefusalCode : int32_t {
  None = 0,  // not refused

  // Common to every edit.
  Refused,          // no more precise reason is known
  NothingToDo,      // everything already is as asked
  SequenceMissing,  // the sequence the edit names is gone
  TrackMissing,
  ClipMissing,
  NoClipsGiven,            // an empty list of clips
  ClipNamedTwice,          // one clip listed twice where each counts once
  TrackLocked,             // the named track, or the track of a named clip, is locked
  LinkedClipLocked,        // a linked partner or graphic sound cue lies on a locked track
  TrackRefusesClip,        // the track is not of the kind that takes the clip
  ClipsWouldOverlap,       // the clips would land on other clips
  OutsideProjectRange,     // a time before 0 or past the range a project can hold
  SourceExhausted,         // the clip's source has no media for the change
  ClipTooShort,            // a clip would last less than one frame
  NoClipAtTime,            // no clip crosses the time of a cut
  NoGapThere,              // no empty stretch between clips where one was named
  EmptyRange,              // the range ends where it starts, or before
  NoFrameRate,             // the sequence has no usable frame rate
  NoDestinationTrack,      // no unlocked destination track of a kind the edit needs
  NestingRefused,          // the sequence would contain itself or nest too deeply
  NewTrackRequestInvalid,  // clips for new tracks without a request, or two of one kind
  TooManyTracks,           // more new tracks than one edit may add
  RippleConflict,          // two clips of one track would move the same material
  InvalidSpeed,            // a rate that is not positive
  BreaksInvariant,         // the result would break a document rule (see Refusal::rule)
  EditFault,               // the edit changed what it may not; a fault in the editor
  IdsExhausted,            // the edit needed a new id and the project has none left to give

  // Effects, their parameters, masks, clip parameters and attributes.
  EffectMissing,     // the effect the edit names is no longer on the clip
  ParameterMissing,  // no targeted clip or effect carries the parameter (or value inside it)
  KeyframeMissing,   // no keyframe lies at exactly the time named
  InvalidValue,      // a value that is not a finite number, or beyond what can be stored
  EffectRefused,     // the clip does not take that effect, or not there
  EffectsRefused,    // a clip cannot take the effects being copied onto it
  MaskMissing,       // the mask the edit names is no longer on the clip
  TooManyMasks,      // the clip already holds as many masks as a clip may
  MaskInvalid,       // the mask would break the rules of a mask
  PresetMissing,     // no look or effect preset of that name or index exists

  // The rolling edit's limits, worded as the trim tools show them.
  RollTargetInvalid,         // the new cut is not another valid frame
  RollNoCut,                 // no clip ends and another starts exactly there
  RollTrackLocked,           // the named track is locked
  RollOutgoingHandle,        // the outgoing clip's source cannot reach the new cut
  RollIncomingHandle,        // the incoming clip's source cannot reach the new cut
  RollLinkedTrackLocked,     // a linked partner lies on a locked sync-locked track
  RollLinkedCutMisaligned,   // a linked partner track has no matching cut
  RollLinkedOutgoingHandle,  // as RollOutgoingHandle, on a partner's cut
  RollLinkedIncomingHandle,  // as RollIncomingHandle, on a partner's cut

  // Transitions, markers, graphic sound cues and prepared edits.
  TransitionMissing,     // the transition the edit names is no longer on the track
  TransitionDoesNotFit,  // the transition does not fit at its cut (the sentence names the limit)
  MarkerMissing,         // the marker the edit names is gone, or is a beat marker that cannot be edited
  MarkerOccupied,        // a marker of the same kind already sits at that time
  TooManySoundCues,      // a graphic would need more sound cue clips than one graphic may have
  DocumentMovedOn,       // the project changed after a prepared edit was made from it
  SoundUnavailable,      // no built-in sound of that id, or its file is not installed
};

struct Refusal {
  RefusalCode code = RefusalCode::None;
  std::wstring sentence;
  ObjectRef object;
  InvariantRule rule = InvariantRule::None;

  friend bool operator==(const Refusal&, const Refusal&) = default;
};

// The code's key for automation ("track_locked"); "refused" for a value outside the table.
const char* RefusalKey(RefusalCode code) noexcept;
// The code's sentence; empty for None, the sentence of Refused outside the table.
std::wstring RefusalSentence(RefusalCode code);
// A refusal with the code's own sentence.
Refusal MakeRefusal(RefusalCode code, ObjectRef object = {});
// The refusal of an edit whose result breaks `rule`.
Refusal BrokenInvariantRefusal(InvariantRule rule, ObjectRef object);

// For edit functions: records the refusal in `why` and answers Failed, so that a
// refusal path reads `return Refuse(why, RefusalCode::TrackLocked, TrackRef(id));`.
// The pointer form, for helpers whose callers may not ask why, records only when given.
EditResult Refuse(Refusal& why, RefusalCode code, ObjectRef object = {});
EditResult Refuse(Refusal* why, RefusalCode code, ObjectRef object = {});
// As Refuse, with a sentence more precise than the code's own.
EditResult Refuse(Refusal* why, RefusalCode code, ObjectRef object, std::wstring sentence);
// For factories: fills `*why` when it is given and answers null.
ProjectCommandPtr RefuseCommand(Refusal* why, RefusalCode code, ObjectRef object = {});

// The interface a command implements, besides zk::Command, to say why its last Apply
// answered false (failed, or found nothing to do).
class RefusingCommand {
 public:
  virtual ~RefusingCommand() = default;
  // Null before the first Apply and after an Apply that succeeded.
  virtual const Refusal* LastRefusal() const = 0;
};

// The refusal of `command` when it implements RefusingCommand, else null.
const Refusal* LastRefusalOf(const ProjectCommand& command);

}  // namespace mt::project
