#include "framework/ui/render/FrameScheduler.h"

#include <algorithm>

namespace zk::ui::render {

FrameScheduler::FrameScheduler(std::size_t slotCount) {
  slots_.resize(std::clamp<std::size_t>(slotCount, 2, 8));
  for (Slot& slot : slots_) slot.list = std::make_unique<DisplayList>();
}

FrameScheduler::Slot* FrameScheduler::Find(DisplayList* list) {
  if (list == nullptr) return nullptr;
  for (Slot& slot : slots_) {
    if (slot.list.get() == list) return &slot;
  }
  return nullptr;
}

DisplayList* FrameScheduler::BeginFrame() {
  std::lock_guard lock(mutex_);
  for (Slot& slot : slots_) {
    if (slot.state != Free) continue;
    slot.state = Recording;
    slot.sequence = nextSequence_++;
    slot.list->Clear();
    ++framesRecorded_;
    return slot.list.get();
  }
  ++framesDropped_;
  return nullptr;
}

void FrameScheduler::EndFrame(DisplayList* list) {
  std::lock_guard lock(mutex_);
  Slot* slot = Find(list);
  if (slot == nullptr || slot->state != Recording) return;
  slot->list->Seal();
  slot->state = Ready;
}

DisplayList* FrameScheduler::AcquireForSubmit() {
  std::lock_guard lock(mutex_);
  Slot* oldest = nullptr;
  for (Slot& slot : slots_) {
    if (slot.state == Ready && (oldest == nullptr || slot.sequence < oldest->sequence)) oldest = &slot;
  }
  if (oldest == nullptr) return nullptr;
  oldest->state = Submitted;
  ++framesSubmitted_;
  return oldest->list.get();
}

void FrameScheduler::ReleaseSubmitted(DisplayList* list) {
  std::lock_guard lock(mutex_);
  Slot* slot = Find(list);
  if (slot != nullptr && slot->state == Submitted) slot->state = Free;
}

std::uint64_t FrameScheduler::FramesRecorded() const {
  std::lock_guard lock(mutex_);
  return framesRecorded_;
}

std::uint64_t FrameScheduler::FramesSubmitted() const {
  std::lock_guard lock(mutex_);
  return framesSubmitted_;
}

std::uint64_t FrameScheduler::FramesDropped() const {
  std::lock_guard lock(mutex_);
  return framesDropped_;
}

std::uint64_t FrameScheduler::BuffersInFlight() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::uint64_t>(
      std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.state == Submitted; }));
}

bool FrameScheduler::IsIdle() const {
  std::lock_guard lock(mutex_);
  return std::all_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.state == Free; });
}

}  // namespace zk::ui::render
