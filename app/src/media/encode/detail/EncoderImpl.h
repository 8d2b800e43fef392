#pragma once
// The state of one Encoder, shared by its open, write and caption code.

#include "media/decode/FFmpegSupport.h"
#include "media/encode/Encoder.h"
#include "media/encode/detail/AttachedAudioEncoder.h"

extern "C" {
#include <libavcodec/bsf.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>
#include <vector>

namespace mt::media {

namespace detail {
struct OutputFreer {
  // Closes the file's I/O before freeing the context.
  void operator()(AVFormatContext* c) const;
};
struct ScalerFreer {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct BsfFreer {
  void operator()(AVBSFContext* b) const { av_bsf_free(&b); }
};
using OutputPtr = std::unique_ptr<AVFormatContext, OutputFreer>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFreer>;
using BsfPtr = std::unique_ptr<AVBSFContext, BsfFreer>;
}  // namespace detail

struct Encoder::Impl {
  EncoderSettings settings;
  std::shared_ptr<zk::ui::GraphicsDevice> device;
  std::vector<uint8_t> readback;  // stride x height bytes
  int readbackStride = 0;         // bytes a row, a multiple of 256

  detail::OutputPtr format;
  detail::CodecPtr videoCodec;
  detail::CodecPtr captionCodec;
  std::unique_ptr<detail::AttachedAudioEncoder> audio;
  detail::FramePtr videoFrame;
  detail::PacketPtr packet;  // video and caption packets
  detail::ScalerPtr scaler;
  detail::FramePtr sourceFrame;  // wraps the readback rows
  detail::BsfPtr bitstreamFilter;
  AVStream* videoStream = nullptr;  // owned by the format context
  AVStream* captionStream = nullptr;

  size_t nextCaption = 0;
  std::wstring encoderName;
  std::string lastError;
  std::string passStats;

  project::ColorInfo encodedColor{0, 0, 0, 0, 8};
  int32_t pixelFormat = -1;
  int surfaceBitDepth = 8;
  bool directFrames = false;
  int32_t hardwarePixelFormat = -1;
  bool hardware = false;
  bool headerWritten = false;
  bool finished = false;

  int64_t convertMicros = 0;
  int64_t packetMicros = 0;

  void Reset();
  bool Fail(const char* message, int code = 0);
  bool OpenCaptionStream();
  bool WriteSubtitleCue(const EncoderSubtitleCue& cue);
  bool DrainPackets();
  bool WriteVideoPacket(AVPacket* packet);
  bool MuxVideoPacket(AVPacket* packet);
  bool FlushBitstreamFilter();
};

// The 548-byte ASS style header handed to the caption encoders.
extern const char kCaptionStyleHeader[];

bool AppendEmbeddedXmpBox(const std::filesystem::path& path, const std::string& packet);

// Rows converted (the height) or 0.
int ConvertReadback(SwsContext* scaler, AVFrame* sourceFrame, AVPixelFormat sourceFormat, const uint8_t* pixels,
                    int stride, int width, int height, AVFrame* destinationFrame);

}  // namespace mt::media
