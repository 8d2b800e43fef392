#pragma once
// The colour and rectangle values shared by the UI, the project model and the
// recording side, the ten label swatches and hexadecimal colour text. Plain
// values and pure functions, safe on any thread.

#include <string>
#include <string_view>

namespace zk {

// Red, green, blue and alpha, nominally 0..1; alpha 1 is opaque.
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  friend bool operator==(const Color&, const Color&) = default;
};

// A rectangle: origin and size, in the units of whoever holds it.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  friend bool operator==(const Rect&, const Rect&) = default;
};

// A label colour that tags media, bins, clips and tracks. Every value but None
// is an opaque colour; the shown name is zk::SwatchName (ui/Color.h).
enum class Swatch : int {
  None = 0,  // transparent: no label
  Red = 1,
  Orange = 2,
  Yellow = 3,
  Green = 4,
  Teal = 5,
  Blue = 6,
  Purple = 7,
  Magenta = 8,
  Gray = 9,
};

// The swatch's colour; transparent black for None and for any index outside
// 0..9 (negative too), so a label read from a damaged file paints nothing.
Color SwatchColor(Swatch swatch) noexcept;
Color SwatchColor(int index) noexcept;

// "#RRGGBB" when alpha is 1 or more, else "#RRGGBBAA"; upper-case digits. Each
// channel is clamped to 0..1 and rounded to 8 bits; a channel that is not a
// number counts as 1.
std::wstring ColorToHex(const Color& color);

// Reads "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" (the "#" optional, white space
// around allowed, digits in either case; a missing alpha is opaque). Returns
// false and leaves `out` untouched for anything else.
bool ColorFromHex(std::wstring_view text, Color& out);

}  // namespace zk
