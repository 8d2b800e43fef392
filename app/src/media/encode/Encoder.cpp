#include "media/encode/Encoder.h"

#include "framework/core/Unicode.h"
#include "framework/ui/render/device/GpuWrites.h"
#include "framework/ui/render/device/GraphicsDevice.h"
#include "framework/ui/render/device/Texture.h"
#include "media/decode/FFmpegCompat.h"
#include "media/encode/GifPalette.h"
#include "media/encode/detail/EncoderImpl.h"
#include "project/exporting/DeliveryLevels.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <thread>

namespace mt::media {

using project::ColorInfo;
using project::EncoderSpeed;
using project::ExportContainer;
using project::ExportVideoCodec;
using project::VideoChromaSubsampling;
using project::VideoProfile;
using project::VideoRateControl;
namespace cc = project::color_code;

namespace {

std::atomic<int> gConversionThreads{0};

int64_t MicrosSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
}

// VA-API encoders are offered only where the kernel exposes a render node.
bool RenderNodePresent() {
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

bool IsOneOf(ExportVideoCodec codec, std::initializer_list<ExportVideoCodec> codecs) {
  return std::find(codecs.begin(), codecs.end(), codec) != codecs.end();
}

bool IsTenBitCodec(ExportVideoCodec codec) {
  return IsOneOf(codec, {ExportVideoCodec::ProRes, ExportVideoCodec::CineForm, ExportVideoCodec::Jpeg2000,
                         ExportVideoCodec::Dpx, ExportVideoCodec::OpenExr});
}

int ResolvedBitDepth(const EncoderSettings& s) {
  if (s.bitDepth == 8 || s.bitDepth == 10) return s.bitDepth;
  if (s.profile == VideoProfile::Main10) return 10;
  if (IsOneOf(s.videoCodec, {ExportVideoCodec::Hevc, ExportVideoCodec::Av1, ExportVideoCodec::Vp9}) &&
      s.color.bitDepth > 9) {
    return 10;
  }
  return IsTenBitCodec(s.videoCodec) ? 10 : 8;
}

bool AudioEffective(const EncoderSettings& s) {
  return s.includeAudio && s.audioCodec != project::ExportAudioCodec::None;
}

bool ValidCaptions(const EncoderSettings& s) {
  if (s.captionMode != 0) {
    if (s.videoCodec == ExportVideoCodec::None) return false;
    if (s.captionMode == 1) {
      if (s.container != ExportContainer::Mp4 && s.container != ExportContainer::QuickTime) return false;
    } else if (s.captionMode == 2) {
      if (s.container != ExportContainer::Matroska) return false;
    } else {
      return false;
    }
    if (s.captions.empty()) return false;
  } else if (!s.captions.empty()) {
    return false;
  }
  int64_t previous = 0;
  for (const EncoderSubtitleCue& cue : s.captions) {
    if (cue.start < 0 || cue.start >= cue.end || cue.start < previous || cue.text.empty()) return false;
    previous = cue.start;
  }
  return true;
}

bool ValidSettings(const EncoderSettings& s, int depth, bool haveDevice) {
  if (!ValidCaptions(s)) return false;
  const bool audio = AudioEffective(s);
  if (s.videoCodec == ExportVideoCodec::None && !audio) return false;
  if (s.outputPath.empty()) return false;
  const EncoderMetadata& m = s.metadata;
  const bool anyMetadata = !m.title.empty() || !m.artist.empty() || !m.comment.empty() || !m.copyright.empty() ||
                           !m.date.empty() || !m.keywords.empty() || !m.xmpPacket.empty();
  if (anyMetadata && !(s.container == ExportContainer::Mp4 || s.container == ExportContainer::QuickTime ||
                       s.container == ExportContainer::Matroska || s.container == ExportContainer::Wave ||
                       s.container == ExportContainer::WebM || s.container == ExportContainer::Ogg ||
                       s.container == ExportContainer::Avi || s.container == ExportContainer::Mp3 ||
                       s.container == ExportContainer::Flac || s.container == ExportContainer::Opus)) {
    return false;
  }
  if (!m.xmpPacket.empty() && ((s.container != ExportContainer::Mp4 && s.container != ExportContainer::QuickTime) ||
                               m.xmpPacket.size() > 16'777'216)) {
    return false;
  }
  if (s.container == ExportContainer::ImageSequence) {
    if (!IsOneOf(s.videoCodec,
                 {ExportVideoCodec::Bmp, ExportVideoCodec::Dpx, ExportVideoCodec::Gif, ExportVideoCodec::Jpeg,
                  ExportVideoCodec::OpenExr, ExportVideoCodec::Png, ExportVideoCodec::Targa, ExportVideoCodec::Tiff}) ||
        audio) {
      return false;
    }
  } else {
    if (s.imageSequenceNumbered) return false;
    if (s.container == ExportContainer::Gif) {
      if (audio || s.videoCodec != ExportVideoCodec::Gif || s.gifLoop < -1 || s.gifColors < 2 || s.gifColors > 256) {
        return false;
      }
    } else if (s.videoCodec == ExportVideoCodec::None) {
      return true;
    }
  }
  if (s.width < 1 || s.height < 1 || s.frameRate.num == 0 || s.frameRate.den == 0 || !haveDevice) return false;
  const ExportVideoCodec codec = s.videoCodec;
  if (s.rateControl == VideoRateControl::Cbr &&
      (!IsOneOf(codec, {ExportVideoCodec::H264, ExportVideoCodec::Hevc, ExportVideoCodec::Vp9, ExportVideoCodec::Vp8,
                        ExportVideoCodec::Theora, ExportVideoCodec::Mpeg2, ExportVideoCodec::Mpeg1,
                        ExportVideoCodec::Mpeg4}) ||
       s.maximumBitRate != 0)) {
    return false;
  }
  if (s.profile != VideoProfile::Auto) {
    const bool ok =
        (codec == ExportVideoCodec::Hevc && (s.profile == VideoProfile::Main || s.profile == VideoProfile::Main10)) ||
        (codec == ExportVideoCodec::H264 &&
         (s.profile == VideoProfile::Baseline || s.profile == VideoProfile::Main || s.profile == VideoProfile::High));
    if (!ok) return false;
  }
  if (!project::VideoLevelSupported(codec, s.level)) return false;
  if (!project::VideoLevelSupportsDelivery(codec, s.level, s.width, s.height, s.frameRate, s.profile,
                                           s.maximumBitRate > 0 ? s.maximumBitRate : s.videoBitRate)) {
    return false;
  }
  if (s.bitDepth != 0 && ((s.bitDepth != 8 && s.bitDepth != 10) ||
                          !IsOneOf(codec, {ExportVideoCodec::Hevc, ExportVideoCodec::Av1, ExportVideoCodec::Vp9}))) {
    return false;
  }
  if (s.chromaSubsampling != VideoChromaSubsampling::Auto && codec != ExportVideoCodec::Mjpeg &&
      codec != ExportVideoCodec::Vp9) {
    return false;
  }
  if (s.requireHardware && !s.allowHardware) return false;
  if (s.pass != 0 && (s.pass < 0 || s.pass > 2 ||
                      !IsOneOf(codec, {ExportVideoCodec::Vp9, ExportVideoCodec::Vp8, ExportVideoCodec::Theora,
                                       ExportVideoCodec::Mpeg2, ExportVideoCodec::Mpeg1, ExportVideoCodec::Mpeg4}) ||
                      (s.pass == 2 && s.passStats.empty()))) {
    return false;
  }
  if (codec == ExportVideoCodec::Hevc) {
    if (depth == 10 && !s.allowHardware) return false;
    if (s.profile == VideoProfile::Main && depth != 8) return false;
    if (s.profile == VideoProfile::Main10 && depth != 10) return false;
  }
  if (s.maximumBitRate != 0 &&
      (!IsOneOf(codec, {ExportVideoCodec::H264, ExportVideoCodec::Hevc, ExportVideoCodec::Vp9, ExportVideoCodec::Vp8,
                        ExportVideoCodec::Mpeg2, ExportVideoCodec::Mpeg1, ExportVideoCodec::Mpeg4}) ||
       s.maximumBitRate < s.videoBitRate)) {
    return false;
  }
  if (s.keyframeInterval != 0 &&
      !IsOneOf(codec, {ExportVideoCodec::H264, ExportVideoCodec::Hevc, ExportVideoCodec::Av1, ExportVideoCodec::Vp9,
                       ExportVideoCodec::Vp8, ExportVideoCodec::Theora, ExportVideoCodec::Mpeg2,
                       ExportVideoCodec::Mpeg1, ExportVideoCodec::Mpeg4})) {
    return false;
  }
  return true;
}

AVColorPrimaries PrimariesToAv(uint8_t primaries) {
  switch (primaries) {
    case cc::kPrimariesBt601:
      return AVCOL_PRI_SMPTE170M;
    case cc::kPrimariesBt709:
      return AVCOL_PRI_BT709;
    case cc::kPrimariesBt2020:
      return AVCOL_PRI_BT2020;
    case cc::kPrimariesDciP3:
      return AVCOL_PRI_SMPTE432;
    default:
      return AVCOL_PRI_UNSPECIFIED;
  }
}

AVColorTransferCharacteristic ColorTransferToAv(uint8_t transfer) {
  switch (transfer) {
    case cc::kTransferSrgb:
      return AVCOL_TRC_IEC61966_2_1;
    case cc::kTransferBt1886:
      return AVCOL_TRC_BT709;
    case cc::kTransferGamma22:
      return AVCOL_TRC_GAMMA22;
    case cc::kTransferLinear:
      return AVCOL_TRC_LINEAR;
    case cc::kTransferPq:
      return AVCOL_TRC_SMPTE2084;
    case cc::kTransferHlg:
      return AVCOL_TRC_ARIB_STD_B67;
    default:
      return AVCOL_TRC_UNSPECIFIED;
  }
}

AVColorSpace MatrixToAv(uint8_t matrix) {
  switch (matrix) {
    case cc::kMatrixRgb:
      return AVCOL_SPC_RGB;
    case cc::kMatrixBt601:
      return AVCOL_SPC_SMPTE170M;
    case cc::kMatrixBt709:
      return AVCOL_SPC_BT709;
    case cc::kMatrixBt2020:
      return AVCOL_SPC_BT2020_NCL;
    default:
      return AVCOL_SPC_UNSPECIFIED;
  }
}

// Presets of the software H.264 and HEVC encoders for each speed (the
// figures behind the choice are in the README's performance table).
const char* X26xPreset(EncoderSpeed speed) {
  switch (speed) {
    case EncoderSpeed::Balanced:
      return "medium";
    case EncoderSpeed::HighestQuality:
      return "slow";
    case EncoderSpeed::Fastest:
      break;
  }
  return "veryfast";
}

void ConfigureVideoOptions(const VideoEncoderChoice& entry, ExportVideoCodec codec, ExportContainer container,
                           EncoderSpeed speed, VideoProfile profile, int32_t level, int32_t pass,
                           AVDictionary** options) {
  const std::string& name = entry.name;
  auto pick = [speed](const char* fastest, const char* balanced, const char* best) {
    return speed == EncoderSpeed::Fastest ? fastest : speed == EncoderSpeed::Balanced ? balanced : best;
  };
  if (name == "libx264") {
    av_dict_set(options, "preset", X26xPreset(speed), 0);
  } else if (name == "libx265") {
    av_dict_set(options, "preset", X26xPreset(speed), 0);
    av_dict_set(options, "x265-params", "log-level=error", 0);
  } else if (name == "ffv1") {
    av_dict_set(options, "level", "3", 0);
    av_dict_set(options, "slicecrc", "1", 0);
  } else if (name == "dnxhd") {
    av_dict_set(options, "profile", "dnxhr_hq", 0);
  } else if (name == "prores_ks") {
    av_dict_set(options, "profile", "hq", 0);
  } else if (name == "libsvtav1") {
    av_dict_set(options, "preset", pick("13", "10", "6"), 0);
  } else if (name == "libvpx" || name == "libvpx-vp9") {
    // libvpx gathers no first-pass statistics in real time: two passes use "good".
    av_dict_set(options, "deadline", speed == EncoderSpeed::Fastest && pass == 0 ? "realtime" : "good", 0);
    av_dict_set(options, "cpu-used", pick("8", "4", "1"), 0);
    if (name == "libvpx-vp9") av_dict_set(options, "row-mt", "1", 0);
  } else if (codec == ExportVideoCodec::Png) {
    av_dict_set(options, "pred", pick("none", "sub", "mixed"), 0);
  } else if (codec == ExportVideoCodec::Tiff) {
    av_dict_set(options, "compression_algo", speed == EncoderSpeed::Fastest ? "raw" : "lzw", 0);
  } else if (codec == ExportVideoCodec::Gif) {
    av_dict_set(options, "global_palette", "0", 0);
    if (container == ExportContainer::ImageSequence) av_dict_set(options, "gifimage", "1", 0);
  } else if (codec == ExportVideoCodec::OpenExr) {
    av_dict_set(options, "compression", pick("none", "zip1", "zip16"), 0);
  }
  switch (profile) {
    case VideoProfile::Baseline:
      av_dict_set(options, "profile", "baseline", 0);
      break;
    case VideoProfile::Main:
      av_dict_set(options, "profile", "main", 0);
      break;
    case VideoProfile::Main10:
      av_dict_set(options, "profile", "main10", 0);
      break;
    case VideoProfile::High:
      av_dict_set(options, "profile", "high", 0);
      break;
    case VideoProfile::Auto:
      break;
  }
  if ((codec == ExportVideoCodec::H264 || codec == ExportVideoCodec::Hevc) && level > 0) {
    av_dict_set(options, "level", std::to_string(level).c_str(), 0);
  }
}

// Frame threads for intra-only encoders that have them, slice threads for the
// intermediate codecs, and the library's own threads for encoders that run
// their own (x264, x265, libvpx, SVT-AV1); one thread otherwise.
void ConfigureEncoderThreads(AVCodecContext* context, const AVCodec* encoder, int threads) {
  int count = 1;
  if (threads != 1) {
    if (threads > 0) {
      count = threads;
    } else {
      const int hardware = static_cast<int>(std::min(std::thread::hardware_concurrency(), 8u));
      count = hardware < 2 ? 1 : hardware;
    }
  }
  context->thread_count = 1;
  if (count <= 1) return;
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(encoder->id);
  const std::string name = encoder->name;
  if (descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY) &&
      (encoder->capabilities & AV_CODEC_CAP_FRAME_THREADS)) {
    context->thread_type = FF_THREAD_FRAME;
    context->thread_count = count;
  } else if ((name == "prores_ks" || name == "dnxhd" || name == "ffv1") &&
             (encoder->capabilities & AV_CODEC_CAP_SLICE_THREADS)) {
    context->thread_type = FF_THREAD_SLICE;
    context->thread_count = count;
  } else if (encoder->capabilities & AV_CODEC_CAP_OTHER_THREADS) {
    context->thread_count = count;
  }
}

detail::ScalerPtr BuildConversionScaler(int width, int height, AVPixelFormat source, AVPixelFormat destination,
                                        int threads) {
  detail::ScalerPtr scaler(sws_alloc_context());
  if (!scaler) return nullptr;
  SwsContext* s = scaler.get();
  if (av_opt_set_int(s, "srcw", width, 0) < 0 || av_opt_set_int(s, "srch", height, 0) < 0 ||
      av_opt_set_int(s, "src_format", source, 0) < 0 || av_opt_set_int(s, "dstw", width, 0) < 0 ||
      av_opt_set_int(s, "dsth", height, 0) < 0 || av_opt_set_int(s, "dst_format", destination, 0) < 0 ||
      av_opt_set_int(s, "sws_flags", SWS_BICUBIC, 0) < 0 || av_opt_set_int(s, "threads", threads, 0) < 0 ||
      sws_init_context(s, nullptr, nullptr) < 0) {
    return nullptr;
  }
  return scaler;
}

void KeepReadbackPixels(void*, uint8_t*) {}

}  // namespace

namespace detail {
void OutputFreer::operator()(AVFormatContext* c) const {
  if (!c) return;
  if (c->pb && c->oformat && !(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
  avformat_free_context(c);
}
}  // namespace detail

void SetEncoderConversionThreadsForTest(int threads) {
  gConversionThreads.store(threads < 0 ? 0 : threads);
}

bool VideoCodecUsesBitRate(ExportVideoCodec codec) {
  return IsOneOf(codec, {ExportVideoCodec::H264, ExportVideoCodec::Hevc, ExportVideoCodec::Av1, ExportVideoCodec::Vp9,
                         ExportVideoCodec::Vp8, ExportVideoCodec::Theora, ExportVideoCodec::Mpeg2,
                         ExportVideoCodec::Mpeg1, ExportVideoCodec::Mpeg4, ExportVideoCodec::Mjpeg});
}

std::vector<VideoEncoderChoice> VideoEncoderCandidates(ExportVideoCodec codec, int32_t bitDepth,
                                                       VideoChromaSubsampling chromaSubsampling,
                                                       const std::wstring& /*adapterName*/) {
  const bool ten = bitDepth >= 10;
  VideoChromaSubsampling chroma = chromaSubsampling;
  if (chroma == VideoChromaSubsampling::Auto) {
    chroma = codec == ExportVideoCodec::Mjpeg ? VideoChromaSubsampling::Yuv422 : VideoChromaSubsampling::Yuv420;
  }
  auto one = [](const char* name, AVPixelFormat format, bool hardware = false) {
    return VideoEncoderChoice{name, hardware, static_cast<int32_t>(format), false, false};
  };
  std::vector<VideoEncoderChoice> list;
  switch (codec) {
    case ExportVideoCodec::H264:
      if (RenderNodePresent()) list.push_back(one("h264_vaapi", ten ? AV_PIX_FMT_P010LE : AV_PIX_FMT_NV12, true));
      list.push_back(one("libx264", ten ? AV_PIX_FMT_YUV420P10LE : AV_PIX_FMT_NV12));
      break;
    case ExportVideoCodec::Hevc:
      if (RenderNodePresent()) list.push_back(one("hevc_vaapi", ten ? AV_PIX_FMT_P010LE : AV_PIX_FMT_NV12, true));
      // HEVC at 10 bits is left to hardware encoders.
      if (!ten) list.push_back(one("libx265", AV_PIX_FMT_YUV420P));
      break;
    case ExportVideoCodec::ProRes:
      list.push_back(one("prores_ks", AV_PIX_FMT_YUV422P10LE));
      break;
    case ExportVideoCodec::DnxHr:
      list.push_back(one("dnxhd", AV_PIX_FMT_YUV422P));
      break;
    case ExportVideoCodec::Ffv1:
      list.push_back(one("ffv1", AV_PIX_FMT_BGRA));
      break;
    case ExportVideoCodec::Av1:
      list.push_back(one("libsvtav1", ten ? AV_PIX_FMT_YUV420P10LE : AV_PIX_FMT_YUV420P));
      break;
    case ExportVideoCodec::Vp9: {
      AVPixelFormat f = ten ? AV_PIX_FMT_YUV420P10LE : AV_PIX_FMT_YUV420P;
      if (chroma == VideoChromaSubsampling::Yuv422) f = ten ? AV_PIX_FMT_YUV422P10LE : AV_PIX_FMT_YUV422P;
      if (chroma == VideoChromaSubsampling::Yuv444) f = ten ? AV_PIX_FMT_YUV444P10LE : AV_PIX_FMT_YUV444P;
      list.push_back(one("libvpx-vp9", f));
      break;
    }
    case ExportVideoCodec::Vp8:
      list.push_back(one("libvpx", AV_PIX_FMT_YUV420P));
      break;
    case ExportVideoCodec::Theora:
      list.push_back(one("libtheora", AV_PIX_FMT_YUV420P));
      break;
    case ExportVideoCodec::Mpeg2:
      list.push_back(one("mpeg2video", AV_PIX_FMT_YUV420P));
      break;
    case ExportVideoCodec::Mpeg1:
      list.push_back(one("mpeg1video", AV_PIX_FMT_YUV420P));
      break;
    case ExportVideoCodec::Mpeg4:
      list.push_back(one("mpeg4", AV_PIX_FMT_YUV420P));
      break;
    case ExportVideoCodec::Mjpeg: {
      AVPixelFormat f = AV_PIX_FMT_YUVJ422P;
      if (chroma == VideoChromaSubsampling::Yuv420) f = AV_PIX_FMT_YUVJ420P;
      if (chroma == VideoChromaSubsampling::Yuv444) f = AV_PIX_FMT_YUVJ444P;
      list.push_back(one("mjpeg", f));
      break;
    }
    case ExportVideoCodec::HuffYuv:
      list.push_back(one("huffyuv", AV_PIX_FMT_BGRA));
      break;
    case ExportVideoCodec::UtVideo:
      list.push_back(one("utvideo", AV_PIX_FMT_YUV422P));
      break;
    case ExportVideoCodec::QtRle:
      list.push_back(one("qtrle", AV_PIX_FMT_ARGB));
      break;
    case ExportVideoCodec::CineForm:
      list.push_back(one("cfhd", AV_PIX_FMT_YUV422P10LE));
      break;
    case ExportVideoCodec::Jpeg2000:
      list.push_back(one("jpeg2000", AV_PIX_FMT_YUV422P10LE));
      break;
    case ExportVideoCodec::Bmp:
      list.push_back(one("bmp", AV_PIX_FMT_BGRA));
      break;
    case ExportVideoCodec::Dpx:
      list.push_back(one("dpx", AV_PIX_FMT_GBRP10LE));
      break;
    case ExportVideoCodec::Gif:
      list.push_back(one("gif", AV_PIX_FMT_PAL8));
      break;
    case ExportVideoCodec::Jpeg:
      list.push_back(one("mjpeg", AV_PIX_FMT_YUVJ444P));
      break;
    case ExportVideoCodec::OpenExr:
      list.push_back(one("exr", AV_PIX_FMT_GBRPF32LE));
      break;
    case ExportVideoCodec::Png:
      list.push_back(one("png", AV_PIX_FMT_RGBA));
      break;
    case ExportVideoCodec::Targa:
      list.push_back(one("targa", AV_PIX_FMT_BGRA));
      break;
    case ExportVideoCodec::Tiff:
      list.push_back(one("tiff", AV_PIX_FMT_RGBA));
      break;
    case ExportVideoCodec::None:
      break;
  }
  return list;
}

int PixelFormatBitDepth(int32_t pixelFormat) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixelFormat));
  if (!d || d->nb_components == 0) return 8;
  int depth = 0;
  for (int i = 0; i < d->nb_components; ++i) depth = std::max(depth, d->comp[i].depth);
  return depth == 0 ? 8 : depth;
}

ColorInfo ResolveCodecColorInfo(ExportVideoCodec codec, const ColorInfo& color, int32_t pixelFormat) {
  ColorInfo out;
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixelFormat));
  if (d && (d->flags & AV_PIX_FMT_FLAG_RGB)) {
    out.matrix = cc::kMatrixRgb;
    out.range = cc::kRangeFull;
  } else {
    out.matrix = (color.matrix == 0 || color.matrix == cc::kMatrixRgb) ? cc::kMatrixBt709 : color.matrix;
    const bool jpegRange =
        pixelFormat == AV_PIX_FMT_YUVJ420P || pixelFormat == AV_PIX_FMT_YUVJ422P || pixelFormat == AV_PIX_FMT_YUVJ444P;
    out.range = jpegRange || color.range == cc::kRangeFull ? cc::kRangeFull : cc::kRangeLimited;
  }
  if (codec == ExportVideoCodec::Jpeg || codec == ExportVideoCodec::Mjpeg) {
    out.matrix = cc::kMatrixBt601;
    out.range = cc::kRangeFull;
  }
  out.transfer = color.transfer == 0 ? cc::kTransferBt1886 : color.transfer;
  out.primaries = color.primaries == 0 ? cc::kPrimariesBt709 : color.primaries;
  out.bitDepth = static_cast<uint8_t>(PixelFormatBitDepth(pixelFormat));
  return out;
}

ColorInfo DeliveredColorInfo(ExportVideoCodec codec, const ColorInfo& color) {
  if (codec == ExportVideoCodec::None) return ColorInfo{0, 0, 0, 0, 8};
  int depth = 8;
  if ((IsOneOf(codec, {ExportVideoCodec::Hevc, ExportVideoCodec::Av1, ExportVideoCodec::Vp9}) &&
       color.bitDepth >= 10) ||
      IsTenBitCodec(codec)) {
    depth = 10;
  }
  const std::vector<VideoEncoderChoice> candidates =
      VideoEncoderCandidates(codec, depth, VideoChromaSubsampling::Auto, std::wstring());
  if (candidates.empty()) return color;
  ColorInfo out = ResolveCodecColorInfo(codec, color, candidates.front().pixelFormat);
  out.bitDepth = static_cast<uint8_t>(depth);
  return out;
}

// ---- Encoder::Impl --------------------------------------------------------------

bool Encoder::Impl::Fail(const char* message, int code) {
  lastError = code < 0 ? std::string(message) + ": " + detail::FFmpegErrorText(code) : std::string(message);
  return false;
}

void Encoder::Impl::Reset() {
  scaler.reset();
  sourceFrame.reset();
  packet.reset();
  videoFrame.reset();
  audio.reset();
  captionCodec.reset();
  if (videoCodec) av_freep(&videoCodec->stats_in);
  videoCodec.reset();
  readback.clear();
  readback.shrink_to_fit();
  readbackStride = 0;
  bitstreamFilter.reset();
  format.reset();
  videoStream = nullptr;
  captionStream = nullptr;
  device.reset();
  encoderName.clear();
  passStats.clear();
  nextCaption = 0;
  encodedColor = ColorInfo{0, 0, 0, 0, 8};
  pixelFormat = -1;
  hardwarePixelFormat = -1;
  surfaceBitDepth = 8;
  directFrames = false;
  hardware = false;
  headerWritten = false;
  finished = false;
  convertMicros = 0;
  packetMicros = 0;
}

bool Encoder::Impl::MuxVideoPacket(AVPacket* p) {
  av_packet_rescale_ts(p, videoCodec->time_base, videoStream->time_base);
  p->stream_index = videoStream->index;
  const int code = av_interleaved_write_frame(format.get(), p);
  av_packet_unref(p);
  if (code < 0) return Fail("Could not mux the exported video", code);
  return true;
}

bool Encoder::Impl::WriteVideoPacket(AVPacket* p) {
  if (!bitstreamFilter) return MuxVideoPacket(p);
  int code = av_bsf_send_packet(bitstreamFilter.get(), p);
  if (code < 0) {
    av_packet_unref(p);
    return Fail("Could not filter the exported video", code);
  }
  for (;;) {
    code = av_bsf_receive_packet(bitstreamFilter.get(), p);
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
    if (code < 0) return Fail("Could not filter the exported video", code);
    if (!MuxVideoPacket(p)) return false;
  }
}

bool Encoder::Impl::FlushBitstreamFilter() {
  if (av_bsf_send_packet(bitstreamFilter.get(), nullptr) < 0) return true;
  for (;;) {
    const int code = av_bsf_receive_packet(bitstreamFilter.get(), packet.get());
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
    if (code < 0) return Fail("Could not flush the exported video filter", code);
    if (!MuxVideoPacket(packet.get())) return false;
  }
}

bool Encoder::Impl::DrainPackets() {
  for (;;) {
    const int code = avcodec_receive_packet(videoCodec.get(), packet.get());
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
    if (code < 0) return Fail("Could not receive an exported video packet", code);
    if (packet->duration <= 0) packet->duration = 1;
    if (settings.pass == 1 && videoCodec->stats_out && videoCodec->stats_out[0] != '\0') {
      const std::string stats = videoCodec->stats_out;
      if (passStats.empty() || stats.rfind(passStats, 0) == 0) {
        passStats = stats;
      } else if (!(passStats.size() >= stats.size() &&
                   passStats.compare(passStats.size() - stats.size(), stats.size(), stats) == 0)) {
        passStats += stats;
      }
    }
    if (!WriteVideoPacket(packet.get())) return false;
  }
}

// ---- Encoder ------------------------------------------------------------------------

Encoder::Encoder() : impl_(std::make_unique<Impl>()) {
  detail::QuietFFmpegLogsOnce();
}

Encoder::~Encoder() {
  impl_->Reset();
}

void Encoder::Close() {
  impl_->Reset();
}

bool Encoder::Open(const EncoderSettings& input, std::shared_ptr<zk::ui::GraphicsDevice> graphicsDevice) {
  Impl& m = *impl_;
  m.Reset();
  m.lastError.clear();
  const int depth = ResolvedBitDepth(input);
  if (!ValidSettings(input, depth, graphicsDevice != nullptr))
    return m.Fail("The export encoder settings are invalid.");
  m.settings = input;
  std::vector<int64_t>& forced = m.settings.forcedKeyframes;
  std::sort(forced.begin(), forced.end());
  forced.erase(std::unique(forced.begin(), forced.end()), forced.end());
  const EncoderSettings& s = m.settings;
  const bool hasVideo = s.videoCodec != ExportVideoCodec::None;

  m.device = std::move(graphicsDevice);
  if (hasVideo && (!m.device || !m.device->Device())) {
    return m.Fail("The shared graphics device does not offer an export device.");
  }

  AVFormatContext* raw = nullptr;
  const std::string pathText = detail::PathForFFmpeg(s.outputPath);
  int code = avformat_alloc_output_context2(&raw, nullptr, ExportContainerFormatName(s.container), pathText.c_str());
  if (code < 0 || !raw) return m.Fail("Could not create the export container", code < 0 ? code : AVERROR(ENOMEM));
  m.format.reset(raw);
  const bool globalHeader = (raw->oformat->flags & AVFMT_GLOBALHEADER) != 0;

  if (hasVideo) {
    std::vector<VideoEncoderChoice> all = VideoEncoderCandidates(s.videoCodec, depth, s.chromaSubsampling, L"");
    std::string tried;
    int lastCode = AVERROR_ENCODER_NOT_FOUND;
    for (const VideoEncoderChoice& entry : all) {
      if (entry.hardware && !s.allowHardware) continue;
      if (!entry.hardware && s.requireHardware) continue;
      const AVCodec* encoder = avcodec_find_encoder_by_name(entry.name.c_str());
      if (!encoder) continue;
      if (!tried.empty()) tried += ", ";
      tried += entry.name;
      detail::CodecPtr context(avcodec_alloc_context3(encoder));
      if (!context) {
        lastCode = AVERROR(ENOMEM);
        continue;
      }
      AVCodecContext* c = context.get();
      c->width = s.width;
      c->height = s.height;
      c->time_base = AVRational{static_cast<int>(s.frameRate.den), static_cast<int>(s.frameRate.num)};
      c->framerate = AVRational{static_cast<int>(s.frameRate.num), static_cast<int>(s.frameRate.den)};
      c->pix_fmt = static_cast<AVPixelFormat>(entry.pixelFormat);
      const ColorInfo resolved = ResolveCodecColorInfo(s.videoCodec, s.color, entry.pixelFormat);
      c->color_primaries = PrimariesToAv(resolved.primaries);
      c->color_trc = ColorTransferToAv(resolved.transfer);
      c->colorspace = MatrixToAv(resolved.matrix);
      c->color_range = resolved.range == cc::kRangeLimited ? AVCOL_RANGE_MPEG
                       : resolved.range == cc::kRangeFull  ? AVCOL_RANGE_JPEG
                                                           : AVCOL_RANGE_UNSPECIFIED;
      VideoProfile profile = s.profile;
      switch (profile) {
        case VideoProfile::Baseline:
          c->profile = 66;
          break;
        case VideoProfile::Main:
          c->profile = s.videoCodec == ExportVideoCodec::Hevc ? 1 : 77;
          break;
        case VideoProfile::Main10:
          c->profile = 2;
          break;
        case VideoProfile::High:
          c->profile = 100;
          break;
        case VideoProfile::Auto:
          if (depth == 10 && s.videoCodec == ExportVideoCodec::Hevc) {
            c->profile = 2;
            profile = VideoProfile::Main10;
          }
          break;
      }
      if (s.level > 0) c->level = s.level;
      const bool constantQuality = s.constantQuality > 0 && (entry.name == "libx264" || entry.name == "libx265");
      if (VideoCodecUsesBitRate(s.videoCodec) && !constantQuality) {
        c->bit_rate = std::max<int64_t>(s.videoBitRate, 1'000'000);
        if (s.rateControl == VideoRateControl::Cbr) {
          c->rc_max_rate = c->rc_min_rate = c->bit_rate;
          c->rc_buffer_size = static_cast<int>(std::min<int64_t>(c->bit_rate, std::numeric_limits<int>::max()));
          c->rc_initial_buffer_occupancy = static_cast<int>(static_cast<int64_t>(c->rc_buffer_size) * 3 / 4);
        } else if (s.maximumBitRate > 0) {
          c->rc_max_rate = s.maximumBitRate;
          c->rc_buffer_size = static_cast<int>(std::min<int64_t>(s.maximumBitRate, std::numeric_limits<int>::max()));
        }
      }
      if (s.keyframeInterval > 0) {
        c->gop_size = s.keyframeInterval;
      } else if (constantQuality) {
        c->gop_size = -1;
      } else {
        const double rate = static_cast<double>(s.frameRate.num) / static_cast<double>(s.frameRate.den);
        c->gop_size = std::max(1, static_cast<int>(std::round(rate * (s.durableFragmented ? 1.0 : 2.0))));
      }
      c->max_b_frames = (s.videoCodec == ExportVideoCodec::H264 || s.videoCodec == ExportVideoCodec::Hevc) &&
                                profile != VideoProfile::Baseline && s.speed != EncoderSpeed::Fastest
                            ? 2
                            : 0;
      if (constantQuality && profile != VideoProfile::Baseline) c->max_b_frames = -1;
      if (s.videoCodec == ExportVideoCodec::Jpeg) {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        const int q = s.speed == EncoderSpeed::HighestQuality ? 2 : s.speed == EncoderSpeed::Balanced ? 3 : 5;
        c->global_quality = FF_QP2LAMBDA * q;
      }
      if (s.pass == 1) c->flags |= AV_CODEC_FLAG_PASS1;
      if (s.pass == 2) {
        c->flags |= AV_CODEC_FLAG_PASS2;
        c->stats_in = av_strdup(s.passStats.c_str());
        if (!c->stats_in) {
          lastCode = AVERROR(ENOMEM);
          continue;
        }
      }
      if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
      AVDictionary* options = nullptr;
      ConfigureVideoOptions(entry, s.videoCodec, s.container, s.speed, profile, s.level, s.pass, &options);
      if (constantQuality)
        av_dict_set(&options, "crf", std::to_string(std::clamp(s.constantQuality, 1, 51)).c_str(), 0);
      if (!entry.hardware) ConfigureEncoderThreads(c, encoder, s.threads);
      code = avcodec_open2(c, encoder, &options);
      av_dict_free(&options);
      if (code < 0) {
        av_freep(&c->stats_in);  // the caller's copy: FFmpeg 5.1 does not free it with the context
        lastCode = code;
        continue;
      }
      m.videoCodec = std::move(context);
      m.pixelFormat = entry.pixelFormat;
      m.directFrames = entry.directFrames;
      m.hardware = entry.hardware;
      m.encodedColor = resolved;
      m.encodedColor.bitDepth = static_cast<uint8_t>(depth);
      m.encoderName = zk::ToWide(entry.name);
      break;
    }
    if (!m.videoCodec) {
      std::string text;
      if (tried.empty()) {
        text = s.requireHardware ? "No hardware encoder for the selected video format is present"
                                 : "No encoder for the selected video format is present";
      } else {
        text = std::string(s.requireHardware ? "Could not open any selected hardware video encoder ("
                                             : "Could not open any selected video encoder (") +
               tried + ")";
      }
      return m.Fail(text.c_str(), lastCode);
    }
    // No hardware entry of this platform needs the colour bitstream filter:
    // the VA-API encoders write the colour description themselves.

    m.surfaceBitDepth = PixelFormatBitDepth(m.pixelFormat) > 8 ? 10 : 8;
    m.readbackStride = (s.width * 4 + 255) / 256 * 256;
    m.readback.assign(static_cast<size_t>(m.readbackStride) * static_cast<size_t>(s.height), 0);
    if (m.readback.empty()) return m.Fail("Could not allocate the encoder readback surface.");
    const AVPixelFormat destination = static_cast<AVPixelFormat>(m.pixelFormat);
    if (!(s.videoCodec == ExportVideoCodec::Gif && destination == AV_PIX_FMT_PAL8)) {
      const int override = gConversionThreads.load();
      const int threads =
          override > 0 ? override : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
      const AVPixelFormat source = m.surfaceBitDepth == 10 ? AV_PIX_FMT_X2RGB10LE : AV_PIX_FMT_BGRA;
      m.scaler = BuildConversionScaler(s.width, s.height, source, destination, threads);
      m.sourceFrame.reset(av_frame_alloc());
      if (!m.scaler || !m.sourceFrame) return m.Fail("Could not initialize the export color converter.");
      const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(destination);
      if (d && !(d->flags & AV_PIX_FMT_FLAG_RGB)) {
        const int colorspace = m.encodedColor.matrix == cc::kMatrixBt601    ? SWS_CS_ITU601
                               : m.encodedColor.matrix == cc::kMatrixBt2020 ? SWS_CS_BT2020
                                                                            : SWS_CS_ITU709;
        const int* coefficients = sws_getCoefficients(colorspace);
        if (sws_setColorspaceDetails(m.scaler.get(), coefficients, 1, coefficients,
                                     m.encodedColor.range == cc::kRangeFull ? 1 : 0, 0, 1 << 16, 1 << 16) < 0) {
          return m.Fail("Could not configure the export color transform.");
        }
      }
    }
    m.videoStream = avformat_new_stream(raw, nullptr);
    if (!m.videoStream) return m.Fail("Could not create the export video stream.");
    m.videoStream->time_base = m.videoCodec->time_base;
    m.videoStream->avg_frame_rate = m.videoCodec->framerate;
    code = avcodec_parameters_from_context(m.videoStream->codecpar, m.videoCodec.get());
    if (code < 0) return m.Fail("Could not configure the export video stream", code);
  }

  if (AudioEffective(s)) {
    AudioEncoderSettings audio;
    audio.codec = s.audioCodec;
    audio.container = s.container;
    audio.sampleRate = s.sampleRate;
    audio.channels = s.channels;
    audio.bitRate = s.audioBitRate;
    m.audio = std::make_unique<detail::AttachedAudioEncoder>();
    if (!m.audio->Open(raw, audio)) {
      m.lastError = m.audio->LastError();
      return false;
    }
    if (!hasVideo) m.encoderName = m.audio->EncoderName();
  }

  if (s.captionMode != 0 && !m.OpenCaptionStream()) return false;

  // FFmpeg 5.1 replaces the "encoder" tag with its own name while opening the
  // muxer: MP4 writes "encoding_tool" in its place, QuickTime takes the tag
  // again after the header, and Matroska and WebM carry it on every stream.
  av_dict_set(&raw->metadata, "encoder", "Vedir Udedez", 0);
  av_dict_set(&raw->metadata, "encoding_tool", "Vedir Udedez", 0);
  for (unsigned i = 0; i < raw->nb_streams; ++i) av_dict_set(&raw->streams[i]->metadata, "encoder", "Vedir Udedez", 0);
  const std::pair<const char*, const std::wstring*> tags[] = {
      {"title", &s.metadata.title},         {"artist", &s.metadata.artist}, {"comment", &s.metadata.comment},
      {"copyright", &s.metadata.copyright}, {"date", &s.metadata.date},     {"keywords", &s.metadata.keywords}};
  for (const auto& [key, value] : tags) {
    if (!value->empty()) av_dict_set(&raw->metadata, key, zk::ToUtf8(*value).c_str(), 0);
  }

  if (!(raw->oformat->flags & AVFMT_NOFILE)) {
    code = avio_open(&raw->pb, pathText.c_str(), AVIO_FLAG_WRITE);
    if (code < 0) return m.Fail("Could not open the export destination", code);
  }
  AVDictionary* options = nullptr;
  if (s.container == ExportContainer::ImageSequence) {
    if (s.imageSequenceNumbered) {
      av_dict_set_int(&options, "start_number", s.imageSequenceStartNumber, 0);
    } else {
      av_dict_set(&options, "update", "1", 0);
    }
  } else if (s.container == ExportContainer::Gif) {
    av_dict_set_int(&options, "loop", s.gifLoop, 0);
  }
  if (s.durableFragmented) {
    if (s.container != ExportContainer::Mp4 && s.container != ExportContainer::QuickTime) {
      av_dict_free(&options);
      return m.Fail("Durable fragmented recording requires MP4 or QuickTime.");
    }
    raw->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    av_dict_set(&options, "movflags", "empty_moov+default_base_moof+frag_keyframe", 0);
    av_dict_set(&options, "frag_duration", "1000000", 0);
  }
  code = avformat_write_header(raw, &options);
  av_dict_free(&options);
  if (code < 0) return m.Fail("Could not write the export header", code);
  m.headerWritten = true;
  av_dict_set(&raw->metadata, "encoder", "Vedir Udedez", 0);
  if (s.durableFragmented && raw->pb) avio_flush(raw->pb);
  m.videoFrame.reset(av_frame_alloc());
  m.packet.reset(av_packet_alloc());
  if (!m.videoFrame || !m.packet) return m.Fail("Could not allocate export frame state.");
  return true;
}

bool Encoder::IsOpen() const {
  const Impl& m = *impl_;
  return m.format && (m.videoCodec || (m.audio && m.audio->IsOpen())) && m.headerWritten && !m.finished;
}

bool Encoder::HardwareAccelerated() const {
  return IsOpen() && impl_->videoCodec && impl_->hardware;
}

std::wstring Encoder::EncoderName() const {
  return impl_->encoderName;
}

int Encoder::VideoEncoderThreads() const {
  const AVCodecContext* c = impl_->videoCodec.get();
  if (!c) return 0;
  if (c->active_thread_type == 0 && c->thread_count <= 1) return 1;
  return std::max(1, c->thread_count);
}

int Encoder::RequiredSurfaceBitDepth() const {
  return impl_->surfaceBitDepth;
}

const std::string& Encoder::VideoPassStats() const {
  return impl_->passStats;
}

ColorInfo Encoder::EncodedColorInfo() const {
  return impl_->videoCodec ? impl_->encodedColor : impl_->settings.color;
}

const std::string& Encoder::LastError() const {
  return impl_->lastError;
}

int64_t Encoder::LastConvertMicros() const {
  return impl_->convertMicros;
}
int64_t Encoder::LastPacketMicros() const {
  return impl_->packetMicros;
}
int64_t Encoder::LastReadbackMicros() const {
  return 0;
}
int64_t Encoder::LastColorConvertMicros() const {
  return 0;
}
int64_t Encoder::LastHardwareUploadMicros() const {
  return 0;
}
bool Encoder::LastUsedGpuNv12Conversion() const {
  return false;
}
bool Encoder::LastUsedGpuP010Conversion() const {
  return false;
}
bool Encoder::LastUsedDirectVaapiInterop() const {
  return false;
}
int64_t Encoder::YuvViewCreations() const {
  return 0;
}

int ConvertReadback(SwsContext* scaler, AVFrame* sourceFrame, AVPixelFormat sourceFormat, const uint8_t* pixels,
                    int stride, int width, int height, AVFrame* destinationFrame) {
  if (!scaler || !sourceFrame || !destinationFrame || !pixels || stride <= 0) return 0;
  av_frame_unref(sourceFrame);
  sourceFrame->format = sourceFormat;
  sourceFrame->width = width;
  sourceFrame->height = height;
  // The frame only wraps the readback rows: their memory stays the encoder's.
  sourceFrame->buf[0] =
      av_buffer_create(const_cast<uint8_t*>(pixels), static_cast<size_t>(stride) * static_cast<size_t>(height),
                       KeepReadbackPixels, nullptr, AV_BUFFER_FLAG_READONLY);
  if (!sourceFrame->buf[0]) return 0;
  sourceFrame->data[0] = const_cast<uint8_t*>(pixels);
  sourceFrame->linesize[0] = stride;
  const int code = sws_scale_frame(scaler, destinationFrame, sourceFrame);
  av_frame_unref(sourceFrame);
  return code >= 0 ? height : 0;
}

bool Encoder::WriteVideoTexture(void* texture, int64_t frameIndex) {
  Impl& m = *impl_;
  m.convertMicros = 0;
  m.packetMicros = 0;
  if (!m.format || !m.videoCodec || !m.headerWritten || m.finished || frameIndex < 0 || !texture) {
    return m.Fail("The export video frame is invalid.");
  }
  const EncoderSettings& s = m.settings;
  const int64_t time = zk::FrameToTicks(frameIndex, s.frameRate);
  while (m.nextCaption < s.captions.size() && s.captions[m.nextCaption].start <= time) {
    if (!m.WriteSubtitleCue(s.captions[m.nextCaption])) return false;
    ++m.nextCaption;
  }
  auto* native = static_cast<zk::ui::Texture*>(texture);
  const zk::ui::PixelFormat wanted =
      m.surfaceBitDepth == 10 ? zk::ui::PixelFormat::Bgr10A2Unorm : zk::ui::PixelFormat::Bgra8Unorm;
  if (native->Width() != static_cast<uint32_t>(s.width) || native->Height() != static_cast<uint32_t>(s.height) ||
      native->Format() != wanted) {
    return m.Fail("The compositor output does not match the encoder surface.");
  }
  zk::ui::AwaitMetalGpuWrite(texture);

  AVFrame* frame = m.videoFrame.get();
  av_frame_unref(frame);
  const auto convertStart = std::chrono::steady_clock::now();
  frame->format = m.pixelFormat;
  frame->width = s.width;
  frame->height = s.height;
  int code = av_frame_get_buffer(frame, 64);
  if (code < 0) return m.Fail("Could not allocate a software encoder frame", code);
  code = av_frame_make_writable(frame);
  if (code < 0) return m.Fail("Could not prepare a software encoder frame", code);

  const std::shared_ptr<const zk::ui::TextureImage> contents = native->Contents();
  if (!contents) return m.Fail("Could not read the compositor surface for this codec.");
  const size_t rowBytes = static_cast<size_t>(s.width) * 4;
  for (int y = 0; y < s.height; ++y) {
    std::memcpy(m.readback.data() + static_cast<size_t>(y) * static_cast<size_t>(m.readbackStride),
                contents->Level(0) + static_cast<size_t>(y) * rowBytes, rowBytes);
  }

  int rows = 0;
  if (s.videoCodec == ExportVideoCodec::Gif && m.pixelFormat == AV_PIX_FMT_PAL8) {
    rows = ConvertBgraToPal8(m.readback.data(), m.readbackStride, frame, s.gifColors, s.gifDither) ? s.height : 0;
  } else {
    rows = ConvertReadback(m.scaler.get(), m.sourceFrame.get(),
                           m.surfaceBitDepth == 10 ? AV_PIX_FMT_X2RGB10LE : AV_PIX_FMT_BGRA, m.readback.data(),
                           m.readbackStride, s.width, s.height, frame);
  }
  if (rows < s.height) return m.Fail("Could not convert the compositor surface for encoding.");

  frame->color_range = m.videoCodec->color_range;
  frame->color_primaries = m.videoCodec->color_primaries;
  frame->color_trc = m.videoCodec->color_trc;
  frame->colorspace = m.videoCodec->colorspace;
  frame->pts = frameIndex;
  detail::SetFrameDuration(frame, 1);
  const bool forced = std::binary_search(s.forcedKeyframes.begin(), s.forcedKeyframes.end(), frameIndex);
  frame->pict_type = forced ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  detail::SetFrameKey(frame, forced);
  m.convertMicros = MicrosSince(convertStart);

  const auto packetStart = std::chrono::steady_clock::now();
  code = avcodec_send_frame(m.videoCodec.get(), frame);
  if (code == AVERROR(EAGAIN)) {
    if (!m.DrainPackets()) return false;
    code = avcodec_send_frame(m.videoCodec.get(), frame);
  }
  if (code < 0) return m.Fail("Could not submit a GPU frame to the encoder", code);
  const bool drained = m.DrainPackets();
  m.packetMicros = MicrosSince(packetStart);
  return drained;
}

bool Encoder::WriteAudioSamples(const float* samples, uint64_t frameCount) {
  Impl& m = *impl_;
  if (!IsOpen() || !m.audio || (!samples && frameCount != 0)) return m.Fail("The export audio block is invalid.");
  if (!m.audio->WriteSamples(samples, frameCount)) {
    m.lastError = m.audio->LastError();
    return false;
  }
  return true;
}

bool AppendEmbeddedXmpBox(const std::filesystem::path& path, const std::string& packet) {
  if (packet.empty()) return true;
  if (packet.size() >= 4'294'967'272ull) return false;
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return false;
  static const unsigned char kXmpUuid[16] = {0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8,
                                             0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC};
  const uint32_t size = static_cast<uint32_t>(packet.size() + 24);
  const unsigned char header[8] = {static_cast<unsigned char>(size >> 24),
                                   static_cast<unsigned char>(size >> 16),
                                   static_cast<unsigned char>(size >> 8),
                                   static_cast<unsigned char>(size),
                                   'u',
                                   'u',
                                   'i',
                                   'd'};
  out.write(reinterpret_cast<const char*>(header), 8);
  out.write(reinterpret_cast<const char*>(kXmpUuid), 16);
  out.write(packet.data(), static_cast<std::streamsize>(packet.size()));
  out.flush();
  return static_cast<bool>(out);
}

bool Encoder::Finish() {
  Impl& m = *impl_;
  if (!m.format || (!m.videoCodec && !(m.audio && m.audio->IsOpen())) || !m.headerWritten || m.finished) {
    return false;
  }
  const EncoderSettings& s = m.settings;
  while (m.nextCaption < s.captions.size()) {
    if (!m.WriteSubtitleCue(s.captions[m.nextCaption])) return false;
    ++m.nextCaption;
  }
  if (m.audio && !m.audio->Finish()) {
    m.lastError = m.audio->LastError();
    return false;
  }
  if (m.videoCodec) {
    const int code = avcodec_send_frame(m.videoCodec.get(), nullptr);
    if (code < 0 && code != AVERROR_EOF) return m.Fail("Could not flush the video encoder", code);
    if (!m.DrainPackets()) return false;
    if (s.pass == 1) {
      if (m.passStats.empty() && m.videoCodec->stats_out) m.passStats = m.videoCodec->stats_out;
      if (m.passStats.empty()) return m.Fail("The first encoding pass produced no bitrate statistics.");
    }
    if (m.bitstreamFilter && !m.FlushBitstreamFilter()) return false;
  }
  int code = av_write_trailer(m.format.get());
  if (code < 0) return m.Fail(ExportFinalizeFailureMessage(false), code);
  if (m.format->pb && !(m.format->oformat->flags & AVFMT_NOFILE)) {
    code = avio_closep(&m.format->pb);
    if (code < 0) return m.Fail(ExportFinalizeFailureMessage(true), code);
  }
  if (!s.metadata.xmpPacket.empty() && !AppendEmbeddedXmpBox(s.outputPath, s.metadata.xmpPacket)) {
    return m.Fail("Could not append the embedded XMP packet.");
  }
  m.finished = true;
  return true;
}

}  // namespace mt::media
