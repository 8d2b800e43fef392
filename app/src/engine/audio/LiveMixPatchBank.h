#pragma once
// The lock-free store of live mix patches between the editor and the render thread:
// while the user drags a clip's volume, pan or fade handles during playback, the editor
// publishes the clip's gain and pan curves and fade lengths, and the render thread looks
// the patch up for every clip block without waiting or allocating.
//
// Eight slots, each a sequence lock around a double buffer: the writer fills the inactive
// half and then switches `active`, a reader that races a write retries. Every half's key
// storage is allocated once, at construction, to the bound of kLiveMixPatchMaxKeys keys
// and never grows, and it is read and written word by word through atomics, so a reader
// can never touch memory a writer freed or moved. A curve with more keys than the bound
// is recorded as too large and its patch is ignored by Find.
//
// Threads: Publish, ClearAll and OccupiedClipIds on one writer thread; Find and HasSlot on
// one reader thread at a time.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/audio/LiveMixPatch.h"
#include "framework/core/Curve.h"

namespace mt::engine {

class LiveMixPatchBank {
 public:
  static constexpr size_t kSlots = 8;

  LiveMixPatchBank();
  ~LiveMixPatchBank();
  LiveMixPatchBank(const LiveMixPatchBank&) = delete;
  LiveMixPatchBank& operator=(const LiveMixPatchBank&) = delete;

  // False for clip id 0 and when every slot holds another clip.
  bool Publish(uint64_t clipId, const zk::Curve& gain, const zk::Curve& pan, int64_t fadeIn, int64_t fadeOut);
  void ClearAll();
  // The scratch filled with the clip's patch, or null (no patch, clip id 0, no scratch, a
  // curve beyond the bound, or writes kept racing the lookup).
  OverlayScratch* Find(uint64_t clipId, OverlayScratch* scratch) const;
  bool HasSlot(uint64_t clipId) const;
  // Occupied slots (0 to 8); their clip ids in slot order when `ids` (room for 8) is given.
  size_t OccupiedClipIds(uint64_t* ids) const;

 private:
  struct StoredCurve {
    std::atomic<uint64_t> constantBits{0};
    std::atomic<uint32_t> keyCount{0};               // above the bound: too large, keys not stored
    std::unique_ptr<std::atomic<uint64_t>[]> words;  // the bound's worth of keys
  };
  struct Half {
    std::atomic<uint64_t> clipId{0};
    std::atomic<bool> hasFades{false};
    std::atomic<int64_t> fadeIn{0};
    std::atomic<int64_t> fadeOut{0};
    StoredCurve gain;
    StoredCurve pan;
  };
  struct Slot {
    std::atomic<uint32_t> sequence{0};
    std::atomic<int32_t> active{0};
    std::array<Half, 2> halves;
  };

  static void Store(StoredCurve& stored, const zk::Curve& curve);
  static bool Load(const StoredCurve& stored, zk::Curve& curve);
  static void ClearHalf(Half& half);

  std::array<Slot, kSlots> slots_;
};

}  // namespace mt::engine
