#pragma once

// Open video decoders at rest, kept for the next frame worker that needs the
// same file, source identity and graphics device. Each is charged an estimate
// of its memory against a byte budget; the longest parked goes first when the
// budget is exceeded. Acquire picks the decoder best placed for the wanted
// time: one whose last picture covers it, then one a short decode-forward
// behind it, then any other.
//
// Budget 0 (the initial value) keeps nothing. Decoders are closed outside the
// pool's lock, on the calling thread. Threads: any; one mutex.

#include "media/DecoderSourceIdentity.h"
#include "media/GraphicsDeviceRef.h"
#include "media/VideoFrame.h"
#include "media/decode/VideoDecoder.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace mt::media {

inline constexpr int64_t kUnknownDecoderPosition = std::numeric_limits<int64_t>::min();

// One open decoder as the reuse choice sees it.
struct DecoderReuseCandidate {
  uint64_t reserved = 0;  // 0 when built by the decoder pool
  bool openOnDevice = false;
  bool identityMatches = false;
  bool busy = false;
  const std::filesystem::path* path = nullptr;
  int64_t position = kUnknownDecoderPosition;  // ticks just past the last picture
  int64_t lastFrameStart = kUnknownDecoderPosition;
  int64_t lastFrameEnd = kUnknownDecoderPosition;
  uint64_t parkStamp = 0;  // smaller is older
};

// Index of the candidate to reuse for `time` on `path`, or -1. Eligible: open
// on the device, identity matching, not busy, same path. Preferred: the last
// picture covers `time` (oldest first); then a known position at or before
// `time` at most `maxForward` behind (nearest first, then oldest); then any
// other eligible candidate (oldest first).
int ChooseDecoderToReuse(const std::vector<DecoderReuseCandidate>& candidates, const std::filesystem::path& path,
                         int64_t time, int64_t maxForward);

struct ParkedDecoder {
  std::filesystem::path path;
  DecoderSourceIdentity identity;
  int64_t position = kUnknownDecoderPosition;
  std::optional<VideoFrame> lastFrame;
  VideoDecoder decoder;
  GraphicsDeviceRef device;
  uint64_t bytes = 0;  // estimate; 0 is charged as a 4K high-bit-depth decoder
  uint64_t parkStamp = 0;
};

// Bytes a decoder of that picture size may hold: 22 pictures of 4:2:0,
// doubled above 8 bits; a 3840x2160 high-bit-depth figure for unknown sizes.
uint64_t EstimateDecoderBytes(int width, int height, int bitDepth);

class DecoderPool {
 public:
  struct Stats {
    uint64_t reuses = 0, misses = 0, parks = 0, evictions = 0, parked_bytes = 0, parked_count = 0;
  };

  // A parked decoder for `path` (taken out of the pool), or null. An identity
  // whose five values are all zero matches any decoder of the path whose flags
  // match.
  std::unique_ptr<ParkedDecoder> Acquire(const std::filesystem::path& path, int64_t time, int64_t maxForward,
                                         const GraphicsDeviceRef& device, DecoderSourceIdentity identity);
  void Park(std::unique_ptr<ParkedDecoder> decoder);
  void SetBudgetBytes(uint64_t bytes);
  uint64_t BudgetBytes() const;
  void Clear();
  Stats GetStats() const;

 private:
  void TrimLocked(std::vector<std::unique_ptr<ParkedDecoder>>& toClose);

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<ParkedDecoder>> parked_;
  uint64_t budget_bytes_ = 0;
  uint64_t parked_bytes_ = 0;
  uint64_t next_stamp_ = 1;
  Stats counters_;
};

}  // namespace mt::media
