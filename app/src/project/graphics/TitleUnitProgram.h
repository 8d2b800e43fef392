#pragma once
// The per-unit animation of a text: how characters, words or lines move in (UnitMotion),
// and a program of unit groups, each addressing parts of the text by span or by content
// and carrying a treatment and timed segments. Shared by title clips (TitleText.h) and by
// the text nodes of motion graphics. Plain values; times are ticks.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/Color.h"

namespace mt::project {

// 0 "none" .. 18 "neonPulse"; the text keys belong to TitleAnimationKey.
enum class TitleAnimationPreset : int32_t {
  None = 0,
  Typewriter = 1,
  FadeUnits = 2,
  Pop = 3,
  Bounce = 4,
  SlideUp = 5,
  Marquee = 6,
  WordPop = 7,
  WordWave = 8,
  WordTumble = 9,
  SkewSlide = 10,
  ShearSnap = 11,
  JellyMorph = 12,
  CuteHop = 13,
  HeartbeatWords = 14,
  RainbowMorph = 15,
  CandyPop = 16,
  ConfettiToss = 17,
  NeonPulse = 18,
};
enum class TitleAnimationUnit : int32_t { Character = 0, Word = 1, Line = 2 };
// Units start in a stagger over the window, or at explicit marks.
enum class TitleUnitTiming : int32_t { Stagger = 0, Marks = 1 };
enum class TitleUnitEase : int32_t { Linear = 0, OutCubic = 1, OutBack = 2, InOutCubic = 3 };
enum class TitleUnitPreState : int32_t { Entrance = 0, Neutral = 1 };
enum class TitleUnitOrder : int32_t { Forward = 0, Reverse = 1, CenterOut = 2, EdgesIn = 3, Shuffled = 4 };
enum class TitleSegmentShape : int32_t { Once = 0, Cycle = 1 };

// How each unit (character, word or line) moves in from its pre-state.
struct UnitMotion {
  TitleAnimationPreset preset = TitleAnimationPreset::None;
  TitleUnitEase ease = TitleUnitEase::Linear;
  TitleUnitPreState preState = TitleUnitPreState::Entrance;
  TitleUnitOrder order = TitleUnitOrder::Forward;
  uint32_t seed = 0;
  double overlap = 0.55;
  int64_t syncOffset = 0;    // ticks
  int64_t unitDuration = 0;  // ticks, 0 = derived from the window
  double offsetX = 0.0;
  double offsetY = 0.0;
  double scaleX = 1.0;
  double scaleY = 1.0;
  double rotation = 0.0;  // degrees
  double skewX = 0.0;
  double skewY = 0.0;
  double opacity = 1.0;
  double colorMix = 0.0;
  zk::Color color{1.0f, 1.0f, 1.0f, 1.0f};

  // True when an offset, rotation or skew is not 0, a scale or the opacity is not 1, or
  // colorMix is not 0.
  bool Animates() const noexcept;

  friend bool operator==(const UnitMotion&, const UnitMotion&) = default;
};

// One timed stretch of a unit group's program.
struct TitleUnitSegment {
  int64_t begin = 0;  // ticks
  int64_t end = 0;
  TitleUnitTiming timing = TitleUnitTiming::Stagger;
  std::vector<int64_t> marks;
  TitleSegmentShape shape = TitleSegmentShape::Once;
  int32_t repeat = 1;  // periods per unit; 0 repeats until the segment ends
  int64_t period = 0;  // ticks, 0 = none
  UnitMotion motion;   // its preset names the segment's preset

  friend bool operator==(const TitleUnitSegment&, const TitleUnitSegment&) = default;
};

// A group of character ranges of the text with its own treatment and segments.
struct TitleUnitGroup {
  std::vector<std::pair<int64_t, int64_t>> spans;  // [begin, end) character ranges
  TitleAnimationUnit unit = TitleAnimationUnit::Character;
  std::wstring match;
  bool colorEnabled = false;
  zk::Color color{1.0f, 1.0f, 1.0f, 1.0f};
  double opacity = 1.0;
  double scale = 1.0;
  std::vector<TitleUnitSegment> segments;

  friend bool operator==(const TitleUnitGroup&, const TitleUnitGroup&) = default;
};

// The groups of a unit program, in order.
struct TitleUnitProgram {
  std::vector<TitleUnitGroup> groups;

  friend bool operator==(const TitleUnitProgram&, const TitleUnitProgram&) = default;
};

}  // namespace mt::project
