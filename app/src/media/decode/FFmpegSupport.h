#pragma once

// What the decoders share in their use of FFmpeg: owners of FFmpeg objects,
// error texts in UTF-8, the one-time log level, the memory reader over a RAM
// copy, and the options that confine a local media open to local files.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include "media/cache/IntermediateCache.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace mt::media::detail {

struct FormatCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct IoFreer {
  // The buffer may have been replaced by FFmpeg; free the one it holds now.
  void operator()(AVIOContext* io) const {
    if (!io) return;
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
};
struct BufferUnref {
  void operator()(AVBufferRef* b) const { av_buffer_unref(&b); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using IoPtr = std::unique_ptr<AVIOContext, IoFreer>;
using BufferPtr = std::unique_ptr<AVBufferRef, BufferUnref>;

// FFmpeg's description of an error code (at most 63 bytes), made valid UTF-8
// so that it can be joined into messages and widened safely.
std::string FFmpegErrorText(int code);

// Valid UTF-8 of arbitrary bytes: invalid sequences become U+FFFD.
std::string SanitizeUtf8(const std::string& bytes);

// The path as FFmpeg wants it (its native bytes).
std::string PathForFFmpeg(const std::filesystem::path& path);

// Sets FFmpeg's log level to errors only, once per process.
void QuietFFmpegLogsOnce();

// Options for opening a local media file: the "file" protocol only (nested
// opens too) and every demuxer except those that read other files or the
// network on a file's say-so (playlists, concatenation lists, session
// descriptions, composition playlists). A file named ".mp4" that is really a
// playlist then opens as nothing instead of pulling in what it names.
void ApplyLocalMediaOptions(AVFormatContext* context);

// Whether a demuxer's name (a comma list) names one of the refused demuxers.
bool IsRefusedDemuxerName(const char* name);

// Reads a RAM copy of a file for FFmpeg's custom I/O; an optional check makes
// every read and seek stop with AVERROR_EXIT once it answers true.
struct MemoryReader {
  IntermediateCache::Bytes bytes;
  int64_t position = 0;
  bool (*interrupted)(void* opaque) = nullptr;
  void* opaque = nullptr;

  static int Read(void* opaque, uint8_t* buffer, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);
};

inline constexpr int kRamIoBufferBytes = 262144;

// A read-only custom I/O context over `reader`, or null; `bufferFailed` tells
// whether its buffer (rather than the context) could not be allocated.
IoPtr MakeMemoryIo(MemoryReader* reader, bool* bufferFailed);

}  // namespace mt::media::detail
