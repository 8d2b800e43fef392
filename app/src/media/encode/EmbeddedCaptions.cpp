// The caption stream of an export: every cue becomes one ASS event line, the
// input form of FFmpeg's text subtitle encoders, which turn it into timed
// text (MP4, QuickTime) or SubRip (Matroska) packets.

#include "framework/core/Time.h"
#include "framework/core/Unicode.h"
#include "media/encode/Encoder.h"
#include "media/encode/detail/EncoderImpl.h"

extern "C" {
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <limits>

namespace mt::media {

namespace {
constexpr size_t kMaxCueBytes = 61'440;
constexpr int64_t kMaxCueMillis = 4'294'967'295;
}  // namespace

const char kCaptionStyleHeader[] =
    "[Script Info]\n"
    "ScriptType: v4.00+\n"
    "PlayResX: 384\n"
    "PlayResY: 288\n"
    "ScaledBorderAndShadow: yes\n"
    "YCbCr Matrix: None\n"
    "\n"
    "[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, "
    "MarginV, Encoding\n"
    "Style: Default,Arial,16,&Hffffff,&Hffffff,&H000000,&H000000,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,1\n"
    "\n"
    "[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

std::string PlainTextToAss(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      out += "\\N";
    } else if (c == '\r') {
      out += "\\N";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\\') {
      // A word joiner after the backslash keeps it from starting an override.
      out += "\\\xE2\x81\xA0";
    } else if (c == '{') {
      out += "\\{{}";
    } else {
      out += c;
    }
  }
  return out;
}

bool Encoder::Impl::OpenCaptionStream() {
  const bool timedText = settings.captionMode == 1;
  const AVCodec* encoder = avcodec_find_encoder(timedText ? AV_CODEC_ID_MOV_TEXT : AV_CODEC_ID_SUBRIP);
  if (!encoder) return Fail("The embedded caption encoder is unavailable.");
  captionCodec.reset(avcodec_alloc_context3(encoder));
  if (!captionCodec) return Fail("Could not allocate the embedded caption encoder.");
  AVCodecContext* c = captionCodec.get();
  c->time_base = AVRational{1, 1000};
  c->width = settings.width;
  c->height = settings.height;
  const size_t headerSize = sizeof(kCaptionStyleHeader) - 1;
  c->subtitle_header = static_cast<uint8_t*>(av_mallocz(headerSize + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!c->subtitle_header) return Fail("Could not allocate the embedded caption style header.");
  std::memcpy(c->subtitle_header, kCaptionStyleHeader, headerSize);
  c->subtitle_header_size = static_cast<int>(headerSize);
  if (timedText) {
    av_opt_set_int(c, "width", settings.width, AV_OPT_SEARCH_CHILDREN);
    av_opt_set_int(c, "height", settings.height, AV_OPT_SEARCH_CHILDREN);
  }
  if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int code = avcodec_open2(c, encoder, nullptr);
  if (code < 0) return Fail("Could not open the embedded caption encoder", code);
  captionStream = avformat_new_stream(format.get(), nullptr);
  if (!captionStream) return Fail("Could not create the embedded caption stream.");
  captionStream->time_base = c->time_base;
  captionStream->disposition |= AV_DISPOSITION_DEFAULT;
  code = avcodec_parameters_from_context(captionStream->codecpar, c);
  if (code < 0) return Fail("Could not configure the embedded caption stream", code);
  return true;
}

bool Encoder::Impl::WriteSubtitleCue(const EncoderSubtitleCue& cue) {
  if (!captionCodec || !captionStream || cue.start >= cue.end || cue.text.empty()) {
    return Fail("The embedded caption cue is invalid.");
  }
  const std::string utf8 = zk::ToUtf8(cue.text);
  if (utf8.empty() || utf8.size() > kMaxCueBytes) {
    return Fail("An embedded caption cue is empty or larger than 60 KiB.");
  }
  const int64_t durationMs =
      std::clamp<int64_t>(av_rescale(cue.end - cue.start, 1000, zk::kTicksPerSecond), 1, kMaxCueMillis);
  AVSubtitle subtitle{};
  subtitle.format = 0;
  subtitle.start_display_time = 0;
  subtitle.end_display_time = static_cast<uint32_t>(durationMs);
  subtitle.pts = av_rescale(cue.start, 1'000'000, zk::kTicksPerSecond);
  struct SubtitleFreer {
    AVSubtitle* s;
    ~SubtitleFreer() { avsubtitle_free(s); }
  } freer{&subtitle};
  subtitle.rects = static_cast<AVSubtitleRect**>(av_mallocz(sizeof(AVSubtitleRect*)));
  if (!subtitle.rects) return Fail("Could not allocate an embedded caption.");
  subtitle.rects[0] = static_cast<AVSubtitleRect*>(av_mallocz(sizeof(AVSubtitleRect)));
  if (!subtitle.rects[0]) return Fail("Could not allocate an embedded caption rectangle.");
  subtitle.num_rects = 1;
  subtitle.rects[0]->type = SUBTITLE_ASS;
  const std::string line = std::to_string(nextCaption) + ",0,Default,,0,0,0,," + PlainTextToAss(utf8);
  subtitle.rects[0]->ass = av_strdup(line.c_str());
  if (!subtitle.rects[0]->ass) return Fail("Could not allocate embedded caption text.");

  const size_t capacity = std::max<size_t>(65'536, utf8.size() * 4 + 1024);
  std::vector<uint8_t> buffer(capacity);
  const int size = avcodec_encode_subtitle(
      captionCodec.get(), buffer.data(),
      static_cast<int>(std::min<size_t>(capacity, static_cast<size_t>(std::numeric_limits<int>::max()))), &subtitle);
  if (size < 0) return Fail("Could not encode an embedded caption", size);
  if (size == 0) return true;
  AVPacket* p = packet.get();
  int code = av_new_packet(p, size);
  if (code < 0) return Fail("Could not allocate an embedded caption packet", code);
  std::memcpy(p->data, buffer.data(), static_cast<size_t>(size));
  const AVRational millis{1, 1000};
  p->pts = p->dts = av_rescale_q(av_rescale(cue.start, 1000, zk::kTicksPerSecond), millis, captionStream->time_base);
  p->duration = std::max<int64_t>(1, av_rescale_q(durationMs, millis, captionStream->time_base));
  p->stream_index = captionStream->index;
  p->flags |= AV_PKT_FLAG_KEY;
  code = av_interleaved_write_frame(format.get(), p);
  av_packet_unref(p);
  if (code < 0) return Fail("Could not mux an embedded caption", code);
  return true;
}

}  // namespace mt::media
