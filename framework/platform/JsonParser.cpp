// Json::Parse: one pass over the text, values built in place.
//
// Failures travel back up the recursion as a false result; the first failure's
// message and byte position are kept. The caller's value changes only after the
// whole text was accepted.

#include "framework/platform/Json.h"

#include "framework/core/Unicode.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace zk::platform {

namespace {
constexpr int kMaxDepth = 100;
constexpr std::size_t kPollStride = 4096;
constexpr std::uint32_t kReplacement = 0xFFFD;
}  // namespace

// Friend of Json: fills the containers of a value directly.
class JsonBuilder {
 public:
  JsonBuilder(std::string_view text, const Json::CancelTest& cancelled, const Json::Admission& admission,
              bool rejectDuplicateKeys)
      : p_(text.data()),
        n_(text.size()),
        cancelled_(cancelled),
        admission_(admission),
        rejectDuplicates_(rejectDuplicateKeys) {}

  bool Run(Json& result) {
    if (cancelled_) {
      checkpoint_ = kPollStride;
      if (cancelled_()) return Fail("canceled");
    } else {
      checkpoint_ = static_cast<std::size_t>(-1);
    }
    if (!SkipWhitespace()) return false;
    if (!ParseValue(result, 0)) return false;
    if (!SkipWhitespace()) return false;
    if (pos_ < n_) return Fail("trailing content");
    return true;
  }

  std::string Message() const {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, " at byte %zu", failPos_);
    return std::string(message_) + suffix;
  }

 private:
  bool Fail(const char* message) {
    if (!failed_) {
      failed_ = true;
      message_ = message;
      failPos_ = pos_;
    }
    return false;
  }

  // One comparison per step; the caller's test runs once per 4096 bytes.
  bool Poll() {
    if (pos_ >= checkpoint_) {
      checkpoint_ = pos_ + kPollStride;
      if (cancelled_ && cancelled_()) return Fail("canceled");
    }
    return true;
  }

  bool Admit(std::size_t bytes) {
    if (admission_ && !admission_(bytes)) return Fail("storage admission refused");
    return true;
  }

  bool SkipWhitespace() {
    while (pos_ < n_) {
      const char c = p_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
      if (!Poll()) return false;
    }
    return true;
  }

  bool ParseValue(Json& out, int depth) {
    if (!Poll()) return false;
    if (depth > kMaxDepth) return Fail("nesting too deep");
    if (pos_ >= n_) return Fail("unexpected end of input");
    switch (p_[pos_]) {
      case '"': {
        std::string text;
        if (!ParseString(text)) return false;
        out = Json(std::move(text));
        return true;
      }
      case '[':
        return ParseArray(out, depth);
      case '{':
        return ParseObject(out, depth);
      case 't':
        return ParseLiteral("true", "expected true", out, Json(true));
      case 'f':
        return ParseLiteral("false", "expected false", out, Json(false));
      case 'n':
        return ParseLiteral("null", "expected null", out, Json());
      default:
        return ParseNumber(out);
    }
  }

  bool ParseLiteral(const char* word, const char* message, Json& out, Json value) {
    const std::size_t len = std::strlen(word);
    if (n_ - pos_ < len || std::memcmp(p_ + pos_, word, len) != 0) return Fail(message);
    pos_ += len;
    out = std::move(value);
    return true;
  }

  bool ParseArray(Json& out, int depth) {
    ++pos_;  // '['
    Json result = Json::MakeArray();
    Json::ArrayType& elements = *result.u_.a;
    if (!SkipWhitespace()) return false;
    if (pos_ < n_ && p_[pos_] == ']') {
      ++pos_;
      out = std::move(result);
      return true;
    }
    for (;;) {
      if (!SkipWhitespace()) return false;
      if (admission_) {
        if (elements.size() == elements.capacity()) {
          const std::size_t size = elements.size();
          const std::size_t grown = size + size / 2;
          const std::size_t capacity = grown > size + 1 ? grown : size + 1;
          if (capacity > elements.max_size() || capacity > static_cast<std::size_t>(-1) / 64)
            return Fail("storage request too large");
          if (!Admit(capacity * 64)) return false;
          elements.reserve(capacity);
        }
        if (!Admit(32)) return false;
      }
      elements.emplace_back();
      if (!ParseValue(elements.back(), depth + 1)) return false;
      if (!SkipWhitespace()) return false;
      if (pos_ >= n_) return Fail("unterminated array");
      const char c = p_[pos_];
      if (c == ']') {
        ++pos_;
        out = std::move(result);
        return true;
      }
      if (c != ',') return Fail("expected , or ] in array");
      ++pos_;
    }
  }

  bool ParseObject(Json& out, int depth) {
    ++pos_;  // '{'
    if (!Admit(64)) return false;
    Json result = Json::MakeObject();
    Json::ObjectType& members = *result.u_.o;
    if (!SkipWhitespace()) return false;
    if (pos_ < n_ && p_[pos_] == '}') {
      ++pos_;
      out = std::move(result);
      return true;
    }
    std::string key;
    for (;;) {
      if (!SkipWhitespace()) return false;
      if (pos_ >= n_ || p_[pos_] != '"') return Fail("expected a quoted key");
      key.clear();
      if (!ParseString(key)) return false;
      // Documents written by this program list keys in order, so the
      // common case appends at the end without a search.
      Json::ObjectType::iterator slot;
      if (members.empty() || members.rbegin()->first < key) {
        slot = members.emplace_hint(members.end(), std::move(key), Json());
      } else {
        auto [it, inserted] = members.try_emplace(std::move(key));
        if (!inserted && rejectDuplicates_) return Fail("duplicate object key");
        slot = it;
      }
      key = std::string();
      if (!SkipWhitespace()) return false;
      if (pos_ >= n_ || p_[pos_] != ':') return Fail("expected : after key");
      ++pos_;
      if (!SkipWhitespace()) return false;
      // A repeated key keeps its last value: the new value replaces the old.
      if (!ParseValue(slot->second, depth + 1)) return false;
      if (!Admit(120)) return false;
      if (!SkipWhitespace()) return false;
      if (pos_ >= n_) return Fail("unterminated object");
      const char c = p_[pos_];
      if (c == '}') {
        ++pos_;
        out = std::move(result);
        return true;
      }
      if (c != ',') return Fail("expected , or } in object");
      ++pos_;
    }
  }

  // Appends bytes to a string under storage admission.
  bool Append(std::string& text, const char* data, std::size_t count) {
    if (admission_) {
      const std::size_t size = text.size();
      if (count > text.max_size() - size) return Fail("string too large");
      const std::size_t needed = size + count;
      if (needed > text.capacity()) {
        const std::size_t old = text.capacity();
        const std::size_t grown = old + old / 2;
        std::size_t capacity = needed > grown ? needed : grown;
        if (capacity < 1) capacity = 1;
        if (capacity > text.max_size()) capacity = needed;
        if (!Admit(capacity + 1)) return false;
        text.reserve(capacity);
      }
    }
    text.append(data, count);
    return true;
  }

  bool AppendCodePoint(std::string& text, std::uint32_t cp) {
    char bytes[4];
    std::string scratch;
    scratch.reserve(4);
    zk::detail::AppendUtf8Scalar(scratch, cp);
    std::memcpy(bytes, scratch.data(), scratch.size());
    return Append(text, bytes, scratch.size());
  }

  static bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Reads the four hexadecimal digits after a backslash-u (pos_ at the first digit).
  bool ReadHex4(std::uint32_t& unit) {
    if (n_ - pos_ < 4) return Fail("bad \\u escape");
    unit = 0;
    for (int k = 0; k < 4; ++k) {
      const int v = HexValue(p_[pos_ + static_cast<std::size_t>(k)]);
      if (v < 0) return Fail("bad \\u escape");
      unit = (unit << 4) | static_cast<std::uint32_t>(v);
    }
    pos_ += 4;
    return true;
  }

  bool ParseString(std::string& text) {
    ++pos_;  // opening quote
    for (;;) {
      // Copy a run up to the next quote, backslash or control character,
      // looking at most up to the next cancellation checkpoint.
      const std::size_t limit = checkpoint_ < n_ ? checkpoint_ : n_;
      std::size_t end = pos_;
      while (end < limit && p_[end] != '"' && p_[end] != '\\' && !IsControl(p_[end])) ++end;
      if (end > pos_) {
        if (!Append(text, p_ + pos_, end - pos_)) return false;
        pos_ = end;
      }
      if (pos_ >= n_) return Fail("unterminated string");
      if (pos_ >= limit) {
        if (!Poll()) return false;
        continue;
      }
      if (p_[pos_] == '"') {
        ++pos_;
        return true;
      }
      // JSON text carries U+0000..U+001F inside strings only as escapes.
      if (IsControl(p_[pos_])) return Fail("control character in string");
      // Backslash.
      if (pos_ + 1 >= n_) return Fail("unterminated escape");
      const char e = p_[pos_ + 1];
      pos_ += 2;
      char single = 0;
      switch (e) {
        case '"':
          single = '"';
          break;
        case '/':
          single = '/';
          break;
        case '\\':
          single = '\\';
          break;
        case 'b':
          single = '\b';
          break;
        case 'f':
          single = '\f';
          break;
        case 'n':
          single = '\n';
          break;
        case 'r':
          single = '\r';
          break;
        case 't':
          single = '\t';
          break;
        case 'u': {
          std::uint32_t unit = 0;
          if (!ReadHex4(unit)) return false;
          std::uint32_t cp = unit;
          if (unit >= 0xDC00 && unit <= 0xDFFF) {
            cp = kReplacement;  // a low surrogate on its own
          } else if (unit >= 0xD800 && unit <= 0xDBFF) {
            cp = kReplacement;  // unless a low surrogate follows
            if (n_ - pos_ >= 2 && p_[pos_] == '\\' && p_[pos_ + 1] == 'u') {
              const std::size_t next = pos_;
              pos_ += 2;
              std::uint32_t low = 0;
              if (!ReadHex4(low)) return false;
              if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
              } else {
                // Only the lone high surrogate is lost: the escape
                // after it is a character of its own (or the start
                // of a pair) and is read again as such.
                pos_ = next;
              }
            }
          }
          if (!AppendCodePoint(text, cp)) return false;
          continue;
        }
        default:
          pos_ -= 1;  // point at the escape letter
          return Fail("unknown escape");
      }
      if (!Append(text, &single, 1)) return false;
    }
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  bool SkipDigits() {
    while (pos_ < n_ && IsDigit(p_[pos_])) {
      ++pos_;
      if (!Poll()) return false;
    }
    return true;
  }

  bool ParseNumber(Json& out) {
    const std::size_t start = pos_;
    bool negative = false;
    if (p_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    if (pos_ >= n_ || !IsDigit(p_[pos_])) return Fail("invalid number");
    const std::size_t intStart = pos_;
    if (p_[pos_] == '0') {
      ++pos_;
      if (pos_ < n_ && IsDigit(p_[pos_])) return Fail("invalid number");
    } else if (!SkipDigits()) {
      return false;
    }
    const std::size_t intEnd = pos_;
    bool isDouble = false;
    if (pos_ < n_ && p_[pos_] == '.') {
      ++pos_;
      if (pos_ >= n_ || !IsDigit(p_[pos_])) return Fail("invalid number");
      if (!SkipDigits()) return false;
      isDouble = true;
    }
    if (pos_ < n_ && (p_[pos_] == 'e' || p_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < n_ && (p_[pos_] == '+' || p_[pos_] == '-')) ++pos_;
      if (pos_ >= n_ || !IsDigit(p_[pos_])) return Fail("invalid number");
      if (!SkipDigits()) return false;
      isDouble = true;
    }
    if (!isDouble) {
      // Up to 19 digits always fit; 20 digits may; more never do.
      std::uint64_t magnitude = 0;
      bool fits = intEnd - intStart <= 20;
      for (std::size_t k = intStart; fits && k < intEnd; ++k) {
        const auto digit = static_cast<std::uint64_t>(p_[k] - '0');
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
          fits = false;
        else
          magnitude = magnitude * 10 + digit;
      }
      if (fits) {
        if (!negative) {
          if (magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            out = Json(static_cast<std::int64_t>(magnitude));
          else
            out = Json(magnitude);
          return true;
        }
        if (magnitude <= (std::uint64_t{1} << 63)) {
          // Two's complement of the magnitude; -0 gives 0.
          out = Json(static_cast<std::int64_t>(0 - magnitude));
          return true;
        }
      }
      // Beyond 64 bits: read as a double below.
    }
    const std::size_t len = pos_ - start;
    if (admission_) {
      if (len >= static_cast<std::size_t>(-1) / 2) return Fail("storage request too large");
      if (!Admit(2 * (len + 1))) return false;
    }
    double value = 0;
    // from_chars reads the classic form whatever the process locale is.
    const auto res = std::from_chars(p_ + start, p_ + pos_, value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range || (res.ec == std::errc() && !std::isfinite(value))) {
      pos_ = start;
      return Fail("number out of range");
    }
    if (res.ec != std::errc() || res.ptr != p_ + pos_) {
      pos_ = start;
      return Fail("invalid number");
    }
    out = Json(value);
    return true;
  }

  const char* p_;
  std::size_t n_;
  std::size_t pos_ = 0;
  std::size_t checkpoint_ = 0;
  const Json::CancelTest& cancelled_;
  const Json::Admission& admission_;
  bool rejectDuplicates_;
  bool failed_ = false;
  const char* message_ = "invalid JSON";
  std::size_t failPos_ = 0;
};

bool Json::Parse(std::string_view text, Json* out, std::string* error, const CancelTest& cancelled,
                 const Admission& admission, bool rejectDuplicateKeys) {
  if (out == nullptr) return false;
  if (text.size() > 2 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
      static_cast<unsigned char>(text[2]) == 0xBF) {
    text.remove_prefix(3);
  }
  JsonBuilder builder(text, cancelled, admission, rejectDuplicateKeys);
  Json result;
  if (!builder.Run(result)) {
    if (error) *error = builder.Message();
    return false;
  }
  *out = std::move(result);
  return true;
}

}  // namespace zk::platform
