#pragma once
// The filler phrases ("um", "uh", the user's own) that filler-word removal cuts from a
// transcript: the shipped list of one locale, or the built-in phrases when that list
// gives none, followed by the user's words.
//
// Text lists are UTF-8, one phrase per line; a byte order mark on the first line and a
// carriage return before each line feed are dropped; lines are trimmed; empty lines and
// lines starting with "#" are skipped. In a shipped list "+" starts an enabled entry and
// "-" a disabled one (other lines are enabled); a user text list knows only "+", so
// every user line is enabled.
//
// The user's words file is JSON: {"version": 1, "words": ["...", ...]}, written through
// the durable write (staging file, backup copy) and read back with its backup as the
// fallback. Loading never fails: what cannot be read counts as empty. Any thread; the
// functions share no state.

#include <filesystem>
#include <string>
#include <vector>

namespace mt::project {

struct FillerEntry {
  std::wstring phrase;  // one or more words separated by spaces, trimmed
  bool enabled = true;  // removal uses only enabled entries

  friend bool operator==(const FillerEntry&, const FillerEntry&) = default;
};

struct FillerVocabulary {
  std::wstring locale;               // the shipped list's file stem, "en-US" for "en-US.txt"
  std::vector<FillerEntry> entries;  // shipped (or built-in) entries first, then the user's

  friend bool operator==(const FillerVocabulary&, const FillerVocabulary&) = default;
};

// The vocabulary of the shipped list at `shippedList` ("fillers/en-US.txt") and the
// user's words at `userWords`: a ".json" path is read as the user's word file, any other
// as a user text list. A phrase both shipped and the user's is listed twice.
FillerVocabulary LoadFillerVocabulary(const std::filesystem::path& shippedList, const std::filesystem::path& userWords);

// The user's words, trimmed, without empty ones or exact repeats, in file order. Empty
// for an empty path or when neither the file nor its backup is usable. `fromBackup`,
// when given, tells whether the words came from the backup copy.
std::vector<std::wstring> LoadUserFillerWords(const std::filesystem::path& path, bool* fromBackup = nullptr);

// Writes the words (trimmed, empty ones and exact repeats dropped, in order) as the
// user's word file, creating its folder. False with a sentence in `error` (when given)
// on failure.
bool SaveUserFillerWords(const std::filesystem::path& path, const std::vector<std::wstring>& words,
                         std::wstring* error = nullptr);

}  // namespace mt::project
