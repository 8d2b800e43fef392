#pragma once

// Reads one audio stream of a media file as interleaved 32-bit float samples
// at the sample rate and channel count the caller chooses, whatever the file
// holds. Seeks with sample accuracy, can be cancelled through a callback at
// every blocking point (also inside FFmpeg's reads), and reads from the
// intermediate cache's RAM copy of the file when one is held.
//
// Failures: false, 0 frames or an empty result, with a whole sentence in
// LastError() (UTF-8, FFmpeg's own text of the error appended where FFmpeg
// failed). A cancellation leaves LastError() empty and WasCanceled() true, and
// stays until SetCancelCheck or a new Open. A read failure mid-file is not
// fatal: what the codec holds is still delivered, then the stream ends with
// the message kept.
//
// Threads: one thread at a time drives a decoder; the cancel check runs on it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

extern "C" {
struct AVFormatContext;
}

namespace mt::media {

class IntermediateCache;

// Called on every FFmpeg demuxer context of the media layer before its file is
// opened. Deleting or replacing a file while it is read needs nothing on this
// platform (an open descriptor keeps the file), so it does nothing.
void AllowSourceDeletionWhileReading(AVFormatContext* context);

class AudioDecoder {
 public:
  AudioDecoder();
  ~AudioDecoder();
  AudioDecoder(AudioDecoder&&) noexcept;
  AudioDecoder& operator=(AudioDecoder&&) noexcept;
  AudioDecoder(const AudioDecoder&) = delete;
  AudioDecoder& operator=(const AudioDecoder&) = delete;

  // `streamIndex` names an audio stream, or anything else for the best one.
  // Rates of 8000 or less become 8000, channel counts of 1 or less become 1.
  // `cache` and `cancel` may be empty.
  bool Open(const std::filesystem::path& path, int streamIndex, int sampleRate, int channels, IntermediateCache* cache,
            std::function<bool()> cancel);
  void Close();
  bool IsOpen() const;
  void SetCancelCheck(std::function<bool()> cancel);
  // Stream timestamps as they stand: the first sample read afterwards is the
  // one at `ticks` on the stream's own timeline (its first sample when the
  // stream starts later).
  bool Seek(int64_t ticks);
  // Up to `frames` interleaved sample frames; fewer at the end, on failure or
  // on cancellation.
  size_t ReadFrames(float* out, size_t frames);
  int OutputSampleRate() const;
  int OutputChannels() const;
  bool WasCanceled() const;
  const std::string& LastError() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mt::media
