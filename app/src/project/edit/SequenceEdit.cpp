#include "project/edit/SequenceEdit.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <utility>

#include "project/edit/LiveChoices.h"

namespace mt::project {

namespace {

// Beyond this many transitions on a track the clip's range is not widened over them;
// the whole sequence is reported instead.
constexpr size_t kMaxTransitionsScanned = 256;

PlaybackChangeSet WholeSequence(uint64_t sequenceId) {
  PlaybackChangeSet set;
  set.ranges.push_back({sequenceId, kPlaybackRangeMin, kPlaybackRangeMax});
  return set;
}

// The playback range limits are the int64 limits, so a saturated end is the open end.
int64_t EndOf(int64_t start, int64_t duration) {
  return zk::SaturatingAdd(start, duration);
}

}  // namespace

// ---- SequenceEdit ------------------------------------------------------------------------

SequenceEdit::SequenceEdit(std::wstring label, uint64_t sequenceId, EditFunction edit, bool affectsDerivedOutput)
    : SequenceEdit(std::move(label), sequenceId, ExplainedEditFunction(), affectsDerivedOutput) {
  if (edit) {
    edit_ = [edit = std::move(edit)](Project& project, Sequence& sequence, Refusal&) {
      return edit(project, sequence);
    };
  }
}

SequenceEdit::SequenceEdit(std::wstring label, uint64_t sequenceId, ExplainedEditFunction edit,
                           bool affectsDerivedOutput)
    : label_(std::move(label)),
      sequenceId_(sequenceId),
      edit_(std::move(edit)),
      affectsDerivedOutput_(affectsDerivedOutput) {}

bool SequenceEdit::Apply(Project& project) {
  nothingToDo_ = false;
  refusal_.reset();
  if (applied_) {
    Sequence* sequence = project.FindSequence(sequenceId_);
    if (sequence == nullptr) {
      refusal_ = MakeRefusal(RefusalCode::SequenceMissing, SequenceRef(sequenceId_));
      return false;
    }
    RestoreThroughHistory(*sequence, after_, before_);
    return true;
  }

  // Shared with the project so that every change the edit function makes outside the
  // sequence must detach, which ChangedOnlySequence then sees. Taken before the
  // sequence is looked up, so the sequence list the edit writes is the project's own.
  const Project untouched = project;
  Sequence* sequence = project.FindSequence(sequenceId_);
  if (sequence == nullptr) {
    refusal_ = MakeRefusal(RefusalCode::SequenceMissing, SequenceRef(sequenceId_));
    return false;
  }
  before_ = sequence->Content();
  changes_ = ClipPlaybackChanges(*sequence);

  Refusal why;
  const EditResult result = edit_ ? edit_(project, *sequence, why) : EditResult::Failed;

  if (!ChangedOnlySequence(untouched, project, sequenceId_)) {
    assert(false && "a sequence edit changed the project outside its sequence; make it a project edit");
    RestoreProjectKeepingIds(project, untouched);
    refusal_ = MakeRefusal(RefusalCode::EditFault, SequenceRef(sequenceId_));
    return false;
  }
  if (!ChangedOnlyContent(*std::as_const(untouched).FindSequence(sequenceId_), *sequence)) {
    assert(false && "a sequence edit changed the sequence's id, format or kind; make it a project edit");
    RestoreProjectKeepingIds(project, untouched);
    refusal_ = MakeRefusal(RefusalCode::EditFault, SequenceRef(sequenceId_));
    return false;
  }
  // An edit that asked for an id when none was left did not get what it needed, whatever
  // it answered (a group without id is no group): nothing of it stays.
  if (project.IdRefusals() != untouched.IdRefusals()) {
    RestoreProjectKeepingIds(project, untouched);
    refusal_ = MakeRefusal(RefusalCode::IdsExhausted, SequenceRef(sequenceId_));
    return false;
  }
  if (result != EditResult::Changed) {
    Restore(*sequence, before_);
    nothingToDo_ = result == EditResult::Unchanged;
    if (why.code == RefusalCode::None) {
      why = MakeRefusal(nothingToDo_ ? RefusalCode::NothingToDo : RefusalCode::Refused, SequenceRef(sequenceId_));
    }
    refusal_ = std::move(why);
    return false;
  }
  for (Track* track : sequence->AllTracks()) track->ReanchorTransitions();
  DropBondsWithOneMember(*sequence);
  if (const InvariantRule broken = sequence->BrokenInvariant(); broken != InvariantRule::None) {
    Restore(*sequence, before_);
    refusal_ = BrokenInvariantRefusal(broken, SequenceRef(sequenceId_));
    return false;
  }
  changes_.Merge(ClipPlaybackChanges(*sequence));
  after_ = sequence->Content();
  applied_ = true;
  return true;
}

bool SequenceEdit::Revert(Project& project) {
  Sequence* sequence = project.FindSequence(sequenceId_);
  if (sequence == nullptr) return false;
  RestoreThroughHistory(*sequence, before_, after_);
  return true;
}

uint64_t SequenceEdit::MemoryCost() const {
  return 640 + static_cast<uint64_t>(changes_.ranges.capacity()) * sizeof(PlaybackChangeRange);
}

void SequenceEdit::AbsorbNewer(const SequenceEdit& newer) {
  after_ = newer.after_;
  changes_.Merge(newer.changes_);
  applied_ = true;
}

void SequenceEdit::Restore(Sequence& sequence, const SequenceContent& content) {
  SequenceContent& d = sequence.Write();
  d = content;
  d.workAreaIn = std::max<int64_t>(d.workAreaIn, 0);
  d.workAreaOut = std::max(d.workAreaOut, d.workAreaIn);
}

void SequenceEdit::RestoreThroughHistory(Sequence& sequence, const SequenceContent& target,
                                         const SequenceContent& other) {
  const Sequence live = sequence;  // shares the record; the restore below detaches
  Restore(sequence, target);
  Sequence otherSide = sequence;
  Restore(otherSide, other);
  KeepLiveTrackChoices(sequence, otherSide, live);
}

PlaybackChangeSet SequenceEdit::ClipPlaybackChanges(const Sequence& sequence) const {
  const uint64_t clipId = PlaybackClipId();
  if (clipId == 0) return PlaybackChangeSet::Everything();
  const Track* track = sequence.FindTrackOfClip(clipId);
  const Clip* clip = track ? track->FindClip(clipId) : nullptr;
  if (clip == nullptr || track->Transitions().size() > kMaxTransitionsScanned) return WholeSequence(sequence.Id());
  int64_t start = clip->timelineStart;
  int64_t end = EndOf(clip->timelineStart, clip->timelineDuration);
  for (const Transition& transition : track->Transitions()) {
    if (transition.outgoingClipId != clipId && transition.incomingClipId != clipId) continue;
    const int64_t from = transition.Start();
    start = std::min(start, from);
    end = std::max(end, EndOf(from, transition.duration));
  }
  if (start >= end) return WholeSequence(sequence.Id());
  PlaybackChangeSet set;
  set.ranges.push_back({sequence.Id(), start, end});
  return set;
}

// ---- ParameterEdit -----------------------------------------------------------------------

ParameterEdit::ParameterEdit(std::wstring label, uint64_t sequenceId, uint64_t clipId, ParamId paramId, int64_t time,
                             EditFunction edit)
    : SequenceEdit(std::move(label), sequenceId, std::move(edit)), clipId_(clipId), paramId_(paramId), time_(time) {}

bool ParameterEdit::CoalesceWith(const ProjectCommand& newer) {
  const auto* other = dynamic_cast<const ParameterEdit*>(&newer);
  if (other == nullptr || other->clipId_ != clipId_ || other->paramId_ != paramId_ || other->time_ != time_) {
    return false;
  }
  AbsorbNewer(*other);
  return true;
}

// ---- Helpers -----------------------------------------------------------------------------

bool ChangedOnlyContent(const Sequence& before, const Sequence& after) {
  if (before.DataIdentity() == after.DataIdentity()) return true;
  // Everything but the content, playhead and selection must be as it was, including
  // fields added to the record later; the content copy shares the track data.
  Sequence::Data rest = after.Read();
  static_cast<SequenceContent&>(rest) = before.Content();
  rest.playhead = before.Read().playhead;
  rest.selection = before.Read().selection;
  return rest == before.Read();
}

bool ChangedOnlySequence(const Project& before, const Project& after, uint64_t sequenceId) {
  // The modified mark is left out: the undo stack owns it.
  if (before.Name() != after.Name() || before.Path() != after.Path() || !(before.FileState() == after.FileState()) ||
      before.ActiveSequenceId() != after.ActiveSequenceId()) {
    return false;
  }
  if (&before.Media() != &after.Media() || &before.MediaIdPositions() != &after.MediaIdPositions() ||
      &before.MediaPathPositions() != &after.MediaPathPositions() ||
      &before.GraphicDefinitions() != &after.GraphicDefinitions() ||
      &before.CaptionStyles() != &after.CaptionStyles() || &before.Bins() != &after.Bins()) {
    return false;
  }
  const std::vector<Sequence>& a = before.Sequences();
  const std::vector<Sequence>& b = after.Sequences();
  if (&a == &b) return true;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].Id() != b[i].Id()) return false;
    if (a[i].Id() != sequenceId && a[i].DataIdentity() != b[i].DataIdentity()) return false;
  }
  return true;
}

void RestoreProjectKeepingIds(Project& project, const Project& before) {
  const uint64_t drawn = project.IdCounter();
  project = before;
  if (drawn > project.IdCounter()) project.NoteId(drawn);
}

Track* AppendTrack(Project& project, Sequence& sequence, TrackKind kind) {
  const bool known = kind == TrackKind::Vuzer || kind == TrackKind::Audio || kind == TrackKind::Transcript;
  const uint64_t id = known ? project.AllocateId() : 0;
  if (known && id == 0) return nullptr;  // no id left: no track
  switch (kind) {
    case TrackKind::Vuzer:
      sequence.AddVideoTrack(id, L"V" + std::to_wstring(sequence.Read().videoTracks.size() + 1));
      break;
    case TrackKind::Audio:
      sequence.AddAudioTrack(id, L"A" + std::to_wstring(sequence.Read().audioTracks.size() + 1));
      break;
    case TrackKind::Transcript:
      sequence.AddTranscriptTrack(id, L"Transcript " + std::to_wstring(sequence.Read().transcriptTracks.size() + 1));
      break;
  }
  sequence.NormalizeActiveTracks();
  // Looked up again: normalizing may have detached the record and moved the tracks.
  return id == 0 ? nullptr : sequence.FindTrack(id);
}

}  // namespace mt::project
