#pragma once
// Which edge of a clip an edit moves: the head (its start on the timeline) or the tail
// (its end). For a clip playing forwards the head shows the source in-point and the
// tail the out-point; a reversed clip shows them the other way round.

#include <cstdint>

namespace mt::project {

enum class ClipEdge : int32_t { Head = 0, Tail = 1 };

}  // namespace mt::project
