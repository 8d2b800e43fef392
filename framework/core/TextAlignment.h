#pragma once
// How a line of text sits in its rectangle: horizontally (leading is the left edge,
// trailing the right) and vertically. The values are what display lists record.

#include <cstdint>

namespace zk {

enum class TextAlignment : std::uint8_t { Leading = 0, Center = 1, Trailing = 2 };
enum class ParagraphAlignment : std::uint8_t { Near = 0, Center = 1, Far = 2 };  // top, centre, bottom

}  // namespace zk
