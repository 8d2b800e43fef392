#include "framework/look/CubeLut.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "framework/platform/RegularFile.h"

namespace zk::look {
namespace {

// The classic locale's white space.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Where tokens of a row are split.
bool IsTokenBreak(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The text after `keyword` when the line is that keyword alone or followed by
// white space; nothing when the line is something else.
std::optional<std::string_view> AfterKeyword(std::string_view line, std::string_view keyword) {
  if (!line.starts_with(keyword)) return std::nullopt;
  std::string_view rest = line.substr(keyword.size());
  if (!rest.empty() && !IsSpace(rest.front())) return std::nullopt;
  return Trim(rest);
}

// A finite single-precision number taking up the whole token.
std::optional<float> ParseFloat(std::string_view token) {
  if (token.empty()) return std::nullopt;
  std::string_view digits = token;
  if (digits.front() == '+') {
    digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '-' || digits.front() == '+') return std::nullopt;
  }
  float value = 0.0f;
  const char* end = digits.data() + digits.size();
  const auto result = std::from_chars(digits.data(), end, value, std::chars_format::general);
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Exactly three finite values separated by blanks, tabs or line breaks.
std::optional<CubeLut::Rgb> ParseTriple(std::string_view text) {
  text = Trim(text);
  CubeLut::Rgb values{};
  std::size_t count = 0;
  while (!text.empty()) {
    std::size_t length = 0;
    while (length < text.size() && !IsTokenBreak(text[length])) ++length;
    if (count == 3) return std::nullopt;
    const std::optional<float> value = ParseFloat(text.substr(0, length));
    if (!value) return std::nullopt;
    values[count++] = *value;
    text.remove_prefix(length);
    while (!text.empty() && IsTokenBreak(text.front())) text.remove_prefix(1);
  }
  if (count != 3) return std::nullopt;
  return values;
}

// An optional minus sign and decimal digits that fit a 32-bit integer.
std::optional<std::int64_t> ParseSize(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value, 10);
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

std::size_t ExpectedRows(bool is3d, std::uint32_t size) {
  const std::size_t n = size;
  return is3d ? n * n * n : n;
}

bool Fail(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
  return false;
}

bool FailOnLine(std::string* error, std::size_t line, std::string_view message) {
  if (error != nullptr) *error = "Line " + std::to_string(line) + ": " + std::string(message);
  return false;
}

}  // namespace

bool CubeLut::IsValid() const {
  if (size < 2 || size > 65) return false;
  for (int c = 0; c < 3; ++c) {
    if (!std::isfinite(domainMin[c]) || !std::isfinite(domainMax[c]) || !(domainMin[c] < domainMax[c])) return false;
  }
  if (entries.size() != ExpectedRows(is3d, size)) return false;
  for (const Rgb& entry : entries) {
    if (!std::isfinite(entry[0]) || !std::isfinite(entry[1]) || !std::isfinite(entry[2])) return false;
  }
  return true;
}

bool ParseCubeLut(std::string_view text, CubeLut* lut, std::string* error) {
  if (lut == nullptr) return Fail(error, "No LUT destination was provided.");
  CubeLut parsed;
  bool sizeSeen = false;
  bool minSeen = false;
  bool maxSeen = false;
  std::size_t lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    std::string_view line = text.substr(pos, end - pos);
    pos = end;
    if (pos < text.size()) {
      const bool crlf = text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n';
      pos += crlf ? 2 : 1;
    }
    ++lineNumber;

    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;

    if (const auto rest = AfterKeyword(line, "TITLE")) {
      if (rest->size() < 2 || rest->front() != '"' || rest->back() != '"') {
        return FailOnLine(error, lineNumber, "TITLE must be quoted.");
      }
      continue;
    }
    const auto size1d = AfterKeyword(line, "LUT_1D_SIZE");
    const auto size3d = size1d ? std::nullopt : AfterKeyword(line, "LUT_3D_SIZE");
    if (size1d || size3d) {
      const std::optional<std::int64_t> size = ParseSize(size1d ? *size1d : *size3d);
      if (sizeSeen || !size || *size < 2 || *size > 65) {
        return FailOnLine(error, lineNumber, "LUT size must appear once and be from 2 through 65.");
      }
      parsed.size = static_cast<std::uint32_t>(*size);
      parsed.is3d = size3d.has_value();
      sizeSeen = true;
      continue;
    }
    if (const auto rest = AfterKeyword(line, "DOMAIN_MIN")) {
      const auto values = ParseTriple(*rest);
      if (minSeen || !parsed.entries.empty() || !values) {
        return FailOnLine(error, lineNumber, "DOMAIN_MIN must contain three finite values before LUT rows.");
      }
      parsed.domainMin = *values;
      minSeen = true;
      continue;
    }
    if (const auto rest = AfterKeyword(line, "DOMAIN_MAX")) {
      const auto values = ParseTriple(*rest);
      if (maxSeen || !parsed.entries.empty() || !values) {
        return FailOnLine(error, lineNumber, "DOMAIN_MAX must contain three finite values before LUT rows.");
      }
      parsed.domainMax = *values;
      maxSeen = true;
      continue;
    }
    if (!sizeSeen) return FailOnLine(error, lineNumber, "A LUT size must precede data rows.");
    const auto row = ParseTriple(line);
    if (!row) return FailOnLine(error, lineNumber, "A LUT row must contain exactly three finite values.");
    if (parsed.entries.size() >= ExpectedRows(parsed.is3d, parsed.size)) {
      return FailOnLine(error, lineNumber, "The LUT contains more rows than its declared size.");
    }
    if (parsed.entries.empty()) parsed.entries.reserve(ExpectedRows(parsed.is3d, parsed.size));
    parsed.entries.push_back(*row);
  }
  if (!parsed.IsValid()) {
    return Fail(error, "The LUT must contain one complete 1D or cubic 3D table with a valid domain.");
  }
  *lut = std::move(parsed);
  return true;
}

bool LoadCubeLut(const std::filesystem::path& path, CubeLut* lut, std::string* error) {
  if (path.empty()) return Fail(error, "No LUT file was selected.");
  std::string bytes;
  platform::FileReadFailure failure = platform::FileReadFailure::None;
  if (!platform::ReadRegularFile(path, kCubeLutMaxFileBytes, &bytes, &failure)) {
    if (failure == platform::FileReadFailure::TooLarge) return Fail(error, "The LUT file is too large.");
    return Fail(error, "The LUT file could not be opened.");
  }
  return ParseCubeLut(bytes, lut, error);
}

namespace {

// The sampling itself, for a table already known to be valid.
void SampleValid(const CubeLut& lut, const float* in, float* out) {
  const std::uint32_t last = lut.size - 1;
  std::uint32_t i0[3];
  std::uint32_t i1[3];
  float f[3];
  for (int c = 0; c < 3; ++c) {
    const float span = lut.domainMax[c] - lut.domainMin[c];
    float n = span > 0.0f ? (in[c] - lut.domainMin[c]) / span : 0.0f;
    // A NaN input reads the first entry.
    n = n > 0.0f ? std::min(n, 1.0f) : 0.0f;
    const float p = n * static_cast<float>(last);
    i0[c] = std::min(static_cast<std::uint32_t>(p), last);
    const bool inside = i0[c] < last;
    i1[c] = inside ? i0[c] + 1 : last;
    f[c] = inside ? p - static_cast<float>(i0[c]) : 0.0f;
  }
  float result[3];
  if (!lut.is3d) {
    for (int c = 0; c < 3; ++c) {
      const float a = lut.entries[i0[c]][c];
      const float b = lut.entries[i1[c]][c];
      result[c] = a + (b - a) * f[c];
    }
  } else {
    const std::size_t n = lut.size;
    auto at = [&](std::uint32_t r, std::uint32_t g, std::uint32_t b) -> const CubeLut::Rgb& {
      return lut.entries[r + n * (g + n * b)];
    };
    for (int c = 0; c < 3; ++c) {
      auto alongRed = [&](std::uint32_t g, std::uint32_t b) {
        const float a = at(i0[0], g, b)[c];
        return a + (at(i1[0], g, b)[c] - a) * f[0];
      };
      const float g0b0 = alongRed(i0[1], i0[2]);
      const float g1b0 = alongRed(i1[1], i0[2]);
      const float g0b1 = alongRed(i0[1], i1[2]);
      const float g1b1 = alongRed(i1[1], i1[2]);
      const float b0 = g0b0 + (g1b0 - g0b0) * f[1];
      const float b1 = g0b1 + (g1b1 - g0b1) * f[1];
      result[c] = b0 + (b1 - b0) * f[2];
    }
  }
  out[0] = result[0];
  out[1] = result[1];
  out[2] = result[2];
}

}  // namespace

bool SampleCubeLut(const CubeLut& lut, const float* in, float* out) {
  if (in == nullptr || out == nullptr || !lut.IsValid()) return false;
  SampleValid(lut, in, out);
  return true;
}

void ApplyCubeLutRgb16(const CubeLut& lut, std::uint16_t* pixels, std::size_t count, float strength) {
  if (pixels == nullptr || count == 0 || !lut.IsValid()) return;
  if (!(strength > 0.0f)) return;
  strength = std::min(strength, 1.0f);
  constexpr float kScale = static_cast<float>(1.0 / 65535.0);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint16_t* px = pixels + i * 3;
    const float in[3] = {px[0] * kScale, px[1] * kScale, px[2] * kScale};
    float mapped[3];
    SampleValid(lut, in, mapped);
    for (int c = 0; c < 3; ++c) {
      const float mixed = std::clamp(in[c] + (mapped[c] - in[c]) * strength, 0.0f, 1.0f);
      px[c] = static_cast<std::uint16_t>(std::round(mixed * 65535.0f));
    }
  }
}

}  // namespace zk::look
