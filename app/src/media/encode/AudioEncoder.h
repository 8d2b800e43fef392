#pragma once
// The audio side of exports: a complete audio-only export (AudioEncoder) that
// writes a staging file and commits it over the destination when finished,
// and the small lookups the video encoder shares: the FFmpeg muxer of each
// export container, the FFmpeg encoder of each export audio codec and the
// texts of the two finalization failures.
//
// Samples are interleaved 32-bit floats, `channels` values a frame. Nothing
// throws: operations answer false and keep a UTF-8 sentence in LastError();
// texts that end in FFmpeg's description of an error code read
// "<message>: <FFmpeg's text>".
//
// Threads: one thread at a time drives an encoder.

#include "project/exporting/RenderSettings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace mt::media {

struct AudioEncoderSettings {
  std::filesystem::path outputPath;  // standalone exports only
  project::ExportAudioCodec codec = project::ExportAudioCodec::Aac;
  project::ExportContainer container = project::ExportContainer::Wave;  // standalone exports only
  int32_t sampleRate = 48'000;                                          // Hz
  int32_t channels = 2;
  int64_t bitRate = 320'000;  // bits per second, lossy codecs only
};

// FFmpeg's muxer name ("mp4", "mov", "matroska", ...); null for a value
// without one.
const char* ExportContainerFormatName(project::ExportContainer container);
// FFmpeg's encoder name ("aac", "pcm_s16le", ...); null for None and unknown values.
const char* ExportAudioCodecName(project::ExportAudioCodec codec);
// "Could not close the export" when closing, else "Could not finish the export".
const char* ExportFinalizeFailureMessage(bool closing);

namespace detail {
class AttachedAudioEncoder;
}

// An audio-only export file. Its output exists only at a staging path
// (zk::platform::StagingPathFor) until Finish commits it with a backup of
// the previous destination; Close, Open and destruction delete an
// unfinished staging file, so a failed export never touches the destination.
class AudioEncoder {
 public:
  AudioEncoder();
  ~AudioEncoder();
  AudioEncoder(const AudioEncoder&) = delete;
  AudioEncoder& operator=(const AudioEncoder&) = delete;

  bool Open(const AudioEncoderSettings& settings);
  bool WriteSamples(const float* samples, uint64_t frameCount);
  bool Finish();
  void Close();
  bool IsOpen() const;
  std::wstring EncoderName() const;
  const std::string& LastError() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace mt::media
