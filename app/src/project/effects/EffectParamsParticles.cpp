// Default list of the Particle System effect: how particles are born,
// launched, moved, sized, coloured and blended. The simulation resolves these
// rows by name; presets override their values.
#include <string>

#include "project/effects/ParamRows.h"

namespace mt::project::effect_params {

using namespace param_rows;

ParamList ParticleSystem() {
  ParamList out;
  out.reserve(42);
  // Birth.
  out.push_back(Number(L"Particles", 220, 1, 4000, 1));
  out.push_back(Choice(L"Emit", 0, {L"Continuous", L"Burst", L"Burst Loop"}));
  out.push_back(Number(L"Life", 2.5, 0.05, 60, 0.02).Unit(L"s"));
  out.push_back(Number(L"Life Variation", 30, 0, 100, 0.3).Percent());
  out.push_back(Seed());
  // Emitter.
  out.push_back(Choice(L"Emitter", 2, {L"Point", L"Line", L"Rectangle", L"Ellipse", L"Ring"}));
  out.push_back(Number(L"Emitter X", 50, -100, 200, 0.3).Percent());
  out.push_back(Number(L"Emitter Y", 50, -100, 200, 0.3).Percent());
  out.push_back(Number(L"Emitter Width", 40, 0, 400, 0.3).Percent());
  out.push_back(Number(L"Emitter Height", 40, 0, 400, 0.3).Percent());
  out.push_back(Number(L"Emitter Angle", 0, -360, 360, 0.5).Angle());
  // Launch and motion.
  out.push_back(Number(L"Direction", 90, 0, 360, 0.5).Angle());
  out.push_back(Number(L"Spread", 30, 0, 360, 0.5).Angle());
  out.push_back(Number(L"Speed", 25, -400, 400, 0.3).Percent());
  out.push_back(Number(L"Speed Variation", 30, 0, 100, 0.3).Percent());
  out.push_back(Number(L"Radial", 0, 0, 100, 0.3).Percent());
  out.push_back(Number(L"Gravity", 0, -400, 400, 0.3).Percent());
  out.push_back(Number(L"Gravity Angle", 270, 0, 360, 0.5).Angle());
  out.push_back(Number(L"Wind X", 0, -400, 400, 0.3).Percent());
  out.push_back(Number(L"Wind Y", 0, -400, 400, 0.3).Percent());
  out.push_back(Number(L"Drag", 0, 0, 20, 0.02).Unit(L"/s"));
  out.push_back(Number(L"Turbulence", 0, 0, 200, 0.3).Percent());
  out.push_back(Number(L"Turbulence Scale", 30, 1, 400, 0.3).Percent());
  out.push_back(Number(L"Turbulence Speed", 40, -400, 400, 0.3).Percent());
  out.push_back(Number(L"Orbit", 0, -720, 720, 0.5).Unit(L"deg/s"));
  // Sprite.
  out.push_back(Choice(L"Shape", 0, {L"Soft Dot", L"Dot", L"Ring", L"Square", L"Star", L"Streak"}));
  out.push_back(Number(L"Size", 1.2, 0.01, 50, 0.05).Percent());
  out.push_back(Number(L"Size Variation", 40, 0, 100, 0.3).Percent());
  out.push_back(Number(L"Grow", 100, 0, 800, 0.4).Percent());
  out.push_back(Number(L"Softness", 70, 0, 100, 0.3).Percent());
  out.push_back(Number(L"Aspect", 100, 5, 800, 0.4).Percent());
  out.push_back(Number(L"Rotation", 0, -360, 360, 0.5).Angle());
  out.push_back(Number(L"Spin", 0, -1440, 1440, 0.5).Unit(L"deg/s"));
  out.push_back(Number(L"Spin Variation", 0, 0, 100, 0.3).Percent());
  out.push_back(Number(L"Align to Motion", 0, 0, 1, 0.01).Boolean());
  out.push_back(Number(L"Stretch", 0, 0, 400, 0.3).Percent());
  // Compositing and colour.
  out.push_back(BlendModeChoice(0));
  out.push_back(Number(L"Opacity", 100, 0, 100, 0.4).Percent());
  out.push_back(Number(L"Fade In", 10, 0, 100, 0.3).Percent());
  out.push_back(Number(L"Fade Out", 25, 0, 100, 0.3).Percent());
  out.push_back(Number(L"Color Variation", 0, 0, 100, 0.3).Percent());
  // Plain white over the whole life, mixed in Oklab.
  out.push_back(GradientParam(L"Color", MakeFlatGradient(1, 1, 1)));
  return out;
}

}  // namespace mt::project::effect_params
