#pragma once

// A lock-free ring of interleaved 32-bit float audio frames between exactly one
// producer thread and exactly one consumer thread.
//
//   read counter           write counter
//        |<---- readable ---->|<------------- writable ------------->|
//   slot = counter mod capacity (any capacity from 1 frame up)
//
// The counters count frames ever moved and only grow; a frame's slot is its
// counter modulo the capacity. Each side loads the other side's counter with
// acquire ordering, copies, then publishes its own counter with release
// ordering, so samples are visible before the counter that covers them.
// Neither side blocks: every transfer moves as many frames as fit (or as are
// there) and returns that count. After construction nothing allocates, locks or
// calls the system, so the transfers are safe in a real-time audio callback.
//
// Threads: Write, WritePlanar, WriteSilence on the producer; Read, ReadPlanar
// on the consumer; ReadableFrames and WritableFrames on either. Reset only while
// neither side runs. The object is aligned to a cache line and is neither
// copied nor moved; hold it through a unique owner.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zk::audio {

class alignas(64) AudioRingBuffer {
 public:
  // A capacity below 1 frame becomes 1; a channel count below 1 becomes 1.
  AudioRingBuffer(std::size_t capacityFrames, int channels);
  AudioRingBuffer(const AudioRingBuffer&) = delete;
  AudioRingBuffer& operator=(const AudioRingBuffer&) = delete;

  std::size_t Capacity() const noexcept { return capacity_; }
  int Channels() const noexcept { return channels_; }

  std::size_t ReadableFrames() const noexcept;
  std::size_t WritableFrames() const noexcept;
  // The smaller of capacity + read - write and wanted.
  std::size_t WritableFrameCount(std::size_t read, std::size_t write, std::size_t wanted) const noexcept;

  // Producer side. A null source (or array) or a zero count moves nothing.
  std::size_t Write(const float* interleaved, std::size_t frames) noexcept;
  // One pointer per channel; a null plane is a silent channel.
  std::size_t WritePlanar(const float* const* planes, std::size_t frames) noexcept;
  std::size_t WriteSilence(std::size_t frames) noexcept;

  // Consumer side. The rest of the destination is left untouched.
  std::size_t Read(float* interleaved, std::size_t frames) noexcept;
  // One pointer per channel; a null plane drops that channel's samples.
  std::size_t ReadPlanar(float* const* planes, std::size_t frames) noexcept;

  // Empties the ring and clears sourceFinished; the storage is not cleared.
  void Reset() noexcept;

 private:
  std::size_t capacity_;
  int channels_;
  std::vector<float> samples_;
  alignas(64) std::atomic<std::uint64_t> read_{0};
  alignas(64) std::atomic<std::uint64_t> write_{0};

 public:
  // Set by the producer (sequentially consistent) once its source has ended and
  // it will write no more frames this run; read by the consumer (acquire) to
  // tell the end of the material from an underrun. The ring never reads it.
  std::atomic<bool> sourceFinished{false};
};

}  // namespace zk::audio
