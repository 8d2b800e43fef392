#include "media/decode/VideoDecoder.h"

#include "framework/core/Time.h"
#include "framework/core/Unicode.h"
#include "media/MediaClassification.h"
#include "media/MediaColor.h"
#include "media/cache/IntermediateCache.h"
#include "media/decode/AudioDecoder.h"
#include "media/decode/FFmpegCompat.h"
#include "media/decode/FFmpegSupport.h"
#include "media/decode/detail/HardwareDevices.h"
#include "media/vector/LottieImage.h"
#include "media/vector/SvgDocument.h"
#include "project/MediaItem.h"

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace mt::media {

using namespace detail;

namespace {

std::atomic<bool> gCachedParametersEnabled{true};
std::atomic<int> gHardwareThreads{1};
std::atomic<int> gScalerThreadsForTest{0};
std::atomic<uint64_t> gCachedParameterOpens{0};
std::atomic<uint64_t> gAnalyzedOpens{0};

constexpr int64_t kProbeBytesFast = 1048576;
constexpr int64_t kAnalyzeMicrosecondsFast = 100000;

bool AsciiEquals(const char* a, const std::wstring& b) {
  if (!a) return false;
  const size_t n = std::strlen(a);
  if (n != b.size()) return false;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char ca = static_cast<unsigned char>(a[i]);
    if (ca >= 128 || b[i] < 0 || b[i] >= 128 || static_cast<wchar_t>(ca) != b[i]) return false;
  }
  return true;
}

std::string NarrowAscii(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) {
    if (c < 1 || c > 127) return {};
    out += static_cast<char>(c);
  }
  return out;
}

int64_t StreamToTicks(int64_t value, AVRational tb) {
  if (tb.den == 0) return 0;
  return zk::detail::MulDivRound(value, int64_t{tb.num} * zk::kTicksPerSecond, tb.den);
}

int64_t RateToTicks(AVRational rate) {
  if (rate.num <= 0 || rate.den <= 0) return 0;
  return zk::detail::MulDivRound(rate.den, zk::kTicksPerSecond, rate.num);
}

bool IsRgbFormat(int format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
  return d && (d->flags & AV_PIX_FMT_FLAG_RGB) != 0;
}

struct ScalerFreer {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};

}  // namespace

struct VideoDecoder::Impl {
  // Source. Member order is teardown order reversed: the demuxer closes before
  // its custom I/O, and both before the bytes they read.
  GraphicsDeviceRef device;
  IntermediateCache::Bytes lease;
  MemoryReader reader;
  IoPtr io;
  FormatPtr format;
  CodecPtr codec;
  PacketPtr packet;
  FramePtr picture;
  BufferPtr hardwareDevice;
  // Software conversion.
  std::unique_ptr<SwsContext, ScalerFreer> scaler;
  int scalerWidth = 0, scalerHeight = 0, scalerFormat = AV_PIX_FMT_NONE, scalerThreads = 0;
  FramePtr output;
  std::shared_ptr<std::vector<uint8_t>> recycled[2];
  int replaceSlot = 0;
  uint64_t recycledCount = 0;
  // Stream state.
  int stream = -1;
  int hardwarePixelFormat = AV_PIX_FMT_NONE;
  int hardwareDeviceType = AV_HWDEVICE_TYPE_NONE;
  bool stillImage = false;
  bool draining = false;
  bool hardwareAccelerated = false;
  bool hardwareAllowed = true;
  bool packetPending = false;
  bool openedFromCachedParameters = false;
  bool fellBack = false;
  int64_t nominalDuration = 0;
  int64_t startOffset = 0;  // stream time base
  int64_t position = 0;     // ticks, the last seek target
  std::string error;
  project::ColorInfo colorOverride;
  std::optional<VideoFrame> stillFrame;
  // The routes that do not go through FFmpeg: a Lottie player, an SVG player, or
  // one still SVG picture; the players are handed the opened item on every frame.
  std::optional<project::MediaItem> vectorItem;
  std::unique_ptr<SvgAnimation> svgAnimation;
  std::unique_ptr<LottieImage> lottie;
  std::optional<VideoFrame> svgStill;

  bool VectorRoute() const { return lottie || svgAnimation || svgStill; }

  ~Impl() {
    // The cached still, the vector players and the recycled buffers go before
    // the FFmpeg objects.
    stillFrame.reset();
    vectorItem.reset();
    svgAnimation.reset();
    lottie.reset();
    svgStill.reset();
    recycled[0].reset();
    recycled[1].reset();
    output.reset();
    scaler.reset();
    hardwareDevice.reset();
    picture.reset();
    packet.reset();
    codec.reset();
    format.reset();
    io.reset();
    reader.bytes.reset();
    lease.reset();
  }

  bool Fail(std::string text) {
    error = std::move(text);
    return false;
  }

  void PrepareFor(const project::MediaItem& item, const std::filesystem::path& file) {
    colorOverride = item.colorOverride;
    stillImage = IsStillImagePath(file);
    hardwareAllowed = !item.softwareDecodeOnly;
    const zk::Rational& interpreted = item.interpretation.frameRate;
    const zk::Rational rate = (interpreted.num != 0 && interpreted.den != 0) ? interpreted : item.frameRate;
    nominalDuration =
        (rate.num != 0 && rate.den != 0) ? zk::detail::MulDivRound(rate.den, zk::kTicksPerSecond, rate.num) : 0;
  }

  static AVPixelFormat SelectFormat(AVCodecContext* ctx, const AVPixelFormat* offered) {
    const auto* self = static_cast<const Impl*>(ctx->opaque);
    if (!offered) return AV_PIX_FMT_NONE;
    for (const AVPixelFormat* f = offered; *f != AV_PIX_FMT_NONE; ++f) {
      if (self && *f == self->hardwarePixelFormat) return *f;
    }
    return offered[0];
  }

  bool OpenInput(const std::filesystem::path& file, IntermediateCache* cache, const project::MediaItem* item,
                 bool fast) {
    if (cache) lease = cache->Acquire(file, nullptr);
    AVFormatContext* ctx = avformat_alloc_context();
    if (!ctx) return Fail("FFmpeg could not allocate a video input context.");
    ctx->flags |= AVFMT_FLAG_FAST_SEEK;
    if (fast) {
      ctx->probesize = kProbeBytesFast;
      ctx->max_analyze_duration = kAnalyzeMicrosecondsFast;
    }
    ApplyLocalMediaOptions(ctx);
    AllowSourceDeletionWhileReading(ctx);
    std::string url;
    if (lease) {
      format.reset();
      io.reset();
      reader.bytes = lease;
      reader.position = 0;
      bool bufferFailed = false;
      io = MakeMemoryIo(&reader, &bufferFailed);
      if (!io) {
        avformat_free_context(ctx);
        return Fail(bufferFailed ? "FFmpeg could not allocate a RAM video buffer."
                                 : "FFmpeg could not allocate RAM video I/O.");
      }
      ctx->pb = io.get();
      ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
    } else {
      url = PathForFFmpeg(file);
    }
    const int rc = avformat_open_input(&ctx, lease ? nullptr : url.c_str(), nullptr, nullptr);
    if (rc < 0) return Fail("FFmpeg could not open video: " + FFmpegErrorText(rc));
    format.reset(ctx);

    if (item && TryCachedParameters(file, *item)) return true;

    const int infoRc = avformat_find_stream_info(ctx, nullptr);
    if (infoRc < 0) return Fail("FFmpeg could not read video streams: " + FFmpegErrorText(infoRc));
    stream = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) {
      stream = -1;
      return Fail("The media has no decodable video stream.");
    }
    gAnalyzedOpens.fetch_add(1);
    return true;
  }

  // Skips stream analysis when the item's probed facts still describe the file.
  bool TryCachedParameters(const std::filesystem::path& file, const project::MediaItem& item) {
    AVFormatContext* ctx = format.get();
    if (!gCachedParametersEnabled.load()) return false;
    const int best = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (best < 0 || best >= static_cast<int>(ctx->nb_streams)) return false;
    if (file != item.path || item.stillImage) return false;
    if (item.videoStreams < 1 || item.width <= 0 || item.height <= 0 || item.codec.empty() ||
        item.pixelFormat.empty() || item.frameRate.num == 0 || item.frameRate.den == 0) {
      return false;
    }
    AVStream* st = ctx->streams[best];
    AVCodecParameters* par = st->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_VIDEO || !avcodec_find_decoder(par->codec_id)) return false;
    if (!AsciiEquals(avcodec_get_name(par->codec_id), item.codec)) return false;
    if (par->width != item.width || par->height != item.height) return false;
    int videoStreams = 0;
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
      if (ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) ++videoStreams;
    if (videoStreams != item.videoStreams) return false;
    if (st->time_base.num <= 0 || st->time_base.den <= 0) return false;
    if (item.videoDuration > 0 && st->duration > 0 && StreamToTicks(st->duration, st->time_base) != item.videoDuration)
      return false;
    const AVRational avg = st->avg_frame_rate;
    if (avg.num <= 0 || avg.den <= 0) return false;
    if (int64_t{avg.num} * item.frameRate.den != int64_t{avg.den} * item.frameRate.num) return false;
    const std::string pixName = NarrowAscii(item.pixelFormat);
    const AVPixelFormat pix = pixName.empty() ? AV_PIX_FMT_NONE : av_get_pix_fmt(pixName.c_str());
    if (pix == AV_PIX_FMT_NONE) return false;
    if (par->format != AV_PIX_FMT_NONE && par->format != pix) return false;

    par->format = pix;
    if ((par->sample_aspect_ratio.num <= 0 || par->sample_aspect_ratio.den <= 0) && item.pixelAspect.num > 0 &&
        item.pixelAspect.den > 0) {
      par->sample_aspect_ratio =
          AVRational{static_cast<int>(item.pixelAspect.num), static_cast<int>(item.pixelAspect.den)};
    }
    if (par->level < 1 && item.codecLevel >= 1) par->level = item.codecLevel;
    if (par->profile == kProfileUnknown && item.codecProfile != -99) par->profile = item.codecProfile;
    stream = best;
    openedFromCachedParameters = true;
    gCachedParameterOpens.fetch_add(1);
    return true;
  }

  bool ConfigureContext(const AVCodec* decoder, AVStream* st, bool* configureFailed, int* rcOut) {
    codec.reset(avcodec_alloc_context3(decoder));
    if (!codec) return false;
    const int rc = avcodec_parameters_to_context(codec.get(), st->codecpar);
    if (rc < 0) {
      *configureFailed = true;
      *rcOut = rc;
      return false;
    }
    codec->pkt_timebase = st->time_base;
    codec->thread_count = 0;
    codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    return true;
  }

  bool OpenCodec() {
    AVStream* st = format->streams[stream];
    const AVCodec* decoder = avcodec_find_decoder(st->codecpar->codec_id);
    if (!decoder) return Fail("FFmpeg has no decoder for this video codec.");
    bool configureFailed = false;
    int rc = 0;
    if (!ConfigureContext(decoder, st, &configureFailed, &rc)) {
      if (configureFailed) return Fail("FFmpeg could not configure the video decoder: " + FFmpegErrorText(rc));
      return Fail("FFmpeg could not allocate a video decoder.");
    }
    hardwarePixelFormat = AV_PIX_FMT_NONE;
    hardwareDevice.reset();
    if (hardwareAllowed && !stillImage && device) {
      int type = AV_HWDEVICE_TYPE_NONE;
      hardwareDevice.reset(AcquireSharedHardwareDevice(device, &type));
      if (hardwareDevice) {
        for (int i = 0;; ++i) {
          const AVCodecHWConfig* config = avcodec_get_hw_config(decoder, i);
          if (!config) break;
          if (config->device_type == type && (config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX)) {
            hardwarePixelFormat = config->pix_fmt;
            break;
          }
        }
        if (hardwarePixelFormat == AV_PIX_FMT_NONE) {
          hardwareDevice.reset();
        } else {
          hardwareDeviceType = type;
          codec->hw_device_ctx = av_buffer_ref(hardwareDevice.get());
          codec->opaque = this;
          codec->get_format = &Impl::SelectFormat;
          const int threads = gHardwareThreads.load();
          if (threads > 0) {
            codec->thread_count = threads;
            codec->thread_type = FF_THREAD_SLICE;
          }
        }
      }
    }
    rc = avcodec_open2(codec.get(), decoder, nullptr);
    if (rc < 0 && (hardwareDevice || hardwarePixelFormat != AV_PIX_FMT_NONE)) {
      hardwareDevice.reset();
      hardwarePixelFormat = AV_PIX_FMT_NONE;
      if (!ConfigureContext(decoder, st, &configureFailed, &rc))
        return Fail("FFmpeg could not create a software video fallback.");
      rc = avcodec_open2(codec.get(), decoder, nullptr);
    }
    if (rc < 0) return Fail("FFmpeg could not open the video decoder: " + FFmpegErrorText(rc));
    return FinishOpen();
  }

  bool FinishOpen() {
    packet.reset(av_packet_alloc());
    picture.reset(av_frame_alloc());
    if (!packet || !picture) return Fail("FFmpeg could not allocate video decode buffers.");
    hardwareAccelerated = hardwareDevice != nullptr;
    packetPending = false;
    AVStream* st = format->streams[stream];
    if (st->start_time != AV_NOPTS_VALUE) {
      startOffset = st->start_time;
    } else if (format->start_time != AV_NOPTS_VALUE) {
      startOffset = av_rescale_q(format->start_time, AV_TIME_BASE_Q, st->time_base);
    } else {
      startOffset = 0;
    }
    return true;
  }

  bool SeekStream(int64_t ticks) {
    AVStream* st = format->streams[stream];
    const int64_t ts = startOffset + zk::TicksToStreamTime(std::max<int64_t>(ticks, 0),
                                                           zk::Rational{st->time_base.num, st->time_base.den});
    const int rc = av_seek_frame(format.get(), stream, ts, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) return Fail("FFmpeg could not seek video: " + FFmpegErrorText(rc));
    avcodec_flush_buffers(codec.get());
    return true;
  }

  bool FallBackToSoftwareDecode() {
    if (fellBack || !hardwareAllowed || hardwarePixelFormat == AV_PIX_FMT_NONE) return false;
    fellBack = true;
    hardwareAllowed = false;
    hardwarePixelFormat = AV_PIX_FMT_NONE;
    hardwareDevice.reset();
    codec.reset();
    draining = false;
    if (!OpenCodec()) return false;
    if (packetPending) av_packet_unref(packet.get());
    packetPending = false;
    if (!SeekStream(position)) return false;
    error.clear();
    return true;
  }

  std::shared_ptr<std::vector<uint8_t>> SoftwarePixels(size_t bytes) {
    for (auto& slot : recycled) {
      if (slot && slot.use_count() == 1 && slot->capacity() >= bytes) {
        slot->resize(bytes);
        ++recycledCount;
        return slot;
      }
    }
    auto fresh = std::make_shared<std::vector<uint8_t>>(bytes);
    recycled[replaceSlot] = fresh;
    replaceSlot ^= 1;
    return fresh;
  }

  std::optional<VideoFrame> MakeFrame() {
    struct Unref {
      AVFrame* f;
      ~Unref() { av_frame_unref(f); }
    } unref{picture.get()};
    AVFrame* pic = picture.get();
    AVStream* st = format->streams[stream];
    VideoFrame frame;
    int64_t ts = pic->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) ts = pic->pts;
    if (ts != AV_NOPTS_VALUE) frame.pts = StreamToTicks(std::max<int64_t>(ts - startOffset, 0), st->time_base);

    int64_t nominal = nominalDuration;
    if (nominal < 1) nominal = RateToTicks(st->avg_frame_rate);
    if (nominal < 1) nominal = RateToTicks(st->r_frame_rate);
    if (nominal < 1) nominal = 0;
    const int64_t own = FrameDuration(pic);
    if (own > 0) {
      frame.duration = StreamToTicks(own, st->time_base);
      // Matroska stores no picture durations, and FFmpeg then reports one
      // unit of its millisecond time base; the nominal duration is the truth.
      if (own == 1 && format->iformat && std::strstr(format->iformat->name, "matroska") && nominal > 0 &&
          2 * frame.duration < nominal) {
        frame.duration = nominal;
      }
    } else {
      frame.duration = nominal;
    }
    frame.width = pic->width;
    frame.height = pic->height;

    const int space = pic->colorspace != AVCOL_SPC_UNSPECIFIED ? pic->colorspace : codec->colorspace;
    const int range = pic->color_range != AVCOL_RANGE_UNSPECIFIED ? pic->color_range : codec->color_range;
    const int trc = pic->color_trc != AVCOL_TRC_UNSPECIFIED ? pic->color_trc : codec->color_trc;
    const int prim = pic->color_primaries != AVCOL_PRI_UNSPECIFIED ? pic->color_primaries : codec->color_primaries;
    const bool hwPicture = hardwarePixelFormat != AV_PIX_FMT_NONE && pic->format == hardwarePixelFormat;
    const int pixFormat = (hwPicture && codec->sw_pix_fmt != AV_PIX_FMT_NONE) ? codec->sw_pix_fmt : pic->format;
    frame.color = ReadMediaColorInfo(space, range, trc, prim, pixFormat, pic->width, pic->height, stillImage);
    if (colorOverride.matrix) frame.color.matrix = colorOverride.matrix;
    if (colorOverride.range) frame.color.range = colorOverride.range;
    if (colorOverride.transfer) frame.color.transfer = colorOverride.transfer;
    if (colorOverride.primaries) frame.color.primaries = colorOverride.primaries;

    if (hwPicture) return MakeSurfaceFrame(frame, pic);
    return MakeBgraFrame(frame, pic);
  }

  // A hardware picture, brought into memory as the bi-planar surface the
  // converter takes.
  std::optional<VideoFrame> MakeSurfaceFrame(VideoFrame frame, AVFrame* pic) {
    FramePtr sw(av_frame_alloc());
    if (!sw || av_hwframe_transfer_data(sw.get(), pic, 0) < 0) {
      Fail("FFmpeg could not retain a GPU video surface.");
      return std::nullopt;
    }
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(sw->format));
    if (!desc || desc->nb_components != 3 || !(desc->flags & AV_PIX_FMT_FLAG_PLANAR) || sw->data[1] == nullptr ||
        sw->data[2] != nullptr) {
      Fail("FFmpeg could not retain a GPU video surface.");
      return std::nullopt;
    }
    auto surface = std::make_shared<BiPlanarYuvSurface>();
    const int bytesPerSample = desc->comp[0].step >= 2 ? 2 : 1;
    surface->width = sw->width;
    surface->height = sw->height;
    surface->chromaWidth = AV_CEIL_RSHIFT(sw->width, desc->log2_chroma_w);
    surface->chromaHeight = AV_CEIL_RSHIFT(sw->height, desc->log2_chroma_h);
    surface->bitDepth = bytesPerSample == 1 ? 8 : (desc->comp[0].depth > 10 ? 16 : 10);
    surface->lumaStride = surface->width * bytesPerSample;
    surface->chromaStride = surface->chromaWidth * 2 * bytesPerSample;
    surface->luma.resize(static_cast<size_t>(surface->lumaStride) * surface->height);
    surface->chroma.resize(static_cast<size_t>(surface->chromaStride) * surface->chromaHeight);
    for (int y = 0; y < surface->height; ++y)
      std::memcpy(surface->luma.data() + static_cast<size_t>(y) * surface->lumaStride,
                  sw->data[0] + static_cast<ptrdiff_t>(y) * sw->linesize[0], static_cast<size_t>(surface->lumaStride));
    for (int y = 0; y < surface->chromaHeight; ++y)
      std::memcpy(surface->chroma.data() + static_cast<size_t>(y) * surface->chromaStride,
                  sw->data[1] + static_cast<ptrdiff_t>(y) * sw->linesize[1],
                  static_cast<size_t>(surface->chromaStride));
    frame.hardware = true;
    frame.format = VideoSurfaceFormat::kBiPlanarYuv;
    frame.nativeBuffer = surface.get();
    frame.nativeIndex = 0;
    frame.retained = surface;
    return frame;
  }

  std::optional<VideoFrame> MakeBgraFrame(VideoFrame frame, AVFrame* pic) {
    if (pic->width < 1 || pic->height < 1 || pic->width >= (1 << 30)) {
      Fail("The software video frame dimensions are invalid.");
      return std::nullopt;
    }
    const int stride = 4 * pic->width;
    const size_t exact = static_cast<size_t>(stride) * static_cast<size_t>(pic->height);
    // Room past the last row: the scaler's vector code may write a little beyond.
    auto pixels = SoftwarePixels(exact + static_cast<size_t>(std::max(stride, 256)));
    int threads = gScalerThreadsForTest.load();
    if (threads <= 0) threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    if (!scaler || scalerWidth != pic->width || scalerHeight != pic->height || scalerFormat != pic->format ||
        scalerThreads != threads) {
      scaler.reset();
      scalerFormat = AV_PIX_FMT_NONE;
      SwsContext* ctx = sws_alloc_context();
      bool ok = ctx != nullptr;
      ok = ok && av_opt_set_int(ctx, "srcw", pic->width, 0) >= 0 && av_opt_set_int(ctx, "srch", pic->height, 0) >= 0 &&
           av_opt_set_int(ctx, "src_format", pic->format, 0) >= 0 && av_opt_set_int(ctx, "dstw", pic->width, 0) >= 0 &&
           av_opt_set_int(ctx, "dsth", pic->height, 0) >= 0 &&
           av_opt_set_int(ctx, "dst_format", AV_PIX_FMT_BGRA, 0) >= 0 &&
           av_opt_set_int(ctx, "sws_flags", SWS_BILINEAR, 0) >= 0 && av_opt_set_int(ctx, "threads", threads, 0) >= 0;
      if (ok && sws_init_context(ctx, nullptr, nullptr) < 0) ok = false;
      if (ok) {
        scaler.reset(ctx);
        scalerWidth = pic->width;
        scalerHeight = pic->height;
        scalerFormat = pic->format;
        scalerThreads = threads;
      } else if (ctx) {
        sws_freeContext(ctx);
      }
    }
    if (!output) output.reset(av_frame_alloc());
    if (!scaler || !output) {
      Fail("FFmpeg could not prepare the software video frame.");
      return std::nullopt;
    }
    if (!IsRgbFormat(pic->format)) {
      const int colorspace = frame.color.matrix == color_code::kMatrixBt601    ? SWS_CS_ITU601
                             : frame.color.matrix == color_code::kMatrixBt2020 ? SWS_CS_BT2020
                                                                               : SWS_CS_ITU709;
      const int* coefficients = sws_getCoefficients(colorspace);
      sws_setColorspaceDetails(scaler.get(), coefficients, frame.color.range == color_code::kRangeFull ? 1 : 0,
                               sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    }
    AVFrame* dst = output.get();
    av_frame_unref(dst);
    dst->format = AV_PIX_FMT_BGRA;
    dst->width = pic->width;
    dst->height = pic->height;
    dst->data[0] = pixels->data();
    dst->linesize[0] = stride;
    dst->buf[0] = av_buffer_create(
        pixels->data(), static_cast<int>(pixels->size()), [](void*, uint8_t*) {}, nullptr, 0);
    const int rc = dst->buf[0] ? sws_scale_frame(scaler.get(), dst, pic) : AVERROR(ENOMEM);
    av_frame_unref(dst);
    if (rc < 0) {
      Fail("FFmpeg could not convert the software video frame.");
      return std::nullopt;
    }
    pixels->resize(exact);
    frame.hardware = false;
    frame.format = VideoSurfaceFormat::kBgra8;
    frame.pixels = pixels;
    frame.stride = stride;
    frame.color.matrix = color_code::kMatrixRgb;
    frame.color.range = color_code::kRangeFull;
    frame.color.bitDepth = 8;
    return frame;
  }

  std::optional<VideoFrame> DecodeNext() {
    for (;;) {
      const int rc = avcodec_receive_frame(codec.get(), picture.get());
      if (rc == AVERROR(EAGAIN)) {
        if (draining) return std::nullopt;
        if (!packetPending) {
          for (;;) {
            const int readRc = av_read_frame(format.get(), packet.get());
            if (readRc < 0) {
              if (readRc != AVERROR_EOF) error = "FFmpeg could not read from the media: " + FFmpegErrorText(readRc);
              avcodec_send_packet(codec.get(), nullptr);
              draining = true;
              break;
            }
            if (packet->stream_index == stream) {
              packetPending = true;
              break;
            }
            av_packet_unref(packet.get());
          }
        }
        if (packetPending) {
          const int sendRc = avcodec_send_packet(codec.get(), packet.get());
          if (sendRc != AVERROR(EAGAIN)) {
            av_packet_unref(packet.get());
            packetPending = false;
          }
          if (sendRc < 0 && sendRc != AVERROR(EAGAIN)) {
            if (FallBackToSoftwareDecode()) continue;
            Fail("FFmpeg rejected a video packet: " + FFmpegErrorText(sendRc));
            return std::nullopt;
          }
        }
        continue;
      }
      if (rc == AVERROR_EOF) return std::nullopt;
      if (rc < 0) {
        if (FallBackToSoftwareDecode()) continue;
        Fail("FFmpeg video decode failed: " + FFmpegErrorText(rc));
        return std::nullopt;
      }
      std::optional<VideoFrame> frame = MakeFrame();
      if (frame) {
        if (stillImage) stillFrame = frame;
        return frame;
      }
      const std::string makeError = error;
      if (FallBackToSoftwareDecode()) continue;
      error = makeError;
      return std::nullopt;
    }
  }
};

VideoDecoder::VideoDecoder() : impl_(std::make_unique<Impl>()) {
  QuietFFmpegLogsOnce();
}
VideoDecoder::~VideoDecoder() = default;
VideoDecoder::VideoDecoder(VideoDecoder&&) noexcept = default;
VideoDecoder& VideoDecoder::operator=(VideoDecoder&&) noexcept = default;

bool VideoDecoder::Open(const project::MediaItem& item, GraphicsDeviceRef device, IntermediateCache* cache) {
  Close();
  Impl& d = *impl_;
  d.device = std::move(device);
  const bool optimized = item.optimizedState == project::OptimizedMediaState::Ready && !item.optimizedPath.empty();
  const std::filesystem::path file = optimized ? item.optimizedPath : item.path;

  if (IsLottiePath(file)) {
    auto lottie = std::make_unique<LottieImage>();
    if (!lottie->Open(file, item.width, item.height, d.device)) return d.Fail(lottie->LastError());
    d.lottie = std::move(lottie);
    d.vectorItem = item;
    return true;
  }
  if (IsSvgPath(file)) {
    if (item.stillImage) {
      const SvgRaster raster = RasterizeSvgFile(file, item.width, item.height);
      if (raster.width < 1 || raster.height < 1 || !raster.pixels) {
        return d.Fail(raster.error.empty() ? "Vedir Udedez could not rasterize this SVG." : raster.error);
      }
      d.svgStill = MakeSvgVideoFrame(raster, item);
      d.stillImage = true;
      return true;
    }
    auto animation = std::make_unique<SvgAnimation>();
    if (!animation->Open(file, item.width, item.height)) return d.Fail(animation->LastError());
    d.svgAnimation = std::move(animation);
    d.vectorItem = item;
    d.stillImage = false;
    return true;
  }

  d.PrepareFor(item, file);
  if (d.OpenInput(file, cache, &item, true) && d.OpenCodec()) return true;

  // Second attempt: full stream analysis, no probe limits, no cached facts.
  GraphicsDeviceRef keep = d.device;
  Close();
  Impl& again = *impl_;
  again.device = std::move(keep);
  again.PrepareFor(item, file);
  if (!again.OpenInput(file, cache, nullptr, false)) return false;
  return again.OpenCodec();
}

void VideoDecoder::Close() {
  impl_ = std::make_unique<Impl>();
}

bool VideoDecoder::IsOpen() const {
  return impl_ && (impl_->VectorRoute() || (impl_->format && impl_->codec && impl_->stream >= 0));
}

bool VideoDecoder::Seek(int64_t ticks) {
  if (!IsOpen()) return false;
  Impl& d = *impl_;
  if (d.lottie || d.svgAnimation) {
    d.position = std::max<int64_t>(ticks, 0);
    return true;
  }
  if (d.stillImage) {
    d.position = ticks;
    return true;
  }
  if (d.packetPending) av_packet_unref(d.packet.get());
  d.packetPending = false;
  if (!d.SeekStream(ticks)) return false;
  d.draining = false;
  d.position = ticks;
  return true;
}

std::optional<VideoFrame> VideoDecoder::DecodeNext() {
  if (!IsOpen()) return std::nullopt;
  Impl& d = *impl_;
  if (d.lottie) {
    std::optional<VideoFrame> frame = d.lottie->DecodeNext(*d.vectorItem, &d.position);
    d.error = d.lottie->LastError();
    return frame;
  }
  if (d.svgAnimation) {
    std::optional<VideoFrame> frame = d.svgAnimation->DecodeNext(*d.vectorItem, &d.position);
    d.error = d.svgAnimation->LastError();
    return frame;
  }
  if (d.svgStill) return d.svgStill;
  if (d.stillFrame) return d.stillFrame;
  return d.DecodeNext();
}

bool VideoDecoder::HardwareAccelerated() const {
  return impl_ && impl_->hardwareAccelerated;
}
bool VideoDecoder::OpenedFromCachedParameters() const {
  return impl_ && impl_->openedFromCachedParameters;
}
const std::string& VideoDecoder::LastError() const {
  static const std::string empty;
  return impl_ ? impl_->error : empty;
}
void VideoDecoder::ReleaseRecycledPictures() {
  if (!impl_) return;
  impl_->recycled[0].reset();
  impl_->recycled[1].reset();
}
uint64_t VideoDecoder::RecycledPicturesForTest() const {
  return impl_ ? impl_->recycledCount : 0;
}
const GraphicsDeviceRef& VideoDecoder::Device() const {
  static const GraphicsDeviceRef none;
  return impl_ ? impl_->device : none;
}

void SetVideoDecoderCachedParametersEnabled(bool enabled) {
  gCachedParametersEnabled.store(enabled);
}
bool VideoDecoderCachedParametersEnabled() {
  return gCachedParametersEnabled.load();
}
uint64_t VideoDecoderCachedParameterOpenCount() {
  return gCachedParameterOpens.load();
}
uint64_t VideoDecoderAnalyzedOpenCount() {
  return gAnalyzedOpens.load();
}
void ResetVideoDecoderOpenCounts() {
  gCachedParameterOpens.store(0);
  gAnalyzedOpens.store(0);
}
void SetVideoDecoderHardwareThreadCount(int threads) {
  gHardwareThreads.store(std::max(threads, 0));
}
int VideoDecoderHardwareThreadCount() {
  return gHardwareThreads.load();
}
void SetVideoDecoderSoftwareScalerThreadsForTest(int threads) {
  gScalerThreadsForTest.store(std::max(threads, 0));
}

}  // namespace mt::media
