#include "media/encode/PacketRemux.h"

#include "media/decode/FFmpegSupport.h"
#include "media/probe/StreamProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <optional>
#include <vector>

namespace mt::media {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxQueuedPackets = 4096;
constexpr int64_t kMaxQueuedBytes = 16'777'216;

struct InterruptState {
  const std::atomic<bool>* cancel = nullptr;
  std::optional<Clock::time_point> deadline;
};

int InterruptIo(void* opaque) {
  const auto* state = static_cast<const InterruptState*>(opaque);
  if (state->cancel && state->cancel->load()) return 1;
  return state->deadline && Clock::now() >= *state->deadline ? 1 : 0;
}

struct InputCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct OutputFreer {
  void operator()(AVFormatContext* c) const { avformat_free_context(c); }
};

}  // namespace

PacketRemuxResult RemuxPackets(const std::string& url, const std::filesystem::path& outputPath, double maximumSeconds,
                               const std::atomic<bool>* cancel, const PacketRemuxProgress& progress) {
  PacketRemuxResult result;
  if (url.empty() || outputPath.empty()) {
    result.error = "A stream URL and an output file are required.";
    return result;
  }
  if (!HasInputProtocol(url)) {
    result.error =
        "Only network streams can be recorded. Use an rtsp, rtmp, rtmps, srt, udp, tcp, tls, http, https or rtp "
        "address.";
    return result;
  }
  detail::QuietFFmpegLogsOnce();
  RedactFFmpegLogsOnce();
  auto isCanceled = [cancel] { return cancel && cancel->load(); };
  const double timeoutSeconds = maximumSeconds > 0 ? std::min(maximumSeconds, 8.0) : 8.0;
  const auto timeout = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
  InterruptState interrupt{cancel, std::nullopt};

  std::unique_ptr<AVFormatContext, InputCloser> input(avformat_alloc_context());
  if (!input) {
    result.error = "The stream reader could not allocate its state.";
    return result;
  }
  input->interrupt_callback.callback = InterruptIo;
  input->interrupt_callback.opaque = &interrupt;
  AVDictionary* options = TimeoutOptions(timeoutSeconds);
  // Nested opens (an HLS playlist's segments, RTSP's data connections) stay
  // on the network protocols too.
  av_dict_set(&options, "protocol_whitelist", kNetworkStreamProtocols, 0);
  interrupt.deadline = Clock::now() + timeout;
  AVFormatContext* raw = input.release();
  int code = avformat_open_input(&raw, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  input.reset(raw);  // null when the open failed (FFmpeg freed it)
  if (code < 0) {
    result.error = isCanceled() ? "The remux was canceled." : detail::FFmpegErrorText(code);
    return result;
  }
  interrupt.deadline = Clock::now() + timeout;
  if (avformat_find_stream_info(input.get(), nullptr) < 0) {
    result.error = isCanceled() ? "The remux was canceled." : "The stream described no media.";
    return result;
  }
  if (input->iformat && input->iformat->name) result.formatName = input->iformat->name;

  AVFormatContext* rawOutput = nullptr;
  const std::string outputText = detail::PathForFFmpeg(outputPath);
  if (avformat_alloc_output_context2(&rawOutput, nullptr, nullptr, outputText.c_str()) < 0 || !rawOutput) {
    result.error = "The output file could not be created.";
    return result;
  }
  std::unique_ptr<AVFormatContext, OutputFreer> output(rawOutput);
  output->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;

  std::vector<int> mapping(input->nb_streams, -1);
  int keyStream = -1;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream* in = input->streams[i];
    const AVMediaType type = in->codecpar->codec_type;
    if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) continue;
    AVStream* out = avformat_new_stream(output.get(), nullptr);
    if (!out) {
      result.error = "The remuxed stream table could not be created.";
      return result;
    }
    if (avcodec_parameters_copy(out->codecpar, in->codecpar) < 0) {
      result.error = "The remuxed stream parameters could not be copied.";
      return result;
    }
    out->codecpar->codec_tag = 0;
    out->time_base = in->time_base;
    mapping[i] = out->index;
    if (type == AVMEDIA_TYPE_VIDEO && keyStream < 0) {
      keyStream = static_cast<int>(i);
      result.videoCodec = CodecName(in->codecpar);
    } else if (type == AVMEDIA_TYPE_AUDIO && result.audioCodec.empty()) {
      result.audioCodec = CodecName(in->codecpar);
    }
  }
  if (std::all_of(mapping.begin(), mapping.end(), [](int m) { return m < 0; })) {
    result.error = "The stream has no video or audio to remux.";
    return result;
  }
  const bool needsFile = !(output->oformat->flags & AVFMT_NOFILE);
  if (needsFile && avio_open(&output->pb, outputText.c_str(), AVIO_FLAG_WRITE) < 0) {
    result.error = "The output file could not be opened.";
    return result;
  }
  if (avformat_write_header(output.get(), nullptr) < 0) {
    result.error = "The remuxed file header could not be written.";
    if (needsFile) avio_closep(&output->pb);
    return result;
  }
  const Clock::time_point recordingStart = Clock::now();

  std::optional<int64_t> offsetMicros;
  std::deque<AVPacket*> queue;
  int64_t queuedBytes = 0;
  int writeError = 0;
  bool started = keyStream < 0;
  detail::PacketPtr packet(av_packet_alloc());
  if (!packet) writeError = AVERROR(ENOMEM);

  auto updateBytes = [&] {
    if (progress.bytes && output->pb) progress.bytes->store(progress.bytesBase + avio_tell(output->pb));
  };
  // Writes one packet of input stream `p->stream_index`; false on a fatal error.
  auto writePacket = [&](AVPacket* p) {
    const AVStream* in = input->streams[p->stream_index];
    const int64_t stamp = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
    if (!offsetMicros && stamp != AV_NOPTS_VALUE) offsetMicros = av_rescale_q(stamp, in->time_base, AV_TIME_BASE_Q);
    if (offsetMicros) {
      const int64_t offset = av_rescale_q(*offsetMicros, AV_TIME_BASE_Q, in->time_base);
      if (stamp != AV_NOPTS_VALUE && stamp < offset) {
        av_packet_unref(p);
        return true;
      }
      if (p->pts != AV_NOPTS_VALUE) p->pts -= offset;
      if (p->dts != AV_NOPTS_VALUE) p->dts -= offset;
    }
    AVStream* out = output->streams[mapping[static_cast<size_t>(p->stream_index)]];
    av_packet_rescale_ts(p, in->time_base, out->time_base);
    p->stream_index = out->index;
    p->pos = -1;
    const int written = av_interleaved_write_frame(output.get(), p);
    av_packet_unref(p);
    if (written < 0) {
      if (output->pb && output->pb->error < 0) {
        writeError = output->pb->error;
        return false;
      }
      return true;  // a packet the muxer refused is dropped
    }
    ++result.packetsWritten;
    if (result.packetsWritten == 1 && progress.onFirstPacket) progress.onFirstPacket();
    if (progress.packets) progress.packets->fetch_add(1);
    if (result.packetsWritten % 16 == 0) updateBytes();
    return true;
  };

  while (writeError == 0) {
    if (isCanceled()) break;
    if (maximumSeconds > 0 && std::chrono::duration<double>(Clock::now() - recordingStart).count() >= maximumSeconds) {
      break;
    }
    interrupt.deadline = Clock::now() + timeout;
    if (av_read_frame(input.get(), packet.get()) < 0) break;
    AVPacket* p = packet.get();
    if (p->stream_index < 0 || static_cast<size_t>(p->stream_index) >= mapping.size() ||
        mapping[static_cast<size_t>(p->stream_index)] < 0) {
      av_packet_unref(p);
      continue;
    }
    if (!started) {
      const AVMediaType type = input->streams[p->stream_index]->codecpar->codec_type;
      if (p->stream_index == keyStream && (p->flags & AV_PKT_FLAG_KEY)) {
        const int64_t stamp = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
        if (stamp != AV_NOPTS_VALUE) {
          offsetMicros = av_rescale_q(stamp, input->streams[keyStream]->time_base, AV_TIME_BASE_Q);
        }
        started = true;
        while (!queue.empty() && writeError == 0) {
          AVPacket* queued = queue.front();
          queue.pop_front();
          const bool ok = writePacket(queued);
          av_packet_free(&queued);
          if (!ok) break;
        }
        queuedBytes = 0;
        if (writeError == 0) writePacket(p);
      } else if (type == AVMEDIA_TYPE_AUDIO) {
        AVPacket* clone = av_packet_clone(p);
        av_packet_unref(p);
        if (!clone) {
          writeError = AVERROR(ENOMEM);
          break;
        }
        queue.push_back(clone);
        queuedBytes += clone->size;
        while (queue.size() > kMaxQueuedPackets || queuedBytes > kMaxQueuedBytes) {
          queuedBytes -= queue.front()->size;
          av_packet_free(&queue.front());
          queue.pop_front();
        }
      } else {
        av_packet_unref(p);
      }
      continue;
    }
    writePacket(p);
  }
  for (AVPacket*& queued : queue) av_packet_free(&queued);
  queue.clear();

  code = av_write_trailer(output.get());
  if (code < 0 && writeError == 0) writeError = code;
  updateBytes();
  if (needsFile) {
    code = avio_closep(&output->pb);
    if (code < 0 && writeError == 0) writeError = code;
  }
  if (writeError != 0) {
    result.succeeded = false;
    result.error = "The recording could not be written to " + detail::SanitizeUtf8(outputText) + ": " +
                   detail::FFmpegErrorText(writeError);
    return result;
  }
  result.succeeded = result.packetsWritten > 0;
  if (!result.succeeded && result.error.empty()) result.error = "The remux wrote no packets.";
  return result;
}

}  // namespace mt::media
