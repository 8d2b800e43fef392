#include "project/captions/CaptionLines.h"

#include <algorithm>
#include <limits>

namespace mt::project {
namespace {

constexpr size_t kBalancedWordLimit = 256;

std::wstring JoinWords(const std::vector<std::wstring_view>& words, size_t from, size_t to) {
  std::wstring line;
  for (size_t i = from; i < to; ++i) {
    if (i > from) line.push_back(L' ');
    line.append(words[i]);
  }
  return line;
}

std::vector<std::wstring> FirstFitLines(const std::vector<std::wstring_view>& words, size_t limit) {
  std::vector<std::wstring> lines;
  size_t lineStart = 0;
  size_t length = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i == 0) {
      length = words[i].size();
      continue;
    }
    if (length + 1 + words[i].size() <= limit) {
      length += 1 + words[i].size();
    } else {
      lines.push_back(JoinWords(words, lineStart, i));
      lineStart = i;
      length = words[i].size();
    }
  }
  if (!words.empty()) lines.push_back(JoinWords(words, lineStart, words.size()));
  return lines;
}

bool IsClosingMark(wchar_t c) {
  switch (c) {
    case L'"':
    case L'\'':
    case L')':
    case L']':
    case L'}':
    case 0x00BB:
    case 0x2019:
    case 0x201D:
      return true;
    default:
      return false;
  }
}

// The paragraph split into exactly `count` lines of least total cost, or empty when no
// split reaches the end.
std::vector<std::wstring> BalancedLines(const std::vector<std::wstring_view>& words, size_t count, size_t limit,
                                        size_t joinedLength) {
  const size_t n = words.size();
  const double target = static_cast<double>(joinedLength - (count - 1)) / static_cast<double>(count);
  std::vector<double> breakCost(n);
  std::vector<size_t> prefix(n + 1, 0);
  for (size_t i = 0; i < n; ++i) {
    breakCost[i] = BreakCostAfter(words[i]);
    prefix[i + 1] = prefix[i] + words[i].size();
  }
  const double infinity = std::numeric_limits<double>::infinity();
  // best[k][i]: least cost of words i..n-1 in exactly k lines; next[k][i]: the end of
  // the first of those lines.
  std::vector<std::vector<double>> best(count + 1, std::vector<double>(n + 1, infinity));
  std::vector<std::vector<size_t>> next(count + 1, std::vector<size_t>(n + 1, n));
  best[0][n] = 0.0;
  for (size_t k = 1; k <= count; ++k) {
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = i + 1; j <= n; ++j) {
        if (best[k - 1][j] == infinity) continue;
        const double length = static_cast<double>(prefix[j] - prefix[i] + (j - i - 1));
        double cost = (length - target) * (length - target);
        if (length > static_cast<double>(limit)) cost += (length - static_cast<double>(limit)) * 1000000.0;
        if (j < n) cost += breakCost[j - 1];
        const double total = cost + best[k - 1][j];
        if (total < best[k][i]) {
          best[k][i] = total;
          next[k][i] = j;
        }
      }
    }
  }
  if (best[count][0] == infinity) return {};
  std::vector<std::wstring> lines;
  size_t i = 0;
  for (size_t k = count; k >= 1; --k) {
    const size_t j = next[k][i];
    lines.push_back(JoinWords(words, i, j));
    i = j;
  }
  return lines;
}

void AppendParagraphLines(std::wstring_view paragraph, size_t limit, std::vector<std::wstring>& out) {
  std::vector<std::wstring_view> words;
  size_t i = 0;
  while (i < paragraph.size()) {
    while (i < paragraph.size() && (paragraph[i] == L' ' || paragraph[i] == L'\t')) ++i;
    size_t end = i;
    while (end < paragraph.size() && paragraph[end] != L' ' && paragraph[end] != L'\t') ++end;
    if (end > i) words.push_back(paragraph.substr(i, end - i));
    i = end;
  }
  if (words.empty()) return;
  if (words.size() == 1) {
    out.emplace_back(words[0]);
    return;
  }
  size_t joined = words.size() - 1;
  for (std::wstring_view word : words) joined += word.size();
  if (joined <= limit) {
    out.push_back(JoinWords(words, 0, words.size()));
    return;
  }
  std::vector<std::wstring> firstFit = FirstFitLines(words, limit);
  if (words.size() > kBalancedWordLimit || firstFit.size() <= 1) {
    if (firstFit.size() <= 1) {
      out.push_back(JoinWords(words, 0, words.size()));
    } else {
      for (std::wstring& line : firstFit) out.push_back(std::move(line));
    }
    return;
  }
  std::vector<std::wstring> balanced = BalancedLines(words, firstFit.size(), limit, joined);
  for (std::wstring& line : balanced.empty() ? firstFit : balanced) out.push_back(std::move(line));
}

}  // namespace

std::wstring CueText(const std::vector<TranscriptWord>& words, const TranscriptCueView& cue) {
  std::wstring text;
  const uint64_t end = std::min<uint64_t>(cue.endWord, words.size());
  for (uint64_t i = cue.firstWord; i < end; ++i) {
    if (!text.empty()) text.push_back(L' ');
    text.append(words[i].text);
  }
  return text;
}

std::wstring CueText(const Transcript& transcript, const TranscriptCueView& cue) {
  return CueText(ExpandPhraseWords(transcript.words), cue);
}

std::vector<std::wstring> CaptionLines(std::wstring_view text, const TranscriptRules& rules) {
  const size_t limit = static_cast<size_t>(std::max(rules.charsPerLine, 1));
  std::vector<std::wstring> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring_view::npos) end = text.size();
    std::wstring_view paragraph = text.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == L'\r') paragraph.remove_suffix(1);
    AppendParagraphLines(paragraph, limit, lines);
    start = end + 1;
  }
  return lines;
}

std::wstring CaptionLineText(std::wstring_view text, const TranscriptRules& rules) {
  std::wstring joined;
  for (const std::wstring& line : CaptionLines(text, rules)) {
    if (!joined.empty()) joined.push_back(L'\n');
    joined.append(line);
  }
  return joined;
}

std::wstring CueLines(const std::vector<TranscriptWord>& words, const TranscriptCueView& cue,
                      const TranscriptRules& rules) {
  return CaptionLineText(CueText(words, cue), rules);
}

int BreakCostAfter(std::wstring_view word) {
  if (IsArticleText(word)) return 9;
  for (size_t i = word.size(); i-- > 0;) {
    const wchar_t c = word[i];
    if (IsClosingMark(c)) continue;
    switch (static_cast<uint32_t>(c)) {
      case L'!':
      case L'.':
      case L'?':
      case 0x2026:
      case 0x3002:
      case 0xFF01:
      case 0xFF1F:
        return -9;
      case L',':
      case L':':
      case L';':
      case 0x3001:
      case 0xFF0C:
      case 0xFF1A:
      case 0xFF1B:
        return -4;
      default:
        return 0;
    }
  }
  return 0;
}

bool IsArticleText(std::wstring_view word) {
  if (word.empty() || word.size() > 3) return false;
  std::wstring folded(word);
  for (wchar_t& c : folded)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return folded == L"a" || folded == L"an" || folded == L"the";
}

}  // namespace mt::project
