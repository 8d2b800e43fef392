#include "engine/audio/LiveMixPatchBank.h"

#include <bit>
#include <cstring>
#include <type_traits>

namespace mt::engine {

namespace {

static_assert(std::is_trivially_copyable_v<zk::Keyframe>);
constexpr size_t kWordsPerKey = (sizeof(zk::Keyframe) + sizeof(uint64_t) - 1) / sizeof(uint64_t);
constexpr int kFindAttempts = 8;

}  // namespace

LiveMixPatchBank::LiveMixPatchBank() {
  for (Slot& slot : slots_) {
    for (Half& half : slot.halves) {
      for (StoredCurve* curve : {&half.gain, &half.pan}) {
        curve->words = std::make_unique<std::atomic<uint64_t>[]>(kLiveMixPatchMaxKeys * kWordsPerKey);
      }
    }
  }
}

LiveMixPatchBank::~LiveMixPatchBank() = default;

void LiveMixPatchBank::Store(StoredCurve& stored, const zk::Curve& curve) {
  stored.constantBits.store(std::bit_cast<uint64_t>(curve.constant), std::memory_order_relaxed);
  const size_t count = curve.keys.size();
  if (count > kLiveMixPatchMaxKeys) {
    stored.keyCount.store(static_cast<uint32_t>(kLiveMixPatchMaxKeys + 1), std::memory_order_relaxed);
    return;
  }
  for (size_t k = 0; k < count; ++k) {
    uint64_t words[kWordsPerKey] = {};
    std::memcpy(words, &curve.keys[k], sizeof(zk::Keyframe));
    for (size_t w = 0; w < kWordsPerKey; ++w) {
      stored.words[k * kWordsPerKey + w].store(words[w], std::memory_order_relaxed);
    }
  }
  stored.keyCount.store(static_cast<uint32_t>(count), std::memory_order_relaxed);
}

bool LiveMixPatchBank::Load(const StoredCurve& stored, zk::Curve& curve) {
  const uint32_t count = stored.keyCount.load(std::memory_order_relaxed);
  if (count > kLiveMixPatchMaxKeys) return false;
  curve.constant = std::bit_cast<double>(stored.constantBits.load(std::memory_order_relaxed));
  curve.keys.resize(count);  // within the capacity reserved by the scratch
  for (size_t k = 0; k < count; ++k) {
    uint64_t words[kWordsPerKey];
    for (size_t w = 0; w < kWordsPerKey; ++w) {
      words[w] = stored.words[k * kWordsPerKey + w].load(std::memory_order_relaxed);
    }
    std::memcpy(&curve.keys[k], words, sizeof(zk::Keyframe));
  }
  return true;
}

void LiveMixPatchBank::ClearHalf(Half& half) {
  half.clipId.store(0, std::memory_order_relaxed);
  half.hasFades.store(false, std::memory_order_relaxed);
  half.fadeIn.store(0, std::memory_order_relaxed);
  half.fadeOut.store(0, std::memory_order_relaxed);
  for (StoredCurve* curve : {&half.gain, &half.pan}) {
    curve->constantBits.store(0, std::memory_order_relaxed);
    curve->keyCount.store(0, std::memory_order_relaxed);
  }
}

bool LiveMixPatchBank::Publish(uint64_t clipId, const zk::Curve& gain, const zk::Curve& pan, int64_t fadeIn,
                               int64_t fadeOut) {
  if (clipId == 0) return false;
  Slot* chosen = nullptr;
  for (Slot& slot : slots_) {
    const int32_t active = slot.active.load(std::memory_order_relaxed);
    if (slot.halves[active].clipId.load(std::memory_order_relaxed) == clipId) {
      chosen = &slot;
      break;
    }
  }
  for (size_t i = 0; chosen == nullptr && i < kSlots; ++i) {
    const int32_t active = slots_[i].active.load(std::memory_order_relaxed);
    if (slots_[i].halves[active].clipId.load(std::memory_order_relaxed) == 0) chosen = &slots_[i];
  }
  if (chosen == nullptr) return false;

  Slot& slot = *chosen;
  const uint32_t sequence = slot.sequence.load(std::memory_order_relaxed);
  slot.sequence.store(sequence + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  const int32_t w = 1 - slot.active.load(std::memory_order_relaxed);
  Half& half = slot.halves[w];
  Store(half.gain, gain);
  Store(half.pan, pan);
  half.clipId.store(clipId, std::memory_order_relaxed);
  half.hasFades.store(fadeIn > 0 || fadeOut > 0, std::memory_order_relaxed);
  half.fadeIn.store(fadeIn, std::memory_order_relaxed);
  half.fadeOut.store(fadeOut, std::memory_order_relaxed);
  slot.active.store(w, std::memory_order_release);
  slot.sequence.store(sequence + 2, std::memory_order_release);
  return true;
}

void LiveMixPatchBank::ClearAll() {
  for (Slot& slot : slots_) {
    const uint32_t sequence = slot.sequence.load(std::memory_order_relaxed);
    slot.sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    ClearHalf(slot.halves[0]);
    ClearHalf(slot.halves[1]);
    slot.active.store(0, std::memory_order_release);
    slot.sequence.store(sequence + 2, std::memory_order_release);
  }
}

OverlayScratch* LiveMixPatchBank::Find(uint64_t clipId, OverlayScratch* scratch) const {
  if (clipId == 0 || scratch == nullptr) return nullptr;
  for (int attempt = 0; attempt < kFindAttempts; ++attempt) {
    const Slot* match = nullptr;
    uint32_t sequence = 0;
    int32_t active = 0;
    for (const Slot& slot : slots_) {
      sequence = slot.sequence.load(std::memory_order_acquire);
      if (sequence % 2 != 0) continue;
      active = slot.active.load(std::memory_order_acquire);
      if (active != 0 && active != 1) continue;
      if (slot.halves[active].clipId.load(std::memory_order_relaxed) == clipId) {
        match = &slot;
        break;
      }
    }
    if (match == nullptr) return nullptr;
    const Half& half = match->halves[active];
    const bool gainFits = Load(half.gain, scratch->gainCopy);
    const bool panFits = Load(half.pan, scratch->panCopy);
    const bool hasFades = half.hasFades.load(std::memory_order_relaxed);
    const int64_t fadeIn = half.fadeIn.load(std::memory_order_relaxed);
    const int64_t fadeOut = half.fadeOut.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (match->sequence.load(std::memory_order_relaxed) != sequence) continue;  // a write intervened
    if (!gainFits || !panFits) return nullptr;
    scratch->clipId = clipId;
    scratch->hasFades = hasFades;
    scratch->fadeIn = fadeIn;
    scratch->fadeOut = fadeOut;
    scratch->gain = &scratch->gainCopy;
    scratch->pan = &scratch->panCopy;
    return scratch;
  }
  return nullptr;
}

bool LiveMixPatchBank::HasSlot(uint64_t clipId) const {
  if (clipId == 0) return false;
  for (const Slot& slot : slots_) {
    const uint32_t sequence = slot.sequence.load(std::memory_order_acquire);
    if (sequence % 2 != 0) continue;
    const int32_t active = slot.active.load(std::memory_order_acquire);
    if (active != 0 && active != 1) continue;
    const uint64_t id = slot.halves[active].clipId.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (slot.sequence.load(std::memory_order_relaxed) == sequence && id == clipId) return true;
  }
  return false;
}

size_t LiveMixPatchBank::OccupiedClipIds(uint64_t* ids) const {
  size_t count = 0;
  for (const Slot& slot : slots_) {
    const int32_t active = slot.active.load(std::memory_order_acquire);
    if (active != 0 && active != 1) continue;
    const uint64_t id = slot.halves[active].clipId.load(std::memory_order_relaxed);
    if (id == 0) continue;
    if (ids != nullptr) ids[count] = id;
    ++count;
  }
  return count;
}

}  // namespace mt::engine
