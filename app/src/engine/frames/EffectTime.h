#pragma once
// The small time and seed quantities shared by the builders of compositor
// effects (LayerEffects.h, GeneratedEffects.h). Times are ticks
// (254016000000 a second). Pure; any thread.

#include <cstdint>

namespace mt::engine {

// Milliseconds wrapped every 4.096 seconds, as seconds: the remainder keeps
// the sign of the time (C remainder), so -1 ms gives -0.001. Keeps float
// precision over hours of program time.
float PhaseSeconds(std::int64_t ticks);
// The time in seconds, as a float.
float Seconds(std::int64_t ticks);
// A seed 0..65535/65536 of the pair (x, k), mixed so that neighbouring values
// of either give unrelated seeds.
float PairSeed(std::uint64_t x, std::uint64_t k);

}  // namespace mt::engine
