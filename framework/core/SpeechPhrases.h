#pragma once
// Tolerant matching of transcribed words against spoken phrases, used to find
// filler words such as "um" in a transcript. Pure functions, safe on any
// thread; the built-in filler list is made once on first use.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// A run of matched words: the index of its first word and how many it covers.
struct SpeechPhraseMatch {
  uint64_t firstWord = 0;
  uint64_t wordCount = 0;

  friend bool operator==(const SpeechPhraseMatch&, const SpeechPhraseMatch&) = default;
};

// Drops everything before the first and after the last letter or digit, then
// lower-cases: "Don't!" -> "don't", "...um," -> "um", "--" -> "".
std::wstring NormalizeSpeechWord(std::wstring_view word);

// The default filler phrases of a language ("en", "en-US", "en_GB" or empty
// give the English list); empty for languages without one.
std::span<const std::wstring> DefaultFillerPhrases(std::wstring_view language);

// Finds the phrases in the words, in word order, without overlaps; at one
// position the phrase with the most tokens wins, ties in the given order.
std::vector<SpeechPhraseMatch> FindSpeechPhraseMatches(std::span<const std::wstring> words,
                                                       std::span<const std::wstring> phrases);

}  // namespace zk
