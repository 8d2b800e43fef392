#include "project/captions/TranscriptRules.h"

#include "framework/core/Time.h"
#include "project/captions/CaptionLines.h"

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

bool CueTooFast(const std::vector<TranscriptWord>& words, const TranscriptCueView& cue, const TranscriptRules& rules) {
  if (cue.firstWord >= cue.endWord) return false;
  const int64_t length = cue.end - cue.start;
  if (length < 1) return true;
  const std::wstring text = CueText(words, cue);
  if (text.empty()) return false;
  const double seconds = static_cast<double>(length) / static_cast<double>(zk::kTicksPerSecond);
  return static_cast<double>(text.size()) / seconds > rules.charsPerSecond + 1e-9;
}

bool CueTooFast(const Transcript& transcript, const TranscriptCueView& cue, const TranscriptRules& rules) {
  return CueTooFast(ExpandPhraseWords(transcript.words), cue, rules);
}

}  // namespace mt::project
