#include "framework/core/CommandStack.h"

#include <chrono>
#include <limits>

namespace zk::command_stack_detail {

int64_t SteadyClockMilliseconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 1000000);
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b) noexcept {
  uint64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return std::numeric_limits<uint64_t>::max();
  return sum;
}

uint64_t CompositeLabelCost(const std::wstring& label) noexcept {
  // A label of up to four characters lives inside the string object itself.
  if (label.size() <= 4) return 80;
  return SaturatingAdd(60, static_cast<uint64_t>(label.capacity()) * 4);
}

}  // namespace zk::command_stack_detail
