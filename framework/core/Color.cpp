#include "framework/core/Color.h"

#include <cmath>
#include <cwchar>

namespace zk {
namespace {

constexpr Color Rgb8(int r, int g, int b, int a = 255) {
  return Color{static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
               static_cast<float>(a) / 255.0f};
}

constexpr Color kSwatchColors[10] = {
    Color{0.0f, 0.0f, 0.0f, 0.0f}, Rgb8(0xE5, 0x48, 0x4D),  // Red
    Rgb8(0xF7, 0x6B, 0x15),                                 // Orange
    Rgb8(0xFF, 0xC5, 0x3D),                                 // Yellow
    Rgb8(0x46, 0xA7, 0x58),                                 // Green
    Rgb8(0x00, 0xA2, 0xC7),                                 // Teal
    Rgb8(0x3E, 0x63, 0xDD),                                 // Blue
    Rgb8(0x8E, 0x4E, 0xC6),                                 // Purple
    Rgb8(0xD6, 0x40, 0x9F),                                 // Magenta
    Rgb8(0x8D, 0x8D, 0x8D),                                 // Gray
};

unsigned ToByte(float channel) {
  if (std::isnan(channel)) channel = 1.0f;
  if (channel < 0.0f) channel = 0.0f;
  if (channel > 1.0f) channel = 1.0f;
  return static_cast<unsigned>(channel * 255.0f + 0.5f);
}

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

bool IsSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}

}  // namespace

Color SwatchColor(int index) noexcept {
  if (index < 0 || index > 9) return Color{0.0f, 0.0f, 0.0f, 0.0f};
  return kSwatchColors[index];
}

Color SwatchColor(Swatch swatch) noexcept {
  return SwatchColor(static_cast<int>(swatch));
}

std::wstring ColorToHex(const Color& color) {
  const unsigned r = ToByte(color.r), g = ToByte(color.g), b = ToByte(color.b), a = ToByte(color.a);
  wchar_t buffer[16] = {};
  // NaN alpha counts as opaque, like the other channels.
  const bool opaque = std::isnan(color.a) || color.a >= 1.0f;
  if (opaque) {
    std::swprintf(buffer, 16, L"#%02X%02X%02X", r, g, b);
  } else {
    std::swprintf(buffer, 16, L"#%02X%02X%02X%02X", r, g, b, a);
  }
  return buffer;
}

bool ColorFromHex(std::wstring_view text, Color& out) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  if (text.empty()) return false;
  if (text.front() == L'#') text.remove_prefix(1);

  const std::size_t n = text.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return false;
  int digits[8] = {};
  for (std::size_t i = 0; i < n; ++i) {
    digits[i] = HexDigit(text[i]);
    if (digits[i] < 0) return false;
  }

  int channel[4] = {0, 0, 0, 255};
  if (n == 3 || n == 4) {
    for (std::size_t i = 0; i < n; ++i) channel[i] = digits[i] * 17;
  } else {
    for (std::size_t i = 0; i < n / 2; ++i) channel[i] = digits[2 * i] * 16 + digits[2 * i + 1];
  }
  out = Rgb8(channel[0], channel[1], channel[2], channel[3]);
  return true;
}

}  // namespace zk
