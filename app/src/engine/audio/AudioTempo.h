#pragma once
// Pitch-preserving time stretching over FFmpeg's filter graph:
//   abuffer -> atempo (x N) -> aformat -> abuffersink
// One atempo accepts factors in [0.5, 2] only, so a tempo is split into a chain of
// factors (3.0 -> 2, 1.5; 0.2 -> 0.5, 0.5, 0.8; 1.0 -> none).
//
// AudioTempoProcessor is empty until Configure, accepts Push until Finish, then drains
// until OutputFinished; Reset or a new Configure starts over. AudioTempoReader streams a
// clip whose pitch is preserved through a processor, continuing across consecutive reads
// and restarting on a jump, a format change or a speed change.
//
// Failures return false with a whole sentence in the error text (FFmpeg's own text of
// the error appended where FFmpeg failed). Each instance is used by one thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "project/Clip.h"
#include "project/MediaItem.h"

namespace mt::media {
class AudioDecoder;
}

namespace mt::engine {

// The atempo factors, in order, that make up `tempo`.
std::vector<double> AudioTempoFactors(double tempo);

class AudioTempoProcessor {
 public:
  AudioTempoProcessor();
  ~AudioTempoProcessor();
  AudioTempoProcessor(const AudioTempoProcessor&) = delete;
  AudioTempoProcessor& operator=(const AudioTempoProcessor&) = delete;

  // Builds the graph for interleaved float frames; tempo within [0.01, 100].
  bool Configure(int32_t sampleRate, int32_t channels, double tempo, std::string& error);
  bool Matches(int32_t sampleRate, int32_t channels, double tempo) const noexcept;
  bool Push(const float* interleaved, int64_t frames, std::string& error);
  bool Finish(std::string& error);
  // Copies up to `frames` stretched frames; returns the frames copied.
  int64_t Take(float* destination, int64_t frames) noexcept;
  bool OutputFinished() const noexcept;
  int64_t PendingFrames() const noexcept;
  void Reset() noexcept;

 private:
  struct Impl;
  bool Collect(std::string& error);
  std::unique_ptr<Impl> impl_;
};

class AudioTempoReader {
 public:
  // `frames` frames of the clip from timeline sample `position`, stretched to keep pitch.
  // The clip is a decode clip; scratch is reused across reads.
  bool Read(mt::media::AudioDecoder& decoder, mt::project::MediaAudioChannels interpretation,
            const mt::project::Clip& clip, int32_t sampleRate, int32_t channels, int64_t position, int32_t frames,
            float* destination, std::vector<float>& scratch, std::string& error);
  void Reset() noexcept;

 private:
  AudioTempoProcessor processor_;
  int64_t nextPosition_ = -1;  // where the next read continues the stream; -1 after a reset
  int64_t sourceStart_ = 0;    // samples
  int64_t sourceEnd_ = 0;      // samples, exclusive
  int64_t cursor_ = 0;         // next source sample to decode
  bool reverse_ = false;
};

}  // namespace mt::engine
