#pragma once
// The text, style and animation of a title clip. Plain values: copies are deep (a unit
// program is copied into a new array), moves take the buffers. Times are int64 ticks;
// animation times are clip-local (0 is the clip's timeline start). Sizes and offsets are
// pixels of the sequence frame unless noted.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/Color.h"
#include "project/graphics/TitleUnitProgram.h"

namespace mt::project {

enum class TextAlign : int32_t { Left = 0, Center = 1, Right = 2, Justify = 3 };
enum class TextVerticalAlign : int32_t { Top = 0, Middle = 1, Bottom = 2 };
// The shape of a title's background: the whole box, the text's bounds or each line.
enum class TitleBackgroundFit : int32_t { Box = 0, Text = 1, Lines = 2 };

enum class TitleMarqueeDirection : int32_t { Left = 0, Right = 1, Up = 2, Down = 3 };
enum class TitleMarqueeCadence : int32_t { Pixel = 0, Character = 1, Word = 2, Sentence = 3 };
enum class TitleMarqueeAlignment : int32_t { Start = 0, Center = 1, End = 2 };

struct TitleMarquee {
  TitleMarqueeDirection direction = TitleMarqueeDirection::Left;
  TitleMarqueeCadence cadence = TitleMarqueeCadence::Pixel;
  TitleMarqueeAlignment alignment = TitleMarqueeAlignment::Center;
  double speed = 0.2;
  double pauseSeconds = 0.0;
  double rotation = 0.0;

  friend bool operator==(const TitleMarquee&, const TitleMarquee&) = default;
};

struct TitleAnimation {
  bool enabled = false;
  TitleAnimationPreset preset = TitleAnimationPreset::None;
  TitleAnimationUnit unit = TitleAnimationUnit::Character;
  int64_t entranceDuration = 0;  // window length when end is not after begin
  int64_t begin = 0;             // clip-local window [begin, end)
  int64_t end = 0;
  TitleUnitTiming timing = TitleUnitTiming::Stagger;
  std::vector<int64_t> marks;  // clip-local unit start times for timing Marks
  UnitMotion motion;
  TitleMarquee marquee;
  // Owned alone by this animation; null for none. Copies get their own array.
  std::unique_ptr<std::vector<TitleUnitGroup>> program;

  TitleAnimation() = default;
  TitleAnimation(const TitleAnimation& other);
  TitleAnimation& operator=(const TitleAnimation& other);
  TitleAnimation(TitleAnimation&&) noexcept = default;
  TitleAnimation& operator=(TitleAnimation&&) noexcept = default;
  ~TitleAnimation() = default;

  // Member by member; programs compare by content (both null, or equal arrays).
  friend bool operator==(const TitleAnimation& a, const TitleAnimation& b);
};

struct TitleText {
  std::wstring text = L"Title";
  std::wstring fontFamily = L"Urbanist";
  uint64_t fontMediaId = 0;  // a font media item; 0 = the family by name
  double fontSize = 72.0;    // points
  bool bold = false;
  bool italic = false;
  double tracking = 0.0;
  double lineHeight = 1.2;
  bool multiline = true;
  bool wordWrap = true;
  double boxX = 0.0;  // 0 = not set
  double boxY = 0.0;
  double boxWidth = 0.0;
  double boxHeight = 0.0;
  TextAlign align = TextAlign::Center;
  TextVerticalAlign verticalAlign = TextVerticalAlign::Middle;
  double paddingLeft = 24.0;
  double paddingTop = 12.0;
  double paddingRight = 24.0;
  double paddingBottom = 12.0;
  bool hugText = false;
  zk::Color fill{1.0f, 1.0f, 1.0f, 1.0f};
  bool strokeEnabled = false;
  double strokeWidth = 4.0;
  zk::Color strokeColor{0.0f, 0.0f, 0.0f, 1.0f};
  bool shadowEnabled = false;
  double shadowOffsetX = 0.0;
  double shadowOffsetY = 6.0;
  double shadowBlur = 8.0;
  double shadowOpacity = 60.0;  // percent
  zk::Color shadowColor{0.0f, 0.0f, 0.0f, 1.0f};
  bool backgroundEnabled = false;
  zk::Color backgroundColor{0.0f, 0.0f, 0.0f, 192.0f / 255.0f};
  double backgroundRadius = 0.0;
  TitleBackgroundFit backgroundFit = TitleBackgroundFit::Box;
  TitleAnimation animation;

  friend bool operator==(const TitleText&, const TitleText&) = default;
};

}  // namespace mt::project
