#include "framework/core/Unicode.h"

namespace zk {
namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

}  // namespace

namespace detail {

void AppendUtf8Scalar(std::string& text, std::uint32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x80) {
    text.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    const char bytes[2] = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    text.append(bytes, 2);
  } else if (cp < 0x10000) {
    const char bytes[3] = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                           static_cast<char>(0x80 | (cp & 0x3F))};
    text.append(bytes, 3);
  } else {
    const char bytes[4] = {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                           static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    text.append(bytes, 4);
  }
}

}  // namespace detail

std::wstring ToWide(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      out.push_back(static_cast<wchar_t>(c));
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint32_t cp = 0;
    std::uint32_t lowest = 0;  // below it the form is overlong
    if ((c & 0xE0) == 0xC0) {
      length = 2;
      cp = c & 0x1F;
      lowest = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
      cp = c & 0x0F;
      lowest = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
      cp = c & 0x07;
      lowest = 0x10000;
    }
    // A sequence that is not whole and well formed gives U+FFFD for its lead byte
    // alone; the bytes after it are read again as leads of their own, so every bad
    // byte is one U+FFFD (C0 80 gives two), and a valid character that follows a
    // cut-short sequence is never swallowed with it.
    bool whole = length != 0 && n - i >= length;
    for (std::size_t k = 1; whole && k < length; ++k) {
      if (IsContinuation(p[i + k])) {
        cp = (cp << 6) | (p[i + k] & 0x3F);
      } else {
        whole = false;
      }
    }
    if (!whole || cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(static_cast<wchar_t>(kReplacement));
      ++i;
      continue;
    }
    out.push_back(static_cast<wchar_t>(cp));
    i += length;
  }
  return out;
}

std::string ToUtf8(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (const wchar_t ch : wide) {
    // wchar_t is signed on some targets: negative values are out of range.
    const auto cp = static_cast<std::uint32_t>(ch);
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else {
      detail::AppendUtf8Scalar(out, cp);
    }
  }
  return out;
}

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::string(utf8));
}

std::wstring PathToWide(const std::filesystem::path& path) {
  return ToWide(path.native());
}

std::filesystem::path PathFromWide(std::wstring_view wide) {
  return PathFromUtf8(ToUtf8(wide));
}

}  // namespace zk
