#include "framework/platform/Search.h"

#include "framework/core/CharClass.h"

#include <locale.h>
#include <clocale>
#include <cmath>
#include <cwchar>

namespace zk::platform::search {
namespace {

wchar_t Lower(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c | 0x20);
  if (static_cast<uint32_t>(c) < 128) return c;
  return static_cast<wchar_t>(zk::ToLower(static_cast<char32_t>(c)));
}

bool IsWhite(wchar_t c) {
  return zk::IsSpace(static_cast<char32_t>(c));
}

// The text character before a matched one earns the word-start bonus when it
// separates words.
bool IsWordSeparator(wchar_t c) {
  switch (c) {
    case L'\t':
    case L'\n':
    case L'\r':
    case L' ':
    case L'-':
    case L'/':
    case L':':
    case L'_':
      return true;
    default:
      return static_cast<uint32_t>(c) >= 128 && IsWhite(c);
  }
}

// The greedy left-to-right scattered match shared by both scorers.
struct Scattered {
  size_t matched = 0;
  int32_t score = 0;
  int32_t run = 0;
  size_t first = 0;
  size_t last = 0;
  bool haveFirst = false;

  void Start(wchar_t t0, std::wstring_view q) {
    if (t0 == q[0]) {
      matched = 1;
      score = 35;
      run = 1;
      first = 0;
      last = 0;
      haveFirst = true;
    }
  }
  void Step(size_t k, wchar_t x, wchar_t previous, std::wstring_view q) {
    if (x == q[matched]) {
      last = k;
      if (!haveFirst) {
        first = k;
        haveFirst = true;
      }
      score += 17 + 5 * run;
      if (IsWordSeparator(previous)) score += 18;
      ++run;
      ++matched;
    } else {
      run = 0;
    }
  }
  int32_t Result(size_t m, size_t n) const {
    if (matched < m || !haveFirst) return kNoMatch;
    if (last - first + 1 > 3 * m + 8) return kNoMatch;
    return score - static_cast<int32_t>((n - m) / 2) - static_cast<int32_t>(first);
  }
};

int32_t ContiguousScore(size_t m, size_t n, size_t position) {
  return static_cast<int32_t>(100000 + static_cast<int64_t>(m) - static_cast<int64_t>(n) -
                              3 * static_cast<int64_t>(position));
}

// Numbers are read the C library's way (leading white space, sign, exponent)
// but always in the "C" locale, whatever the process locale says.
locale_t CLocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

// Reads a number at the start of the text; returns the unit text after it,
// lower-cased, or nothing when no number was read.
std::optional<std::pair<double, std::wstring>> ReadNumberAndUnit(std::wstring_view text) {
  std::wstring buffer(text);
  const wchar_t* begin = buffer.c_str();
  wchar_t* end = nullptr;
  double value = wcstod_l(begin, &end, CLocale());
  if (end == begin) return std::nullopt;
  std::wstring unit;
  for (const wchar_t* p = end; *p != 0; ++p) unit.push_back(Lower(*p));
  return std::make_pair(value, unit);
}

}  // namespace

std::wstring NormalizeCommandSearchText(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  bool pendingSpace = false;
  for (wchar_t c : text) {
    if (IsWhite(c)) {
      if (!out.empty()) pendingSpace = true;
      continue;
    }
    if (pendingSpace) {
      out.push_back(L' ');
      pendingSpace = false;
    }
    out.push_back(Lower(c));
  }
  return out;
}

uint64_t PaletteCharacterMask(std::wstring_view text) {
  uint64_t mask = 0;
  for (wchar_t c : text) {
    c = Lower(c);
    if (c >= L'a' && c <= L'z')
      mask |= uint64_t{1} << (c - L'a');
    else if (c >= L'0' && c <= L'9')
      mask |= uint64_t{1} << (26 + (c - L'0'));
  }
  return mask;
}

int32_t FuzzyCommandScoreNormalized(std::wstring_view q, std::wstring_view t) {
  const size_t m = q.size();
  const size_t n = t.size();
  if (m == 0) return 1;
  if (n < m) return kNoMatch;
  const size_t p = t.find(q);
  if (p != std::wstring_view::npos) return ContiguousScore(m, n, p);

  Scattered s;
  s.Start(t[0], q);
  for (size_t k = 1; k < n && s.matched < m; ++k) s.Step(k, t[k], t[k - 1], q);
  return s.Result(m, n);
}

int32_t FuzzyCommandScorePreparedQuery(std::wstring_view q, std::wstring_view t) {
  const size_t m = q.size();
  const size_t n = t.size();
  if (m == 0) return 1;
  if (n == 0) return kNoMatch;
  wchar_t previous = Lower(t[0]);
  if (previous == q[0] && m == 1) return ContiguousScore(1, n, 0);

  Scattered s;
  s.Start(previous, q);
  size_t c = previous == q[0] ? 1 : 0;  // length of the current contiguous candidate
  size_t start = 0;                     // where that candidate began
  for (size_t k = 1; k < n && s.matched < m; ++k) {
    const wchar_t x = Lower(t[k]);
    if (x == q[c]) {
      if (c == 0) start = k;
      ++c;
      if (c == m) return ContiguousScore(m, n, start);
    } else if (x == q[0]) {
      c = 1;
      start = k;
    } else {
      c = 0;
    }
    s.Step(k, x, previous, q);
    previous = x;
  }
  return s.Result(m, n);
}

int32_t FuzzyCommandScore(std::wstring_view query, std::wstring_view text) {
  return FuzzyCommandScoreNormalized(NormalizeCommandSearchText(query), NormalizeCommandSearchText(text));
}

std::vector<Term> Tokenize(std::wstring_view query) {
  std::vector<Term> terms;
  std::wstring current;
  auto endTerm = [&] {
    if (current.empty()) return;
    Term term;
    term.text = current;
    const size_t colon = current.find(L':');
    if (colon != std::wstring::npos && colon > 0) {
      term.hasKey = true;
      term.key = current.substr(0, colon);
      term.value = current.substr(colon + 1);
    }
    terms.push_back(std::move(term));
    current.clear();
  };
  bool quoted = false;
  bool escaped = false;
  for (wchar_t raw : query) {
    const wchar_t c = Lower(raw);
    if (escaped) {
      current.push_back(c);
      escaped = false;
    } else if (quoted && c == L'\\') {
      escaped = true;
    } else if (c == L'"') {
      quoted = !quoted;
    } else if (!quoted && IsWhite(c)) {
      endTerm();
    } else {
      current.push_back(c);
    }
  }
  if (escaped) current.push_back(L'\\');
  endTerm();
  return terms;
}

std::optional<bool> ParseBoolean(std::wstring_view text) {
  if (text == L"1" || text == L"yes" || text == L"true") return true;
  if (text == L"0" || text == L"no" || text == L"false") return false;
  return std::nullopt;
}

std::optional<double> ParseDurationSeconds(std::wstring_view text) {
  auto read = ReadNumberAndUnit(text);
  if (!read) return std::nullopt;
  const auto& [value, unit] = *read;
  if (unit.empty() || unit == L"s") return value;
  if (unit == L"ms") return value / 1000.0;
  if (unit == L"m" || unit == L"min") return value * 60.0;
  return std::nullopt;
}

std::optional<uint64_t> ParseByteSize(std::wstring_view text) {
  auto read = ReadNumberAndUnit(text);
  if (!read) return std::nullopt;
  const auto& [value, unit] = *read;
  if (value < 0 || std::isnan(value)) return std::nullopt;
  double factor = 0;
  if (unit.empty() || unit == L"b")
    factor = 1;
  else if (unit == L"k" || unit == L"kb")
    factor = 1024.0;
  else if (unit == L"m" || unit == L"mb")
    factor = 1048576.0;
  else if (unit == L"g" || unit == L"gb")
    factor = 1073741824.0;
  else
    return std::nullopt;
  const double bytes = value * factor;
  // 2^64 itself does not fit: converting it would be undefined.
  if (!std::isfinite(bytes) || bytes >= 18446744073709551616.0) return std::nullopt;
  return static_cast<uint64_t>(bytes);
}

}  // namespace zk::platform::search
