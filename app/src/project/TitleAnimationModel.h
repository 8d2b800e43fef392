#pragma once
// The title animation model: the names, families and slugs of the presets and
// their settings, the split of a text into animation units, the type-on
// reveal, and the whole-layer motions (entrances and the marquee). Times are
// ticks (254016000000 a second) from the start of the title clip; durations
// are the clip's. Pure functions; any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "project/TitleText.h"

namespace mt::project {

// A half-open range [begin, end) of character indices of a title's text.
struct TitleUnitSpan {
  uint64_t begin = 0;
  uint64_t end = 0;
  friend bool operator==(const TitleUnitSpan&, const TitleUnitSpan&) = default;
};

// The whole-layer motion of a title at one time. The identity is
// (0, 0, 1, 1, 1, 0, 1).
struct TitleLayerMotion {
  double offsetX = 0.0;  // fractions of the frame width and height
  double offsetY = 0.0;
  double scale = 1.0;  // uniform, about the text box centre
  double scaleX = 1.0;
  double scaleY = 1.0;
  double rotation = 0.0;  // degrees
  double opacity = 1.0;   // 0..1
  friend bool operator==(const TitleLayerMotion&, const TitleLayerMotion&) = default;
};

// Names shown in the interface; values outside the tables are named "Still"
// and "Character".
const wchar_t* TitleAnimationPresetName(TitleAnimationPreset preset);
const wchar_t* TitleAnimationUnitName(TitleAnimationUnit unit);

bool TitleAnimationUsesUnitReveal(TitleAnimationPreset preset);   // Type On
bool TitleAnimationUsesUnitMotion(TitleAnimationPreset preset);   // Reveal by Unit, Word Pop .. Neon Pulse
bool TitleAnimationUsesLayerMotion(TitleAnimationPreset preset);  // Pop, Bounce, Slide Up, Marquee
bool TitleAnimationUsesMarquee(TitleAnimationPreset preset);

// Slugs of the automation tools; values outside a table give its first slug
// (the marquee alignment gives "center").
std::string_view TitleUnitTimingSlug(TitleUnitTiming value);
std::string_view TitleUnitOrderSlug(TitleUnitOrder value);
std::string_view TitleUnitEaseSlug(TitleUnitEase value);
std::string_view TitleUnitPreStateSlug(TitleUnitPreState value);
std::string_view TitleMarqueeDirectionSlug(TitleMarqueeDirection value);
std::string_view TitleMarqueeCadenceSlug(TitleMarqueeCadence value);
std::string_view TitleMarqueeAlignmentSlug(TitleMarqueeAlignment value);

// Called while the animation still holds its old preset: leaving the marquee
// for another preset clears the window (its timing does not carry over).
void ApplyTitleAnimationPresetTransitionDefaults(TitleAnimationPreset next, TitleAnimation& animation);

// The units of a text, in order; every character belongs to exactly one.
std::vector<TitleUnitSpan> TitleAnimationUnitSpans(std::wstring_view text, TitleAnimationUnit unit);

// The text shown at `time`: the first units of a Type On reveal, else all of it.
std::wstring EvaluateTitleAnimationText(std::wstring_view text, const TitleAnimation& animation, int64_t time,
                                        int64_t duration);

// The entrance (Pop, Bounce, Slide Up) or marquee motion at `time`.
TitleLayerMotion EvaluateTitleEntrance(const TitleAnimation& animation, int64_t time, int64_t duration);
// The marquee's travel at `time` for a frame of width x height and a step of
// `stepLength` pixels (one character's advance).
TitleLayerMotion EvaluateTitleMarquee(std::wstring_view text, const TitleAnimation& animation, int64_t time,
                                      int64_t duration, int32_t width, int32_t height, double stepLength);

}  // namespace mt::project
