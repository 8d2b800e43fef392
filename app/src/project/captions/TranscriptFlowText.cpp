#include "project/captions/TranscriptFlowText.h"

#include <algorithm>

#include "framework/core/Time.h"

namespace mt::project {
namespace {

constexpr size_t kAlignLimit = 512;

bool IsFlowSpace(wchar_t c) {
  return c == L'\t' || c == L'\n' || c == L'\r' || c == L' ';
}

std::wstring MatchKey(std::wstring_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsWordEdgePunctuation(text[first])) ++first;
  while (last > first && IsWordEdgePunctuation(text[last - 1])) --last;
  std::wstring key(first < last ? text.substr(first, last - first) : text);
  for (wchar_t& c : key)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return key;
}

TranscriptWord Spread(const std::wstring& text, int64_t start, int64_t end) {
  return {start, end, text, 0.0f, true};
}

// Spreads tokens [t1, t2) over [s, e] in proportion to their lengths.
void AppendInterpolatedRun(const std::vector<std::wstring>& tokens, size_t t1, size_t t2, int64_t s, int64_t e,
                           int64_t minimum, std::vector<TranscriptWord>& out) {
  const size_t count = t2 - t1;
  if (count == 0) return;
  const int64_t end = std::max(s, e);
  const int64_t span = zk::SaturatingSub(end, s);
  const int64_t m = std::max<int64_t>(0, minimum);
  if (count == 1 && s < e) {
    out.push_back(Spread(tokens[t1], s, end));
    return;
  }
  int64_t total = 0;
  for (size_t k = t1; k < t2; ++k) total += static_cast<int64_t>(tokens[k].size());
  const auto n = static_cast<int64_t>(count);
  int64_t c = s;
  int64_t cap = zk::SaturatingSub(end, zk::SaturatingMul(m, n - 1));
  for (size_t k = t1; k < t2; ++k) {
    int64_t wordEnd;
    if (total == 0 || span < zk::SaturatingMul(m, n)) {
      wordEnd = zk::SaturatingAdd(c, m);
    } else if (k + 1 == t2) {
      wordEnd = std::max(c, end);
    } else {
      const int64_t length =
          std::max(m, zk::detail::MulDivTruncate(span, static_cast<int64_t>(tokens[k].size()), total));
      wordEnd = std::max(c, std::min(zk::SaturatingAdd(c, length), cap));
    }
    out.push_back(Spread(tokens[k], c, wordEnd));
    c = wordEnd;
    cap = zk::SaturatingAdd(cap, m);
  }
}

struct Reconciler {
  const std::vector<TranscriptWord>& old;
  const std::vector<std::wstring>& tokens;
  int64_t minimum;
  std::vector<TranscriptWord> out;

  void Pair(size_t o, size_t t) {
    TranscriptWord word = old[o];
    word.text = tokens[t];
    out.push_back(std::move(word));
  }
  // Old words [o1, o2) are replaced by tokens [t1, t2).
  void FillGap(size_t o1, size_t o2, size_t t1, size_t t2) {
    if (t1 == t2) return;
    if (o2 - o1 == t2 - t1) {
      for (size_t k = 0; k < t2 - t1; ++k)
        out.push_back(Spread(tokens[t1 + k], old[o1 + k].sourceStart, old[o1 + k].sourceEnd));
      return;
    }
    int64_t s;
    int64_t e;
    if (o1 < o2) {
      s = old[o1].sourceStart;
      e = old[o2 - 1].sourceEnd;
    } else {
      s = o1 == 0 ? old[0].sourceStart : old[o1 - 1].sourceEnd;
      e = o1 < old.size() ? old[o1].sourceStart : old.back().sourceEnd;
    }
    AppendInterpolatedRun(tokens, t1, t2, s, e, minimum, out);
  }
};

}  // namespace

bool IsWordEdgePunctuation(wchar_t c) noexcept {
  switch (static_cast<uint32_t>(c)) {
    case '!':
    case '"':
    case '\'':
    case '(':
    case ')':
    case ',':
    case '-':
    case '.':
    case ':':
    case ';':
    case '<':
    case '>':
    case '?':
    case '[':
    case ']':
    case '`':
    case '{':
    case '}':
    case 0x00A1:
    case 0x00AB:
    case 0x00BB:
    case 0x00BF:
    case 0x2010:
    case 0x2013:
    case 0x2014:
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
    case 0x2026:
    case 0x3001:
    case 0x3002:
    case 0xFF01:
    case 0xFF0C:
    case 0xFF1A:
    case 0xFF1B:
    case 0xFF1F:
      return true;
    default:
      return false;
  }
}

std::vector<std::wstring> TokenizeTranscriptFlowText(std::wstring_view text, const std::vector<TranscriptWord>& words) {
  std::vector<std::wstring> tokens;
  size_t w = 0;
  size_t p = 0;
  while (true) {
    while (p < text.size() && IsFlowSpace(text[p])) ++p;
    if (p >= text.size()) break;
    bool found = false;
    for (size_t k = w; k < words.size(); ++k) {
      const std::wstring& known = words[k].text;
      if (known.empty() || text.compare(p, known.size(), known) != 0) continue;
      const size_t after = p + known.size();
      if (after < text.size() && !IsFlowSpace(text[after])) continue;
      tokens.push_back(known);
      p = after;
      w = k + 1;
      found = true;
      break;
    }
    if (found) continue;
    size_t end = p;
    while (end < text.size() && !IsFlowSpace(text[end])) ++end;
    tokens.emplace_back(text.substr(p, end - p));
    p = end;
  }
  return tokens;
}

std::vector<std::wstring> TokenizeTranscriptFlowText(std::wstring_view text) {
  return TokenizeTranscriptFlowText(text, {});
}

std::vector<TranscriptWord> ReconcileTranscriptWords(const std::vector<TranscriptWord>& words,
                                                     const std::vector<std::wstring>& tokens, int64_t minWordDuration,
                                                     int64_t rangeStart, int64_t rangeEnd) {
  if (tokens.empty()) return {};
  const int64_t minimum = std::max<int64_t>(0, minWordDuration);
  Reconciler r{words, tokens, minimum, {}};
  if (words.empty()) {
    AppendInterpolatedRun(tokens, 0, tokens.size(), rangeStart, std::max(rangeStart, rangeEnd), minimum, r.out);
    MakeTranscriptWordsMonotonic(r.out);
    return std::move(r.out);
  }
  std::vector<std::wstring> oldKeys(words.size());
  std::vector<std::wstring> tokenKeys(tokens.size());
  for (size_t k = 0; k < words.size(); ++k) oldKeys[k] = MatchKey(words[k].text);
  for (size_t k = 0; k < tokens.size(); ++k) tokenKeys[k] = MatchKey(tokens[k]);

  const size_t shorter = std::min(words.size(), tokens.size());
  size_t prefix = 0;
  while (prefix < shorter && oldKeys[prefix] == tokenKeys[prefix]) ++prefix;
  size_t suffix = 0;
  while (prefix + suffix < shorter && oldKeys[words.size() - 1 - suffix] == tokenKeys[tokens.size() - 1 - suffix])
    ++suffix;

  for (size_t k = 0; k < prefix; ++k) r.Pair(k, k);
  const size_t oEnd = words.size() - suffix;
  const size_t tEnd = tokens.size() - suffix;
  const size_t oCount = oEnd - prefix;
  const size_t tCount = tEnd - prefix;
  size_t o = prefix;
  size_t t = prefix;
  if (oCount > 0 && tCount > 0 && oCount <= kAlignLimit && tCount <= kAlignLimit) {
    // lcs[a][b]: the longest common subsequence of old words prefix+a.. and tokens prefix+b..
    std::vector<uint16_t> lcs((oCount + 1) * (tCount + 1), 0);
    const auto at = [&](size_t a, size_t b) -> uint16_t& { return lcs[a * (tCount + 1) + b]; };
    for (size_t a = oCount; a-- > 0;) {
      for (size_t b = tCount; b-- > 0;) {
        at(a, b) = oldKeys[prefix + a] == tokenKeys[prefix + b] ? static_cast<uint16_t>(at(a + 1, b + 1) + 1)
                                                                : std::max(at(a + 1, b), at(a, b + 1));
      }
    }
    size_t a = 0;
    size_t b = 0;
    size_t gapO = prefix;
    size_t gapT = prefix;
    while (a < oCount && b < tCount) {
      if (oldKeys[prefix + a] == tokenKeys[prefix + b]) {
        r.FillGap(gapO, prefix + a, gapT, prefix + b);
        r.Pair(prefix + a, prefix + b);
        ++a;
        ++b;
        gapO = prefix + a;
        gapT = prefix + b;
      } else if (at(a + 1, b) < at(a, b + 1)) {
        ++b;
      } else {
        ++a;
      }
    }
    o = gapO;
    t = gapT;
  }
  r.FillGap(o, oEnd, t, tEnd);
  for (size_t k = 0; k < suffix; ++k) r.Pair(oEnd + k, tEnd + k);
  MakeTranscriptWordsMonotonic(r.out);
  return std::move(r.out);
}

std::vector<TranscriptWord> ApplyTranscriptFlowText(const std::vector<TranscriptWord>& words, std::wstring_view text,
                                                    int64_t minWordDuration, int64_t rangeStart, int64_t rangeEnd) {
  return ReconcileTranscriptWords(words, TokenizeTranscriptFlowText(text, words), minWordDuration, rangeStart,
                                  rangeEnd);
}

uint64_t TranscriptWordIndexFromFlowCaret(std::wstring_view text, uint64_t caret) {
  const uint64_t limit = std::min<uint64_t>(caret, text.size());
  uint64_t index = 0;
  bool any = false;
  size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && IsFlowSpace(text[p])) ++p;
    if (p >= text.size()) break;
    size_t end = p;
    while (end < text.size() && !IsFlowSpace(text[end])) ++end;
    if (any) ++index;
    any = true;
    if (end > limit) return index;
    p = end;
  }
  return index;
}

std::vector<int64_t> InsertTranscriptBreak(const Transcript& transcript, uint64_t wordIndex) {
  std::vector<int64_t> breaks = transcript.breakTicks;
  if (wordIndex == 0 || wordIndex >= transcript.words.size()) return breaks;
  const int64_t tick = transcript.words[wordIndex].sourceStart;
  if (std::find(breaks.begin(), breaks.end(), tick) != breaks.end()) return breaks;
  breaks.push_back(tick);
  std::sort(breaks.begin(), breaks.end());
  return breaks;
}

std::vector<int64_t> MergeTranscriptCue(const Transcript& transcript, uint64_t wordIndex) {
  std::vector<int64_t> breaks = transcript.breakTicks;
  if (breaks.empty() || wordIndex >= transcript.words.size()) return breaks;
  const int64_t s = transcript.words[wordIndex].sourceStart;
  const int64_t* d = nullptr;
  for (const int64_t& tick : breaks)
    if (tick <= s) d = &tick;
  if (d == nullptr) return breaks;
  const int64_t value = *d;
  breaks.erase(std::remove(breaks.begin(), breaks.end(), value), breaks.end());
  return breaks;
}

}  // namespace mt::project
