#include "media/encode/GifPalette.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <array>
#include <cstring>

namespace mt::media {

namespace {

constexpr int kCells = 32 * 32 * 32;
constexpr uint16_t kUnknownIndex = 0xFFFF;
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

int CellRed(int cell) {
  return cell / 1024;
}
int CellGreen(int cell) {
  return (cell / 32) % 32;
}
int CellBlue(int cell) {
  return cell % 32;
}

struct PaletteEntry {
  int32_t red = 0, green = 0, blue = 0;
};

int Clamp255(int v) {
  return v < 0 ? 0 : (v > 255 ? 255 : v);
}

}  // namespace

GifPaletteBox MeasureGifPaletteBox(const std::vector<uint16_t>& cellList, size_t begin, size_t end,
                                   const std::vector<GifHistogramBin>& histogram) {
  GifPaletteBox box;
  box.begin = begin;
  box.end = end;
  for (size_t i = begin; i < end; ++i) {
    const int cell = cellList[i];
    box.weight += histogram[static_cast<size_t>(cell)].count;
    box.minRed = std::min(box.minRed, CellRed(cell));
    box.maxRed = std::max(box.maxRed, CellRed(cell));
    box.minGreen = std::min(box.minGreen, CellGreen(cell));
    box.maxGreen = std::max(box.maxGreen, CellGreen(cell));
    box.minBlue = std::min(box.minBlue, CellBlue(cell));
    box.maxBlue = std::max(box.maxBlue, CellBlue(cell));
  }
  return box;
}

bool ConvertBgraToPal8(const uint8_t* pixels, int stride, AVFrame* frame, int colors, project::GifDither dither) {
  if (!pixels || !frame || !frame->data[0] || !frame->data[1] || stride < 1 || frame->width < 1 || frame->height < 1) {
    return false;
  }
  const int width = frame->width;
  const int height = frame->height;
  const size_t n = static_cast<size_t>(colors < 3 ? 2 : std::min(colors, 256));

  std::vector<GifHistogramBin> histogram(kCells);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = row + static_cast<size_t>(x) * 4;
      GifHistogramBin& bin = histogram[static_cast<size_t>(GifHistogramIndex(p[2], p[1], p[0]))];
      ++bin.count;
      bin.red += p[2];
      bin.green += p[1];
      bin.blue += p[0];
    }
  }
  std::vector<uint16_t> cells;
  cells.reserve(kCells);
  for (int i = 0; i < kCells; ++i) {
    if (histogram[static_cast<size_t>(i)].count != 0) cells.push_back(static_cast<uint16_t>(i));
  }

  // Median cut: split the box of largest weight x widest extent at its
  // weighted median along its widest axis until there are n boxes.
  std::vector<GifPaletteBox> boxes;
  boxes.reserve(n);
  boxes.push_back(MeasureGifPaletteBox(cells, 0, cells.size(), histogram));
  while (boxes.size() < n) {
    size_t chosen = boxes.size();
    uint64_t bestScore = 0;
    for (size_t b = 0; b < boxes.size(); ++b) {
      const GifPaletteBox& box = boxes[b];
      if (box.end - box.begin < 2) continue;
      const int range = std::max({box.maxRed - box.minRed, box.maxGreen - box.minGreen, box.maxBlue - box.minBlue});
      const uint64_t score = static_cast<uint64_t>(box.weight) * static_cast<uint64_t>(range + 1);
      if (chosen == boxes.size() || score > bestScore) {
        chosen = b;
        bestScore = score;
      }
    }
    if (chosen == boxes.size()) break;
    const GifPaletteBox box = boxes[chosen];
    const int redRange = box.maxRed - box.minRed;
    const int greenRange = box.maxGreen - box.minGreen;
    const int blueRange = box.maxBlue - box.minBlue;
    int (*axis)(int) = &CellGreen;
    if (redRange >= greenRange && redRange >= blueRange) {
      axis = &CellRed;
    } else if (greenRange < blueRange) {
      axis = &CellBlue;
    }
    std::stable_sort(cells.begin() + static_cast<std::ptrdiff_t>(box.begin),
                     cells.begin() + static_cast<std::ptrdiff_t>(box.end),
                     [axis](uint16_t a, uint16_t b) { return axis(a) < axis(b); });
    const int64_t target = (box.weight + 1) / 2;
    int64_t sum = 0;
    size_t split = box.end - 1;  // both halves keep at least one cell
    for (size_t i = box.begin; i + 1 < box.end; ++i) {
      sum += histogram[cells[i]].count;
      if (sum >= target) {
        split = i + 1;
        break;
      }
    }
    boxes[chosen] = MeasureGifPaletteBox(cells, box.begin, split, histogram);
    boxes.push_back(MeasureGifPaletteBox(cells, split, box.end, histogram));
  }

  std::vector<PaletteEntry> palette(boxes.size());
  for (size_t b = 0; b < boxes.size(); ++b) {
    uint64_t red = 0, green = 0, blue = 0, count = 0;
    for (size_t i = boxes[b].begin; i < boxes[b].end; ++i) {
      const GifHistogramBin& bin = histogram[cells[i]];
      red += bin.red;
      green += bin.green;
      blue += bin.blue;
      count += bin.count;
    }
    if (count != 0) {
      palette[b] = {static_cast<int32_t>(red / count), static_cast<int32_t>(green / count),
                    static_cast<int32_t>(blue / count)};
    }
  }
  uint32_t* plane = reinterpret_cast<uint32_t*>(frame->data[1]);
  for (size_t k = 0; k < 256; ++k) {
    const PaletteEntry& e = palette[k < palette.size() ? k : 0];
    plane[k] = 0xFF000000u | static_cast<uint32_t>(e.red) << 16 | static_cast<uint32_t>(e.green) << 8 |
               static_cast<uint32_t>(e.blue);
  }

  std::vector<uint16_t> cache(kCells, kUnknownIndex);
  const bool diffuse = dither == project::GifDither::FloydSteinberg;
  const size_t errorWidth = static_cast<size_t>(width) + 2;
  std::vector<std::array<int32_t, 3>> current(diffuse ? errorWidth : 0), next(diffuse ? errorWidth : 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
    uint8_t* out = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = row + static_cast<size_t>(x) * 4;
      int c[3] = {p[2], p[1], p[0]};
      if (dither == project::GifDither::Bayer) {
        const int offset = kBayer[y % 4][x % 4] - 8;
        for (int& v : c) v += offset;
      } else if (diffuse) {
        for (int k = 0; k < 3; ++k) c[k] += current[static_cast<size_t>(x) + 1][static_cast<size_t>(k)] / 16;
      }
      for (int& v : c) v = Clamp255(v);
      const int cell = GifHistogramIndex(c[0], c[1], c[2]);
      uint16_t index = cache[static_cast<size_t>(cell)];
      if (index == kUnknownIndex) {
        const int cr = CellRed(cell) * 8 + 4, cg = CellGreen(cell) * 8 + 4, cb = CellBlue(cell) * 8 + 4;
        int64_t best = -1;
        for (size_t k = 0; k < palette.size(); ++k) {
          const int64_t dr = cr - palette[k].red, dg = cg - palette[k].green, db = cb - palette[k].blue;
          const int64_t d = 2 * dr * dr + 4 * dg * dg + db * db;
          if (best < 0 || d < best) {
            best = d;
            index = static_cast<uint16_t>(k);
          }
        }
        cache[static_cast<size_t>(cell)] = index;
      }
      out[x] = static_cast<uint8_t>(index);
      if (diffuse) {
        const PaletteEntry& e = palette[index];
        const int err[3] = {c[0] - e.red, c[1] - e.green, c[2] - e.blue};
        const size_t at = static_cast<size_t>(x) + 1;
        for (size_t k = 0; k < 3; ++k) {
          current[at + 1][k] += 7 * err[k];
          next[at - 1][k] += 3 * err[k];
          next[at][k] += 5 * err[k];
          next[at + 1][k] += err[k];
        }
      }
    }
    if (diffuse) {
      std::swap(current, next);
      std::fill(next.begin(), next.end(), std::array<int32_t, 3>{0, 0, 0});
    }
  }
  return true;
}

}  // namespace mt::media
