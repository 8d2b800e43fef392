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

int64_t EndOf(int64_t start, int64_t duration) {
    int64_t end = 0;
    if (__builtin_add_overflow(start, duration, &end)) return duration > 0 ? kPlaybackRangeMax : kPlaybackRangeMin;
    return end;
}

}  // namespace

// ---- Snapshot ----------------------------------------------------------------------------

SequenceEdit::Snapshot SequenceEdit::Snapshot::Capture(const Sequence& sequence) {
    const Sequence::Data& d = sequence.Read();
    Snapshot s;
    s.videoTracks = d.videoTracks;
    s.transcriptTracks = d.transcriptTracks;
    s.audioTracks = d.audioTracks;
    s.markers = d.markers;
    s.transcriptGroups = d.transcriptGroups;
    s.activeVideoTrack = d.activeVideoTrack;
    s.activeTranscriptTrack = d.activeTranscriptTrack;
    s.activeAudioTrack = d.activeAudioTrack;
    s.transcriptLocale = d.transcriptLocale;
    s.captions = d.captions;
    s.readingRules = d.readingRules;
    s.inPoint = d.inPoint;
    s.outPoint = d.outPoint;
    s.workAreaIn = d.workAreaIn;
    s.workAreaOut = d.workAreaOut;
    return s;
}

void SequenceEdit::Snapshot::RestoreInto(Sequence& sequence) const {
    Sequence::Data& d = sequence.Write();
    d.videoTracks = videoTracks;
    d.transcriptTracks = transcriptTracks;
    d.audioTracks = audioTracks;
    // An empty snapshot has no lists; a sequence always has them.
    d.markers = markers ? markers : std::make_shared<Sequence::MarkerList>();
    d.transcriptGroups = transcriptGroups ? transcriptGroups : std::make_shared<Sequence::TranscriptGroupList>();
    d.activeVideoTrack = activeVideoTrack;
    d.activeTranscriptTrack = activeTranscriptTrack;
    d.activeAudioTrack = activeAudioTrack;
    d.transcriptLocale = transcriptLocale;
    d.captions = captions;
    d.readingRules = readingRules;
    d.inPoint = inPoint;
    d.outPoint = outPoint;
    d.workAreaIn = std::max<int64_t>(workAreaIn, 0);
    d.workAreaOut = std::max(workAreaOut, d.workAreaIn);
}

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
    before_ = Snapshot::Capture(*sequence);
    changes_ = ClipPlaybackChanges(*sequence);

    Refusal why;
    const EditResult result = edit_ ? edit_(project, *sequence, why) : EditResult::Failed;

    if (!ChangedOnlySequence(untouched, project, sequenceId_)) {
        assert(false && "a sequence edit changed the project outside its sequence; make it a project edit");
        RestoreProjectKeepingIds(project, untouched);
        refusal_ = MakeRefusal(RefusalCode::EditFault, SequenceRef(sequenceId_));
        return false;
    }
    if (result != EditResult::Changed) {
        before_.RestoreInto(*sequence);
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
        before_.RestoreInto(*sequence);
        refusal_ = BrokenInvariantRefusal(broken, SequenceRef(sequenceId_));
        return false;
    }
    changes_.Merge(ClipPlaybackChanges(*sequence));
    after_ = Snapshot::Capture(*sequence);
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

void SequenceEdit::RestoreThroughHistory(Sequence& sequence, const Snapshot& target, const Snapshot& other) {
    const Sequence live = sequence;  // shares the record; the restore below detaches
    target.RestoreInto(sequence);
    Sequence otherSide = sequence;
    other.RestoreInto(otherSide);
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
    uint64_t id = 0;
    switch (kind) {
        case TrackKind::Vuzer:
            id = project.AllocateId();
            sequence.AddVideoTrack(id, L"V" + std::to_wstring(sequence.Read().videoTracks.size() + 1));
            break;
        case TrackKind::Audio:
            id = project.AllocateId();
            sequence.AddAudioTrack(id, L"A" + std::to_wstring(sequence.Read().audioTracks.size() + 1));
            break;
        case TrackKind::Transcript:
            id = project.AllocateId();
            sequence.AddTranscriptTrack(id,
                                        L"Transcript " + std::to_wstring(sequence.Read().transcriptTracks.size() + 1));
            break;
    }
    sequence.NormalizeActiveTracks();
    // Looked up again: normalizing may have detached the record and moved the tracks.
    return id == 0 ? nullptr : sequence.FindTrack(id);
}

}  // namespace mt::project
