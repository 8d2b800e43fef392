#pragma once
// Animated GIF frames get a palette of their own: median cut over a 15-bit
// colour histogram of the frame picks at most `colors` entries, then every
// pixel is mapped to its nearest entry, with ordered (Bayer 4x4) or error
// diffusion (Floyd-Steinberg) dithering or none. The GIF encoder runs without
// a global palette, so each frame carries the one chosen here.
//
// Distance is 2 dR^2 + 4 dG^2 + dB^2 from the centre of a pixel's 15-bit cell;
// the index found for a cell is cached for the frame, so every pixel of one
// cell gets the same index. Pure computation on the caller's thread.

#include "project/exporting/RenderSettings.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
struct AVFrame;
}

namespace mt::media {

struct GifHistogramBin {
  uint32_t count = 0;                     // pixels in the cell
  uint64_t red = 0, green = 0, blue = 0;  // sums of their 8-bit channels
};

// A range [begin, end) of the cell list with its pixel weight and the 5-bit
// extent of its cells on each axis (an empty range: weight 0, minima 31, maxima 0).
struct GifPaletteBox {
  size_t begin = 0, end = 0;
  int64_t weight = 0;
  int32_t minRed = 31, maxRed = 0, minGreen = 31, maxGreen = 0, minBlue = 31, maxBlue = 0;
};

// (r >> 3) x 1024 + (g >> 3) x 32 + (b >> 3).
constexpr int GifHistogramIndex(int red, int green, int blue) {
  return (red >> 3) * 1024 + (green >> 3) * 32 + (blue >> 3);
}

GifPaletteBox MeasureGifPaletteBox(const std::vector<uint16_t>& cellList, size_t begin, size_t end,
                                   const std::vector<GifHistogramBin>& histogram);

// Quantizes BGRA rows (`stride` bytes apart, alpha ignored) into `frame`, an
// allocated PAL8 frame of its width and height. False, leaving the frame
// alone, without pixels or frame planes, for a stride below 1 or an empty frame.
bool ConvertBgraToPal8(const uint8_t* pixels, int stride, AVFrame* frame, int colors, project::GifDither dither);

}  // namespace mt::media
