#include "project/captions/Transcript.h"

#include <algorithm>

#include "framework/core/Time.h"

namespace mt::project {
namespace {

bool IsTokenSpace(wchar_t c) {
  return c == L'\t' || c == L'\n' || c == L'\r' || c == L' ';
}

std::vector<std::wstring> Tokens(const std::wstring& text) {
  std::vector<std::wstring> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsTokenSpace(text[i])) ++i;
    size_t end = i;
    while (end < text.size() && !IsTokenSpace(text[end])) ++end;
    if (end > i) tokens.emplace_back(text.substr(i, end - i));
    i = end;
  }
  return tokens;
}

}  // namespace

bool IsEmptyCueStyleOverride(const TranscriptCueStyleOverride& entry) noexcept {
  const bool inheritPreset = !entry.preset || *entry.preset == 0;
  const bool inheritAlign = !entry.align || *entry.align == 0;
  return inheritPreset && inheritAlign && !entry.bold && !entry.italic;
}

void MakeTranscriptWordsMonotonic(std::vector<TranscriptWord>& words) {
  if (words.empty()) return;
  words[0].sourceEnd = std::max(words[0].sourceEnd, words[0].sourceStart);
  for (size_t i = 1; i < words.size(); ++i) {
    words[i].sourceStart = std::max(words[i].sourceStart, words[i - 1].sourceStart);
    words[i].sourceEnd = std::max(words[i].sourceEnd, words[i].sourceStart);
  }
}

uint64_t TranscriptWordIndexAtSource(const std::vector<TranscriptWord>& words, int64_t sourceTime) {
  if (words.empty()) return 0;
  for (size_t i = 0; i < words.size(); ++i) {
    if (sourceTime < words[i].sourceEnd) return i;
    if (i + 1 < words.size() && sourceTime < words[i + 1].sourceStart) return i + 1;
  }
  return words.size() - 1;
}

std::vector<TranscriptWord> ExpandPhraseWords(const std::vector<TranscriptWord>& words) {
  std::vector<TranscriptWord> expanded;
  expanded.reserve(words.size());
  for (const TranscriptWord& word : words) {
    std::vector<std::wstring> tokens = Tokens(word.text);
    if (tokens.empty()) {
      expanded.push_back(word);
      continue;
    }
    if (tokens.size() == 1) {
      TranscriptWord single = word;
      single.text = std::move(tokens[0]);
      expanded.push_back(std::move(single));
      continue;
    }
    int64_t total = 0;
    for (const std::wstring& token : tokens) total += static_cast<int64_t>(token.size());
    const int64_t span = std::max<int64_t>(0, word.sourceEnd - word.sourceStart);
    int64_t start = word.sourceStart;
    for (size_t k = 0; k < tokens.size(); ++k) {
      TranscriptWord part;
      part.confidence = word.confidence;
      part.timeInterpolated = word.timeInterpolated;
      part.sourceStart = start;
      if (k + 1 < tokens.size()) {
        const int64_t length =
            std::max<int64_t>(1, zk::detail::MulDivTruncate(span, static_cast<int64_t>(tokens[k].size()), total));
        part.sourceEnd = zk::SaturatingAdd(start, length);
      } else {
        part.sourceEnd = std::max(word.sourceEnd, start);
      }
      part.text = std::move(tokens[k]);
      start = part.sourceEnd;
      expanded.push_back(std::move(part));
    }
  }
  return expanded;
}

}  // namespace mt::project
