#pragma once
// Writes one export file through FFmpeg: a video stream encoded from the
// graphics device's textures, an audio stream from interleaved float blocks,
// an optional caption stream, container metadata and, for MP4 and QuickTime,
// an embedded XMP box appended after the trailer.
//
// Use: Open(settings, device); WriteVideoTexture with rising frame indices,
// interleaved with WriteAudioSamples; Finish once. The file is written at
// `outputPath` as given: an export hands in its staging path
// (zk::platform::StagingPathFor) and commits it once Finish succeeded.
//
// Pictures take one road: the texture is read back into a row buffer whose
// stride is the width x 4 rounded up to 256 bytes, converted on the
// processor by libswscale (or the GIF palette quantizer) into the encoder's
// pixel format, and sent as an ordinary software frame.
//
// Nothing throws: operations answer false and leave a UTF-8 sentence in
// LastError(); where FFmpeg failed the text reads "<message>: <FFmpeg's text>".
// A failed operation leaves the encoder as far as it got (IsOpen() false
// after a failed Open); Close or destruction frees everything.
//
// Threads: one thread at a time uses an encoder.

#include "framework/core/Time.h"
#include "project/exporting/ColorInfo.h"
#include "project/exporting/RenderSettings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zk::ui {
class GraphicsDevice;
}

namespace mt::media {

struct EncoderMetadata {
  std::wstring title, artist, comment, copyright, date, keywords;  // container tags of the same names
  std::string xmpPacket;                                           // complete XMP packet, UTF-8
};

struct EncoderSubtitleCue {
  int64_t start = 0;  // ticks
  int64_t end = 0;    // ticks, after start
  std::wstring text;  // plain text with line breaks
};

struct EncoderSettings {
  std::filesystem::path outputPath;  // for an image sequence, the image muxer's pattern
  int32_t width = 0;                 // pixels
  int32_t height = 0;
  zk::Rational frameRate{24, 1};
  project::ExportVideoCodec videoCodec = project::ExportVideoCodec::H264;  // None: no video
  project::ExportAudioCodec audioCodec = project::ExportAudioCodec::Aac;   // None: no audio
  project::ExportContainer container = project::ExportContainer::Mp4;
  project::EncoderSpeed speed = project::EncoderSpeed::Fastest;
  int64_t videoBitRate = 20'000'000;                                       // bits per second
  project::VideoRateControl rateControl = project::VideoRateControl::Vbr;  // only Cbr changes the set-up
  int32_t pass = 0;       // 0 single pass, 1 or 2: first or second of two
  std::string passStats;  // first-pass statistics for the second pass
  project::VideoProfile profile = project::VideoProfile::Auto;
  int32_t level = 0;     // H.264 10 x major + minor, HEVC 30 x major + 3 x minor; 0 automatic
  int32_t bitDepth = 0;  // 0 automatic, 8 or 10
  project::VideoChromaSubsampling chromaSubsampling = project::VideoChromaSubsampling::Auto;
  int64_t maximumBitRate = 0;            // bits per second; 0 none
  int32_t keyframeInterval = 0;          // frames; 0 automatic
  std::vector<int64_t> forcedKeyframes;  // frame indices
  bool imageSequenceNumbered = false;
  int32_t imageSequenceStartNumber = 0;
  bool includeAudio = true;
  int32_t sampleRate = 48'000;  // Hz
  int32_t channels = 2;
  int64_t audioBitRate = 320'000;
  bool allowHardware = true;
  bool requireHardware = false;
  bool durableFragmented = false;  // fragmented MP4 / QuickTime, flushed as written
  EncoderMetadata metadata;
  int32_t captionMode = 0;                   // 0 none, 1 timed text (MP4, QuickTime), 2 SubRip (Matroska)
  std::vector<EncoderSubtitleCue> captions;  // in start order
  int32_t gifLoop = 0;                       // -1 plays once, 0 loops endlessly
  int32_t gifColors = 256;                   // 2 to 256
  project::GifDither gifDither = project::GifDither::FloydSteinberg;
  int32_t threads = 0;  // 0 automatic, 1 single thread
  // libx264 and libx265 only: the constant rate factor (1 .. 51) that sets
  // the quality instead of a bit rate; the preset then also chooses the
  // B pictures and, without a key frame interval, the distance of key frames.
  // 0: rate by bit rate.
  int32_t constantQuality = 0;
  // Colour of the rendered pictures; its bit depth is the source depth.
  project::ColorInfo color{project::color_code::kMatrixBt709, project::color_code::kRangeLimited,
                           project::color_code::kTransferBt1886, project::color_code::kPrimariesBt709, 8};
};

// One entry of the encoder candidate table.
struct VideoEncoderChoice {
  std::string name;  // FFmpeg encoder
  bool hardware = false;
  int32_t pixelFormat = -1;  // AVPixelFormat fed to the encoder
  bool directFrames = false;
  bool trusted = false;
};

class Encoder {
 public:
  Encoder();
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // Validates the settings, chooses and opens the encoders and writes the
  // header. A graphics device is required when a video codec is set.
  bool Open(const EncoderSettings& settings, std::shared_ptr<zk::ui::GraphicsDevice> graphicsDevice);
  void Close();
  bool IsOpen() const;
  bool HardwareAccelerated() const;
  // The FFmpeg name of the video encoder (of the audio encoder for an audio-only file).
  std::wstring EncoderName() const;
  int VideoEncoderThreads() const;
  // 8 or 10: the texture depth WriteVideoTexture takes (BGRA8 or BGR10A2).
  int RequiredSurfaceBitDepth() const;
  const std::string& VideoPassStats() const;
  project::ColorInfo EncodedColorInfo() const;
  const std::string& LastError() const;

  // `texture` is the device's native texture (zk::ui::Texture*) of the
  // settings' size; `frameIndex` is its presentation time in 1/frame rate.
  bool WriteVideoTexture(void* texture, int64_t frameIndex);
  // Interleaved floats, `channels` a frame.
  bool WriteAudioSamples(const float* samples, uint64_t frameCount);
  bool Finish();

  // Timing of the last video frame, microseconds.
  int64_t LastConvertMicros() const;
  int64_t LastPacketMicros() const;
  // Conversion paths this platform never takes: always 0 or false.
  int64_t LastReadbackMicros() const;
  int64_t LastColorConvertMicros() const;
  int64_t LastHardwareUploadMicros() const;
  bool LastUsedGpuNv12Conversion() const;
  bool LastUsedGpuP010Conversion() const;
  bool LastUsedDirectVaapiInterop() const;
  int64_t YuvViewCreations() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Process-wide thread count of the conversion scaler (0 automatic; negative
// stored as 0). Set before encoders open.
void SetEncoderConversionThreadsForTest(int threads);

// Codecs whose rate is set by a bit rate.
bool VideoCodecUsesBitRate(project::ExportVideoCodec codec);

// The candidate table for a codec, depth and subsampling, in the order tried.
// `adapterName` is not consulted.
std::vector<VideoEncoderChoice> VideoEncoderCandidates(project::ExportVideoCodec codec, int32_t bitDepth,
                                                       project::VideoChromaSubsampling chromaSubsampling,
                                                       const std::wstring& adapterName);

// The colour an export with automatic settings signals.
project::ColorInfo DeliveredColorInfo(project::ExportVideoCodec codec, const project::ColorInfo& color);

// The colour signalled for an encoder fed `pixelFormat` (an AVPixelFormat).
project::ColorInfo ResolveCodecColorInfo(project::ExportVideoCodec codec, const project::ColorInfo& color,
                                         int32_t pixelFormat);

// Largest component depth of an FFmpeg pixel format; 8 when unknown.
int PixelFormatBitDepth(int32_t pixelFormat);

// Escapes plain UTF-8 caption text for an ASS event line.
std::string PlainTextToAss(std::string_view text);

}  // namespace mt::media
