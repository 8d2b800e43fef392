#pragma once
// The one mapping from the roles that interface code names ("the accent
// colour", "a short motion", "the bar height") to the members of Theme that
// hold them. Elements keep a role as a pointer to a Theme member and read the
// current theme's value each time, so a theme switch needs no visit.
//
// Threads: the UI thread, as GetTheme.

#include "framework/ui/theme/Theme.h"

namespace zk::ui {

// A themed value: a pointer to a member of Theme; null means "no role".
using ColorRole = Color Theme::*;
using MetricRole = float Theme::*;

namespace role {

// Colours.
inline constexpr ColorRole kWindowBackground = &Theme::windowBackground;  // the host's clear colour
inline constexpr ColorRole kAccent = &Theme::accent;
inline constexpr ColorRole kSurface = &Theme::surface;
inline constexpr ColorRole kPrimaryText = &Theme::textPrimary;
inline constexpr ColorRole kSecondaryIcon = &Theme::iconMuted;
inline constexpr ColorRole kMarqueeOutline = &Theme::marqueeOutline;
inline constexpr ColorRole kMarqueeDash = &Theme::marqueeShadow;
inline constexpr ColorRole kBorder = &Theme::border;

// Metrics in points (they scale with the interface scale).
inline constexpr MetricRole kLabelFontSize = &Theme::fontSizeBody;
inline constexpr MetricRole kControlCornerRadius = &Theme::radiusSmall;
inline constexpr MetricRole kControlGap = &Theme::spaceXS;       // 4: least gap between controls in a row
inline constexpr MetricRole kPresentationRise = &Theme::spaceS;  // 8: how far a presented surface rises
inline constexpr MetricRole kBarHeight = &Theme::barHeight;      // 44
inline constexpr MetricRole kControlHeight = &Theme::controlHeight;

// Ratios and durations (milliseconds); they do not scale.
inline constexpr MetricRole kDisabledOpacity = &Theme::disabledOpacity;
inline constexpr MetricRole kMotionShortMs = &Theme::motionShortMs;    // 90
inline constexpr MetricRole kMotionMediumMs = &Theme::motionMediumMs;  // 160

}  // namespace role

// Showing a presented element is a medium motion, hiding it a short one.
inline float PresentationDurationSeconds(const Theme& theme) {
  return theme.*role::kMotionMediumMs / 1000.0f;
}
inline float DismissalDurationSeconds(const Theme& theme) {
  return theme.*role::kMotionShortMs / 1000.0f;
}

}  // namespace zk::ui
