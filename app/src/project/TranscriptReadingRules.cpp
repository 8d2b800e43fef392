#include "project/TranscriptReadingRules.h"

#include "project/Sequence.h"
#include "project/Track.h"

namespace mt::project {

TranscriptRules ResolveTranscriptRules(const Sequence& sequence, const Transcript& transcript) {
  if (sequence.Read().readingRules) return *sequence.Read().readingRules;
  return RulesForWords(transcript.words);
}

const Track* CaptionRowFor(const Sequence& sequence) {
  const uint64_t sourceId = sequence.Read().captions.sourceTrack;
  if (sourceId != 0) {
    const Track* source = sequence.FindTrack(sourceId);
    if (source != nullptr && source->Kind() == TrackKind::Transcript) return source->Read().enabled ? source : nullptr;
  }
  for (const Track& track : sequence.TracksOfKind(TrackKind::Transcript))
    if (track.Read().enabled) return &track;
  return nullptr;
}

TranscriptRules ResolveTranscriptRules(const Sequence& sequence) {
  if (sequence.Read().readingRules) return *sequence.Read().readingRules;
  const Track* row = CaptionRowFor(sequence);
  if (row == nullptr) return TranscriptRules{};
  for (const auto& clip : row->Clips()) {
    if (clip->kind == ClipKind::Transcript && clip->enabled && !clip->Extras().transcript.words.empty())
      return RulesForWords(clip->Extras().transcript.words);
  }
  return TranscriptRules{};
}

const Track* CaptionSourceTrack(const Sequence& sequence) {
  return sequence.Read().captions.enabled ? CaptionRowFor(sequence) : nullptr;
}

const Clip* CaptionClipAt(const Sequence& sequence, int64_t t) {
  const Track* track = CaptionSourceTrack(sequence);
  if (track == nullptr) return nullptr;
  const Clip* clip = track->ClipAt(t);
  return clip != nullptr && clip->kind == ClipKind::Transcript && clip->enabled ? clip : nullptr;
}

}  // namespace mt::project
