#include "project/exporting/CaptionSrtReader.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "framework/core/Unicode.h"

namespace mt::project {
namespace {

constexpr int64_t kTicksPerMillisecond = zk::kTicksPerSecond / 1000;
// Hours beyond this would pass the tick range; no caption file means them.
constexpr int64_t kMaxHours = 9999;

void SetError(std::string* error, const char* sentence) {
  if (error != nullptr) *error = sentence;
}

// The lines of the text, with LF, CR LF and CR all ending a line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Reads up to `maxDigits` decimal digits (at least one) from the front of `s`.
std::optional<int64_t> Digits(std::string_view& s, size_t minDigits, size_t maxDigits) {
  int64_t value = 0;
  size_t n = 0;
  while (n < s.size() && n < maxDigits && s[n] >= '0' && s[n] <= '9') value = value * 10 + (s[n++] - '0');
  if (n < minDigits) return std::nullopt;
  s.remove_prefix(n);
  return value;
}

bool Expect(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

// "HH:MM:SS,mmm" (also with a full stop) at the front of `s`, in ticks.
std::optional<int64_t> Timestamp(std::string_view& s) {
  const auto hours = Digits(s, 1, 4);
  if (!hours || !Expect(s, ':')) return std::nullopt;
  const auto minutes = Digits(s, 2, 2);
  if (!minutes || *minutes > 59 || !Expect(s, ':')) return std::nullopt;
  const auto seconds = Digits(s, 2, 2);
  if (!seconds || *seconds > 59) return std::nullopt;
  if (s.empty() || (s.front() != ',' && s.front() != '.')) return std::nullopt;
  s.remove_prefix(1);
  const auto millis = Digits(s, 1, 3);
  if (!millis || *hours > kMaxHours) return std::nullopt;
  const int64_t ms = ((*hours * 60 + *minutes) * 60 + *seconds) * 1000 + *millis;
  return ms * kTicksPerMillisecond;
}

// The start and end of a time line; anything after the end time (positions) is ignored.
std::optional<std::pair<int64_t, int64_t>> TimeLine(std::string_view line) {
  std::string_view s = Trim(line);
  const auto start = Timestamp(s);
  if (!start) return std::nullopt;
  s = Trim(s);
  if (s.substr(0, 3) != "-->") return std::nullopt;
  s.remove_prefix(3);
  s = Trim(s);
  const auto end = Timestamp(s);
  if (!end) return std::nullopt;
  return std::make_pair(*start, *end);
}

std::string Unescape(std::string_view line) {
  std::string out;
  for (size_t k = 0; k < line.size(); ++k) {
    if (line[k] == '&') {
      const std::string_view rest = line.substr(k);
      if (rest.starts_with("&amp;")) {
        out.push_back('&');
        k += 4;
        continue;
      }
      if (rest.starts_with("&lt;")) {
        out.push_back('<');
        k += 3;
        continue;
      }
      if (rest.starts_with("&gt;")) {
        out.push_back('>');
        k += 3;
        continue;
      }
    }
    out.push_back(line[k]);
  }
  return out;
}

bool IsNumberLine(std::string_view line) {
  line = Trim(line);
  return !line.empty() && std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view WithoutBom(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return text;
}

}  // namespace

CaptionTrack ParseSrt(std::string_view text, SrtParseReport* report) {
  SrtParseReport found;
  CaptionTrack cues;
  const std::vector<std::string_view> lines = SplitLines(WithoutBom(text));
  size_t k = 0;
  while (k < lines.size()) {
    while (k < lines.size() && Trim(lines[k]).empty()) ++k;
    if (k >= lines.size()) break;
    const size_t blockStart = k;
    while (k < lines.size() && !Trim(lines[k]).empty()) ++k;
    // One block: [blockStart, k).
    size_t line = blockStart;
    if (line + 1 < k && IsNumberLine(lines[line]) && !TimeLine(lines[line])) ++line;
    const auto times = TimeLine(lines[line]);
    if (!times || times->second < times->first) {
      ++found.blocksSkipped;
      continue;
    }
    std::string body;
    for (size_t t = line + 1; t < k; ++t) {
      if (!body.empty()) body.push_back('\n');
      body += Unescape(Trim(lines[t]));
    }
    cues.push_back({times->first, times->second, zk::ToWide(body)});
  }
  found.cuesRead = cues.size();
  if (report != nullptr) *report = found;
  return cues;
}

bool LoadSrtCaptions(const std::filesystem::path& path, CaptionTrack& cues, std::string* error,
                     SrtParseReport* report) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    SetError(error, "The SubRip caption file does not exist.");
    return false;
  }
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  if (extension == ".vtt") {
    SetError(error, "WebVTT is not supported. Use SRT.");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetError(error, "The SubRip caption file could not be opened.");
    return false;
  }
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size == 0 || size > kMaxSrtFileBytes) {
    SetError(error, "The SubRip caption file is empty or larger than 16 MiB.");
    return false;
  }
  std::string text(static_cast<size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (static_cast<uintmax_t>(in.gcount()) != size) {
    SetError(error, "The SubRip caption file could not be read.");
    return false;
  }
  if (WithoutBom(text).starts_with("WEBVTT")) {
    SetError(error, "WebVTT is not supported. Use SRT.");
    return false;
  }
  cues = ParseSrt(text, report);
  return true;
}

}  // namespace mt::project
