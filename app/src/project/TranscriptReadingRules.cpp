#include "project/TranscriptReadingRules.h"

#include "project/Sequence.h"
#include "project/Track.h"

namespace mt::project {
namespace {

bool IsCjk(wchar_t c) {
  const auto u = static_cast<uint32_t>(c);
  return (u >= 0x3040 && u < 0x3100) || (u >= 0x3400 && u < 0xA000) || (u >= 0xAC00 && u < 0xD7B0);
}

}  // namespace

TranscriptRules CjkTranscriptRules() {
  TranscriptRules rules;
  rules.charsPerLine = 16;
  rules.charsPerSecond = 8.0;
  return rules;
}

TranscriptRules RulesForWords(const std::vector<TranscriptWord>& words) {
  uint64_t total = 0;
  uint64_t cjk = 0;
  for (const TranscriptWord& word : words) {
    total += word.text.size();
    for (wchar_t c : word.text) cjk += IsCjk(c) ? 1 : 0;
  }
  if (total > 0 && 2 * cjk >= total) return CjkTranscriptRules();
  return TranscriptRules{};
}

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

}  // namespace mt::project
