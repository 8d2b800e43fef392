#include "media/encode/GifPalette.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <memory>
#include <set>
#include <vector>

namespace mt::media {
namespace {

using project::GifDither;

struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

Frame Pal8(int width, int height) {
  Frame f(av_frame_alloc());
  f->format = AV_PIX_FMT_PAL8;
  f->width = width;
  f->height = height;
  EXPECT_EQ(av_frame_get_buffer(f.get(), 64), 0);
  return f;
}

uint32_t PaletteAt(const AVFrame* f, int k) {
  return reinterpret_cast<const uint32_t*>(f->data[1])[k];
}

std::vector<uint8_t> Flat(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = b;
    px[i + 1] = g;
    px[i + 2] = r;
    px[i + 3] = 255;
  }
  return px;
}

TEST(GifPalette, SingleColourFrameFillsThePaletteWithThatColour) {
  const auto px = Flat(8, 4, 200, 100, 50);
  Frame f = Pal8(8, 4);
  for (GifDither dither : {GifDither::None, GifDither::FloydSteinberg}) {
    ASSERT_TRUE(ConvertBgraToPal8(px.data(), 8 * 4, f.get(), 256, dither));
    for (int k = 0; k < 256; ++k) EXPECT_EQ(PaletteAt(f.get(), k), 0xFFC86432u) << k;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 8; ++x) EXPECT_EQ(f->data[0][y * f->linesize[0] + x], 0);
    }
  }
}

// Sixteen distinct cells, each its own colour: `colors` caps the palette
// (1 becomes 2, 300 becomes 256) and entries past the boxes repeat entry 0.
TEST(GifPalette, PaletteSizeFollowsColorsAndDistinctCells) {
  std::vector<uint8_t> px(16 * 4);
  for (int i = 0; i < 16; ++i) {
    px[static_cast<size_t>(i) * 4 + 2] = static_cast<uint8_t>(i * 16);  // red steps of two cells
    px[static_cast<size_t>(i) * 4 + 3] = 255;
  }
  struct Case {
    int colors;
    size_t distinct;
  };
  for (const Case c : {Case{1, 2}, Case{2, 2}, Case{4, 4}, Case{300, 16}}) {
    SCOPED_TRACE(c.colors);
    Frame f = Pal8(16, 1);
    ASSERT_TRUE(ConvertBgraToPal8(px.data(), 16 * 4, f.get(), c.colors, GifDither::None));
    std::set<uint32_t> entries;
    for (int k = 0; k < 256; ++k) entries.insert(PaletteAt(f.get(), k));
    EXPECT_EQ(entries.size(), c.distinct);
    if (c.distinct < 256) {
      EXPECT_EQ(PaletteAt(f.get(), 255), PaletteAt(f.get(), 0));
    }
  }
}

// Colours that differ only in their low three bits share a cell, so they
// always get the same index, dithered or not.
TEST(GifPalette, PixelsOfOneCellShareAnIndex) {
  std::vector<uint8_t> px(4 * 4 * 4);
  for (int i = 0; i < 16; ++i) {
    const bool low = i % 2 == 0;
    px[static_cast<size_t>(i) * 4 + 0] = low ? 64 : 71;
    px[static_cast<size_t>(i) * 4 + 1] = low ? 128 : 135;
    px[static_cast<size_t>(i) * 4 + 2] = low ? 192 : 199;
    px[static_cast<size_t>(i) * 4 + 3] = 255;
  }
  px[0] = 0;  // one pixel of another colour so the palette has two entries
  Frame f = Pal8(4, 4);
  ASSERT_TRUE(ConvertBgraToPal8(px.data(), 16, f.get(), 2, GifDither::None));
  const uint8_t shared = f->data[0][1];
  for (int i = 1; i < 16; ++i) {
    EXPECT_EQ(f->data[0][(i / 4) * f->linesize[0] + i % 4], shared) << i;
  }
}

TEST(GifPalette, BayerSpreadsFlatGreyAcrossTheMatrix) {
  // Grey 128 moves by matrix - 8 to 120 .. 135, which spans the 15-bit
  // cells 15 and 16 of each channel.
  std::vector<uint8_t> px = Flat(4, 4, 128, 128, 128);
  Frame f = Pal8(4, 4);
  // Same grey, no dither: every pixel one index.
  ASSERT_TRUE(ConvertBgraToPal8(px.data(), 16, f.get(), 256, GifDither::None));
  std::set<uint8_t> plain;
  for (int i = 0; i < 16; ++i) plain.insert(f->data[0][(i / 4) * f->linesize[0] + i % 4]);
  EXPECT_EQ(plain.size(), 1u);
  // Two greys in the picture, 128 (cell 16) and 122 (cell 15): Bayer sends
  // the pixels whose offset is negative (matrix values below 8) to cell 15,
  // whose centre 124 lies nearer 122 than 128.
  std::vector<uint8_t> two = Flat(4, 5, 128, 128, 128);
  for (size_t i = 16 * 4; i < two.size(); i += 4) two[i] = two[i + 1] = two[i + 2] = 122;
  Frame g = Pal8(4, 5);
  ASSERT_TRUE(ConvertBgraToPal8(two.data(), 16, g.get(), 2, GifDither::Bayer));
  const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  const uint8_t light = g->data[0][0 * g->linesize[0] + 1];  // matrix 8: offset 0, stays 128
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const int value = 128 + bayer[y][x] - 8;
      const bool darker = (value >> 3) < 16;
      EXPECT_EQ(g->data[0][y * g->linesize[0] + x] == light, !darker) << x << "," << y;
    }
  }
}

TEST(GifPalette, FloydSteinbergCarriesErrorToTheNextPixel) {
  // Eight black rows, eight white rows and one row of grey 100: the two
  // palette entries are near black (black and grey share a box) and white.
  // Undithered, the grey row maps to the dark entry throughout; diffusing
  // its error makes some of its pixels white.
  std::vector<uint8_t> px = Flat(16, 17, 0, 0, 0);
  for (size_t i = 16 * 8 * 4; i < 16 * 16 * 4; ++i) px[i] = 255;
  for (size_t i = 16 * 16 * 4; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 100;
  Frame none = Pal8(16, 17), fs = Pal8(16, 17);
  ASSERT_TRUE(ConvertBgraToPal8(px.data(), 64, none.get(), 2, GifDither::None));
  ASSERT_TRUE(ConvertBgraToPal8(px.data(), 64, fs.get(), 2, GifDither::FloydSteinberg));
  std::set<uint8_t> plainRow, ditheredRow;
  for (int x = 0; x < 16; ++x) {
    plainRow.insert(none->data[0][16 * none->linesize[0] + x]);
    ditheredRow.insert(fs->data[0][16 * fs->linesize[0] + x]);
  }
  EXPECT_EQ(plainRow.size(), 1u);
  EXPECT_EQ(ditheredRow.size(), 2u);
  // The flat black and white rows carry no error and keep their entries.
  EXPECT_EQ(fs->data[0][0], none->data[0][0]);
  EXPECT_EQ(fs->data[0][8 * fs->linesize[0]], none->data[0][8 * none->linesize[0]]);
}

TEST(GifPalette, MeasuresBoxesAndRefusesMissingInput) {
  std::vector<GifHistogramBin> histogram(32768);
  histogram[GifHistogramIndex(255, 0, 8)].count = 3;
  histogram[GifHistogramIndex(8, 255, 0)].count = 2;
  const std::vector<uint16_t> cells = {static_cast<uint16_t>(GifHistogramIndex(8, 255, 0)),
                                       static_cast<uint16_t>(GifHistogramIndex(255, 0, 8))};
  const GifPaletteBox box = MeasureGifPaletteBox(cells, 0, 2, histogram);
  EXPECT_EQ(box.weight, 5);
  EXPECT_EQ(box.minRed, 1);
  EXPECT_EQ(box.maxRed, 31);
  EXPECT_EQ(box.maxGreen, 31);
  EXPECT_EQ(box.minBlue, 0);
  EXPECT_EQ(box.maxBlue, 1);
  const GifPaletteBox empty = MeasureGifPaletteBox(cells, 1, 1, histogram);
  EXPECT_EQ(empty.weight, 0);
  EXPECT_EQ(empty.minRed, 31);
  EXPECT_EQ(empty.maxRed, 0);

  const auto px = Flat(2, 2, 1, 2, 3);
  Frame f = Pal8(2, 2);
  EXPECT_FALSE(ConvertBgraToPal8(nullptr, 8, f.get(), 16, GifDither::None));
  EXPECT_FALSE(ConvertBgraToPal8(px.data(), 0, f.get(), 16, GifDither::None));
  EXPECT_FALSE(ConvertBgraToPal8(px.data(), 8, nullptr, 16, GifDither::None));
}

}  // namespace
}  // namespace mt::media
