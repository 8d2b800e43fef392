#pragma once
// Colour description of a picture: how its samples encode colour.
// The four codes are those of the export colour token tables; 0 means "unspecified".
// Plain value, copy freely; comparison is field by field.

#include <cstdint>

namespace mt::project {

struct ColorInfo {
  uint8_t matrix = 0;     // matrix coefficients code
  uint8_t range = 0;      // quantization range code (limited / full)
  uint8_t transfer = 0;   // transfer characteristics code
  uint8_t primaries = 0;  // colour primaries code
  uint8_t bitDepth = 8;   // bits per sample

  friend bool operator==(const ColorInfo&, const ColorInfo&) = default;
};

}  // namespace mt::project
