#pragma once
// Orders texts the way people read numbered file names: "shot2" before
// "shot10", letters without regard to case. Runs of decimal digits compare by
// value; equal values with more leading zeros come later ("a1" < "a01").
// Texts it treats as equal ("Photo", "photo") keep their order under a stable
// sort. Allocates nothing, never throws; any thread.

#include <string_view>

namespace zk {

bool NaturalTextLess(std::wstring_view a, std::wstring_view b) noexcept;

}  // namespace zk
