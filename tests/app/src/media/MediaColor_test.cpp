#include "media/MediaColor.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace {

using namespace mt::media::color_code;
using mt::project::ColorInfo;

struct Case {
  const char* name;
  int space, range, trc, primaries, format, width, height;
  bool still;
  ColorInfo expected;
};

TEST(MediaColor, DefaultsAndTablesMapToTheProjectCodes) {
  const Case cases[] = {
      {"unspecified HD 8-bit 4:2:0 is BT.709 limited",
       AVCOL_SPC_UNSPECIFIED,
       AVCOL_RANGE_UNSPECIFIED,
       AVCOL_TRC_UNSPECIFIED,
       AVCOL_PRI_UNSPECIFIED,
       AV_PIX_FMT_YUV420P,
       1920,
       1080,
       false,
       {kMatrixBt709, kRangeLimited, kTransferBt1886, kPrimariesBt709, 8}},
      {"unspecified SD is BT.601",
       AVCOL_SPC_UNSPECIFIED,
       AVCOL_RANGE_UNSPECIFIED,
       AVCOL_TRC_UNSPECIFIED,
       AVCOL_PRI_UNSPECIFIED,
       AV_PIX_FMT_YUV420P,
       720,
       576,
       false,
       {kMatrixBt601, kRangeLimited, kTransferBt1886, kPrimariesBt601, 8}},
      {"height 719 is still SD",
       AVCOL_SPC_UNSPECIFIED,
       AVCOL_RANGE_UNSPECIFIED,
       AVCOL_TRC_UNSPECIFIED,
       AVCOL_PRI_UNSPECIFIED,
       AV_PIX_FMT_YUV420P,
       1280,
       719,
       false,
       {kMatrixBt601, kRangeLimited, kTransferBt1886, kPrimariesBt601, 8}},
      {"JPEG still is full range sRGB with BT.709 primaries",
       AVCOL_SPC_BT470BG,
       AVCOL_RANGE_JPEG,
       AVCOL_TRC_UNSPECIFIED,
       AVCOL_PRI_UNSPECIFIED,
       AV_PIX_FMT_YUVJ420P,
       64,
       48,
       true,
       {kMatrixBt601, kRangeFull, kTransferSrgb, kPrimariesBt709, 8}},
      {"RGB format without signalling",
       AVCOL_SPC_UNSPECIFIED,
       AVCOL_RANGE_UNSPECIFIED,
       AVCOL_TRC_UNSPECIFIED,
       AVCOL_PRI_UNSPECIFIED,
       AV_PIX_FMT_RGB24,
       1920,
       1080,
       false,
       {kMatrixRgb, kRangeFull, kTransferSrgb, kPrimariesBt709, 8}},
      {"HDR10 PQ BT.2020 10-bit",
       AVCOL_SPC_BT2020_NCL,
       AVCOL_RANGE_MPEG,
       AVCOL_TRC_SMPTE2084,
       AVCOL_PRI_BT2020,
       AV_PIX_FMT_YUV420P10LE,
       3840,
       2160,
       false,
       {kMatrixBt2020, kRangeLimited, kTransferPq, kPrimariesBt2020, 10}},
      {"HLG follows the matrix for primaries",
       AVCOL_SPC_BT2020_CL,
       AVCOL_RANGE_MPEG,
       AVCOL_TRC_ARIB_STD_B67,
       AVCOL_PRI_UNSPECIFIED,
       AV_PIX_FMT_YUV422P10LE,
       1920,
       1080,
       false,
       {kMatrixBt2020, kRangeLimited, kTransferHlg, kPrimariesBt2020, 10}},
      {"DCI-P3 primaries, gamma 2.2",
       AVCOL_SPC_BT709,
       AVCOL_RANGE_UNSPECIFIED,
       AVCOL_TRC_GAMMA22,
       AVCOL_PRI_SMPTE432,
       AV_PIX_FMT_YUV444P12LE,
       100,
       100,
       false,
       {kMatrixBt709, kRangeLimited, kTransferGamma22, kPrimariesDciP3, 12}},
      {"no descriptor gives depth 8",
       AVCOL_SPC_BT709,
       AVCOL_RANGE_MPEG,
       AVCOL_TRC_LINEAR,
       AVCOL_PRI_BT709,
       AV_PIX_FMT_NONE,
       100,
       1080,
       false,
       {kMatrixBt709, kRangeLimited, kTransferLinear, kPrimariesBt709, 8}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mt::media::ReadMediaColorInfo(c.space, c.range, c.trc, c.primaries, c.format, c.width, c.height, c.still),
              c.expected)
        << c.name;
  }
}

}  // namespace
