#include "media/decode/FFmpegSupport.h"

#include "framework/core/Unicode.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>

namespace mt::media::detail {
namespace {

// Demuxers that open further files or network resources named inside the file
// they read.
constexpr std::string_view kRefusedDemuxers[] = {"hls", "applehttp", "concat", "dash", "imf", "sdp", "rtsp", "rtp"};

const std::string& LocalDemuxerWhitelist() {
  static const std::string list = [] {
    std::string out;
    void* opaque = nullptr;
    while (const AVInputFormat* format = av_demuxer_iterate(&opaque)) {
      if (!format->name || IsRefusedDemuxerName(format->name)) continue;
      if (!out.empty()) out += ',';
      out += format->name;
    }
    return out;
  }();
  return list;
}

}  // namespace

std::string SanitizeUtf8(const std::string& bytes) {
  return zk::ToUtf8(zk::ToWide(bytes));
}

std::string FFmpegErrorText(int code) {
  char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buffer, sizeof(buffer));
  return SanitizeUtf8(buffer);
}

std::string PathForFFmpeg(const std::filesystem::path& path) {
  return path.native();
}

void QuietFFmpegLogsOnce() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

bool IsRefusedDemuxerName(const char* name) {
  std::string_view names(name ? name : "");
  while (!names.empty()) {
    const size_t comma = names.find(',');
    const std::string_view one = names.substr(0, comma);
    if (std::find(std::begin(kRefusedDemuxers), std::end(kRefusedDemuxers), one) != std::end(kRefusedDemuxers))
      return true;
    if (comma == std::string_view::npos) break;
    names.remove_prefix(comma + 1);
  }
  return false;
}

void ApplyLocalMediaOptions(AVFormatContext* context) {
  // Both are plain string options of the context; av_opt_set copies them.
  av_opt_set(context, "protocol_whitelist", "file", 0);
  av_opt_set(context, "format_whitelist", LocalDemuxerWhitelist().c_str(), 0);
}

int MemoryReader::Read(void* opaque, uint8_t* buffer, int size) {
  auto* reader = static_cast<MemoryReader*>(opaque);
  if (reader->interrupted && reader->interrupted(reader->opaque)) return AVERROR_EXIT;
  if (!reader->bytes || size <= 0) return AVERROR_EOF;
  const int64_t total = static_cast<int64_t>(reader->bytes->size());
  const int64_t left = total - reader->position;
  if (left <= 0) return AVERROR_EOF;
  const int64_t count = std::min<int64_t>(size, left);
  std::memcpy(buffer, reader->bytes->data() + reader->position, static_cast<size_t>(count));
  reader->position += count;
  return static_cast<int>(count);
}

int64_t MemoryReader::Seek(void* opaque, int64_t offset, int whence) {
  auto* reader = static_cast<MemoryReader*>(opaque);
  if (reader->interrupted && reader->interrupted(reader->opaque)) return AVERROR_EXIT;
  const int64_t total = reader->bytes ? static_cast<int64_t>(reader->bytes->size()) : 0;
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return total;
  int64_t target = 0;
  switch (whence) {
    case SEEK_SET:
      target = offset;
      break;
    case SEEK_CUR:
      target = reader->position + offset;
      break;
    case SEEK_END:
      target = total + offset;
      break;
    default:
      return AVERROR(EINVAL);
  }
  if (target < 0 || target > total) return AVERROR(EINVAL);
  reader->position = target;
  return target;
}

IoPtr MakeMemoryIo(MemoryReader* reader, bool* bufferFailed) {
  *bufferFailed = false;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kRamIoBufferBytes));
  if (!buffer) {
    *bufferFailed = true;
    return nullptr;
  }
  AVIOContext* io =
      avio_alloc_context(buffer, kRamIoBufferBytes, 0, reader, &MemoryReader::Read, nullptr, &MemoryReader::Seek);
  if (!io) {
    av_free(buffer);
    return nullptr;
  }
  return IoPtr(io);
}

}  // namespace mt::media::detail
