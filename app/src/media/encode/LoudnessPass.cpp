#include "media/encode/LoudnessPass.h"

#include "media/decode/FFmpegSupport.h"
#include "project/exporting/ExportDisplayNames.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace mt::media {

namespace {

constexpr int64_t kChunkFrames = 4096;

std::string AvError(const char* message, int code) {
  return std::string(message) + ": " + detail::FFmpegErrorText(code);
}

// The whole text as a finite number, or nothing.
bool ParseFinite(const char* text, double* out) {
  if (!text || *text == '\0') return false;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

struct LoudnessGraph {
  AVFilterGraph* graph = nullptr;
  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  int32_t sampleRate = 0;
  int32_t channels = 0;
  int64_t written = 0;
  int64_t total = 0;
  LoudnessReport report;
  int64_t submitted = 0;
  std::ofstream out;
  AVChannelLayout layout{};

  ~LoudnessGraph() {
    avfilter_graph_free(&graph);
    av_channel_layout_uninit(&layout);
  }

  bool AppendAvailable(std::string* error) {
    detail::FramePtr frame(av_frame_alloc());
    if (!frame) {
      *error = "A normalized audio frame could not be allocated.";
      return false;
    }
    for (;;) {
      const int code = av_buffersink_get_frame(sink, frame.get());
      if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
      if (code < 0) {
        *error = AvError("Normalized audio could not be read", code);
        return false;
      }
      if (frame->format != AV_SAMPLE_FMT_FLT || frame->ch_layout.nb_channels != channels) {
        av_frame_unref(frame.get());
        *error = "Loudness normalization returned an unexpected audio format.";
        return false;
      }
      double value = 0.0;
      if (const AVDictionaryEntry* e = av_dict_get(frame->metadata, "lavfi.r128.I", nullptr, 0);
          e && ParseFinite(e->value, &value)) {
        report.integratedLufs = value;
      }
      if (const AVDictionaryEntry* e = av_dict_get(frame->metadata, "lavfi.r128.LRA", nullptr, 0);
          e && ParseFinite(e->value, &value)) {
        report.loudnessRangeLu = value;
      }
      if (const AVDictionaryEntry* e = av_dict_get(frame->metadata, "lavfi.r128.true_peak", nullptr, 0);
          e && ParseFinite(e->value, &value) && value > 0.0) {
        report.maximumTruePeakDbtp = std::max(report.maximumTruePeakDbtp, 20.0 * std::log10(value));
      }
      const int64_t take = std::min<int64_t>(frame->nb_samples, total - written);
      if (take > 0) {
        out.write(reinterpret_cast<const char*>(frame->data[0]),
                  static_cast<std::streamsize>(take * channels * static_cast<int64_t>(sizeof(float))));
        if (!out) {
          av_frame_unref(frame.get());
          *error = "Normalized audio could not be written.";
          return false;
        }
        written += take;
      }
      av_frame_unref(frame.get());
    }
  }

  bool Finish(std::string* error) {
    const int code = av_buffersrc_add_frame_flags(source, nullptr, 0);
    if (code < 0 && code != AVERROR_EOF) {
      *error = AvError("Loudness normalization could not be finalized", code);
      return false;
    }
    if (!AppendAvailable(error)) return false;
    const std::vector<float> silence(static_cast<size_t>(kChunkFrames * channels), 0.0f);
    while (written < total) {
      const int64_t n = std::min(kChunkFrames, total - written);
      out.write(reinterpret_cast<const char*>(silence.data()),
                static_cast<std::streamsize>(n * channels * static_cast<int64_t>(sizeof(float))));
      if (!out) {
        *error = "Normalized audio could not be padded to the export duration.";
        return false;
      }
      written += n;
    }
    out.flush();
    if (!out) {
      *error = "The normalized audio temporary file could not be finalized.";
      return false;
    }
    return true;
  }
};

}  // namespace

std::string LoudnessLimiterArguments(const project::LoudnessSettings& loudness) {
  char text[256];
  std::snprintf(text, sizeof text, "limit=%.12g:attack=%.3f:release=%.3f:level=false:latency=true",
                std::pow(10.0, loudness.maximumTruePeakDbtp / 20.0), loudness.lookAheadMilliseconds,
                loudness.releaseMilliseconds);
  return text;
}

bool NormalizeAudioToRawFile(const project::LoudnessSettings& loudness, int32_t sampleRate, int32_t channels,
                             int64_t totalFrames, const LoudnessRenderSource& render,
                             const std::filesystem::path& rawPath, LoudnessReport* report, std::string* error,
                             const std::function<void(int64_t done, int64_t total)>& progress,
                             const std::function<bool()>& cancel) {
  std::string message;
  auto fail = [&](std::string text) {
    if (error) *error = std::move(text);
    return false;
  };
  if (!loudness.enabled || !render || sampleRate < 8000 || rawPath.empty() || totalFrames < 1 ||
      !(channels == 1 || channels == 2 || channels == 6)) {
    return fail("The loudness normalization request is invalid.");
  }
  detail::QuietFFmpegLogsOnce();
  LoudnessGraph g;
  g.sampleRate = sampleRate;
  g.channels = channels;
  g.total = totalFrames;
  g.graph = avfilter_graph_alloc();
  if (!g.graph) return fail("The loudness filter graph could not be allocated.");
  const double target = project::LoudnessTargetLufs(loudness);
  g.report.targetLufs = target;
  g.report.sampleRate = sampleRate;
  g.report.channels = channels;
  g.report.sampleFrames = totalFrames;

  av_channel_layout_default(&g.layout, channels);
  char layoutText[128];
  int code = av_channel_layout_describe(&g.layout, layoutText, sizeof layoutText);
  if (code < 0) return fail(AvError("The loudness channel layout could not be described", code));

  char sourceArgs[384], normalizerArgs[256], resamplerArgs[160], formatArgs[256];
  std::snprintf(sourceArgs, sizeof sourceArgs, "time_base=1/%d:sample_rate=%d:sample_fmt=flt:channel_layout=%s",
                sampleRate, sampleRate, layoutText);
  std::snprintf(normalizerArgs, sizeof normalizerArgs, "I=%.3f:LRA=7.0:TP=0.0:linear=false:print_format=none", target);
  const std::string limiterArgs = LoudnessLimiterArguments(loudness);
  // The resampler names its output layout too: FFmpeg 5.1 cannot otherwise
  // settle the layout between it and the meter, which takes any.
  std::snprintf(resamplerArgs, sizeof resamplerArgs, "%d:ochl=%s", sampleRate, layoutText);
  std::snprintf(formatArgs, sizeof formatArgs, "sample_fmts=flt:sample_rates=%d:channel_layouts=%s", sampleRate,
                layoutText);

  struct Stage {
    const char* filter;
    const char* name;
    const char* args;
  };
  std::vector<Stage> chain = {{"abuffer", "source", sourceArgs}, {"loudnorm", "loudness", normalizerArgs}};
  if (loudness.truePeakLimiter) chain.push_back({"alimiter", "limiter", limiterArgs.c_str()});
  chain.push_back({"aresample", "resample", resamplerArgs});
  chain.push_back({"ebur128", "meter", "metadata=1:peak=true"});
  chain.push_back({"aformat", "format", formatArgs});
  chain.push_back({"abuffersink", "sink", nullptr});
  for (const Stage& stage : chain) {
    if (!avfilter_get_by_name(stage.filter)) return fail("The FFmpeg loudness filters are unavailable.");
  }
  AVFilterContext* previous = nullptr;
  for (const Stage& stage : chain) {
    AVFilterContext* instance = nullptr;
    code = avfilter_graph_create_filter(&instance, avfilter_get_by_name(stage.filter), stage.name, stage.args, nullptr,
                                        g.graph);
    if (code >= 0 && previous) code = avfilter_link(previous, 0, instance, 0);
    if (code < 0) return fail(AvError("The loudness filter graph could not be configured", code));
    previous = instance;
  }
  g.source = avfilter_graph_get_filter(g.graph, "source");
  g.sink = previous;
  code = avfilter_graph_config(g.graph, nullptr);
  if (code < 0) return fail(AvError("The loudness filter graph could not be configured", code));

  g.out.open(rawPath, std::ios::binary | std::ios::trunc);
  if (!g.out) return fail("The normalized audio temporary file could not be created.");

  std::vector<float> buffer(static_cast<size_t>(kChunkFrames * channels), 0.0f);
  while (g.submitted < totalFrames) {
    if (cancel && cancel()) return fail("Loudness normalization was canceled.");
    const int64_t n = std::min(kChunkFrames, totalFrames - g.submitted);
    if (render(buffer.data(), n) != n) return fail("The export audio mixer ended during loudness analysis.");
    detail::FramePtr frame(av_frame_alloc());
    if (!frame) return fail("A loudness input frame could not be allocated.");
    frame->format = AV_SAMPLE_FMT_FLT;
    frame->sample_rate = sampleRate;
    av_channel_layout_default(&frame->ch_layout, channels);
    frame->nb_samples = static_cast<int>(n);
    frame->pts = g.submitted;
    code = av_frame_get_buffer(frame.get(), 0);
    if (code >= 0) code = av_frame_make_writable(frame.get());
    if (code >= 0) {
      std::copy_n(buffer.data(), static_cast<size_t>(n * channels), reinterpret_cast<float*>(frame->data[0]));
      code = av_buffersrc_add_frame_flags(g.source, frame.get(), AV_BUFFERSRC_FLAG_KEEP_REF);
    }
    if (code < 0) return fail(AvError("Audio could not be submitted for loudness normalization", code));
    g.submitted += n;
    if (!g.AppendAvailable(&message)) return fail(message);
    if (progress) progress(g.submitted, totalFrames);
  }
  if (!g.Finish(&message)) return fail(message);
  if (report) *report = g.report;
  return true;
}

}  // namespace mt::media
