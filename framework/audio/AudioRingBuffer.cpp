#include "framework/audio/AudioRingBuffer.h"

#include <algorithm>
#include <cstring>

namespace zk::audio {

AudioRingBuffer::AudioRingBuffer(std::size_t capacityFrames, int channels)
    : capacity_(std::max<std::size_t>(capacityFrames, 1)),
      channels_(std::max(channels, 1)),
      samples_(capacity_ * static_cast<std::size_t>(channels_), 0.0f) {}

std::size_t AudioRingBuffer::ReadableFrames() const noexcept {
  const std::uint64_t read = read_.load(std::memory_order_acquire);
  const std::uint64_t write = write_.load(std::memory_order_acquire);
  return static_cast<std::size_t>(write - read);
}

std::size_t AudioRingBuffer::WritableFrames() const noexcept {
  const std::uint64_t read = read_.load(std::memory_order_acquire);
  const std::uint64_t write = write_.load(std::memory_order_acquire);
  return static_cast<std::size_t>(capacity_ + read - write);
}

std::size_t AudioRingBuffer::WritableFrameCount(std::size_t read, std::size_t write,
                                                std::size_t wanted) const noexcept {
  return std::min<std::size_t>(capacity_ + read - write, wanted);
}

std::size_t AudioRingBuffer::Write(const float* interleaved, std::size_t frames) noexcept {
  if (interleaved == nullptr || frames == 0) return 0;
  const std::uint64_t read = read_.load(std::memory_order_acquire);
  const std::uint64_t write = write_.load(std::memory_order_relaxed);
  const std::size_t n = WritableFrameCount(read, write, frames);
  const std::size_t ch = static_cast<std::size_t>(channels_);
  const std::size_t slot = write % capacity_;
  const std::size_t first = std::min(n, capacity_ - slot);
  if (first > 0) std::memcpy(samples_.data() + slot * ch, interleaved, first * ch * sizeof(float));
  if (n > first) std::memcpy(samples_.data(), interleaved + first * ch, (n - first) * ch * sizeof(float));
  write_.store(write + n, std::memory_order_release);
  return n;
}

std::size_t AudioRingBuffer::WriteSilence(std::size_t frames) noexcept {
  if (frames == 0) return 0;
  const std::uint64_t read = read_.load(std::memory_order_acquire);
  const std::uint64_t write = write_.load(std::memory_order_relaxed);
  const std::size_t n = WritableFrameCount(read, write, frames);
  const std::size_t ch = static_cast<std::size_t>(channels_);
  const std::size_t slot = write % capacity_;
  const std::size_t first = std::min(n, capacity_ - slot);
  if (first > 0) std::memset(samples_.data() + slot * ch, 0, first * ch * sizeof(float));
  if (n > first) std::memset(samples_.data(), 0, (n - first) * ch * sizeof(float));
  write_.store(write + n, std::memory_order_release);
  return n;
}

std::size_t AudioRingBuffer::WritePlanar(const float* const* planes, std::size_t frames) noexcept {
  if (planes == nullptr || frames == 0) return 0;
  const std::uint64_t read = read_.load(std::memory_order_acquire);
  const std::uint64_t write = write_.load(std::memory_order_relaxed);
  const std::size_t n = WritableFrameCount(read, write, frames);
  const std::size_t ch = static_cast<std::size_t>(channels_);
  for (std::size_t i = 0; i < n; ++i) {
    float* frame = samples_.data() + ((write + i) % capacity_) * ch;
    std::size_t c = 0;
    for (; c + 8 <= ch; c += 8) {
      for (std::size_t k = c; k < c + 8; ++k) frame[k] = planes[k] != nullptr ? planes[k][i] : 0.0f;
    }
    for (; c < ch; ++c) frame[c] = planes[c] != nullptr ? planes[c][i] : 0.0f;
  }
  write_.store(write + n, std::memory_order_release);
  return n;
}

std::size_t AudioRingBuffer::Read(float* interleaved, std::size_t frames) noexcept {
  if (interleaved == nullptr || frames == 0) return 0;
  const std::uint64_t write = write_.load(std::memory_order_acquire);
  const std::uint64_t read = read_.load(std::memory_order_relaxed);
  const std::size_t n = std::min<std::size_t>(write - read, frames);
  const std::size_t ch = static_cast<std::size_t>(channels_);
  const std::size_t slot = read % capacity_;
  const std::size_t first = std::min(n, capacity_ - slot);
  if (first > 0) std::memcpy(interleaved, samples_.data() + slot * ch, first * ch * sizeof(float));
  if (n > first) std::memcpy(interleaved + first * ch, samples_.data(), (n - first) * ch * sizeof(float));
  read_.store(read + n, std::memory_order_release);
  return n;
}

std::size_t AudioRingBuffer::ReadPlanar(float* const* planes, std::size_t frames) noexcept {
  if (planes == nullptr || frames == 0) return 0;
  const std::uint64_t write = write_.load(std::memory_order_acquire);
  const std::uint64_t read = read_.load(std::memory_order_relaxed);
  const std::size_t n = std::min<std::size_t>(write - read, frames);
  const std::size_t ch = static_cast<std::size_t>(channels_);
  for (std::size_t i = 0; i < n; ++i) {
    const float* frame = samples_.data() + ((read + i) % capacity_) * ch;
    std::size_t c = 0;
    for (; c + 8 <= ch; c += 8) {
      for (std::size_t k = c; k < c + 8; ++k) {
        if (planes[k] != nullptr) planes[k][i] = frame[k];
      }
    }
    for (; c < ch; ++c) {
      if (planes[c] != nullptr) planes[c][i] = frame[c];
    }
  }
  read_.store(read + n, std::memory_order_release);
  return n;
}

void AudioRingBuffer::Reset() noexcept {
  read_.store(0, std::memory_order_relaxed);
  write_.store(0, std::memory_order_relaxed);
  sourceFinished.store(false, std::memory_order_relaxed);
}

}  // namespace zk::audio
