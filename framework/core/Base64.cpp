#include "framework/core/Base64.h"

#include <array>
#include <utility>

namespace zk {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0..63 for alphabet characters, -1 for every other byte.
constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
  std::array<std::int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}
constexpr auto kDecode = MakeDecodeTable();

int Sextet(char c) {
  return kDecode[static_cast<unsigned char>(c)];
}

}  // namespace

std::string EncodeBase64(const void* data, std::size_t size) {
  if (data == nullptr || size == 0) return {};
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  const std::size_t rest = size - i;
  if (rest == 1) {
    const std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.append("==");
  } else if (rest == 2) {
    const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back('=');
  }
  return out;
}

bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>& out) {
  out.clear();
  if (text.empty()) return true;
  if (text.size() % 4 != 0) return false;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  const std::size_t last = text.size() - 4;
  for (std::size_t i = 0; i < last; i += 4) {
    const int a = Sextet(text[i]), b = Sextet(text[i + 1]), c = Sextet(text[i + 2]), d = Sextet(text[i + 3]);
    if ((a | b | c | d) < 0) return false;
    const std::uint32_t v =
        (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) | std::uint32_t(d);
    bytes.push_back(static_cast<std::uint8_t>(v >> 16));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    bytes.push_back(static_cast<std::uint8_t>(v));
  }
  // The last group: two alphabet characters, then "==", "x=" or "xx".
  const int a = Sextet(text[last]), b = Sextet(text[last + 1]);
  if ((a | b) < 0) return false;
  const char third = text[last + 2];
  const char fourth = text[last + 3];
  std::uint32_t v = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12);
  if (third == '=') {
    if (fourth != '=') return false;
    bytes.push_back(static_cast<std::uint8_t>(v >> 16));
  } else {
    const int c = Sextet(third);
    if (c < 0) return false;
    v |= std::uint32_t(c) << 6;
    if (fourth == '=') {
      bytes.push_back(static_cast<std::uint8_t>(v >> 16));
      bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    } else {
      const int d = Sextet(fourth);
      if (d < 0) return false;
      v |= std::uint32_t(d);
      bytes.push_back(static_cast<std::uint8_t>(v >> 16));
      bytes.push_back(static_cast<std::uint8_t>(v >> 8));
      bytes.push_back(static_cast<std::uint8_t>(v));
    }
  }
  out = std::move(bytes);
  return true;
}

}  // namespace zk
