#pragma once
// Colour lookup tables read from `.cube` text files: a 1D table maps each
// channel on its own, a 3D table maps a colour through a lattice of the colour
// cube. A table is written only by a successful parse and is read-only
// afterwards, so one table may be shared by any number of threads.
//
// Failures return false with a whole sentence in *error (when error is not
// null) and leave the destination as it was; nothing throws for bad input.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zk::look {

// The largest `.cube` file LoadCubeLut reads; a 65-point 3D table in text is
// well under 16 MiB.
inline constexpr std::uint64_t kCubeLutMaxFileBytes = 64ull << 20;

struct CubeLut {
  using Rgb = std::array<float, 3>;

  bool is3d = true;                 // false: a 1D table
  std::uint32_t size = 0;           // entries along each axis, 2..65 in a valid table
  Rgb domainMin{0.0f, 0.0f, 0.0f};  // input mapping to the first entry of each axis
  Rgb domainMax{1.0f, 1.0f, 1.0f};  // input mapping to the last entry
  // File order. 1D: `size` entries. 3D: size^3 entries, the entry of lattice
  // point (r, g, b) at r + size * (g + size * b): red fastest, then green.
  // Output values are not limited to any range.
  std::vector<Rgb> entries;

  // 2 <= size <= 65; finite domain with min < max per channel; the entry
  // count matches the kind; every entry value finite.
  bool IsValid() const;
};

// Parses the text of a `.cube` file. Messages about one line start with
// "Line N: ". On success `*lut` is replaced whole and *error left alone.
bool ParseCubeLut(std::string_view text, CubeLut* lut, std::string* error);

// Reads the regular file at `path` (at most kCubeLutMaxFileBytes; a FIFO or a
// device is refused, never waited on) and parses it.
bool LoadCubeLut(const std::filesystem::path& path, CubeLut* lut, std::string* error);

// Maps one colour: each input channel is placed in its domain (clamped to it)
// and the table is interpolated (linearly per channel for 1D, trilinearly for
// 3D). False, writing nothing, for a null pointer or an invalid table.
bool SampleCubeLut(const CubeLut& lut, const float* in, float* out);

// Grades `count` packed R, G, B triples of 16-bit values in place, mixing each
// channel toward the table's output by `strength` (limited to 0..1; 0 or less
// leaves the pixels alone). Results are clamped to 0..65535.
void ApplyCubeLutRgb16(const CubeLut& lut, std::uint16_t* pixels, std::size_t count, float strength);

}  // namespace zk::look
