#include "engine/audio/AudioTempo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioChannelInterpretation.h"
#include "engine/audio/AudioRateSampling.h"
#include "framework/core/Time.h"
#include "media/decode/AudioDecoder.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

namespace mt::engine {

namespace {

constexpr int64_t kTicksPerSecond = 254016000000;
constexpr int64_t kReaderChunkFrames = 2048;

std::string WithFFmpegError(const char* sentence, int code) {
  char text[64] = {};
  av_strerror(code, text, sizeof(text));
  return std::string(sentence) + ": " + text;
}

struct FrameDeleter {
  void operator()(AVFrame* frame) const noexcept { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

}  // namespace

std::vector<double> AudioTempoFactors(double tempo) {
  std::vector<double> factors;
  double rest = tempo;
  while (rest > 2.0) {
    factors.push_back(2.0);
    rest /= 2.0;
  }
  while (rest < 0.5) {
    factors.push_back(0.5);
    rest *= 2.0;
  }
  if (std::fabs(rest - 1.0) > 1e-7) factors.push_back(rest);
  return factors;
}

struct AudioTempoProcessor::Impl {
  AVFilterGraph* graph = nullptr;
  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  AVChannelLayout layout{};
  int32_t sampleRate = 0;
  int32_t channels = 0;
  double tempo = 1.0;
  int64_t framesPushed = 0;
  bool inputEnded = false;
  bool outputFinished = false;
  std::vector<float> pending;
  uint64_t readPosition = 0;

  void Clear() noexcept {
    avfilter_graph_free(&graph);
    source = nullptr;
    sink = nullptr;
    av_channel_layout_uninit(&layout);
    sampleRate = 0;
    channels = 0;
    tempo = 1.0;
    framesPushed = 0;
    inputEnded = false;
    outputFinished = false;
    pending.clear();
    readPosition = 0;
  }
};

AudioTempoProcessor::AudioTempoProcessor() : impl_(std::make_unique<Impl>()) {}

AudioTempoProcessor::~AudioTempoProcessor() {
  impl_->Clear();
}

void AudioTempoProcessor::Reset() noexcept {
  impl_->Clear();
}

bool AudioTempoProcessor::Configure(int32_t sampleRate, int32_t channels, double tempo, std::string& error) {
  error.clear();
  Impl& s = *impl_;
  s.Clear();
  if (sampleRate < 1 || channels < 1 || !std::isfinite(tempo) || tempo < 0.01 || tempo > 100.0) {
    error = "Pitch-preserving audio speed must be between 1% and 10000%.";
    return false;
  }
  s.graph = avfilter_graph_alloc();
  if (s.graph == nullptr) {
    error = "The pitch-preserving audio graph could not be allocated.";
    return false;
  }
  av_channel_layout_default(&s.layout, channels);
  char layoutText[128] = {};
  const int described = av_channel_layout_describe(&s.layout, layoutText, sizeof(layoutText));
  if (described < 0) {
    error = WithFFmpegError("The audio channel layout could not be described", described);
    s.Clear();
    return false;
  }
  const AVFilter* abuffer = avfilter_get_by_name("abuffer");
  const AVFilter* atempo = avfilter_get_by_name("atempo");
  const AVFilter* aformat = avfilter_get_by_name("aformat");
  const AVFilter* abuffersink = avfilter_get_by_name("abuffersink");
  if (abuffer == nullptr || atempo == nullptr || aformat == nullptr || abuffersink == nullptr) {
    error = "The FFmpeg audio tempo filters are unavailable.";
    s.Clear();
    return false;
  }

  const auto fail = [&](int code) {
    error = WithFFmpegError("The pitch-preserving audio graph could not be configured", code);
    s.Clear();
    return false;
  };
  char args[512];
  std::snprintf(args, sizeof(args), "time_base=1/%d:sample_rate=%d:sample_fmt=flt:channel_layout=%s", sampleRate,
                sampleRate, layoutText);
  int code = avfilter_graph_create_filter(&s.source, abuffer, "source", args, nullptr, s.graph);
  if (code < 0) return fail(code);
  AVFilterContext* previous = s.source;
  const std::vector<double> factors = AudioTempoFactors(tempo);
  for (size_t index = 0; index < factors.size(); ++index) {
    char name[32];
    char factor[64];
    std::snprintf(name, sizeof(name), "tempo%zu", index);
    std::snprintf(factor, sizeof(factor), "%.12g", factors[index]);
    AVFilterContext* stage = nullptr;
    code = avfilter_graph_create_filter(&stage, atempo, name, factor, nullptr, s.graph);
    if (code < 0) return fail(code);
    code = avfilter_link(previous, 0, stage, 0);
    if (code < 0) return fail(code);
    previous = stage;
  }
  std::snprintf(args, sizeof(args), "sample_fmts=flt:sample_rates=%d:channel_layouts=%s", sampleRate, layoutText);
  AVFilterContext* format = nullptr;
  code = avfilter_graph_create_filter(&format, aformat, "format", args, nullptr, s.graph);
  if (code < 0) return fail(code);
  code = avfilter_link(previous, 0, format, 0);
  if (code < 0) return fail(code);
  code = avfilter_graph_create_filter(&s.sink, abuffersink, "sink", nullptr, nullptr, s.graph);
  if (code < 0) return fail(code);
  code = avfilter_link(format, 0, s.sink, 0);
  if (code < 0) return fail(code);
  code = avfilter_graph_config(s.graph, nullptr);
  if (code < 0) return fail(code);
  s.sampleRate = sampleRate;
  s.channels = channels;
  s.tempo = tempo;
  return true;
}

bool AudioTempoProcessor::Matches(int32_t sampleRate, int32_t channels, double tempo) const noexcept {
  const Impl& s = *impl_;
  return s.graph != nullptr && s.sampleRate == sampleRate && s.channels == channels &&
         std::fabs(s.tempo - tempo) < 1e-7;
}

bool AudioTempoProcessor::Push(const float* interleaved, int64_t frames, std::string& error) {
  Impl& s = *impl_;
  if (frames <= 0 || interleaved == nullptr || s.graph == nullptr) return true;
  if (s.inputEnded) {
    error = "Pitch-preserving audio was submitted after its input ended.";
    return false;
  }
  FramePtr frame(av_frame_alloc());
  if (!frame) {
    error = "A pitch-preserving input frame could not be allocated.";
    return false;
  }
  frame->format = AV_SAMPLE_FMT_FLT;
  frame->sample_rate = s.sampleRate;
  frame->nb_samples = static_cast<int>(frames);
  frame->pts = s.framesPushed;
  int code = av_channel_layout_copy(&frame->ch_layout, &s.layout);
  if (code >= 0) code = av_frame_get_buffer(frame.get(), 0);
  if (code >= 0) code = av_frame_make_writable(frame.get());
  if (code >= 0) {
    std::memcpy(frame->data[0], interleaved, static_cast<size_t>(frames) * static_cast<size_t>(s.channels) * 4);
    code = av_buffersrc_add_frame_flags(s.source, frame.get(), AV_BUFFERSRC_FLAG_KEEP_REF);
  }
  if (code < 0) {
    error = WithFFmpegError("Pitch-preserving audio could not be submitted", code);
    return false;
  }
  s.framesPushed += frames;
  return Collect(error);
}

bool AudioTempoProcessor::Collect(std::string& error) {
  Impl& s = *impl_;
  FramePtr frame(av_frame_alloc());
  if (!frame) {
    error = "A pitch-preserving audio frame could not be allocated.";
    return false;
  }
  for (;;) {
    const int code = av_buffersink_get_frame(s.sink, frame.get());
    if (code == AVERROR(EAGAIN)) return true;
    if (code == AVERROR_EOF) {
      s.outputFinished = true;
      return true;
    }
    if (code < 0) {
      error = WithFFmpegError("Pitch-preserving audio could not be read", code);
      return false;
    }
    if (frame->format != AV_SAMPLE_FMT_FLT || frame->ch_layout.nb_channels != s.channels) {
      av_frame_unref(frame.get());
      error = "Pitch-preserving audio returned an unexpected format.";
      return false;
    }
    const auto* data = reinterpret_cast<const float*>(frame->data[0]);
    s.pending.insert(s.pending.end(), data, data + static_cast<size_t>(frame->nb_samples) * s.channels);
    av_frame_unref(frame.get());
  }
}

bool AudioTempoProcessor::Finish(std::string& error) {
  Impl& s = *impl_;
  if (s.graph == nullptr) return true;
  if (!s.inputEnded) {
    s.inputEnded = true;
    const int code = av_buffersrc_add_frame_flags(s.source, nullptr, 0);
    if (code < 0 && code != AVERROR_EOF) {
      error = WithFFmpegError("Pitch-preserving audio could not be finalized", code);
      return false;
    }
  }
  return Collect(error);
}

int64_t AudioTempoProcessor::Take(float* destination, int64_t frames) noexcept {
  Impl& s = *impl_;
  if (destination == nullptr || frames <= 0 || s.channels <= 0) return 0;
  const int64_t copied = std::min(frames, PendingFrames());
  if (copied == 0) return 0;
  const size_t floats = static_cast<size_t>(copied) * static_cast<size_t>(s.channels);
  std::memcpy(destination, s.pending.data() + s.readPosition, floats * sizeof(float));
  s.readPosition += floats;
  if (s.readPosition >= s.pending.size()) {
    s.pending.clear();
    s.readPosition = 0;
  }
  return copied;
}

bool AudioTempoProcessor::OutputFinished() const noexcept {
  return impl_->outputFinished;
}

int64_t AudioTempoProcessor::PendingFrames() const noexcept {
  const Impl& s = *impl_;
  if (s.channels <= 0) return 0;
  return static_cast<int64_t>((s.pending.size() - s.readPosition) / static_cast<size_t>(s.channels));
}

void AudioTempoReader::Reset() noexcept {
  processor_.Reset();
  nextPosition_ = -1;
  sourceStart_ = 0;
  sourceEnd_ = 0;
  cursor_ = 0;
  reverse_ = false;
}

bool AudioTempoReader::Read(mt::media::AudioDecoder& decoder, mt::project::MediaAudioChannels interpretation,
                            const mt::project::Clip& clip, int32_t sampleRate, int32_t channels, int64_t position,
                            int32_t frames, float* destination, std::vector<float>& scratch, std::string& error) {
  error.clear();
  if (channels < 1 || sampleRate < 1 || frames <= 0 || destination == nullptr) return true;
  const auto width = static_cast<size_t>(channels);
  std::fill(destination, destination + static_cast<size_t>(frames) * width, 0.0f);
  const double tempo = ClipAudioTempo(clip);

  if (position != nextPosition_ || !processor_.Matches(sampleRate, channels, tempo)) {
    Reset();
    if (!processor_.Configure(sampleRate, channels, tempo, error)) return false;
    sourceStart_ = zk::TicksToSamples(clip.sourceIn, sampleRate);
    sourceEnd_ = zk::TicksToSamples(clip.sourceOut, sampleRate);
    if (sourceStart_ >= sourceEnd_) {
      Reset();
      error = "The clip source range is empty.";
      return false;
    }
    reverse_ = clip.speed.reverse;
    const int64_t clipStart = zk::TicksToSamples(clip.timelineStart, sampleRate);
    const auto c = static_cast<int64_t>(std::floor(std::max(tempo * static_cast<double>(position - clipStart), 0.0)));
    cursor_ = std::clamp(reverse_ ? sourceEnd_ - 1 - c : sourceStart_ + c, sourceStart_, sourceEnd_ - 1);
  }

  int64_t taken = processor_.Take(destination, frames);
  while (taken < frames && !processor_.OutputFinished()) {
    const bool exhausted = reverse_ ? cursor_ < sourceStart_ : cursor_ >= sourceEnd_;
    if (exhausted) {
      if (!processor_.Finish(error)) return false;
      taken += processor_.Take(destination + static_cast<size_t>(taken) * width, frames - taken);
      continue;
    }
    const int64_t first = reverse_ ? std::max(sourceStart_, cursor_ - (kReaderChunkFrames - 1)) : cursor_;
    const int64_t length = reverse_ ? cursor_ - first + 1 : std::min(kReaderChunkFrames, sourceEnd_ - cursor_);
    const size_t floats = static_cast<size_t>(length) * width;
    if (scratch.size() < floats) scratch.resize(floats);
    if (!decoder.Seek(zk::detail::MulDivRound(first, kTicksPerSecond, sampleRate))) {
      error = decoder.LastError();
      return false;
    }
    size_t read = decoder.ReadFrames(scratch.data(), static_cast<size_t>(length));
    if (read == 0) {
      if (!decoder.LastError().empty()) {
        error = decoder.LastError();
        return false;
      }
      // The media ended before the clip's source range did.
      if (!processor_.Finish(error)) return false;
      taken += processor_.Take(destination + static_cast<size_t>(taken) * width, frames - taken);
      continue;
    }
    ApplyAudioChannelInterpretation(interpretation, scratch.data(), read, channels);
    if (reverse_) {
      std::fill(scratch.begin() + static_cast<std::ptrdiff_t>(read * width),
                scratch.begin() + static_cast<std::ptrdiff_t>(floats), 0.0f);
      read = static_cast<size_t>(length);
      for (size_t a = 0, b = read - 1; a < b; ++a, --b) {
        std::swap_ranges(scratch.begin() + static_cast<std::ptrdiff_t>(a * width),
                         scratch.begin() + static_cast<std::ptrdiff_t>((a + 1) * width),
                         scratch.begin() + static_cast<std::ptrdiff_t>(b * width));
      }
      cursor_ = first - 1;
    } else {
      cursor_ += static_cast<int64_t>(read);
    }
    if (!processor_.Push(scratch.data(), static_cast<int64_t>(read), error)) return false;
    taken += processor_.Take(destination + static_cast<size_t>(taken) * width, frames - taken);
  }
  nextPosition_ = position + frames;
  return true;
}

}  // namespace mt::engine
