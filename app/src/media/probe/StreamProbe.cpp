#include "media/probe/StreamProbe.h"

#include "media/decode/FFmpegSupport.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace mt::media {
namespace {

bool IsSchemeCharacter(char c, bool first) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return letter;
  return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The lower-cased scheme when `url` starts with one followed by "://";
// empty otherwise.
std::string NetworkScheme(std::string_view url) {
  const size_t separator = url.find("://");
  if (separator == std::string_view::npos || separator == 0) return {};
  std::string scheme;
  for (size_t i = 0; i < separator; ++i) {
    const char c = url[i];
    if (!IsSchemeCharacter(c, i == 0)) return {};
    scheme += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return scheme;
}

bool IsNetworkStreamScheme(const std::string& scheme) {
  std::string_view list = kNetworkStreamProtocols;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    if (list.substr(0, comma) == scheme) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// An input protocol, or a demuxer that opens its own connections (RTSP).
bool FFmpegCanRead(const std::string& scheme) {
  void* opaque = nullptr;
  while (const char* name = avio_enum_protocols(&opaque, 0)) {
    if (scheme == name) return true;
  }
  return av_find_input_format(scheme.c_str()) != nullptr;
}

// FFmpeg's log lines as its default callback writes them, with credentials
// of any URL in them blanked out.
void RedactingLog(void* avcl, int level, const char* format, va_list args) {
  if (level > av_log_get_level()) return;
  char line[1024];
  int printPrefix = 1;
  va_list copy;
  va_copy(copy, args);
  av_log_format_line2(avcl, level, format, copy, line, sizeof(line), &printPrefix);
  va_end(copy);
  const std::string redacted = RedactCredentialsInText(line);
  std::fputs(redacted.c_str(), stderr);
}

}  // namespace

void RedactFFmpegLogsOnce() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(&RedactingLog); });
}

bool HasInputProtocol(std::string_view url) {
  const std::string scheme = NetworkScheme(url);
  return !scheme.empty() && IsNetworkStreamScheme(scheme) && FFmpegCanRead(scheme);
}

std::string RedactUrlCredentials(std::string_view url) {
  const size_t separator = url.find("://");
  if (separator == std::string_view::npos) return std::string(url);
  const size_t authority = separator + 3;
  const size_t end = url.find_first_of("/?#", authority);
  const std::string_view host = url.substr(authority, end == std::string_view::npos ? url.npos : end - authority);
  const size_t at = host.rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  std::string out(url.substr(0, authority));
  out += "***";
  out += url.substr(authority + at);
  return out;
}

std::string RedactCredentialsInText(std::string_view text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t separator = text.find("://", at);
    if (separator == std::string_view::npos) break;
    // The URL runs from its scheme to the next blank or quote.
    size_t start = separator;
    while (start > at && IsSchemeCharacter(text[start - 1], false)) --start;
    size_t end = text.find_first_of(" \t\r\n'\"", separator);
    if (end == std::string_view::npos) end = text.size();
    out += text.substr(at, start - at);
    out += RedactUrlCredentials(text.substr(start, end - start));
    at = end;
  }
  out += text.substr(at);
  return out;
}

AVDictionary* TimeoutOptions(double seconds) {
  if (!(seconds > 0.0)) return nullptr;
  // Clamped while still a double: a time-out beyond what the options hold
  // must neither overflow the conversion nor be refused by the open.
  const double microseconds = std::trunc(seconds * 1000000.0);
  const long long value = microseconds >= static_cast<double>(kMaxStreamTimeoutMicroseconds)
                              ? kMaxStreamTimeoutMicroseconds
                              : static_cast<long long>(microseconds);
  const std::string text = std::to_string(value);
  AVDictionary* options = nullptr;
  av_dict_set(&options, "stimeout", text.c_str(), 0);
  av_dict_set(&options, "rw_timeout", text.c_str(), 0);
  av_dict_set(&options, "timeout", text.c_str(), 0);
  return options;
}

std::string CodecName(const AVCodecParameters* parameters) {
  if (!parameters) return {};
  if (const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id); decoder && decoder->name) {
    return decoder->name;
  }
  const char* name = avcodec_get_name(parameters->codec_id);
  return name ? name : "";
}

StreamProbe ProbeStream(const std::string& url, double timeoutSeconds) {
  StreamProbe probe;
  if (url.empty()) {
    probe.error = "No stream URL was given.";
    return probe;
  }
  const std::string scheme = NetworkScheme(url);
  if (scheme.empty() || !IsNetworkStreamScheme(scheme)) {
    probe.error =
        "Vedir Udedez opens only network streams. Enter an address that starts with rtsp, rtmp, rtmps, srt, udp, "
        "tcp, tls, http, https or rtp and \"://\".";
    return probe;
  }
  detail::QuietFFmpegLogsOnce();
  RedactFFmpegLogsOnce();
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) {
    probe.error = "FFmpeg could not allocate a format context.";
    return probe;
  }
  // Nested opens (playlists, redirects) inherit the whitelist.
  av_opt_set(raw, "protocol_whitelist", kNetworkStreamProtocols, 0);
  AVDictionary* options = TimeoutOptions(timeoutSeconds);
  const int rc = avformat_open_input(&raw, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (rc < 0) {
    probe.error = detail::FFmpegErrorText(rc);
    return probe;
  }
  detail::FormatPtr format(raw);
  if (avformat_find_stream_info(format.get(), nullptr) < 0) {
    probe.error = "The stream described no media.";
    return probe;
  }
  if (format->iformat && format->iformat->name) probe.formatName = format->iformat->name;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVCodecParameters* par = format->streams[i]->codecpar;
    if (!par) continue;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO && probe.videoCodec.empty()) probe.videoCodec = CodecName(par);
    if (par->codec_type == AVMEDIA_TYPE_AUDIO && probe.audioCodec.empty()) probe.audioCodec = CodecName(par);
  }
  format.reset();
  probe.ok = !probe.videoCodec.empty() || !probe.audioCodec.empty();
  if (!probe.ok) probe.error = "The stream has no video or audio.";
  return probe;
}

}  // namespace mt::media
