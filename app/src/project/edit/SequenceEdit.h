#pragma once
// The generic command behind nearly every timeline edit: it changes one sequence through
// an edit function and keeps the sequence's content (SequenceContent, taken and put back
// whole) from before and after the first run. Undo and redo put a content back and never
// run the edit function again, so ids drawn on the first run stay the same on every redo.
//
// First Apply, in order: snapshot the sequence; run the edit function; on Changed
// re-anchor the transitions of every track, drop link and group bonds left with one
// member and check the sequence invariants. A failed, unchanged or invalid result puts
// the sequence back and answers false (NothingToDo tells Unchanged apart); so does an
// edit during which the project had no id left to give (Project::IdRefusals rose),
// whatever it answered. LastRefusal says why: the refusal the edit function recorded,
// NothingToDo for an unchanged result, the broken rule for an invalid one, or a general
// refusal when the edit function gave no reason.
//
// A sequence edit may change only its own sequence and draw ids from the project's
// counter: the edit function receives the whole project (to draw ids and read other
// parts), but undo restores only the sequence, so any other change would escape undo.
// An edit function that changes anything else of the project (media, bins, graphic
// definitions, caption styles, other sequences, the record's name, path, file state or
// active sequence) is a programming error: debug builds stop at an assertion, release
// builds put the whole project back (keeping drawn ids) and refuse the edit. Read the
// rest of the project through const members only: a mutable finder detaches its list
// and counts as a change. Within its sequence the edit may change the content and the
// user's playhead and selection (which undo leaves as they are); a change of the
// sequence's id, format or kind would escape undo too and is treated the same way.
//
// Undo and redo keep the user's live track choices (targeted flags, active tracks) that
// the edit did not change. Everything runs on the UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "project/Project.h"
#include "project/Sequence.h"
#include "project/Track.h"
#include "project/edit/PlaybackChangeSet.h"
#include "project/edit/ProjectCommand.h"
#include "project/edit/Refusal.h"

namespace mt::project {

// The clip's own animatable parameters (position, scale, ..., volume, pan); the values are
// given by the clip parameter model.
enum class ParamId : int32_t;

class SequenceEdit : public ProjectCommand, public PlaybackScopedCommand, public RefusingCommand {
 public:
  using EditFunction = std::function<EditResult(Project&, Sequence&)>;
  // An edit function that can say why it refuses: on Failed (or Unchanged) it may fill
  // the refusal, which starts empty (code None).
  using ExplainedEditFunction = std::function<EditResult(Project&, Sequence&, Refusal&)>;

  // `affectsDerivedOutput` is false only for edits of presentation (a track height).
  SequenceEdit(std::wstring label, uint64_t sequenceId, EditFunction edit, bool affectsDerivedOutput = true);
  SequenceEdit(std::wstring label, uint64_t sequenceId, ExplainedEditFunction edit, bool affectsDerivedOutput = true);

  const std::wstring& Label() const override { return label_; }
  // False when the sequence no longer exists, the edit fails or finds nothing to do,
  // or the result breaks the sequence invariants.
  bool Apply(Project& project) override;
  // False (nothing changed) when the sequence no longer exists.
  bool Revert(Project& project) override;
  const Refusal* LastRefusal() const override { return refusal_ ? &*refusal_ : nullptr; }
  bool NothingToDo() const override { return nothingToDo_; }
  bool AffectsDerivedOutput() const override { return affectsDerivedOutput_; }
  // 640 bytes plus 24 per reserved change range: snapshots share the track data.
  uint64_t MemoryCost() const override;
  PlaybackChangeSet PlaybackChanges() const override { return changes_; }
  // The clip whose range (with its transitions) bounds the change; 0 = none, the change
  // set then covers everything.
  virtual uint64_t PlaybackClipId() const { return 0; }

  uint64_t SequenceId() const noexcept { return sequenceId_; }
  bool Applied() const noexcept { return applied_; }

 protected:
  // For CoalesceWith of derived edits: take the newer edit's after-state and changes.
  void AbsorbNewer(const SequenceEdit& newer);

 private:
  PlaybackChangeSet ClipPlaybackChanges(const Sequence& sequence) const;
  // Writes the whole content back (detaching the sequence); the work area is kept sane:
  // in = max(in, 0), out = max(out, in).
  static void Restore(Sequence& sequence, const SequenceContent& content);
  // Puts `target` back, keeping the live track choices `other` agrees with.
  static void RestoreThroughHistory(Sequence& sequence, const SequenceContent& target, const SequenceContent& other);

  PlaybackChangeSet changes_ = PlaybackChangeSet::Everything();
  std::wstring label_;
  uint64_t sequenceId_ = 0;
  ExplainedEditFunction edit_;
  std::optional<Refusal> refusal_;  // why the last Apply answered false
  bool applied_ = false;
  bool nothingToDo_ = false;
  bool affectsDerivedOutput_ = true;
  SequenceContent before_;  // shares track data and lists with the sequence
  SequenceContent after_;
};

// A sequence edit of one of a clip's own parameters at one time; successive edits of the
// same clip, parameter and time fold into one undo step.
class ParameterEdit : public SequenceEdit {
 public:
  ParameterEdit(std::wstring label, uint64_t sequenceId, uint64_t clipId, ParamId paramId, int64_t time,
                EditFunction edit);
  bool CoalesceWith(const ProjectCommand& newer) override;
  uint64_t PlaybackClipId() const override { return clipId_; }

 private:
  uint64_t clipId_ = 0;
  ParamId paramId_;
  int64_t time_ = 0;
};

// Whether `after` differs from `before` only in its content (SequenceContent), playhead
// and selection: what a sequence edit may change.
bool ChangedOnlyContent(const Sequence& before, const Sequence& after);

// Whether the project `after` differs from `before` only in the sequence `sequenceId`
// and the id counter. Parts are compared by shared identity, so `before` must be a copy
// taken before the change (sharing forces every change to detach).
bool ChangedOnlySequence(const Project& before, const Project& after, uint64_t sequenceId);

// Puts `before` back into `project` without lowering the id counter below what
// `project` has drawn (capped at kMaxProjectId): ids are never handed out twice.
void RestoreProjectKeepingIds(Project& project, const Project& before);

// Appends a track of the kind with a fresh id, named "V<n>", "A<n>" or "Transcript <n>"
// (n = the new count of that kind), then normalizes the active tracks (also when the kind
// is invalid). Returns the track, or null for any other kind and when the project has no
// id left (then nothing is added).
Track* AppendTrack(Project& project, Sequence& sequence, TrackKind kind);

}  // namespace mt::project
