#pragma once
// Interface motion and surface light, in the least form the renderer needs:
// whether interface animations run, and the light that raised surfaces
// (panels, cards, popups, dialogs) are painted with: a recipe of strengths
// chosen by elevation and the theme's material, and the direction the light
// comes from. Light that follows the pointer is not modelled here yet: the
// light always falls from the upper left.
//
// Threads: the interface thread; the settings are atomics and may be set from
// any thread.

#include <cstdint>

#include "framework/core/Color.h"

namespace zk::ui {

// Elevation of a raised surface, 0 (flat) to 4.
enum class SurfaceElevation : std::uint8_t { Flat = 0, Low = 1, Medium = 2, High = 3, Highest = 4 };

// The interface motion setting: follow the system's reduce-motion setting,
// or force motion on or off.
enum class InterfaceMotion : std::uint8_t { System = 0, On = 1, Off = 2 };
void SetInterfaceMotion(InterfaceMotion motion);
// True when interface animations run.
bool MotionEnabled();

// How strongly surfaces are lit: not at all, subtly (0.35) or fully (1).
enum class SurfaceLighting : std::uint8_t { Off = 0, Subtle = 1, Full = 2 };
void SetSurfaceLighting(SurfaceLighting lighting);
SurfaceLighting CurrentSurfaceLighting();

struct SurfaceLightRecipe {
  float shadowOpacity = 0.0f;
  float shadowSpread = 0.0f;  // points
  float shadowOffset = 0.0f;  // points
  float topSheen = 0.0f;
  float bottomShade = 0.0f;
  float bandStrength = 0.0f;
  float bandWidth = 0.5f;
  float rimStrength = 0.0f;
  float innerSheen = 0.0f;
  float grain = 0.0f;

  friend bool operator==(const SurfaceLightRecipe&, const SurfaceLightRecipe&) = default;
};

struct SurfaceLight {
  float directionX = -0.5f;  // the direction light arrives from: the upper left
  float directionY = -0.866f;
  float intensity = 0.0f;  // 0: no lighting at all
  float bandPosition = 0.5f;
};

// All zero (band width 0.5) for elevation 0, with lighting off, with
// increased contrast or a theme lighting strength of 0 or less; otherwise the
// elevation's base values adjusted by the theme's material and multiplied by
// the lighting mode's factor times the theme's strength.
SurfaceLightRecipe ResolveSurfaceLightRecipe(SurfaceElevation elevation);
// The same from explicit inputs: `material` 0..4 as the theme's surface
// materials, `modeFactor` 1 full or 0.35 subtle.
SurfaceLightRecipe SurfaceLightRecipeFor(SurfaceElevation elevation, int material, float strength, float modeFactor);
SurfaceLight ResolveSurfaceLight(const zk::Rect& rect, SurfaceElevation elevation);

}  // namespace zk::ui
