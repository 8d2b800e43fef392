#include "project/commands/text/CaptionDraftApply.h"

#include <algorithm>
#include <map>
#include <utility>

#include "project/Project.h"
#include "project/Track.h"
#include "project/TranscriptClips.h"
#include "project/commands/text/TranscriptSrtImport.h"
#include "project/commands/text/detail/PrivateCopyEdit.h"
#include "project/edit/SequenceEdit.h"

namespace mt::project::commands {
namespace {

// What is left of the budget; every charge must fit into it.
class Budget {
 public:
  bool Charge(uint64_t count, uint64_t unit) {
    if (unit != 0 && count > left_ / unit) return false;
    left_ -= count * unit;
    return true;
  }
  bool ChargeText(const std::string& text) { return Charge(text.capacity(), sizeof(char)); }
  bool ChargeText(const std::wstring& text) { return Charge(text.capacity(), sizeof(wchar_t)); }
  bool ChargeTranscript(const Transcript& t) {
    if (!Charge(t.words.capacity(), sizeof(TranscriptWord)) || !Charge(t.breakTicks.capacity(), sizeof(int64_t)) ||
        !Charge(t.cueStyleOverrides.capacity(), sizeof(TranscriptCueStyleOverride)) || !ChargeText(t.locale))
      return false;
    return std::all_of(t.words.begin(), t.words.end(), [this](const TranscriptWord& w) { return ChargeText(w.text); });
  }

 private:
  uint64_t left_ = kMaxDraftSourceBytes;
};

bool SameRate(zk::Rational a, zk::Rational b) {
  return static_cast<__int128>(a.num) * b.den == static_cast<__int128>(b.num) * a.den;
}

bool MatchesSnapshot(const Clip& clip, const CaptionClipSnapshot& s) {
  return clip.id == s.clipId && clip.sourceId == s.sourceId && clip.streamIndex == s.streamIndex &&
         clip.sourceIn == s.sourceIn && clip.sourceOut == s.sourceOut && clip.timelineStart == s.timelineStart &&
         clip.timelineDuration == s.timelineDuration && clip.speed.reverse == s.reverse &&
         clip.speed.preservePitch == s.preservePitch && clip.linkGroupId == s.linkGroupId &&
         SameRate(clip.speed.rate, s.rate);
}

struct DraftState {
  std::vector<CaptionEffectTarget> targets;
  uint64_t sourceTrackId = 0;
  CaptionStyle style;
  TranscriptRules rules;
  std::vector<CaptionTranscriptSource> transcriptSources;
  std::vector<CaptionRecognizedSource> recognizedSources;
  std::shared_ptr<std::vector<CaptionEffectTarget>> results;
};

EditResult DraftEdit(Project& project, Sequence& sequence, DraftState& draft, Refusal& why) {
  const uint64_t sequenceId = sequence.Id();
  std::vector<RecognizedTranscript> collected;
  for (size_t k = 0; k < draft.recognizedSources.size(); ++k) {
    const CaptionRecognizedSource& source = draft.recognizedSources[k];
    const uint64_t clipId = source.recognized.clipId;
    const Clip* clip = std::as_const(sequence).FindClip(clipId);
    if (source.draftTrackId == 0 || clip == nullptr || source.recognized.transcript.words.empty())
      return Refuse(why, RefusalCode::ClipMissing, ClipRef(clipId));
    if (!MatchesSnapshot(*clip, source.clip) || BondedTranscriptsOf(sequence, clipId) != source.bondedTranscripts)
      return Refuse(&why, RefusalCode::DocumentMovedOn, ClipRef(clipId),
                    L"The clip changed after it was transcribed. Prepare the captions again.");
    for (size_t j = 0; j < k; ++j)
      if (draft.recognizedSources[j].recognized.clipId == clipId)
        return Refuse(why, RefusalCode::ClipNamedTwice, ClipRef(clipId));
    for (const CaptionTranscriptSource& srt : draft.transcriptSources)
      if (srt.draftTrackId == source.draftTrackId) return Refuse(why, RefusalCode::Refused, ClipRef(clipId));
    collected.push_back(source.recognized);
  }

  Project copy = project;
  uint64_t reads = draft.sourceTrackId;
  for (const CaptionTranscriptSource& srt : draft.transcriptSources) {
    const CaptionTrack cues = srt.cues != nullptr ? *srt.cues : CaptionTrack();
    if (detail::ApplyInner(copy, ImportTranscriptSrt(sequenceId, 0, std::filesystem::u8path(srt.path), cues, nullptr),
                           &why) != detail::InnerOutcome::Applied)
      return why.code != RefusalCode::None ? EditResult::Failed : Refuse(why, RefusalCode::Refused);
    const Sequence* current = copy.FindSequence(sequenceId);
    if (current == nullptr || current->TracksOfKind(TrackKind::Transcript).empty())
      return Refuse(why, RefusalCode::Refused);
    if (draft.sourceTrackId == srt.draftTrackId) reads = current->TracksOfKind(TrackKind::Transcript).back().Id();
  }

  if (!draft.recognizedSources.empty()) {
    if (detail::ApplyInner(copy, ApplyTranscriptionResults(sequenceId, collected, {}), &why) ==
        detail::InnerOutcome::Failed)
      return why.code != RefusalCode::None ? EditResult::Failed : Refuse(why, RefusalCode::Refused);
    std::map<uint64_t, uint64_t> landed;
    const Sequence& current = *copy.FindSequence(sequenceId);
    for (const CaptionRecognizedSource& source : draft.recognizedSources) {
      const Clip* clip = current.FindClip(source.recognized.clipId);
      uint64_t track = 0;
      if (clip != nullptr) {
        for (uint64_t id : current.LinkedClips(clip->id)) {
          const Clip* candidate = current.FindClip(id);
          if (candidate != nullptr && IsTranscriptLinkedToAudio(*candidate, *clip)) {
            track = current.FindTrackOfClip(id)->Id();
            break;
          }
        }
      }
      if (track == 0) return Refuse(why, RefusalCode::Refused, ClipRef(source.recognized.clipId));
      const auto [at, inserted] = landed.emplace(source.draftTrackId, track);
      if (!inserted && at->second != track) return Refuse(why, RefusalCode::Refused, ClipRef(source.recognized.clipId));
      if (draft.sourceTrackId == source.draftTrackId) reads = track;
    }
  }

  auto inner = std::make_shared<std::vector<CaptionEffectTarget>>();
  if (detail::ApplyInner(copy, ApplyCaptionEffects(sequenceId, draft.targets, reads, draft.style, draft.rules, inner),
                         &why) == detail::InnerOutcome::Failed)
    return why.code != RefusalCode::None ? EditResult::Failed : Refuse(why, RefusalCode::Refused);

  if (detail::AdoptPrivateCopy(project, sequence, copy, why) == EditResult::Failed) return EditResult::Failed;
  if (draft.results) *draft.results = std::move(*inner);
  std::vector<CaptionTranscriptSource>().swap(draft.transcriptSources);
  std::vector<CaptionRecognizedSource>().swap(draft.recognizedSources);
  return EditResult::Changed;
}

}  // namespace

CaptionClipSnapshot SnapshotCaptionClip(const Clip& clip) {
  return {clip.id,
          clip.sourceId,
          clip.streamIndex,
          clip.sourceIn,
          clip.sourceOut,
          clip.timelineStart,
          clip.timelineDuration,
          clip.speed.rate,
          clip.speed.reverse,
          clip.speed.preservePitch,
          clip.linkGroupId};
}

std::vector<RecognizedTranscript> BondedTranscriptsOf(const Sequence& sequence, uint64_t clipId) {
  std::vector<RecognizedTranscript> bonded;
  const Clip* clip = sequence.FindClip(clipId);
  if (clip == nullptr) return bonded;
  for (uint64_t id : sequence.LinkedClips(clipId)) {
    const Clip* candidate = sequence.FindClip(id);
    if (candidate != nullptr && IsTranscriptLinkedToAudio(*candidate, *clip))
      bonded.push_back({id, candidate->Extras().transcript});
  }
  return bonded;
}

bool CaptionTranscriptSourcesWithinBudget(const std::vector<CaptionTranscriptSource>& transcriptSources,
                                          const std::vector<CaptionRecognizedSource>& recognizedSources) {
  if (transcriptSources.size() > kMaxDraftTranscriptSources || recognizedSources.size() > kMaxDraftRecognizedSources)
    return false;
  Budget budget;
  if (!budget.Charge(transcriptSources.capacity(), sizeof(CaptionTranscriptSource))) return false;
  for (size_t k = 0; k < transcriptSources.size(); ++k) {
    const CaptionTranscriptSource& source = transcriptSources[k];
    if (source.draftTrackId == 0 || source.cues == nullptr || source.cues->empty()) return false;
    for (size_t j = 0; j < k; ++j)
      if (transcriptSources[j].draftTrackId == source.draftTrackId) return false;
    if (!budget.ChargeText(source.path) || !budget.Charge(source.cues->capacity(), sizeof(CaptionCue))) return false;
    for (const CaptionCue& cue : *source.cues)
      if (!budget.ChargeText(cue.text)) return false;
  }
  if (!budget.Charge(recognizedSources.capacity(), sizeof(CaptionRecognizedSource))) return false;
  for (const CaptionRecognizedSource& source : recognizedSources) {
    if (!budget.ChargeTranscript(source.recognized.transcript) ||
        !budget.Charge(source.bondedTranscripts.capacity(), sizeof(RecognizedTranscript)))
      return false;
    for (const RecognizedTranscript& bonded : source.bondedTranscripts)
      if (!budget.ChargeTranscript(bonded.transcript)) return false;
  }
  return true;
}

ProjectCommandPtr ApplyCaptionEffectsWithSources(uint64_t sequenceId, std::vector<CaptionEffectTarget> targets,
                                                 uint64_t sourceTrackId, CaptionStyle style, TranscriptRules rules,
                                                 std::vector<CaptionTranscriptSource> transcriptSources,
                                                 std::shared_ptr<std::vector<CaptionEffectTarget>> results,
                                                 std::vector<CaptionRecognizedSource> recognizedSources) {
  if (transcriptSources.empty() && recognizedSources.empty())
    return ApplyCaptionEffects(sequenceId, std::move(targets), sourceTrackId, std::move(style), rules,
                               std::move(results));
  if (sequenceId == 0 || targets.empty() || !CaptionTranscriptSourcesWithinBudget(transcriptSources, recognizedSources))
    return nullptr;
  auto draft = std::make_shared<DraftState>(DraftState{std::move(targets), sourceTrackId, std::move(style), rules,
                                                       std::move(transcriptSources), std::move(recognizedSources),
                                                       std::move(results)});
  return std::make_unique<SequenceEdit>(L"Apply Captions", sequenceId,
                                        [draft](Project& project, Sequence& sequence, Refusal& why) {
                                          return DraftEdit(project, sequence, *draft, why);
                                        });
}

}  // namespace mt::project::commands
