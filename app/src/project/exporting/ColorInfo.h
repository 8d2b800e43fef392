#pragma once
// Colour description of a picture: how its samples encode colour.
// The four codes are the values of ColorMatrix, ColorRange, ColorTransfer and
// ColorPrimaries (ColorTokens.h); 0 means "unspecified" ("auto").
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

// Named codes of the four fields (0 is "unspecified" in each).
namespace color_code {
inline constexpr uint8_t kMatrixRgb = 1, kMatrixBt601 = 2, kMatrixBt709 = 3, kMatrixBt2020 = 4;
inline constexpr uint8_t kRangeLimited = 1, kRangeFull = 2;
inline constexpr uint8_t kTransferSrgb = 1, kTransferBt1886 = 2, kTransferGamma22 = 3, kTransferLinear = 4,
                         kTransferPq = 5, kTransferHlg = 6;
inline constexpr uint8_t kPrimariesBt601 = 1, kPrimariesBt709 = 2, kPrimariesBt2020 = 3, kPrimariesDciP3 = 4;
}  // namespace color_code

}  // namespace mt::project
