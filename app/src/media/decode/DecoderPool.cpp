#include "media/decode/DecoderPool.h"

#include <algorithm>

namespace mt::media {
namespace {

constexpr uint64_t kUnknownDecoderBytes = 547430400;  // 3840x2160 above 8 bits

}  // namespace

uint64_t EstimateDecoderBytes(int width, int height, int bitDepth) {
  if (width <= 0 || height <= 0) return kUnknownDecoderBytes;
  const uint64_t p = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  uint64_t bytes = 22 * (p + p / 2);
  if (bitDepth <= 0 || bitDepth > 8) bytes *= 2;
  return bytes;
}

int ChooseDecoderToReuse(const std::vector<DecoderReuseCandidate>& candidates, const std::filesystem::path& path,
                         int64_t time, int64_t maxForward) {
  maxForward = std::max<int64_t>(maxForward, 0);
  int covering = -1, forward = -1, other = -1;
  int64_t forwardDistance = 0;
  for (int i = 0; i < static_cast<int>(candidates.size()); ++i) {
    const DecoderReuseCandidate& c = candidates[static_cast<size_t>(i)];
    if (!c.openOnDevice || !c.identityMatches || c.busy || !c.path || *c.path != path) continue;
    auto older = [&](int best) { return best < 0 || c.parkStamp < candidates[static_cast<size_t>(best)].parkStamp; };
    if (c.lastFrameStart != kUnknownDecoderPosition && c.lastFrameStart <= time && time < c.lastFrameEnd) {
      if (older(covering)) covering = i;
      continue;
    }
    if (c.position != kUnknownDecoderPosition && c.position <= time && time - c.position <= maxForward) {
      const int64_t distance = time - c.position;
      if (forward < 0 || distance < forwardDistance || (distance == forwardDistance && older(forward))) {
        forward = i;
        forwardDistance = distance;
      }
      continue;
    }
    if (older(other)) other = i;
  }
  if (covering >= 0) return covering;
  if (forward >= 0) return forward;
  return other;
}

std::unique_ptr<ParkedDecoder> DecoderPool::Acquire(const std::filesystem::path& path, int64_t time, int64_t maxForward,
                                                    const GraphicsDeviceRef& device, DecoderSourceIdentity identity) {
  std::lock_guard lock(mutex_);
  if (parked_.empty()) {
    ++counters_.misses;
    return nullptr;
  }
  std::vector<DecoderReuseCandidate> candidates;
  candidates.reserve(parked_.size());
  for (const auto& p : parked_) {
    DecoderReuseCandidate c;
    c.openOnDevice = p->decoder.IsOpen() && p->device == device;
    const bool flagsEqual =
        std::equal(std::begin(identity.flags), std::end(identity.flags), std::begin(p->identity.flags));
    c.identityMatches =
        flagsEqual && (identity.ValuesAllZero() || std::equal(std::begin(identity.values), std::end(identity.values),
                                                              std::begin(p->identity.values)));
    c.path = &p->path;
    c.position = p->position;
    if (p->lastFrame) {
      c.lastFrameStart = p->lastFrame->pts;
      c.lastFrameEnd = p->lastFrame->pts + std::max<int64_t>(p->lastFrame->duration, 1);
    }
    c.parkStamp = p->parkStamp;
    candidates.push_back(c);
  }
  const int chosen = ChooseDecoderToReuse(candidates, path, time, maxForward);
  if (chosen < 0) {
    ++counters_.misses;
    return nullptr;
  }
  std::unique_ptr<ParkedDecoder> out = std::move(parked_[static_cast<size_t>(chosen)]);
  parked_.erase(parked_.begin() + chosen);
  parked_bytes_ = parked_bytes_ >= out->bytes ? parked_bytes_ - out->bytes : 0;
  ++counters_.reuses;
  return out;
}

void DecoderPool::TrimLocked(std::vector<std::unique_ptr<ParkedDecoder>>& toClose) {
  while (parked_bytes_ > budget_bytes_ && !parked_.empty()) {
    auto oldest = std::min_element(parked_.begin(), parked_.end(),
                                   [](const auto& a, const auto& b) { return a->parkStamp < b->parkStamp; });
    parked_bytes_ = parked_bytes_ >= (*oldest)->bytes ? parked_bytes_ - (*oldest)->bytes : 0;
    toClose.push_back(std::move(*oldest));
    parked_.erase(oldest);
    ++counters_.evictions;
  }
}

void DecoderPool::Park(std::unique_ptr<ParkedDecoder> decoder) {
  if (!decoder || !decoder->decoder.IsOpen() || !decoder->device) return;  // closed as it goes
  decoder->decoder.ReleaseRecycledPictures();
  std::vector<std::unique_ptr<ParkedDecoder>> toClose;
  {
    std::lock_guard lock(mutex_);
    if (budget_bytes_ == 0) {
      toClose.push_back(std::move(decoder));
    } else {
      if (decoder->bytes == 0) decoder->bytes = kUnknownDecoderBytes;
      decoder->parkStamp = next_stamp_++;
      parked_bytes_ += decoder->bytes;
      parked_.push_back(std::move(decoder));
      ++counters_.parks;
      TrimLocked(toClose);
    }
  }
  // toClose ends here, outside the lock.
}

void DecoderPool::SetBudgetBytes(uint64_t bytes) {
  std::vector<std::unique_ptr<ParkedDecoder>> toClose;
  std::lock_guard lock(mutex_);
  if (bytes == budget_bytes_) return;
  budget_bytes_ = bytes;
  TrimLocked(toClose);
  // Destroyed after the lock is released: declared before the guard.
}

uint64_t DecoderPool::BudgetBytes() const {
  std::lock_guard lock(mutex_);
  return budget_bytes_;
}

void DecoderPool::Clear() {
  std::vector<std::unique_ptr<ParkedDecoder>> toClose;
  std::lock_guard lock(mutex_);
  toClose.swap(parked_);
  parked_bytes_ = 0;
}

DecoderPool::Stats DecoderPool::GetStats() const {
  std::lock_guard lock(mutex_);
  Stats s = counters_;
  s.parked_bytes = parked_bytes_;
  s.parked_count = parked_.size();
  return s;
}

}  // namespace mt::media
