#include "framework/ui/motion/SurfaceLight.h"

#include <atomic>

#include "framework/ui/theme/Theme.h"

namespace zk::ui {
namespace {

std::atomic<InterfaceMotion> gMotion{InterfaceMotion::System};
std::atomic<SurfaceLighting> gLighting{SurfaceLighting::Full};

float ModeFactor() {
  return CurrentSurfaceLighting() == SurfaceLighting::Subtle ? 0.35f : 1.0f;
}

bool LightingOff(SurfaceElevation elevation) {
  return elevation == SurfaceElevation::Flat || CurrentSurfaceLighting() == SurfaceLighting::Off ||
         SystemHighContrast();
}

}  // namespace

void SetInterfaceMotion(InterfaceMotion motion) {
  gMotion.store(motion);
}

bool MotionEnabled() {
  switch (gMotion.load()) {
    case InterfaceMotion::On:
      return true;
    case InterfaceMotion::Off:
      return false;
    case InterfaceMotion::System:
    default:
      return SystemMotionEnabled();
  }
}

void SetSurfaceLighting(SurfaceLighting lighting) {
  gLighting.store(lighting);
}
SurfaceLighting CurrentSurfaceLighting() {
  return gLighting.load();
}

SurfaceLightRecipe SurfaceLightRecipeFor(SurfaceElevation elevation, int material, float strength, float modeFactor) {
  SurfaceLightRecipe r;
  if (elevation == SurfaceElevation::Flat || !(strength > 0.0f)) return r;
  switch (elevation) {
    case SurfaceElevation::Low:
      r.rimStrength = 0.2f;
      r.innerSheen = 0.16f;
      break;
    case SurfaceElevation::Medium:
      r.topSheen = 0.032f;
      r.bottomShade = 0.022f;
      r.bandStrength = 0.05f;
      r.rimStrength = 0.16f;
      r.innerSheen = 0.1f;
      break;
    case SurfaceElevation::High:
    case SurfaceElevation::Highest:
    default:
      r.shadowOpacity = elevation == SurfaceElevation::High ? 0.26f : 0.38f;
      r.shadowSpread = elevation == SurfaceElevation::High ? 12.0f : 28.0f;
      r.shadowOffset = elevation == SurfaceElevation::High ? 4.0f : 10.0f;
      r.topSheen = 0.045f;
      r.bottomShade = 0.032f;
      r.bandStrength = 0.07f;
      r.rimStrength = 0.22f;
      r.innerSheen = 0.16f;
      break;
  }
  switch (material) {
    case 1:
    case 4:
      r.shadowOpacity *= 0.85f;
      r.bandWidth = 0.62f;
      r.bandStrength *= 0.18f;
      r.topSheen *= 1.15f;
      r.bottomShade *= 1.15f;
      r.rimStrength *= 0.9f;
      r.innerSheen *= 0.4f;
      if (material == 4 && r.topSheen > 0.0f) r.grain = 0.01f;
      break;
    case 2:
      r.shadowOpacity *= 1.05f;
      r.bandWidth = 0.42f;
      r.bandStrength *= 1.12f;
      r.topSheen *= 0.75f;
      r.bottomShade *= 0.75f;
      r.rimStrength *= 1.12f;
      r.innerSheen *= 1.25f;
      break;
    case 3:
      r.bandStrength = 0.0f;
      r.topSheen = 0.0f;
      r.bottomShade = 0.0f;
      r.rimStrength *= 1.05f;
      r.innerSheen *= 0.35f;
      break;
    default:
      break;
  }
  const float k = modeFactor * strength;
  r.shadowOpacity *= k;
  r.topSheen *= k;
  r.bottomShade *= k;
  r.bandStrength *= k;
  r.rimStrength *= k;
  r.innerSheen *= k;
  r.grain *= k;
  return r;
}

SurfaceLightRecipe ResolveSurfaceLightRecipe(SurfaceElevation elevation) {
  if (LightingOff(elevation)) return {};
  const Theme& theme = GetTheme();
  return SurfaceLightRecipeFor(elevation, static_cast<int>(theme.surfaceMaterial), theme.surfaceLightStrength,
                               ModeFactor());
}

SurfaceLight ResolveSurfaceLight(const zk::Rect&, SurfaceElevation elevation) {
  SurfaceLight light;
  if (LightingOff(elevation)) return light;
  light.intensity = ModeFactor();
  light.bandPosition = 0.38f;
  return light;
}

}  // namespace zk::ui
