#include "project/commands/text/TranscriptCommands.h"

#include <algorithm>
#include <utility>

#include "framework/core/Time.h"
#include "project/Clip.h"
#include "project/Project.h"
#include "project/Sequence.h"
#include "project/Track.h"
#include "project/TranscriptClips.h"

namespace mt::project::commands {
namespace {

// The transcript clip with the id, for writing, when its track exists and is unlocked.
Clip* EditableTranscriptClip(Sequence& sequence, uint64_t clipId) {
  const Track* holder = std::as_const(sequence).FindTrackOfClip(clipId);
  if (holder == nullptr || holder->Read().locked) return nullptr;
  const Clip* clip = holder->FindClip(clipId);
  if (clip == nullptr || clip->kind != ClipKind::Transcript) return nullptr;
  return sequence.FindTrackOfClip(clipId)->FindClip(clipId);
}

const Clip* ReadableTranscriptClip(const Sequence& sequence, uint64_t clipId) {
  const Track* holder = sequence.FindTrackOfClip(clipId);
  if (holder == nullptr || holder->Read().locked) return nullptr;
  const Clip* clip = holder->FindClip(clipId);
  return clip != nullptr && clip->kind == ClipKind::Transcript ? clip : nullptr;
}

// Words and breaks as every stored transcript keeps them.
void NormalizeTranscript(Transcript& transcript) {
  MakeTranscriptWordsMonotonic(transcript.words);
  NormalizeBreakTicks(transcript.breakTicks);
}

int64_t FloorToFrame(int64_t ticks, zk::Rational rate) {
  if (rate.num == 0 || rate.den == 0) return 0;
  return zk::FrameToTicks(zk::TicksToFrame(ticks, rate), rate);
}

// The first transcript clip bonded to the audio clip, in LinkedClips order.
uint64_t BondedTranscriptClip(const Sequence& sequence, const Clip& audio) {
  if (audio.linkGroupId == 0) return 0;
  for (uint64_t id : sequence.LinkedClips(audio.id)) {
    const Clip* candidate = sequence.FindClip(id);
    if (candidate != nullptr && IsTranscriptLinkedToAudio(*candidate, audio)) return id;
  }
  return 0;
}

void FinishTranscribe(Sequence& sequence, uint64_t trackId, const Transcript& transcript, bool generateCaptions) {
  sequence.SetTranscriptLocale(transcript.locale);
  if (!generateCaptions) return;
  Track* track = sequence.FindTrack(trackId);
  if (track != nullptr) track->Write().enabled = true;
  sequence.Write().captions.enabled = true;
  sequence.Write().captions.sourceTrack = trackId;
}

EditResult ApplyTranscriptEdit(Project& project, Sequence& sequence, uint64_t audioClipId, const Transcript& transcript,
                               bool generateCaptions) {
  const Track* audioTrack = std::as_const(sequence).FindTrackOfClip(audioClipId);
  if (audioTrack == nullptr || audioTrack->Read().locked) return EditResult::Failed;
  const Clip* found = audioTrack->FindClip(audioClipId);
  if (found == nullptr || found->kind != ClipKind::Audio) return EditResult::Failed;
  const Clip audio = *found;

  if (const uint64_t bondedId = BondedTranscriptClip(sequence, audio); bondedId != 0) {
    const Track* holder = std::as_const(sequence).FindTrackOfClip(bondedId);
    if (holder == nullptr || holder->Read().locked) return EditResult::Failed;
    const uint64_t trackId = holder->Id();
    const Clip& bonded = *holder->FindClip(bondedId);
    const SequenceCaptions& captions = sequence.Read().captions;
    const bool showsCaptions =
        bonded.enabled && holder->Read().enabled && captions.enabled && captions.sourceTrack == trackId;
    if ((!generateCaptions || showsCaptions) && sequence.Read().transcriptLocale == transcript.locale &&
        bonded.Extras().transcript == transcript && !bonded.Extras().transcript.userEdited)
      return EditResult::Unchanged;
    Clip* clip = sequence.FindTrack(trackId)->FindClip(bondedId);
    clip->MutableExtras().transcript = transcript;
    clip->MutableExtras().transcript.userEdited = false;
    if (generateCaptions) clip->enabled = true;
    FinishTranscribe(sequence, trackId, transcript, generateCaptions);
    return EditResult::Changed;
  }

  uint64_t link = audio.linkGroupId;
  if (link == 0) {
    link = project.AllocateId();
    if (link == 0) return EditResult::Failed;
    sequence.FindTrackOfClip(audioClipId)->FindClip(audioClipId)->linkGroupId = link;
  }
  Track* track = AppendTrack(project, sequence, TrackKind::Transcript);
  if (track == nullptr) return EditResult::Failed;
  const uint64_t trackId = track->Id();
  Clip clip;
  clip.id = project.AllocateId();
  if (clip.id == 0) return EditResult::Failed;
  clip.kind = ClipKind::Transcript;
  clip.timelineStart = audio.timelineStart;
  clip.timelineDuration = audio.timelineDuration;
  clip.sourceIn = audio.sourceIn;
  clip.sourceOut = audio.sourceOut;
  clip.speed = audio.speed;
  clip.SyncDurationToSource(sequence.FrameRate());
  clip.linkGroupId = link;
  clip.MutableExtras().transcript = transcript;
  clip.MutableExtras().transcript.userEdited = false;
  clip.name = audio.name.empty() ? L"Transcript" : audio.name;
  if (!sequence.FindTrack(trackId)->Insert(std::move(clip))) return EditResult::Failed;
  FinishTranscribe(sequence, trackId, transcript, generateCaptions);
  return EditResult::Changed;
}

}  // namespace

void NormalizeBreakTicks(std::vector<int64_t>& breaks) {
  std::sort(breaks.begin(), breaks.end());
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
}

TranscriptEdit::TranscriptEdit(std::wstring label, uint64_t sequenceId, uint64_t clipId, EditFunction edit)
    : SequenceEdit(std::move(label), sequenceId, std::move(edit)), clipId_(clipId) {}

bool TranscriptEdit::CoalesceWith(const ProjectCommand& newer) {
  const auto* other = dynamic_cast<const TranscriptEdit*>(&newer);
  if (other == nullptr || other->clipId_ != clipId_) return false;
  AbsorbNewer(*other);
  return true;
}

TranscribeEdit::TranscribeEdit(std::wstring label, uint64_t sequenceId, EditFunction edit, uint64_t coalescingKey)
    : SequenceEdit(std::move(label), sequenceId, std::move(edit)), key_(coalescingKey) {}

bool TranscribeEdit::CoalesceWith(const ProjectCommand& newer) {
  const auto* other = dynamic_cast<const TranscribeEdit*>(&newer);
  if (other == nullptr || key_ == 0 || other->key_ != key_) return false;
  AbsorbNewer(*other);
  return true;
}

ProjectCommandPtr SetTranscriptWords(uint64_t sequenceId, uint64_t clipId, std::vector<TranscriptWord> words,
                                     std::wstring label) {
  MakeTranscriptWordsMonotonic(words);
  return std::make_unique<TranscriptEdit>(label.empty() ? L"Edit Transcript" : std::move(label), sequenceId, clipId,
                                          [clipId, words = std::move(words)](Project&, Sequence& sequence) {
                                            const Clip* current = ReadableTranscriptClip(sequence, clipId);
                                            if (current == nullptr) return EditResult::Failed;
                                            if (current->Extras().transcript.words == words)
                                              return EditResult::Unchanged;
                                            Transcript& transcript =
                                                EditableTranscriptClip(sequence, clipId)->MutableExtras().transcript;
                                            transcript.words = words;
                                            transcript.userEdited = true;
                                            return EditResult::Changed;
                                          });
}

ProjectCommandPtr SetTranscriptBreaks(uint64_t sequenceId, uint64_t clipId, std::vector<int64_t> breaks,
                                      std::wstring label) {
  NormalizeBreakTicks(breaks);
  return std::make_unique<SequenceEdit>(label.empty() ? L"Split Cue" : std::move(label), sequenceId,
                                        [clipId, breaks = std::move(breaks)](Project&, Sequence& sequence) {
                                          const Clip* current = ReadableTranscriptClip(sequence, clipId);
                                          if (current == nullptr) return EditResult::Failed;
                                          if (current->Extras().transcript.breakTicks == breaks)
                                            return EditResult::Unchanged;
                                          Transcript& transcript =
                                              EditableTranscriptClip(sequence, clipId)->MutableExtras().transcript;
                                          transcript.breakTicks = breaks;
                                          transcript.userEdited = true;
                                          return EditResult::Changed;
                                        });
}

ProjectCommandPtr SetTranscriptDocument(uint64_t sequenceId, uint64_t clipId, Transcript transcript, std::wstring label,
                                        bool coalesce) {
  NormalizeTranscript(transcript);
  std::wstring name = label.empty() ? L"Edit Transcript" : std::move(label);
  SequenceEdit::EditFunction edit = [clipId, transcript = std::move(transcript)](Project&, Sequence& sequence) {
    const Clip* current = ReadableTranscriptClip(sequence, clipId);
    if (current == nullptr) return EditResult::Failed;
    Transcript compared = transcript;
    compared.userEdited = current->Extras().transcript.userEdited;
    if (compared == current->Extras().transcript) return EditResult::Unchanged;
    compared.userEdited = true;
    EditableTranscriptClip(sequence, clipId)->MutableExtras().transcript = std::move(compared);
    return EditResult::Changed;
  };
  if (coalesce) return std::make_unique<TranscriptEdit>(std::move(name), sequenceId, clipId, std::move(edit));
  return std::make_unique<SequenceEdit>(std::move(name), sequenceId, std::move(edit));
}

ProjectCommandPtr SetTranscriptLocale(uint64_t sequenceId, uint64_t clipId, std::wstring locale) {
  return std::make_unique<SequenceEdit>(
      L"Set Language", sequenceId, [clipId, locale = std::move(locale)](Project&, Sequence& sequence) {
        if (clipId == 0) {
          if (sequence.Read().transcriptLocale == locale) return EditResult::Unchanged;
          sequence.SetTranscriptLocale(locale);
          return EditResult::Changed;
        }
        const Clip* current = ReadableTranscriptClip(sequence, clipId);
        if (current == nullptr) return EditResult::Failed;
        if (current->Extras().transcript.locale == locale) return EditResult::Unchanged;
        EditableTranscriptClip(sequence, clipId)->MutableExtras().transcript.locale = locale;
        return EditResult::Changed;
      });
}

ProjectCommandPtr ApplyTranscript(uint64_t sequenceId, uint64_t audioClipId, Transcript transcript,
                                  uint64_t coalescingKey, bool generateCaptions) {
  NormalizeTranscript(transcript);
  return std::make_unique<TranscribeEdit>(
      generateCaptions ? L"Generate Captions" : L"Transcribe", sequenceId,
      [audioClipId, transcript = std::move(transcript), generateCaptions](Project& project, Sequence& sequence) {
        return ApplyTranscriptEdit(project, sequence, audioClipId, transcript, generateCaptions);
      },
      coalescingKey);
}

ProjectCommandPtr AddTranscriptClip(uint64_t sequenceId, uint64_t trackId, int64_t start, int64_t duration) {
  return std::make_unique<SequenceEdit>(L"Add Transcript Clip", sequenceId, [=](Project& project, Sequence& sequence) {
    uint64_t target = trackId;
    if (std::as_const(sequence).FindTrack(target) == nullptr) {
      const Track* made = AppendTrack(project, sequence, TrackKind::Transcript);
      if (made == nullptr) return EditResult::Failed;
      target = made->Id();
    }
    const Track* track = std::as_const(sequence).FindTrack(target);
    if (track->Kind() != TrackKind::Transcript || track->Read().locked) return EditResult::Failed;
    const zk::Rational rate = sequence.FrameRate();
    const int64_t at = FloorToFrame(start, rate);
    const int64_t length = std::max(FloorToFrame(duration, rate), FrameLengthTicks(rate));
    if (!track->IsRangeFree(at, length, 0)) return EditResult::Failed;
    Clip clip;
    clip.id = project.AllocateId();
    if (clip.id == 0) return EditResult::Failed;
    clip.kind = ClipKind::Transcript;
    clip.timelineStart = at;
    clip.timelineDuration = length;
    clip.sourceIn = 0;
    clip.sourceOut = length;
    clip.name = L"Transcript";
    return sequence.FindTrack(target)->Insert(std::move(clip)) ? EditResult::Changed : EditResult::Failed;
  });
}

}  // namespace mt::project::commands
