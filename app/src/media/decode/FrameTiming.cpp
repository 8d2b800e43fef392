#include "media/decode/FrameTiming.h"

#include "media/decode/AudioDecoder.h"
#include "media/decode/FFmpegSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <system_error>

namespace mt::media {

using namespace detail;

namespace {

int64_t SaturatingAdd(int64_t a, int64_t b) {
  return zk::SaturatingAdd(a, b);
}

int64_t ToTicks(int64_t value, AVRational tb) {
  if (tb.den == 0) return 0;
  return zk::detail::MulDivRound(value, int64_t{tb.num} * zk::kTicksPerSecond, tb.den);
}

}  // namespace

int64_t FrameTimingIndex::IndexAt(int64_t t) const {
  if (picture_starts.empty()) return -1;
  auto it = std::upper_bound(picture_starts.begin(), picture_starts.end(), t);
  if (it == picture_starts.begin()) return 0;
  return static_cast<int64_t>(it - picture_starts.begin()) - 1;
}

int64_t FrameTimingIndex::StartOf(int64_t i) const {
  if (picture_starts.empty()) return 0;
  const int64_t last = static_cast<int64_t>(picture_starts.size()) - 1;
  return picture_starts[static_cast<size_t>(std::clamp<int64_t>(i, 0, last))];
}

int64_t FrameTimingIndex::Step(int64_t t, int64_t k) const {
  if (k == 0 || picture_starts.empty()) return t;
  if (k < 0 && t < picture_starts.front()) return t;
  return StartOf(SaturatingAdd(IndexAt(t), k));
}

int64_t FrameTimingIndex::SnapToPicture(int64_t t) const {
  if (picture_starts.empty() || t < picture_starts.front()) return t;
  return StartOf(IndexAt(t));
}

bool FrameRatesDeclareConstant(zk::Rational a, zk::Rational b) {
  if (a.num < 1 || a.den < 1 || b.num < 1 || b.den < 1) return false;
  const double x = static_cast<double>(a.num) / static_cast<double>(a.den);
  const double y = static_cast<double>(b.num) / static_cast<double>(b.den);
  return std::fabs(x - y) <= 0.001 * std::max(x, y);
}

FrameTimingIndex MakeFrameTimingIndex(std::vector<int64_t> times, zk::Rational rate, int64_t end) {
  FrameTimingIndex index;
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  index.picture_starts = std::move(times);
  const auto& t = index.picture_starts;
  if (t.empty()) return index;
  const int64_t c =
      (rate.num == 0 || rate.den == 0) ? 0 : zk::detail::MulDivRound(rate.den, zk::kTicksPerSecond, rate.num);
  if (t.size() == 1) {
    index.end_ticks = t[0] < end ? end : SaturatingAdd(t[0], std::max<int64_t>(c, 1));
    return index;
  }
  int64_t largest = 0, smallest = std::numeric_limits<int64_t>::max();
  for (size_t i = 1; i < t.size(); ++i) {
    const int64_t gap = t[i] - t[i - 1];
    largest = std::max(largest, gap);
    smallest = std::min(smallest, gap);
  }
  index.irregular = largest - smallest > 1 || (c > 0 && std::llabs(smallest - c) > 1);
  const int64_t lastGap = t.back() - t[t.size() - 2];
  index.end_ticks = t.back() < end ? end : SaturatingAdd(t.back(), std::max<int64_t>(lastGap, 1));
  return index;
}

FrameTimingScan ScanFrameTiming(const std::filesystem::path& path, int64_t limit) {
  FrameTimingScan scan;
  auto fail = [&](std::string text) {
    scan.index = FrameTimingIndex{};
    scan.message = std::move(text);
    scan.index.message = scan.message;
    return scan;
  };
  if (limit < 1) return fail("The frame timing scan limit must be positive.");
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    return fail("The media file does not exist or is not a regular file.");
  }
  QuietFFmpegLogsOnce();
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) return fail("FFmpeg could not allocate a format context.");
  ApplyLocalMediaOptions(raw);
  AllowSourceDeletionWhileReading(raw);
  const std::string url = PathForFFmpeg(path);
  int rc = avformat_open_input(&raw, url.c_str(), nullptr, nullptr);
  if (rc < 0) return fail("FFmpeg could not open the media: " + FFmpegErrorText(rc));
  FormatPtr format(raw);
  rc = avformat_find_stream_info(raw, nullptr);
  if (rc < 0) return fail("FFmpeg could not read the stream information: " + FFmpegErrorText(rc));
  int video = -1;
  for (unsigned i = 0; i < raw->nb_streams; ++i) {
    AVStream* st = raw->streams[i];
    if (!st->codecpar) continue;
    if (video < 0 && st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
        !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      video = static_cast<int>(i);
    } else {
      st->discard = AVDISCARD_ALL;
    }
  }
  if (video < 0) return fail("The file has no video stream.");
  AVStream* st = raw->streams[video];
  AVRational guessed = av_guess_frame_rate(raw, st, nullptr);
  zk::Rational rate{0, 1};
  if (guessed.num > 0 && guessed.den > 0) {
    const int64_t g = std::gcd(int64_t{guessed.num}, int64_t{guessed.den});
    rate = zk::Rational{guessed.num / g, guessed.den / g};
  }
  const zk::Rational real{st->r_frame_rate.num, st->r_frame_rate.den};
  const zk::Rational average{st->avg_frame_rate.num, st->avg_frame_rate.den};
  if (FrameRatesDeclareConstant(real, average)) return scan;  // the declared rate is trusted
  std::vector<int64_t> times;
  if (st->nb_frames >= 1 && st->nb_frames <= limit) times.reserve(static_cast<size_t>(st->nb_frames));
  PacketPtr packet(av_packet_alloc());
  if (!packet) return fail("FFmpeg could not allocate a packet.");
  scan.scanned = true;
  int64_t largestEnd = 0;
  bool overLimit = false;
  for (;;) {
    rc = av_read_frame(raw, packet.get());
    if (rc < 0) break;
    struct Unref {
      AVPacket* p;
      ~Unref() { av_packet_unref(p); }
    } unref{packet.get()};
    if (packet->stream_index != video) continue;
    const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (ts == AV_NOPTS_VALUE) continue;
    if (static_cast<int64_t>(times.size()) >= limit) {
      overLimit = true;
      break;
    }
    const int64_t start = ToTicks(ts, st->time_base);
    int64_t end = start;
    if (packet->duration >= 1) {
      const int64_t d = ToTicks(packet->duration, st->time_base);
      if (d >= 1) end = SaturatingAdd(start, d);
    }
    largestEnd = std::max(largestEnd, end);
    times.push_back(start);
  }
  if (overLimit) {
    return fail("The video contains more than " + std::to_string(limit) +
                " timestamped pictures. Vedir Udedez is using the declared frame rate instead of an incomplete "
                "picture grid.");
  }
  if (rc != AVERROR_EOF) return fail("FFmpeg could not finish the frame timing scan: " + FFmpegErrorText(rc));
  if (times.empty()) return fail("The video stream carries no presentation timestamps.");
  scan.index = MakeFrameTimingIndex(std::move(times), rate, largestEnd);
  return scan;
}

uint64_t FrameTimingIndexBytes(const std::wstring& key, const FrameTimingIndex& index) {
  return 8 * static_cast<uint64_t>(index.picture_starts.size()) + 4 * static_cast<uint64_t>(key.size()) +
         index.message.size() + 116;
}

}  // namespace mt::media
