#include "media/MediaColor.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>

namespace mt::media {

using namespace color_code;

project::ColorInfo ReadMediaColorInfo(int colorSpace, int colorRange, int transfer, int primaries, int pixelFormat,
                                      int /*width*/, int height, bool isStill) {
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixelFormat));
  const bool rgbFormat = desc && (desc->flags & AV_PIX_FMT_FLAG_RGB) != 0;
  project::ColorInfo info;

  switch (colorSpace) {
    case AVCOL_SPC_RGB:
      info.matrix = kMatrixRgb;
      break;
    case AVCOL_SPC_BT709:
      info.matrix = kMatrixBt709;
      break;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
    case AVCOL_SPC_SMPTE240M:
      info.matrix = kMatrixBt601;
      break;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      info.matrix = kMatrixBt2020;
      break;
    default:
      info.matrix = rgbFormat ? kMatrixRgb : (height > 719 ? kMatrixBt709 : kMatrixBt601);
      break;
  }

  if (colorRange == AVCOL_RANGE_MPEG) {
    info.range = kRangeLimited;
  } else if (colorRange == AVCOL_RANGE_JPEG) {
    info.range = kRangeFull;
  } else {
    info.range = (rgbFormat || info.matrix == kMatrixRgb) ? kRangeFull : kRangeLimited;
  }

  switch (transfer) {
    case AVCOL_TRC_BT709:
    case AVCOL_TRC_SMPTE170M:
    case AVCOL_TRC_BT2020_10:
    case AVCOL_TRC_BT2020_12:
      info.transfer = kTransferBt1886;
      break;
    case AVCOL_TRC_GAMMA22:
      info.transfer = kTransferGamma22;
      break;
    case AVCOL_TRC_LINEAR:
      info.transfer = kTransferLinear;
      break;
    case AVCOL_TRC_IEC61966_2_1:
      info.transfer = kTransferSrgb;
      break;
    case AVCOL_TRC_SMPTE2084:
      info.transfer = kTransferPq;
      break;
    case AVCOL_TRC_ARIB_STD_B67:
      info.transfer = kTransferHlg;
      break;
    default:
      info.transfer = (isStill || rgbFormat) ? kTransferSrgb : kTransferBt1886;
      break;
  }

  switch (primaries) {
    case AVCOL_PRI_BT709:
      info.primaries = kPrimariesBt709;
      break;
    case AVCOL_PRI_BT470BG:
    case AVCOL_PRI_SMPTE170M:
    case AVCOL_PRI_SMPTE240M:
      info.primaries = kPrimariesBt601;
      break;
    case AVCOL_PRI_BT2020:
      info.primaries = kPrimariesBt2020;
      break;
    case AVCOL_PRI_SMPTE431:
    case AVCOL_PRI_SMPTE432:
      info.primaries = kPrimariesDciP3;
      break;
    default:
      if (info.matrix == kMatrixBt2020) {
        info.primaries = kPrimariesBt2020;
      } else if (info.matrix == kMatrixBt601) {
        info.primaries = isStill ? kPrimariesBt709 : kPrimariesBt601;
      } else {
        info.primaries = kPrimariesBt709;
      }
      break;
  }

  int depth = 0;
  if (desc) {
    for (int i = 0; i < desc->nb_components; ++i) depth = std::max(depth, desc->comp[i].depth);
  }
  info.bitDepth = static_cast<uint8_t>(depth >= 1 ? depth : 8);
  return info;
}

}  // namespace mt::media
