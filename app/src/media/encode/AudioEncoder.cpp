#include "media/encode/AudioEncoder.h"

#include "framework/core/Unicode.h"
#include "framework/platform/DurableFile.h"
#include "framework/platform/StagingJournal.h"
#include "media/decode/FFmpegCompat.h"
#include "media/decode/FFmpegSupport.h"
#include "media/encode/detail/AttachedAudioEncoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

namespace mt::media {

using project::ExportAudioCodec;
using project::ExportContainer;

const char* ExportContainerFormatName(ExportContainer container) {
  switch (container) {
    case ExportContainer::Mp4:
      return "mp4";
    case ExportContainer::QuickTime:
      return "mov";
    case ExportContainer::Mxf:
      return "mxf";
    case ExportContainer::Matroska:
      return "matroska";
    case ExportContainer::Wave:
      return "wav";
    case ExportContainer::Adts:
      return "adts";
    case ExportContainer::WebM:
      return "webm";
    case ExportContainer::Ogg:
      return "ogg";
    case ExportContainer::Avi:
      return "avi";
    case ExportContainer::MpegProgram:
      return "mpeg";
    case ExportContainer::Mp3:
      return "mp3";
    case ExportContainer::Flac:
      return "flac";
    case ExportContainer::Opus:
      return "opus";
    case ExportContainer::ImageSequence:
      return "image2";
    case ExportContainer::Gif:
      return "gif";
  }
  return nullptr;
}

const char* ExportAudioCodecName(ExportAudioCodec codec) {
  switch (codec) {
    case ExportAudioCodec::Aac:
      return "aac";
    case ExportAudioCodec::Pcm:
      return "pcm_s16le";
    case ExportAudioCodec::Opus:
      return "libopus";
    case ExportAudioCodec::Vorbis:
      return "libvorbis";
    case ExportAudioCodec::Mp3:
      return "libmp3lame";
    case ExportAudioCodec::Flac:
      return "flac";
    case ExportAudioCodec::Mp2:
      return "mp2";
    case ExportAudioCodec::None:
      break;
  }
  return nullptr;
}

const char* ExportFinalizeFailureMessage(bool closing) {
  return closing ? "Could not close the export" : "Could not finish the export";
}

namespace detail {

namespace {

struct SwrFreer {
  void operator()(SwrContext* s) const { swr_free(&s); }
};

bool IsLossy(ExportAudioCodec codec) {
  return codec == ExportAudioCodec::Aac || codec == ExportAudioCodec::Opus || codec == ExportAudioCodec::Vorbis ||
         codec == ExportAudioCodec::Mp3 || codec == ExportAudioCodec::Mp2;
}

}  // namespace

struct AttachedAudioEncoder::State {
  AVFormatContext* format = nullptr;  // not owned
  CodecPtr codec;
  FramePtr frame;
  PacketPtr packet;
  std::unique_ptr<SwrContext, SwrFreer> resampler;
  AVStream* stream = nullptr;
  int64_t nextPts = 0;  // samples
  int32_t channels = 0;
  bool finished = false;
  std::wstring encoderName;
  std::string lastError;
  std::vector<float> pending;  // interleaved frames not yet encoded
};

AttachedAudioEncoder::AttachedAudioEncoder() : state_(std::make_unique<State>()) {}
AttachedAudioEncoder::~AttachedAudioEncoder() = default;

bool AttachedAudioEncoder::Fail(const char* message, int code) {
  state_->lastError = code < 0 ? std::string(message) + ": " + FFmpegErrorText(code) : std::string(message);
  return false;
}

bool AttachedAudioEncoder::Open(AVFormatContext* formatContext, const AudioEncoderSettings& settings) {
  state_ = std::make_unique<State>();
  State& s = *state_;
  s.format = formatContext;
  const char* name = ExportAudioCodecName(settings.codec);
  const AVCodec* encoder = name ? avcodec_find_encoder_by_name(name) : nullptr;
  if (!encoder || !formatContext || settings.sampleRate <= 0 || settings.channels < 1 || settings.channels > 64) {
    return Fail("The export audio format is invalid or unavailable.", 0);
  }
  s.codec.reset(avcodec_alloc_context3(encoder));
  if (!s.codec) return Fail("Could not allocate the export audio encoder.", 0);
  AVCodecContext* c = s.codec.get();
  const int rate = std::max(settings.sampleRate, 8000);
  c->sample_rate = rate;
  av_channel_layout_default(&c->ch_layout, settings.channels);
  s.channels = settings.channels;
  const AVSampleFormat* formats = SupportedSampleFormats(encoder);
  c->sample_fmt = formats && formats[0] != AV_SAMPLE_FMT_NONE ? formats[0] : AV_SAMPLE_FMT_FLTP;
  c->time_base = AVRational{1, rate};
  if (IsLossy(settings.codec)) c->bit_rate = std::max<int64_t>(settings.bitRate, 64'000);
  if (formatContext->oformat && (formatContext->oformat->flags & AVFMT_GLOBALHEADER)) {
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  int code = avcodec_open2(c, encoder, nullptr);
  if (code < 0) return Fail("Could not open the export audio encoder", code);
  s.stream = avformat_new_stream(formatContext, nullptr);
  if (!s.stream) return Fail("Could not create the export audio stream.", 0);
  s.stream->time_base = c->time_base;
  code = avcodec_parameters_from_context(s.stream->codecpar, c);
  if (code < 0) return Fail("Could not configure the export audio stream", code);
  AVChannelLayout inLayout;
  av_channel_layout_default(&inLayout, settings.channels);
  SwrContext* swr = nullptr;
  code = swr_alloc_set_opts2(&swr, &c->ch_layout, c->sample_fmt, c->sample_rate, &inLayout, AV_SAMPLE_FMT_FLT, rate, 0,
                             nullptr);
  av_channel_layout_uninit(&inLayout);
  s.resampler.reset(swr);
  if (code >= 0 && swr) code = swr_init(swr);
  if (code < 0 || !swr) return Fail("Could not initialize export audio conversion", code < 0 ? code : AVERROR(ENOMEM));
  s.frame.reset(av_frame_alloc());
  s.packet.reset(av_packet_alloc());
  if (!s.frame || !s.packet) return Fail("Could not allocate export audio state.", 0);
  s.encoderName = zk::ToWide(encoder->name);
  return true;
}

bool AttachedAudioEncoder::IsOpen() const {
  const State& s = *state_;
  return s.format && s.codec && s.stream && s.resampler && s.frame && s.packet && !s.finished;
}

const std::wstring& AttachedAudioEncoder::EncoderName() const {
  return state_->encoderName;
}
const std::string& AttachedAudioEncoder::LastError() const {
  return state_->lastError;
}

void AttachedAudioEncoder::Close() {
  state_ = std::make_unique<State>();
}

bool AttachedAudioEncoder::DrainPackets() {
  State& s = *state_;
  for (;;) {
    const int code = avcodec_receive_packet(s.codec.get(), s.packet.get());
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
    if (code < 0) return Fail("Could not receive an exported audio packet", code);
    av_packet_rescale_ts(s.packet.get(), s.codec->time_base, s.stream->time_base);
    s.packet->stream_index = s.stream->index;
    const int written = av_interleaved_write_frame(s.format, s.packet.get());
    av_packet_unref(s.packet.get());
    if (written < 0) return Fail("Could not mux the exported audio", written);
  }
}

bool AttachedAudioEncoder::EncodeBlock(const float* samples, int frames) {
  State& s = *state_;
  if (frames < 1 || !s.codec) return true;
  AVFrame* f = s.frame.get();
  av_frame_unref(f);
  f->format = s.codec->sample_fmt;
  f->sample_rate = s.codec->sample_rate;
  if (av_channel_layout_copy(&f->ch_layout, &s.codec->ch_layout) < 0) {
    return Fail("Could not copy the export audio layout.", 0);
  }
  f->nb_samples = frames;
  int code = av_frame_get_buffer(f, 64);
  if (code < 0) return Fail("Could not allocate an export audio frame", code);
  const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
  code = swr_convert(s.resampler.get(), f->data, frames, in, frames);
  if (code < 0) return Fail("Could not convert export audio", code);
  f->nb_samples = code;
  f->pts = s.nextPts;
  s.nextPts += code;
  code = avcodec_send_frame(s.codec.get(), f);
  if (code == AVERROR(EAGAIN)) {
    if (!DrainPackets()) return false;
    code = avcodec_send_frame(s.codec.get(), f);
  }
  if (code < 0) return Fail("Could not submit export audio", code);
  return DrainPackets();
}

bool AttachedAudioEncoder::WriteSamples(const float* samples, uint64_t frameCount) {
  State& s = *state_;
  if (!IsOpen() || (!samples && frameCount != 0)) return Fail("The export audio block is invalid.", 0);
  if (frameCount == 0) return true;
  const uint64_t channels = static_cast<uint64_t>(s.channels);
  if (frameCount > std::numeric_limits<uint64_t>::max() / channels ||
      frameCount * channels > s.pending.max_size() - s.pending.size()) {
    return Fail("The export audio block is too large.", 0);
  }
  s.pending.insert(s.pending.end(), samples, samples + frameCount * channels);
  const size_t block = static_cast<size_t>(s.codec->frame_size > 0 ? s.codec->frame_size : 4096);
  size_t consumed = 0;
  while (s.pending.size() - consumed >= block * channels) {
    if (!EncodeBlock(s.pending.data() + consumed, static_cast<int>(block))) return false;
    consumed += block * channels;
  }
  s.pending.erase(s.pending.begin(), s.pending.begin() + static_cast<std::ptrdiff_t>(consumed));
  return true;
}

bool AttachedAudioEncoder::Finish() {
  State& s = *state_;
  if (!IsOpen()) return false;
  if (!s.pending.empty()) {
    const int frames = static_cast<int>(s.pending.size() / static_cast<size_t>(s.channels));
    if (!EncodeBlock(s.pending.data(), frames)) return false;
    s.pending.clear();
  }
  const int code = avcodec_send_frame(s.codec.get(), nullptr);
  if (code < 0 && code != AVERROR_EOF) return Fail("Could not flush the export audio encoder", code);
  if (!DrainPackets()) return false;
  s.finished = true;
  return true;
}

}  // namespace detail

struct AudioEncoder::State {
  struct OutputFreer {
    void operator()(AVFormatContext* c) const {
      if (!c) return;
      if (c->pb && !(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
      avformat_free_context(c);
    }
  };
  // Declared first, cleared last: the write stays recorded in the staging
  // journal while the staging file exists.
  std::optional<zk::platform::StagingRecordScope> record;
  std::unique_ptr<AVFormatContext, OutputFreer> format;
  detail::AttachedAudioEncoder audio;
  AudioEncoderSettings settings;
  std::filesystem::path stagingPath;
  bool headerWritten = false;
  bool finished = false;
  std::string lastError;
};

AudioEncoder::AudioEncoder() : state_(std::make_unique<State>()) {
  detail::QuietFFmpegLogsOnce();
}

AudioEncoder::~AudioEncoder() {
  Close();
}

void AudioEncoder::Close() {
  if (state_) {
    if (!state_->finished && !state_->stagingPath.empty()) zk::platform::RemoveFile(state_->stagingPath);
    state_.reset();
  }
  state_ = std::make_unique<State>();
}

bool AudioEncoder::Open(const AudioEncoderSettings& settings) {
  Close();
  State& s = *state_;
  if (settings.outputPath.empty() || settings.codec == ExportAudioCodec::None) {
    s.lastError = "The audio export settings are invalid.";
    return false;
  }
  s.settings = settings;
  s.stagingPath = zk::platform::StagingPathFor(settings.outputPath);
  zk::platform::RemoveFile(s.stagingPath);
  s.record.emplace(zk::platform::ProcessStagingJournal(), settings.outputPath);
  std::error_code ec;
  const std::filesystem::path folder = settings.outputPath.parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec || (!folder.empty() && !std::filesystem::is_directory(folder, ec))) {
    s.lastError = "The audio export directory could not be created.";
    return false;
  }
  AVFormatContext* raw = nullptr;
  const char* muxer = ExportContainerFormatName(settings.container);
  if (!muxer || avformat_alloc_output_context2(&raw, nullptr, muxer, nullptr) < 0 || !raw) {
    s.lastError = "Could not allocate the audio export container.";
    return false;
  }
  s.format.reset(raw);
  if (!s.audio.Open(raw, settings)) {
    s.lastError = s.audio.LastError();
    return false;
  }
  const std::string stagingText = detail::PathForFFmpeg(s.stagingPath);
  int code = avio_open(&raw->pb, stagingText.c_str(), AVIO_FLAG_WRITE);
  if (code < 0) {
    s.lastError = "Could not open the audio export staging file: " + detail::FFmpegErrorText(code);
    return false;
  }
  code = avformat_write_header(raw, nullptr);
  if (code < 0) {
    s.lastError = "Could not write the audio export header: " + detail::FFmpegErrorText(code);
    return false;
  }
  s.headerWritten = true;
  return true;
}

bool AudioEncoder::IsOpen() const {
  return state_->audio.IsOpen() && state_->headerWritten && !state_->finished;
}

bool AudioEncoder::WriteSamples(const float* samples, uint64_t frameCount) {
  if (!IsOpen()) return false;
  if (!state_->audio.WriteSamples(samples, frameCount)) {
    state_->lastError = state_->audio.LastError();
    return false;
  }
  return true;
}

bool AudioEncoder::Finish() {
  State& s = *state_;
  if (!IsOpen()) return false;
  if (!s.audio.Finish()) {
    s.lastError = s.audio.LastError();
    return false;
  }
  int code = av_write_trailer(s.format.get());
  if (code < 0) {
    s.lastError = "Could not finish the audio export: " + detail::FFmpegErrorText(code);
    return false;
  }
  code = avio_closep(&s.format->pb);
  if (code < 0) {
    s.lastError = "Could not close the audio export: " + detail::FFmpegErrorText(code);
    return false;
  }
  if (!zk::platform::CommitFile(s.stagingPath, s.settings.outputPath,
                                zk::platform::BackupPathFor(s.settings.outputPath))) {
    s.lastError = "The audio export could not be committed.";
    return false;
  }
  s.finished = true;
  return true;
}

std::wstring AudioEncoder::EncoderName() const {
  return state_->audio.EncoderName();
}

const std::string& AudioEncoder::LastError() const {
  return state_->lastError;
}

}  // namespace mt::media
