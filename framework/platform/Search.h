#pragma once
// Matching for the command palette, the quick-open list and media search
// fields: normalized search text, a character mask for fast rejection, a fuzzy
// score that ranks a title against a typed query, and a small query language
// (terms, quoted phrases, key:value filters with boolean, duration and
// byte-size values). Pure functions, callable from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::platform::search {

// One term of a query. `text` is the whole term as typed, lower-cased;
// `hasKey` is set when a ':' stands after at least one character, and then
// `key` and `value` are the parts before and after the first ':'.
struct Term {
  std::wstring text;
  std::wstring key;
  std::wstring value;
  bool hasKey = false;
};

// A score of -1 means no match. A contiguous match scores 100000 minus
// penalties and always outranks a scattered match (a few hundred at most);
// an empty query scores 1 against every text.
inline constexpr int32_t kNoMatch = -1;

// Lower-cased, white space trimmed at both ends and each run collapsed to one
// space.
std::wstring NormalizeCommandSearchText(std::wstring_view text);

// Bits 0..25 for the letters a..z (either case), bits 26..35 for 0..9.
uint64_t PaletteCharacterMask(std::wstring_view text);

// Score of a text against a query after normalizing both.
int32_t FuzzyCommandScore(std::wstring_view query, std::wstring_view text);

// Score of a normalized text against a normalized query.
int32_t FuzzyCommandScoreNormalized(std::wstring_view query, std::wstring_view text);

// Score of a raw text against a normalized query in one pass, lower-casing the
// text as it reads it. It does not collapse white space, and it can miss a
// contiguous occurrence that begins inside a failed candidate run (then the
// scattered score stands).
int32_t FuzzyCommandScorePreparedQuery(std::wstring_view query, std::wstring_view text);

// Splits a query into terms: white space separates terms outside double
// quotes, a backslash inside quotes escapes the next character.
std::vector<Term> Tokenize(std::wstring_view query);

// "1", "yes", "true" -> true; "0", "no", "false" -> false; else nothing.
std::optional<bool> ParseBoolean(std::wstring_view text);

// A number with an optional unit: none or "s", "ms", "m" or "min".
std::optional<double> ParseDurationSeconds(std::wstring_view text);

// A non-negative number with an optional unit: none or "b", "k"/"kb",
// "m"/"mb", "g"/"gb" (powers of 1024). Nothing when the byte count does not
// fit in 64 bits.
std::optional<uint64_t> ParseByteSize(std::wstring_view text);

}  // namespace zk::platform::search
