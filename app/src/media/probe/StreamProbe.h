#pragma once

// Network streams given by URL (network capture): whether a URL may be
// opened, the time-out options a stream is opened with, and one probe of
// what a stream carries.
//
// A URL typed by a user or sent by automation is outside input: it opens
// only over the network protocols listed below, never over FFmpeg's local
// ones. "file:", "concat:", "subfile:", "pipe:" and "data:" URLs (and every
// other scheme) are refused before FFmpeg sees them, and the open itself
// carries the same list as FFmpeg's protocol whitelist, so a playlist or a
// redirect cannot reach a local file either. User names and passwords in a
// URL never appear in a message; FFmpeg's own log lines have them blanked
// out once a stream was opened here.
//
// Pure functions apart from ProbeStream, which blocks the calling thread for
// as long as FFmpeg needs to connect and analyse, bounded by the time-out.

#include <string>
#include <string_view>

extern "C" {
struct AVCodecParameters;
struct AVDictionary;
}

namespace mt::media {

// The protocols a stream URL may use, as FFmpeg's protocol whitelist.
inline constexpr const char* kNetworkStreamProtocols = "rtsp,rtmp,rtmps,srt,udp,tcp,tls,http,https,rtp";

struct StreamProbe {
  bool ok = false;         // a video or an audio codec was found
  std::string videoCodec;  // decoder name of the first video stream that yields one
  std::string audioCodec;  // decoder name of the first audio stream that yields one
  std::string formatName;  // short name of the input format that opened the stream
  std::string error;       // empty on success
};

// True when the URL's scheme (before "://", letter case ignored) is one of
// kNetworkStreamProtocols and the loaded FFmpeg can read it. A plain path, a
// URL without a scheme and every other scheme give false.
bool HasInputProtocol(std::string_view url);

// The URL with any user name and password replaced by "***", for messages
// and logs: "rtsp://***@camera/live".
std::string RedactUrlCredentials(std::string_view url);
// The same for every URL inside a text (a log line).
std::string RedactCredentialsInText(std::string_view text);

// From the first call on, FFmpeg's log lines reach standard error through
// RedactCredentialsInText. Any thread; once per process.
void RedactFFmpegLogsOnce();

// Largest time-out an open takes, in microseconds: the narrowest of the
// options it is given in holds a 32-bit integer (about 35 minutes).
inline constexpr long long kMaxStreamTimeoutMicroseconds = 2147483647;

// "stimeout", "rw_timeout" and "timeout" set to the time-out in microseconds
// (truncated, clamped to kMaxStreamTimeoutMicroseconds); null for a time-out
// that is not above 0 (NaN included). The caller frees the dictionary.
AVDictionary* TimeoutOptions(double seconds);

// The name of FFmpeg's decoder for the codec, else the codec id's name; empty
// for null parameters.
std::string CodecName(const AVCodecParameters* parameters);

// Opens the stream once (with TimeoutOptions) and reports what it carries.
// Messages: "No stream URL was given.", the refusal of a URL that is no
// network stream, FFmpeg's own text of an open failure, "The stream described
// no media.", "The stream has no video or audio."
StreamProbe ProbeStream(const std::string& url, double timeoutSeconds);

}  // namespace mt::media
