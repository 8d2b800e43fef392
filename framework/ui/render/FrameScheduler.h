#pragma once
// A small ring of display lists handed between the recording side and the
// submitting side of the interface render path. Each slot cycles
//
//   free --BeginFrame--> recording --EndFrame--> ready --AcquireForSubmit--> submitted --ReleaseSubmitted--> free
//
// and no other transition exists: a call that does not match a slot's state
// changes nothing. Frames are numbered as they are handed out and submitted
// oldest first. The scheduler never waits: with no free slot BeginFrame
// answers null and counts a dropped frame.
//
// Threads: every operation but Find takes the scheduler's mutex for its whole
// run; a list's contents belong to whoever holds it recording or submitted.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/ui/render/DisplayList.h"

namespace zk::ui::render {

class FrameScheduler {
 public:
  enum SlotState : std::uint8_t { Free = 0, Recording = 1, Ready = 2, Submitted = 3 };

  struct Slot {
    std::unique_ptr<DisplayList> list;
    std::uint8_t state = Free;
    std::uint64_t sequence = 0;  // frame number of the list's contents
  };

  // clamp(slotCount, 2, 8) slots, each with its own empty list.
  explicit FrameScheduler(std::size_t slotCount);
  FrameScheduler(const FrameScheduler&) = delete;
  FrameScheduler& operator=(const FrameScheduler&) = delete;

  // The first free slot's list, cleared and numbered; null (a dropped frame)
  // when none is free.
  DisplayList* BeginFrame();
  // Seals a recording list and makes it ready; anything else is ignored.
  void EndFrame(DisplayList* list);
  // The oldest ready list, now submitted; null when none is ready.
  DisplayList* AcquireForSubmit();
  // A submitted list becomes free; anything else is ignored.
  void ReleaseSubmitted(DisplayList* list);

  std::uint64_t FramesRecorded() const;
  std::uint64_t FramesSubmitted() const;
  std::uint64_t FramesDropped() const;
  std::uint64_t BuffersInFlight() const;  // slots in state submitted
  bool IsIdle() const;                    // every slot free
  std::size_t SlotCount() const { return slots_.size(); }

  // The slot owning the list; null for a null or foreign list. Takes no lock.
  Slot* Find(DisplayList* list);

 private:
  mutable std::mutex mutex_;
  std::vector<Slot> slots_;
  std::uint64_t nextSequence_ = 1;
  std::uint64_t framesRecorded_ = 0;
  std::uint64_t framesSubmitted_ = 0;
  std::uint64_t framesDropped_ = 0;
};

}  // namespace zk::ui::render
