#pragma once

// The one place where this code meets the differences between FFmpeg releases:
// the rest of media/decode is written against the current API, and these
// helpers fall back to the older fields on the release the distribution ships
// (Debian 12 has FFmpeg 5.1: libavcodec 59, libavformat 59, libavutil 57).

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/version.h>
}

#include <cstddef>
#include <cstdint>

namespace mt::media::detail {

// "No profile" in codec parameters: AV_PROFILE_UNKNOWN since libavcodec 60.31,
// FF_PROFILE_UNKNOWN before.
#if defined(AV_PROFILE_UNKNOWN)
inline constexpr int kProfileUnknown = AV_PROFILE_UNKNOWN;
#else
inline constexpr int kProfileUnknown = FF_PROFILE_UNKNOWN;
#endif

// A decoded frame's duration in its stream's time base (0 when unknown).
// AVFrame.duration arrived with libavutil 57.30 (FFmpeg 6.0); pkt_duration
// is the older spelling.
inline int64_t FrameDuration(const AVFrame* frame) {
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
  return frame->duration;
#else
  return frame->pkt_duration;
#endif
}

// Whether a decoded frame is a key frame. The flag moved into AVFrame.flags
// with libavutil 58.
inline bool FrameIsKey(const AVFrame* frame) {
#if LIBAVUTIL_VERSION_MAJOR >= 58
  return (frame->flags & AV_FRAME_FLAG_KEY) != 0;
#else
  return frame->key_frame != 0;
#endif
}

// Side data of a stream (display matrices and the like). It moved into the
// codec parameters with libavformat 60.
inline const uint8_t* StreamSideData(const AVStream* stream, AVPacketSideDataType type, size_t* size) {
#if LIBAVFORMAT_VERSION_MAJOR >= 61 || (LIBAVFORMAT_VERSION_MAJOR == 60 && LIBAVFORMAT_VERSION_MINOR >= 15)
  const AVPacketSideData* sd =
      av_packet_side_data_get(stream->codecpar->coded_side_data, stream->codecpar->nb_coded_side_data, type);
  if (!sd) return nullptr;
  if (size) *size = sd->size;
  return sd->data;
#else
  size_t s = 0;
  const uint8_t* data = av_stream_get_side_data(stream, type, &s);
  if (size) *size = s;
  return data;
#endif
}

// The pixel formats a codec offers natively, terminated by AV_PIX_FMT_NONE
// (null when it does not say). avcodec_get_supported_config replaced the
// public list with libavcodec 61.
inline const AVPixelFormat* SupportedPixelFormats(const AVCodec* codec) {
#if LIBAVCODEC_VERSION_MAJOR >= 62 || (LIBAVCODEC_VERSION_MAJOR == 61 && LIBAVCODEC_VERSION_MINOR >= 13)
  const void* list = nullptr;
  if (avcodec_get_supported_config(nullptr, codec, AV_CODEC_CONFIG_PIX_FORMAT, 0, &list, nullptr) < 0) return nullptr;
  return static_cast<const AVPixelFormat*>(list);
#else
  return codec->pix_fmts;
#endif
}

// ---- Encoding --------------------------------------------------------------

// Marks a frame handed to an encoder as a key frame or not. The flag moved
// into AVFrame.flags with libavutil 58.
inline void SetFrameKey(AVFrame* frame, bool key) {
#if LIBAVUTIL_VERSION_MAJOR >= 58
  if (key) {
    frame->flags |= AV_FRAME_FLAG_KEY;
  } else {
    frame->flags &= ~AV_FRAME_FLAG_KEY;
  }
#else
  frame->key_frame = key ? 1 : 0;
#endif
}

// Sets a frame's duration in its time base (see FrameDuration).
inline void SetFrameDuration(AVFrame* frame, int64_t duration) {
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
  frame->duration = duration;
#else
  frame->pkt_duration = duration;
#endif
}

// The sample formats an encoder takes, terminated by AV_SAMPLE_FMT_NONE (null
// when it does not say); as SupportedPixelFormats.
inline const AVSampleFormat* SupportedSampleFormats(const AVCodec* codec) {
#if LIBAVCODEC_VERSION_MAJOR >= 62 || (LIBAVCODEC_VERSION_MAJOR == 61 && LIBAVCODEC_VERSION_MINOR >= 13)
  const void* list = nullptr;
  if (avcodec_get_supported_config(nullptr, codec, AV_CODEC_CONFIG_SAMPLE_FORMAT, 0, &list, nullptr) < 0) {
    return nullptr;
  }
  return static_cast<const AVSampleFormat*>(list);
#else
  return codec->sample_fmts;
#endif
}

}  // namespace mt::media::detail
