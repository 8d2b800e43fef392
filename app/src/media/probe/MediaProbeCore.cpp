// The FFmpeg probe: a file or its bytes in memory to the facts of MediaInfo.

#include "framework/core/Unicode.h"
#include "media/MediaClassification.h"
#include "media/MediaColor.h"
#include "media/decode/AudioDecoder.h"
#include "media/decode/FFmpegCompat.h"
#include "media/decode/FFmpegSupport.h"
#include "media/probe/EmbeddedMetadata.h"
#include "media/probe/FFmpegRuntime.h"
#include "media/probe/MediaProbe.h"
#include "media/probe/detail/ProbeFacts.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <numeric>
#include <system_error>
#include <utility>

namespace mt::media {
namespace {

namespace fs = std::filesystem;
using detail::FormatPtr;

constexpr const char* kUnsupportedRuntime =
    "The loaded FFmpeg libraries are unsupported or enable GPL/nonfree components.";

std::wstring Widen(const char* text) {
  std::wstring out;
  for (const char* p = text ? text : ""; *p; ++p) out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
  return out;
}

// Options every probe opens with: the container's XMP packet exported as the
// tag "xmp", so that its Dublin Core texts can fill empty metadata.
AVDictionary* ProbeOptions() {
  AVDictionary* options = nullptr;
  av_dict_set(&options, "export_xmp", "1", 0);
  return options;
}

int32_t RotationFromMatrix(const uint8_t* data, size_t size) {
  if (!data || size < 9 * sizeof(int32_t)) return -1;
  int32_t matrix[9];
  std::copy_n(reinterpret_cast<const char*>(data), sizeof(matrix), reinterpret_cast<char*>(matrix));
  return detail::RotationFromDisplayAngle(av_display_rotation_get(matrix));
}

// The rotation a still picture carries in its first decoded frame (EXIF
// orientation, where the decoder exports it). Decoded on one thread at the
// decoder's lowest resolution; any failure reads as 0.
int32_t StillPictureRotation(AVFormatContext* format, const AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return 0;
  detail::CodecPtr context(avcodec_alloc_context3(codec));
  if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0) return 0;
  context->thread_count = 1;
  context->lowres = codec->max_lowres;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return 0;
  detail::PacketPtr packet(av_packet_alloc());
  detail::FramePtr frame(av_frame_alloc());
  if (!packet || !frame) return 0;
  bool got = false;
  while (!got && av_read_frame(format, packet.get()) >= 0) {
    if (packet->stream_index == stream->index && avcodec_send_packet(context.get(), packet.get()) >= 0) {
      got = avcodec_receive_frame(context.get(), frame.get()) >= 0;
    }
    av_packet_unref(packet.get());
  }
  if (!got) {
    avcodec_send_packet(context.get(), nullptr);
    got = avcodec_receive_frame(context.get(), frame.get()) >= 0;
  }
  if (!got) return 0;
  const AVFrameSideData* side = av_frame_get_side_data(frame.get(), AV_FRAME_DATA_DISPLAYMATRIX);
  if (!side) return 0;
  return std::max(0, RotationFromMatrix(side->data, side->size));
}

void ReadVideoStream(AVFormatContext* format, const AVStream* stream, bool still, MediaInfo& info,
                     int64_t& durationCandidate) {
  const AVCodecParameters* par = stream->codecpar;
  info.width = std::max(0, par->width);
  info.height = std::max(0, par->height);
  const AVRational guessed = av_guess_frame_rate(format, const_cast<AVStream*>(stream), nullptr);
  info.frameRate =
      detail::ChooseFrameRate(guessed.num, guessed.den, stream->avg_frame_rate.num, stream->avg_frame_rate.den);
  info.codec = Widen(avcodec_get_name(par->codec_id));
  info.codecProfile = par->profile;
  info.codecLevel = par->level;
  if (const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(par->format))) {
    info.pixelFormat = Widen(desc->name);
    int depth = 0;
    for (int i = 0; i < desc->nb_components; ++i) depth = std::max(depth, desc->comp[i].depth);
    info.videoBitDepth = depth;
    info.alphaMode =
        (desc->flags & AV_PIX_FMT_FLAG_ALPHA) ? project::MediaAlphaMode::Straight : project::MediaAlphaMode::Ignore;
  }
  AVRational aspect = stream->sample_aspect_ratio;
  if (aspect.num < 1 || aspect.den < 1) aspect = par->sample_aspect_ratio;
  if (aspect.num > 0 && aspect.den > 0) {
    const int divisor = std::gcd(aspect.num, aspect.den);
    info.pixelAspect = {aspect.num / divisor, aspect.den / divisor};
  }
  info.fieldOrder = detail::FieldOrderFromFFmpeg(par->field_order);

  size_t matrixSize = 0;
  const uint8_t* matrix = detail::StreamSideData(stream, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize);
  int32_t rotation = RotationFromMatrix(matrix, matrixSize);
  if (rotation < 0) {
    const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "rotate", nullptr, 0);
    rotation = tag ? detail::RotationFromTag(tag->value) : 0;
  }
  if (still && rotation == 0) rotation = StillPictureRotation(format, stream);
  info.rotationDegrees = rotation;

  info.color = ReadMediaColorInfo(par->color_space, par->color_range, par->color_trc, par->color_primaries, par->format,
                                  par->width, par->height, still);
  info.videoDuration = detail::StreamDurationTicks(stream->duration, stream->time_base.num, stream->time_base.den);
  durationCandidate = std::max<int64_t>(0, info.videoDuration);
}

// Reads the opened container into `result` and closes it.
CoreMediaProbeResult CompleteProbe(FormatPtr format, CoreMediaProbeResult result) {
  MediaInfo& info = result.info;
  if (const int rc = avformat_find_stream_info(format.get(), nullptr); rc < 0) {
    result.error = "FFmpeg could not read stream metadata: " + detail::FFmpegErrorText(rc);
    return result;
  }
  const bool still = IsStillImagePath(info.path);

  const AVStream* video = nullptr;
  const AVStream* firstVideo = nullptr;
  const AVStream* audio = nullptr;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* stream = format->streams[i];
    if (!stream->codecpar) continue;
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      ++info.videoStreams;
      if (!firstVideo) firstVideo = stream;
      if (!video && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) video = stream;
    } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      ++info.audioStreams;
      if (!audio) audio = stream;
    }
  }
  // Cover art stands for the picture when the file has no other video.
  if (!video) video = firstVideo;

  int64_t durationCandidate = 0;
  if (video) ReadVideoStream(format.get(), video, still, info, durationCandidate);
  if (audio) {
    info.sampleRate = std::max(0, audio->codecpar->sample_rate);
    info.channelCount = std::max(0, audio->codecpar->ch_layout.nb_channels);
    if (info.codec.empty()) info.codec = Widen(avcodec_get_name(audio->codecpar->codec_id));
    const int64_t audioTicks = detail::StreamDurationTicks(audio->duration, audio->time_base.num, audio->time_base.den);
    durationCandidate = std::max(durationCandidate, audioTicks);
  }
  const AVStream* tagged = video ? video : audio;
  info.metadata = ReadEmbeddedMetadata(format->metadata, tagged ? tagged->metadata : nullptr);
  info.duration = format->duration > 0 ? zk::detail::MulDivRound(format->duration, zk::kTicksPerSecond, AV_TIME_BASE)
                                       : durationCandidate;
  info.offline = false;
  if (info.videoStreams == 0 && info.audioStreams == 0) {
    result.error = "The file has no supported video or audio streams.";
  }
  return result;
}

MediaInfo FreshInfo(const fs::path& path) {
  MediaInfo info;
  info.path = path;
  info.name = zk::PathToWide(path.filename());
  return info;
}

}  // namespace

CoreMediaProbeResult ProbeMediaCore(const fs::path& path) {
  CoreMediaProbeResult result;
  result.info = FreshInfo(path);
  MediaInfo& info = result.info;
  if (!QueryFFmpegRuntime().supported) {
    result.error = kUnsupportedRuntime;
    return result;
  }
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(path, ec) || ec) {
    result.error = "The media file does not exist or is not a regular file.";
    return result;
  }
  const detail::ProbedFileIdentity identity = detail::ReadProbedFileIdentity(path);
  info.identityHigh = identity.identityHigh;
  info.identityLow = identity.identityLow;
  info.fileSize = identity.fileSize;
  info.sourceWriteStamp = identity.sourceWriteStamp;
  info.sourceChangeStamp = identity.sourceChangeStamp;

  detail::QuietFFmpegLogsOnce();
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) {
    result.error = "FFmpeg could not allocate a format context.";
    return result;
  }
  raw->flags |= AVFMT_FLAG_FAST_SEEK;
  AllowSourceDeletionWhileReading(raw);
  detail::ApplyLocalMediaOptions(raw);
  AVDictionary* options = ProbeOptions();
  const int rc = avformat_open_input(&raw, detail::PathForFFmpeg(path).c_str(), nullptr, &options);
  av_dict_free(&options);
  if (rc < 0) {
    // avformat_open_input frees the context it was given when it fails.
    result.error = "FFmpeg could not open the media: " + detail::FFmpegErrorText(rc);
    return result;
  }
  return CompleteProbe(FormatPtr(raw), std::move(result));
}

CoreMediaProbeResult ProbeMediaCore(const fs::path& path, MediaBytes bytes) {
  CoreMediaProbeResult result;
  result.info = FreshInfo(path);
  result.info.fileSize = bytes ? static_cast<int64_t>(bytes->size()) : 0;
  if (!QueryFFmpegRuntime().supported) {
    result.error = kUnsupportedRuntime;
    return result;
  }
  if (!bytes || bytes->empty()) {
    result.error = "The RAM media asset is empty.";
    return result;
  }
  // The reader holds this probe's share of the bytes until the probe returns;
  // it is declared before the I/O context, which reads through it.
  detail::MemoryReader reader;
  reader.bytes = std::move(bytes);
  bool bufferFailed = false;
  detail::IoPtr io = detail::MakeMemoryIo(&reader, &bufferFailed);
  if (!io) {
    result.error = bufferFailed ? "FFmpeg could not allocate a RAM media buffer."
                                : "FFmpeg could not allocate a RAM media context.";
    return result;
  }
  detail::QuietFFmpegLogsOnce();
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) {
    result.error = "FFmpeg could not allocate a format context.";
    return result;
  }
  raw->pb = io.get();
  raw->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_FAST_SEEK;
  AllowSourceDeletionWhileReading(raw);
  detail::ApplyLocalMediaOptions(raw);
  AVDictionary* options = ProbeOptions();
  const int rc = avformat_open_input(&raw, nullptr, nullptr, &options);
  av_dict_free(&options);
  if (rc < 0) {
    result.error = "FFmpeg could not open RAM media: " + detail::FFmpegErrorText(rc);
    return result;
  }
  // The format context closes before the I/O context it reads through.
  return CompleteProbe(FormatPtr(raw), std::move(result));
}

MediaProbeResult ToProjectResult(CoreMediaProbeResult core) {
  MediaProbeResult result;
  MediaInfo& info = core.info;
  project::MediaItem& item = result.item;
  result.path = info.path;
  item.path = std::move(info.path);
  item.name = std::move(info.name);
  item.identityHigh = info.identityHigh;
  item.identityLow = info.identityLow;
  item.fileSize = static_cast<uint64_t>(std::max<int64_t>(0, info.fileSize));
  item.sourceWriteStamp = info.sourceWriteStamp;
  item.sourceChangeStamp = info.sourceChangeStamp;
  item.duration = info.duration;
  item.videoDuration = info.videoDuration;
  item.frameRate = info.frameRate;
  item.width = info.width;
  item.height = info.height;
  item.videoStreams = info.videoStreams;
  item.audioStreams = info.audioStreams;
  item.sampleRate = info.sampleRate;
  item.channelCount = info.channelCount;
  item.codec = std::move(info.codec);
  item.pixelFormat = std::move(info.pixelFormat);
  item.videoBitDepth = info.videoBitDepth;
  item.codecProfile = info.codecProfile;
  item.codecLevel = info.codecLevel;
  item.pixelAspect = info.pixelAspect;
  item.fieldOrder = info.fieldOrder;
  item.alphaMode = info.alphaMode;
  item.rotationDegrees = info.rotationDegrees;
  item.color = info.color;
  item.metadata = std::move(info.metadata);
  item.offline = info.offline;
  item.geometryKnown = true;
  result.error = std::move(core.error);
  NormalizeStillImageMetadata(item);
  return result;
}

void NormalizeStillImageMetadata(project::MediaItem& item) {
  item.stillImage = ClassifyMediaFile(item.path) == MediaFileKind::kStillImage;
  if (!item.stillImage) return;
  if (item.frameRate.num == 0 || item.frameRate.den == 0) item.frameRate = {25, 1};
  item.duration = detail::OneFrameTicks(item.frameRate);
}

}  // namespace mt::media
