#pragma once
// Encodes interleaved 32-bit float audio into one audio stream of an output
// container that its owner creates, opens and finishes (the video encoder
// and the standalone audio export). Open adds the stream and must come before
// the container's header; Finish flushes the codec and writes the last
// packets, and the owner then writes the trailer.
//
// Samples are buffered only up to one codec frame (4096 frames for codecs
// without a fixed frame size); the working frame and packet are reused.
//
// Threads: one thread at a time.

#include "media/encode/AudioEncoder.h"

#include <cstdint>
#include <memory>
#include <string>

extern "C" {
struct AVFormatContext;
}

namespace mt::media::detail {

class AttachedAudioEncoder {
 public:
  AttachedAudioEncoder();
  ~AttachedAudioEncoder();
  AttachedAudioEncoder(const AttachedAudioEncoder&) = delete;
  AttachedAudioEncoder& operator=(const AttachedAudioEncoder&) = delete;

  // Reads codec, sampleRate, channels and bitRate of the settings.
  bool Open(AVFormatContext* formatContext, const AudioEncoderSettings& settings);
  bool WriteSamples(const float* samples, uint64_t frameCount);
  bool Finish();
  // Drops everything; nothing is flushed.
  void Close();
  bool IsOpen() const;
  const std::wstring& EncoderName() const;
  const std::string& LastError() const;

 private:
  struct State;
  bool EncodeBlock(const float* samples, int frames);
  bool DrainPackets();
  bool Fail(const char* message, int code);
  std::unique_ptr<State> state_;
};

}  // namespace mt::media::detail
