#include "media/decode/AudioDecoder.h"

#include "framework/core/Time.h"
#include "media/cache/IntermediateCache.h"
#include "media/decode/FFmpegSupport.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <vector>

namespace mt::media {

using namespace detail;

void AllowSourceDeletionWhileReading(AVFormatContext* /*context*/) {}

namespace {

struct SwrFreer {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoFreer {
  void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};

constexpr int kFifoInitialFrames = 4096;

}  // namespace

struct AudioDecoder::Impl {
  IntermediateCache::Bytes lease;
  MemoryReader reader;
  IoPtr io;
  FormatPtr format;
  CodecPtr codec;
  PacketPtr packet;
  FramePtr frame;
  std::unique_ptr<SwrContext, SwrFreer> resampler;
  std::unique_ptr<AVAudioFifo, FifoFreer> fifo;
  std::vector<float> scratch;
  int stream = -1;
  int outRate = 0;
  int outChannels = 0;
  bool draining = false;
  bool resamplerFlushed = false;
  int64_t seekTarget = -1;  // output sample index, -1 when none pending
  int64_t position = -1;    // running output sample index, -1 while unknown
  int64_t lastPacketDts = AV_NOPTS_VALUE;
  std::function<bool()> cancel;
  bool canceled = false;
  std::string error;

  bool Canceled() {
    if (canceled) return true;
    if (cancel) {
      try {
        canceled = cancel();
      } catch (...) {
        canceled = true;
      }
    }
    if (canceled) error.clear();
    return canceled;
  }

  static int Interrupt(void* opaque) { return static_cast<Impl*>(opaque)->Canceled() ? 1 : 0; }
  static bool ReaderInterrupted(void* opaque) { return static_cast<Impl*>(opaque)->Canceled(); }

  // True when an FFmpeg failure is really a cancellation.
  bool IsCancel(int code) {
    if (code == AVERROR_EXIT) {
      canceled = true;
      error.clear();
      return true;
    }
    return Canceled();
  }

  bool Fail(std::string text) {
    error = std::move(text);
    return false;
  }

  bool OpenInput(const std::filesystem::path& path, IntermediateCache* cache) {
    if (Canceled()) return false;
    if (cache) lease = cache->Acquire(path, nullptr);
    if (Canceled()) return false;
    AVFormatContext* ctx = avformat_alloc_context();
    if (!ctx) return Fail("FFmpeg could not allocate an audio input context.");
    ctx->flags |= AVFMT_FLAG_FAST_SEEK;
    ctx->interrupt_callback.callback = &Impl::Interrupt;
    ctx->interrupt_callback.opaque = this;
    ApplyLocalMediaOptions(ctx);
    AllowSourceDeletionWhileReading(ctx);
    std::string url;
    if (lease) {
      reader.bytes = lease;
      reader.position = 0;
      reader.interrupted = &Impl::ReaderInterrupted;
      reader.opaque = this;
      bool bufferFailed = false;
      io = MakeMemoryIo(&reader, &bufferFailed);
      if (!io) {
        avformat_free_context(ctx);
        return Fail(bufferFailed ? "FFmpeg could not allocate a RAM audio buffer."
                                 : "FFmpeg could not allocate RAM audio I/O.");
      }
      ctx->pb = io.get();
      ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
    } else {
      url = PathForFFmpeg(path);
    }
    int rc = avformat_open_input(&ctx, lease ? nullptr : url.c_str(), nullptr, nullptr);
    if (rc < 0) {  // ctx was freed
      if (IsCancel(rc)) return false;
      return Fail("FFmpeg could not open audio: " + FFmpegErrorText(rc));
    }
    format.reset(ctx);
    rc = avformat_find_stream_info(ctx, nullptr);
    if (rc < 0) {
      if (IsCancel(rc)) return false;
      return Fail("FFmpeg could not read audio streams: " + FFmpegErrorText(rc));
    }
    return !Canceled();
  }

  bool OpenCodec(int streamIndex) {
    if (Canceled()) return false;
    AVFormatContext* ctx = format.get();
    if (streamIndex >= 0 && streamIndex < static_cast<int>(ctx->nb_streams) &&
        ctx->streams[streamIndex]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      stream = streamIndex;
    } else {
      stream = av_find_best_stream(ctx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
      if (stream < 0) {
        stream = -1;
        return Fail("The media has no decodable audio stream.");
      }
    }
    AVStream* st = ctx->streams[stream];
    const AVCodec* decoder = avcodec_find_decoder(st->codecpar->codec_id);
    if (!decoder) return Fail("FFmpeg has no decoder for this audio codec.");
    codec.reset(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), st->codecpar) < 0) {
      return Fail("FFmpeg could not configure the audio decoder.");
    }
    codec->pkt_timebase = st->time_base;
    codec->thread_count = 1;
    const int rc = avcodec_open2(codec.get(), decoder, nullptr);
    if (rc < 0) {
      if (IsCancel(rc)) return false;
      return Fail("FFmpeg could not open the audio decoder: " + FFmpegErrorText(rc));
    }
    return !Canceled();
  }

  bool SetUpResampler() {
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, outChannels);
    SwrContext* swr = nullptr;
    AVChannelLayout inLayout;
    if (codec->ch_layout.nb_channels > 0) {
      av_channel_layout_copy(&inLayout, &codec->ch_layout);
    } else {
      av_channel_layout_default(&inLayout, 1);
    }
    const int rc = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_FLT, outRate, &inLayout, codec->sample_fmt,
                                       codec->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    av_channel_layout_uninit(&inLayout);
    if (rc < 0 || !swr) {
      swr_free(&swr);
      return Fail("FFmpeg could not configure audio resampling.");
    }
    resampler.reset(swr);
    if (swr_init(swr) < 0) {
      resampler.reset();
      return Fail("FFmpeg could not initialize audio resampling.");
    }
    return true;
  }

  // Converts a decoded frame (or, with null, drains the resampler) into the FIFO.
  bool Queue(AVFrame* decoded) {
    if (Canceled()) return false;
    const int inCount = decoded ? decoded->nb_samples : 0;
    const int capacity = swr_get_out_samples(resampler.get(), inCount);
    if (capacity <= 0) return true;
    scratch.resize(static_cast<size_t>(capacity) * static_cast<size_t>(outChannels));
    uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(scratch.data())};
    const int converted = swr_convert(resampler.get(), outPlanes, capacity,
                                      decoded ? const_cast<const uint8_t**>(decoded->extended_data) : nullptr, inCount);
    if (converted < 0) return Fail("FFmpeg audio resampling failed: " + FFmpegErrorText(converted));
    if (converted == 0) return true;
    int skip = 0;
    if (decoded) {
      if (seekTarget < 0) {
        if (position >= 0) position += converted;
      } else {
        int64_t ts = decoded->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE) ts = decoded->pts;
        if (ts == AV_NOPTS_VALUE) ts = decoded->pkt_dts;
        if (ts == AV_NOPTS_VALUE) ts = lastPacketDts;
        int64_t start = -1;
        if (ts != AV_NOPTS_VALUE) {
          const AVRational tb = format->streams[stream]->time_base;
          const int64_t ticks =
              tb.den == 0 ? 0 : zk::detail::MulDivRound(ts, int64_t{tb.num} * zk::kTicksPerSecond, tb.den);
          start = zk::TicksToSamples(ticks, outRate);
        } else {
          start = position;
        }
        if (start < 0 && ts == AV_NOPTS_VALUE) return true;  // no way to place it
        position = start + converted;
        if (start + converted <= seekTarget) return true;
        skip = static_cast<int>(std::max<int64_t>(0, seekTarget - start));
        seekTarget = -1;
      }
    }
    const int count = converted - skip;
    if (count <= 0) return true;
    if (av_audio_fifo_realloc(fifo.get(), av_audio_fifo_size(fifo.get()) + count) < 0) {
      return Fail("FFmpeg could not grow the audio decode queue.");
    }
    void* data[1] = {scratch.data() + static_cast<size_t>(skip) * static_cast<size_t>(outChannels)};
    if (av_audio_fifo_write(fifo.get(), data, count) < count) return Fail("FFmpeg could not queue decoded audio.");
    return true;
  }

  bool FlushResampler() {
    if (resamplerFlushed) return true;
    resamplerFlushed = true;
    return Queue(nullptr);
  }

  bool DecodeUntilAvailable() {
    if (av_audio_fifo_size(fifo.get()) > 0) return true;
    while (!Canceled()) {
      int rc = avcodec_receive_frame(codec.get(), frame.get());
      if (rc == AVERROR(EAGAIN)) {
        if (draining) return FlushResampler();
        for (;;) {
          if (Canceled()) return false;
          const int readRc = av_read_frame(format.get(), packet.get());
          if (readRc < 0) {
            if (IsCancel(readRc)) return false;
            if (readRc != AVERROR_EOF) error = "FFmpeg could not read from the media: " + FFmpegErrorText(readRc);
            avcodec_send_packet(codec.get(), nullptr);
            draining = true;
            break;
          }
          if (packet->stream_index != stream) {
            av_packet_unref(packet.get());
            continue;
          }
          if (packet->dts != AV_NOPTS_VALUE) lastPacketDts = packet->dts;
          const int sendRc = avcodec_send_packet(codec.get(), packet.get());
          av_packet_unref(packet.get());
          if (sendRc < 0 && sendRc != AVERROR(EAGAIN)) {
            return Fail("FFmpeg rejected an audio packet: " + FFmpegErrorText(sendRc));
          }
          break;
        }
        continue;
      }
      if (rc == AVERROR_EOF) return FlushResampler();
      if (rc < 0) return Fail("FFmpeg audio decode failed: " + FFmpegErrorText(rc));
      const bool ok = Queue(frame.get());
      av_frame_unref(frame.get());
      if (!ok) return false;
      if (av_audio_fifo_size(fifo.get()) > 0) return true;
    }
    return false;
  }
};

AudioDecoder::AudioDecoder() : impl_(std::make_unique<Impl>()) {
  QuietFFmpegLogsOnce();
}
AudioDecoder::~AudioDecoder() = default;
AudioDecoder::AudioDecoder(AudioDecoder&&) noexcept = default;
AudioDecoder& AudioDecoder::operator=(AudioDecoder&&) noexcept = default;

bool AudioDecoder::Open(const std::filesystem::path& path, int streamIndex, int sampleRate, int channels,
                        IntermediateCache* cache, std::function<bool()> cancel) {
  impl_ = std::make_unique<Impl>();
  Impl& d = *impl_;
  d.cancel = std::move(cancel);
  d.outRate = sampleRate <= 8000 ? 8000 : sampleRate;
  d.outChannels = channels <= 1 ? 1 : channels;
  if (!d.OpenInput(path, cache)) return false;
  if (!d.OpenCodec(streamIndex)) return false;
  if (!d.SetUpResampler()) return false;
  d.fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLT, d.outChannels, kFifoInitialFrames));
  d.packet.reset(av_packet_alloc());
  d.frame.reset(av_frame_alloc());
  if (!d.fifo || !d.packet || !d.frame) return d.Fail("FFmpeg could not allocate audio decode buffers.");
  return !d.Canceled();
}

void AudioDecoder::Close() {
  impl_ = std::make_unique<Impl>();
}

bool AudioDecoder::IsOpen() const {
  return impl_ && impl_->format && impl_->codec && impl_->resampler && impl_->fifo && impl_->stream >= 0;
}

void AudioDecoder::SetCancelCheck(std::function<bool()> cancel) {
  if (!impl_) return;
  impl_->cancel = std::move(cancel);
  impl_->canceled = false;
  impl_->error.clear();
}

bool AudioDecoder::Seek(int64_t ticks) {
  if (!IsOpen()) return false;
  Impl& d = *impl_;
  if (d.Canceled()) return false;
  const int64_t target = std::max<int64_t>(ticks, 0);
  AVStream* st = d.format->streams[d.stream];
  const int64_t ts = zk::TicksToStreamTime(target, zk::Rational{st->time_base.num, st->time_base.den});
  const int rc = av_seek_frame(d.format.get(), d.stream, ts, AVSEEK_FLAG_BACKWARD);
  if (rc < 0) {
    if (d.IsCancel(rc)) return false;
    return d.Fail("FFmpeg could not seek audio: " + FFmpegErrorText(rc));
  }
  if (d.Canceled()) return false;
  avcodec_flush_buffers(d.codec.get());
  d.resampler.reset();
  if (!d.SetUpResampler()) return d.Fail("FFmpeg could not reset audio resampling.");
  av_audio_fifo_reset(d.fifo.get());
  d.draining = false;
  d.resamplerFlushed = false;
  d.seekTarget = zk::TicksToSamples(target, d.outRate);
  d.lastPacketDts = AV_NOPTS_VALUE;
  d.position = -1;
  return true;
}

size_t AudioDecoder::ReadFrames(float* out, size_t frames) {
  if (!IsOpen() || frames == 0 || !out) return 0;
  Impl& d = *impl_;
  if (d.Canceled()) return 0;
  size_t written = 0;
  while (written < frames) {
    if (d.Canceled()) break;
    if (av_audio_fifo_size(d.fifo.get()) == 0 && !d.DecodeUntilAvailable()) break;
    const int want = static_cast<int>(std::min<size_t>(frames - written, static_cast<size_t>(INT32_MAX)));
    const int take = std::min(av_audio_fifo_size(d.fifo.get()), want);
    void* data[1] = {out + written * static_cast<size_t>(d.outChannels)};
    const int got = take > 0 ? av_audio_fifo_read(d.fifo.get(), data, take) : 0;
    if (got <= 0) break;
    written += static_cast<size_t>(got);
  }
  return written;
}

int AudioDecoder::OutputSampleRate() const {
  return impl_ ? impl_->outRate : 0;
}
int AudioDecoder::OutputChannels() const {
  return impl_ ? impl_->outChannels : 0;
}
bool AudioDecoder::WasCanceled() const {
  return impl_ && impl_->canceled;
}
const std::string& AudioDecoder::LastError() const {
  static const std::string empty;
  return impl_ ? impl_->error : empty;
}

}  // namespace mt::media
